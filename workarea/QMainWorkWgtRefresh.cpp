// Selection and refresh: which clip the attribute panel edits, which tool-bar buttons and Edit-menu
// entries are usable, and the rebuilding of clips' descriptions, settings and engine objects.

#include "workarea/QMainWorkWgt.h"

#include "attributes/QAttributeEditor.h"
#include "editor/QMenuController.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QMediaObservers.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/QGMTMIObjectData.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "workarea/QTLOperateToolWgt.h"

#include <QDebug>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// Settings kinds of the clips that the advanced editor opens.
constexpr int kTemplateKind = 5;
constexpr int kCombinedTextKind = 15;
// Video record positions read here.
constexpr int kCropBlocked = 460;
// The two flags work in opposite directions: cropping needs the byte at 460 to be zero, keyframing
// needs the byte at 462 to be nonzero.
constexpr int kKeyframeAllowed = 462;
// Each of these four positions is the start of an eight-byte double, so the one at 136 ends at 143
// and the next begins right behind it.
constexpr int kScaleWidth = 136;
constexpr int kScaleHeight = 144;
constexpr int kSourceCanvasWidth = 152;
constexpr int kSourceCanvasHeight = 160;

double videoDouble(const QVideoSettingData &record, int pos)
{
    double value = 0.0;
    readSettingBytes(SettingCategoryVideo, &record, pos, 8, &value);
    return value;
}

void setVideoDouble(QVideoSettingData &record, int pos, double value)
{
    writeSettingBytes(SettingCategoryVideo, &record, pos, 8, &value);
}

quint8 videoFlag(const QVideoSettingData &record, int pos)
{
    quint8 value = 0;
    readSettingBytes(SettingCategoryVideo, &record, pos, 1, &value);
    return value;
}

// The caller gets a list of its own and not the track's child list. Children that are not clips
// are left out, and a null track gives an empty list.
QList<QMediaBlockChunk *> clipsOnTrack(QTreeNode *track)
{
    QList<QMediaBlockChunk *> clips;
    if (!track)
        return clips;
    for (QTreeNode *node : track->children())
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
            clips << clip;
    return clips;
}

// The stored type must match exactly. On false info stays as the caller made it, which
// blockRefreshMediaData takes as a clip that has no description yet.
bool descriptionOfClip(QMediaBlockChunk *clip, QBaseMediaInfo &info)
{
    registerMediaInfoType();
    const QVariant data = clip->variantData();
    if (data.userType() != qMetaTypeId<QBaseMediaInfo>())
        return false;
    info = data.value<QBaseMediaInfo>();
    return true;
}

void enable(QGMBaseButton *button, bool on)
{
    if (button)
        button->setEnabled(on);
}

} // namespace

void QMainWorkWgt::setMenuEditFlags(const QList<QPair<int, bool>> &flags)
{
    // Read every flag, change some, write them all back: the controller keeps the whole record.
    if (!m_menuController)
        return;
    QMenuController::EditState state = m_menuController->editState();
    // An index outside 0 to EditStateCount - 1 is skipped. Entries that are not named keep their
    // state. Both blockSelectChange and transSelectChange write EditDelete, so the later of the
    // two calls decides it.
    for (const auto &flag : flags)
        if (flag.first >= 0 && flag.first < QMenuController::EditStateCount)
            state[flag.first] = flag.second;
    m_menuController->setEditState(state);
}

