// The work area's export: the format dialog, the engine's thread count, a free output name, the preview
// held still while the conversion thread renders, and the modal progress dialog until the outcome.

#include "editor/common/EditorSettings.h"
#include "editor/common/SettingsStore.h"
#include "engine/QTLConverterManager.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QTLPlayManager.h"
#include "export/dialogs/ExportFormatParams.h"
#include "export/dialogs/QConvertProgressDlg.h"
#include "export/dialogs/QExportSettingWgt.h"
#include "export/dialogs/QFormatDlg.h"
#include "online/QGAInfoDelegate.h"
#include "platform/vidloom/vidloom.h"
#include "player/preview/QTLPlayWidget.h"
#include "engine/records/QBaseMediaInfo.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/QMediaFileCheck.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/NumberedList.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cerrno>
#include <cstring>

namespace {

// Above this many pixels an automatic thread count asks for eight threads.
constexpr qint64 kFullHdPixels = 1920 * 1080;
constexpr double kProgressScale = 1000000.0;

// Called by the conversion while it configures the engine; only leaves a trace.
void ConvertSetConfigCallback(vl_handle set, void *)
{
    if (set)
        qDebug() << "-----------ConvertSetConfigCallback-----------";
}

QString joinedPath(const QString &folder, const QString &file)
{
    // A folder without a final separator still names the folder, not a prefix of the file name.
    QString path = folder + QLatin1Char('/') + file;
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

// The clips of a track and, inside combined clips, of their inner tracks.
void collectClips(QTrackItemChunk *track, QList<QMediaBlockChunk *> &clips)
{
    if (!track || track->isReverseTrack())
        return;
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, true);
    for (QBaseTrackChunk *item : items) {
        auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
        if (!clip)
            continue;
        clips << clip;
        if (QTLCombinedData *inner = clip->existingCombinedData())
            if (QTrackItemChunk *root = inner->rootNode())
                for (QTreeNode *child : root->children())
                    collectClips(dynamic_cast<QTrackItemChunk *>(child), clips);
    }
}

// A clip named for the user: a name several clips share comes with the clip's track (numbered as the timeline's
// track heads number it) and start.
QString clipLabel(QMediaBlockChunk *clip, const QHash<QString, int> &nameCount)
{
    const QString name = QString::fromStdString(clip->chunkName());
    if (nameCount.value(name) < 2)
        return name;
    const QTrackItemChunk *track = clip->ownerTrack();
    const QString at = QString::number(clip->startTime() / 1000000.0, 'f', 2);
    return track ? QMainWorkWgt::tr("%1 on track %2 at %3 s").arg(name).arg(track->index()).arg(at)
                 : QMainWorkWgt::tr("%1 at %2 s").arg(name, at);
}

// The clip's description and its settings object take the file as it is now: its facts into the clip's resource,
// and a picture of another size placed as a fresh import of it would be. The engine then opens the file anew.
void rereadChangedClip(QMediaBlockChunk *clip, QGMTMIObjectData *resource, const MediaFacts &known,
                       const MediaFacts &now, QTLPlayManager *playManager)
{
    adoptMediaFacts(resource, now);
    const bool reshaped = known.width != now.width || known.height != now.height;
    QBaseMediaInfo fresh;
    QBaseGMBlockInfo block;
    const QMediaFormatInfo format = playManager ? playManager->mediaFormatInfo() : QMediaFormatInfo();
    QVideoSettingData freshVideo;
    if (reshaped && initMediaBlockInfo(resource, &format, &fresh, &block) && fresh.videoData(freshVideo, false)) {
        QBaseMediaInfo info = clip->variantData().value<QBaseMediaInfo>();
        keepFreshPlacement(info, freshVideo);
        clip->setVariantData(QVariant::fromValue(info));
        if (QBaseMediaSettings *settings = clip->mediaSettings()) {
            for (const bool secondary : {false, true}) {
                QVideoSettingData video;
                if (settings->videoSetting(video, secondary)) {
                    takeFreshPlacement(video, freshVideo);
                    settings->setVideoSetting(video, secondary);
                }
            }
        }
    }
    if (playManager) {
        playManager->reopenBlockData(clip);
        playManager->refreshBlockData(clip);
    }
}

// The clips whose media file is missing or cannot be read now, and those whose file changed since the editor
// read it, each named with its file and why; each clip's offline mark follows what was found, so the timeline
// shows it too. A clip whose file went away or changed is opened anew by the engine: what the export then holds
// is what the message says, not what a descriptor still open on a deleted file would give.
struct MediaClipsNow
{
    QStringList offline;
    QStringList changed;
};

MediaClipsNow mediaClipsNow(QTrackManager *tracks, QGMTimeLineWgt *timeline, QTLPlayManager *playManager)
{
    MediaClipsNow found;
    if (!tracks)
        return found;
    QList<QMediaBlockChunk *> clips;
    for (int row = 0; row < tracks->trackCount(); ++row)
        collectClips(tracks->trackAt(row), clips);
    QHash<QString, int> nameCount;
    for (QMediaBlockChunk *clip : qAsConst(clips))
        ++nameCount[QString::fromStdString(clip->chunkName())];
    QMediaFileChecker checker;
    for (QMediaBlockChunk *clip : qAsConst(clips)) {
        const QVariant data = clip->variantData();
        if (data.userType() != qMetaTypeId<QBaseMediaInfo>())
            continue;
        const QString path = QString::fromUtf8(data.value<QBaseMediaInfo>().mSourcePath);
        if (path.isEmpty())
            continue;
        const MediaFileState state = checker.state(path);
        const bool offline = state != MediaFileState::Readable;
        if (offline != clip->getBool(GMTL_MEDIA_OFFLINE_KEY)) {
            clip->setBool(GMTL_MEDIA_OFFLINE_KEY, offline);
            if (playManager) {
                playManager->reopenBlockData(clip);
                playManager->refreshBlockData(clip);
            }
            if (timeline)
                timeline->refreshBlock(clip);
        }
        if (offline) {
            const QString why = state == MediaFileState::Missing ? QMainWorkWgt::tr("missing")
                                                                  : QMainWorkWgt::tr("cannot be read");
            found.offline << QStringLiteral("%1 (%2: %3)").arg(clipLabel(clip, nameCount), why, path);
            continue;
        }
        QGMTMIObjectData *resource = blockResource(clip);
        MediaFacts known;
        if (!knownMediaFacts(resource, known))
            continue;
        QTLSpeedRateController *speed = clip->existingSpeedRateController();
        const bool plainSpeed = !speed || !speed->isSpeedEnabled() || !speed->hasSpeedChange();
        const qint64 sourceEnd = plainSpeed ? clip->trimLeft() + clip->duration() : 0;
        const QStringList changes = checker.changes(path, known, sourceEnd, clip->duration());
        if (changes.isEmpty())
            continue;
        found.changed << QStringLiteral("%1 (%2: %3)")
                             .arg(clipLabel(clip, nameCount), changes.join(QStringLiteral(", ")), path);
        rereadChangedClip(clip, resource, known, checker.check(path).now, playManager);
    }
    return found;
}

// The output folder the next export offers when the chosen one cannot be written: the one used before when it
// still can, else the default folder.
void keepLastGoodOutputFolder()
{
    QString folder = exportOutputFolder();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    if (folder.isEmpty() || !isFolderWritable(folder)) {
        folder = userDocumentsPath(QString(), QString()) + QStringLiteral("/Exported/");
        QDir().mkpath(folder);
        normalizeNativePath(folder);
    }
    setExportOutputFolder(folder);
    writeSetting(QStringLiteral("OutPut_path"), QStringLiteral("path_value"), folder);
}

} // namespace

