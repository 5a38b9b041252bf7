#pragma once

#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTimeSignView.h"

#include "timeline/edit/QTLAudioEventFilter.h"
#include "timeline/edit/QTLBaseTrackViewEventFilter.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"

class QBaseMediaDataController;
class QEffectHeadTailChunk;
class QKeyframeChunk;
class QMediaBlockChunk;
class QMotionBlockChunk;
class QTLHeadTailManager;
class QTLMediaChunk;
class QTLMotionManager;
class QTLSpeedRateDelegate;
class QTLTransitionManager;
class QTrackManager;
class QTrackView;
class QTransitionBlockChunk;
class QTransitionBridgeChunk;
struct QTLMediaTimeInfo;

// The editors of the track view for the items attached to clips. Each watches
// the viewport from its construction on (in the view's creation order); until
// they edit with the mouse they pass every event on. They offer the model
// operations that the mouse editing and the undo commands share: each
// forwards to its manager or holder and repaints the view.

class QTLTransitionEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLTransitionEventFilter(QTrackView *view);
    ~QTLTransitionEventFilter() override;
    QTLTransitionManager *transitionManager() const { return m_manager; }

    void onBridgeChanged(QTransitionBridgeChunk *bridge, bool notify);
    void onBridgeRemoved(QTransitionBridgeChunk *bridge, bool notify);
    void setBridgeCheckState(QTransitionBridgeChunk *bridge, int state);
    void setBridgeDurationAndUpdate(QTransitionBlockChunk *half, qint64 duration);
    void removeTransFromBridge(QTransitionBlockChunk *half, bool deleteEmptyBridge);
    void addTransitionToBridge(QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half);
    // Re-evaluates every bridge (its clips) and repaints.
    void refreshBridges();
    // Checks (true) or unchecks every bridge.
    void checkAllBridges(bool on);
    // Bridges follow their halves' clips; the full removal of bridges whose clips no longer meet
    // comes with the transition editing.
    void deleteDisconnectBridge(bool notify);
    // The clip that meets the clip exactly on that side on its track and takes transitions.
    QMediaBlockChunk *adjacentClip(QMediaBlockChunk *clip, bool left) const;
    // What a half at the clip's start (or end) may take: the clip's length less its other half.
    qint64 roomForHalf(QMediaBlockChunk *clip, bool atStart) const;

signals:
    // A bridge's mode was changed by an edit.
    void emitBrigdeModeChanged(QTransitionBridgeChunk *bridge);

private:
    QTrackView *m_view;
    QTLTransitionManager *m_manager;
};

class QTLHeadTailEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLHeadTailEventFilter(QTrackView *view);
    ~QTLHeadTailEventFilter() override;
    QTLHeadTailManager *headTailManager() const { return m_manager; }

    void addHeadTail(QMediaBlockChunk *clip, QEffectHeadTailChunk *item, bool notify);
    void removeHeadTail(QEffectHeadTailChunk *item, bool notify);
    void setHeadTailCheckState(QEffectHeadTailChunk *item, int state);
    void setHeadTailDuration(QEffectHeadTailChunk *item, qint64 length);
    // Drops the preview items that a drag left on the clips.
    void resetEditor();
    // Unchecks every opening and closing item.
    void clearHeadTailSelection();

private:
    QTrackView *m_view;
    QTLHeadTailManager *m_manager;
};

class QTLMotionEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLMotionEventFilter(QTrackView *view);
    ~QTLMotionEventFilter() override;
    QTLMotionManager *motionManager() const { return m_manager; }

    void addMotion(QMediaBlockChunk *clip, QMotionBlockChunk *motion, int index);
    void removeMotion(QMotionBlockChunk *motion);

signals:
    // A clip's motion strip was pressed.
    void emitPressMotionCtrl(QMediaBlockChunk *clip);

private:
    QTrackView *m_view;
    QTLMotionManager *m_manager;
};
