/*
 * Exports a recording through a media engine job, watched by a worker thread that reports progress
 * through a callback. startConvert turns the configuration into engine parameters; a synchronous
 * start also opens and starts the job itself, while an asynchronous one leaves that to
 * deferredStart, which first copies the chapters. Both paths end in monitor, which polls the job
 * until it finishes, fails or is stopped, and then tags the finished file. The handles and the
 * identity of the placed file are shared between threads under m_handleMutex, and m_cancel tells
 * the worker to end. stopConvert joins the worker before it releases what is left.
 */
#include "recorder/capture/CAVConverter.h"

#include "platform/system/TemporaryFile.h"
#include "platform/system/WholeFileWriter.h"
#include "recorder/settings/store/RecordConfig.h"
#include "recorder/playback/EditJobRoutines.h"
#include "recorder/playback/GMInfoManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

// The copy comes from strdup, so it must be given back with std::free and not with delete.
char *duplicate(const char *text)
{
    return text ? strdup(text) : nullptr;
}

// A font family as the engine takes it: without the "@" of a vertical face.
QByteArray engineFamily(const QString &family)
{
    return (family.startsWith(QLatin1Char('@')) ? family.mid(1) : family).toUtf8();
}

// True for 90, 270 and -90, false for 0, 180 and 360. The remainder keeps the sign of the angle,
// hence the test against 0 and not against 90.
bool rotatedSideways(int degrees)
{
    return degrees % 180 != 0;
}

} // namespace

// The caller owns the new converter.
IAVConverter *createConverter()
{
    return new CAVConverter;
}

// Frees the engine's handles while the converter object lives on. The cast makes it a no-op for
// null or another kind of converter.
void releaseConverterHandles(IAVConverter *converter)
{
    if (auto *av = dynamic_cast<CAVConverter *>(converter))
        av->releaseHandles();
}

CAVConverter::CAVConverter() = default;

// The worker runs this class's run() and uses its members, so it has to be stopped before any of
// them is freed. The two paths are freed here because releaseHandles leaves them.
CAVConverter::~CAVConverter()
{
    stopConvert();
    releaseHandles();
    std::free(m_input);
    std::free(m_output);
}

// Each pointer is cleared after its release, so a second call finds nothing to do and the
// destructor may follow an explicit call.
void CAVConverter::releaseHandles()
{
    if (isRunning())
        stopConvert();
    for (const TrackEntry &track : qAsConst(m_tracks)) {
        if (track.source)
            vlSourceRelease(track.source);
    }
    m_tracks.clear();
    releaseConverter();
    if (m_merger) {
        vlMergerRelease(m_merger);
        m_merger = nullptr;
    }
    releaseEncoderSettings();
    delete m_config;
    m_config = nullptr;
}

// The handle is taken out under the lock and ended outside it. Worker and stopConvert may both get
// here: whoever finds it non-null releases it, the other sees null, and the mutex is not held
// while the job winds down.
void CAVConverter::releaseConverter()
{
    vl_handle job;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        job = m_converter;
        m_converter = nullptr;
    }
    if (job) {
        vlJobEnd(job);
        vlJobRelease(job);
    }
}

void CAVConverter::releaseEncoderSettings()
{
    vl_handle enc;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        enc = m_enc;
        m_enc = nullptr;
    }
    if (enc)
        vlParamsRelease(enc);
}

// Runs on the worker thread, so a callback that touches widgets has to pass its news on to the GUI
// thread.
void CAVConverter::report(int progress, int state)
{
    if (m_convertCallback)
        m_convertCallback(progress, m_userData, state);
}

