/*
 * Reads the media's audio frame by frame on the worker thread and turns runs of quiet frames into
 * start and end times. startDetect stores the parameters and starts run(), which collects raw
 * ranges, passes them through mergeRanges and stores the outcome under m_resultLock before it
 * emits emitFinish, so a receiver of that signal can call silenceRanges. A scan ends early through
 * m_stopRequested and then leaves an empty result.
 */
#include "player/QMediaSilenceDetectionThread.h"

#include "platform/vidloom/vidloom.h"
#include "player/MediaStreamHelpers.h"

#include <QFileInfo>

#include <cmath>

namespace {
constexpr qint64 kWarmUpUs = 5000000;
constexpr double kLoudLevel = 0.001; // -60 dB of full scale
} // namespace

QMediaSilenceDetectionThread::QMediaSilenceDetectionThread(QObject *parent)
    : QThread(parent)
{
}

QMediaSilenceDetectionThread::~QMediaSilenceDetectionThread()
{
    // The object must outlive run(), so the destructor asks it to stop and waits; wait() returns
    // at once when no scan is running.
    m_stopRequested = true;
    wait();
}

void QMediaSilenceDetectionThread::silenceRanges(QList<qint64> &ranges) const
{
    std::lock_guard<std::mutex> lock(m_resultLock);
    ranges = m_result;
}

bool QMediaSilenceDetectionThread::startDetect(const QString &path, qlonglong mergeGap, qlonglong minSilence)
{
    // One scan at a time: run() reads the parameters without a lock, so a running scan has to end
    // before they are overwritten and the stop flag is cleared.
    if (isRunning()) {
        m_stopRequested = true;
        wait();
        m_running = false;
    }
    // Set here rather than in run(), so isDetecting() is true even before the new thread gets
    // going.
    m_running = true;
    m_stopRequested = false;
    m_path = path;
    m_mergeGap = mergeGap;
    m_minSilence = minSilence;
    {
        std::lock_guard<std::mutex> lock(m_resultLock);
        m_result.clear();
    }
    start(QThread::InheritPriority);
    return true;
}

void QMediaSilenceDetectionThread::stopDetect()
{
    if (!isRunning())
        return;
    m_stopRequested = true;
    wait();
    m_running = false;
}

QList<qint64> QMediaSilenceDetectionThread::mergeRanges(const QList<qint64> &raw, qint64 end, qint64 mergeGap,
                                                        const std::atomic<bool> *stop)
{
    QList<qint64> result;
    if (raw.size() < 2)
        return result;
    QList<qint64> r = raw;
    if (r.first() < mergeGap)
        r.first() = 0;
    if (end - r.last() < mergeGap)
        r.last() = end;
    // b starts at the first start, so the first pair has no gap before it. With mergeGap 100, end
    // 2000 and the raw pairs 100-500, 550-900 and 1200-1500: 550 - 500 is 50 and joins, 1200 - 900
    // is 300 and closes 100-900, and 1200-1500 is added after the loop.
    qint64 a = r.first(), b = r.first();
    for (int i = 0; i + 1 < r.size(); i += 2) {
        if (stop && stop->load())
            break;
        const qint64 s = r[i], e = r[i + 1];
        if (s - b >= mergeGap) {
            result << a << b;
            a = s;
        }
        b = e;
    }
    if (a < b)
        result << a << b;
    return result;
}

void QMediaSilenceDetectionThread::run()
{
    QList<qint64> result;
    vl_handle stream = nullptr, player = nullptr;
    if (!m_path.isEmpty() && QFileInfo::exists(m_path))
        stream = openMediaStream(m_path, 0);
    if (stream) {
        player = vlPlayerCreate(VL_PLAYER_READER);
        vlPlayerSetAudioOption(player, 1, VL_SAMPLE_FLOAT);
        if (vlPlayerOpenStream(player, stream, 0, 0, nullptr, 1) == 0 || vlPlayerHasAudio(player) == 0) {
            vlPlayerRelease(player);
            player = nullptr;
        }
    }
    if (player) {
        vlPlayerPrepareRead(player, 0);
        const qint64 d = vlPlayerDuration(player);
        // The progress below divides by d, so media that reports no duration is not scanned and
        // gives no ranges.
        if (d > 0) {
            vlPlayerSetReadOption(player, 1, -50);
            // Warm-up: the decoder settles on the first seconds, then the scan starts over.
            vl_handle frame = nullptr;
            while ((frame = vlPlayerReadFrame(player))) {
                const qint64 t = vlFrameTime(frame);
                vlFrameRelease(frame);
                if (t > kWarmUpUs || m_stopRequested)
                    break;
            }
            vlPlayerStop(player);
            frame = vlPlayerReadFrame(player);

            QList<qint64> raw;
            bool sound = false, first = true;
            // silenceStart stays -1 until a silence opens, so a file that begins loud closes
            // nothing at its first frame.
            qint64 silenceStart = -1, pos = 0, step = 0;
            int lastPercent = 0;
            while (!m_stopRequested) {
                bool loud;
                if (frame) {
                    pos = vlFrameTime(frame);
                    step = vlFrameDuration(frame);
                    loud = vlFrameIsLoud(frame, kLoudLevel) != 0;
                    if (first) {
                        first = false;
                        if (!loud)
                            sound = true; // silence at the very start opens a range
                    }
                } else {
                    // pos is still the start of the last frame; adding its duration gives the end
                    // of the sound.
                    pos += step;
                    step = 0;
                    loud = true; // the end closes a trailing silence
                }
                const int p = int(std::min(100.0, std::floor(double(pos) * 100 / double(d))));
                if (p > lastPercent) {
                    lastPercent = p;
                    emit emitProgress(p);
                }
                if (loud != sound) {
                    if (!loud) {
                        silenceStart = pos;
                    } else if (silenceStart >= 0 && pos - silenceStart >= m_minSilence) {
                        raw << silenceStart << pos;
                    }
                }
                sound = loud;
                if (!frame)
                    break;
                vlFrameRelease(frame);
                frame = vlPlayerReadFrame(player);
            }
            result = mergeRanges(raw, pos, m_mergeGap, &m_stopRequested);
            // A stop leaves the loop with a frame still held.
            vlFrameRelease(frame);
        }
        vlPlayerRelease(player);
    }
    vlStreamRelease(stream);

    {
        std::lock_guard<std::mutex> lock(m_resultLock);
        m_result = m_stopRequested ? QList<qint64>() : result;
    }
    // Cleared before the signals, so a receiver finds isDetecting() false. Both signals also
    // follow a failed open or a stop.
    m_running = false;
    emit emitProgress(100);
    emit emitFinish();
}
