// Real-time play of a composition: a render thread shows the picture of the clock's time on the
// render targets and frame callbacks; a sound thread writes the mix to the sound server, whose
// blocking writes pace it. The clock is the system's monotonic clock from the last play or seek.
#include "platform/vidloom/audio_out.h"
#include "platform/vidloom/composition.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace vl {

namespace {

int64_t monoUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int64_t Composition::clockNow()
{
    // Called with m_playLock held.
    return m_playing ? m_clockBase + (monoUs() - m_clockMono) : m_clockBase;
}

int64_t Composition::playPosition()
{
    std::lock_guard lk(m_playLock);
    return clockNow();
}

bool Composition::play()
{
    std::unique_lock lk(m_playLock);
    if (m_playing)
        return true;
    if (m_atEnd)
        m_clockBase = 0;
    m_atEnd = false;
    m_clockMono = monoUs();
    m_playing = true;
    ++m_playSerial;
    m_stillPending = false; // play draws its own pictures
    startThreadsLocked(true);
    if (m_out)
        m_out->pause(false);
    m_playWake.notify_all();
    return true;
}

bool Composition::pause()
{
    std::lock_guard lk(m_playLock);
    m_clockBase = clockNow();
    m_playing = false;
    ++m_playSerial;
    if (m_out) {
        m_out->pause(true);
        m_out->flush();
        m_out->interrupt();
    }
    m_playWake.notify_all();
    position = m_clockBase;
    return true;
}

bool Composition::seek(int64_t t_us)
{
    t_us = std::max<int64_t>(0, t_us);
    {
        std::lock_guard lk(m_playLock);
        m_clockBase = t_us;
        m_clockMono = monoUs();
        m_atEnd = false;
        ++m_playSerial;
        if (m_out) {
            m_out->flush();
            m_out->interrupt();
        }
        m_playWake.notify_all();
    }
    position = t_us;
    // A paused player shows the picture of the new time at once (when it waits for no decode, with stills in the
    // background: the render thread decodes the rest, and the picture comes with the next redraw).
    if (!m_playing) {
        const int64_t picture = pictureTime(t_us);
        if (m_stillsInBackground)
            m_shown = picture; // the picture on its way: a step to the next frame goes on from it
        deliver(picture, false, m_stillsInBackground);
    }
    return true;
}

int64_t Composition::pictureTime(int64_t t)
{
    const int64_t end = duration(); // takes the node locks
    if (end <= 0 || t < end)
        return t;
    // Nothing is drawn at the end itself: its picture is the last frame's, as playing to the end leaves it. The
    // frame's first microsecond is rounded up so that its frame number reads back the same.
    if (rateNum <= 0 || rateDen <= 0)
        return end - 1;
    const int64_t perSecond = int64_t(rateDen) * 1000000;
    const int64_t frame = (end - 1) * rateNum / perSecond;
    return (frame * perSecond + rateNum - 1) / rateNum;
}

bool Composition::stop()
{
    pause();
    return seek(0);
}

void Composition::setTarget(int which, const vl_render_target *target)
{
    std::lock_guard dl(m_deliverLock); // waits for a delivery in progress
    std::lock_guard lk(m_playLock);
    m_targets[which & 1] = target;
}

void Composition::setCallback(int which, vl_frame_callback fn, void *context)
{
    std::lock_guard dl(m_deliverLock);
    std::lock_guard lk(m_playLock);
    m_callbacks[which & 1] = fn;
    m_callbackContexts[which & 1] = context;
}

void Composition::redraw() { deliver(m_shown, true, m_stillsInBackground); }

void Composition::setStillReadyCallback(void (*fn)(void *), void *user)
{
    std::lock_guard lk(m_playLock);
    m_stillReady = fn;
    m_stillReadyUser = user;
}

void Composition::startThreadsLocked(bool sound)
{
    if (!m_renderThread.joinable() && !m_soundThread.joinable())
        m_quit = false;
    if (!m_renderThread.joinable())
        m_renderThread = std::thread([this] { renderLoop(); });
    if (sound && !m_soundThread.joinable())
        m_soundThread = std::thread([this] { soundLoop(); });
}

void Composition::askStill(int64_t t)
{
    std::lock_guard lk(m_playLock);
    m_stillTime = t;
    m_stillPending = true;
    startThreadsLocked(false);
    m_playWake.notify_all();
}

void Composition::decodeStill(int64_t t)
{
    std::vector<std::shared_ptr<Node>> nodes;
    {
        std::lock_guard lk(structure);
        for (auto &n : videoNodes)
            if (!n->parent && !n->detached)
                collect(n.get(), nodes);
    }
    for (auto &n : nodes) {
        std::lock_guard dl(n->decodeLock);
        int64_t src = 0;
        {
            std::lock_guard nl(n->lock);
            if (n->hidden || !n->video.isOpen() || !n->sourceTime(t, src))
                continue;
        }
        n->video.at(src);
    }
}

void Composition::deliver(int64_t t, bool onlyIfChanged, bool readyOnly, bool again)
{
    std::lock_guard dl(m_deliverLock);
    // A playback picture that comes after a pause: the paused picture is drawn as a still instead.
    if (t_moving && !m_playing)
        return;
    if (again) {
        // Decided under the lock: a picture delivered since the pause (a seek's) is not to be covered.
        if (!m_deliveredMoving)
            return;
        m_deliveredMoving = false;
        t = m_shown;
    }
    // Counted before the render: an edit made on another thread while it runs shows with the next redraw.
    const uint64_t edits = editCount();
    if (onlyIfChanged && edits == m_deliveredEdits && t == m_deliveredTime && !m_deliveredWithCaller)
        return;
    // What this delivery looks up itself (the hook's values, the frames handed to the callbacks) is no edit.
    QuietLookups quiet;
    const vl_render_target *targets[2];
    vl_frame_callback callbacks[2];
    void *contexts[2];
    {
        std::lock_guard lk(m_playLock);
        std::copy(m_targets, m_targets + 2, targets);
        std::copy(m_callbacks, m_callbacks + 2, callbacks);
        std::copy(m_callbackContexts, m_callbackContexts + 2, contexts);
    }
    if (!targets[0] && !targets[1] && !callbacks[0] && !callbacks[1])
        return;
    t_callerDrew = false;
    t_readyOnly = readyOnly;
    t_notReady = false;
    render(t, m_playCanvas);
    t_readyOnly = false;
    if (t_notReady) {
        t_notReady = false;
        t_callerDrew = false;
        // Decoded for this very picture, yet not ready (a picture that does not decode): drawn as it comes, so
        // that the two threads do not hand it back and forth.
        if (t != m_stillDecodedTime || edits != m_stillDecodedEdits) {
            askStill(t);
            return;
        }
        render(t, m_playCanvas);
    }
    m_deliveredWithCaller = t_callerDrew;
    t_callerDrew = false;
    m_deliveredEdits = edits;
    m_deliveredTime = t;
    m_deliveredMoving = t_moving;
    // A seek made while the paused picture was drawn again has set the time to show next: it is not undone.
    if (!again)
        m_shown = t;
    const Image &img = m_playCanvas;
    for (int which = 0; which < 2; ++which) {
        if (targets[which] && targets[which]->present)
            targets[which]->present(targets[which]->context, img.px.data(), img.w, img.h, img.w * 4);
        if (callbacks[which]) {
            auto f = std::make_shared<Frame>();
            f->width = img.w;
            f->height = img.h;
            f->pixelFormat = VL_PIX_RGB32;
            f->plane[0] = img.px.data();
            f->stride[0] = img.w * 4;
            f->time = t;
            f->duration = rateNum > 0 ? int64_t(rateDen) * 1000000 / rateNum : 0;
            if (vl_handle h = Registry::instance().add(f)) {
                callbacks[which](contexts[which], h);
                Registry::instance().release(h, VL_KIND_FRAME);
            }
        }
    }
}

void Composition::renderLoop()
{
    int64_t lastFrame = -1;
    int lastSerial = -1;
    std::unique_lock lk(m_playLock);
    while (!m_quit) {
        if (!m_playing) {
            if (m_deliveredMoving && !m_stillPending) {
                // Paused on a picture converted for playback: shown again converted for looking at (once, even
                // when there is nowhere to show it).
                lk.unlock();
                deliver(0, false, false, true);
                lk.lock();
                continue;
            }
            if (m_stillPending) {
                // Only the latest still asked for: the asks that came while one was decoded fold into one. The
                // picture itself is drawn by the caller (its render hook may use what only its thread may touch).
                const int64_t t = m_stillTime;
                m_stillPending = false;
                auto *ready = m_stillReady;
                void *readyUser = m_stillReadyUser;
                lk.unlock();
                const uint64_t edits = editCount();
                decodeStill(t);
                m_stillDecodedEdits = edits;
                m_stillDecodedTime = t;
                if (ready)
                    ready(readyUser);
                lk.lock();
                continue;
            }
            m_playWake.wait(lk);
            continue;
        }
        const int64_t period = rateNum > 0 ? std::max<int64_t>(1000, int64_t(rateDen) * 1000000 / rateNum) : 33333;
        lk.unlock();
        const int64_t end = duration(); // takes the node locks: not under the clock's lock
        lk.lock();
        if (m_quit || !m_playing)
            continue;
        const int64_t t = clockNow();
        if (end > 0 && t >= end) {
            // The end: the clock stops on the last picture.
            m_clockBase = end;
            m_playing = false;
            m_atEnd = true;
            position = end;
            continue;
        }
        const int64_t frame = t / period;
        if (frame != lastFrame || m_playSerial != lastSerial) {
            lastFrame = frame;
            lastSerial = m_playSerial;
            lk.unlock();
            position = t;
            MovingRender moving(true);
            deliver(frame * period);
            lk.lock();
            continue;
        }
        // Sleep to the next frame's time (or a play / seek / pause).
        m_playWake.wait_for(lk, std::chrono::microseconds((frame + 1) * period - t));
    }
}

void Composition::soundLoop()
{
    int rate, channels;
    {
        std::lock_guard lk(structure);
        rate = soundRate;
        channels = std::min(soundChannels, 2);
    }
    auto out = AudioOut::open(rate, channels);
    if (!out)
        return; // no sound server: pictures run on the system clock alone
    {
        std::lock_guard lk(m_playLock);
        m_out = std::move(out);
    }
    constexpr int kBlock = 1024;
    std::vector<float> mixBuf;
    std::vector<int16_t> pcm;
    int64_t written = 0; // sample frames since the last play or seek
    int serial = -1;
    std::unique_lock lk(m_playLock);
    while (!m_quit) {
        if (!m_playing) {
            m_playWake.wait(lk);
            continue;
        }
        if (serial != m_playSerial) {
            serial = m_playSerial;
            written = 0;
        }
        const int64_t from = m_clockBase + written * 1000000 / rate;
        const int vol = m_volume;
        lk.unlock();
        mixBuf.resize(size_t(kBlock) * channels);
        mix(from, kBlock, mixBuf.data(), channels);
        pcm.resize(size_t(kBlock) * channels);
        for (int i = 0; i < kBlock; ++i)
            for (int c = 0; c < channels; ++c) {
                const double v = mixBuf[size_t(i) * channels + c] * vol / 100.0;
                pcm[size_t(i) * channels + c] = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
            }
        int done = 0;
        while (done < kBlock && !m_quit) {
            const int n = m_out->write(pcm.data() + size_t(done) * channels, kBlock - done);
            if (n <= 0)
                break;
            done += n;
        }
        lk.lock();
        if (serial == m_playSerial)
            written += done;
        if (m_out->failed())
            break;
    }
}

void Composition::stopThreads()
{
    {
        std::lock_guard lk(m_playLock);
        m_quit = true;
        m_playing = false;
        if (m_out)
            m_out->interrupt();
        m_playWake.notify_all();
    }
    // A callback on the render thread may close the player: that thread is let go, not joined.
    for (std::thread *t : {&m_renderThread, &m_soundThread}) {
        if (!t->joinable())
            continue;
        if (t->get_id() == std::this_thread::get_id())
            t->detach();
        else
            t->join();
    }
    std::lock_guard lk(m_playLock);
    m_out.reset();
}

} // namespace vl
