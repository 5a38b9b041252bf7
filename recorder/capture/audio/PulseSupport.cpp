/*
 * Translates PulseAudio's formats, channel maps and volumes into plain numbers and drives a client
 * connection by hand on a mainloop. The conversions keep no state. A Connection is opened first;
 * then its owner's thread runs the loop through pump, waitEvents or wait, and the library's
 * callbacks run inside those calls. Only wakeup is meant for another thread.
 */
#include "recorder/capture/audio/PulseSupport.h"

#include <pulse/operation.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace pulse {

int engineSampleFormat(pa_sample_format_t format)
{
    switch (format) {
    case PA_SAMPLE_U8:
        return 0;
    case PA_SAMPLE_S16NE:
        return 1;
    case PA_SAMPLE_S32NE:
        return 2;
    case PA_SAMPLE_FLOAT32NE:
        return 3;
    default:
        return -1;
    }
}

quint64 channelMaskOf(const pa_channel_map &map)
{
    quint64 mask = 0;
    for (unsigned i = 0; i < map.channels; ++i) {
        quint64 bit = 0;
        switch (map.map[i]) {
        case PA_CHANNEL_POSITION_MONO:
        case PA_CHANNEL_POSITION_FRONT_CENTER: bit = 0x4; break;
        case PA_CHANNEL_POSITION_FRONT_LEFT: bit = 0x1; break;
        case PA_CHANNEL_POSITION_FRONT_RIGHT: bit = 0x2; break;
        case PA_CHANNEL_POSITION_LFE: bit = 0x8; break;
        case PA_CHANNEL_POSITION_REAR_LEFT: bit = 0x10; break;
        case PA_CHANNEL_POSITION_REAR_RIGHT: bit = 0x20; break;
        case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER: bit = 0x40; break;
        case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER: bit = 0x80; break;
        case PA_CHANNEL_POSITION_REAR_CENTER: bit = 0x100; break;
        case PA_CHANNEL_POSITION_SIDE_LEFT: bit = 0x200; break;
        case PA_CHANNEL_POSITION_SIDE_RIGHT: bit = 0x400; break;
        case PA_CHANNEL_POSITION_TOP_CENTER: bit = 0x800; break;
        case PA_CHANNEL_POSITION_TOP_FRONT_LEFT: bit = 0x1000; break;
        case PA_CHANNEL_POSITION_TOP_FRONT_CENTER: bit = 0x2000; break;
        case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT: bit = 0x4000; break;
        case PA_CHANNEL_POSITION_TOP_REAR_LEFT: bit = 0x8000; break;
        case PA_CHANNEL_POSITION_TOP_REAR_CENTER: bit = 0x10000; break;
        case PA_CHANNEL_POSITION_TOP_REAR_RIGHT: bit = 0x20000; break;
        // One position without a bit voids the whole mask, since a partial one would name fewer
        // speakers than the sound has channels.
        default: return 0;
        }
        // Mono and front centre share 0x4, so a map holding both gives 0; front left and front
        // right give 0x1 | 0x2 = 0x3.
        if (mask & bit)
            return 0;
        mask |= bit;
    }
    return mask;
}

int silenceThresholdMs(qint64 periodUs)
{
    if (periodUs <= 0)
        return 1000;
    // 25000 µs gives 125 ms; 10000 gives 50, raised to 100; 400000 gives 2000, cut to 1000.
    return int(std::clamp<qint64>(periodUs * 5 / 1000, 100, 1000));
}

int volumePercent(const pa_cvolume &volume)
{
    return int(std::lround(double(pa_cvolume_avg(&volume)) * 100.0 / double(PA_VOLUME_NORM)));
}

pa_volume_t volumeOfPercent(int percent)
{
    // 50 gives 32768, half of PA_VOLUME_NORM (65536), which volumePercent turns back into 50.
    // There is no upper limit: 150 gives 98304.
    return pa_volume_t(std::lround(double(std::max(0, percent)) * double(PA_VOLUME_NORM) / 100.0));
}

Connection::Connection() = default;

Connection::~Connection()
{
    // The context works through the loop's API, so it goes before the loop. What a failed open
    // leaves behind is released here too.
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_mainloop_free(m_loop);
}

bool Connection::open(const char *clientName, int timeoutMs, const std::atomic<bool> *cancel)
{
    m_loop = pa_mainloop_new();
    if (!m_loop)
        return false;
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), clientName);
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        // Tested before the limit, so a connection that gets ready just as the time runs out still
        // counts.
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state) || waited.elapsed() > timeoutMs || (cancel && cancel->load()))
            return false;
        // Short polls, so that the time limit and the cancel flag are seen.
        if (pa_mainloop_prepare(m_loop, 10000) < 0 || pa_mainloop_poll(m_loop) < 0
            || pa_mainloop_dispatch(m_loop) < 0)
            return false;
    }
}

bool Connection::pump()
{
    if (!m_context)
        return false;
    // Zero means that nothing was left to dispatch, a negative value an error or a quit; both end
    // the loop, and the context's state decides the result.
    while (pa_mainloop_iterate(m_loop, 0, nullptr) > 0) {
    }
    return isGood();
}

bool Connection::waitEvents(int timeoutMs)
{
    if (!m_context)
        return false;
    // The loop takes microseconds. A poll that merely times out is no error, so the result is
    // still true while the context is ready.
    if (pa_mainloop_prepare(m_loop, timeoutMs * 1000) < 0 || pa_mainloop_poll(m_loop) < 0
        || pa_mainloop_dispatch(m_loop) < 0)
        return false;
    return isGood();
}

void Connection::wakeup()
{
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
}

bool Connection::wait(pa_operation *operation, const std::atomic<bool> *cancel, int timeoutMs)
{
    if (!operation)
        return false;
    bool good = true;
    QElapsedTimer waited;
    waited.start();
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        // With nothing arriving, a limit of 120 ms is noticed after the third 50 ms step, at about
        // 150 ms.
        if ((cancel && cancel->load()) || (timeoutMs >= 0 && waited.elapsed() > timeoutMs)) {
            // Cancelling keeps the operation's callback from running later, when the data the
            // caller gave it may be gone.
            pa_operation_cancel(operation);
            good = false;
            break;
        }
        // A server that does not answer is waited for in short steps, so that a cancel or the time limit is seen.
        const int stepUs = timeoutMs >= 0 || cancel ? 50000 : -1;
        if (pa_mainloop_prepare(m_loop, stepUs) < 0 || pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0
            || !isGood()) {
            good = false;
            break;
        }
    }
    // The caller's reference ends here however the loop was left, so the operation must not be
    // used afterwards.
    pa_operation_unref(operation);
    // True says that the operation ended on a live connection, not that the server granted it; the
    // operation's own callback is told that.
    return good && isGood();
}

bool Connection::isGood() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

} // namespace pulse
