/*
 * Keeps an engine composition in step with the timeline: signals of the tracks, transitions,
 * motions, head/tail effects and play control reach slots that create, hang, window and remove
 * engine nodes. Tracks hang in a chain, one under the other, and clips hang on their track; the
 * node handles are stored in the tracks and clips themselves, so a rebuilt player needs them
 * forgotten first. The node setters act on the node selected last, and edits are grouped in
 * nestable batches. A manager either owns its player, sources and presets or borrows those of
 * another manager.
 */
#include "engine/QTLPlayManager.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QPresetMediaDelegate.h"
#include "engine/QTLMediaRefreshCreator.h"
#include "engine/QTrackMediaDelegate.h"
#include "engine/QWatermarkMotionManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackView.h"

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

// One connection made or removed, so that connecting and disconnecting stay the same list.
template <typename S, typename Sig, typename R, typename Slot>
void link(bool on, S *sender, Sig signal, R *receiver, Slot slot)
{
    // A null sender is skipped, so connectTimeline() can pass the view's managers on without
    // testing each.
    if (!sender)
        return;
    if (on)
        QObject::connect(sender, signal, receiver, slot);
    else
        QObject::disconnect(sender, signal, receiver, slot);
}

QMediaBlockChunk *clipOf(QTreeNode *node) { return dynamic_cast<QMediaBlockChunk *>(node); }

// The settings of every clip under a track root, inner clips of combined clips included.
void forgetSettings(QTrackMediaDelegate *delegate, QTreeNode *root)
{
    if (!delegate || !root)
        return;
    for (QTreeNode *track : root->children())
        for (QTreeNode *node : track->children()) {
            QMediaBlockChunk *clip = clipOf(node);
            if (!clip)
                continue;
            // Recursing here covers combined clips inside combined clips to whatever depth they
            // are nested.
            if (QTLCombinedData *inner = clip->existingCombinedData())
                forgetSettings(delegate, inner->rootNode());
            delegate->removeMediaSettings(clip);
        }
}

// Such a clip has no time of its own in a source: sourceStart() gives 0 for it and
// refreshSpeedMultiData() leaves it alone.
bool isStillItem(const QMediaBlockChunk *clip) { return (clip->mediaType() & (TLMediaVideo | TLMediaAudio)) == 0; }

} // namespace

QTLPlayManager::QTLPlayManager(QGMTimeLineWgt *timeline, QObject *parent)
    : QObject(parent), m_timeline(timeline), m_presets(new QPresetMediaDelegate)
{
    m_format.bgColor = QColor(0, 0, 0, 255);
    m_format.mVframeFormat = 0;
    recomputePreview();
    connectTimeline(m_timeline, true);
}

QTLPlayManager::~QTLPlayManager()
{
    releasePlayer();
    // A sharing manager holds the source manager's presets as a plain pointer copy, so only an
    // owner gives up its reference.
    if (!m_shared && m_presets)
        m_presets->release();
}

// ---- formats -------------------------------------------------------------------------------------

namespace {
// The largest picture the preview composes: a 4K project is previewed whole; the export keeps the project's size.
constexpr qint64 kMaxPreviewPixels = qint64(4096) * 4096;
} // namespace

void QTLPlayManager::recomputePreview()
{
    m_preview = m_format;
    // A canvas larger than any screen is previewed at a further halving of the chosen quality: the preview's
    // pictures (background feed, composed frame, the surface's copies) would otherwise cost a gigabyte and more.
    qint64 divisor = m_divisor;
    // At divisor 1, 7680 x 4320 is 33177600 pixels, above the limit of 16777216; at 2 it is 3840 x
    // 2160 = 8294400 and fits. m_divisor keeps the chosen quality, so a smaller project later gets
    // that quality back.
    while (qint64(m_format.width / divisor) * (m_format.height / divisor) > kMaxPreviewPixels)
        divisor *= 2;
    m_preview.width = int(m_format.width / divisor);
    m_preview.height = int(m_format.height / divisor);
}

QMediaFormatInfo QTLPlayManager::mediaFormatInfo() const
{
    QMediaFormatInfo f = m_format;
    f.bgColor.setAlpha(255);
    return f;
}

// Only the stored formats change here. The running player and its sources are not touched; what
// depends on the new size has to react to the signal.
void QTLPlayManager::setMediaFormatInfo(const QMediaFormatInfo &format)
{
    m_format = format;
    // Held to what the engine composes, and the engine told the canvas it will be asked for.
    clampCanvasSize(m_format.width, m_format.height);
    vlEngineSetMaxCanvas(m_format.width, m_format.height);
    m_format.bgColor.setAlpha(255);
    if (m_format.mVframeFormat == VL_PIX_YUVA420P)
        m_format.mVframeFormat = 0;
    recomputePreview();
    emit emitMediaFormatInfoChange();
}

void QTLPlayManager::setPlayQuality(int divisor)
{
    // recomputePreview() divides by this value and doubles it until the picture fits, so it must
    // be at least 1.
    m_divisor = std::max(1, divisor);
    recomputePreview();
    if (m_videoSource)
        vlSourceSetSize(m_videoSource, m_preview.width, m_preview.height);
    if (m_player) {
        vlCompSetQualityChange(m_player, 0);
        vlCompSetFrameRateFlag(m_player, m_preview.frameRateFlag);
        vlCompSetFrameRate(m_player, m_preview.frameRateNum, m_preview.frameRateDen);
    }
    qint64 t = currentTime();
    // Steps back one frame, 33333 µs at a rate of 30/1, so that feeding restarts just before the
    // current picture. A rate with a zero part skips the step, which would divide by zero, and the
    // time is held at 0 or above below.
    if (m_preview.frameRateNum != 0 && m_preview.frameRateDen != 0)
        t -= qint64(m_preview.frameRateDen) * 1000000 / m_preview.frameRateNum;
    feedFrom(std::max<qint64>(0, t), true, false);
}

// ---- timelines -----------------------------------------------------------------------------------

QGMTimeLineWgt *QTLPlayManager::activeTimeline() const { return m_combinerTimeline ? m_combinerTimeline : m_timeline; }

// Stays with m_timeline even while a combiner timeline is set, unlike activeTimeline().
QTrackManager *QTLPlayManager::mainTrackManager() const { return m_timeline ? m_timeline->trackManager(false) : nullptr; }

qint64 QTLPlayManager::currentTime() const
{
    QGMTimeLineWgt *t = activeTimeline();
    return t && t->playControl() ? t->playControl()->playTime() : 0;
}

void QTLPlayManager::setCurrentTime(qint64 t)
{
    QGMTimeLineWgt *tl = activeTimeline();
    if (tl && tl->playControl())
        tl->playControl()->setCurrentTime(t, true);
}

// The track manager has an owner clip when its tracks are the inside of a combined clip. The
// owner's start is then the offset between this timeline's times and the player's: seekPlayer()
// adds it and playDurationChange() takes it off. Without an owner the offset is 0.
qint64 QTLPlayManager::combinerStartTime() const
{
    QTrackManager *tm = mainTrackManager();
    QMediaBlockChunk *owner = tm ? tm->ownerChunk() : nullptr;
    return owner ? owner->startTime() : 0;
}

