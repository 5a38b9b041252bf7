// The observers that the attribute panel's data changer owns: each follows one kind of timeline
// item (transition bridges, motions, sound, keyframes, opening and closing texts, combined texts)
// for the clip or bridge being edited, and turns the timeline's signals into the panel's.
#pragma once

#include "engine/QMediaObservers.h"

#include <QObject>

class QEffectHeadTailChunk;
class QGMTimeLineWgt;
class QKeyframeChunk;
class QMediaBlockChunk;
class QMediaDataChanger;
class QMotionBlockChunk;
class QTLMediaChunk;
class QTLTransitionEventFilter;
class QTransitionBlockChunk;
class QTransitionBridgeChunk;
struct QKeyframeValueData;

class QTransBridgeObserver : public QObject
{
    Q_OBJECT

public:
    explicit QTransBridgeObserver(QObject *parent = nullptr) : QObject(parent) {}

    // Follows the timeline's transition filter and manager.
    void connectTimeline(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timeline() const { return m_timeline; }
    void setTransBridge(QTransitionBridgeChunk *bridge) { m_bridge = bridge; }
    QTransitionBridgeChunk *transBridge() const { return m_bridge; }
    // The current bridge's name, "Transition" without one.
    QString bridgeName() const;

signals:
    void emitBridgeDuration(qlonglong duration);
    void emitBridgeModeChanged(int mode);

public slots:
    void TLAddedTrans(QTransitionBlockChunk *half);
    void TLBrigdeModeChanged(QTransitionBridgeChunk *bridge);
    void TLBridgeDurtionChanged(QTransitionBridgeChunk *bridge);
    // Hand the value with the current bridge to the timeline's transition editing; false (nothing
    // done) without a timeline or bridge, or when the timeline refuses.
    bool setBridgeMode(int mode);
    void setBridgeDuration(qlonglong duration);
    // Whether the timeline lets the current bridge change its mode.
    bool isBridgeModeChangeable() const;

private:
    QTLTransitionEventFilter *transitionFilter() const;

    QGMTimeLineWgt *m_timeline = nullptr;
    QTransitionBridgeChunk *m_bridge = nullptr;
};

class QMotionsChunkObserver : public QObject
{
    Q_OBJECT

public:
    explicit QMotionsChunkObserver(QObject *parent = nullptr) : QObject(parent) {}

    void connectTimeline(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timeline() const { return m_timeline; }
    void setMediaChunk(QMediaBlockChunk *clip) { m_clip = clip; }
    QMediaBlockChunk *mediaChunk() const { return m_clip; }

signals:
    void emitPressMotionChunk(QMediaBlockChunk *clip);
    void emitMotionEnable(bool on);
    void emitMotionRreshCtrl();
    void emitRefreshMotionChunk(QMotionBlockChunk *motion);

public slots:
    void deleteMotionChunk(QMotionBlockChunk *motion);
    void addedMotion(QMotionBlockChunk *motion);
    void removedMotion(QMotionBlockChunk *motion);

private:
    bool isCurrentClipMotion(QMotionBlockChunk *motion) const;

    QGMTimeLineWgt *m_timeline = nullptr;
    QMediaBlockChunk *m_clip = nullptr;
};

// The panel's member of the sound subject (QMediaAudioSubject): shows volume and fade edits made
// elsewhere, and tells the other members of the panel's own.
class QAudioDataObserver : public QObject, public QMediaAudioObserver
{
    Q_OBJECT

public:
    explicit QAudioDataObserver(QMediaDataChanger *changer);

