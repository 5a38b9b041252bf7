// Media into the timeline: every road by which library resources, dropped files and recordings become
// clips or attached items. Each road recomputes whether the timeline already shows video, creates its
// clips through the same steps and ends with the resolution prompt.

#include "workarea/QMainWorkWgt.h"

#include "editor/common/EditorSettings.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QMediaObservers.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMKeyframeRes.h"
#include "library/views/QGMTMMotionIconForm.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "library/common/ResourceMediaInfo.h"
#include "online/QGAInfoDelegate.h"
#include "player/QMediaSilenceDetectionThread.h"
#include "player/gesture/QGestureSubject.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QMediaPlayerDlg.h"
#include "player/preview/QTLPlayWidget.h"
#include "timeline/edit/QTLHeadTailEventFilter.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/edit/QTLMotionEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/GMTLBaseUndoCommand.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMDragTokenRegistry.h"
#include "widgets/QGMShellFileItem.h"
#include "workarea/QWaitProgressDlg.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include <memory>

namespace {

// The sound between the silent ranges (start and end pairs) of a sound of the given length, as pairs.
QList<qint64> soundBetween(const QList<qint64> &silences, qint64 length)
{
    QList<qint64> pieces;
    qint64 from = 0;
    // With silences 0-2 and 5-6 in a sound of length 10, the first range yields no piece and moves
    // from to 2, the second yields 2-5, and the rest yields 6-10. The ranges must come in order of
    // their start. A last value without a partner is ignored.
    for (int i = 0; i + 1 < silences.size(); i += 2) {
        if (silences.at(i) > from)
            pieces << from << silences.at(i);
        // The maximum keeps from moving forward when ranges overlap: after 2-8, a range 3-5 must
        // not pull it back to 5.
        from = std::max(from, silences.at(i + 1));
    }
    if (length > from)
        pieces << from << length;
    return pieces;
}

bool isTextInstance(int type) { return type == 8193 || type == 8194 || type == 8196; }

// The instance belongs to the caller, who must delete it or hand it on to something that takes it
// over.
QGMTMIObjectData *instanceOf(QGMTMIResources *resource) { return resource ? resource->createData() : nullptr; }

bool hasVideoStreamFlag(const QVariant &description)
{
    return description.canConvert<QBaseMediaInfo>() && description.value<QBaseMediaInfo>().mExtraFlag;
}

} // namespace

// ---- shared steps ---------------------------------------------------------------------------------------

QMediaFormatInfo QMainWorkWgt::projectFormat() const
{
    return m_playManager ? m_playManager->mediaFormatInfo() : QMediaFormatInfo();
}

QGMTMResourceList QMainWorkWgt::draggedResources(const QMimeData *data, const QString &format)
{
    // The emitting view has checked that the drag comes from this process; the bytes only name a payload of
    // the registry and are never read as an address.
    quint64 token = 0;
    if (!data || format.isEmpty() || !QGMDragTokenRegistry::decode(data->data(format), &token))
        return QGMTMResourceList();
    // A payload that does not hold a resource list converts to an empty one, so callers need no
    // separate error case.
    return QGMDragTokenRegistry::instance().payload(token).value<QGMTMResourceList>();
}

// A road calls this before it creates or places its clips, because the answer has to describe the
// timeline as it was without them. noteResolutionCandidate and askChangeResolution both rely on it
// afterwards.
void QMainWorkWgt::checkTimelineVideo()
{
    m_timelineHasVideo = 0;
    QTrackManager *tracks = m_timeline ? m_timeline->trackManager(false) : nullptr;
    if (!tracks)
        return;
    for (int row = 0; row < tracks->trackCount(); ++row) {
        QTrackItemChunk *track = tracks->trackAt(row);
        if (!track)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (!clip)
                continue;
            const QVariant description = clip->variantData();
            if (!description.canConvert<QBaseMediaInfo>())
                return;
            if (hasVideoStreamFlag(description)) {
                m_timelineHasVideo = 1;
                return;
            }
        }
    }
}

// The first suitable clip wins and later ones do not replace it, so each road must reset the
// candidate before it creates clips. The clip's description must already be set, as the video flag
// is read from it.
void QMainWorkWgt::noteResolutionCandidate(QMediaBlockChunk *clip)
{
    if (m_timelineHasVideo > 0 || m_resolutionCandidate || !clip || clip->mediaType() != TLMediaVideo)
        return;
    if (hasVideoStreamFlag(clip->variantData()))
        m_resolutionCandidate = clip;
}