qint64 QTLPlayManager::combinerDuration() const
{
    QTrackManager *tm = mainTrackManager();
    QMediaBlockChunk *owner = tm ? tm->ownerChunk() : nullptr;
    return owner ? owner->duration() : 0;
}

void QTLPlayManager::setTimeLineWidget(QGMTimeLineWgt *timeline)
{
    // The old timeline is disconnected while m_timeline still names it; otherwise its signals
    // would go on editing this composition.
    connectTimeline(m_timeline, false);
    m_timeline = timeline;
    connectTimeline(m_timeline, true);
}

// Makes or removes the same list of connections. Qt keeps duplicates, so connecting a timeline
// twice without a disconnect between would run each slot twice per signal.
void QTLPlayManager::connectTimeline(QGMTimeLineWgt *timeline, bool on)
{
    if (!timeline)
        return;
    using M = QTLPlayManager;
    QTrackManager *tm = timeline->trackManager(false);
    // The waveform creator is installed on connecting only; disconnecting leaves it with the old
    // timeline's refresher.
    if (tm && on)
        if (QMediaDataRefresh *refresher = tm->mediaDataRefresh())
            refresher->setCreator(new QTLMediaRefreshCreator(m_delegate), true);
    if (tm) {
        link(on, tm, &QTrackManager::emitDeleteAllTrack, this, &M::deleteAllTrack);
        link(on, tm, &QTrackManager::emitAddedTrack, this, qOverload<QTrackItemChunk *>(&M::addedTrack));
        link(on, tm, &QTrackManager::emitRefreshTrack, this, qOverload<QTrackItemChunk *>(&M::refreshTrackData));
        link(on, tm, &QTrackManager::emitDeletedTrack, this, &M::deletedTrack);
        link(on, tm, &QTrackManager::emitAddedBlock, this, &M::addedBlockChunk);
        link(on, tm, &QTrackManager::emitDeletedBlock, this, &M::deletedBlockChunk);
        link(on, tm, &QTrackManager::emitRefreshBlock, this, &M::refreshBlockData);
        link(on, tm, &QTrackManager::emitBlockOperatedChange, this, &M::blockOperatedChange);
        link(on, tm, &QTrackManager::emitTrackVisible, this, &M::trackVisibleChange);
        link(on, tm, &QTrackManager::emitTrackLocked, this, &M::trackLockedChange);
        // playDurationChange() stores the duration as m_endTime, the end used for feeding the
        // sources, so a combiner timeline's length is kept out of it. The test also runs on
        // disconnecting, so m_combinerTimeline must give the same answer both times or the
        // connection stays behind.
        if (timeline != m_combinerTimeline)
            link(on, tm, &QTrackManager::emitPlayDurationChange, this, &M::playDurationChange);
        link(on, tm, &QTrackManager::emitTrackOpeateChange, this, &M::trackOpeateChangeToPuase);
        link(on, tm, &QTrackManager::emitBlockChunkCopyData, this, &M::blockChunkCopyData);
        link(on, tm, &QTrackManager::emitBlockChunkCopyAudioData, this, &M::blockChunkCopyAudioData);
        link(on, tm, &QTrackManager::emitSpeedMultiChange, this, &M::speedRateMultiChanged);
        link(on, tm, &QTrackManager::emitKeyframeChange, this, &M::keyframeMultiDataChanged);
        link(on, tm, &QTrackManager::emitCombinedMediaChanged, this, &M::combinedMediaChanged);
    }
    if (QTrackView *view = timeline->trackView()) {
        QTLTransitionManager *tr = view->transitionManager();
        link(on, tr, &QTLTransitionManager::emitAddedBridge, this, &M::addedBridge);
        link(on, tr, &QTLTransitionManager::emitDeleteBridge, this, &M::deletedBridge);
        link(on, tr, &QTLTransitionManager::emitAddedTrans, this, &M::addedTransition);
        link(on, tr, &QTLTransitionManager::emitDeleteTrans, this, &M::deletedTransition);
        link(on, tr, &QTLTransitionManager::emitBridgeDurtionChange, this, &M::changedBridgeDurtion);
        link(on, tr, &QTLTransitionManager::emitTransDurtionChange, this, &M::changedTransDurtion);
        link(on, tr, &QTLTransitionManager::emitTransitionBridgeCopyData, this, &M::transitionBridgeCopyData);
        QTLMotionManager *mo = view->motionManager();
        link(on, mo, &QTLMotionManager::emitAddMotion, this, &M::addedMotion);
        link(on, mo, &QTLMotionManager::emitRemoveMotion, this, &M::removedMotion);
        link(on, mo, &QTLMotionManager::emitMotionCopyData, this, &M::motionCopyData);
        QTLHeadTailManager *ht = view->headTailManager();
        link(on, ht, &QTLHeadTailManager::emitAddedHeadTail, this, &M::addedHeadTailChunk);
        link(on, ht, &QTLHeadTailManager::emitDeleteHeadTail, this, &M::removedHeadTailChunk);
        link(on, ht, &QTLHeadTailManager::emitHeadTailDurtionChange, this, &M::changedHeadTailDuration);
        link(on, ht, &QTLHeadTailManager::emitHeadTailCopyData, this, &M::headTailCopyData);
    }
    if (QTLPlayControl *pc = timeline->playControl()) {
        link(on, pc, &QTLPlayControl::emitPlayTimeEdit, this, &M::TLControlTimeChanged);
        link(on, pc, &QTLPlayControl::sendPressEvent, this, &M::TLControlPressEvent);
        link(on, pc, &QTLPlayControl::sendReleseEvent, this, &M::TLControlReleseEvent);
    }
}

void QTLPlayManager::setTrackMediaDelegate(QTrackMediaDelegate *delegate)
{
    m_delegate = delegate;
    QTrackManager *tm = mainTrackManager();
    QMediaDataRefresh *refresher = tm ? tm->mediaDataRefresh() : nullptr;
    // The creator keeps its own copy of the pointer from the time the timeline was connected, so
    // it has to be told as well. Workers it has already made keep the delegate they were given.
    if (auto *creator = refresher ? dynamic_cast<QTLMediaRefreshCreator *>(refresher->creator()) : nullptr)
        creator->setTrackMediaDelegate(delegate);
}

// ---- the engine objects --------------------------------------------------------------------------

void QTLPlayManager::buildPreviewComposition()
{
    // Existing sources are reused, but m_player is overwritten below without a release, so
    // releasePlayer() has to come first, as in rebuildForType() and reopenPlay().
    if (!m_videoSource) {
        m_videoSource = vlSourceCreate(VL_SOURCE_VIDEO);
        setVideoFrameFormat(m_videoSource, m_preview, 1);
    }
    vlSourceSetDataRequest(m_videoSource, &QTLPlayManager::sourceDataRequest, this);
    vlSourceSetOption2(m_videoSource, 1);
    if (!m_audioSource) {
        m_audioSource = vlSourceCreate(VL_SOURCE_AUDIO);
        setAudioFrameFormat(m_audioSource, m_preview, 1);
        vlSourceSetDataRequest(m_audioSource, &QTLPlayManager::sourceDataRequest, this);
    }
    m_player = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    vlCompLinkSources(m_player, m_videoSource, m_audioSource, 0, 0, 0, 0, 0);
    vlCompSetFrameRateFlag(m_player, m_preview.frameRateFlag);
    vlCompSetPadDropFlag(m_player, m_preview.padDropFlag);
    vlCompSetFrameRate(m_player, m_preview.frameRateNum, m_preview.frameRateDen);
    vlCompSetRenderHook(m_player, &QTLPlayManager::renderOverlayHook, this);
    // A paused preview's picture may need a long decode (a key frame far before it): the window's thread never
    // waits for it, and draws the picture once it is decoded.
    vlCompSetStillsInBackground(m_player, 1, &QTLPlayManager::stillDecoded, this);
    vlCompSetup(m_player, 0);
    vlCompSetOutputSwitch(m_player, 1);
}

