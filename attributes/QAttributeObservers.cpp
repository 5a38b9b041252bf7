/*
 * Passes changes between the timeline, the shared media subjects and the attribute panel. The
 * connectTimeline methods attach an observer to the timeline's managers and event filters; the
 * slots then mostly compare the reported item with the one being edited and re-emit a panel signal
 * only on a match. In the other direction, edits from the panel go to the timeline's filters or
 * are announced to the subject. The sound and keyframe observers do both, so an edit made
 * elsewhere and one made in the panel take separate paths. The current clip or bridge is held as a
 * plain pointer and must be set before the matching has any effect.
 */
#include "attributes/QAttributeObservers.h"

#include "attributes/QMediaDataChanger.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QKeyframingMotions.h"
#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/edit/QTLAudioEventFilter.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QDebug>

// ---- transitions -------------------------------------------------------------------------------

void QTransBridgeObserver::connectTimeline(QGMTimeLineWgt *timeline)
{
    m_timeline = timeline;
    QTrackView *view = timeline ? timeline->trackView() : nullptr;
    // Without a view the stored timeline is still replaced, so later edits find no filter and do
    // nothing.
    if (!view)
        return;
    if (QTLTransitionEventFilter *filter = view->transitionEventFilter())
        connect(filter, &QTLTransitionEventFilter::emitBrigdeModeChanged, this,
                &QTransBridgeObserver::TLBrigdeModeChanged, Qt::UniqueConnection);
    if (QTLTransitionManager *manager = view->transitionManager()) {
        // Adding a bridge and changing its length are reported by two signals but need the same
        // answer, so both end in one slot.
        connect(manager, &QTLTransitionManager::emitAddTransBridgeDurtionChange, this,
                &QTransBridgeObserver::TLBridgeDurtionChanged, Qt::UniqueConnection);
        connect(manager, &QTLTransitionManager::emitBridgeDurtionChange, this,
                &QTransBridgeObserver::TLBridgeDurtionChanged, Qt::UniqueConnection);
    }
}

QString QTransBridgeObserver::bridgeName() const
{
    if (!m_bridge)
        return QStringLiteral("Transition");
    return QString::fromStdString(m_bridge->chunkName());
}

void QTransBridgeObserver::TLAddedTrans(QTransitionBlockChunk *half)
{
    // A half counts only if it belongs to the bridge being edited; its duration is then announced
    // again by the same path as a length change.
    if (half && m_bridge && half->bridgeChunk() == m_bridge)
        TLBridgeDurtionChanged(m_bridge);
}

void QTransBridgeObserver::TLBrigdeModeChanged(QTransitionBridgeChunk *bridge)
{
    // The signal can concern another bridge on the timeline. The null check comes first, since a
    // null argument would equal an unset m_bridge.
    if (bridge && bridge == m_bridge)
        emit emitBridgeModeChanged(bridge->sideState(false));
}

void QTransBridgeObserver::TLBridgeDurtionChanged(QTransitionBridgeChunk *bridge)
{
    qDebug() << "----------------TLBridgeDurtionChanged---------------------------";
    if (bridge && bridge == m_bridge)
        emit emitBridgeDuration(bridge->duration());
}

QTLTransitionEventFilter *QTransBridgeObserver::transitionFilter() const
{
    // Looked up on each call instead of being stored, so it follows the current timeline and is
    // null when any link is absent.
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    return view ? view->transitionEventFilter() : nullptr;
}

bool QTransBridgeObserver::setBridgeMode(int mode)
{
    QTLTransitionEventFilter *filter = transitionFilter();
    // The order of the tests matters: the filter is used only once it and the bridge are known to
    // exist. The result is the filter's own answer, so a refused mode comes back as false.
    return filter && m_bridge && filter->changeBridgeMode(m_bridge, mode);
}