// ---- rules ------------------------------------------------------------------------------------------------

int QMainWorkWgt::engineThreadCount(int chosen, int outputWidth, int outputHeight, int projectWidth,
                                    int projectHeight, int cpuCount)
{
    int n = chosen;
    if (n == 0) {
        const qint64 w = outputWidth != 0 ? outputWidth : projectWidth;
        const qint64 h = outputHeight != 0 ? outputHeight : projectHeight;
        if (w * h > kFullHdPixels)
            n = 8;
    }
    if (n > cpuCount)
        n = cpuCount;
    return n;
}

void QMainWorkWgt::fillEncoderParams(const ExportFormatParams &settings, QTLEncoderParams &e)
{
    e.reset();
    e.videoEncoder = settings.audioOnly ? -1 : settings.videoCodecId;
    e.width = settings.width != 0 ? settings.width : 0;
    e.height = settings.height != 0 ? settings.height : 0;
    e.frameRateNum = settings.frameRateNum;
    e.frameRateDen = settings.frameRateDen;
    e.videoBitRate = settings.videoBitRate * 1000;
    e.videoQuality = settings.videoQuality;
    e.audioEncoder = settings.audioCodecId;
    e.sampleRate = settings.sampleRate;
    e.channels = settings.channels;
    // Vorbis at a low sample rate refuses high bit rates.
    if (settings.audioCodec == QLatin1String("OGG") && settings.sampleRate < 32000 && settings.audioBitRate > 160)
        e.audioBitRate = 160000;
    else
        e.audioBitRate = settings.audioBitRate * 1000;
}