    void connectTimeline(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timeline() const { return m_timeline; }
    QMediaDataChanger *dataChanger() const { return m_changer; }

    void volumeChanged() override;
    void fadeInChanged() override;
    void fadeOutChanged() override;
    // Brings the timeline's volume line and fades of the clip in line with its sound record, whether or not the
    // panel shows that clip (an undo may change a clip that is no longer selected).
    void followOnTimeline(QMediaBlockChunk *clip);

signals:
    void emitMediaDurationChanged();

public slots:
    void UIRefreshAudioVolume();
    void UIRefreshAudioFadeIn();
    void UIRefreshAudioFadeOut();
    void blockOperatedChange(QMediaBlockChunk *clip, int kind);

private:
    QMediaAudioSubject *audioSubject() const;
    // The subject's clip is the one the panel edits.
    bool followsCurrentClip() const;

    QMediaDataChanger *m_changer;
    QGMTimeLineWgt *m_timeline = nullptr;
};

class QKeyframingObserver : public QObject, public QMediaSettingObserver
{
    Q_OBJECT

public:
    explicit QKeyframingObserver(QObject *parent = nullptr) : QObject(parent) {}

    void connectTimeline(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timeline() const { return m_timeline; }
    void setMediaChunk(QMediaBlockChunk *clip) { m_clip = clip; }
    QMediaBlockChunk *mediaChunk() const { return m_clip; }

    // The clip's active keyframe item; non-null means the clip can be animated now.
    static QKeyframeChunk *blockKeyframeData(QTLMediaChunk *clip);
    QKeyframeChunk *currentKeyframeData() const;
    // The current clip's active keyframe value, null without one.
    QKeyframeValueData *currentKeyframeValue() const;
    // Repaints the timeline and emits emitRefreshKeyframeChunk for the current clip.
    void refreshKeyframeChunk();

    void update() override;
    void keyframeGeometryChanged() override;

signals:
    void emitKeyframeEnable(bool on);
    void emitKeyframeSelected(QMediaBlockChunk *clip, QKeyframeChunk *keyframe);
    void emitRefreshKeyframeChunk(QMediaBlockChunk *clip);
    void emitKeyframeDataChanged();
    void emitUpdataKeyframeGeometryUi();

public slots:
    void keyframeSelectChanged();
    void updateToUi();
    void updataKeyframeGeometry();
    void NotifySubjectKeyframeGeometry();

private:
    QGMTimeLineWgt *m_timeline = nullptr;
    QMediaBlockChunk *m_clip = nullptr;
};

// Follows the opening or closing text item being edited; its refresh of the preview comes with
// the opening and closing text module.
class QTextHeadTailObserver : public QObject
{
    Q_OBJECT

public:
    explicit QTextHeadTailObserver(QObject *parent = nullptr) : QObject(parent) {}

    void connectTimeline(QGMTimeLineWgt *timeline) { m_timeline = timeline; }
    QGMTimeLineWgt *timeline() const { return m_timeline; }
    void setHeadTail(QEffectHeadTailChunk *item) { m_item = item; }
    QEffectHeadTailChunk *headTail() const { return m_item; }

signals:
    void emitRefreshTextHeadTail(QEffectHeadTailChunk *item);

private:
    QGMTimeLineWgt *m_timeline = nullptr;
    QEffectHeadTailChunk *m_item = nullptr;
};

// Follows the combined clip being edited; its advanced-edit behaviour comes with the combined
// text module.
// Also a member of the settings subject: a combined clip that becomes current, or whose texts move, gets its
// combined-text media manager.
class QTextCombinedObserver : public QObject, public QMediaSettingObserver
{
    Q_OBJECT

public:
    explicit QTextCombinedObserver(QObject *parent = nullptr) : QObject(parent) {}

    void update() override { ensureCombinedManager(); }
    void textGeometryChanged() override { ensureCombinedManager(); }
    void ensureCombinedManager();

    void connectTimeline(QGMTimeLineWgt *timeline) { m_timeline = timeline; }
    QGMTimeLineWgt *timeline() const { return m_timeline; }
    void setMediaChunk(QMediaBlockChunk *clip) { m_clip = clip; }
    QMediaBlockChunk *mediaChunk() const { return m_clip; }

signals:
    void emitBtnEdit();
    void emitCombinedRefreshCtrl();

private:
    QGMTimeLineWgt *m_timeline = nullptr;
    QMediaBlockChunk *m_clip = nullptr;
};