void QTLPlayManager::resetCompositionNodes()
{
    // The counters are also the index newNode() asks for next, so they must agree with the counts
    // told to the engine. Node 0 is the root for the tracks, and node 1, hung on it, takes the
    // presets that belong to no track.
    m_videoCount = 2;
    m_audioCount = 2;
    m_nodeLimitTold = false;
    vlCompSetVideoNodeCount(m_player, 2);
    vlCompSetAudioNodeCount(m_player, 2);
    m_rootVideo = vlCompVideoNode(m_player, 0);
    m_rootAudio = vlCompAudioNode(m_player, 0);
    m_topVideo = vlCompVideoNode(m_player, 1);
    m_topAudio = vlCompAudioNode(m_player, 1);
    vlCompHangVideoNode(m_player, m_topVideo, m_rootVideo);
    vlCompHangAudioNode(m_player, m_topAudio, m_rootAudio);
    // A batch left open on the old player would make the next one look nested, and
    // vlCompBeginEdit() would not be called on the new player.
    m_batchDepth = 0;
}

// While the inside of a combined clip is edited, its tracks hang on that clip's own node. The
// composition's root serves when there is no owner or the owner has no node yet.
vl_handle QTLPlayManager::rootVideoNode() const
{
    QTrackManager *tm = mainTrackManager();
    if (QMediaBlockChunk *owner = tm ? tm->ownerChunk() : nullptr)
        if (owner->videoObject())
            return static_cast<vl_handle>(owner->videoObject());
    return m_rootVideo;
}

vl_handle QTLPlayManager::rootAudioNode() const
{
    QTrackManager *tm = mainTrackManager();
    if (QMediaBlockChunk *owner = tm ? tm->ownerChunk() : nullptr)
        if (owner->audioObject())
            return static_cast<vl_handle>(owner->audioObject());
    return m_rootAudio;
}

void QTLPlayManager::feedFrom(qint64 t, bool video, bool audio)
{
    // A missing source is skipped: shareEngineOf() leaves the audio source null, so a sharing
    // manager feeds the picture only.
    if (video && m_videoSource)
        feedBackgroundVideo(m_videoSource, m_preview, t, m_endTime, true);
    if (audio && m_audioSource)
        feedSilenceAudio(m_audioSource, m_preview, t, m_endTime, true);
}

// Both sources register this callback, and whichever asks, both are fed from the requested time
// on, so background picture and silence continue from the same place.
int QTLPlayManager::sourceDataRequest(void *user, int64_t a, int64_t)
{
    if (auto *self = static_cast<QTLPlayManager *>(user))
        self->feedFrom(a, true, true);
    return 2;
}

void QTLPlayManager::stillDecoded(void *user)
{
    auto *self = static_cast<QTLPlayManager *>(user);
    // Queued, so the redraw runs in the manager's own thread and not inside the engine's call. Qt
    // drops the call if the manager is deleted before it runs, and m_player is tested only then
    // because the player may have been released in the meantime.
    QMetaObject::invokeMethod(
        self,
        [self] {
            if (self->m_player)
                vlCompRedraw(self->m_player);
        },
        Qt::QueuedConnection);
}

int QTLPlayManager::renderOverlayHook(void *user, vl_handle node, void *reserved, vl_handle frame)
{
    return renderClipOverlay(user, node, reserved, frame);
}

void QTLPlayManager::releasePlayer()
{
    // Borrowed handles are only dropped here; the source manager still uses them and releases them
    // itself.
    if (m_shared) {
        m_player = nullptr;
        m_videoSource = nullptr;
        m_audioSource = nullptr;
        return;
    }
    // The player goes before the sources linked to it. Handles stored in tracks and clips are not
    // cleared by this method; resetMediaData() does that before it hangs them on a new player.
    if (m_player) {
        vlPlayerStop(m_player);
        vlPlayerClose(m_player);
        vlPlayerRelease(m_player);
        m_player = nullptr;
    }
    if (m_videoSource)
        vlSourceRelease(m_videoSource);
    if (m_audioSource)
        vlSourceRelease(m_audioSource);
    m_videoSource = nullptr;
    m_audioSource = nullptr;
    m_rootVideo = m_rootAudio = m_topVideo = m_topAudio = nullptr;
}

void QTLPlayManager::rebuildForType(int type, bool emitOpen)
{
    releasePlayer();
    // Type 1 is a bare player for a single file and type 2 the timeline composition with its
    // sources and base nodes. With another type no player is left, and m_player stays null.
    if (type == 1) {
        m_player = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    } else if (type == 2) {
        buildPreviewComposition();
        feedFrom(0, true, true);
        resetCompositionNodes();
    }
    m_playType = type;
    // The handle given out earlier was released above, so listeners must take this one, null
    // included.
    if (emitOpen)
        emit emitPlayChange(m_player, 0);
}

void QTLPlayManager::setPlayType(int type, bool emitChange) { rebuildForType(type, emitChange); }

// Opens a single file and gives the project format that file's size. A false return rolls nothing
// back: playback may have been stopped, m_playFile already holds the new path and, once the probe
// has succeeded, m_format the new size.
bool QTLPlayManager::openPlayFile(const QString &path, bool emitChange)
{
    if (!m_player)
        return false;
    if (!vlPlayerIsAtEnd(m_player))
        vlPlayerStop(m_player);
    m_playFile = path;
    const QByteArray utf8 = path.toUtf8();
    vl_handle probe = vlInfoCreate(-1);
    if (!probe || !vlInfoOpenFile(probe, utf8.constData())) {
        if (probe)
            vlInfoRelease(probe);
        return false;
    }
    m_format.width = vlInfoWidth(probe);
    m_format.height = vlInfoHeight(probe);
    recomputePreview();
    vlInfoRelease(probe);
    if (!vlPlayerOpenFile(m_player, utf8.constData(), 0, 0, 0, 0))
        return false;
    if (emitChange)
        emit emitPlayChange(m_player, 0);
    resetCompositionNodes();
    return true;
}

// Only the outermost call reaches the engine. When refreshBlockData() calls
// refreshSplitTimeData(), the depth goes 1, 2, 1, 0 and the engine sees one batch. Each begin
// needs its end on every way out, which is why the methods here return early only before they
// begin.
void QTLPlayManager::beginEditBatch()
{
    if (m_batchDepth++ == 0 && m_player)
        vlCompBeginEdit(m_player);
}

void QTLPlayManager::endEditBatch()
{
    // An end without a begin is ignored. That happens when resetCompositionNodes() has set the
    // depth to 0 while a batch was open.
    if (m_batchDepth <= 0)
        return;
    if (--m_batchDepth == 0 && m_player)
        vlCompEndEdit(m_player);
}

