// The work area's clip editing commands: what the menus, the edit tool bar, the timeline and the shortcuts
// ask of the clips. The edits themselves belong to the track view and its filters, which record them in
// their undo groups; here are the prompts and dialogs around them, the snapshot, the keyframe value at the
// play head and the reverse conversion.

#include "attributes/QAttributeEditor.h"
#include "attributes/QBaseUndoCommands.h"
#include "attributes/QMediaGeometryController.h"
#include "attributes/QUndoManager.h"
#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/QMenuController.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/records/QClipSettingData.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "online/QGAInfoDelegate.h"
#include "platform/vidloom/vidloom.h"
#include "player/QGMMediaInvertedConverter.h"
#include "player/preview/QTLPlayWidget.h"
#include "splitscreen/dialogs/QCombinerMediaEditDlg.h"
#include "splitscreen/dialogs/QMainCombinerWgt.h"
#include "splitscreen/dialogs/QTemplateMediaEditDlg.h"
#include "splitscreen/dialogs/QVideoCropEditDlg.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QMarkerDlg.h"
#include "workarea/QTLOperateToolWgt.h"
#include "workarea/QTimelineMenuMgr.h"
#include "workarea/QWaitProgressDlg.h"


#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QUndoStack>

namespace {

// Each command looks up the object it needs through the work area's member pointers and does
// nothing when one is absent, so a command can arrive with no timeline or no selection. Plain
// edits are forwarded to the track view, while those that work on one clip go through
// singleSelectedClip or the current clip. Commands that open a dialog on a clip pause playback
// first, and afterwards bring the play manager and preview up to date with the changed clip.
// Reversing a clip runs the longest path: read the settings, convert if needed, write the settings
// back, refresh timeline and player, then push an undo command.
constexpr int kTemplateKind = 5;
constexpr int kCombinedTextKind = 15;
// Source picture size in the video record, doubles.
constexpr int kSourceWidth = 168;
// The height directly follows the width: 168 plus the 8 bytes of a double gives 176. Both offsets
// are tied to the layout of QVideoSettingData and must move with it.
constexpr int kSourceHeight = 176;

// Reads one 8-byte double at the given offset and truncates it to whole pixels, so 1920.0 gives
// 1920 and 1079.9 gives 1079. A result of 0 means that no usable size is known.
int videoSourceSide(const QVideoSettingData &record, int pos)
{
    // Starting from zero means a read that writes nothing ends up as "size unknown" rather than as
    // a random number.
    double value = 0.0;
    readSettingBytes(SettingCategoryVideo, &record, pos, 8, &value);
    // The upper bound keeps the cast inside the range of int, since converting a larger double
    // would be undefined. NaN fails both comparisons and so also gives 0.
    return value > 0.0 && value < 1e9 ? int(value) : 0;
}

} // namespace

// Returns the clip only when exactly one is checked; none or several give null, which callers
// treat as "do nothing". A non-null result also proves that m_timeline is set, and OnMediaReverse
// relies on that.
QMediaBlockChunk *QMainWorkWgt::singleSelectedClip() const
{
    QTrackManager *tracks = m_timeline ? m_timeline->trackManager(false) : nullptr;
    if (!tracks || tracks->checkedCount() != 1)
        return nullptr;
    QList<QMediaBlockChunk *> selected;
    tracks->selectedBlocks(selected);
    // value(0) returns null on an empty list, where at(0) would assert or read out of range, so
    // the count and the list need not agree.
    return selected.value(0);
}

// ---- clipboard, split and delete ------------------------------------------------------------------------------

void QMainWorkWgt::OnShear()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->cutSelectedBlocks();
}

void QMainWorkWgt::OnCopy()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->copySelectedBlocks();
}

void QMainWorkWgt::OnPaste()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->pasteAtPlayhead();
}

void QMainWorkWgt::OnSplit()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->splitAtPlayhead();
}