// The current clip is set only when exactly one clip is checked, and the subjects, the tool bar
// and the menu are then brought in line with it. With three clips checked, cut, copy and delete
// are usable, while crop, advanced edit, speed and keyframing stay off because there is no current
// clip. Without a track manager nothing changes, not even the current clip.
void QMainWorkWgt::blockSelectChange()
{
    QTrackManager *tracks = m_timeline ? m_timeline->trackManager(false) : nullptr;
    if (!tracks)
        return;
    const int checked = tracks->checkedCount();
    m_currentClip = nullptr;
    if (checked == 1) {
        QList<QMediaBlockChunk *> selected;
        tracks->selectedBlocks(selected);
        // value(0) gives null for an empty list, so a count that disagrees with the list still
        // leaves a valid state.
        m_currentClip = selected.value(0);
    }
    // Null is passed on as well, so that the subjects do not stay on a clip that is no longer the
    // single selection.
    if (m_settingsSubject)
        m_settingsSubject->setCurrentBlock(m_currentClip);
    if (m_audioSubject)
        m_audioSubject->setCurrentBlock(m_currentClip);
    const int total = tracks->totalBlockCount();

    bool crop = false, advanced = false, speed = false, keyframing = false;
    QBaseMediaSettings *settings = m_currentClip && m_mediaDelegate ? m_mediaDelegate->mediaSettings(m_currentClip)
                                                                   : nullptr;
    if (m_currentClip) {
        // Without settings the kind is 0 and there is no video record: crop and advanced edit stay
        // off, while speed and keyframing then rest on the clip's own controllers.
        const int kind = settings ? settings->kind() : 0;
        QVideoSettingData video;
        const bool hasVideo = settings && settings->videoSetting(video, false);
        // Either of the two mask bits rules cropping out: a mask of 0x11 leaves 0x10 after the
        // AND, which is nonzero, so crop becomes false.
        crop = settings && kind != kTemplateKind && kind != kCombinedTextKind && hasVideo
               && videoFlag(video, kCropBlocked) == 0 && !(settings->settingMask() & (0x10 | 0x20));
        advanced = settings && (kind == kTemplateKind || kind == kCombinedTextKind);
        QTLSpeedRateController *rate = m_currentClip->speedRateController();
        speed = rate && rate->isSpeedEnabled();
        QTLKeyframeController *keys = m_currentClip->keyframeController();
        // Template clips, combined text clips and clips without a video record pass here whatever
        // the byte says. Only another kind of clip with a video record is bound to it.
        const bool keyFlag = kind == kTemplateKind || kind == kCombinedTextKind || !hasVideo
                             || videoFlag(video, kKeyframeAllowed) != 0;
        keyframing = checked == 1 && keys && keys->isSupported() && keyFlag;
    }
    if (m_operateToolBar) {
        enable(m_operateToolBar->cutButton(), checked > 0);
        enable(m_operateToolBar->copyButton(), checked > 0);
        enable(m_operateToolBar->deleteButton(), checked > 0);
        enable(m_operateToolBar->cropButton(), crop);
        enable(m_operateToolBar->advancedEditButton(), advanced);
        enable(m_operateToolBar->speedButton(), speed);
        enable(m_operateToolBar->reverseButton(), speed);
        enable(m_operateToolBar->keyframeButton(), keyframing);
        m_operateToolBar->updateDrawLayout();
    }
    setMenuEditFlags({{QMenuController::EditCut, checked > 0},
                      {QMenuController::EditCopy, checked > 0},
                      {QMenuController::EditDelete, checked > 0},
                      {QMenuController::EditRippleDelete, checked > 0},
                      {QMenuController::EditSelectAll, total > 0},
                      {QMenuController::EditDeselectAll, total > 0 && checked > 0}});
    // Whether a split is possible depends on the play head as well as on the selection, so the
    // view is asked again after each change.
    if (QTrackView *view = m_timeline->trackView())
        splitBtnChange(view->canSplitAtPlayhead());
}

// A missing transition manager counts as no selected bridge, so the editor is still told null and
// delete is switched off. Cut, copy and the other entries keep the state that blockSelectChange
// gave them.
void QMainWorkWgt::transSelectChange()
{
    QTLTransitionManager *transitions = m_timeline && m_timeline->trackView()
                                            ? m_timeline->trackView()->transitionManager()
                                            : nullptr;
    QTransitionBridgeChunk *bridge = transitions ? transitions->selectedBridge() : nullptr;
    if (m_attributeEditor)
        m_attributeEditor->setEditBridge(bridge);
    if (m_operateToolBar)
        enable(m_operateToolBar->deleteButton(), bridge != nullptr);
    setMenuEditFlags({{QMenuController::EditDelete, bridge != nullptr}});
}

// The panel edits a head or tail item only when exactly one is selected. With none or with two,
// the editor receives null.
void QMainWorkWgt::headTailSelectChange()
{
    QTLHeadTailManager *items = m_timeline && m_timeline->trackView() ? m_timeline->trackView()->headTailManager()
                                                                      : nullptr;
    QEffectHeadTailChunk *item = nullptr;
    if (items && items->selectedHeadTailCount() == 1) {
        std::vector<QEffectHeadTailChunk *> selected;
        items->selectedHeadTails(selected);
        std::sort(selected.begin(), selected.end(), [](QEffectHeadTailChunk *a, QEffectHeadTailChunk *b) {
            return a->startTime() < b->startTime();
        });
        // The count and the list come from separate calls, and front() on an empty vector is
        // undefined, hence the test.
        item = selected.empty() ? nullptr : selected.front();
    }
    if (m_attributeEditor)
        m_attributeEditor->setEditHeadTail(item);
}