QString QMainWorkWgt::freeExportPath(const QString &folder, const QString &name, const QString &ext)
{
    QString path = joinedPath(folder, name + QLatin1Char('.') + ext);
    for (int k = 1; QFileInfo::exists(path); ++k)
        path = joinedPath(folder, name + QStringLiteral("(%1).%2").arg(k).arg(ext));
    return path;
}

// ---- start-up -----------------------------------------------------------------------------------------------

void QMainWorkWgt::initOutputSettings()
{
    QString fallback = userDocumentsPath(QString(), QString()) + QStringLiteral("/Exported/");
    if (!QFileInfo(fallback).isDir())
        QDir().mkdir(fallback);
    normalizeNativePath(fallback);
    setExportOutputFolder(readSetting(QStringLiteral("OutPut_path"), QStringLiteral("path_value"), fallback));
    setExportOutputName(readSetting(QStringLiteral("OutPut_Name"), QStringLiteral("name_value"), QStringLiteral("My_Video")));
    setExportThreadCount(
        readSetting(QStringLiteral("Decoder_Count"), QStringLiteral("Decoder_Value"), QStringLiteral("0")).toInt());
}

// ---- format dialog ----------------------------------------------------------------------------------------

void QMainWorkWgt::OnExportVideo() { OnFormatDlg(true); }
void QMainWorkWgt::OnExportDevice() { OnFormatDlg(true); }
void QMainWorkWgt::OnExportWeb() { OnFormatDlg(true); }
void QMainWorkWgt::OnExportAudio() { OnFormatDlg(false); }
void QMainWorkWgt::OnFormatDlg(bool video, int) { OnFormatDlg(video); }