void QMainWorkWgt::OnDelete()
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!view)
        return;
    // A selected keyframe is what Delete means; the clip under it stays.
    QTLKeyframeEventFilter *keys = view->keyframeEventFilter();
    // The early return keeps one key press from removing both a keyframe and the clip that carries
    // it. Only with no keyframe selected do clips and then the selected transition go.
    if (keys && keys->selectedKeyframe()) {
        keys->deleteSelectedKeyframes();
        return;
    }
    view->deleteSelectedBlocks();
    if (QTLTransitionEventFilter *transitions = view->transitionEventFilter())
        transitions->deleteSelectTransition();
}

void QMainWorkWgt::OnPippleDelete()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->rippleDeleteSelectedBlocks();
}

void QMainWorkWgt::OnSelAllBkChunk()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->selectAllBlocks();
}

void QMainWorkWgt::OnDeselAllBkChunk()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->deselectAllBlocks();
}

// Keeps the paste button and the paste menu entry in the same state, both taken from a single
// reading of the track view's clipboard.
void QMainWorkWgt::clipboardChanged()
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!view || !m_operateToolBar)
        return;
    const bool canPaste = !view->isClipboardEmpty();
    m_operateToolBar->pasteButton()->setEnabled(canPaste);
    setMenuEditFlags({{QMenuController::EditPaste, canPaste}});
}

void QMainWorkWgt::bkChunkSelectChanged(bool enabled)
{
    if (!m_operateToolBar)
        return;
    m_operateToolBar->cutButton()->setEnabled(enabled);
    m_operateToolBar->copyButton()->setEnabled(enabled);
    m_operateToolBar->deleteButton()->setEnabled(enabled);
}

// ---- markers, groups and tracks ----------------------------------------------------------------------------------

void QMainWorkWgt::OnAddMarker()
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!view)
        return;
    // One selected clip under the play head takes a clip marker; none or several leave it to the ruler.
    QTimeSignInfo *sign = nullptr;
    // A result of zero or more means the clip took the marker and the command is finished. A
    // negative result, or no clip marker filter at all, falls through to the ruler.
    if (QTLMediaSignEventFilter *clipSigns = view->mediaSignEventFilter()) {
        if (clipSigns->addMediaSignAtPlayhead(&sign) >= 0)
            return;
    }
    if (QTimeSignView *ruler = m_timeline->timeSignView())
        ruler->addSignAtPlayTime(&sign);
}

void QMainWorkWgt::OnGroup()
{
    if (QTLBlockGroupManager *groups = m_timeline ? m_timeline->blockGroupManager() : nullptr)
        groups->groupSelected();
}

void QMainWorkWgt::OnUnGroup()
{
    if (QTLBlockGroupManager *groups = m_timeline ? m_timeline->blockGroupManager() : nullptr)
        groups->ungroupSelected();
}

// The header hides or locks the track itself; these only count the click.
void QMainWorkWgt::OnTrackDisabledBtn(const QModelIndex &) { QGAInfoDelegate::instance()->OnTLTrackHide(); }

void QMainWorkWgt::OnTrackLockdBtn(const QModelIndex &) { QGAInfoDelegate::instance()->OnTLTrackLock(); }

// The row is looked up after the append, because the new track has no row to scroll to before
// that.
void QMainWorkWgt::OnAddNewTrack()
{
    if (!m_timeline)
        return;
    QTrackItemChunk *track = m_timeline->appendTrack();
    QTrackView *view = m_timeline->trackView();
    if (track && view)
        view->ensureRowVisible(m_timeline->rowOfTrack(track));
}

void QMainWorkWgt::changeTrackName(const QModelIndex &index, const QString &name)
{
    if (m_timeline)
        m_timeline->setTrackName(index, name);
}

void QMainWorkWgt::showAudioAdjust()
{
    if (!m_attributeEditor)
        return;
    m_attributeEditor->show();
    m_attributeEditor->showAudioPage();
}