// The instance is taken over in the first statement, so each early return deletes it and callers
// must not touch it after the call. With pending set, the clip is made as a pending block of the
// view, to be placed later. Otherwise the timeline makes it and the caller has to place it.
QMediaBlockChunk *QMainWorkWgt::createClipForInstance(QGMTMIObjectData *instance, bool pending)
{
    std::unique_ptr<QGMTMIObjectData> owned(instance);
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!owned || !view)
        return nullptr;
    QMediaFormatInfo format = projectFormat();
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    // Media that yields no positive duration is refused before any clip exists.
    if (!initMediaBlockInfo(owned.get(), &format, &info, &block) || block.duration <= 0)
        return nullptr;
    QMediaBlockChunk *clip = pending ? view->createPendingBlock(block.duration, block.mediaType)
                                     : m_timeline->createMediaBlock(block.duration, block.mediaType);
    if (!clip)
        return nullptr;
    // From here the clip's data controller holds the instance. The format is passed by reference
    // and may be changed for a combined clip, which is harmless because it is a local copy of the
    // project's.
    initMediaChunk(clip, owned.release(), format, info, block);
    // This has to follow initMediaChunk, which stores the description that the candidate test
    // reads.
    noteResolutionCandidate(clip);
    noteTemplateClip(clip);
    return clip;
}

QMediaBlockChunk *QMainWorkWgt::createMediaChunkForTMIObjectData(QGMTMIObjectData *instance)
{
    return createClipForInstance(instance, false);
}

void QMainWorkWgt::initMediaChunk(QMediaBlockChunk *clip, QGMTMIObjectData *instance, QMediaFormatInfo &format,
                                  const QBaseMediaInfo &description, const QBaseGMBlockInfo &record)
{
    if (!clip || !instance)
        return;
    // The description is copied because the steps below get a pointer to it and may adjust it for
    // this clip; the caller's own stays as it was.
    QBaseMediaInfo info(description);
    const QBaseGMBlockInfo block(record);
    if (block.maxSourceLength > 0) {
        clip->setTrimLeft(block.sourceStart);
        // What the clip does not use at the end of its source becomes the right trim: a source of
        // 100 with a start of 10 and a duration of 60 gives a left trim of 10 and a right trim of
        // 30. Rounding or a short source cannot make it negative. Without a source length no trims
        // are set.
        clip->setTrimRight(std::max<qint64>(0, block.maxSourceLength - block.duration - block.sourceStart));
    }
    clip->setDataChanged(false);
    // The clip's only reference: the instance goes with the clip.
    auto *controller = new QResourceDataController(instance);
    clip->setMediaDataController(controller);
    controller->release();
    clip->setChunkName(block.name.toUtf8().toStdString());
    clip->setHasVideo(info.mHasVideo);
    clip->setHasAudio(info.mHasAudio);
    clip->setFileDuration(block.maxSourceLength);
    clip->setSrcLoopDuration(block.sourceLength);

    applyFilterImageRestrictions(&info, clip);
    applyAudioSettingsToBlock(&info, clip);
    applyTextKeyframeMode(&info, clip);
    applyKindRestrictions(clip);
    analysisMediaDataMotion(clip, instance, info);

    // The description is stored after the adjusting steps, since the variant holds a copy and
    // later changes to info would not reach the clip.
    clip->setVariantData(QVariant::fromValue(info));
    clip->setChunkName(block.name.toUtf8().toStdString());
    if (!block.thumbnail.isNull())
        clip->setThumbnail(block.thumbnail, false);

    // A combined clip is laid out on its own canvas: its inner clips are made against that size.
    QVideoSettingData video;
    if (clip->mediaType() == TLMediaCombined) {
        if (info.videoData(video, false) && video.canvas_width > 0 && video.canvas_height > 0) {
            // This changes the caller's format object, which buildCombinedTextClips then receives.
            // If the canvas has no positive size, the inner clips are made against the format
            // passed in.
            format.width = video.canvas_width;
            format.height = video.canvas_height;
            format.extraWidth = 0.0;
            format.extraHeight = 0.0;
        }
        buildCombinedTextClips(clip, &format);
    }
}

