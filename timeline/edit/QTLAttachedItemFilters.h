#pragma once

#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTimeSignView.h"

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"
#include "timeline/edit/QTLHeadTailEventFilter.h"
#include "timeline/edit/QTLMotionEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"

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

class QTLAudioEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLAudioEventFilter(QTrackView *view);

    void setVolume(QMediaBlockChunk *clip, double volume, bool repaint);
    void setFadeIn(QMediaBlockChunk *clip, qint64 length, bool repaint);
    void setFadeOut(QMediaBlockChunk *clip, qint64 length, bool repaint);
    void setHaveAudioEnable(QMediaBlockChunk *clip, bool on, bool openGroup);
    void setAudioMute(QMediaBlockChunk *clip, bool mute, bool notify, bool openGroup);
    // Shortens the fades of a clip whose length changed so that they fit into it together.
    void fitFadesToDuration(QMediaBlockChunk *clip, bool atStart);
    // Asks for the clip's waveform again (its source window changed).
    void refreshWaveform(QMediaBlockChunk *clip);
    // Edits made elsewhere (the attribute panel) shown on the timeline: the volume is stored without
    // an edit signal, the fades go through the fade editing; each repaints.
    void syncVolume(QMediaBlockChunk *clip, double volume);
    void syncFadeIn(QMediaBlockChunk *clip, qint64 length);
    void syncFadeOut(QMediaBlockChunk *clip, qint64 length);

signals:
    void emitVolumeEdited(QMediaBlockChunk *clip);
    void emitFadeInEdited(QMediaBlockChunk *clip);
    void emitFadeOutEdited(QMediaBlockChunk *clip);
    void emitAudioEnableChange(QMediaBlockChunk *clip);
    void emitAudioMuteEdited(QMediaBlockChunk *clip);

private:
    void setFade(QMediaBlockChunk *clip, qint64 length, bool repaint, bool in);
    QTrackView *m_view;
};

class QTLMediaSignEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLMediaSignEventFilter(QTrackView *view);

    int indexOfSignAt(QTLMediaChunk *clip, qint64 time) const;
    QTimeSignInfo *signAt(QTLMediaChunk *clip, int index) const;
    bool removeSignAt(QTLMediaChunk *clip, qint64 time);
    QTimeSignInfo *addSignInfo(QTLMediaChunk *clip, const QTimeSignInfo &info);
    void changeSingInfo(QTLMediaChunk *clip, QTimeSignInfo *sign, const QTimeSignInfo &info);

private:
    QTrackView *m_view;
};

class QTLKeyframeEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLKeyframeEventFilter(QTrackView *view);

    bool removeKeyframeAt(QTLMediaChunk *clip, qint64 time);
    void moveKeyframe(QTLMediaChunk *clip, qint64 from, qint64 to);
    // The keyframe gets a clone of the values (none when values is null).
    QKeyframeChunk *addKeyframe(QTLMediaChunk *clip, qint64 time, QBaseMediaDataController *values, bool notify);
    // Unchecks the keyframes of the selected clips (the ones whose keyframes are shown).
    void clearKeyframeSelection(bool notify);
    void setMediaKeyframeUnSelect(QTLMediaChunk *clip);

signals:
    void emitAddedKeyframe(QTLMediaChunk *clip, QKeyframeChunk *keyframe);
    // The checked keyframes changed; a keyframe was pressed.
    void emitKeyframeSelectChange();
    void emitPressKeyframe(QTLMediaChunk *clip, QKeyframeChunk *keyframe);

private:
    QTrackView *m_view;
};

// A saved speed state of a clip: its segments and its times.
struct QTLSpeedState
{
    QList<QTLSpeedSegment> segments;
    qint64 start = 0;
    qint64 duration = 0;
    qint64 trimLeft = 0;
    qint64 trimRight = 0;
    qint64 trimRightAppend = 0;
};

class QTLSpeedRateEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLSpeedRateEventFilter(QTrackView *view);

    static bool isTimeInsideItem(QTLMediaChunk *item, qint64 time);
    // Asked with 0: the cut on the left, 1: the overlap, 2: the cut on the right.
    static qint64 sourceWindowPart(QTLMediaChunk *clip, qint64 start, qint64 length, int part);
    void applySpeedState(QTLMediaChunk *clip, const QTLSpeedState *state);
    // The speed painter of the view's clip painter, null without view.
    QTLSpeedRateDelegate *speedRateDelegate() const;

private:
    QTrackView *m_view;
};