// Playback stops before the jump, so that running play does not carry the position on from the
// clip's start. The preview widget and the play manager are each given the same time, which keeps
// the two in agreement.
void QMainWorkWgt::doubleClickChunk(QMediaBlockChunk *clip)
{
    if (!clip)
        return;
    OnPausePlay();
    const qint64 start = clip->getStartTime();
    if (m_playWidget)
        m_playWidget->TLControlTimeChange(start);
    if (m_playManager)
        m_playManager->setCurrentTime(start);
}

// Answers through the reference: 1 keeps the group, 0 dissolves it, and -1 means the box was
// closed without a choice. When asking is switched off, the stored answer is returned without
// showing anything.
void QMainWorkWgt::setIsSplitMergeGroup(int &merge)
{
    if (!askSplitGroup(false)) {
        merge = keepSplitGroup(false) ? 1 : 0;
        return;
    }
    QGMMessageBox box(this);
    box.setFixedSize(490, 200);
    box.setIconType(QGMMessageBox::HelpIcon);
    box.setText(tr("Do you want to keep the group of the split clips?"));
    box.addButton(tr("Ungroup"), 1, true);
    box.addButton(tr("Keep Group"), 2, false);
    auto *dontAsk = new QGMCheckBox(&box);
    initCheckBoxStyle(dontAsk);
    dontAsk->setText(tr("Don't show this message again"));
    dontAsk->adjustSize();
    dontAsk->move(90, 100);
    const int answer = box.exec();
    // Anything other than the two button ids counts as no answer. Returning here also leaves the
    // stored preferences alone, even if the check box was ticked before closing.
    if (answer != 1 && answer != 2) {
        merge = -1;
        return;
    }
    const bool keep = answer == 2;
    merge = keep ? 1 : 0;
    QGAInfoDelegate::instance()->OnSplitGroupSelect(keep);
    // The choice is remembered only together with the tick: asking is switched off and the answer
    // just given becomes the one used from then on.
    if (dontAsk->isChecked()) {
        setAskSplitGroup(false, true);
        setKeepSplitGroup(keep, true);
    }
}

// ---- snapshot, speed and keyframes -------------------------------------------------------------------------------

void QMainWorkWgt::OnSnapshot()
{
    const QString folder = snapshotFolder();
    if (folder.isEmpty() || !m_playWidget)
        return;
    // The time runs down to milliseconds, so two shots taken within the same second still get
    // different names.
    const QString name = QStringLiteral("Snapshot_%1.%2")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")),
                                  QStringLiteral("PNG").toLower());
    QDir().mkpath(folder);
    QString path = QStringLiteral("%1/%2").arg(folder, name);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    normalizeNativePath(path);
    // The last path and the snapshot list change only after a successful save, so neither points
    // at a file that was not written.
    if (!m_playWidget->saveSnapshot(path))
        return;
    m_lastSnapshotPath = path;
    addSnapshot(path);
}

void QMainWorkWgt::OnMediaSpeedEdit()
{
    // Two conditions have to hold at once: exactly one clip is selected, and there is a current
    // clip. The menu itself is built for the current clip.
    if (!singleSelectedClip() || !m_timelineMenu || !m_currentClip || !m_operateToolBar)
        return;
    QGMBaseButton *button = m_operateToolBar->speedButton();
    // The menu belongs to the work area, which outlives the menu manager; the button goes first.
    if (QMenu *menu = m_timelineMenu->speedMenuFor(m_currentClip, this))
        menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
}

