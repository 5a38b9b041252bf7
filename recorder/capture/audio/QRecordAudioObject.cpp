#include "recorder/capture/audio/QRecordAudioObject.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/audio/PulseSupport.h"
#include "recorder/capture/audio/QAudioFrameBuffer.h"

#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <pthread.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kServerConnectTimeoutMs = 5000;
constexpr int kMeterConnectTimeoutMs = 30000;
// After a loss: how often the server is asked for again, and how long a try may take.
constexpr int kRetryMs = 500;
constexpr int kRetryConnectTimeoutMs = 1000;
constexpr int kSilenceTurnMs = 50;
constexpr int kFragmentUs = 10000;
constexpr int kMeterFragmentUs = 50000;
// A recording's turn of the loop with nothing arriving (the silence fill keeps its timing); a meter's look at what
// arrived; a step of the wait for a new stream (a stop wakes it anyway).
constexpr int kTurnMs = 10;
constexpr int kMeterLookMs = 50;
constexpr int kStreamWaitMs = 250;
// Levels of 0 in a row after which a meter has fallen to rest from any level (it keeps 7/8 of the last one).
constexpr int kMeterFallLevels = 40;
constexpr int kSilenceFrames = 64;
constexpr qint64 kSilenceBackdateUs = 100000;
constexpr qint64 kStampToleranceUs = 40000;
// A device that gathers sound for longer than this hands it on in blocks; at a stop its last block is waited for,
// up to its latency and this much more.
constexpr qint64 kLongLatencyUs = 100000;
constexpr qint64 kStopSlackMs = 500;
constexpr int kTimingWaitMs = 1000;
constexpr quint32 kAudioFrameTag = 0x4D524641; // "AFRM" in memory order

void sleepTenMs()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The engine source asks for data only when nothing covers a time; the feed is pushed, so there is none.
int noData(void *, int64_t, int64_t)
{
    return 0;
}

struct SourceQuery
{
    bool found = false;
    bool isMonitor = false;
    QByteArray name;
    QString description;
    // How long the device gathers sound before it hands it on (a fixed-latency source: in blocks that long).
    pa_usec_t configuredLatency = 0;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

void onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *user)
{
    auto *query = static_cast<SourceQuery *>(user);
    if (eol || !info)
        return;
    query->found = true;
    query->isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    query->name = info->name;
    query->description = QString::fromUtf8(info->description ? info->description : info->name);
    query->configuredLatency = info->configured_latency;
    query->spec = info->sample_spec;
    query->map = info->channel_map;
}

bool streamGood(pa_stream *stream)
{
    return stream && pa_stream_get_state(stream) == PA_STREAM_READY;
}

} // namespace

QRecordAudioObject::QRecordAudioObject(int source, QObject *parent)
    : QObject(parent), m_source(source), m_mediaBuffer(vlFrameCreate())
{
}

QRecordAudioObject::~QRecordAudioObject()
{
    stop();
    if (vl_handle source = m_engineSource.exchange(nullptr))
        vlSourceRelease(source);
    vlFrameRelease(m_mediaBuffer);
}

QString QRecordAudioObject::deviceDescription() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_description;
}

QRecordAudioObject::StreamInfo QRecordAudioObject::streamInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

void QRecordAudioObject::start(bool waitForReady)
{
    // A thread still running would never see its stop flag once it is cleared below.
    if (isRunning())
        stop();
    m_stopRequested = false;
    m_ready = false;
    m_recording = false;
    // Made before the capture is set up: a device missing at the start still has a source for the mix, which takes
    // its sound once the device is back.
    if (vl_handle old = m_engineSource.exchange(vlSourceCreate(VL_SOURCE_AUDIO)))
        vlSourceRelease(old);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pauseOffset = 0;
        m_description.clear();
    }
    QUtilThread::start();
    // Thread priority: under the normal Linux scheduler a raised priority needs privileges the recorder
    // does not ask for; 10 ms fragments and a one-second device buffer leave enough slack.
    while (waitForReady && !m_ready)
        sleepTenMs();
}

void QRecordAudioObject::stop()
{
    m_stopRequested = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connection)
            m_connection->wakeup();
    }
    stopAndWait();
}

void QRecordAudioObject::resetRecorder(bool restart)
{
    stop();
    if (m_source == Microphone && restart)
        start();
}

void QRecordAudioObject::setVolume(float volume)
{
    m_volume = volume;
}

void QRecordAudioObject::setRecorder(vl_handle recorder)
{
    m_recorder = recorder;
}