void QMainWorkWgt::OnFormatDlg(bool video)
{
    QTrackManager *tracks = m_timeline ? m_timeline->trackManager(false) : nullptr;
    if (!tracks || tracks->totalBlockCount() == 0) {
        QGMMessageBox::showMessage(this, tr("You have no reource in project, please import media files first."),
                                   QString(), QGMMessageBox::ErrorIcon, QGMMessageBox::OkSet);
        return;
    }
    // An export with media that cannot be read would hold black, silent parts, and one with media that changed
    // since the editor read them would hold other pictures and sounds: the user decides first.
    const MediaClipsNow media = mediaClipsNow(tracks, m_timeline, m_playManager);
    if (!media.offline.isEmpty() || !media.changed.isEmpty()) {
        QGMMessageBox box(this);
        box.setIconType(QGMMessageBox::WarningIcon);
        // A few clips in the box, every one in the log.
        const auto question = [&media](QString (*list)(const QStringList &)) {
            QString text;
            if (!media.offline.isEmpty())
                text += tr("The media files of these clips are missing or cannot be read; they would export as "
                           "black and silent parts:")
                        + list(media.offline) + QStringLiteral("\n\n");
            if (!media.changed.isEmpty())
                text += tr("The media files of these clips changed since the editor read them; the export holds the "
                           "files as they are now:")
                        + list(media.changed) + QStringLiteral("\n\n");
            return text + tr("Export anyway?");
        };
        qWarning().noquote() << "pro-->" << question(fullNumberedList);
        box.setText(question(numberedList));
        box.addButton(tr("Export Anyway"), 1, false);
        box.addButton(tr("Cancel"), 0, true);
        if (box.exec() != 1)
            return;
    }
    if (!m_exportRecordsMade) {
        createExportChoiceRecords();
        m_exportRecordsMade = true;
    }
    const qint64 duration = m_playWidget ? m_playWidget->duration() : 0;
    const QMediaFormatInfo format = m_playManager ? m_playManager->mediaFormatInfo() : QMediaFormatInfo();
    const int w = format.width;
    const int h = format.height;

    QFormatDlg dialog(this);
    centerWidget(&dialog);
    QExportSettingWgt *part = dialog.exportSettingWidget();
    part->setOutputName(exportOutputName());
    part->setOutputFolder(exportOutputFolder());
    part->setThreadCount(exportThreadCount());
    dialog.setFormatSource(m_formatSourceMgr);
    dialog.setDuration(duration);
    dialog.setProjectSize(w, h);
    dialog.setProjectFormat(&format);
    dialog.setVideoMode(video, video ? videoExportChoice() : audioExportChoice());
    if (dialog.exec() != 1)
        return;

    ExportFormatParams *settings = video ? videoExportParams() : audioExportParams();
    loadStoredExportChoice(video, m_formatSourceMgr, settings, video ? videoExportChoice() : audioExportChoice(),
                           &format);
    setCurrentExportParams(settings);

    const QString folder = part->outputFolder();
    const QString name = part->outputName();
    int n = part->threadCount();
    writeSetting(QStringLiteral("OutPut_Name"), QStringLiteral("name_value"), name);
    setExportOutputName(name);
    writeSetting(QStringLiteral("Decoder_Count"), QStringLiteral("Decoder_Value"), QString::number(n));
    setExportThreadCount(n);

    // A folder that cannot take the file (it may have become read-only since it was chosen) ends the export
    // before it starts, with the reason; the last folder that could is kept as the default.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    if (!isFolderWritable(folder)) {
        keepLastGoodOutputFolder();
        QGMMessageBox::showMessage(this,
                                   tr("Export media failed.") + QLatin1Char('\n')
                                       + tr("The folder \"%1\" cannot be written to. Please choose another folder.")
                                             .arg(QDir::toNativeSeparators(folder)),
                                   QString(), QGMMessageBox::ErrorIcon, QGMMessageBox::OkSet);
        return;
    }
    writeSetting(QStringLiteral("OutPut_path"), QStringLiteral("path_value"), folder);
    setExportOutputFolder(folder);

    const int cpuCount = QThread::idealThreadCount();
    qDebug() << "--------cpuCount--" << cpuCount;
    n = engineThreadCount(n, settings->width, settings->height, w, h, cpuCount);
    qDebug() << "--------threadCount--" << n;
    vlEngineSetJobThreads(n);
    startExport();
}

// ---- export -------------------------------------------------------------------------------------------------

void QMainWorkWgt::holdPreviewForExport()
{
    if (m_playWidget) {
        m_playWidget->OnPause();
        m_playWidget->setUpdateTimerActive(false);
    }
    if (m_playManager) {
        vlPlayerSetExportPending(m_playManager->player(), 1);
        vlPlayerSetExportOpen(m_playManager->player(), 1);
    }
}

void QMainWorkWgt::startExport()
{
    ExportFormatParams *settings = currentExportParams();
    QTrackManager *tracks = m_timeline ? m_timeline->trackManager(false) : nullptr;
    if (!settings || !m_converter || !m_playManager || !tracks)
        return;
    const QString folder = exportOutputFolder();
    const QString path = freeExportPath(folder, exportOutputName(), settings->ext);
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    m_exportPath = path;

    QTLConverterInfo info;
    info.singleFile = m_playManager->playType() == 1;
    info.playFilePath = info.singleFile ? m_playManager->playFilePath() : QString();
    info.outputPath = m_exportPath;
    info.extraText = settings->container;
    fillEncoderParams(*settings, info.encoder);
    info.trackMediaDelegate = m_playManager->trackMediaDelegate();
    info.trackManager = tracks;
    info.presetDelegate = m_playManager->presetMediaDelegate();
    info.format = m_playManager->mediaFormatInfo();
    info.hook = &ConvertSetConfigCallback;
    info.hookArgument = this;

    // Read once more: the format dialog may have stood open while files changed.
    const MediaClipsNow media = mediaClipsNow(tracks, m_timeline, m_playManager);
    m_exportOfflineClips = media.offline;
    m_exportChangedClips = media.changed;
    holdPreviewForExport();
    reseekTemplateMedia(false);
    m_exportEnded = false;
    if (!m_converter->startConvert(info)) {
        QGMMessageBox::showMessage(this, tr("Export media failed."), QString(), QGMMessageBox::ErrorIcon,
                                   QGMMessageBox::OkSet);
        reseekTemplateMedia(true);
        exportFinished();
        return;
    }

    delete m_progressDlg;
    m_progressDlg = new QConvertProgressDlg(this);
    connect(m_progressDlg, &QConvertProgressDlg::emitStopExport, this, &QMainWorkWgt::stopExport);
    connect(m_progressDlg, &QConvertProgressDlg::emitPauseExport, this, &QMainWorkWgt::puaseExport);
    connect(m_progressDlg, &QConvertProgressDlg::emitContinueExport, this, &QMainWorkWgt::continueExport);
    centerWidget(m_progressDlg);
    m_progressDlg->startTiming();
    if (m_autoSaveMgr)
        m_autoSaveMgr->stop();
    m_progressDlg->exec();
    if (m_autoSaveMgr)
        m_autoSaveMgr->start();
    delete m_progressDlg;
    m_progressDlg = nullptr;
    reseekTemplateMedia(true);
}