// ---- slots of the preview ------------------------------------------------------------------------

void QTLPlayManager::TLControlTimeChanged(qlonglong t) { emit emitTLControlTimeChange(t); }
void QTLPlayManager::TLControlPressEvent(QMouseEvent *) { emit emitStartSeekPlay(); }
void QTLPlayManager::TLControlReleseEvent(QMouseEvent *) { emit emitEndSeekPlay(); }
void QTLPlayManager::trackOpeateChangeToPuase() { emit emitOperatePause(); }

void QTLPlayManager::seekPlayer(qint64 t)
{
    // t is a time of this timeline. Inside a combined clip that starts at 5000000, t = 2000000
    // seeks the player to 7000000.
    if (m_player)
        vlPlayerSeek(m_player, t + combinerStartTime());
}

void QTLPlayManager::playDurationChange(qlonglong duration)
{
    // Stored before the seek, since feeding that the seek sets off takes its end from m_endTime.
    m_endTime = duration;
    if (m_player) {
        const qint64 pos = vlPlayerPosition(m_player);
        // The player's position contains the owner's start, which seekPlayer() adds again, so it
        // is taken off first. At position 0 the play control's time is used instead.
        seekPlayer(pos != 0 ? pos - combinerStartTime() : currentTime());
    }
    emit emitPlayDurationChange(duration);
}

void QTLPlayManager::combinedMediaChanged()
{
    emit emitPlaySectionChange(combinerStartTime(), combinerDuration());
    // Time 0 of this timeline is the start of the combined clip in the player, or the player's own
    // start when there is no owner.
    seekPlayer(0);
    emit emitPlayDurationChange(0);
}

// Builds a fresh timeline composition whatever m_playType says. The new handle is not announced by
// emitPlayChange and the tracks are not hung again; reloadRefresh() does both after its rebuild.
void QTLPlayManager::reopenPlay()
{
    releasePlayer();
    buildPreviewComposition();
    feedFrom(0, true, true);
    resetCompositionNodes();
}

void QTLPlayManager::resetPlay()
{
    const int type = m_playType;
    rebuildForType(type, false);
    emit emitPlayChange(m_player, 0);
    if (type == 1)
        openPlayFile(m_playFile, true);
    m_presets->clearItems();
}

void QTLPlayManager::reloadPresetWaterMarkOject()
{
    for (QList<QMediaBlockChunk *> *list : {&m_presets->firstList(), &m_presets->secondList()})
        for (QMediaBlockChunk *item : *list) {
            // The old handles belonged to the released player. With null ones refreshBlockData()
            // creates new nodes instead of selecting dead ones.
            item->setVideoObject(nullptr);
            item->setAudioObject(nullptr);
            refreshBlockData(item);
        }
}

// Rebuilds the engine side and returns to the same time. The order matters: the player is replaced
// first, then presets and tracks forget their old handles and get nodes on the new player, and
// only then do listeners receive that player. The two emitLoadPauseRefresh signals bracket the
// work, so an early return between them would leave listeners paused.
void QTLPlayManager::reloadRefresh()
{
    emit emitOperatePause();
    emit emitLoadPauseRefresh(true);
    // Read before the rebuild and given back afterwards to the listeners and to the play control.
    const qint64 t = m_timeline && m_timeline->playControl() ? m_timeline->playControl()->playTime() : 0;
    const int type = m_playType;
    rebuildForType(type, false);
    if (type == 1)
        openPlayFile(m_playFile, false);
    reloadPresetWaterMarkOject();
    if (QGMTimeLineWgt *tl = activeTimeline()) {
        if (QTrackManager *tm = tl->trackManager(false))
            resetMediaData(tm->root());
    }
    if (m_player)
        vlPlayerBeginScrub(m_player, 2000000);
    emit emitPlayChange(m_player, t);
    if (QGMTimeLineWgt *tl = activeTimeline())
        if (tl->playControl())
            tl->playControl()->setCurrentTime(t, true);
    emit emitTLControlTimeChange(t);
    if (m_player)
        vlPlayerEndScrub(m_player);
    emit emitLoadPauseRefresh(false);
}

// ---- combined-clip editing -----------------------------------------------------------------------

void QTLPlayManager::copyFormatState(const QTLPlayManager *other)
{
    if (!other)
        return;
    // The counts come along because newNode() takes the next free index from them and both
    // managers work on one player. m_divisor is not copied, so the preview size is worked out with
    // this manager's own quality.
    m_videoCount = other->m_videoCount;
    m_audioCount = other->m_audioCount;
    m_format = other->m_format;
    m_playType = other->m_playType;
    m_playFile = other->m_playFile;
    recomputePreview();
}

void QTLPlayManager::shareEngineOf(QTLPlayManager *source)
{
    if (!source)
        return;
    // Only the first call finds engine objects and presets of its own to release. On a later one
    // they are borrowed, and releasing them would take them away from their owner.
    if (!m_shared) {
        releasePlayer();
        m_presets->clearItems();
        m_presets->release();
    }
    m_sourceManager = source;
    m_shared = true;
    // These are plain copies. When the source manager rebuilds its player they name released
    // objects, so sharing has to be repeated after that.
    m_player = source->m_player;
    m_videoSource = source->m_videoSource;
    m_audioSource = nullptr;
    m_rootVideo = source->m_rootVideo;
    m_rootAudio = source->m_rootAudio;
    m_topVideo = source->m_topVideo;
    m_topAudio = source->m_topAudio;
    m_delegate = source->m_delegate;
    m_presets = source->m_presets;
    copyFormatState(source);
    emit emitPlayChange(m_player, 0);
}

// Chooses what of the outer timeline shows while a combined clip is edited: mode 0 hides nothing,
// mode 1 hides the tracks after the clip's own, and other modes hide every outer track. Only a
// manager that shares another's engine has such an outer timeline.
void QTLPlayManager::setCombinerViewMode(int mode)
{
    if (!m_sourceManager)
        return;
    // Restoring also sets m_combinerViewMode to 0, so it has to come before the new mode is
    // stored.
    if (mode != m_combinerViewMode && m_combinerViewActive)
        restoreTrackVisibility();
    m_combinerViewMode = mode;
    if (mode == 0)
        return;
    QTrackManager *own = mainTrackManager();
    QMediaBlockChunk *owner = own ? own->ownerChunk() : nullptr;
    QTrackItemChunk *ownerTrack = owner ? owner->ownerTrack() : nullptr;
    const int ownerIndex = ownerTrack && ownerTrack->parent() ? ownerTrack->parent()->indexOfChild(ownerTrack) : -1;
    QGMTimeLineWgt *tl = m_sourceManager->activeTimeline();
    QTrackManager *tm = tl ? tl->trackManager(false) : nullptr;
    if (tm && tm->root()) {
        const QVector<QTreeNode *> tracks = tm->root()->children();
        for (int i = 0; i < tracks.size(); ++i) {
            auto *track = static_cast<QTrackItemChunk *>(tracks.at(i));
            track->setBool(TRACK_VISIBLE_OLD_VALUE, track->isVisibleKey());
            // With the owner's track at index 2 of five, mode 1 hides tracks 3 and 4. Without an
            // owner track the index is -1, and mode 1 hides them all.
            if (mode != 1 || i > ownerIndex)
                m_sourceManager->trackVisibleChange(track, false);
        }
    }
    // Hiding a track also hides what is inside its combined clips, so the contents of the edited
    // clip are switched on again.
    if (owner)
        refreshVisibleCombiner(owner, true);
    m_combinerViewActive = true;
}