void QRecordAudioObject::setDeviceName(const QByteArray &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceName = name;
}

void QRecordAudioObject::setLevelMetering(bool on)
{
    m_levelMetering = on;
}

void QRecordAudioObject::setMeterOnly(bool on)
{
    m_meterOnly = on;
}

void QRecordAudioObject::setRecording(bool on)
{
    m_startTime = currentTimeMicros();
    m_recording = on;
}

void QRecordAudioObject::setPauseOffset(qint64 offsetUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pauseOffset = offsetUs;
}

void QRecordAudioObject::run()
{
    // Named for the thread lists of a debugger or of top, where a stalled capture is looked for.
    pthread_setname_np(pthread_self(), "sound capture");
    m_lostReported = false;
    m_capturing = false;
    if (m_source == Microphone) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_boundName = m_deviceName;
    } else {
        m_boundName.clear();
    }
    bool ok = captureLoop(false);
    // A source of a recording keeps the recording's sound going and tries the server again.
    qint64 cursor = -1;
    // A microphone mixed into the system sound feeds its engine source, not the recorder: its loss (a device
    // unplugged) is the recording's all the same.
    while (!ok && !m_stopRequested && (m_recorder.load() || m_recording)) {
        if (!m_lostReported) {
            m_lostReported = true;
            emit emitAudioRecordFail();
        }
        if (!holdWithSilence(kRetryMs, cursor))
            break;
        ok = captureLoop(true);
        cursor = -1;
    }
    m_capturing = false;
    emit emitVolume(-10000);
    if (!ok && !m_lostReported && (m_recorder.load() || m_recording))
        emit emitAudioRecordFail();
}

bool QRecordAudioObject::holdWithSilence(int waitMs, qint64 &cursor)
{
    StreamInfo info = streamInfo();
    if (info.sampleFormat < 0 || info.sampleRate <= 0 || info.blockAlign <= 0) {
        // Nothing was ever captured: any format will do, the recorder converts it.
        info.sampleFormat = pulse::engineSampleFormat(PA_SAMPLE_FLOAT32NE);
        info.sampleRate = 48000;
        info.channels = 2;
        info.blockAlign = 8;
        info.channelMask = 0;
    }
    std::vector<quint8> zeros;
    QElapsedTimer held;
    held.start();
    for (;;) {
        const bool stopping = m_stopRequested;
        const vl_handle recorder = m_recorder.load();
        if (recorder && m_recording) {
            const qint64 now = qint64(currentTimeMicros() - m_startTime.load());
            if (cursor < 0)
                cursor = now;
            const qint64 frames = std::min<qint64>((now - cursor) * info.sampleRate / 1000000, info.sampleRate);
            if (frames > 0) {
                zeros.assign(size_t(frames) * size_t(info.blockAlign), 0);
                vl_handle silence = vlFrameCreate();
                setStreamFormat(silence, info);
                vlFrameAttachSamples(silence, zeros.data(), int(frames));
                vlFrameSetTime(silence, cursor);
                vlRecorderPushSound(recorder, silence);
                vlFrameRelease(silence);
                cursor += frames * 1000000 / info.sampleRate;
            }
        }
        if (stopping)
            return false;
        if (held.elapsed() >= waitMs)
            return true;
        // stop() sets the stop event after the flag.
        waitForStopEvent(kSilenceTurnMs);
    }
}

void QRecordAudioObject::setStreamFormat(vl_handle buffer, const StreamInfo &info) const
{
    vlFrameSetSampleFormat(buffer, info.sampleFormat);
    vlFrameSetSampleRate(buffer, info.sampleRate);
    vlFrameSetChannels(buffer, info.channels);
    if (info.channelMask)
        vlFrameSetChannelMask(buffer, qint64(info.channelMask));
}

void QRecordAudioObject::pushOldest(vl_handle buffer, vl_handle recorder, const StreamInfo &info)
{
    AudioBlock *block = m_frameBuffer->first();
    if (!block)
        return;
    if (recorder) {
        vlFrameAttachSamples(buffer, block->data, block->length / info.blockAlign);
        vlFrameSetTime(buffer, block->timeStamp);
        vlRecorderPushSound(recorder, buffer);
    }
    m_frameBuffer->removeFirst();
}

