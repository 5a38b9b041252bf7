#pragma once

#include "timeline/model/QEffectBlockChunk.h"
#include "widgets/QWriteCount.h"

#include <QMetaType>

// A transition over the cut between two clips that touch on one track: the
// left half lies at the end of the outgoing clip, the right half at the start
// of the incoming one. The bridge does not own its halves (the drag bridge
// does); the transition manager decides what is deleted when.
class QTransitionBridgeChunk : public QTLMediaChunk
{
public:
    QTransitionBridgeChunk();
    ~QTransitionBridgeChunk() override;

    qint64 startTime() const override;
    qint64 duration() const override;
    void saveOperateState() override;
    int startPos(const QTLTimelineInfo *info, bool saved) const override;
    int widthPos(const QTLTimelineInfo *info, bool saved) const override;

    virtual void setTransitionChunk(QTransitionBlockChunk *half, bool left);
    virtual int sideWidth(const QTLTimelineInfo *info, bool left, bool clip) const;
    virtual int spanWidth(const QTLTimelineInfo *info, bool clips) const;
    virtual void copyTransitionsFrom(QTransitionBlockChunk *source);
    virtual void copyBridgeFrom(QTransitionBridgeChunk *source, bool withTransitions);

    // The left or right half, or with media = true the left or right clip.
    QTLMediaChunk *transitionChunk(bool left, bool media) const;
    QTransitionBlockChunk *transitionChunk(bool left) const { return left ? m_left : m_right; }
    void setMediaChunks(QTLMediaChunk *left, QTLMediaChunk *right);
    void setBridgeKey(qint64 key) { modelwrites::note(); m_bridgeKey = key; }
    qint64 bridgeKey() const { return m_bridgeKey; }
    // The two move marks the transition editor sets while clips move: with
    // the first alone the bridge is hidden, with the second it is drawn from
    // its move-preview halves.
    void setFirstMoveMark(bool on) { modelwrites::note(); m_firstMoveMark = on; }
    bool firstMoveMark() const { return m_firstMoveMark; }
    void setSecondMoveMark(bool on) { modelwrites::note(); m_secondMoveMark = on; }
    bool secondMoveMark() const { return m_secondMoveMark; }
    // The halves a body move previews (not owned); null, null detaches them.
    void setMovePreviewHalves(QTransitionBlockChunk *left, QTransitionBlockChunk *right);
    QTransitionBlockChunk *movePreviewChunk(bool left) const { return left ? m_moveLeft : m_moveRight; }

    // True when both halves have clips that no longer meet on one track.
    bool isBridgeBroken() const;
    void setAnchorChunks();
    // 1 both present, 2 only left, 3 only right, 0 neither.
    int sideState(bool clips) const;
    void detachDragTransitions();

private:
    QTransitionBlockChunk *m_left = nullptr;
    QTransitionBlockChunk *m_right = nullptr;
    QTransitionBlockChunk *m_moveLeft = nullptr;
    QTransitionBlockChunk *m_moveRight = nullptr;
    bool m_firstMoveMark = false;
    bool m_secondMoveMark = false;
    QTLMediaChunk *m_leftClip = nullptr;
    QTLMediaChunk *m_rightClip = nullptr;
    qint64 m_bridgeKey = -1;
};

// Made by copying a transition (a clipboard store of the manager).
class QCopyTransitionBridgeChunk : public QTransitionBridgeChunk
{
};

// Made when a project is read.
class QFileTransitionBridgeChunk : public QTransitionBridgeChunk
{
};

// The preview bridge while a transition is dragged over the timeline. It owns
// its pair of halves and keeps a duration of its own.
class QDragTransitionBridgeChunk : public QTransitionBridgeChunk
{
public:
    QDragTransitionBridgeChunk();
    ~QDragTransitionBridgeChunk() override;

    qint64 duration() const override;
    virtual void setBridgeDuration(qint64 value);
    void clearTransitions();

private:
    QTransitionBlockChunk *m_pairLeft;
    QTransitionBlockChunk *m_pairRight;
};

// A transition remembered when a clip is copied, consumed when it is pasted.
struct QTLTransitionCopyInfo
{
    bool rightSide = true;
    qint64 duration = 0;
    qint64 offset = 0;
    quint32 source = 0;
};

// Bridges and halves travel in the manager's signals.
Q_DECLARE_METATYPE(QTransitionBridgeChunk *)
Q_DECLARE_METATYPE(QTransitionBlockChunk *)