void QTLPlayManager::restoreTrackVisibility()
{
    if (m_sourceManager) {
        QGMTimeLineWgt *tl = m_sourceManager->activeTimeline();
        QTrackManager *tm = tl ? tl->trackManager(false) : nullptr;
        if (tm && tm->root())
            for (QTreeNode *node : tm->root()->children()) {
                auto *track = static_cast<QTrackItemChunk *>(node);
                // Uses the value saved on entering the view, so a track that was hidden before
                // stays hidden.
                m_sourceManager->trackVisibleChange(track, track->getBool(TRACK_VISIBLE_OLD_VALUE));
            }
    }
    m_combinerViewActive = false;
    m_combinerViewMode = 0;
}

void QTLPlayManager::releaseCombinedMediaObject()
{
    qDebug() << "------------------releaseCombinedMediaObject--------------";
    QTrackManager *tm = mainTrackManager();
    QMediaBlockChunk *owner = tm ? tm->ownerChunk() : nullptr;
    if (!owner)
        return;
    // A temporary manager set on the owner clip gives access to its inner tracks. deletedTrack()
    // frees their engine nodes and settings but leaves the tracks and clips in the tree.
    QCombinerTrackManger inner;
    inner.setMediaChunk(owner);
    if (QTrackItemChunk *root = inner.rootNode()) {
        const QVector<QTreeNode *> tracks = root->children();
        for (QTreeNode *node : tracks)
            deletedTrack(static_cast<QTrackItemChunk *>(node));
    }
}

// ---- tracks --------------------------------------------------------------------------------------

QTrackItemChunk *QTLPlayManager::previousTrack(QTrackItemChunk *track)
{
    QTreeNode *parent = track ? track->parent() : nullptr;
    if (!parent)
        return nullptr;
    const int i = parent->indexOfChild(track);
    if (i <= 0)
        return nullptr;
    auto *before = dynamic_cast<QTrackItemChunk *>(parent->child(i - 1));
    // A reverse track does not count as the one before, so the chain starts anew after it and
    // refreshTrackData() falls back to the parent nodes.
    return before && !before->isReverseTrack() ? before : nullptr;
}

void QTLPlayManager::addedTrack(QTrackItemChunk *track, void *videoParent, void *audioParent)
{
    refreshTrackData(track, videoParent, audioParent);
}

// Hangs a track and then its clips. With tracks A, B and C, A hangs on the parent node, B on A's
// node and C on B's. The parent comes from the arguments, else from the clip that owns the track,
// else from the root; it counts only for a track with none before it.
void QTLPlayManager::refreshTrackData(QTrackItemChunk *track, void *videoParent, void *audioParent)
{
    if (!m_player || !track)
        return;
    auto vp = static_cast<vl_handle>(videoParent);
    auto ap = static_cast<vl_handle>(audioParent);
    if (QMediaBlockChunk *owner = track->ownerClip()) {
        if (!vp)
            vp = static_cast<vl_handle>(owner->videoObject());
        if (!ap)
            ap = static_cast<vl_handle>(owner->audioObject());
    }
    if (QTrackItemChunk *before = previousTrack(track)) {
        // The track before has no nodes yet, so it is hung first. The recursion goes back to the
        // nearest track that has nodes or to the start of the chain.
        if (!before->engineVideoTrack() && !before->engineAudioTrack())
            refreshTrackData(before, vp, ap);
        vp = static_cast<vl_handle>(before->engineVideoTrack());
        ap = static_cast<vl_handle>(before->engineAudioTrack());
    } else {
        if (!vp)
            vp = rootVideoNode();
        if (!ap)
            ap = rootAudioNode();
    }
    // A track that already has a node keeps it and is only hung again, so calling this repeatedly
    // does not use up nodes.
    if (auto node = static_cast<vl_handle>(track->engineVideoTrack())) {
        vlCompHangVideoNode(m_player, node, vp);
    } else if ((node = newNode(false))) {
        vlCompHangVideoNode(m_player, node, vp);
        // Stored before the clips are added: refreshBlockData() calls back into this method for a
        // clip whose track has no node, and would do so without end.
        track->setEngineVideoTrack(node);
    }
    if (auto node = static_cast<vl_handle>(track->engineAudioTrack())) {
        vlCompHangAudioNode(m_player, node, ap);
    } else if ((node = newNode(true))) {
        vlCompHangAudioNode(m_player, node, ap);
        track->setEngineAudioTrack(node);
    }
    // Without nodes its clips have nowhere to hang (and each would ask for the track again).
    if (!track->engineVideoTrack() && !track->engineAudioTrack())
        return;
    const QVector<QTreeNode *> items = track->children();
    for (QTreeNode *node : items)
        if (QMediaBlockChunk *clip = clipOf(node))
            addedBlockChunk(clip);
}

vl_handle QTLPlayManager::newNode(bool audio)
{
    int &count = audio ? m_audioCount : m_videoCount;
    if (audio)
        vlCompSetAudioNodeCount(m_player, count + 1);
    else
        vlCompSetVideoNodeCount(m_player, count + 1);
    // Indexes start at 0, so with five nodes the engine is told six and asked for number 5.
    const vl_handle node = audio ? vlCompAudioNode(m_player, count) : vlCompVideoNode(m_player, count);
    if (!node) {
        // The engine holds no more: what has nodes plays, the rest stays on the timeline unplayed.
        if (!m_nodeLimitTold) {
            // Told once per composition; resetCompositionNodes() allows it again.
            m_nodeLimitTold = true;
            qWarning() << "pro--> the engine holds no more nodes:" << count << (audio ? "audio" : "video");
            emit emitNodeLimitReached();
        }
        return nullptr;
    }
    // Raised only once the node exists, so after a failure the next attempt asks for the same
    // index.
    ++count;
    return node;
}

void QTLPlayManager::deletedTrack(QTrackItemChunk *track)
{
    if (!m_player || !track)
        return;
    // The clips go first, because their nodes hang on the track's.
    const QVector<QTreeNode *> items = track->children();
    for (QTreeNode *node : items)
        if (QMediaBlockChunk *clip = clipOf(node))
            deletedBlockChunk(clip, true);
    if (auto node = static_cast<vl_handle>(track->engineVideoTrack())) {
        vlCompHangVideoNode(m_player, node, nullptr);
        vlCompSetVideoNodeCount(m_player, --m_videoCount);
    }
    if (auto node = static_cast<vl_handle>(track->engineAudioTrack())) {
        vlCompHangAudioNode(m_player, node, nullptr);
        vlCompSetAudioNodeCount(m_player, --m_audioCount);
    }
    // With null handles refreshTrackData() creates new nodes if the track comes back, as it does
    // when a deletion is undone by adding it again.
    track->setEngineVideoTrack(nullptr);
    track->setEngineAudioTrack(nullptr);
}

