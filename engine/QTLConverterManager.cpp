#include "engine/QTLConverterManager.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QPresetMediaDelegate.h"
#include "engine/QTrackMediaDelegate.h"
#include "engine/QWatermarkMotionManager.h"
#include "platform/system/TemporaryFile.h"
#include "platform/system/WholeFileWriter.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kComplete = 1000000;
// A running job is polled this often; a paused one every 500 ms.
constexpr unsigned long kPollMs = 20;
constexpr unsigned long kPausedPollMs = 500;

QMediaBlockChunk *convertedClipOf(QTreeNode *node) { return dynamic_cast<QMediaBlockChunk *>(node); }

// The inner track tree of a combined clip, walked through a temporary manager.
template <typename Fn>
bool forInnerTree(QMediaBlockChunk *clip, Fn fn)
{
    auto inner = std::make_unique<QCombinerTrackManger>(nullptr);
    inner->setMediaChunk(clip);
    return fn(inner->rootNode());
}

} // namespace

QTLConverterManager::QTLConverterManager(QObject *parent) : QThread(parent)
{
    qRegisterMetaType<QTLConverterInfo>("QTLConverterInfo");
}

QTLConverterManager::~QTLConverterManager()
{
    stopConvert();
    waitForRun();
}

void QTLConverterManager::waitForRun()
{
    wait();
    m_runEnded.load(std::memory_order_acquire);
}

bool QTLConverterManager::isPaused() const
{
    vl_handle job = m_job.load();
    if (!job)
        return false;
    std::lock_guard<std::mutex> lock(m_pauseLock);
    // Before the job runs, a kept request is the pause.
    return m_jobStarted ? vlJobIsPaused(job) == 1 : m_pauseRequested;
}

QString QTLConverterManager::finishedPath() const
{
    std::lock_guard<std::mutex> lock(m_pauseLock);
    return m_finishedPath;
}

bool QTLConverterManager::removePlacedFile()
{
    std::lock_guard<std::mutex> lock(m_pauseLock);
    if (!m_placed || !temporaries::removeIfStill(m_placedPath, m_placedDevice, m_placedInode))
        return false;
    m_placed = false;
    return true;
}

bool QTLConverterManager::startConvert(QTLConverterInfo info)
{
    QTrackManager *tm = info.trackManager;
    if (!info.trackMediaDelegate || !tm || !tm->root() || tm->totalBlockCount() == 0) {
        m_state = Rejected;
        emit emitConvertState(Rejected);
        return false;
    }
    stopConvert();
    waitForRun();
    m_info = info;
    m_cancel = false;
    m_writeError = 0;
    m_runEnded.store(false, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_pauseRequested = false;
        m_jobStarted = false;
        m_runFinished = false;
        m_finishedPath.clear();
        m_placed = false;
        m_placedPath.clear();
    }
    m_videoSource = m_audioSource = nullptr;
    m_job = vlJobCreate(-1);
    m_info.trackManager->retain();
    m_info.trackMediaDelegate->retain();
    if (m_info.presetDelegate)
        m_info.presetDelegate->retain();
    start();
    return true;
}

bool QTLConverterManager::stopConvert()
{
    if (!isRunning()) {
        if (vl_handle job = m_job.load())
            vlJobStop(job);
        return false;
    }
    // The flag goes up before the stop request: the export thread that sees the job stopped must
    // know it was asked to, or it would report a failure.
    m_cancel = true;
    if (vl_handle job = m_job.load())
        vlJobStop(job);
    waitForRun();
    if (vl_handle job = m_job.exchange(nullptr)) {
        vlJobEnd(job);
        vlJobRelease(job);
    }
    return true;
}

void QTLConverterManager::pauseConvert()
{
    {
        // The engine ignores a pause before its job runs: the request is kept and the export
        // thread applies it as it starts the job.
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_pauseRequested = true;
        if (m_jobStarted)
            if (vl_handle job = m_job.load())
                vlJobPause(job);
    }
    m_state = Paused;
    emit emitConvertState(Paused);
}