void QTransBridgeObserver::setBridgeDuration(qlonglong duration)
{
    // Unlike setBridgeMode this reports nothing back; without a filter or bridge the request is
    // dropped silently.
    if (QTLTransitionEventFilter *filter = transitionFilter(); filter && m_bridge)
        filter->changeBridgeDuration(m_bridge, duration);
}

bool QTransBridgeObserver::isBridgeModeChangeable() const
{
    QTLTransitionEventFilter *filter = transitionFilter();
    return filter && m_bridge && filter->isBridgeModeChangeable(m_bridge);
}

// ---- motions -----------------------------------------------------------------------------------

void QMotionsChunkObserver::connectTimeline(QGMTimeLineWgt *timeline)
{
    m_timeline = timeline;
    QTrackView *view = timeline ? timeline->trackView() : nullptr;
    if (!view)
        return;
    if (QTLMotionManager *manager = view->motionManager()) {
        connect(manager, &QTLMotionManager::emitAddMotionFinish, this, &QMotionsChunkObserver::addedMotion,
                Qt::UniqueConnection);
        connect(manager, &QTLMotionManager::emitRemoveMotionFinish, this, &QMotionsChunkObserver::removedMotion,
                Qt::UniqueConnection);
    }
    // This forwards signal to signal, with no comparison with m_clip: a press on any clip's motion
    // reaches the panel.
    if (QTLMotionEventFilter *filter = view->motionEventFilter())
        connect(filter, &QTLMotionEventFilter::emitPressMotionCtrl, this,
                &QMotionsChunkObserver::emitPressMotionChunk, Qt::UniqueConnection);
}

bool QMotionsChunkObserver::isCurrentClipMotion(QMotionBlockChunk *motion) const
{
    // Both pointers must be set; otherwise a motion without a clip would match an observer without
    // one.
    return motion && m_clip && motion->mediaChunk() == m_clip;
}

void QMotionsChunkObserver::deleteMotionChunk(QMotionBlockChunk *motion)
{
    if (!motion || !m_timeline || !m_timeline->trackView())
        return;
    // Only asks the timeline to remove the motion. The panel signals are sent by removedMotion,
    // once the motion manager reports the removal.
    if (QTLMotionEventFilter *filter = m_timeline->trackView()->motionEventFilter())
        filter->removeMotionByUi(motion);
}

void QMotionsChunkObserver::addedMotion(QMotionBlockChunk *motion)
{
    if (!isCurrentClipMotion(motion))
        return;
    // The page is turned on before its controls are refreshed, and the press signal comes last,
    // carrying the clip and not the motion.
    emit emitMotionEnable(true);
    emit emitMotionRreshCtrl();
    emit emitPressMotionChunk(m_clip);
}

void QMotionsChunkObserver::removedMotion(QMotionBlockChunk *motion)
{
    if (!isCurrentClipMotion(motion))
        return;
    // The page stays while a motion that counts (one not hidden) remains.
    QTLMotionController *motions = m_clip->motionController();
    for (int i = 0; i < motions->motionCount(); ++i) {
        QMotionBlockChunk *m = motions->motionAt(i);
        // The removed motion may still be in the controller's list, so it is skipped explicitly.
        // If it leaves only a hidden motion, the loop finds nothing and the page is turned off; if
        // a visible one remains, only the controls are refreshed.
        if (m && m != motion && !m->isHidden()) {
            emit emitMotionRreshCtrl();
            return;
        }
    }
    emit emitMotionEnable(false);
    emit emitMotionRreshCtrl();
}

// ---- sound -------------------------------------------------------------------------------------

QAudioDataObserver::QAudioDataObserver(QMediaDataChanger *changer) : QObject(changer), m_changer(changer)
{
    // The changer is also the QObject parent, so this observer is deleted with it. It must not be
    // null, as later methods use it without a check.
    connect(changer, &QMediaDataChanger::emitRefreshAudioVolume, this, &QAudioDataObserver::UIRefreshAudioVolume);
    connect(changer, &QMediaDataChanger::emitRefreshAudioFadeIn, this, &QAudioDataObserver::UIRefreshAudioFadeIn);
    connect(changer, &QMediaDataChanger::emitRefreshAudioFadeOut, this, &QAudioDataObserver::UIRefreshAudioFadeOut);
}

