#include "platform/vidloom/audio_out.h"

#include <algorithm>
#include <atomic>

#include <pulse/pulseaudio.h>

namespace vl {
namespace {

class PulseOut : public AudioOut {
public:
    ~PulseOut() override { shutdown(); }

    bool start(int sampleRate, int channelCount)
    {
        rate = sampleRate;
        channels = channelCount;
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            return false;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Cutbench");
        if (!m_context)
            return false;
        pa_context_set_state_callback(m_context, &PulseOut::signal, this);
        // Never spawn a server: without one the player runs on the system clock.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        pa_threaded_mainloop_lock(m_loop);
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_unlock(m_loop);
            return false;
        }
        m_started = true;
        for (;;) {
            pa_context_state_t st = pa_context_get_state(m_context);
            if (st == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(st)) {
                pa_threaded_mainloop_unlock(m_loop);
                return false;
            }
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_sample_spec spec{PA_SAMPLE_S16NE, uint32_t(rate), uint8_t(channels)};
        pa_channel_map map;
        pa_channel_map_init_extend(&map, uint8_t(channels), PA_CHANNEL_MAP_DEFAULT);
        m_stream = pa_stream_new(m_context, "playback", &spec, &map);
        if (!m_stream) {
            pa_threaded_mainloop_unlock(m_loop);
            return false;
        }
        pa_stream_set_state_callback(m_stream, &PulseOut::streamSignal, this);
        pa_stream_set_write_callback(m_stream, &PulseOut::writeSignal, this);
        // About 120 ms in the server: short enough for pause and seek to feel immediate.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(120000, &spec));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        // No interpolation by the library: its estimate starts out ahead of the stream by about the
        // sink's buffer and holds there (it never runs backwards) until playback catches up, which
        // would put the first pictures late. latency() carries the server's figures forward itself.
        auto flags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
            pa_threaded_mainloop_unlock(m_loop);
            return false;
        }
        for (;;) {
            pa_stream_state_t st = pa_stream_get_state(m_stream);
            if (st == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(st)) {
                pa_threaded_mainloop_unlock(m_loop);
                return false;
            }
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_threaded_mainloop_unlock(m_loop);
        return true;
    }

    int write(const int16_t *samples, int frames) override
    {
        const size_t frameBytes = size_t(channels) * 2;
        int done = 0;
        pa_threaded_mainloop_lock(m_loop);
        m_interrupted = false;
        while (done < frames && !m_interrupted) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
                m_failed = true;
                break;
            }
            size_t room = pa_stream_writable_size(m_stream);
            if (room == size_t(-1)) {
                m_failed = true;
                break;
            }
            if (room < frameBytes) {
                pa_threaded_mainloop_wait(m_loop);
                continue;
            }
            size_t n = std::min(room / frameBytes, size_t(frames - done));
            if (pa_stream_write(m_stream, samples + size_t(done) * channels, n * frameBytes, nullptr, 0,
                                PA_SEEK_RELATIVE) < 0) {
                m_failed = true;
                break;
            }
            done += int(n);
        }
        pa_threaded_mainloop_unlock(m_loop);
        return done;
    }

    bool latency(int64_t &us) override
    {
        pa_threaded_mainloop_lock(m_loop);
        // Until the stream plays, the server's figures say nothing about when it will: ask afresh
        // (the sample written last is then heard after all that is queued), so the clock starts
        // from a measured position and never from a guess.
        const pa_timing_info *ti = pa_stream_get_timing_info(m_stream);
        if (!usable(ti) || (!ti->playing && !m_corked)) {
            wait(pa_stream_update_timing_info(m_stream, &PulseOut::done, this));
            ti = pa_stream_get_timing_info(m_stream);
        } else if (pa_timeval_age(&ti->timestamp) > kRefreshUs && !m_updating) {
            // Playing: the figures are carried forward on the system clock; refresh them now and then.
            if (pa_operation *op = pa_stream_update_timing_info(m_stream, &PulseOut::updated, this)) {
                m_updating = true;
                pa_operation_unref(op);
            }
        }
        const bool ok = usable(ti);
        int64_t t = 0;
        if (ok) {
            const int64_t queued = ti->write_index - ti->read_index;
            t = int64_t(pa_bytes_to_usec(uint64_t(std::max<int64_t>(queued, 0)), pa_stream_get_sample_spec(m_stream)))
                + int64_t(ti->sink_usec);
            if (ti->playing && !m_corked)
                t -= int64_t(pa_timeval_age(&ti->timestamp));
        }
        pa_threaded_mainloop_unlock(m_loop);
        us = std::max<int64_t>(t, 0);
        return ok;
    }

