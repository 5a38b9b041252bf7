#pragma once

#include "timeline/model/QTLMediaChunk.h"
#include "widgets/QWriteCount.h"

#include <QMutex>
#include <vector>

class QEffectBlockChunk;
class QTransitionBridgeChunk;

// The checked items of one kind in the whole program. Items register
// themselves when checked and leave when unchecked or deleted, so clearing a
// selection visits what is selected instead of every clip of every track
// (undo steps clear selections: walking all clips made undo quadratic).
// Each listed item keeps its place in the list, so joining and leaving cost
// no search and no allocation of their own. The order is not kept.
class QTLCheckedItems
{
public:
    void note(QEffectBlockChunk *item, bool checked);
    std::vector<QEffectBlockChunk *> items() const;
    bool isEmpty() const;

private:
    mutable QMutex m_mutex;
    std::vector<QEffectBlockChunk *> m_items;
};

// Base of the items attached to a clip rather than placed on a track
// (opening and closing items, transition halves, keyframes, motions).
class QEffectBlockChunk : public QTLMediaChunk
{
public:
    QEffectBlockChunk();
    ~QEffectBlockChunk() override;

    // 1 opening/closing item, 2 transition half, 8 keyframe, 0 motion.
    void setEffectKind(int kind) { modelwrites::note(); m_effectKind = kind; }
    int effectKind() const { return m_effectKind; }
    void setMediaChunk(QTLMediaChunk *clip) { modelwrites::note(); m_clip = clip; }
    QTLMediaChunk *mediaChunk() const { return m_clip; }
    void setEffectParam(int param) { modelwrites::note(); m_effectParam = param; }
    int effectParam() const { return m_effectParam; }

protected:
    // Brings the item's entry in a list of checked items in line with its check state.
    void listCheckState(QTLCheckedItems &items);
    // Takes the item out of the list, from a destructor.
    void unlistCheckState(QTLCheckedItems &items);

private:
    friend class QTLCheckedItems;
    int m_checkSlot = -1; // place in the list of checked items, -1 when not listed
    int m_effectKind = 0;
    QTLMediaChunk *m_clip = nullptr;
    int m_effectParam = 0;
};

// Shared placement of the items that sit at a clip's start or end; times and
// positions are relative to the clip.
namespace QEffectPlacement {
qint64 startTime(const QBaseTrackChunk *item, const QTLMediaChunk *clip, bool atEnd);
int startPos(const QBaseTrackChunk *item, const QTLMediaChunk *clip, bool atEnd, const QTLTimelineInfo *info,
             bool saved);
int widthPos(const QBaseTrackChunk *item, const QTLMediaChunk *clip, const QTLTimelineInfo *info, bool saved);
}

// An opening (head) or closing (tail) item of a clip. Its length is also kept
// as a percentage of the clip's duration (durationRatio).
class QEffectHeadTailChunk : public QEffectBlockChunk
{
public:
    QEffectHeadTailChunk();
    ~QEffectHeadTailChunk() override;

    void setCheckState(int state) override;
    // The checked opening and closing items of the program.
    static const QTLCheckedItems &checkedItems();

    qint64 startTime() const override;
    int startPos(const QTLTimelineInfo *info, bool saved) const override;
    int widthPos(const QTLTimelineInfo *info, bool saved) const override;
    virtual void copyHeadTailFrom(QEffectHeadTailChunk *source);

    void setHead(bool head) { modelwrites::note(); m_head = head; }
    bool isHead() const { return m_head; }
    // Length from the ratio (at least the minimum length, which then fixes the ratio).
    void applyDurationRatio();
    // Ratio from the length, after the length changed.
    void updateDurationRatio();
    void resetItem();

private:
    bool m_head = true;
};

// One half of a transition: the left half ends where its clip ends, the right
// half starts where its clip starts. The offset mirrors the partner's length.
class QTransitionBlockChunk : public QEffectBlockChunk
{
public:
    QTransitionBlockChunk();

    qint64 startTime() const override;
    int startPos(const QTLTimelineInfo *info, bool saved) const override;
    int widthPos(const QTLTimelineInfo *info, bool saved) const override;
    virtual qint64 duration() const override;
    virtual void copyTransitionFrom(QTransitionBlockChunk *source);

    void setRightSide(bool right) { modelwrites::note(); m_rightSide = right; }
    bool isRightSide() const { return m_rightSide; }
    void setOffset(qint64 offset) { modelwrites::note(); m_offset = offset; }
    qint64 offset() const { return m_offset; }
    QTransitionBridgeChunk *bridgeChunk() const { return m_bridge; }
    // Registers the half in the bridge's field for its side and takes its key.
    void setBridgeChunk(QTransitionBridgeChunk *bridge);
    qint64 bridgeKey() const { return m_bridgeKey; }
    void setAnchorChunk(QTLMediaChunk *clip) { modelwrites::note(); m_anchor = clip; }
    QTLMediaChunk *anchorChunk() const { return m_anchor; }
    // The duration setter shared with the drag bridge.
    void setBridgeDuration(qint64 value) { setDuration(value); }

private:
    bool m_rightSide = true;
    qint64 m_offset = 0;
    QTransitionBridgeChunk *m_bridge = nullptr;
    qint64 m_bridgeKey = -1;
    QTLMediaChunk *m_anchor = nullptr;
};

#include <QMetaType>
Q_DECLARE_METATYPE(QEffectHeadTailChunk *)