void QMainWorkWgt::OnAddKeyframing()
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    QTLKeyframeEventFilter *filter = view ? view->keyframeEventFilter() : nullptr;
    if (!filter)
        return;
    // With no keyframes on the clip yet, this default-constructed value is what the first keyframe
    // receives.
    auto *value = new QKeyframeValueData;
    QTLKeyframeController *keys = m_currentClip ? m_currentClip->keyframeController() : nullptr;
    // Existing keyframes are copied in sorted order into a plain list, and the value at the play
    // head is computed from that list. The clip's start, duration and left trim go along with it,
    // as does the frame rate, so that play time can be related to keyframe time.
    if (keys && keys->isSupported() && keys->keyframeCount() > 0) {
        // The new keyframe starts where the animation stands at the play head, so adding it moves nothing.
        std::vector<QKeyframeChunk *> items;
        keys->sortedKeyframes(items, true);
        QVector<QKeyframeEntry> list;
        for (QKeyframeChunk *item : items) {
            QKeyframeEntry entry;
            entry.time = item->startTime();
            // A keyframe whose controller has another type or holds no value still enters the list
            // with its time, and its entry keeps the default value.
            if (auto *data = dynamic_cast<QKeyframeDataController *>(item->mediaDataController()))
                if (data->value())
                    entry.value = *data->value();
            list.append(entry);
        }
        const QMediaFormatInfo format = m_playManager ? m_playManager->mediaFormatInfo() : QMediaFormatInfo();
        const qint64 t = view->playControl() ? view->playControl()->playTime() : 0;
        *value = interpolateKeyframes(list, t, m_currentClip->getStartTime(), m_currentClip->duration(),
                                      m_currentClip->trimLeft(), format.frameRateNum, format.frameRateDen);
    }
    auto *controller = new QKeyframeDataController(value);
    filter->addKeyframeAtPlayhead(controller);
    // This gives up the method's own hold on the controller, so it must come after the filter has
    // been handed it, and the pointer must not be used afterwards.
    controller->release();
}

// ---- dialogs --------------------------------------------------------------------------------------------------------

void QMainWorkWgt::OnCropVideo()
{
    QMediaBlockChunk *clip = singleSelectedClip();
    if (!clip || !m_mediaDelegate || !m_playManager)
        return;
    OnPausePlay();
    QBaseMediaSettings *settings = m_mediaDelegate->mediaSettings(clip);
    QVideoSettingData video;
    // The record is fetched only as a test that the clip has video; clips without it never reach
    // the dialog. The dialog itself works on the settings object.
    if (!settings || !settings->videoSetting(video, false))
        return;
    QVideoCropEditDlg dialog(m_playManager->mediaFormatInfo(), this);
    dialog.setMediaData(clip, settings);
    dialog.setVolume(m_playWidget ? int(m_playWidget->volume()) : 100);
    // A cancelled dialog skips the refresh, so the player's data for the clip is renewed only
    // after an accepted crop.
    if (dialog.exec() == QDialog::Accepted)
        m_playManager->refreshBlockData(clip);
}

void QMainWorkWgt::OnAdvancedEdit() { openSplitMedia(singleSelectedClip()); }

void QMainWorkWgt::openSplitMedia(QMediaBlockChunk *clip)
{
    // The clip passed in must also be the single selected one. The combined branch below takes no
    // argument and looks the selection up again, so without this test it could open a different
    // clip.
    if (!clip || clip != singleSelectedClip() || !m_mediaDelegate || !m_playManager)
        return;
    OnPausePlay();
    QBaseMediaSettings *settings = m_mediaDelegate->mediaSettings(clip);
    const int kind = settings ? settings->kind() : 0;
    if (kind == kTemplateKind) {
        QTemplateMediaEditDlg dialog(m_playManager->mediaFormatInfo(), this);
        if (m_libraryModule && m_libraryModule->templateManager())
            dialog.setMediaLibrary(m_libraryModule->templateManager()->mediaManager());
        dialog.setMediaData(clip, settings);
        dialog.setVolume(m_playWidget ? int(m_playWidget->volume()) : 100);
        // The dialog's result is not consulted: the template is restarted and the clip refreshed
        // after a cancel too.
        dialog.exec();
        restartTemplateMedia(clip, true);
        m_playManager->refreshBlockData(clip);
    } else if (kind == kCombinedTextKind) {
        OnEditCombinerMedia();
    }
    if (m_libraryModule && m_libraryModule->templateWidget())
        if (QGMTMMediaPreviewWidget *preview = m_libraryModule->templateWidget()->mediaPreviewWidget())
            preview->refreshBtnControl();
}