    void pause(bool paused) override
    {
        pa_threaded_mainloop_lock(m_loop);
        wait(pa_stream_cork(m_stream, paused ? 1 : 0, &PulseOut::done, this));
        m_corked = paused;
        // The figures of before the change would run on (or stand still) in latency().
        wait(pa_stream_update_timing_info(m_stream, &PulseOut::done, this));
        pa_threaded_mainloop_unlock(m_loop);
    }

    void flush() override
    {
        pa_threaded_mainloop_lock(m_loop);
        wait(pa_stream_flush(m_stream, &PulseOut::done, this));
        // The latency is measured afresh after a flush: ask now instead of on the next tick.
        wait(pa_stream_update_timing_info(m_stream, &PulseOut::done, this));
        pa_threaded_mainloop_unlock(m_loop);
    }

    void interrupt() override
    {
        pa_threaded_mainloop_lock(m_loop);
        m_interrupted = true;
        pa_threaded_mainloop_signal(m_loop, 0);
        pa_threaded_mainloop_unlock(m_loop);
    }

    bool failed() override { return m_failed; }

private:
    static constexpr pa_usec_t kRefreshUs = 100000;

    static bool usable(const pa_timing_info *ti)
    {
        return ti && !ti->write_index_corrupt && !ti->read_index_corrupt;
    }

    // Waits (with the loop locked) for an operation to finish.
    void wait(pa_operation *op)
    {
        if (!op)
            return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING
               && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_threaded_mainloop_wait(m_loop);
        pa_operation_unref(op);
    }

    void shutdown()
    {
        if (m_loop && m_started) {
            pa_threaded_mainloop_lock(m_loop);
            if (m_stream) {
                pa_stream_set_state_callback(m_stream, nullptr, nullptr);
                pa_stream_set_write_callback(m_stream, nullptr, nullptr);
                pa_stream_disconnect(m_stream);
            }
            if (m_context) {
                pa_context_set_state_callback(m_context, nullptr, nullptr);
                pa_context_disconnect(m_context);
            }
            pa_threaded_mainloop_unlock(m_loop);
            pa_threaded_mainloop_stop(m_loop);
        }
        if (m_stream)
            pa_stream_unref(m_stream);
        if (m_context)
            pa_context_unref(m_context);
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        m_stream = nullptr;
        m_context = nullptr;
        m_loop = nullptr;
    }

    static void signal(pa_context *, void *self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseOut *>(self)->m_loop, 0);
    }
    static void streamSignal(pa_stream *, void *self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseOut *>(self)->m_loop, 0);
    }
    static void writeSignal(pa_stream *, size_t, void *self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseOut *>(self)->m_loop, 0);
    }
    static void updated(pa_stream *, int, void *self)
    {
        auto *out = static_cast<PulseOut *>(self);
        out->m_updating = false;
        pa_threaded_mainloop_signal(out->m_loop, 0);
    }
    static void done(pa_stream *, int, void *self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseOut *>(self)->m_loop, 0);
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    bool m_started = false;
    bool m_corked = false;   // under the loop lock
    bool m_updating = false; // a refresh of the timing figures is on its way (loop lock)
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_failed{false};
};

} // namespace

std::unique_ptr<AudioOut> AudioOut::open(int rate, int channels)
{
    if (rate <= 0 || channels <= 0 || channels > 2)
        return nullptr;
    auto out = std::make_unique<PulseOut>();
    if (!out->start(rate, channels))
        return nullptr;
    return out;
}

} // namespace vl