// For a synchronous start the result tells whether the job was opened and started. For an
// asynchronous one true only means that the worker was launched; a failure to open arrives later
// as ConvertFailed through the callback.
bool CAVConverter::startConvert(const char *input, const char *output, RecordConfig *config, void *userData,
                                ConvertCallback callback, bool async)
{
    if (!config || !input || !output)
        return false;
    stopConvert(); // one job at a time: a previous one ends before this one takes the handles
    m_async = async;
    vl_handle job = config->streamCopy ? vlJobCreateCopy() : vlJobCreate(-1);
    if (!job)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        m_converter = job;
    }
    m_userData = userData;
    m_convertCallback = callback;

    vl_handle enc = vlParamsCreate();
    if (enc) {
        applyConfig(enc, *config);
        applyAudioBlockToJob(enc, config->editConfig.audio);
        writeTagsToJob(enc, config->editConfig.audioTag);
        std::printf("video: 0x%0x, %u*%u, %u fps, %u kbps %u\nAudio: 0x%0x, %u Hz, %u bps, %u\n",
                    unsigned(config->videoCodec), unsigned(config->width), unsigned(config->height),
                    unsigned(config->frameRateNum), unsigned(config->videoBitRate), unsigned(config->videoQuality),
                    unsigned(config->audioCodec), unsigned(config->sampleRate), unsigned(config->audioBitRate),
                    unsigned(config->channels));
        std::fflush(stdout);
    }
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        m_enc = enc;
    }
    delete m_config;
    // The worker goes on reading the configuration and both paths after this function has
    // returned, so it works on copies.
    m_config = new RecordConfig(*config);
    std::free(m_input);
    std::free(m_output);
    m_input = duplicate(input);
    m_output = duplicate(output);
    // Must be asked before the engine opens the output; removeStoppedOutput uses the answer to
    // decide whether a cancelled export may be deleted.
    m_outputExisted = QFile::exists(QString::fromUtf8(output));
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        // Forgets the file of the previous export, so finishedPath stays empty until this one has
        // placed its own.
        m_placed = false;
        m_placedPath.clear();
    }
    // The stopConvert call above may have left the flag set, and the new worker would cancel
    // itself at once.
    m_cancel = false;
    // Work files of exports killed midway into this folder, that no running export holds.
    WholeFileWriter::removeOurTemporaries(QFileInfo(QString::fromUtf8(output)).absolutePath(), QString::fromUtf8(output));

    // The job exists but is neither opened nor started yet; deferredStart does both on the worker.
    if (async) {
        m_merging = false;
        start();
        return true;
    }

    const char *format = m_config->formatName ? m_config->formatName : "";
    int r = m_config->protectedSource ? vlJobOpenProtected(job, m_input, m_output, format, enc)
                                      : vlJobOpenFile(job, m_input, m_output, format, enc);
    if (r == 1) {
        vlJobSetRange(job, m_config->trimStart, m_config->trimLength);
        r = vlJobStart(job);
        std::printf("StartConvert------+++ %d\n", r);
        std::fflush(stdout);
        if (r == 1) {
            m_merging = false;
            start();
        }
    }
    releaseEncoderSettings();
    m_cancel = false;
    if (r != 1)
        releaseConverter(); // nothing was started: nothing for a stop to wait for
    return r == 1;
}

void CAVConverter::run()
{
    if (m_async)
        deferredStart();
    else
        monitor(0.0);
}

// Prepares and starts the job on the worker, then goes on as monitor. The callback sees
// ConvertPreparing first, then either progress or one closing state.
void CAVConverter::deferredStart()
{
    report(1, ConvertPreparing);
    // While this is set, stopConvert interrupts the reading of the source instead of stopping the
    // job, which has not been opened yet.
    m_chapterPhase = true;
    QElapsedTimer timer;
    timer.start();
    vl_handle enc;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        enc = m_enc;
    }
    // Chapters are added to the parameter object, so this has to come before the open call that
    // receives it.
    copyChapters(enc);
    m_chapterPhase = false;

    vl_handle job = m_converter;
    int r = 1;
    if (!m_cancel) {
        const char *format = m_config->formatName ? m_config->formatName : "";
        r = m_config->protectedSource ? vlJobOpenProtected(job, m_input, m_output, format, enc)
                                      : vlJobOpenFile(job, m_input, m_output, format, enc);
    }
    // The chapter phase takes up to a fifth of the progress bar.
    const double base = std::min(timer.elapsed() / 4000.0, 20.0);
    // A stop during the chapter phase skips the opening and leaves r at 1; this turns it into 0,
    // so the job is not started.
    if (m_cancel)
        r = 0;
    // The open call is the last to use the parameters, so they go before the job starts, whatever
    // the result.
    releaseEncoderSettings();
    if (r == 1) {
        vlJobSetRange(job, m_config->trimStart, m_config->trimLength);
        r = vlJobStart(job);
    }
    if (r != 1) {
        if (!m_cancel) {
            report(0, ConvertFailed);
            // A failed job is released here. A cancelled one is left to stopConvert, which may
            // still be using the handle and releases it after joining.
            releaseConverter();
        } else {
            removeStoppedOutput();
            report(100, ConvertCancelled);
        }
        finishJob();
        return;
    }
    monitor(base);
}