// Text instances can carry motions as sub-items of type 1024. Each one becomes a motion chunk
// attached to the clip, while sub-items of other types are passed over.
void QMainWorkWgt::analysisMediaDataMotion(QMediaBlockChunk *clip, QGMTMIObjectData *instance,
                                           const QBaseMediaInfo &)
{
    const QGMTMObjectDataList *items = instance ? instance->items() : nullptr;
    if (!clip || !items || items->isEmpty() || !isTextInstance(instance->resourceType()))
        return;
    QTLMotionEventFilter *filter = m_timeline && m_timeline->trackView() ? m_timeline->trackView()->motionEventFilter()
                                                                         : nullptr;
    QTLMotionManager *motions = filter ? filter->motionManager() : nullptr;
    const QMediaFormatInfo format = projectFormat();
    for (QGMTMIObjectData *sub : *items) {
        if (!sub || sub->resourceType() != 1024)
            continue;
        // The mode is set only once such a sub-item is found, so a text without motions keeps the
        // mode it had.
        clip->motionController()->setSupportMode(2);
        QBaseMediaInfo info;
        QEffectBlockInfo block;
        if (!initTransitionBlockInfo(sub, &format, &info, &block))
            continue;
        QMotionBlockChunk *motion = motions ? motions->createMotionChunk() : nullptr;
        // Without a motion manager, or when it makes no chunk, the remaining sub-items are not
        // tried; motions attached before that stay on the clip.
        if (!motion)
            break;
        // The clip keeps a copy of the sub-item: the text's instance owns its own list.
        if (QGMTMIObjectData *copy = sub->clone(0)) {
            auto *controller = new QResourceDataController(copy);
            motion->setMediaDataController(controller);
            controller->release();
        }
        motion->setChunkName(block.name.toUtf8().toStdString());
        if (!block.thumbnail.isNull())
            motion->setThumbnail(block.thumbnail, true);
        motion->setEffectParam(block.kind);
        motion->setVariantData(QVariant::fromValue(info));
        motion->setMediaChunk(clip);
        motion->setActive(true);
        // The motion is handed over last, when its data, name, description and clip are all set.
        clip->motionController()->appendMotion(motion);
    }
}

// ---- library drags onto the track view -------------------------------------------------------------------

void QMainWorkWgt::trackViewDropAddChunks(QMimeData *data)
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    const QGMTMResourceList resources = draggedResources(data, view ? view->blockMimeType() : QString());
    checkTimelineVideo();
    // Both remembered clips belong to a single drop. Without the reset, noteResolutionCandidate
    // would keep a clip of an earlier drop, because it never replaces one.
    m_resolutionCandidate = nullptr;
    m_firstTemplateClip = nullptr;
    // One drop counts as one usage event, taken from its first resource however many there are.
    if (!resources.isEmpty())
        mediaAddGATake(resources.first());
    for (QGMTMIResources *resource : resources)
        drapAddChunksForResources(resource);
}

void QMainWorkWgt::drapAddChunksForResources(QGMTMIResources *resource)
{
    // The clip is made as pending: it belongs to the drag until the view places it, or deletes it
    // when the drag leaves.
    createClipForInstance(instanceOf(resource), true);
}

void QMainWorkWgt::trackViewDropFinish()
{
    // For dropped files the clips do not exist yet at this point. TMLoadingMediaFile creates and
    // places them when the library reports the files, and asks about the resolution itself.
    if (!m_pendingFileDrop) {
        // This only starts a timer of 100 milliseconds, so the handling of the drop ends before
        // the template editor opens.
        if (m_firstTemplateClip)
            m_templateEditorTimer.start(100, this);
        askChangeResolution();
    }
    if (m_timeline && m_timeline->trackView())
        m_timeline->trackView()->setFocus();
}

// The floating icon is stopped and hidden while the drag is over the track view, and
// trackViewDragLeave lets it follow the pointer again.
void QMainWorkWgt::trackViewDragEnter()
{
    if (!QGMTMMotionIconForm::isIconEnabled())
        return;
    if (QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance()) {
        icon->stopFollow();
        icon->hide();
    }
}