void QTLConverterManager::continueConvert()
{
    {
        // Only a job the export thread started is continued: starting it here would run it
        // before its range and render hook are set.
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_pauseRequested = false;
        if (m_jobStarted)
            if (vl_handle job = m_job.load())
                vlJobStart(job);
    }
    m_state = Running;
    emit emitConvertState(Running);
}

void QTLConverterManager::announceRunning()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        if (m_pauseRequested)
            return;
        // A run that already ended keeps its end state; its end signal follows this one.
        if (!m_runFinished)
            m_state = Running;
    }
    emit emitConvertState(Running);
}

bool QTLConverterManager::startJob(vl_handle job)
{
    std::lock_guard<std::mutex> lock(m_pauseLock);
    if (vlJobStart(job) == 0)
        return false;
    m_jobStarted = true;
    if (m_pauseRequested)
        vlJobPause(job);
    return true;
}

// ---- counting and items --------------------------------------------------------------------------

bool QTLConverterManager::exportsTrack(QTrackItemChunk *track) const
{
    return track && track->isVisibleKey() && !(m_info.singleFile && track->isMainTrack());
}

void QTLConverterManager::countClip(QMediaBlockChunk *clip, Counts &counts) const
{
    QBaseMediaSettings *s = m_info.trackMediaDelegate->mediaSettings(clip);
    if (!s)
        return;
    const int mask = s->settingMask();
    if (mask & (SettingMaskVideo | SettingMaskText))
        ++counts.video;
    if (mask & SettingMaskAudio)
        ++counts.audio;
}

bool QTLConverterManager::countTrack(QTrackItemChunk *track, Counts &counts)
{
    if (!exportsTrack(track))
        return true;
    // This thread only reads the timeline's lists: a non-const walk would detach (write) them while
    // the GUI thread reads them.
    for (QTreeNode *node : std::as_const(track->children())) {
        if (isCancelled())
            return false;
        QMediaBlockChunk *clip = convertedClipOf(node);
        if (!clip)
            continue;
        if (clip->mediaType() == TLMediaCombined) {
            if (!forInnerTree(clip, [&](QTrackItemChunk *root) { return countTree(root, counts); }))
                return false;
        } else {
            countClip(clip, counts);
        }
    }
    return true;
}

bool QTLConverterManager::countTree(QTrackItemChunk *root, Counts &counts)
{
    if (!root)
        return true;
    for (QTreeNode *node : std::as_const(root->children()))
        if (!countTrack(dynamic_cast<QTrackItemChunk *>(node), counts))
            return false;
    return true;
}

void QTLConverterManager::addClipToParameters(vl_handle set, QMediaBlockChunk *clip, Counts &index) const
{
    QBaseMediaSettings *s = clip ? m_info.trackMediaDelegate->mediaSettings(clip) : nullptr;
    if (!s)
        return;
    const int mask = s->settingMask();
    if (mask & (SettingMaskVideo | SettingMaskText)) {
        vlParamsBeginVideoItem(set, index.video++);
        vlParamsSetVideoItem(set, static_cast<vl_handle>(clip->videoObject()));
    }
    if (mask & SettingMaskAudio) {
        vlParamsBeginAudioItem(set, index.audio++);
        vlParamsSetAudioItem(set, static_cast<vl_handle>(clip->audioObject()));
    }
}

void QTLConverterManager::addMainPlayParameters(vl_handle set, QMediaBlockChunk *clip) const
{
    // The whole main-play record goes out through the same entries that apply it to the preview.
    QBaseMediaSettings *s = m_info.trackMediaDelegate->mediaSettings(clip);
    QMainPlaySettingData record;
    if (s && s->mainPlaySetting(record))
        s->applyMainPlayToEngine(set);
}