void QMainWorkWgt::OnEditCombinerMedia()
{
    QMediaBlockChunk *clip = singleSelectedClip();
    if (!clip || clip->mediaType() != TLMediaCombined || !m_playManager)
        return;
    OnPausePlay();
    // The preview's update timer stays off while the dialog is open and is switched on again as
    // the last preview step below, once duration and position are set.
    if (m_playWidget)
        m_playWidget->setUpdateTimerActive(false);
    {
        // The inner block destroys the dialog and its editor before the shared objects are pointed
        // back, so nothing done during their destruction can come after the restore.
        QCombinerMediaEditDlg dialog(m_playManager->mediaFormatInfo(), this);
        QMainCombinerWgt *editor = dialog.combinerWidget();
        editor->setResourceManager(m_libraryModule);
        QMainCombinerWgt::copyTimelineLook(editor->timeline(), m_timeline);
        editor->applyCompactLook();
        editor->setCombinedClip(m_playManager, clip);
        dialog.setVolume(m_playWidget ? int(m_playWidget->volume()) : 100);
        dialog.exec();
    }
    // The dialog pointed the shared editing objects at its own timeline: they come back here.
    undoContext()->undoManager = undoManager();
    undoContext()->timeline = m_timeline;
    QMediaGeometryController::instance()->setPlayManager(m_playManager);
    if (m_playWidget) {
        // The clip's edit may have changed the total length, so the preview learns the new
        // duration before it is placed at the current time.
        m_playWidget->TLPlayDurationChange(m_playManager->endTime());
        OnPausePlay();
        m_playWidget->TLControlTimeChange(m_playManager->currentTime());
        m_playWidget->setUpdateTimerActive(true);
    }
    if (m_attributeEditor)
        m_attributeEditor->refreshEditBlock();
}