void QMainWorkWgt::trackViewDragLeave()
{
    // The view deletes its pending clips right after this signal: nothing may keep pointing at them.
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr) {
        // Only pointers to pending clips are cleared. The loop stands before the icon test because
        // it is needed with the icon disabled too.
        for (QTLMediaChunk *pending : view->pendingBlocks()) {
            if (pending == m_firstTemplateClip)
                m_firstTemplateClip = nullptr;
            if (pending == m_resolutionCandidate)
                m_resolutionCandidate = nullptr;
        }
    }
    if (!QGMTMMotionIconForm::isIconEnabled())
        return;
    if (QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance())
        icon->startFollow();
}

// ---- files dropped on the track view and imports -----------------------------------------------------------

void QMainWorkWgt::trackViewDropFiles(const QStringList &paths)
{
    // The flag is set before loading starts, so that TMLoadingMediaFile finds it even if the
    // report comes during the call.
    m_pendingFileDrop = true;
    if (m_libraryModule)
        m_libraryModule->loadingMediaFiles(paths, true);
}

void QMainWorkWgt::TMLoadingMediaFile(const QGMTMResourceList &resources)
{
    // The flags tell what a load report is for. A recording waiting to be added comes first and
    // goes to the play head; a file drop creates pending clips and places them; with neither flag
    // set the files stay in the library only.
    if (m_addAfterLoad) {
        // The flag is cleared before adding, because adding can open the resolution dialog, and a
        // report that arrives meanwhile must not be added as well.
        m_addAfterLoad = false;
        addMediaToTimelineAtPlayTime(resources);
        return;
    }
    if (!m_pendingFileDrop)
        return;
    m_pendingFileDrop = false;
    checkTimelineVideo();
    m_resolutionCandidate = nullptr;
    m_firstTemplateClip = nullptr;
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!view)
        return;
    if (!resources.isEmpty())
        mediaAddGATake(resources.first());
    for (QGMTMIResources *resource : resources)
        drapAddChunksForResources(resource);
    // When no file gave a clip, the method ends here, so no empty step enters the undo history.
    if (view->pendingBlocks().isEmpty())
        return;
    {
        // The group joins the change of selection and the placing into one undo step. Its block
        // ends before the resolution question, so the group is not open while that dialog waits.
        QGMTLUndoGroup group(view->undoManager(), QStringLiteral("drag add outside medias"));
        recordUndoCommand<GMTLResetSelectCommand>(view->undoManager(), m_timeline);
        view->placePendingBlocks(true);
    }
    askChangeResolution();
}

void QMainWorkWgt::openMediaFile()
{
    // Several files may be chosen at once (selected, or typed in quotes): each one is imported; a name that is no
    // file is told, and the dialog stays open only when no name is.
    QStringList paths;
    for (const QGMShellFileItem &item : getOpenShellFileItems(this, QString(), openPath(), QString()))
        paths << item.path();
    if (paths.isEmpty())
        return;
    setOpenPath(QFileInfo(paths.first()).absolutePath());
    // An import of its own: a file drop still waiting for its report adds nothing when the report comes.
    m_pendingFileDrop = false;
    if (m_libraryModule)
        m_libraryModule->loadingMediaFiles(paths, true);
}

bool QMainWorkWgt::addFileToLibrary(const QString &path)
{
    // An import of its own: a file drop still waiting for its report adds nothing when the report comes.
    m_pendingFileDrop = false;
    if (m_libraryModule)
        m_libraryModule->loadingMediaFile(path, true);
    return true;
}

void QMainWorkWgt::addSnapshot(const QString &path)
{
    if (!m_libraryModule)
        return;
    m_libraryModule->loadingMediaFile(path, false);
    if (QGMTMTemplateWidget *library = m_libraryModule->templateWidget())
        library->setSelectTag(0);
}

// An audio recording made while no progress dialog exists is placed on the timeline: the play head
// returns to where recording began, and the flag makes TMLoadingMediaFile add the file there.
// Other recordings only go to the library. The flag must be set before addFileToLibrary starts the
// load.
void QMainWorkWgt::addRecordedFile(const QString &path, bool audioOnly)
{
    m_addAfterLoad = false;
    if (audioOnly && !m_progressDlg) {
        OnPausePlay();
        changedPlayTime(m_recordStartTime);
        m_addAfterLoad = true;
        // The volume comes back only if one was saved, with -1 meaning none, and only while the
        // player is still at 0, so a volume raised in the meantime is kept.
        if (m_savedVolume != -1 && m_playWidget && m_playWidget->volume() == 0) {
            m_playWidget->volumeValueChange(uint(m_savedVolume));
            if (m_playControl)
                m_playControl->setPlayVolumeSlider(uint(m_savedVolume));
        }
    }
    // The saved volume is used up or dropped here in each case, so it cannot be applied after a
    // later recording.
    m_savedVolume = -1;
    addFileToLibrary(path);
}