// Base is the progress already used up by the preparation, 0 for a synchronous start.
void CAVConverter::monitor(double base)
{
    vl_handle job = m_converter;
    // No real progress value is -1, so the first one is reported even when it is 0.
    int last = -1;
    bool stopSent = false;
    while (vlJobIsFinished(job) != 1) {
        // A job that stopped or failed never finishes: end on either instead of polling for ever.
        if (vlJobStopReached(job) == 1) {
            if (m_cancel) {
                learnPlacedFile(job);
                removeStoppedOutput();
                report(0, ConvertCancelled); // stopConvert releases the job after joining
                return;
            }
            report(0, ConvertFailed);
            releaseConverter();
            finishJob();
            return;
        }
        // Either way of asking for a stop ends up in m_cancel, so the exit above reports a cancel
        // and not a failure. The engine is told once, and polling goes on until it confirms that
        // the stop was reached.
        if ((m_cancel || isStopEventSet()) && !stopSent) {
            m_cancel = true;
            vlJobStop(job);
            stopSent = true;
        }
        if (m_convertCallback) {
            // Entry 938 is the work done, entry 332 the total.
            const uint64_t done = vlJobProgressDone(job);
            const uint64_t total = vlJobProgressTotal(job);
            int p = 0;
            // Spreads the job's work over what base leaves: with base 20 and a quarter done, 20 +
            // 80 * 0.25 = 40. While the total is still 0 the value is 0.
            if (total > 0)
                p = std::min(100, int(base + (100.0 - base) * double(done) / double(total)));
            if (p != last) {
                report(p, ConvertProgress);
                last = p;
            }
        }
        waitForStopEvent(100);
    }
    // The order matters: the job can name its file only while it exists, and it is ended before
    // the tags are written into that file. The finish is reported once the tags are in, and
    // finishJob comes last because it drops the configuration and the callback used before it.
    learnPlacedFile(job);
    releaseConverter();
    writeTags();
    report(100, ConvertFinished);
    finishJob();
}

// Keeps the device and inode beside the path, so that later steps can tell the exported file from
// another one that has taken its name. When the engine names no file, the path is emptied.
void CAVConverter::learnPlacedFile(vl_handle job)
{
    char path[4096];
    uint64_t device = 0, inode = 0;
    const bool placed = job && vlJobPlacedFile(job, path, sizeof path, &device, &inode) == 1;
    std::lock_guard<std::mutex> lock(m_handleMutex);
    m_placed = placed;
    m_placedPath = placed ? std::string(path) : std::string();
    m_placedDevice = device;
    m_placedInode = inode;
}

// Empty until an export has placed its file, and again after that file was removed or a new export
// began. The text is copied under the lock, so other threads may ask while the worker runs.
std::string CAVConverter::finishedPath() const
{
    std::lock_guard<std::mutex> lock(m_handleMutex);
    return m_placed ? m_placedPath : std::string();
}

// Removal depends on the recorded device and inode as well as the path. The flag is cleared only
// on success, so a file that stayed is still named by finishedPath.
void CAVConverter::removePlacedOutput()
{
    std::lock_guard<std::mutex> lock(m_handleMutex);
    if (m_placed && temporaries::removeIfStill(m_placedPath, m_placedDevice, m_placedInode))
        m_placed = false;
}

// Where a file lay at the output path before the start, nothing is deleted; only an export under a
// new name is removed on cancel.
void CAVConverter::removeStoppedOutput()
{
    if (!m_outputExisted)
        removePlacedOutput();
}

// The worker's own clean-up after a finished or failed job. The placed path is kept, so
// finishedPath still answers afterwards.
void CAVConverter::finishJob()
{
    m_userData = nullptr;
    m_convertCallback = nullptr;
    delete m_config;
    m_config = nullptr;
    std::free(m_input);
    std::free(m_output);
    m_input = nullptr;
    m_output = nullptr;
}