void QTLPlayManager::deleteAllTrack()
{
    // The track manager is about to delete every track and clip without a signal for each: their settings and
    // engine nodes go now, or a clip made later at a recycled address would find a deleted clip's settings.
    auto *tm = qobject_cast<QTrackManager *>(sender());
    // A direct call has no sender. As a slot it clears the tracks of the manager that signalled,
    // which need not be the main one.
    if (!tm)
        tm = mainTrackManager();
    if (!tm || !tm->root())
        return;
    beginEditBatch();
    const QVector<QTreeNode *> tracks = tm->root()->children();
    for (QTreeNode *node : tracks)
        if (auto *track = dynamic_cast<QTrackItemChunk *>(node))
            deletedTrack(track);
    endEditBatch();
    // Clips have settings with or without a player; deletedTrack removes them only with one.
    forgetSettings(m_delegate, tm->root());
}

// Clears the stored handles without a word to the engine, so it fits only when the player that
// held the nodes is gone. On a living player the nodes would stay hung with nothing left to find
// them by; deletedTrack() is the way there.
void QTLPlayManager::forgetEngineObjects(QTrackItemChunk *track)
{
    track->setEngineVideoTrack(nullptr);
    track->setEngineAudioTrack(nullptr);
    for (QTreeNode *node : track->children()) {
        QMediaBlockChunk *clip = clipOf(node);
        if (!clip)
            continue;
        clip->setVideoObject(nullptr);
        clip->setAudioObject(nullptr);
    }
}

void QTLPlayManager::resetMediaData(QTrackItemChunk *root)
{
    if (!root)
        return;
    const QVector<QTreeNode *> tracks = root->children();
    for (QTreeNode *node : tracks) {
        auto *track = dynamic_cast<QTrackItemChunk *>(node);
        if (!track)
            continue;
        // Forgetting must come before refreshTrackData(), which would otherwise hang handles of
        // the old player on the new one. Walking front to back, the track before this one already
        // has its new node.
        forgetEngineObjects(track);
        for (QTreeNode *item : track->children()) {
            QMediaBlockChunk *clip = clipOf(item);
            if (!clip || clip->mediaType() != TLMediaCombined)
                continue;
            auto inner = std::make_unique<QCombinerTrackManger>(nullptr);
            inner->setMediaChunk(clip);
            resetMediaData(inner->rootNode());
        }
        refreshTrackData(track);
        trackVisibleChange(track, track->isVisibleKey());
    }
}

// Works on the clips' nodes, not on the track's: later tracks hang below that node in the chain.
// The track's own visible flag is not changed, which lets setCombinerViewMode() hide tracks for a
// while without altering the project.
void QTLPlayManager::trackVisibleChange(QTrackItemChunk *track, bool visible)
{
    if (!m_player || !track)
        return;
    for (QTreeNode *node : track->children())
        if (QMediaBlockChunk *clip = clipOf(node)) {
            blockChunkVisibleChange(clip, visible);
            refreshVisibleCombiner(clip, visible);
        }
}

void QTLPlayManager::blockChunkVisibleChange(QMediaBlockChunk *clip, bool visible)
{
    if (!clip)
        return;
    const int hidden = visible ? 0 : 1;
    // A clip may have one node, both or none, and each is selected before its setters, which take
    // the player and act on the selected node.
    if (auto v = static_cast<vl_handle>(clip->videoObject())) {
        vlCompSelectVideoNode(m_player, v);
        vlNodeSetHideFlag(m_player, hidden);
        vlNodeSetHidden(m_player, hidden);
    }
    if (auto a = static_cast<vl_handle>(clip->audioObject())) {
        vlCompSelectAudioNode(m_player, a);
        vlAudioSetMuted(m_player, hidden);
    }
}

// ---- clips ---------------------------------------------------------------------------------------

void QTLPlayManager::addedBlockChunk(QMediaBlockChunk *clip)
{
    if (!clip)
        return;
    QTrackManager *tm = mainTrackManager();
    // Inside a combined clip the owner becomes the new clip's parent; clipWindow() needs it to
    // turn the clip's start into a time of the whole composition.
    if (QMediaBlockChunk *owner = tm ? tm->ownerChunk() : nullptr)
        clip->setParentClip(owner);
    refreshBlockData(clip);
}

void QTLPlayManager::loopBytes(QMediaBlockChunk *clip, bool &video, bool &audio) const
{
    video = audio = false;
    QBaseMediaSettings *s = clip->mediaSettings();
    if (!s)
        return;
    if (QVideoSettingData *v = s->videoRecord(false))
        video = v->loop;
    if (QAudioSettingData *a = s->audioRecord(false))
        audio = a->loop;
}

void QTLPlayManager::clipWindow(QMediaBlockChunk *clip, qint64 &start, qint64 &length) const
{
    start = clip->startTime();
    // A clip at 1000000 inside a combined clip that starts at 4000000 gets the window start
    // 5000000, since nodes are placed in the player's time.
    if (QMediaBlockChunk *parent = clip->parentClip())
        start += parent->startTime();
    length = clip->duration();
}

qint64 QTLPlayManager::sourceStart(QMediaBlockChunk *clip)
{
    if (!clip || isStillItem(clip))
        return 0;
    QTLSpeedRateController *speed = clip->existingSpeedRateController();
    // With a speed change, timeline and source lengths differ, so the controller's trim replaces
    // the clip's plain one.
    if (speed && speed->hasSpeedChange())
        return speed->speedTrimLeft();
    return clip->trimLeft();
}