// ---- at the play head ----------------------------------------------------------------------------------------

void QMainWorkWgt::addMediaToTimelineAtPlayTime(const QGMTMResourceList &resources)
{
    QGMTMObjectDataList instances;
    for (QGMTMIResources *resource : resources) {
        if (QGMTMIObjectData *instance = instanceOf(resource))
            instances << instance;
    }
    if (!resources.isEmpty())
        mediaAddGATake(resources.first());
    // The call can come from the preview dialog, which is a window of its own, so the main window
    // is brought to the front.
    activateWindow();
    addObjectDataToTimelineAtPlayTime(instances);
}

// Ownership of the instances passes to this method: without a view they are deleted at once,
// otherwise createMediaChunkForTMIObjectData takes each one. The clips are then placed together at
// the play head, and m_lastAddedClips is filled only if the view accepts them, which
// gestureDropEvent relies on.
void QMainWorkWgt::addObjectDataToTimelineAtPlayTime(const QGMTMObjectDataList &instances)
{
    m_lastAddedClips.clear();
    checkTimelineVideo();
    m_resolutionCandidate = nullptr;
    m_firstTemplateClip = nullptr;
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (instances.isEmpty() || !view) {
        qDeleteAll(instances);
        return;
    }
    QList<QMediaBlockChunk *> clips;
    for (QGMTMIObjectData *instance : instances) {
        if (QMediaBlockChunk *clip = createMediaChunkForTMIObjectData(instance))
            clips << clip;
    }
    if (clips.isEmpty())
        return;
    if (!view->addBlocksAtPlayTime(clips, 0, m_insertMode)) {
        // Refused (an edit is still open): the clips never reached a track. The remembered ones go with them.
        for (QMediaBlockChunk *clip : clips) {
            // A clip that does have a track belongs to the timeline and must not be deleted here.
            if (!clip->ownerTrack())
                delete clip;
        }
        m_firstTemplateClip = nullptr;
        m_resolutionCandidate = nullptr;
        return;
    }
    for (QMediaBlockChunk *clip : clips)
        m_timeline->refreshBlock(clip);
    m_lastAddedClips = clips;
    // After a drop the template editor waits for a timer; here it opens directly, ahead of the
    // resolution question.
    if (m_firstTemplateClip) {
        OnAdvancedEdit();
        m_firstTemplateClip = nullptr;
    }
    askChangeResolution();
}

// ---- silence split ---------------------------------------------------------------------------------------

void QMainWorkWgt::addMediaSilenceSplitToTimeline(QGMTMIResources *resource)
{
    // The original instance stays owned here and is deleted on return. Only the pieces cut from it
    // are passed on, and addObjectDataToTimelineAtPlayTime takes those over.
    std::unique_ptr<QGMTMIObjectData> instance(instanceOf(resource));
    if (!instance || (instance->resourceType() != 257 && instance->resourceType() != 260))
        return;
    ResourceMediaInfo audio;
    // The detector reads the sound from the file itself, so an instance without an existing path
    // ends here before the wait dialog appears.
    if (!instance->readAudioSetting(audio, 0) || audio.path.isEmpty() || !QFileInfo::exists(audio.path))
        return;
    QMediaSilenceDetectionThread detector;
    {
        // The dialog lives only in this block and is gone before clips are added, while the
        // detector outlives it so that its result can still be read.
        QWaitProgressDlg wait(this);
        wait.setName(tr("Please wait, processing..."));
        connect(&detector, &QMediaSilenceDetectionThread::emitFinish, &wait, &QWaitProgressDlg::finishClose);
        connect(&detector, &QMediaSilenceDetectionThread::emitProgress, &wait, &QWaitProgressDlg::setProgress);
        detector.startDetect(audio.path, 500000, 200000);
        wait.exec();
    }
    // The wait dialog can close before detection is through, in which case the thread is told to
    // stop before its ranges are read.
    if (detector.isRunning())
        detector.stopDetect();
    QList<qint64> silences;
    detector.silenceRanges(silences);
    const QGMTMObjectDataList pieces = splitResourceByRanges(instance.get(), soundBetween(silences, audio.duration));
    if (!pieces.isEmpty())
        addObjectDataToTimelineAtPlayTime(pieces);
}