void QMainWorkWgt::setConvertPro(int millionths)
{
    if (m_progressDlg)
        m_progressDlg->setConvertPro(millionths * 100.0 / kProgressScale);
}

void QMainWorkWgt::stopExport()
{
    if (!m_converter || m_exportEnded)
        return;
    const bool wasPaused = m_converter->isPaused();
    if (!wasPaused)
        m_converter->pauseConvert();
    QGMMessageBox question(m_progressDlg);
    if (m_progressDlg && (m_progressDlg->windowFlags() & Qt::WindowStaysOnTopHint))
        question.setWindowFlags(question.windowFlags() | Qt::WindowStaysOnTopHint);
    question.setButtons(QGMMessageBox::YesNoSet);
    question.setIconType(QGMMessageBox::WarningIcon);
    question.setText(tr("Are you sure you want to stop?"));
    m_stopQuestion = &question;
    const int answer = question.exec();
    m_stopQuestion = nullptr;
    // The export ended while it was asked (its end closed the question): nothing is left to stop or go on with.
    if (m_exportEnded)
        return;
    if (answer == QGMMessageBox::YesResult)
        m_converter->stopConvert();
    else if (!wasPaused)
        m_converter->continueConvert();
}

void QMainWorkWgt::puaseExport()
{
    if (m_converter)
        m_converter->pauseConvert();
}

void QMainWorkWgt::continueExport()
{
    if (m_converter)
        m_converter->continueConvert();
}