// Serves both for adding a clip and for every later change: a stored handle means that the node is
// updated, a null one that it is created and its source opened. Clips linked to a source clip get
// no nodes of their own.
void QTLPlayManager::refreshBlockData(QMediaBlockChunk *clip)
{
    if (!clip || clip->linkedSourceChunk())
        return;
    // The settings come first, because loop flags, canvas size and the delegate's calls below
    // depend on them.
    if (m_delegate && !m_delegate->mediaSettings(clip))
        m_delegate->addMediaSettings(clip);
    // The main play clip is played by the player itself, so it gets its settings applied but no
    // node.
    if (clip->isMainPlay()) {
        if (m_delegate)
            m_delegate->applyMainPlaySetting(clip, m_player);
        return;
    }
    QTrackItemChunk *track = clip->ownerTrack();
    const bool preset = clip->getBool(PRESET_BACK_WATERMARK_KEY);
    vl_handle vp = nullptr, ap = nullptr;
    if (track) {
        vp = static_cast<vl_handle>(track->engineVideoTrack());
        ap = static_cast<vl_handle>(track->engineAudioTrack());
        if (!vp && !ap) {
            // Hangs the track and then each of its clips, this one among them; a track the engine gives no
            // node to hangs none of them.
            refreshTrackData(track);
            return;
        }
    } else {
        // A clip without a track hangs on the top node when it is a preset, otherwise on the root
        // or on the node of the combined clip being edited.
        vp = preset ? m_topVideo : rootVideoNode();
        ap = preset ? m_topAudio : rootAudioNode();
        if (!vp && !ap)
            return;
    }
    bool videoLoop = false, audioLoop = false;
    if (QBaseMediaSettings *s = clip->mediaSettings()) {
        // The settings get the project's full size and not the reduced preview size, so their
        // values do not depend on the chosen play quality.
        s->setCanvasSize(m_format.width, m_format.height);
        s->setFrameRate(m_format.frameRateNum, m_format.frameRateDen);
        loopBytes(clip, videoLoop, audioLoop);
    }
    const bool still = isStillItem(clip);

    beginEditBatch();
    qint64 start = 0, length = 0;
    clipWindow(clip, start, length);
    if (clip->hasVideo()) {
        if (auto node = static_cast<vl_handle>(clip->videoObject())) {
            if (track) {
                vlCompHangVideoClip(m_player, node, vp);
                correctMediaChunkTransSort(clip);
            }
            vlCompSelectVideoNode(m_player, node);
            // A removal that kept the node let go of the clip.
            vlNodeBindUser(m_player, clip);
            vlNodeSetWindow(m_player, start, length);
            vlNodeSetSecondWindow(m_player, start, length);
            // A still item has no source window to set unless it loops.
            if (!still || videoLoop)
                refreshSplitTimeData(clip);
            if (m_delegate)
                m_delegate->applyVideoSetting(clip, m_player);
        } else if ((node = newNode(false))) {
            if (preset)
                vlCompHangVideoNode(m_player, node, vp);
            else
                vlCompHangVideoClip(m_player, node, vp);
            // Stored before the calls below, because refreshSplitTimeData() finds the node through
            // the clip.
            clip->setVideoObject(node);
            vlCompSelectVideoNode(m_player, node);
            vlNodeSetMaxSize(m_player, m_format.width, m_format.height);
            if (m_delegate)
                m_delegate->openVideoSource(clip, m_player);
            vlNodeBindUser(m_player, clip);
            vlNodeSetWindow(m_player, start, length);
            vlNodeSetSecondWindow(m_player, start, length);
            if (!still || videoLoop)
                refreshSplitTimeData(clip);
            synchrKeyframeMediaInfo(clip);
        }
        refreshMediaoMotionTime(clip);
    }
    if (clip->hasAudio()) {
        if (auto node = static_cast<vl_handle>(clip->audioObject())) {
            if (track)
                vlCompHangAudioClip(m_player, node, ap);
            vlCompSelectAudioNode(m_player, node);
            vlAudioSetWindow(m_player, start, length);
            if (!still || audioLoop)
                refreshSplitTimeData(clip);
            if (m_delegate)
                m_delegate->applyAudioSetting(clip, m_player);
        } else if ((node = newNode(true))) {
            if (preset)
                vlCompHangAudioNode(m_player, node, ap);
            else
                vlCompHangAudioClip(m_player, node, ap);
            clip->setAudioObject(node);
            vlCompSelectAudioNode(m_player, node);
            if (m_delegate)
                m_delegate->openAudioSource(clip, m_player);
            vlAudioSetWindow(m_player, start, length);
            if (!still || audioLoop)
                refreshSplitTimeData(clip);
        }
    }
    // What follows takes its state from the track, above all its visibility, so clips without one
    // skip it.
    if (track) {
        blockChunkVisibleChange(clip, track->isVisibleKey());
        refreshSpeedMultiData(clip);
        refreshSynchrHeadTail(clip);
        refreshBlockMotionData(clip);
    }
    refreshCombinerSubData(clip);
    if (track) {
        refreshVisibleCombiner(clip, track->isVisibleKey());
        refreshKeyframeMultiData(clip);
        synchrKeyframeInfoForCombined(clip);
    }
    endEditBatch();
}

// Opens the clip's sources again on the nodes it has. Place in the tree and time windows stay as
// they are, and a clip without nodes gets none.
void QTLPlayManager::reopenBlockData(QMediaBlockChunk *clip)
{
    if (!clip || !m_delegate)
        return;
    beginEditBatch();
    if (auto v = static_cast<vl_handle>(clip->videoObject())) {
        vlCompSelectVideoNode(m_player, v);
        m_delegate->openVideoSource(clip, m_player);
    }
    if (auto a = static_cast<vl_handle>(clip->audioObject())) {
        vlCompSelectAudioNode(m_player, a);
        m_delegate->openAudioSource(clip, m_player);
    }
    endEditBatch();
}

// With remove set, a clip on a track loses its settings, its nodes and the stored handles for
// good. Without it, the nodes are only unhung and the handles stay, so that refreshBlockData() can
// hang the same nodes again after a move.
void QTLPlayManager::deletedBlockChunk(QMediaBlockChunk *clip, bool remove)
{
    if (!clip)
        return;
    beginEditBatch();
    if (clip->ownerTrack() && remove) {
        // The node forgets the clip before its settings go: a paused picture drawn on the render thread may be in
        // the clip's overlay hook, and unbinding waits for that call to end.
        if (auto v = static_cast<vl_handle>(clip->videoObject()))
            vlNodeBindUser(v, nullptr);
        // The inner clips go while the combined clip still has the node they hang on.
        if (clip->mediaType() == TLMediaCombined)
            deletedCombinerChunk(clip);
        if (m_delegate && m_delegate->mediaSettings(clip))
            m_delegate->removeMediaSettings(clip);
        if (auto v = static_cast<vl_handle>(clip->videoObject())) {
            vlCompHangVideoNode(m_player, v, nullptr);
            vlCompSetVideoNodeCount(m_player, --m_videoCount);
            clip->setVideoObject(nullptr);
        }
        if (auto a = static_cast<vl_handle>(clip->audioObject())) {
            vlCompHangAudioNode(m_player, a, nullptr);
            vlCompSetAudioNodeCount(m_player, --m_audioCount);
            clip->setAudioObject(nullptr);
        }
    } else if (!remove) {
        // Taken off its track but kept (a move hangs it again through refreshBlockData): its nodes leave the
        // picture and forget the clip, which may be deleted before it is ever added again.
        if (auto v = static_cast<vl_handle>(clip->videoObject())) {
            vlCompHangVideoNode(m_player, v, nullptr);
            vlNodeBindUser(v, nullptr);
        }
        if (auto a = static_cast<vl_handle>(clip->audioObject()))
            vlCompHangAudioNode(m_player, a, nullptr);
    }
    endEditBatch();
}

// The light update while a clip is moved or trimmed: it shifts the windows of existing nodes and
// creates none. Operations 1 and 2 also renew the source window, the speed map and the head/tail
// durations; speedRateMultiChanged() passes 1 to get the same.
void QTLPlayManager::blockOperatedChange(QMediaBlockChunk *clip, int operation)
{
    if (!clip)
        return;
    qint64 start = 0, length = 0;
    clipWindow(clip, start, length);
    beginEditBatch();
    if (auto v = static_cast<vl_handle>(clip->videoObject())) {
        vlCompSelectVideoNode(m_player, v);
        vlNodeSetWindow(m_player, start, length);
        vlNodeSetSecondWindow(m_player, start, length);
        refreshMediaoMotionTime(clip);
    }
    if (auto a = static_cast<vl_handle>(clip->audioObject())) {
        vlCompSelectAudioNode(m_player, a);
        vlAudioSetWindow(m_player, start, length);
    }
    if (operation == 1 || operation == 2) {
        refreshSplitTimeData(clip);
        refreshSpeedMultiData(clip);
        synchrHeadTailDuration(clip);
    }
    if (m_delegate) {
        if (clip->audioObject())
            m_delegate->applyVolumeEnvelope(clip, m_player);
        m_delegate->refreshText(clip, m_player);
    }
    endEditBatch();
}

