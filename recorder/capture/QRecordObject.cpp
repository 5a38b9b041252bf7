/*
 * Runs a recording from start to finished file: it turns the current output format and record area
 * into engine settings, opens the engine recorder on the output, and starts the sound, camera and
 * timers that feed it. prepareCapture may bind the capturer beforehand; startRecord binds it
 * again, then pauseRecord and continueRecord stop and restart the feeding, and stop ends it. While
 * the recorder is open, followOutputFile watches the file itself rather than its path, so
 * m_outputPath can change during a recording. After the recorder closes, finishRecordFile judges
 * the file once, guarded by m_finishPending, and adds it to the history if it plays.
 */
#include "recorder/capture/QRecordObject.h"

#include "player/MediaStreamHelpers.h"
#include "recorder/app/common/HistoryRecord.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/RecordConfig.h"
#include "recorder/capture/QRecordSoundSources.h"
#include "recorder/capture/audio/QRecordAudioObject.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/capture/devices/QWindowEnumerator.h"
#include "recorder/capture/screen/QAutoCapturer.h"
#include "recorder/capture/screen/QCursorEffectPainter.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/watermark/QWatermarkPainter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QTimerEvent>

#include <cerrno>

namespace {

// The watermark editor's preview, which the watermark's sizes refer to.
const QRect WatermarkPreviewRect(0, 0, 530, 309);
const int WaveIntervalMs = 50;
// Paces both the time timer and the follow timer. followOutputFile counts the follow ticks and
// syncs on each tenth one, so a change here also changes how often a copy reaches the disk.
const int TimeIntervalMs = 100;

// Factor from the record area's units to device pixels; 1.0 when there is no application object to
// ask.
qreal pixelRatio()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// Compares the whole name without regard to case: "avi" matches, a name that merely contains it
// does not.
bool isLegacyContainer(const QString &name)
{
    for (const char *legacy : {"AVI", "mpegts", "MPEG1VIDEO"}) {
        if (name.compare(QLatin1String(legacy), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Container headers and a few packets at most: nobody could get a recording back from that.
constexpr qint64 kNothingWorthKeepingBytes = 64 * 1024;

// Whether the engine opens the file (packed or not) with sound or picture and a length; the picture's size
// goes to size (0 x 0 for sound only).
bool holdsPlayableMedia(const QString &path, QSize *size = nullptr)
{
    vl_handle info = vlInfoCreate(-1);
    if (!info)
        return false;
    // The length is asked for only when the open succeeded. A file that opens with a length of
    // zero counts as not playable, and size is then left as the caller set it.
    const bool playable = vlInfoOpenProtected(info, path.toUtf8().constData()) != 0 && vlInfoDuration(info) > 0;
    if (playable && size)
        *size = QSize(qMax(0, vlInfoWidth(info)), qMax(0, vlInfoHeight(info)));
    // Reached whether or not the file opened, so the handle is given back on both paths.
    vlInfoClose(info);
    vlInfoRelease(info);
    return playable;
}

QDateTime creationTimeOf(const QFileInfo &file)
{
    // Not every file system records a birth time; the last change is the closest thing then.
    const QDateTime born = file.birthTime();
    return born.isValid() ? born : file.lastModified();
}

} // namespace

QRecordObject::QRecordObject(QObject *parent) : QObject(parent)
{
    // One recorder serves all recordings of this object. It may be null: startRecord then refuses,
    // and pause, continue and stop test for it.
    m_recorder = vlRecorderCreate(-1);

    m_sound = new QRecordSoundSources(this);
    connect(m_sound, &QRecordSoundSources::emitAudioRecordFail, this, &QRecordObject::emitAudioRecordFail);
    connect(m_sound, &QRecordSoundSources::emitAudioRecordBack, this, &QRecordObject::emitAudioRecordBack);
    connect(m_sound, &QRecordSoundSources::emitAudioVolume, this, &QRecordObject::emitAudioVolume);

    m_watermarkPainter = new QWatermarkPainter(this);
    m_capturer = new QAutoCapturer(this);
    // Each picture is drawn on, pushed (the engine reads the colour channels only) and saved within its tick.
    m_capturer->setOpaquePixels(false);
    m_windowEnumerator = new QWindowEnumerator(this);
    m_camera = new QRecordCameraObject(this);
    // The camera draws with the same painter as the screen modes, so the scale and items
    // startRecord sets on it hold for both.
    m_camera->setWatermarkPainter(m_watermarkPainter);
    // Has no QObject parent, unlike the objects above, so the destructor must delete it.
    m_cursorEffects = new QCursorEffectPainter;
}

QRecordObject::~QRecordObject()
{
    // Must come before the recorder is destroyed, because the sound threads and the camera push
    // into it. A recording still running is finished here as usual, history item included; the
    // child objects stop uses are still alive, as QObject deletes them only after this body.
    stop();
    if (m_recorder)
        vlRecorderDestroy(m_recorder);
    m_recorder = nullptr;
    delete m_cursorEffects;
    // The sources' threads have ended with stop; the webcam source waits for its camera command itself.
}

void QRecordObject::setCaptureWindowLists(const QList<qint64> &exclude, const QList<qint64> &keep)
{
    m_excludeWindows = exclude;
    m_keepWindows = keep;
}

QSize QRecordObject::recordedSize() const
{
    const OutputFormatInfo *format = currentOutputFormat();
    if (!format || format->audioOnly)
        return QSize(0, 0);
    QSize size = m_recordMode == WebcamMode ? m_camera->currentSettings().resolution()
                                            : QRecordAreaInfo::getInstance()->areaSize();
    // Width and height are replaced independently: a format with width 1280 and height 0 over a
    // 1920 x 1080 area gives 1280 x 1080.
    if (format->width)
        size.setWidth(format->width);
    if (format->height)
        size.setHeight(format->height);
    return size;
}

QString QRecordObject::durationText(quint64 microseconds)
{
    // Fractions of a second are cut off, not rounded: 3,723,900,000 µs is 3723 s, shown as
    // 01:02:03.
    const quint64 seconds = microseconds / 1000000;
    // QTime holds times within one day only, so 86400 s and more have no text.
    if (seconds >= 24 * 3600)
        return QString();
    return QTime(int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60)).toString(QStringLiteral("hh:mm:ss"));
}

// Needs a current output format, which is used here without a test; startRecord checks for one
// before it calls this.
void QRecordObject::fillRecordConfig(RecordConfig &config) const
{
    const OutputFormatInfo *format = currentOutputFormat();
    config.setFormatName(format->muxer.toLower().toUtf8().constData());
    config.videoCodec = format->audioOnly ? -1 : format->videoCodecId;
    const QSize recorded = recordedSize();
    config.width = recorded.width();
    config.height = recorded.height();
    // A rate in hundredths (2997 for 29.97) would take precedence in startRecord and
    // applyEncoderSettings; zero leaves the choice to the numerator and denominator below.
    config.frameRate100 = 0;
    config.legacyContainer = isLegacyContainer(format->muxer) ? 1 : 0;
    config.frameRateNum = format->frameRateNum;
    config.frameRateDen = format->frameRateDen;
    // A numerator of 0 means the format names no rate. The webcam's own rate fills in; in the
    // other modes it stays 0 and the encoder is given no rate.
    if (config.frameRateNum == 0 && m_recordMode == WebcamMode) {
        config.frameRateNum = m_camera->currentSettings().frameRate();
        config.frameRateDen = 1;
    }
    config.videoBitRate = format->videoBitRate;
    config.videoQuality = format->quality;
    config.qualityCopy = format->quality;
    config.audioCodec = format->audioCodecId;
    config.sampleRate = format->sampleRate;
    config.channels = format->channels;
    config.audioBitRate = format->audioBitRate;
    // Caps OGG sound at 160 for sample rates below 32000: 22050 Hz at 192 becomes 160, while 44100
    // Hz keeps 192.
    if (format->audioEncoder == QLatin1String("OGG") && format->sampleRate <= 31999 && format->audioBitRate > 160)
        config.audioBitRate = 160;
    config.overlayData = nullptr;
    config.overlaySize = 0;
    config.overlayOption = 0;
    qDebug() << "------format:" << format->muxer;
}

void QRecordObject::applyEncoderSettings(vl_handle settings, const RecordConfig &config) const
{
    // A codec of -1 leaves that stream out. A recording started without video therefore gets none,
    // even when the format names a video codec.
    vlParamsSetVideoCodec(settings, m_hasVideo ? config.videoCodec : -1);
    vlParamsSetAudioCodec(settings, m_hasAudio ? config.audioCodec : -1);
    if (config.videoCodec == VL_CODEC_H264) {
        vlParamsSetProfileFamily(settings, 2);
        vlParamsSetProfile(settings, 66); // Baseline
    } else if (config.videoCodec == VL_CODEC_H265) {
        vlParamsSetProfileFamily(settings, 2);
        vlParamsSetProfile(settings, 1); // Main
    }
    vlParamsSetSize(settings, config.width, config.height);
    if (config.frameRate100 > 0)
        vlParamsSetFrameRate(settings, config.frameRate100, 100);
    else if (config.frameRateNum > 0)
        vlParamsSetFrameRate(settings, config.frameRateNum, config.frameRateDen);
    qDebug() << "VideoQuality---------------------->:" << config.videoQuality;
    // A quality other than -1 wins and the bit rate is then not used. The format's bit rates are
    // in thousands, so 4000 is passed on as 4,000,000.
    if (config.videoQuality != -1)
        vlParamsSetVideoQuality(settings, config.videoQuality);
    else if (config.videoBitRate > 0)
        vlParamsSetVideoBitRate(settings, config.videoBitRate * 1000);
    // Formats that leave channels or sample rate at zero get stereo at 44100 Hz.
    vlParamsSetChannels(settings, config.channels > 0 ? config.channels : 2);
    vlParamsSetSampleRate(settings, config.sampleRate > 0 ? config.sampleRate : 44100);
    if (config.audioBitRate > 0)
        vlParamsSetAudioBitRate(settings, config.audioBitRate * 1000);
    vlParamsSetVideoCount(settings, 2);
    if (m_recordMode == WebcamMode && RecorderSettings::getInstance()->webcam->shape == 1)
        setRoundCameraMask(settings);
}

void QRecordObject::setRoundCameraMask(vl_handle settings) const
{
    // Black corners around the centred circle: the encoder lays them over every camera picture.
    vlParamsBeginVideoItem(settings, 0);
    const QSize size = RecorderSettings::getInstance()->webcam->settings.resolution();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    QImage mask(size, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        // The circle's diameter is the shorter side. For 640 x 480 it is 480, placed at x = (640 -
        // 480) / 2 = 80 and y = 0, so black covers what lies outside it at the left and right.
        const int d = qMin(size.width(), size.height());
        QPainterPath corners;
        corners.addRect(QRectF(0, 0, size.width(), size.height()));
        QPainterPath circle;
        circle.addEllipse(QRectF((size.width() - d) / 2, (size.height() - d) / 2, d, d));
        // Lives in a block of its own so that painting has ended before the mask is saved below.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(corners.subtracted(circle), Qt::black);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    mask.save(&buffer, "PNG");
    vl_handle image = vlStreamOpenMemory(png.constData(), png.size(), 1);
    vlParamsSetCameraMask(settings, image);
    vlParamsSetCameraMaskValue(settings, 1.0);
    vlStreamRelease(image);
}

void QRecordObject::updateCaptureRect()
{
    const QRect screen = currentScreenRect();
    const qreal r = pixelRatio();
    const QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    // The area's position counts from the current screen's corner in unscaled units; the screen's
    // corner is added as it is, already in device pixels. Adding 0.5 before the cut to int rounds:
    // with the screen at 1920, x = 101 and ratio 1.5, 1920 + 151.5 + 0.5 gives 2072.
    m_captureX = int(screen.left() + area->areaPos().x() * r + 0.5);
    m_captureY = int(screen.top() + area->areaPos().y() * r + 0.5);
    m_captureWidth = int(area->areaSize().width() * r + 0.5);
    m_captureHeight = int(area->areaSize().height() * r + 0.5);
    m_windowRect = captureRect();
    if (!m_capturer)
        return;
    QRecordAreaInfo *info = QRecordAreaInfo::getInstance();
    // Area mode captures from the desktop, target 0, in screen coordinates. Game and window modes
    // name a window, and the rectangle then starts at that window's own corner. Sound and webcam
    // modes leave the capturer's target alone.
    switch (m_recordMode) {
    case AreaMode:
        m_capturer->setCaptureTarget(0, captureRect());
        break;
    case GameMode:
        m_capturer->setCaptureTarget(info->gameTarget().windowId(), QRect(0, 0, m_captureWidth, m_captureHeight));
        break;
    case WindowMode:
        m_capturer->setCaptureTarget(info->windowTarget().windowId(), QRect(0, 0, m_captureWidth, m_captureHeight));
        break;
    default:
        break;
    }
}

// The caller's windows, plus the program's own inside the capture rectangle when that is asked
// for. The rectangle must be current, so updateCaptureRect has to run first, as prepareCapture
// does.
QList<qint64> QRecordObject::exclusionList() const
{
    QList<qint64> windows = m_excludeWindows;
    if (m_excludeOwnWindows && m_windowEnumerator)
        windows += m_windowEnumerator->ownWindowsInRect(captureRect(), 2);
    return windows;
}

void QRecordObject::prepareSound()
{
    m_sound->prepare(QRecordAreaInfo::getInstance()->isAudioSourceOn(QRecordAreaInfo::SystemSound));
}

bool QRecordObject::prepareCapture()
{
    prepareSound();
    const QRect screen = currentScreenRect();
    m_capturer->setScreenRect(screen);
    updateCaptureRect();
    // Windows are kept out of the picture only on the primary screen.
    const QRect primary = primaryScreenRect();
    if (m_recordMode == AreaMode && screen != primary)
        return false;
    // Only the top left corner is tested: a window that starts on the primary screen and reaches
    // beyond it still passes. Both early returns leave the capturer's keep and exclude lists as
    // they were.
    if ((m_recordMode == GameMode || m_recordMode == WindowMode) && !primary.contains(QPoint(m_captureX, m_captureY)))
        return false;
    m_capturer->setKeepWindows(m_keepWindows);
    return m_capturer->setExcludeWindows(exclusionList(), false);
}

bool QRecordObject::startRecord(const QString &path, float volume, bool hasVideo)
{
    m_hasVideo = hasVideo;
    // Set before anything can fail, so each failing path below has to clear it; otherwise a later
    // stop would judge the file of a recording that never ran.
    m_finishPending = true;
    m_fileOutcome = FileEmpty;
    m_outputPath = path;
    m_keptFile.release();
    m_keptCopy.release();
    m_fileLost = false;
    m_fileMoved = false;
    m_rewriteTried = false;
    m_followTicks = 0;
    m_lostFileError = 0;
    if (!currentOutputFormat() || !m_recorder) {
        m_finishPending = false;
        return false;
    }

    RecordConfig config;
    fillRecordConfig(config);
    // Keeps the rate as a fraction for the frame slots. The denominator is at least 1, and a
    // numerator of 0 means the rate is not known.
    m_frameRateNum = config.frameRate100 > 0 ? config.frameRate100 : qMax(0, config.frameRateNum);
    m_frameRateDen = config.frameRate100 > 0 ? 100 : qMax(1, config.frameRateDen);
    m_lastPushedSlot = -1;
    vl_handle settings = vlParamsCreate();
    applyEncoderSettings(settings, config);
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    if (m_recordMode == WebcamMode) {
        // The input size is the source's, while applyEncoderSettings set the size to be recorded.
        // The two differ when the format has a width or height of its own.
        const QSize size = m_camera->currentSettings().resolution();
        vlParamsSetInputSize(settings, size.width(), size.height());
    } else if (m_recordMode != AudioMode) {
        vlParamsSetInputSize(settings, area->areaSize().width(), area->areaSize().height());
    }

    // Without mixing, both sources push into the one recorder. The mix branch below takes the
    // microphone's recorder away again before the sources start.
    m_sound->setRecorders(m_recorder, m_recorder);
    m_sound->setSystemVolume(volume);
    m_camera->setRecorder(m_recorder);
    m_camera->setOutputPath(path);
    m_camera->setCameraMode(m_recordMode == WebcamMode);

    RecorderSettings *recorderSettings = RecorderSettings::getInstance();
    // The watermark's sizes were chosen on the preview, so they grow by the ratio of the area to
    // its fitted size: an area 1920 wide that fits at 530 gives a scale of about 3.6. The width
    // test below also keeps the division from meeting zero.
    const QRect fitted = fitSizeInRect(WatermarkPreviewRect, area->areaSize());
    if (m_watermarkPainter && recorderSettings->watermark && fitted.width() > 0) {
        m_watermarkPainter->setScale(double(area->areaSize().width()) / fitted.width());
        m_watermarkPainter->setImageItem(&recorderSettings->watermark->image);
        m_watermarkPainter->setTextItem(&recorderSettings->watermark->text);
        m_watermarkPainter->prepareImageCache();
    }

    vl_handle helper = vlRecorderHelperCreate();

    const bool systemOn = area->isAudioSourceOn(QRecordAreaInfo::SystemSound);
    const bool micOn = area->isAudioSourceOn(QRecordAreaInfo::Microphone)
                       && area->isAudioSourceValid(QRecordAreaInfo::Microphone);
    const bool mix = systemOn && micOn;
    if (mix) {
        // The microphone feeds its own engine source, which the encoder mixes into the system sound.
        vlParamsSetMixMicrophone(settings, 1);
        m_sound->setRecorders(m_recorder, nullptr);
    }
    m_sound->setMicrophoneName(area->microphoneName());
    m_sound->start(systemOn, micOn);
    int missing = m_sound->missingAtStart();
    // A microphone that is chosen but not valid is never started, so the sound sources are not
    // asked for it; its bit is added here.
    if (area->isAudioSourceOn(QRecordAreaInfo::Microphone) && !micOn)
        missing |= QRecordAudioObject::Microphone;
    if (mix)
        vlParamsSetMicrophoneSource(settings, m_sound->microphoneEngineSource());

    vl_handle stream = openMediaStream(path, 0, true);
    if (m_recorderOption > 0)
        vlRecorderSetOption(m_recorder, m_recorderOption);
    // The settings have to be complete by now, the mixed microphone's source included. No stream
    // counts as a failed open.
    const int opened = stream ? vlRecorderOpen(m_recorder, stream, config.formatName, settings) : 0;
    vlParamsRelease(settings);
    if (helper)
        vlStreamRelease(helper);
    if (stream)
        vlStreamRelease(stream);
    if (!opened) {
        m_finishPending = false;
        discardFailedStart();
        return false;
    }
    // From here the file is known by this hold and not by its path, which lets followOutputFile
    // tell a removed file from a moved one.
    m_keptFile.hold(path);

    updateCaptureRect();
    // One picture taken and thrown away: the capturer sets up its shared memory and buffers now, so that the
    // first recorded picture, whose push starts the recording's clock, is taken as quickly as any later one.
    if (m_hasVideo && (m_recordMode == AreaMode || m_recordMode == GameMode || m_recordMode == WindowMode))
        m_capturer->capture();
    // Drops a snapshot asked for before this recording, which would otherwise be taken from its
    // first frame.
    m_snapshotPending = false;
    qDebug() << "audio sources: system" << systemOn << area->isAudioSourceValid(QRecordAreaInfo::SystemSound)
             << "microphone" << area->isAudioSourceOn(QRecordAreaInfo::Microphone)
             << area->isAudioSourceValid(QRecordAreaInfo::Microphone);
    m_sound->setRecording(true);
    emit emitSoundMissingAtStart(missing);

    if (vlRecorderIsRunning(m_recorder) != 1) {
        // Nothing was recorded: the file gets no history item and is not reported as finished.
        m_finishPending = false;
        // With the flag cleared, stop only ends the sources and closes the recorder. That must
        // come before discardFailedStart, which removes the file the recorder had open.
        stop();
        discardFailedStart();
        return false;
    }
    m_thumbnailPath.clear();
    qDebug() << "timer Start:" << QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    if (m_recordMode == WebcamMode)
        m_camera->startRecording();
    startTimers();
    // Kept apart from startTimers because a pause kills those timers, and a file removed or moved
    // during a pause must still be noticed.
    if (!m_followTimerId)
        m_followTimerId = startTimer(TimeIntervalMs, Qt::CoarseTimer);
    m_stopped = false;
    m_recordedTime = 0;
    m_cursorEffects->loadCursorImages();
    return true;
}

void QRecordObject::startTimers()
{
    const bool framesFromScreen = m_recordMode == AreaMode || m_recordMode == GameMode || m_recordMode == WindowMode;
    if (framesFromScreen && m_hasVideo)
        scheduleFrame(-1);
    // The wave and time timers run in each mode, so isRecording, which looks at the timer ids, is
    // also true for sound and webcam recordings without a frame timer.
    m_waveTimerId = startTimer(WaveIntervalMs, Qt::CoarseTimer);
    m_timeTimerId = startTimer(TimeIntervalMs, Qt::CoarseTimer);
}

// Zeroing the ids is what makes isRecording false, and it makes a second call harmless. The follow
// timer is left out on purpose: only stop ends it.
void QRecordObject::killTimers()
{
    for (int *id : {&m_frameTimerId, &m_timeTimerId, &m_waveTimerId}) {
        if (*id)
            killTimer(*id);
        *id = 0;
    }
}

void QRecordObject::pauseRecord()
{
    killTimers();
    m_camera->pauseRecording();
    if (m_recorder)
        vlRecorderPause(m_recorder);
}

void QRecordObject::continueRecord()
{
    // Running timers mean the recording is not paused, so a second call does nothing and cannot
    // start a second set of timers.
    if (!m_recorder || isRecording())
        return;
    const int running = vlRecorderIsRunning(m_recorder);
    // A negative state is an errno with its sign turned: -28 is reported as 28. The timers stay
    // off, and the recorded time is taken now so that it is there for whoever handles the signal.
    if (running < 0) {
        // A write failed while paused: the recording cannot go on.
        m_recordedTime = vlRecorderRecordedTime(m_recorder);
        emit emitWriteFail(-running);
        return;
    }
    if (running != 1)
        return;
    const qint64 offset = vlRecorderResume(m_recorder);
    m_sound->setMicrophonePauseOffset(offset);
    if (m_recordMode == WebcamMode)
        m_camera->resumeRecording();
    startTimers();
}

void QRecordObject::stop()
{
    // What feeds the recorder ends first, the recorder after it, so nothing is pushed into a
    // closed one. Repeated calls are allowed; m_finishPending lets only the first finish the file.
    m_camera->pauseRecording();
    m_sound->stop();
    killTimers();
    if (m_followTimerId)
        killTimer(m_followTimerId);
    m_followTimerId = 0;
    if (m_windowEnumerator)
        m_windowEnumerator->setSkipFlags(m_enumeratorFlags);
    if (!m_recorder)
        return;
    // Read before the recorder is stopped and closed. A zero does not replace a time already
    // known, such as the one an earlier stop took.
    const quint64 t = vlRecorderRecordedTime(m_recorder);
    if (t)
        m_recordedTime = t;
    vlRecorderStop(m_recorder);
    vlRecorderClose(m_recorder);
    m_stopped = true;
    finishRecordFile();
}

void QRecordObject::snapshot(const QString &path)
{
    if (m_recordMode == WebcamMode) {
        m_camera->snapshot(path);
        return;
    }
    // Only one request is held: a second one before the next frame replaces the first path.
    m_snapshotPath = path;
    m_snapshotPending = true;
}

void QRecordObject::finishRecordFile()
{
    if (!m_finishPending)
        return;
    // Cleared before the work, so a stop called from a slot of the signal below does not finish
    // the file twice.
    m_finishPending = false;
    // Brings m_outputPath and a copy up to date first, since all that follows judges the file at
    // that path.
    followOutputFile(true);
    // Only the file this recording made is judged or removed, wherever it is now: never what stands at its path.
    auto isOurs = [this] { return (m_keptCopy.isHeld() ? m_keptCopy : m_keptFile).isAt(m_outputPath); };
    if (m_keptFile.isHeld() && !isOurs() && !m_lostFileError) {
        // Moved where its name cannot be reached: written beside its old name, as a removed one is.
        m_fileLost = true;
        rewriteLostFile(true);
    }
    const bool ours = m_keptFile.isHeld() && isOurs();
    // The recording's own file could not be reached or written whole, so whatever stands at the
    // path is neither judged nor removed. Only the recorded time tells unplayable from empty.
    if (m_keptFile.isHeld() && (!ours || m_lostFileError)) {
        m_keptCopy.release();
        m_keptFile.release();
        m_fileOutcome = m_recordedTime ? FileUnplayable : FileEmpty;
        return;
    }
    // Only what plays goes into the history: a write that failed at once leaves a file of headers (or nothing).
    const QFileInfo info(m_outputPath);
    // Stays invalid unless the media check fills it in, so a size from an earlier recording cannot
    // reach the history.
    m_writtenSize = QSize();
    if (!info.exists() || info.size() <= VL_PACKED_HEADER_SIZE || !holdsPlayableMedia(m_outputPath, &m_writtenSize)) {
        m_fileOutcome = m_recordedTime ? FileUnplayable : FileEmpty;
        // A larger broken file may still be worth rescuing by hand; a few headers are not.
        if (ours && isOurs() && info.size() <= kNothingWorthKeepingBytes)
            QFile::remove(m_outputPath);
        m_keptCopy.release();
        m_keptFile.release();
        return;
    }
    m_keptCopy.release();
    m_keptFile.release();
    m_fileOutcome = FileKept;
    HistoryRecord record;
    fillHistoryRecord(record);
    // Added before the signal, so that a slot looking into the history finds the item there.
    addHistoryItem(&record);
    emit emitFinishRecordFile(record.filePath);
}

void QRecordObject::followOutputFile(bool finish)
{
    if (!m_keptFile.isHeld())
        return;
    // The engine's file, or once that lost its name the copy written of it, which the user may lose as well.
    if (m_keptFile.isLost() && (!m_keptCopy.isHeld() || m_keptCopy.isLost())) {
        // Copied because a successful rewrite changes m_outputPath, while the signal has to name
        // the path that was lost.
        const QString lostPath = m_outputPath;
        m_fileLost = true;
        // A rewrite that failed is tried again at the stop, not at every tick.
        if (!m_rewriteTried || finish) {
            // Has to be asked before the rewrite, which makes the folder anew and would hide that
            // it was gone.
            const bool folderRemoved = !QFileInfo(QFileInfo(lostPath).absolutePath()).isDir();
            // Set only by a failed rewrite. After a success it is false, so a copy that is lost in
            // its turn is written again at the next tick.
            m_rewriteTried = !rewriteLostFile(finish);
            if (!finish)
                emit emitOutputLost(lostPath, folderRemoved);
        }
    }
    const KeptOutputFile &file = m_keptCopy.isHeld() ? m_keptCopy : m_keptFile;
    if (!file.isLost() && !file.isAt(m_outputPath)) {
        // Empty when the new place cannot be found. The old path then stays, the next tick looks
        // again, and finishRecordFile writes the file anew if it is still not found.
        const QString now = file.currentPath();
        if (!now.isEmpty()) {
            m_outputPath = now;
            m_fileMoved = true;
            if (!finish)
                emit emitOutputMoved(now);
        }
    }
    if (m_keptCopy.isHeld()) {
        // Kept up to date as it grows, so that a crash or a kill leaves what was recorded until then; on the disk
        // once a second, which leaves the stop little to wait for.
        const bool sync = finish || ++m_followTicks % 10 == 0;
        const int error = m_keptFile.refresh(m_keptCopy, finish, sync);
        // During the recording an error stays readable even if a later tick succeeds; the result
        // of the finish replaces it either way.
        if (error || finish)
            m_lostFileError = error;
        if (error && finish)
            rewriteUnfinishedCopy();
    }
}

void QRecordObject::rewriteUnfinishedCopy()
{
    // The copy could not take the rest (its disk is full, say), while the engine's file still holds all of it:
    // that is written whole elsewhere, and the broken copy goes once the new one holds everything.
    const QString brokenPath = m_outputPath;
    // Saved because rewriteLostFile overwrites it with the errors of its own tries. If those fail
    // too, the error that broke the copy is the one reported.
    const int error = m_lostFileError;
    KeptOutputFile broken;
    // Empties m_keptCopy for rewriteLostFile to fill, while the broken copy stays held here and
    // can be put back if no new one can be written.
    broken.swap(m_keptCopy);
    if (rewriteLostFile(true)) {
        // Removes the broken copy only while it still stands at its path, never another file that
        // has taken the name.
        if (broken.isAt(brokenPath))
            QFile::remove(brokenPath);
        return;
    }
    m_keptCopy.swap(broken);
    m_outputPath = brokenPath;
    m_lostFileError = error;
}

bool QRecordObject::allSoundLost() const
{
    return m_sound->allLost();
}

QString QRecordObject::microphoneDescription() const
{
    return m_sound->microphoneDescription();
}

bool QRecordObject::rewriteLostFile(bool whole)
{
    const QFileInfo lost(m_outputPath);
    // Only the last suffix is split off, so the number goes before it: "talk.v2.mp4" becomes
    // "talk.v2(1).mp4".
    const QString name = lost.completeBaseName();
    const QString suffix = lost.suffix().isEmpty() ? QString() : QLatin1Char('.') + lost.suffix();
    QStringList folders{lost.absolutePath()};
    const QString home = QDir::homePath();
    // The home folder is the second choice, left out when the file already lay there so that it is
    // not tried twice.
    if (!home.isEmpty() && QDir(home).absolutePath() != lost.absolutePath())
        folders << home;
    for (const QString &folder : folders) {
        if (!QDir().mkpath(folder)) {
            // errno may be zero after a failed mkpath, and a zero here would read as no error, so
            // EACCES stands in for it.
            m_lostFileError = errno ? errno : EACCES;
            continue;
        }
        // Tries the plain name, then (1) to (99). Only EEXIST moves on to the next number; another
        // error, such as a full disk, would meet each name alike, so the next folder is tried
        // instead.
        for (int n = 0; n < 100; ++n) {
            const QString path = folder + QLatin1Char('/') + name
                                 + (n ? QStringLiteral("(%1)").arg(n) : QString()) + suffix;
            const int error = m_keptFile.copyTo(path, m_keptCopy, whole);
            if (!error) {
                m_outputPath = path;
                m_lostFileError = 0;
                return true;
            }
            m_lostFileError = error;
            if (error != EEXIST)
                break;
        }
    }
    return false;
}

void QRecordObject::discardFailedStart()
{
    // The hold is let go before the file is removed. If no file was made, its size reads as 0 and
    // the removal does nothing.
    m_keptFile.release();
    m_fileOutcome = FileEmpty;
    // The name was free when the start chose it, so whatever lies there is this start's.
    if (!m_outputPath.isEmpty() && QFileInfo(m_outputPath).size() <= kNothingWorthKeepingBytes)
        QFile::remove(m_outputPath);
}

void QRecordObject::fillHistoryRecord(HistoryRecord &record) const
{
    // Unlike in fillRecordConfig, a missing format is allowed here and leaves the format and
    // extension empty.
    const OutputFormatInfo *format = currentOutputFormat();
    const QFileInfo file(m_outputPath);
    const QDateTime created = creationTimeOf(file);
    record.filePath = QString(m_outputPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    record.imagePath = m_recordMode == WebcamMode ? m_camera->thumbnailPath() : m_thumbnailPath;
    // The size the file holds: an encoder may round the size asked for.
    const QSize recorded = m_writtenSize.isValid() ? m_writtenSize : recordedSize();
    record.resolution = QStringLiteral("%1*%2").arg(recorded.width()).arg(recorded.height());
    record.size = sizeToText(quint64(file.size()));
    record.createTimeText = created.toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    record.format = format ? format->muxer : QString();
    record.extension = format ? format->extension : QString();
    record.artist.clear();
    // Empty for recordings of 24 hours or more; the duration field below still holds their length.
    // That field is in microseconds, while createTime is in milliseconds.
    record.time = durationText(m_recordedTime);
    record.isVideo = m_hasVideo;
    record.isImage = false;
    record.isNew = true;
    record.createTime = created.toMSecsSinceEpoch();
    record.duration = qint64(m_recordedTime);
    record.fileSize = file.size();
}