// Waits for the worker to end, so it must be called from another thread and not from the convert
// callback. With no job and no running worker it returns at once.
void CAVConverter::stopConvert()
{
    vl_handle job;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        job = m_converter;
    }
    if (!job && !isRunning())
        return;
    m_cancel = true;
    if (m_chapterPhase) {
        // The abort switch takes no handle and so holds for the whole engine; it is lowered again
        // once the probe is closed, or later calls would be aborted too.
        vlEngineSetAbort(1);
        {
            // copyChapters clears m_probe under this lock before it releases the probe, so the
            // handle closed here still exists.
            std::lock_guard<std::mutex> lock(m_handleMutex);
            if (m_probe)
                vlInfoClose(m_probe);
        }
        vlEngineSetAbort(0);
    } else if (job && vlJobStop(job) == 0) {
        std::printf("stop convert failed! \r\n");
        std::fflush(stdout);
    }
    // The worker reports the end itself; once it is gone no callback can follow.
    stopAndWait();
    releaseEncoderSettings();
    releaseConverter();
    m_userData = nullptr;
    m_convertCallback = nullptr;
}

// Adds the chapters that overlap the trimmed range, moved to the range's start and scaled by the
// speed. Without a probe, or when the source does not open, the export simply gets no chapters.
void CAVConverter::copyChapters(vl_handle enc)
{
    vl_handle probe = vlInfoCreate(-1);
    if (!probe)
        return;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        m_probe = probe;
    }
    int opened;
    if (m_config->protectedSource) {
        opened = vlInfoOpenProtected(probe, m_input);
        vlInfoSelectItem(probe, m_config->source.values[0]);
    } else {
        opened = vlInfoOpenFile(probe, m_input);
    }
    if (opened == 1 && !m_cancel && enc) {
        // Speed is a percentage. A stream copy keeps the original timing, hence 100, and the lower
        // bound of 1 keeps the divisions below from dividing by zero.
        const int64_t speed = m_config->streamCopy ? 100 : std::max(1, m_config->speed);
        const int64_t s = m_config->trimStart;
        // A trim length of 0 means no end: chapters are then cut only at the start, and e is not
        // used.
        const bool hasEnd = m_config->trimLength != 0;
        const int64_t e = s + m_config->trimLength;
        const int count = vlInfoChapterCount(probe);
        for (int i = 0; i < count; ++i) {
            int64_t start = vlInfoChapterStart(probe, i);
            int64_t end = start + vlInfoChapterDuration(probe, i);
            const char *title = vlInfoChapterTitle(probe, i);
            const QByteArray name = (title && *title) ? QByteArray(title) : QStringLiteral("Chapter %1").arg(i + 1).toUtf8();
            if (end < s || (hasEnd && start > e))
                continue;
            start = std::max(start, s);
            if (hasEnd)
                end = std::min(end, e);
            // A chapter that only touches the range, ending exactly at s or starting exactly at e,
            // passes the test above and is dropped here because nothing of it remains.
            if (end <= start)
                continue;
            // With a trim start of 10000, a length of 20000 and speed 200, a chapter from 5000 to
            // 15000 is cut to 10000 to 15000 and written with start 0 and duration 2500.
            vlParamsAddChapter(enc, (start - s) * 100 / speed, (end - start) * 100 / speed, name.constData());
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        m_probe = nullptr;
    }
    vlInfoClose(probe);
    vlInfoRelease(probe);
}

void CAVConverter::writeTags()
{
    // Into the file the engine placed, wherever its folder went: never into what now lies at the path asked for.
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_handleMutex);
        struct stat now;
        // lstat looks at the entry itself and does not follow a link, so a link put in the file's
        // place has another inode and gets no tags.
        if (m_placed && ::lstat(m_placedPath.c_str(), &now) == 0 && (unsigned long long)now.st_dev == m_placedDevice
            && (unsigned long long)now.st_ino == m_placedInode)
            path = m_placedPath;
    }
    if (!m_config || path.empty())
        return;
    GMInfoManager::writeTags(m_config->tags, QString::fromStdString(path));
}