int QRecordAudioObject::meterLevel()
{
    vl_handle levels = vlFrameLevels(m_mediaBuffer, 1);
    if (!levels)
        return -1;
    const auto *bytes = static_cast<const quint8 *>(static_cast<const void *>(levels));
    quint32 byteCount = 0;
    std::memcpy(&byteCount, bytes, sizeof byteCount);
    const quint32 n = byteCount / 2;
    quint64 sum = 0;
    for (quint32 i = 0; i < n; ++i) {
        quint16 value = 0;
        std::memcpy(&value, bytes + sizeof byteCount + i * 2, sizeof value);
        sum += value;
    }
    vlFrameReleaseBlock(m_mediaBuffer, levels);
    return n > 0 ? int(sum / n) : -1;
}

void QRecordAudioObject::emitLevel(int level)
{
    if (m_meterOnly) {
        if (level != 0)
            m_quietLevels = 0;
        else if (m_quietLevels >= kMeterFallLevels)
            return;
        else
            ++m_quietLevels;
    }
    emit emitVolume(level);
}

bool QRecordAudioObject::captureLoop(bool resuming)
{
    bool ok = true;
    pulse::Connection server;
    pa_stream *stream = nullptr;
    StreamInfo info;
    const bool meterOnly = m_meterOnly;
    m_quietLevels = 0;

    auto finish = [&](bool result) {
        if (stream)
            pa_stream_unref(stream);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = nullptr;
        m_capturing = false;
        m_ready = true;
        return result;
    };

    // 1. The device: the monitor of the default sink, or the default source, which must be a real input.
    // A meter starts without anyone waiting for it, so it can give a slow server more time.
    const int connectTimeoutMs =
        resuming ? kRetryConnectTimeoutMs : meterOnly ? kMeterConnectTimeoutMs : kServerConnectTimeoutMs;
    if (!server.open("Recorder sound capture", connectTimeoutMs, &m_stopRequested))
        return finish(false);
    {
        // From here on a stop wakes the loop.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = &server;
    }
    SourceQuery device;
    const bool named = !m_boundName.isEmpty();
    const char *alias = m_source == SystemSound ? "@DEFAULT_MONITOR@" : "@DEFAULT_SOURCE@";
    if (!server.wait(pa_context_get_source_info_by_name(server.context(), named ? m_boundName.constData() : alias,
                                                        onSourceInfo, &device),
                     &m_stopRequested)
        || !device.found || (m_source == Microphone && !named && device.isMonitor))
        return finish(false);
    // The microphone stays the device the run began with.
    if (m_source == Microphone)
        m_boundName = device.name;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_description = device.description;
    }

    // 2./3. The stream format: the device's own when the engine takes it, else float32 converted by the server.
    pa_sample_spec spec = device.spec;
    info.sampleFormat = pulse::engineSampleFormat(spec.format);
    if (info.sampleFormat < 0) {
        spec.format = PA_SAMPLE_FLOAT32NE;
        info.sampleFormat = pulse::engineSampleFormat(spec.format);
    }
    info.sampleRate = int(spec.rate);
    info.channels = int(spec.channels);
    info.blockAlign = int(pa_frame_size(&spec));
    info.bitsPerSample = int(pa_sample_size(&spec) * 8);
    info.channelMask = pulse::channelMaskOf(device.map);

    stream = pa_stream_new(server.context(), "Recorder capture", &spec, &device.map);
    if (!stream)
        return finish(false);
    pa_buffer_attr attr;
    // Some sources hand on their sound in blocks of seconds: the stream's queue is the largest the server allows.
    attr.maxlength = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(meterOnly ? kMeterFragmentUs : kFragmentUs, &spec));
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    // A stream that loses its device ends instead of moving to another one.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream, device.name.constData(), &attr, flags) < 0)
        return finish(false);
    while (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        if (m_stopRequested || !server.waitEvents(kStreamWaitMs))
            return finish(false);
    }
    if (!streamGood(stream))
        return finish(false);
    // The fragment the server settled on is the device period.
    if (const pa_buffer_attr *actual = pa_stream_get_buffer_attr(stream))
        info.periodUs = qint64(pa_bytes_to_usec(actual->fragsize, &spec));
    info.silenceThresholdMs = pulse::silenceThresholdMs(info.periodUs);
    // A device that gathers its sound for longer (asked once the stream has set its latency) is silent between
    // its blocks: silence is filled in only once a block is overdue.
    SourceQuery settled;
    if (server.wait(pa_context_get_source_info_by_name(server.context(), device.name.constData(), onSourceInfo,
                                                       &settled),
                    &m_stopRequested)
        && settled.found)
        info.deviceLatencyUs = qint64(settled.configuredLatency);
    if (info.deviceLatencyUs / 1000 > info.silenceThresholdMs)
        info.silenceThresholdMs += int(info.deviceLatencyUs / 1000);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_info = info;
    }

    // 4. A new queue for this run; the engine source is the start's, which the encoder may already mix (pushed
    // blocks carry their own format).
    m_frameBuffer = std::make_unique<QAudioFrameBuffer>();
    vl_handle source = m_engineSource.load();
    vlSourceSetMediaType(source, kAudioFrameTag);
    vlSourceSetSampleRate(source, info.sampleRate);
    vlSourceSetChannels(source, info.channels);
    vlSourceSetFormat(source, info.sampleFormat);
    vlSourceSetBits(source, info.bitsPerSample);
    vlSourceSetDataRequest(source, noData, nullptr);
    m_engineSource = source;
    m_capturing = true;
    m_ready = true;
    if (m_lostReported) {
        m_lostReported = false;
        emit emitAudioRecordBack();
    }
    quint64 last = currentTimeMicros();
    // Packets follow each other without gaps: each is stamped where the one before ended, as long as that
    // stays within 40 ms of the time it began. Stamps taken when the loop happens to run would jump back
    // and forth by up to a turn; the recorder places the sound and mixes the microphone by them.
    qint64 nextStamp = -1;
    // Where the sound pushed so far ends; at a stop, the recording's time up to which a source that hands on its
    // sound in long blocks is still waited for.
    qint64 pushedUpTo = -1;
    qint64 stopAt = -1;
    bool anchored = false;
    QElapsedTimer stopWait;

    // 5. At every packet, or after 10 ms without one: drain what arrived; fill in silence while nothing does.
    std::vector<quint8> zeros(size_t(info.blockAlign) * kSilenceFrames, 0);
    for (;;) {
        if (m_stopRequested && stopAt < 0 && m_recording && info.deviceLatencyUs > kLongLatencyUs) {
            stopAt = qint64(currentTimeMicros() - m_startTime.load());
            stopWait.start();
        }
        if (m_stopRequested
            && (stopAt < 0 || pushedUpTo >= stopAt || stopWait.elapsed() > info.deviceLatencyUs / 1000 + kStopSlackMs)) {
            if (pa_stream_disconnect(stream) < 0)
                ok = false;
            break;
        }
        // A recording's source sleeps until the server sends a packet, reports 0 at every turn and a level at every
        // packet. A meter looks twenty times a second, however small the packets the server sends, and reports one
        // level a turn: the loudest packet's, or 0.
        int turnLevel = 0;
        if (meterOnly) {
            waitForStopEvent(kMeterLookMs);
        } else {
            if (!server.waitEvents(kTurnMs)) {
                ok = false;
                break;
            }
            emitLevel(0);
        }
        if (!server.pump() || !streamGood(stream)) {
            ok = false;
            break;
        }

        const quint64 now = currentTimeMicros();
        if ((now - last) / 1000 > quint64(info.silenceThresholdMs)) {
            last = now;
            const vl_handle recorder = m_recorder.load();
            if (recorder && m_recording) {
                vl_handle silence = vlFrameCreate();
                setStreamFormat(silence, info);
                vlFrameAttachSamples(silence, zeros.data(), kSilenceFrames);
                const qint64 since = qint64(now - m_startTime.load());
                AudioBlock block;
                block.data = zeros.data();
                block.length = int(zeros.size());
                block.timeStamp = since > kSilenceBackdateUs ? since - kSilenceBackdateUs : 0;
                m_frameBuffer->append(block);
                pushOldest(silence, recorder, info);
                vlFrameRelease(silence);
            }
            nextStamp = -1;
        }
        // The recorder learns how the capture's clock lies against its own from the first blocks: the first of a
        // device that hands on long blocks would come a block late. A moment of silence at the start comes at once.
        if (!anchored && m_recording && info.deviceLatencyUs > kLongLatencyUs) {
            anchored = true;
            const vl_handle recorder = m_recorder.load();
            if (recorder) {
                vl_handle silence = vlFrameCreate();
                setStreamFormat(silence, info);
                vlFrameAttachSamples(silence, zeros.data(), kSilenceFrames);
                const qint64 since = qint64(currentTimeMicros() - m_startTime.load());
                vlFrameSetTime(silence, since - qint64(kSilenceFrames) * 1000000 / info.sampleRate);
                vlRecorderPushSound(recorder, silence);
                vlFrameRelease(silence);
            }
        }

        bool failed = false;
        // The data waiting to be read is the sound of the last moments: a packet began as long before now as
        // there is data from its start on, however late the loop came round to read it.
        size_t pending = pa_stream_readable_size(stream);
        // A device that hands on long blocks sends each in parts that reach the loop one by one: the server tells
        // how long ago the sound now at hand was taken.
        qint64 heldUs = -1;
        // While a stop waits for the last block, the stop is no reason to give up on the answer.
        if (info.deviceLatencyUs > kLongLatencyUs && pending != size_t(-1) && pending > 0
            && server.wait(pa_stream_update_timing_info(stream, nullptr, nullptr),
                           stopAt >= 0 ? nullptr : &m_stopRequested, kTimingWaitMs)) {
            pa_usec_t latency = 0;
            int negative = 0;
            if (pa_stream_get_latency(stream, &latency, &negative) == 0)
                heldUs = negative ? 0 : qint64(latency);
        }
        const quint64 drainedAt = currentTimeMicros();
        while (!m_stopRequested || stopAt >= 0) {
            const size_t readable = pa_stream_readable_size(stream);
            if (readable == size_t(-1)) {
                failed = true;
                break;
            }
            if (readable == 0)
                break;
            const void *data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0) {
                failed = true;
                break;
            }
            if (bytes == 0)
                break;
            if (data) {
                int frames = int(bytes / size_t(info.blockAlign));
                setStreamFormat(m_mediaBuffer, info);
                vlFrameAttachSamples(m_mediaBuffer, data, frames);
                if (m_levelMetering) {
                    const int level = meterLevel();
                    if (level >= 0 && meterOnly)
                        turnLevel = std::max(turnLevel, level);
                    else if (level >= 0)
                        emitLevel(level);
                }
                const quint64 at = currentTimeMicros();
                const qint64 waited = heldUs >= 0                ? heldUs
                                      : pending == size_t(-1) ? 0
                                                              : qint64(pa_bytes_to_usec(pending, &spec));
                const qint64 began = qint64(drainedAt - m_startTime.load()) - waited;
                qint64 t = nextStamp >= 0 && std::abs(nextStamp - began) <= kStampToleranceUs ? nextStamp : began;
                nextStamp = t + qint64(frames) * 1000000 / info.sampleRate;
                // A long block that reaches past the recording's start: only its part from the start on is recorded.
                if (t < 0 && m_recording) {
                    const int early = int(std::min<qint64>(frames, (-t * info.sampleRate + 999999) / 1000000));
                    data = static_cast<const quint8 *>(data) + size_t(early) * size_t(info.blockAlign);
                    frames -= early;
                    t = nextStamp - qint64(frames) * 1000000 / info.sampleRate;
                    vlFrameAttachSamples(m_mediaBuffer, data, frames);
                }
                // And of the last one, taken after a stop, its part up to the stop.
                if (stopAt >= 0 && nextStamp > stopAt) {
                    frames = int(std::max<qint64>(0, (stopAt - t) * info.sampleRate / 1000000));
                    vlFrameAttachSamples(m_mediaBuffer, data, frames);
                }
                const vl_handle recorder = m_recorder.load();
                if (m_recording && frames > 0) {
                    pushedUpTo = nextStamp;
                    if (recorder) {
                        AudioBlock block;
                        block.data = static_cast<quint8 *>(const_cast<void *>(data));
                        block.length = frames * info.blockAlign;
                        block.timeStamp = t;
                        m_frameBuffer->append(block);
                        pushOldest(m_mediaBuffer, recorder, info);
                    } else {
                        {
                            std::lock_guard<std::mutex> lock(m_mutex);
                            vlFrameSetTime(m_mediaBuffer, t - m_pauseOffset);
                        }
                        vlSourcePush(source, m_mediaBuffer);
                    }
                }
                last = at;
            }
            pending = pending != size_t(-1) && pending > bytes ? pending - bytes : 0;
            if (heldUs >= 0)
                heldUs = std::max<qint64>(0, heldUs - qint64(pa_bytes_to_usec(bytes, &spec)));
            // A hole (no data) is dropped as well.
            if (pa_stream_drop(stream) < 0) {
                failed = true;
                break;
            }
        }
        if (failed) {
            ok = false;
            break;
        }
        if (meterOnly)
            emitLevel(turnLevel);
    }

    // 6. What is held back still reaches the recorder.
    const vl_handle recorder = m_recorder.load();
    while (m_frameBuffer->size() > 0) {
        setStreamFormat(m_mediaBuffer, info);
        pushOldest(m_mediaBuffer, recorder, info);
    }
    return finish(ok);
}