void QMainWorkWgt::OnEditSign(QTimeSignInfo *sign)
{
    QTimeSignView *ruler = m_timeline ? m_timeline->timeSignView() : nullptr;
    if (!sign || !ruler)
        return;
    QMarkerDlg dialog(this);
    dialog.setTime(sign->time);
    dialog.setName(sign->name);
    dialog.setComment(sign->comment);
    centerWidget(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The edit goes into a copy, so fields the dialog does not show keep their values. The
    // original marker is passed on unchanged beside the copy, which lets the ruler see both
    // states.
    QTimeSignInfo changed = *sign;
    changed.time = dialog.time();
    changed.name = dialog.name();
    changed.comment = dialog.comment();
    ruler->changeSingInfo(sign, changed);
}

void QMainWorkWgt::OnEditMediaSign(QMediaBlockChunk *clip, QTimeSignInfo *sign)
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    QTLMediaSignEventFilter *filter = view ? view->mediaSignEventFilter() : nullptr;
    if (!sign || !clip || !filter)
        return;
    QMarkerDlg dialog(this);
    dialog.setTime(sign->time);
    dialog.setName(sign->name);
    dialog.setComment(sign->comment);
    centerWidget(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // As with ruler markers, only a copy is altered here; the clip is passed along too, since this
    // marker belongs to it.
    QTimeSignInfo changed = *sign;
    changed.time = dialog.time();
    changed.name = dialog.name();
    changed.comment = dialog.comment();
    filter->changeSingInfo(clip, sign, changed);
}

// ---- reverse ----------------------------------------------------------------------------------------------------------

QString QMainWorkWgt::reverseTargetPath(const QString &storedPath, const QString &sourcePath)
{
    // A project file must not choose where the conversion writes.
    return isReverseDumpPath(storedPath) ? storedPath : reverseDumpPath(sourcePath);
}

// Runs the conversion behind a modal progress box and returns true only if the converter reports
// success. A start that fails skips the box and ends in the same success test.
bool QMainWorkWgt::convertReverse(const QString &source, const QString &target, int width, int height)
{
    auto *converter = new QGMMediaInvertedConverter;
    bool done = false;
    {
        QWaitProgressDlg wait(this);
        wait.setName(tr("Please wait, processing..."));
        connect(converter, &QGMMediaInvertedConverter::emitFinish, &wait, &QWaitProgressDlg::finishClose);
        connect(converter, &QGMMediaInvertedConverter::emitProgress, &wait, &QWaitProgressDlg::setProgress);
        if (converter->startInvertConverter(source, target, width, height)) {
            centerWidget(&wait);
            wait.exec();
        }
        // The box can also close while the converter is still working. It is stopped before the
        // result is read and before it is deleted.
        if (converter->isRunning())
            converter->stopInvertConverter();
        done = converter->isSucceeded();
    }
    // The converter is deleted after the inner block has destroyed the progress box, so its
    // signals have a live receiver for as long as the box exists.
    delete converter;
    return done;
}

// Toggles the clip's direction. A first call on a forward clip finds or creates the reversed file
// and sets the flag; a second call skips that part and clears the flag, but keeps the stored path.
// A third call can then reuse the file without converting again.
void QMainWorkWgt::OnMediaReverse()
{
    QMediaBlockChunk *clip = singleSelectedClip();
    if (!clip || !m_mediaDelegate)
        return;
    OnPausePlay();
    QBaseMediaSettings *settings = m_mediaDelegate->mediaSettings(clip);
    if (!settings)
        return;
    QVideoSettingData video;
    QAudioSettingData audio;
    const bool hasVideo = settings->videoSetting(video, false);
    const bool hasAudio = settings->audioSetting(audio, false);
    QString source, target;
    bool reversed = false;
    // These stay 0 for a clip without video, or when the record holds no usable size.
    int width = 0, height = 0;
    if (hasVideo) {
        source = video.source_path;
        reversed = video.bReverse;
        target = video.reverseFilePath;
        width = videoSourceSide(video, kSourceWidth);
        height = videoSourceSide(video, kSourceHeight);
    }
    // Audio supplies the path and the state only when video gave no source. With both present, the
    // video record decides the direction for the two of them.
    if (source.isEmpty() && hasAudio) {
        source = audio.source_path;
        reversed = audio.bReverse;
        target = audio.reverseFilePath;
    }
    // Turning it back needs no conversion.
    if (!reversed) {
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            QGMMessageBox::showMessage(this, tr("Reverse failed!"), QString(), QGMMessageBox::ErrorIcon,
                                       QGMMessageBox::OkSet);
            return;
        }
        target = reverseTargetPath(target, source);
        // An existing dump file at the target is reused. If a conversion is needed and fails or is
        // stopped, the method leaves before any setting has been touched.
        if (!isFrameDumpFile(target) && !convertReverse(source, target, width, height))
            return;
    }
    const bool now = !reversed;
    if (hasVideo) {
        // The whole record read earlier is written back with just two fields changed, so the
        // clip's other video settings survive.
        video.reverseFilePath = target;
        video.bReverse = now;
        settings->setVideoSetting(video, false);
    }
    // Audio receives the same path and flag as video, which keeps picture and sound running in the
    // same direction.
    if (hasAudio) {
        audio.reverseFilePath = target;
        audio.bReverse = now;
        settings->setAudioSetting(audio, false);
    }
    // m_timeline needs no test here, because a clip could not have been found without it.
    if (QTrackView *view = m_timeline->trackView()) {
        view->setBlockReversed(clip, now);
        view->viewport()->update();
    }
    if (m_playManager) {
        // The clip is reopened before it is refreshed, since its source may now be a different
        // file.
        m_playManager->reopenBlockData(clip);
        m_playManager->refreshBlockData(clip);
    }
    // The shared context comes first because it names the undo manager of the timeline being
    // edited; the work area's own is the fallback when none is set.
    QUndoManager *manager = undoContext()->undoManager ? undoContext()->undoManager : undoManager();
    if (QUndoStack *stack = manager->undoStack()) {
        auto *command = new QMediaReverseCommands(m_playManager, m_timeline, clip, now);
        command->setText(QStringLiteral("Commans:Media Reverse"));
        // Pushing hands the command over to the stack and calls its redo at once, so that first
        // redo meets a clip whose settings already hold the new direction.
        stack->push(command);
    }
}