// A stream copy takes nothing but the tags, as pictures and sound are not encoded again.
void CAVConverter::applyConfig(vl_handle enc, const RecordConfig &c)
{
    if (!c.streamCopy) {
        vlParamsSetVideoCodec(enc, c.videoCodec);
        vlParamsSetAudioCodec(enc, c.audioCodec);
        if (c.videoCodec == VL_CODEC_H264) {
            vlParamsSetProfileFamily(enc, 2);
            vlParamsSetProfile(enc, 66);
        } else if (c.videoCodec == VL_CODEC_H265) {
            vlParamsSetProfileFamily(enc, 2);
            vlParamsSetProfile(enc, 1);
        }
        if (c.audioCodec == VL_CODEC_AAC)
            vlParamsSetAudioEncoderName(enc, "aac");

        if (c.width > 0 && c.height > 0)
            vlParamsSetSize(enc, c.width, c.height);
        // The rate in hundredths goes first: 2997 becomes 2997/100, or 29.97 frames per second.
        // The fraction is used only when that is 0.
        if (c.frameRate100 > 0)
            vlParamsSetFrameRate(enc, c.frameRate100, 100);
        else if (c.frameRateNum > 0)
            vlParamsSetFrameRate(enc, c.frameRateNum, c.frameRateDen);
        // The configuration counts in thousands of bits: 4000 is passed on as 4000000. With 0 the
        // engine's own rate stays.
        if (c.videoBitRate > 0)
            vlParamsSetVideoBitRate(enc, c.videoBitRate * 1000);
        vlParamsSetChannels(enc, c.channels ? c.channels : 2);
        vlParamsSetSampleRate(enc, c.sampleRate ? c.sampleRate : 44100);
        if (c.audioBitRate > 0)
            vlParamsSetAudioBitRate(enc, c.audioBitRate * 1000);

        vlParamsSetVolume(enc, c.volume);
        vlParamsSetSpeed(enc, c.speed);
        vlParamsSetSpeedValue(enc, c.speed);
        vlParamsSetThirdLevel(enc, c.thirdLevel);
        vlParamsSetLevelsDone(enc, 1);

        // A picture turned by 90 or 270 degrees swaps its sides: a 1920 by 1080 source is
        // announced as 1080 by 1920.
        if (c.pictureMode == 2 && rotatedSideways(c.rotation))
            vlParamsSetInputSize(enc, c.sourceHeight, c.sourceWidth);
        else
            vlParamsSetInputSize(enc, c.sourceWidth, c.sourceHeight);
        vlParamsSetRotation(enc, c.rotation);
        vlParamsSetFlip(enc, c.flip);
        if (c.rectBOn && c.cropMode == 1 && c.pictureMode != 2) {
            // Replaces the input size set above with the output size, its sides swapped for a
            // sideways turn.
            if (rotatedSideways(c.rotation))
                vlParamsSetInputSize(enc, c.height, c.width);
            else
                vlParamsSetInputSize(enc, c.width, c.height);
            vlParamsSetBackground(enc, 0, uint32_t(c.backgroundColor));
            vlParamsSetRect(enc, c.rectB[0], c.rectB[1], c.rectB[2], c.rectB[3]);
        } else {
            vlParamsSetBackground(enc, c.pictureMode == 2 ? 0 : c.rectBOn, uint32_t(c.backgroundColor));
            vlParamsSetRect(enc, c.rectA[0], c.rectA[1], c.rectA[2], c.rectA[3]);
        }

        vlParamsSetLevel1(enc, c.levels[0]);
        vlParamsSetLevel2(enc, c.levels[1]);
        vlParamsSetLevel3(enc, c.levels[2]);
        vlParamsSetLevel4(enc, c.levels[3]);
        vlParamsSetLevel5(enc, c.levels[4]);

        vlParamsSetSourceValue1(enc, c.source.values[0]);
        vlParamsSetSourceValue2(enc, c.source.values[1]);
        const int count = c.source.values[2];
        const int index = c.source.values[3];
        // With a count of 3, an index of 3 or more passes 2 as the last one, index 2 marks the
        // current one, and a lower index hands over the path.
        if (count <= index)
            vlParamsSetSourceLast(enc, count - 1);
        else if (count == index + 1)
            vlParamsSetSourceCurrent(enc, 1);
        else
            vlParamsSetSourcePath(enc, c.source.path.toUtf8().constData());

        const RecordTextBlock &t = c.textBlock;
        vlParamsSetTextValue1(enc, t.values[0]);
        vlParamsSetTextValues23(enc, t.values[1], t.values[2]);
        // Widened before the multiplication, so a large value does not overflow an int.
        vlParamsSetTextValue4(enc, int64_t(t.values[3]) * 1000);
        vlParamsSetTextFamily(enc, engineFamily(t.fontFamily).constData());
        vlParamsSetTextStyle5(enc, t.style[1]);
        vlParamsSetTextStyle6(enc, t.style[2]);
        vlParamsSetTextStyle7(enc, t.style[3]);
        vlParamsSetTextStyle8(enc, t.style[4]);
        vlParamsSetTextStyle1(enc, t.style[0]);
        vlParamsSetTextStyle9(enc, t.style[5]);
        vlParamsSetTextStyle10(enc, t.style[6]);
        vlParamsSetTextStyle11(enc, t.style[7]);
        // Stored in thousandths: 500 becomes 0.5. The positions of both watermarks are scaled the
        // same way.
        vlParamsSetTextStyle12(enc, t.style[8] / 1000.0);
        vlParamsSetTextStyle13(enc, t.style[9] / 1000.0);

        const WatermarkItem &m = c.textWatermark;
        // An empty text means no text watermark, and none of its settings are passed; the image
        // watermark depends on its path in the same way.
        if (!m.text.isEmpty()) {
            vlParamsSetMarkText(enc, m.text.toUtf8().constData());
            vlParamsSetMarkAlpha(enc, m.alpha);
            vlParamsSetMarkScale(enc, m.scaleX, m.scaleY);
            vlParamsSetMarkPosition(enc, m.posX / 1000.0, m.posY / 1000.0);
            vlParamsSetMarkFlag(enc, m.enabled);
            vlParamsSetMarkFont(enc, engineFamily(m.fontFamily).constData());
            vlParamsSetMarkFontSize(enc, m.fontSize);
            vlParamsSetMarkValue(enc, 634, m.bold);
            vlParamsSetMarkValue(enc, 426, m.italic);
            vlParamsSetMarkValue(enc, 1240, m.underline);
            vlParamsSetMarkValue(enc, 1008, m.strikeOut);
            vlParamsSetMarkValue(enc, 1233, m.shadow);
            vlParamsSetMarkValue(enc, 1039, m.backgroundColor);
            vlParamsSetMarkColor(enc, uint32_t(m.color));
            vlParamsSetMarkValue(enc, 798, m.outline / 1000.0);
            vlParamsSetMarkWeight(enc, m.weight / 1000.0);
        }
        const WaterMarkInfo &image = c.imageWatermark;
        if (!image.imagePath.isEmpty()) {
            vlParamsSetImagePath(enc, image.imagePath.constData());
            vlParamsSetImageOn(enc, 1);
            vlParamsSetImageAngle(enc, image.angle);
            vlParamsSetImageAlpha(enc, image.alpha);
            vlParamsSetImageScale(enc, int(image.scaleX), int(image.scaleY));
            vlParamsSetImagePosition(enc, image.posX / 1000.0, image.posY / 1000.0);
        }
    }
    // Stands outside the branch, so a stream copy carries the tags as well.
    writeTagsToJob(enc, c.tags);
}

bool CAVConverter::openMerger(const char *, RecordConfig *)
{
    return false;
}

bool CAVConverter::startMerge(const char *, RecordConfig *, void *, ConvertCallback)
{
    return false;
}

void CAVConverter::stopMerge(bool) {}

bool CAVConverter::muxTracks(const char *, RecordConfig *, void *, MuxProgressCallback, MuxTrackCallback)
{
    return false;
}

void CAVConverter::addTrack(int trackId, int kind, int, TrackParams *)
{
    m_tracks.append({trackId, kind, nullptr});
    ++m_trackCount;
}

int CAVConverter::addTrackOfKind(int kind, int formatTag, TrackParams *params)
{
    addTrack(kind, kind, formatTag, params);
    return kind;
}

bool CAVConverter::writeSample(int, TrackSample *)
{
    return false;
}

void CAVConverter::finishTracks() {}