void QMainWorkWgt::setConvertState(int state)
{
    if (state == QTLConverterManager::Cancelled || state == QTLConverterManager::Done
        || state == QTLConverterManager::Failed) {
        m_exportEnded = true;
        // The question asks about an export that is no more; what it ended with is told next.
        if (m_stopQuestion)
            m_stopQuestion->done(QGMMessageBox::NoResult);
    }
    switch (state) {
    case 0:
        return;
    case QTLConverterManager::Cancelled:
        if (m_progressDlg)
            m_progressDlg->close();
        // Only what the engine placed goes: a file the user put at the path meanwhile, or one where a stop before any
        // media placed nothing, stays.
        if (m_converter)
            m_converter->removePlacedFile();
        // The preview comes back as after a finished export; else it stayed frozen until the next edit.
        exportFinished();
        QGAInfoDelegate::instance()->OnExport(0);
        return;
    case QTLConverterManager::Done: {
        if (m_progressDlg)
            m_progressDlg->close();
        // Media that could not be read at the start left black and silent parts; media that went away or changed
        // while the export ran may have left either version in the file. Nothing of that is a plain success.
        QTrackManager *tracks = m_timeline ? m_timeline->trackManager(false) : nullptr;
        const MediaClipsNow after = mediaClipsNow(tracks, m_timeline, m_playManager);
        QStringList goneDuring;
        for (const QString &clip : after.offline)
            if (!m_exportOfflineClips.contains(clip))
                goneDuring << clip;
        // A few clips in the box, every one in the log.
        const auto outcome = [&](QString (*list)(const QStringList &)) {
            QStringList parts;
            if (!m_exportOfflineClips.isEmpty())
                parts << tr("The export is finished, but the media files of these clips could not be read; their "
                            "parts are black and silent:")
                             + list(m_exportOfflineClips);
            if (!m_exportChangedClips.isEmpty())
                parts << tr("The media files of these clips changed before the export started; the export holds the "
                            "files as they were when it started:")
                             + list(m_exportChangedClips);
            if (!goneDuring.isEmpty())
                parts << tr("The media files of these clips went away while the export ran; their parts may be black "
                            "and silent from then on:")
                             + list(goneDuring);
            if (!after.changed.isEmpty())
                parts << tr("The media files of these clips changed while the export ran; their parts may hold the "
                            "old or the new file:")
                             + list(after.changed);
            return parts.join(QStringLiteral("\n\n"));
        };
        QString text = outcome(numberedList);
        if (!text.isEmpty())
            qWarning().noquote() << "pro-->" << outcome(fullNumberedList);
        // A folder renamed or moved while the export ran took the file where it went: the user learns where, and
        // Find Target shows it there.
        const QString finished = m_converter ? m_converter->finishedPath() : QString();
        if (!finished.isEmpty() && QFileInfo(finished).absoluteFilePath() != QFileInfo(m_exportPath).absoluteFilePath()) {
            m_exportPath = finished;
            const QString moved = tr("The output folder was renamed or moved while the export ran. The file is in "
                                     "its new place:\n%1")
                                      .arg(QDir::toNativeSeparators(finished));
            qWarning().noquote() << "pro-->" << moved;
            text = text.isEmpty() ? tr("Export media successfully!") + QStringLiteral("\n\n") + moved
                                  : text + QStringLiteral("\n\n") + moved;
        }
        m_exportOfflineClips.clear();
        m_exportChangedClips.clear();
        QGMMessageBox box(this);
        if (text.isEmpty()) {
            box.setIconType(QGMMessageBox::SuccessIcon);
            box.setText(tr("Export media successfully!"));
        } else {
            box.setIconType(QGMMessageBox::WarningIcon);
            box.setText(text);
        }
        box.addButton(tr("Find Target"), 1, false);
        const int result = box.exec();
        exportFinished();
        if (result == 1)
            exportFinishedOpen();
        QGAInfoDelegate::instance()->OnExport(1);
        return;
    }
    case QTLConverterManager::Failed:
        if (m_progressDlg)
            m_progressDlg->close();
        // A failed export leaves nothing at its path (the engine drops its work file): what is there now is the
        // user's, such as a file put there after the folder was renamed.
        exportFinished();
        m_exportOfflineClips.clear();
        m_exportChangedClips.clear();
        {
            QString text = tr("Export media failed.");
            // A folder that stopped taking files is the likely reason, and no default to keep.
            const QString folder = QFileInfo(m_exportPath).path();
            const bool writable = isFolderWritable(folder);
            if (!writable)
                keepLastGoodOutputFolder();
            // The system's own reason when a write failed (a full disk), with the folder it failed in.
            const int code = m_converter ? m_converter->writeError() : 0;
            if (code != 0) {
                const bool noRoom = code == ENOSPC || code == EDQUOT || code == EFBIG;
                text += QLatin1Char('\n')
                        + tr("The file could not be written to the folder \"%1\": %2.")
                              .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(code)))
                        + QLatin1Char(' ')
                        + (noRoom ? tr("Please make room there or choose another folder.")
                                  : tr("Please choose another folder."));
            } else if (!writable) {
                text += QLatin1Char('\n')
                        + tr("The folder \"%1\" cannot be written to. Please choose another folder.")
                              .arg(QDir::toNativeSeparators(folder));
            }
            QGMMessageBox::showMessage(this, text, QString(), QGMMessageBox::ErrorIcon, QGMMessageBox::OkSet);
        }
        QGAInfoDelegate::instance()->OnExport(0);
        return;
    case QTLConverterManager::Paused:
        if (m_progressDlg) {
            m_progressDlg->setExportState(tr("Export paused..."));
            m_progressDlg->setPaused(true);
        }
        return;
    default:
        if (m_progressDlg) {
            m_progressDlg->setExportState(tr("Exporting..."));
            m_progressDlg->setPaused(false);
        }
        return;
    }
}

void QMainWorkWgt::exportFinished()
{
    if (m_playWidget)
        m_playWidget->setUpdateTimerActive(true);
    if (m_playManager) {
        vlPlayerSetExportPending(m_playManager->player(), 1);
        vlPlayerSetExportOpen(m_playManager->player(), 1);
    }
}

void QMainWorkWgt::exportFinishedOpen()
{
    if (isSettingOn(readSetting(QStringLiteral("RECOVERY_OPEN_DIR"), QStringLiteral("bIsOpenFolderRocveryed"),
                                QStringLiteral("Y"))))
        openFolderAndSelect(m_exportPath.toUtf8());
}
