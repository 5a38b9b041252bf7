#pragma once

#include "timeline/model/QTransitionBridgeChunk.h"
#include "widgets/QWriteCount.h"

#include <QList>

class QMediaBlockChunk;
class QTransitionBlockChunk;

// A clip's transition halves: the one at its start (right half of the bridge
// to its left neighbour) and the one at its end. It does not own the halves,
// only its copy records.
class QTLTransitionController
{
public:
    explicit QTLTransitionController(QMediaBlockChunk *clip);
    ~QTLTransitionController();

    // 0 never, 1 when the clip's type has a bit outside audio, text and 128, 2 always.
    void setSupportMode(int mode) { modelwrites::note(); m_supportMode = mode; }
    int supportMode() const { return m_supportMode; }
    bool isSupported() const;

    void setTransitionChunk(QTransitionBlockChunk *half, bool atStart);
    QTransitionBlockChunk *transitionChunk(bool atStart) const;
    void setDragTransitionChunk(QTransitionBlockChunk *half, bool atStart);
    QTransitionBlockChunk *dragTransitionChunk(bool atStart) const;
    void collectTransitionChunks(QList<QTransitionBlockChunk *> &out) const;
    QMediaBlockChunk *clip() const { return m_clip; }

    // At most one record per side; records of 1000 µs or less are ignored.
    void addCopyInfo(const QTLTransitionCopyInfo &info);
    bool removeCopyInfo(bool rightSide);
    bool findCopyInfo(QTLTransitionCopyInfo &out, bool rightSide) const;
    int copyInfoCount() const { return m_copyInfos.size(); }
    void copyInfos(QList<QTLTransitionCopyInfo> &out) const;
    void clearCopyInfos();

    QTLTransitionController(const QTLTransitionController &) = delete;
    QTLTransitionController &operator=(const QTLTransitionController &) = delete;

private:
    QMediaBlockChunk *m_clip;
    QTransitionBlockChunk *m_startHalf = nullptr;
    QTransitionBlockChunk *m_endHalf = nullptr;
    QTransitionBlockChunk *m_dragStartHalf = nullptr;
    QTransitionBlockChunk *m_dragEndHalf = nullptr;
    QList<QTLTransitionCopyInfo *> m_copyInfos;
    int m_supportMode = 1;
};