void QAudioDataObserver::connectTimeline(QGMTimeLineWgt *timeline)
{
    m_timeline = timeline;
    if (QTrackManager *tracks = timeline ? timeline->trackManager(false) : nullptr)
        connect(tracks, &QTrackManager::emitBlockOperatedChange, this, &QAudioDataObserver::blockOperatedChange,
                Qt::UniqueConnection);
}

QMediaAudioSubject *QAudioDataObserver::audioSubject() const
{
    // The cast gives null both without a subject and with one that is not a sound subject, so
    // callers need a single test.
    return dynamic_cast<QMediaAudioSubject *>(subject());
}

bool QAudioDataObserver::followsCurrentClip() const
{
    QMediaAudioSubject *s = audioSubject();
    QBaseMediaSettings *settings = s ? s->currentSettings() : nullptr;
    // Compares the settings objects themselves. Missing settings do not count as a match, which
    // lets the callers use mediaSettings() without a null check.
    return settings && settings == m_changer->mediaSettings();
}

void QAudioDataObserver::volumeChanged()
{
    QAudioSettingData a;
    // The value is read fresh from the settings, since the notification carries none, and is sent
    // only if the sound record could be read. The two fade methods work the same way.
    if (followsCurrentClip() && m_changer->mediaSettings()->audioSetting(a, false))
        emit m_changer->emitUpdataAudioVolume(a.volume);
}

void QAudioDataObserver::fadeInChanged()
{
    QAudioSettingData a;
    if (followsCurrentClip() && m_changer->mediaSettings()->audioSetting(a, false))
        emit m_changer->emitUpdataAudioFadeIn(a.fadeIn);
}

void QAudioDataObserver::fadeOutChanged()
{
    QAudioSettingData a;
    if (followsCurrentClip() && m_changer->mediaSettings()->audioSetting(a, false))
        emit m_changer->emitUpdataAudioFadeOut(a.fadeOut);
}

void QAudioDataObserver::followOnTimeline(QMediaBlockChunk *clip)
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    QTLAudioEventFilter *filter = view ? view->audioEventFilter() : nullptr;
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QAudioSettingData a;
    // Deliberately does without followsCurrentClip(): the clip comes from the caller and need not
    // be the one on the panel.
    if (!filter || !settings || !settings->audioSetting(a, false))
        return;
    // The timeline takes the volume as a fraction of 200: a volume of 100 becomes 0.5 and 200
    // becomes 1.0. The fades are passed on unscaled.
    filter->syncVolume(clip, a.volume / 200.0);
    filter->syncFadeIn(clip, a.fadeIn);
    filter->syncFadeOut(clip, a.fadeOut);
}

void QAudioDataObserver::UIRefreshAudioVolume()
{
    if (QMediaAudioSubject *s = audioSubject())
        s->notifyVolumeChanged(this);
}

void QAudioDataObserver::UIRefreshAudioFadeIn()
{
    if (QMediaAudioSubject *s = audioSubject())
        s->notifyFadeInChanged(this);
}

void QAudioDataObserver::UIRefreshAudioFadeOut()
{
    if (QMediaAudioSubject *s = audioSubject())
        s->notifyFadeOutChanged(this);
}

void QAudioDataObserver::blockOperatedChange(QMediaBlockChunk *clip, int kind)
{
    // Only kinds 1 and 2 on the edited clip count, and only if it has audio; a change of kind 0,
    // or one on another clip, is ignored.
    if (clip && clip->hasAudio() && clip == m_changer->editBlock() && (kind == 1 || kind == 2))
        emit emitMediaDurationChanged();
}

// ---- keyframes ---------------------------------------------------------------------------------