bool QTLPlayManager::loopWindow(qint64 sourceStart, qint64 loopLength, qint64 &start, qint64 &length)
{
    // A loop length of 0 (or less) has no window: the remainder would divide by it.
    if (loopLength <= 0)
        return false;
    // A source start of 7000000 in a loop of 3000000 gives the start 1000000 and leaves 2000000
    // until the loop ends.
    start = sourceStart % loopLength;
    length = loopLength - start;
    return true;
}

void QTLPlayManager::refreshSplitTimeData(QMediaBlockChunk *clip)
{
    if (!clip)
        return;
    bool videoLoop = false, audioLoop = false;
    loopBytes(clip, videoLoop, audioLoop);
    if (isStillItem(clip) && !videoLoop && !audioLoop)
        return;
    const qint64 s = sourceStart(clip);
    auto window = [&](bool loop, qint64 &start, qint64 &length) {
        // These values stand for a clip that does not loop, and also when loopWindow() finds no
        // loop length, as it then leaves both untouched.
        start = s;
        length = 0;
        if (loop)
            loopWindow(s, clip->srcLoopDuration(), start, length);
    };
    beginEditBatch();
    qint64 start = 0, length = 0;
    if (auto v = static_cast<vl_handle>(clip->videoObject())) {
        vlCompSelectVideoNode(m_player, v);
        window(videoLoop, start, length);
        vlNodeSetSourceWindow(m_player, start, length);
    }
    if (auto a = static_cast<vl_handle>(clip->audioObject())) {
        vlCompSelectAudioNode(m_player, a);
        window(audioLoop, start, length);
        vlAudioSetSourceWindow(m_player, start, length);
    }
    endEditBatch();
}

void QTLPlayManager::speedRateMultiChanged(QMediaBlockChunk *clip)
{
    blockOperatedChange(clip, 1);
    refreshSpeedMultiData(clip);
}

// Turns (source length, timeline length) pairs into start times and speeds in ten-thousandths,
// counted from the clip's trimmed start. With trimLeft 500000, the pairs (2000000, 1000000) and
// (1000000, 2000000) give speed 20000 from time 0 and 5000 from 500000: double speed, then half.
QTLPlayManager::SpeedEntries QTLPlayManager::speedEntries(const QList<QPair<qint64, qint64>> &segments, qint64 trimLeft)
{
    SpeedEntries out;
    qint64 p = -trimLeft;
    for (const auto &seg : segments) {
        const qint64 a = seg.first, b = seg.second;
        // A project file can hold a segment of no (or negative) timeline length: it plays nothing.
        if (b <= 0)
            continue;
        // A segment that ends within the trimmed part is dropped, and one that reaches past it
        // starts at 0.
        if (p + b > 0) {
            out.times.append(std::max<qint64>(p, 0));
            // Adding b / 2 rounds to the nearest: 2000000 over 3000000 gives 6667, where plain
            // division would give 6666.
            out.nums.append(qint32((a * 10000 + b / 2) / b));
            out.dens.append(10000);
        }
        p += b;
    }
    return out;
}

void QTLPlayManager::refreshSpeedMultiData(QMediaBlockChunk *clip)
{
    if (!clip || isStillItem(clip))
        return;
    QTLSpeedRateController *speed = clip->speedRateController();
    if (!speed)
        return;
    beginEditBatch();
    bool freeze = false;
    qint64 F = 0;
    const qint64 A = clip->trimRightAppend();
    // Only a clip inside a combined clip with an appended right part can freeze, and only when its
    // source start has reached the freeze time.
    if (clip->parentClip() && A != 0) {
        if (QBaseMediaSettings *s = clip->mediaSettings())
            if (QVideoSettingData *v = s->videoRecord(false)) {
                F = v->freezeTime;
                if (F >= 0 && sourceStart(clip) >= F)
                    freeze = v->bFreezeSign;
            }
    }
    SpeedEntries entries;
    const bool changed = speed->hasSpeedChange();
    if (changed || freeze) {
        QList<QPair<qint64, qint64>> list;
        if (freeze) {
            const qint64 D = clip->duration();
            // Normal speed up to F, a held part of length A, then normal speed again. F = 1000000,
            // A = 500000 and D = 4000000 give (1000000, 1000000), (0, 500000), (2500000, 2500000).
            // The zero source length becomes speed 0, and a part without timeline length drops out
            // in speedEntries().
            list = {{F, F}, {0, A}, {D - F - A, D - F - A}};
        } else {
            QList<QTLSpeedSegment> segs;
            speed->speedList(segs);
            for (const QTLSpeedSegment &s : segs)
                list.append({s.first, s.second});
        }
        entries = speedEntries(list, clip->trimLeft());
    }
    const int k = entries.times.size();
    if (auto v = static_cast<vl_handle>(clip->videoObject())) {
        vlCompSelectVideoNode(m_player, v);
        // A clip back at normal speed passes an empty map, so that one set earlier does not stay
        // on the node.
        if (k > 0 || changed || freeze)
            vlNodeSetSpeedMap(m_player, entries.times.constData(), entries.nums.constData(), 10000, k);
        else
            vlNodeSetSpeedMap(m_player, nullptr, nullptr, 0, 0);
    }
    if (auto a = static_cast<vl_handle>(clip->audioObject())) {
        vlCompSelectAudioNode(m_player, a);
        // Unlike the picture's call, this one takes two arrays, with the constant 10000 entries
        // before the speeds; swapping them would turn each speed into its inverse.
        if (k > 0 || changed || freeze)
            vlAudioSetSpeedMap(m_player, entries.times.constData(), entries.dens.constData(), entries.nums.constData(), 10000, k);
        else
            vlAudioSetSpeedMap(m_player, nullptr, nullptr, nullptr, 0, 0);
    }
    endEditBatch();
}

void QTLPlayManager::blockChunkCopyData(QMediaBlockChunk *clip, QVariant &value)
{
    if (m_delegate)
        m_delegate->copyBlockData(clip, value);
}

void QTLPlayManager::blockChunkCopyAudioData(QMediaBlockChunk *clip, QVariant &value)
{
    if (m_delegate)
        m_delegate->copyAudioData(clip, value);
}

// Has the texts inside a combined clip laid out again. Other clips, and a combined clip without
// data, are left alone.
void QTLPlayManager::changeCombinerTextRefreshWH(QMediaBlockChunk *clip)
{
    if (!clip || clip->mediaType() != TLMediaCombined)
        return;
    QTLCombinedData *data = clip->existingCombinedData();
    QTrackItemChunk *root = data ? data->rootNode() : nullptr;
    if (!root)
        return;
    for (QTreeNode *trackNode : root->children()) {
        auto *track = dynamic_cast<QTrackItemChunk *>(trackNode);
        if (!track)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *inner = dynamic_cast<QMediaBlockChunk *>(node);
            QBaseMediaSettings *settings = inner && (inner->mediaType() & TLMediaText) ? inner->mediaSettings() : nullptr;
            QTextSettingData t;
            if (!settings || !settings->textSetting(t, false))
                continue;
            t.relayout = true;
            // t is a local copy, so the mark has to be written back before applyVideoSetting(),
            // which receives only the clip. A text without a node keeps the mark in its settings.
            settings->setTextSetting(t, false);
            if (m_delegate && inner->videoObject())
                m_delegate->applyVideoSetting(inner, m_player);
        }
    }
}