bool QTLConverterManager::addTree(vl_handle set, QTrackItemChunk *root, Counts &index, bool &rangeSet)
{
    if (!root)
        return true;
    for (QTreeNode *trackNode : std::as_const(root->children())) {
        if (isCancelled())
            return false;
        auto *track = dynamic_cast<QTrackItemChunk *>(trackNode);
        if (!track || !track->isVisibleKey())
            continue;
        if (m_info.singleFile && track->isMainTrack()) {
            // The single file's track adds no items: its clip gives the range and the main-play record.
            if (QMediaBlockChunk *clip = track->childCount() ? convertedClipOf(track->child(0)) : nullptr) {
                if (!rangeSet) {
                    m_rangeStart = clip->startTime();
                    m_rangeLength = clip->duration();
                    rangeSet = true;
                }
                addMainPlayParameters(set, clip);
            }
            continue;
        }
        for (QTreeNode *node : std::as_const(track->children())) {
            if (isCancelled())
                return false;
            QMediaBlockChunk *clip = convertedClipOf(node);
            if (!clip)
                continue;
            if (clip->mediaType() == TLMediaCombined) {
                if (!forInnerTree(clip, [&](QTrackItemChunk *inner) { return addTree(set, inner, index, rangeSet); }))
                    return false;
            } else {
                addClipToParameters(set, clip, index);
            }
        }
    }
    return true;
}

void QTLConverterManager::applyEncoderParameters(vl_handle set)
{
    const QTLEncoderParams &e = m_info.encoder;
    vlParamsSetFormatOption(set, e.videoOption);
    vlParamsSetVideoCodec(set, e.videoEncoder);
    vlParamsSetSize(set, e.width, e.height);
    if (e.frameRate100 != 0)
        vlParamsSetFrameRate(set, e.frameRate100, 100);
    else if (e.frameRateNum != 0)
        vlParamsSetFrameRate(set, e.frameRateNum, e.frameRateDen);
    if (e.videoQuality != -1 && e.videoQuality != 0)
        vlParamsSetVideoQuality(set, e.videoQuality);
    else if (e.videoBitRate != 0)
        vlParamsSetVideoBitRate(set, e.videoBitRate);
    vlParamsSetProfile(set, e.videoOption2);
    vlParamsSetFormatOption2(set, 1);
    vlParamsSetAudioCodec(set, e.audioEncoder);
    vlParamsSetSampleRate(set, e.sampleRate);
    vlParamsSetChannels(set, e.channels);
    vlParamsSetAudioValue(set, e.audioValue);
    if (e.audioQuality != -1 && e.audioQuality != 0)
        vlParamsSetAudioQuality(set, e.audioQuality);
    else if (e.audioBitRate != 0)
        vlParamsSetAudioBitRate(set, e.audioBitRate);
    vlParamsSetAudioOption(set, e.audioOption);
}

// ---- the engine's callbacks ----------------------------------------------------------------------

int QTLConverterManager::exportSourceDataRequest(void *user, int64_t a, int64_t)
{
    auto *self = static_cast<QTLConverterManager *>(user);
    if (!self)
        return 2;
    if (self->m_videoSource)
        feedBackgroundVideo(self->m_videoSource, self->m_info.format, a, self->m_length, false);
    if (self->m_audioSource)
        feedSilenceAudio(self->m_audioSource, self->m_info.format, a, self->m_length, false);
    return 2;
}

// The sound source asks again for each stretch the mix reads past its one-sample silence: only the silence is fed
// again, the background picture (held to the end) would cost a canvas-sized conversion each time.
int QTLConverterManager::exportSoundDataRequest(void *user, int64_t a, int64_t)
{
    auto *self = static_cast<QTLConverterManager *>(user);
    if (!self)
        return 2;
    if (self->m_audioSource)
        feedSilenceAudio(self->m_audioSource, self->m_info.format, a, self->m_length, false);
    return 2;
}

int QTLConverterManager::exportRenderHook(void *user, vl_handle node, void *reserved, vl_handle frame)
{
    return renderClipOverlay(user, node, reserved, frame);
}

// ---- the thread ----------------------------------------------------------------------------------