void QMainWorkWgt::OnShowMediaEditWgt()
{
    if (m_attributeEditor)
        m_attributeEditor->setVisible(!m_attributeEditor->isVisible());
}

void QMainWorkWgt::deletedBlockChunk(QMediaBlockChunk *, bool) {}

// This goes by the clip that blockSelectChange stored, so it does nothing while no clip or several
// clips are checked. UiSynchrRefreshData takes the clip as an argument and does not depend on the
// selection.
void QMainWorkWgt::settingChangedRefresh()
{
    if (m_playManager && m_currentClip)
        m_playManager->refreshBlockData(m_currentClip);
}

void QMainWorkWgt::UiSynchrRefreshData(QMediaBlockChunk *clip)
{
    if (m_playManager && clip)
        m_playManager->refreshBlockData(clip);
}

// Playback is paused before the play manager renews the motion's data. The null test stands first
// so that a call without a motion does not stop a running playback.
void QMainWorkWgt::motionSettingRefrsh(QMotionBlockChunk *motion)
{
    if (!motion)
        return;
    OnPausePlay();
    if (m_playManager)
        m_playManager->refreshMotionBlockData(motion);
}

void QMainWorkWgt::keyframeSettingRefrsh(QMediaBlockChunk *clip)
{
    if (!clip)
        return;
    OnPausePlay();
    if (m_playManager)
        m_playManager->refreshKeyframeData(clip);
}

void QMainWorkWgt::headTailSettingRefrsh(QEffectHeadTailChunk *item)
{
    if (m_playManager && item)
        m_playManager->refreshTextHeadTail(item);
}

// The description is rebuilt from the clip's resource against the project format. An existing
// description is filled over, and a missing one is built from nothing. The clip receives the
// result only on success, so a failed read leaves the old description in place.
void QMainWorkWgt::blockRefreshMediaData(QMediaBlockChunk *clip)
{
    QGMTMIObjectData *resource = clip && clip->mediaDataController() ? blockResource(clip) : nullptr;
    if (!resource)
        return;
    QBaseMediaInfo info;
    const bool fresh = !descriptionOfClip(clip, info);
    QMediaFormatInfo format = m_playManager ? m_playManager->mediaFormatInfo() : QMediaFormatInfo();
    // An inner clip of a combined clip lives on the combined clip's canvas, not the project's.
    auto *owner = dynamic_cast<QMediaBlockChunk *>(clip->ownerChunk());
    if (owner && owner->mediaType() == TLMediaCombined && m_mediaDelegate) {
        QVideoSettingData canvas;
        QBaseMediaSettings *ownerSettings = m_mediaDelegate->mediaSettings(owner);
        if (ownerSettings && ownerSettings->videoSetting(canvas, false)) {
            const double w = videoDouble(canvas, kSourceCanvasWidth);
            const double h = videoDouble(canvas, kSourceCanvasHeight);
            // The whole part and the fraction are stored apart so that their sum keeps the exact
            // size: a canvas 1280.5 wide gives a width of 1280 and an extraWidth of 0.5.
            format.width = int(w);
            format.height = int(h);
            format.extraWidth = w - std::trunc(w);
            format.extraHeight = h - std::trunc(h);
        }
    }
    bool ok;
    if (fresh) {
        // The call needs a block record to fill, but only the description is kept: the clip's
        // duration, name and thumbnail stay as they are.
        QBaseGMBlockInfo block;
        ok = initMediaBlockInfo(resource, &format, &info, &block);
    } else {
        ok = fillMediaInfoFromResource(resource, &info, &format);
    }
    if (!ok)
        return;
    clip->setVariantData(QVariant::fromValue(info));
}

