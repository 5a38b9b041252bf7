#pragma once

#include <QObject>
#include "widgets/QWriteCount.h"
#include <QVariant>
#include <vector>

class QEffectHeadTailChunk;
class QGMTimeLineWgt;
class QGMTLUndoManager;
class QMediaBlockChunk;

// Adds and removes the opening and closing items of clips, with undo, and
// announces every change. The first one constructed is the program-wide one
// that the effect holders reach when they copy items.
class QTLHeadTailManager : public QObject
{
    Q_OBJECT
public:
    explicit QTLHeadTailManager(QObject *parent = nullptr);
    ~QTLHeadTailManager() override;

    static QTLHeadTailManager *instance();

    void setUndoManager(QGMTLUndoManager *manager) { modelwrites::note(); m_undoManager = manager; }
    QGMTLUndoManager *undoManager() const { return m_undoManager; }
    void setTimeLineWgt(QGMTimeLineWgt *timeline) { modelwrites::note(); m_timeline = timeline; }
    QGMTimeLineWgt *timeLineWgt() const { return m_timeline; }

    QEffectHeadTailChunk *createHeadTailChunk();
    // Replaces the clip's item of the same side (which is removed with undo and deleted).
    void addHeadTail(QMediaBlockChunk *clip, QEffectHeadTailChunk *item);
    bool removeHeadTail(QEffectHeadTailChunk *item);
    void setHeadTailDuration(QEffectHeadTailChunk *item, qint64 duration);
    void emitHeadTailSelectChangeSignal();
    int selectedHeadTailCount() const;
    void selectedHeadTails(std::vector<QEffectHeadTailChunk *> &out) const;
    void removeSelectedHeadTails();

signals:
    void emitHeadTailSelectChange();
    void emitAddedHeadTail(QEffectHeadTailChunk *item);
    void emitDeleteHeadTail(QEffectHeadTailChunk *item);
    void emitHeadTailDurtionChange(QEffectHeadTailChunk *item);
    void emitHeadTailCopyData(QEffectHeadTailChunk *item, QVariant &data);

public slots:
    void headTailkMoveOperated(QEffectHeadTailChunk *item);

private:
    QGMTLUndoManager *m_undoManager = nullptr;
    QGMTimeLineWgt *m_timeline = nullptr;
};