// ---- drops on the preview canvas -----------------------------------------------------------------------------

void QMainWorkWgt::gestureDragEnterEvent(QDragEnterEvent *event, QPointF)
{
    if (!event)
        return;
    // Only a drag of this process with a token it handed out shows as taken.
    const QString format = m_timeline && m_timeline->trackView() ? m_timeline->trackView()->blockMimeType() : QString();
    if (!format.isEmpty()
        && QGMDragTokenRegistry::instance().resolve(event->mimeData(), format, event->source()).isValid())
        event->accept();
    else
        event->ignore();
}

void QMainWorkWgt::gestureDragMoveEvent(QDragMoveEvent *, QPointF) {}

void QMainWorkWgt::gestureDragLeaveEvent(QDragLeaveEvent *) {}

void QMainWorkWgt::gestureDropEvent(QDropEvent *event, QPointF position)
{
    if (!event)
        return;
    const QString format = m_timeline && m_timeline->trackView() ? m_timeline->trackView()->blockMimeType() : QString();
    // The token is resolved again at the drop and not remembered from the drag's entry, so the
    // payload is the one registered now.
    const QGMTMResourceList resources =
        format.isEmpty() ? QGMTMResourceList()
                         : QGMDragTokenRegistry::instance().resolve(event->mimeData(), format, event->source())
                               .value<QGMTMResourceList>();
    if (resources.isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    checkTimelineVideo();
    // A drop on the canvas adds in insert mode whatever the user has chosen. The user's mode is
    // put back right after the add, before the clips are moved.
    const bool savedMode = m_insertMode;
    m_resolutionCandidate = nullptr;
    m_firstTemplateClip = nullptr;
    m_insertMode = true;
    addMediaToTimelineAtPlayTime(resources);
    m_insertMode = savedMode;

    // Only the clips this drop added move: a refused add leaves the old selection where it was.
    bool changed = false;
    for (QMediaBlockChunk *clip : m_lastAddedClips) {
        QBaseMediaSettings *settings = m_mediaDelegate ? m_mediaDelegate->mediaSettings(clip) : nullptr;
        // Clips whose check state is not 2 stay where they were created, as do clips without
        // settings.
        if (!settings || clip->checkState() != 2)
            continue;
        QVideoSettingData video;
        QTextSettingData text;
        if (settings->videoSetting(video)) {
            // The position is counted from the upper left corner and the setting from the centre:
            // a drop at 0.75, 0.5 gives an xpos of 0.25 and a ypos of 0. Text settings are tried
            // only when the clip has no video setting.
            video.xpos = position.x() - 0.5;
            video.ypos = position.y() - 0.5;
            settings->setVideoSetting(video);
        } else if (settings->textSetting(text)) {
            text.xpos = position.x() - 0.5;
            text.ypos = position.y() - 0.5;
            settings->setTextSetting(text);
        } else {
            continue;
        }
        m_timeline->refreshBlock(clip);
        changed = true;
    }
    // The list is emptied once it has been used, so it does not keep pointers to clips that may be
    // deleted later.
    m_lastAddedClips.clear();
    if (!changed)
        return;
    // The canvas and the panels are told once after the loop, and only if a clip really moved.
    if (QGestureSubject *gesture = QGestureSubject::instance())
        gesture->blockSelectChange();
    if (m_settingsSubject) {
        m_settingsSubject->notifyGeometryChanged(nullptr);
        m_settingsSubject->notifyTextGeometryChanged(nullptr);
    }
}

// ---- effect items dragged onto the track view ----------------------------------------------------------------

void QMainWorkWgt::trackViewDragAddTransition(QMimeData *data)
{
    QTLTransitionEventFilter *filter = m_timeline->trackView()->transitionEventFilter();
    // Without a filter the format is empty, draggedResources returns an empty list and the loop
    // does nothing. The three methods below work the same way with their own filters.
    for (QGMTMIResources *resource : draggedResources(data, filter ? filter->name() : QString()))
        drapAddTranstionForResources(resource);
}

void QMainWorkWgt::trackViewDragAddMotion(QMimeData *data)
{
    QTLMotionEventFilter *filter = m_timeline->trackView()->motionEventFilter();
    for (QGMTMIResources *resource : draggedResources(data, filter ? filter->name() : QString()))
        drapAddMotionForResources(resource);
}

void QMainWorkWgt::trackViewDragAddKeyframe(QMimeData *data)
{
    QTLKeyframeEventFilter *filter = m_timeline->trackView()->keyframeEventFilter();
    for (QGMTMIResources *resource : draggedResources(data, filter ? filter->name() : QString()))
        drapAddKeyframeForResources(resource);
}

void QMainWorkWgt::trackViewDragAddHeadTail(QMimeData *data)
{
    QTLHeadTailEventFilter *filter = m_timeline->trackView()->headTailEventFilter();
    for (QGMTMIResources *resource : draggedResources(data, filter ? filter->name() : QString()))
        drapAddHeadTailForResources(resource);
}

namespace {
// A drag item of the timeline takes the library instance it stands for, with its name and thumbnail.
template <class Item>
void giveDragItem(Item *item, QGMTMIObjectData *instance, const QEffectBlockInfo &block, const QBaseMediaInfo &info)
{
    // The item takes over the instance through the controller. The callers release their
    // unique_ptr only in the call to this function, so their earlier returns still delete the
    // instance.
    auto *controller = new QResourceDataController(instance);
    item->setMediaDataController(controller);
    controller->release();
    item->setChunkName(block.name.toUtf8().toStdString());
    if (!block.thumbnail.isNull())
        item->setThumbnail(block.thumbnail, true);
    item->setVariantData(QVariant::fromValue(info));
}
} // namespace

void QMainWorkWgt::drapAddTranstionForResources(QGMTMIResources *resource)
{
    std::unique_ptr<QGMTMIObjectData> instance(instanceOf(resource));
    QTLTransitionEventFilter *filter = m_timeline ? m_timeline->trackView()->transitionEventFilter() : nullptr;
    if (!instance || !filter)
        return;
    mediaAddGATake(resource);
    const QMediaFormatInfo format = projectFormat();
    QBaseMediaInfo info;
    QEffectBlockInfo block;
    if (!initTransitionBlockInfo(instance.get(), &format, &info, &block))
        return;
    // No bridge is created here: the filter already has the one being dragged, and this gives it
    // its duration and content. If there is none, the instance is deleted on return.
    QDragTransitionBridgeChunk *bridge = filter->dragBridge();
    if (!bridge)
        return;
    bridge->setBridgeDuration(block.duration);
    giveDragItem(bridge, instance.release(), block, info);
}

void QMainWorkWgt::drapAddMotionForResources(QGMTMIResources *resource)
{
    std::unique_ptr<QGMTMIObjectData> instance(instanceOf(resource));
    QTLMotionEventFilter *filter = m_timeline ? m_timeline->trackView()->motionEventFilter() : nullptr;
    if (!instance || !filter)
        return;
    mediaAddGATake(resource);
    const QMediaFormatInfo format = projectFormat();
    QBaseMediaInfo info;
    QEffectBlockInfo block;
    if (!initTransitionBlockInfo(instance.get(), &format, &info, &block))
        return;
    QMotionBlockChunk *motion = filter->dragMotion();
    if (!motion)
        return;
    // The kind decides which clips take the motion.
    motion->setEffectParam(info.mType);
    giveDragItem(motion, instance.release(), block, info);
    motion->setActive(true);
}

void QMainWorkWgt::drapAddKeyframeForResources(QGMTMIResources *resource)
{
    std::unique_ptr<QGMTMIObjectData> instance(instanceOf(resource));
    QTLKeyframeEventFilter *filter = m_timeline ? m_timeline->trackView()->keyframeEventFilter() : nullptr;
    if (!instance || !filter)
        return;
    mediaAddGATake(resource);
    QGMTMKeyframePoints points;
    // The points are converted for one particular clip, the filter's pressed item, so without that
    // clip there is nothing to add. The library instance itself is not kept; it is deleted on
    // return.
    QMediaBlockChunk *clip = filter->pressedItem();
    if (!clip || !instance->readKeyframes(&points, 0))
        return;
    for (const KeyframeMotionPoint &point : points) {
        auto *value = new QKeyframeValueData;
        // A point that cannot be converted for this clip is dropped and the others still go
        // through. Its value is deleted by hand because no controller has taken it yet.
        if (!keyframeValueFromMotionPoint(&point, value, clip)) {
            delete value;
            continue;
        }
        auto *controller = new QKeyframeDataController(value);
        filter->addPendingKeyframe(point.keyframeTime, controller);
        // This drops the reference held here, after the filter has been given the controller, so
        // the value must not be deleted by hand any more.
        controller->release();
    }
}

void QMainWorkWgt::drapAddHeadTailForResources(QGMTMIResources *resource)
{
    std::unique_ptr<QGMTMIObjectData> instance(instanceOf(resource));
    QTLHeadTailEventFilter *filter = m_timeline ? m_timeline->trackView()->headTailEventFilter() : nullptr;
    if (!instance || !filter)
        return;
    const QMediaFormatInfo format = projectFormat();
    QBaseMediaInfo info;
    QEffectBlockInfo block;
    if (!initHeadTailBlockInfo(instance.get(), &format, &info, &block))
        return;
    // Unlike the transition and motion roads, this one asks the filter to create the item, and
    // only after the description could be built, so a failed read leaves no item behind.
    QEffectHeadTailChunk *item = filter->createHeadTailChunk();
    if (!item)
        return;
    item->setMediaType(TLMediaText);
    item->setDuration(block.duration);
    giveDragItem(item, instance.release(), block, info);
}

// ---- preview and usage events ------------------------------------------------------------------------------

void QMainWorkWgt::previewLibraryMedia(QGMTMIResources *resource)
{
    auto *descriptor = dynamic_cast<QGMTMBaseResources *>(resource);
    if (!descriptor)
        return;
    // The dialog is made at the first preview and used again afterwards. The connections belong in
    // this block: made on each call, they would add the same media several times.
    if (!m_previewDialog) {
        m_previewDialog = new QMediaPlayerDlg(nullptr);
        m_previewDialog->setSnapshotFolder(snapshotFolder());
        // The dialog's list type is spelled apart from the library's: a functor connection does not mind.
        connect(m_previewDialog, &QMediaPlayerDlg::emitAddTimeline, this,
                [this](const QList<QGMTMIResources *> &resources) { addMediaToTimelineAtPlayTime(resources); });
        connect(m_previewDialog, &QMediaPlayerDlg::emitSnapshot, this, &QMainWorkWgt::addSnapshot);
        m_previewDialog->setWindowFlags(Qt::WindowFlags(0xe800));
        m_previewDialog->setWindowIcon(window()->windowIcon());
    }
    m_previewDialog->setResource(descriptor);
    // show() has no effect on a window that is already visible, so hiding it first makes a
    // repeated preview show it anew.
    m_previewDialog->hide();
    m_previewDialog->show();
}

// The first match decides, so the order of the tests is part of the result: a resource of type 512
// whose owner is named Overlay gives 9 and not 10, while type 128 under an owner named Filter
// gives 4. A result of 0 means there is nothing to report.
int QMainWorkWgt::addMediaEventCode(QGMTMIResources *resource)
{
    if (!resource)
        return 0;
    const int type = resource->resourceType();
    // A resource without an owner has an empty title, which matches none of the names: type 128
    // then gives 4, and type 8193 gives 6.
    const QString title = resource->owner() ? resource->owner()->name() : QString();
    if (type == 2)
        return 2;
    if (type == 128)
        return title == QLatin1String("Background Music") ? 3 : 4;
    if (type == 256)
        return 1;
    if (type == 4096)
        return 5;
    if (type == 8193 || type == 8194)
        return title == QLatin1String("Dynamic") ? 7 : 6;
    if (title == QLatin1String("Filter"))
        return 8;
    if (title == QLatin1String("Overlay"))
        return 9;
    if (type == 512)
        return 10;
    if (type == 1024)
        return 11;
    if (type == 2048)
        return 12;
    if (title == QLatin1String("Regional"))
        return 13;
    if (type == 64)
        return 14;
    return 0;
}

void QMainWorkWgt::mediaAddGATake(QGMTMIResources *resource)
{
    // A code of 0 sends no event, which covers a null resource as well as types without a code.
    if (const int code = addMediaEventCode(resource))
        QGAInfoDelegate::instance()->OnAddMedia(code);
}