bool QTLConverterManager::pollJob(bool &cancelled)
{
    const vl_handle job = m_job.load();
    float last = 0.0f;
    while (vlJobIsFinished(job) != 1) {
        if (vlJobStopReached(job) == 1) {
            // Stopped on request, or failed: a failed job never finishes, so it ends the poll too.
            cancelled = isCancelled();
            return false;
        }
        if (vlJobIsPaused(job) == 1) {
            msleep(kPausedPollMs);
            continue;
        }
        const quint64 total = vlJobProgressTotal(job);
        if (total > 0) {
            const quint64 p = std::min<quint64>(kComplete, vlJobProgressDone(job) * kComplete / total);
            if (float(p) > last) {
                last = float(p);
                emit emitConvertProgress(int(p));
            }
        }
        msleep(kPollMs);
    }
    return true;
}

void QTLConverterManager::run()
{
    // "Running" is told on the GUI thread, where pause and continue tell theirs, and only if no pause
    // came first: a pause asked for just before or after this thread began stays the shown state.
    // By name: a functor would be made here and freed on the GUI thread, a hand-over inside Qt that
    // the thread sanitizer cannot see.
    QMetaObject::invokeMethod(this, "announceRunning", Qt::QueuedConnection);
    bool ok = true;
    bool cancelled = false;
    m_rangeStart = m_rangeLength = 0;
    const QByteArray output = m_info.outputPath.toUtf8();
    const QByteArray extra = m_info.extraText.toUtf8();
    const QByteArray playFile = m_info.playFilePath.toUtf8();
    const char *extraText = extra.isEmpty() ? nullptr : extra.constData();
    const char *playFileText = playFile.isEmpty() ? nullptr : playFile.constData();
    m_outputFolder = ::open(QFile::encodeName(QFileInfo(m_info.outputPath).absolutePath()).constData(),
                            O_PATH | O_DIRECTORY | O_CLOEXEC);

    vl_handle set = vlParamsCreate();
    if (!m_info.singleFile) {
        vlParamsSetFormatOption(set, m_info.format.frameRateFlag);
        vlParamsSetFormatOption2(set, m_info.format.padDropFlag);
        vlParamsSetFrameRate(set, m_info.format.frameRateNum, m_info.format.frameRateDen);
    }
    QTrackItemChunk *root = m_info.trackManager->root();
    QPresetMediaDelegate *presets = m_info.presetDelegate;
    const vl_handle job = m_job.load();
    if (!root) {
        ok = false;
    } else {
        Counts counts;
        if (presets) {
            presets->countFirstList(counts.video, counts.audio);
            presets->countSecondList(counts.video, counts.audio);
        }
        cancelled = !countTree(root, counts) || isCancelled();
        if (!cancelled) {
            vlParamsSetVideoCount(set, counts.video);
            vlParamsSetAudioCount(set, counts.audio);
            Counts index;
            bool rangeSet = false;
            if (presets)
                for (QMediaBlockChunk *item : std::as_const(presets->firstList()))
                    addClipToParameters(set, item, index);
            cancelled = !addTree(set, root, index, rangeSet);
            if (!cancelled && presets)
                for (QMediaBlockChunk *item : std::as_const(presets->secondList()))
                    addClipToParameters(set, item, index);
        }
        if (!cancelled) {
            if (!m_info.keepEncoderDefaults)
                applyEncoderParameters(set);
            m_info.encoder.frameRateNum = m_info.format.frameRateNum;
            m_info.encoder.frameRateDen = m_info.format.frameRateDen;
            if (m_info.hook)
                m_info.hook(set, m_info.hookArgument);
            // Work files of exports killed midway into this folder, that no running export holds.
            WholeFileWriter::removeOurTemporaries(QFileInfo(m_info.outputPath).absolutePath(), m_info.outputPath);
            if (m_info.singleFile) {
                ok = (m_info.alternativeSingleFile
                          ? vlJobOpenProtected(job, playFileText, output.constData(), extraText, set)
                          : vlJobOpenFile(job, playFileText, output.constData(), extraText, set))
                     != 0;
            } else {
                m_length = m_info.trackManager->playDuration();
                m_videoSource = vlSourceCreate(VL_SOURCE_VIDEO);
                setVideoFrameFormat(m_videoSource, m_info.format, m_length);
                vlSourceSetDataRequest(m_videoSource, &QTLConverterManager::exportSourceDataRequest, this);
                m_audioSource = vlSourceCreate(VL_SOURCE_AUDIO);
                setAudioFrameFormat(m_audioSource, m_info.format, m_length);
                vlSourceSetDataRequest(m_audioSource, &QTLConverterManager::exportSoundDataRequest, this);
                exportSourceDataRequest(this, 0, m_length);
                ok = vlJobOpenComposition(job, m_videoSource, m_audioSource, 0, output.constData(), extraText, set) != 0;
            }
            if (ok) {
                vlJobSetRenderHook(job, reinterpret_cast<void *>(&QTLConverterManager::exportRenderHook), nullptr);
                vlJobSetRange(job, m_rangeStart, m_rangeLength);
                ok = startJob(job);
            }
            if (ok)
                ok = pollJob(cancelled);
        }
    }
    finish(ok, cancelled, set);
}