void QKeyframingObserver::connectTimeline(QGMTimeLineWgt *timeline)
{
    m_timeline = timeline;
    QTrackView *view = timeline ? timeline->trackView() : nullptr;
    QTLKeyframeEventFilter *filter = view ? view->keyframeEventFilter() : nullptr;
    if (!filter)
        return;
    connect(filter, &QTLKeyframeEventFilter::emitKeyframeSelectChange, this,
            &QKeyframingObserver::keyframeSelectChanged, Qt::UniqueConnection);
    // Adding and pressing a keyframe both count as selecting it. The cast is needed because the
    // filter reports the base clip type; the clip arrives as null if it is not a QMediaBlockChunk.
    auto relay = [this](QTLMediaChunk *clip, QKeyframeChunk *keyframe) {
        emit emitKeyframeSelected(dynamic_cast<QMediaBlockChunk *>(clip), keyframe);
    };
    connect(filter, &QTLKeyframeEventFilter::emitAddedKeyframe, this, relay);
    connect(filter, &QTLKeyframeEventFilter::emitPressKeyframe, this, relay);
}

QKeyframeChunk *QKeyframingObserver::blockKeyframeData(QTLMediaChunk *clip)
{
    // The one place that decides which keyframe is active; the current item, its value and the
    // page's on or off state all derive from it.
    return activeKeyframeItem(clip);
}

QKeyframeChunk *QKeyframingObserver::currentKeyframeData() const
{
    return blockKeyframeData(m_clip);
}

QKeyframeValueData *QKeyframingObserver::currentKeyframeValue() const
{
    QKeyframeChunk *item = currentKeyframeData();
    // Null is returned before blockKeyframeValue is asked, so that function is called only with an
    // existing item.
    return item ? blockKeyframeValue(item) : nullptr;
}

void QKeyframingObserver::refreshKeyframeChunk()
{
    if (m_timeline)
        m_timeline->update();
    // Sent even without a timeline, and the clip may be null when none is set, so receivers must
    // allow for that.
    emit emitRefreshKeyframeChunk(m_clip);
}

void QKeyframingObserver::update()
{
    // Called by the subject for a general update; a geometry change ends in the same signal, so
    // the panel has one refresh path.
    emit emitUpdataKeyframeGeometryUi();
}

void QKeyframingObserver::keyframeGeometryChanged()
{
    emit emitUpdataKeyframeGeometryUi();
}

void QKeyframingObserver::keyframeSelectChanged()
{
    // Without a clip the page is off; with one it is on while the clip has an active keyframe.
    emit emitKeyframeEnable(m_clip && currentKeyframeData() != nullptr);
    // Sent after the enable signal and also when the page has just been turned off, so receivers
    // cannot assume an active keyframe.
    emit emitKeyframeDataChanged();
}

void QKeyframingObserver::updateToUi()
{
    update();
}

void QKeyframingObserver::updataKeyframeGeometry()
{
    keyframeGeometryChanged();
}

void QKeyframingObserver::NotifySubjectKeyframeGeometry()
{
    // The way out from the panel: the subject is told of a geometry edit, with this observer named
    // as its source. Nothing happens without a settings subject.
    if (auto *s = dynamic_cast<QMediaSettingsSubject *>(subject()))
        s->notifyKeyframeGeometryChanged(this);
}

void QTextCombinedObserver::ensureCombinedManager()
{
    // The clip comes from the subject and not from m_clip, so setMediaChunk has no influence here.
    auto *s = dynamic_cast<QMediaChunkSubject *>(subject());
    QTLMediaChunk *clip = s ? s->currentBlock() : nullptr;
    if (!clip || clip->mediaType() != TLMediaCombined)
        return;
    // Called for its effect only; the returned manager is not used. The subject is known to exist
    // at this point, because the clip was obtained from it.
    if (QBaseMediaSettings *settings = s->currentSettings())
        settings->combinedMediaManager();
}