// The sizes come from the clip's description, so blockRefreshMediaData has to run first. Each
// settings record is read, changed at the size positions and written back whole, which preserves
// the other edits in it.
void QMainWorkWgt::blockRefreshMediaResolution(QMediaBlockChunk *clip)
{
    QBaseMediaInfo info;
    if (!clip || !descriptionOfClip(clip, info))
        return;
    QBaseMediaSettings *settings = m_mediaDelegate ? m_mediaDelegate->mediaSettings(clip) : nullptr;
    if (!settings) {
        qWarning("QTrackMediaDelegate::refreshSettingsSourceData: Cannot find media");
        return;
    }
    QVideoSettingData own, described;
    if (info.hasVideoData(true) && settings->videoSetting(own, true) && info.videoData(described, true)) {
        // This record takes all four values as described. The record handled next takes only the
        // canvas size from the description and has its scale computed from the project format.
        for (int pos : {kScaleWidth, kScaleHeight, kSourceCanvasWidth, kSourceCanvasHeight})
            setVideoDouble(own, pos, videoDouble(described, pos));
        settings->setVideoSetting(own, true);
    }
    if (info.hasVideoData(false) && settings->videoSetting(own, false) && info.videoData(described, false)) {
        const double w = videoDouble(described, kSourceCanvasWidth);
        const double h = videoDouble(described, kSourceCanvasHeight);
        setVideoDouble(own, kSourceCanvasWidth, w);
        setVideoDouble(own, kSourceCanvasHeight, h);
        double sw = 0.0, sh = 0.0;
        // If no fitting scale can be computed, or there is no play manager, the clip keeps the
        // scale it had and only the canvas size changes.
        if (m_playManager && fittedScalePair(int(w), int(h), m_playManager->mediaFormatInfo(), sw, sh)) {
            setVideoDouble(own, kScaleWidth, sw);
            setVideoDouble(own, kScaleHeight, sh);
        }
        settings->setVideoSetting(own, false);
    }
    QTextSettingData text;
    if (settings->textSetting(text, false)) {
        text.relayout = true;
        settings->setTextSetting(text, false);
    }
}

// A combined clip serves only as a container here: its inner clips are refreshed by recursion,
// however deep they are nested, and the early return leaves the combined clip's own description
// and settings alone.
void QMainWorkWgt::reloadRefreshMediaChunk(QMediaBlockChunk *clip, bool withResolution)
{
    if (!clip)
        return;
    if (clip->mediaType() == TLMediaCombined) {
        QCombinerTrackManger inner;
        inner.setMediaChunk(clip);
        if (QTrackItemChunk *root = inner.rootNode()) {
            for (QTreeNode *track : root->children())
                for (QMediaBlockChunk *child : clipsOnTrack(track))
                    reloadRefreshMediaChunk(child, withResolution);
        }
        return;
    }
    // The order matters: the resolution step copies from the description that this call renews,
    // and the settings refresh their source data last, once both are in place.
    blockRefreshMediaData(clip);
    if (withResolution)
        blockRefreshMediaResolution(clip);
    if (m_mediaDelegate)
        m_mediaDelegate->refreshSettingsSourceData(clip);
}

void QMainWorkWgt::reloadMediaDataOject(bool withResolution)
{
    QTrackManager *tracks = m_timeline ? m_timeline->trackManager(false) : nullptr;
    if (!tracks || !tracks->root())
        return;
    for (QTreeNode *track : tracks->root()->children())
        for (QMediaBlockChunk *clip : clipsOnTrack(track))
            reloadRefreshMediaChunk(clip, withResolution);
}

// Both sequences are sent back to 0 before the block is reopened. Clips of another kind are
// ignored, and so is a record without a sequence.
void QMainWorkWgt::restartTemplateMedia(QMediaBlockChunk *clip, bool reopen)
{
    QBaseMediaSettings *settings = clip && m_mediaDelegate ? m_mediaDelegate->mediaSettings(clip) : nullptr;
    if (!settings || settings->kind() != kTemplateKind)
        return;
    QVideoSettingData video;
    if (settings->videoSetting(video, false) && video.sequence)
        vlPlayerSeek(video.sequence, 0);
    QAudioSettingData audio;
    if (settings->audioSetting(audio, false) && audio.sequence)
        vlPlayerSeek(audio.sequence, 0);
    if (reopen && m_playManager)
        m_playManager->reopenBlockData(clip);
}

void QMainWorkWgt::reseekTemplateMedia(bool reopen)
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!view || !m_mediaDelegate)
        return;
    // The timeline needs no test of its own here, because a view can only have been obtained from
    // an existing timeline.
    for (int row = 0; row < m_timeline->trackCount(); ++row) {
        QTrackItemChunk *track = m_timeline->trackAtRow(row);
        // The track view counts hidden tracks as editable in the editor; a hidden template still
        // must not be rewound.
        if (!track || !view->isTrackEditable(track) || !track->isVisibleKey())
            continue;
        for (QMediaBlockChunk *clip : clipsOnTrack(track)) {
            QBaseMediaSettings *settings = m_mediaDelegate->mediaSettings(clip);
            if (settings && settings->kind() == kTemplateKind)
                restartTemplateMedia(clip, reopen);
        }
    }
}