void QTLConverterManager::finish(bool ok, bool cancelled, vl_handle set)
{
    // What the engine placed, learnt while its job is still held.
    char placedPath[4096];
    uint64_t placedDevice = 0, placedInode = 0;
    const vl_handle ended = m_job.load();
    const bool placed =
        ended && vlJobPlacedFile(ended, placedPath, sizeof placedPath, &placedDevice, &placedInode) == 1;
    if (!ok && !cancelled)
        if (vl_handle job = m_job.load())
            m_writeError = vlJobWriteError(job);
    // A cancelled job is ended and released by stopConvert once this thread has ended.
    if (!cancelled)
        if (vl_handle job = m_job.exchange(nullptr)) {
            vlJobEnd(job);
            vlJobRelease(job);
        }
    for (vl_handle *source : {&m_videoSource, &m_audioSource})
        if (*source) {
            vlSourceRelease(*source);
            *source = nullptr;
        }
    vlParamsRelease(set);
    const int state = cancelled ? Cancelled : ok ? Done : Failed;
    // The engine finishes the file in its folder wherever that went meanwhile: the user is told the place it has now.
    QString finished = QFileInfo(m_info.outputPath).absoluteFilePath();
    if (m_outputFolder >= 0) {
        // Moved only when the path asked for no longer leads to the folder held: a folder reached through a link
        // or "..", whose real path differs, is still where the user chose it.
        struct stat held {}, asked {};
        const bool moved =
            ::fstat(m_outputFolder, &held) != 0
            || ::stat(QFile::encodeName(QFileInfo(m_info.outputPath).absolutePath()).constData(), &asked) != 0
            || held.st_dev != asked.st_dev || held.st_ino != asked.st_ino;
        char now[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_outputFolder);
        const ssize_t n = moved ? ::readlink(link.constData(), now, sizeof now - 1) : -1;
        const QString folderNow = n > 0 ? QFile::decodeName(QByteArray(now, int(n))) : QString();
        if (folderNow.startsWith(QLatin1Char('/')) && QFileInfo(folderNow).isDir())
            finished = QDir(folderNow).filePath(QFileInfo(m_info.outputPath).fileName());
        ::close(m_outputFolder);
        m_outputFolder = -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_runFinished = true;
        m_state = state;
        m_finishedPath = finished;
        m_placed = placed;
        m_placedPath = placed ? std::string(placedPath) : std::string();
        m_placedDevice = placedDevice;
        m_placedInode = placedInode;
    }
    m_info.trackManager->release();
    m_info.trackMediaDelegate->release();
    if (m_info.presetDelegate)
        m_info.presetDelegate->release();
    emit emitConvertProgress(kComplete);
    emit emitConvertState(state);
    m_runEnded.store(true, std::memory_order_release);
}
