// The file player's thread loops (demux, reverse, video decode, sound, render) and their helpers.
#include "platform/vidloom/player_file.h"

#include "platform/vidloom/frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vl {
namespace {

// The limit is enforced by pushPicture, which blocks the decoding thread while this many pictures
// wait. It also bounds the memory held in decoded frames.
constexpr size_t kMaxPictures = 4;            // decoded pictures waiting for their time
constexpr size_t kMaxQueuedPackets = 600;     // per stream
// This counts the bytes of the video and audio queues together, while the packet limit above
// applies to each queue by itself.
constexpr size_t kMaxPacketBytes = 48 << 20;
constexpr size_t kMaxReverseGroup = 96;       // pictures of one reversed key-frame group kept at once
// With the clock 24000 us behind the sound, each device write moves it by an eighth, 3000 us. At
// 50000 us it is set to the sound's time in one jump.
constexpr int64_t kResyncUs = 40000;          // sound clock further off than this: jump, else slew
constexpr int64_t kSoundStartWaitUs = 3000000; // a picture waits this long for its sound to start

} // namespace

// Each pass does one thing under m_lock: carry out a pending seek, sleep, or read one packet. The
// lock is released around the demuxer calls, so whatever was true before such a call is checked
// again after it.
void FilePlayer::demuxLoop()
{
    AVPacket *pkt = av_packet_alloc();
    std::unique_lock lk(m_lock);
    while (pkt && !m_quit) {
        if (m_seekPending) {
            // After a retry the demuxer starts before the target, but never before 0: a target of
            // 500000 with a backoff of 1000000 seeks to 0.
            const int64_t t = std::max<int64_t>(m_seekTarget - m_seekBackoff, 0);
            const int serial = m_serial;
            m_seekPending = false;
            lk.unlock();
            m_demuxer->seek(t);
            lk.lock();
            // Another seek arrived while this one ran. m_demuxSerial stays old and the next pass
            // carries out the newer request.
            if (m_serial != serial)
                continue;
            // From here on packets are tagged with the new serial. Setting it before the demuxer
            // had moved would let packets from the old position pass as new ones.
            m_demuxSerial = serial;
            m_demuxEnded = false;
            m_wake.notify_all();
            continue;
        }
        // One full queue stops reading for both streams, since packets come interleaved from one
        // file. popPacket wakes this thread when it takes something out.
        const bool full = m_packetBytes > kMaxPacketBytes || m_videoPackets.size() > kMaxQueuedPackets
                          || m_audioPackets.size() > kMaxQueuedPackets;
        // After the end of the file the thread stays alive and sleeps, because a later seek clears
        // m_demuxEnded and reading goes on.
        if (m_demuxEnded || full) {
            m_wake.wait(lk);
            continue;
        }
        const int serial = m_demuxSerial;
        lk.unlock();
        const int r = av_read_frame(m_demuxer->fmt, pkt);
        lk.lock();
        // The packet was read from the position before a seek, or the player is closing. A failed
        // read ends up here too, so an old end of file cannot mark the new position as ended.
        if (m_seekPending || serial != m_demuxSerial || m_quit) {
            av_packet_unref(pkt);
            continue;
        }
        if (r == AVERROR(EAGAIN))
            continue;
        // Any other read error counts as the end of the file. Each stream that exists gets its own
        // null packet, which makes its decoder drain and its thread report the end.
        if (r < 0) {
            if (m_demuxer->video >= 0)
                m_videoPackets.push_back({nullptr, serial});
            if (m_demuxer->audio >= 0)
                m_audioPackets.push_back({nullptr, serial});
            m_demuxEnded = true;
            m_wake.notify_all();
            continue;
        }
        std::deque<Packet> *q = pkt->stream_index == m_demuxer->video   ? &m_videoPackets
                                : pkt->stream_index == m_demuxer->audio ? &m_audioPackets
                                                                        : nullptr;
        if (!q) {
            av_packet_unref(pkt);
            continue;
        }
        // The queue gets a packet of its own that takes over the data, so pkt is blank again for
        // the next read.
        AVPacket *keep = av_packet_alloc();
        if (!keep) {
            av_packet_unref(pkt);
            continue;
        }
        av_packet_move_ref(keep, pkt);
        m_packetBytes += size_t(keep->size);
        q->push_back({keep, serial});
        m_wake.notify_all();
    }
    av_packet_free(&pkt);
}

// Callers pass the target less the backoff. At 0 or below the demuxer has already started from the
// beginning, so going further back cannot help; this is what ends a series of retries.
bool FilePlayer::nearStart(int64_t t) const
{
    return t <= 0;
}

// Called by the video thread when the first decoded picture lies past the target. The new serial
// makes everything queued or in decoding stale, for the sound thread as well, so both streams
// start again from the same earlier point.
void FilePlayer::retrySeek(int serial, int64_t backoff)
{
    {
        std::lock_guard lk(m_lock);
        // A newer seek has replaced the one that failed, and its position must not be overwritten
        // by this backoff.
        if (serial != m_serial || m_quit)
            return;
        ++m_serial;
        m_seekBackoff = backoff;
        m_seekPending = true;
        m_demuxEnded = false;
        dropQueuedLocked();
    }
    m_wake.notify_all();
}

// Hands out the next packet of the current serial and drops older ones on the way. The caller owns
// the packet it gets; a null one marks the end of the stream. False means the player is closing.
bool FilePlayer::popPacket(std::deque<Packet> &q, Packet &out)
{
    std::unique_lock lk(m_lock);
    for (;;) {
        m_wake.wait(lk, [&] { return m_quit || !q.empty(); });
        if (m_quit)
            return false;
        out = q.front();
        q.pop_front();
        // The bytes are taken off before the serial is checked, so dropped packets also make room
        // for the demuxer.
        if (out.pkt)
            m_packetBytes -= size_t(out.pkt->size);
        m_wake.notify_all();
        if (out.serial == m_serial)
            return true;
        freePacket(out.pkt);
    }
}

// Takes ownership of the frame whatever the result: it is either queued or freed, so callers must
// not touch it afterwards. The wait for room also ends on a seek, so a decoder blocked on a full
// queue notices it at once.
bool FilePlayer::pushPicture(AVFrame *frame, int64_t pts, int64_t dur, int serial)
{
    std::unique_lock lk(m_lock);
    m_wake.wait(lk, [&] { return m_quit || serial != m_serial || m_pictures.size() < kMaxPictures; });
    if (m_quit || serial != m_serial) {
        av_frame_free(&frame);
        return false;
    }
    m_pictures.push_back({frame, pts, dur, serial});
    m_wake.notify_all();
    return true;
}

// Decodes packets into the picture queue. After a seek it decodes from the key frame on and holds
// back the latest picture at or before the target until a later one shows that it covers the
// target. With pictures at 960000, 1000000 and 1040000 and a target of 1010000, the first one
// given is 1000000.
void FilePlayer::videoLoop()
{
    AVCodecContext *ctx = m_video->ctx;
    const int index = m_demuxer->video;
    const bool cover = m_demuxer->videoIsCover();
    const int64_t frameDur = frameDuration();
    AVFrame *frame = av_frame_alloc();
    AVFrame *held = nullptr;
    int serial = -1;
    int64_t target = 0, tolerance = 0, nextPts = 0, backoff = 0;
    bool accurate = true, skipping = false;
    Packet p;
    while (frame && popPacket(m_videoPackets, p)) {
        // The decoder still holds references from the old position, so it is flushed before the
        // first packet of a new serial. If yet another seek has come in, the target read here
        // belongs to that one, which does no harm: pushPicture refuses pictures of this serial.
        if (p.serial != serial) {
            serial = p.serial;
            avcodec_flush_buffers(ctx);
            av_frame_free(&held);
            std::lock_guard lk(m_lock);
            target = m_seekTarget;
            accurate = m_accurate;
            tolerance = m_tolerance;
            backoff = m_seekBackoff;
            skipping = true;
            nextPts = 0;
        }
        if (p.pkt && cover && p.pkt->pts == AV_NOPTS_VALUE)
            p.pkt->pts = 0;
        // A null packet puts the decoder into draining, and the loop below then receives the
        // pictures it was still keeping for reordering.
        avcodec_send_packet(ctx, p.pkt); // a broken packet is skipped; the next may decode
        const bool end = p.pkt == nullptr;
        freePacket(p.pkt);
        bool stale = false;
        while (!stale && avcodec_receive_frame(ctx, frame) == 0) {
            int64_t pts = m_demuxer->toMicros(frame->best_effort_timestamp, index);
            // A picture without a timestamp is placed one frame duration after the one before it,
            // or at 0 when it is the first of its serial.
            if (pts == VL_TIME_UNKNOWN)
                pts = nextPts;
            nextPts = pts + frameDur;
            if (skipping && !held && pts > target && !nearStart(target - backoff) && (accurate || pts > target + tolerance)) {
                // The demuxer placed us after the target (key frames found by decoding time, pictures
                // reordered): seek again from further back.
                av_frame_unref(frame);
                // The backoff goes 0, 1 s, 2 s, 4 s and so on. For a target of 3 s the last try is
                // the one with 4 s, as nearStart then accepts whatever comes.
                retrySeek(serial, std::max<int64_t>(backoff * 2, 1000000));
                stale = true;
                break;
            }
            if (skipping) {
                // A fast seek settles for the first picture within the tolerance before the
                // target. With a target of 10000000 and a tolerance of 500000, a picture at
                // 9600000 is shown at once while one at 9400000 is only held.
                const bool nearEnough = !accurate && pts >= target - tolerance;
                if (!nearEnough && pts <= target) {
                    av_frame_free(&held);
                    held = av_frame_clone(frame);
                    av_frame_unref(frame);
                    continue;
                }
                skipping = false;
                // The held picture starts at or before the target and this one after it, so the
                // held one is on display at the target and has to go first.
                if (held && !nearEnough) {
                    int64_t heldPts = m_demuxer->toMicros(held->best_effort_timestamp, index);
                    if (heldPts == VL_TIME_UNKNOWN)
                        heldPts = pts - frameDur;
                    stale = !pushPicture(held, heldPts, frameDur, serial);
                    held = nullptr;
                }
                av_frame_free(&held);
            }
            if (!stale)
                stale = !pushPicture(av_frame_clone(frame), pts, frameDur, serial);
            av_frame_unref(frame);
        }
        if (end && !stale) {
            // The stream ended before any picture passed the target, as on a seek to the very end.
            // The last picture is shown instead of nothing.
            if (held) {
                int64_t heldPts = m_demuxer->toMicros(held->best_effort_timestamp, index);
                pushPicture(held, heldPts == VL_TIME_UNKNOWN ? 0 : heldPts, frameDur, serial);
                held = nullptr;
            }
            pushPicture(nullptr, 0, 0, serial);
            // A drained decoder takes no more packets until it is flushed.
            avcodec_flush_buffers(ctx);
        }
    }
    av_frame_free(&held);
    av_frame_free(&frame);
}

// Media time of the sound being heard, for callers holding m_lock. It counts on from the last
// device measurement: an anchor of 5000000 taken at 100000 gives 5030000 at 130000. Before the
// first measurement the playback clock stands in.
int64_t FilePlayer::audioNow(int64_t mono)
{
    if (m_audioAnchorMono < 0)
        return m_clock.now(mono);
    return m_audioAnchor + (m_playing ? mono - m_audioAnchorMono : 0);
}

// Decodes and resamples the sound, then plays it chunk by chunk. With a device the time actually
// heard steers the playback clock; without one the chunks are paced by that clock, so the end is
// still reached at the right moment.
void FilePlayer::soundLoop()
{
    AVCodecContext *ctx = m_audio->ctx;
    const int index = m_demuxer->audio;
    const int rate = m_outRate, channels = m_outChannels;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext *swr = nullptr;
    AVFrame *frame = av_frame_alloc();
    int serial = -1;
    int64_t target = 0, nextPts = 0;
    bool accurate = true, skipping = false;
    double gain = 1.0;
    std::vector<int16_t> scaled;
    AudioOut *out = m_out.get();

    // Plays one chunk: writes it to the device, or waits for its time on the clock. False when the
    // serial went stale or the player closes.
    auto playChunk = [&](std::shared_ptr<Sound> s) {
        {
            std::lock_guard lk(m_lock);
            if (s->serial != m_serial || m_quit)
                return false;
            // Keeps about two seconds of past chunks, and at least two chunks however long they
            // are.
            m_recentSound.push_back(s);
            while (m_recentSound.size() > 2 && m_recentSound.front()->pts < s->pts - 2000000)
                m_recentSound.pop_front();
        }
        int offset = 0;
        // A write may take only part of the chunk. The loop then returns to the checks for pause,
        // seek and a failed device, and goes on from offset.
        while (offset < s->frames) {
            int volume;
            {
                std::unique_lock lk(m_lock);
                const bool device = out && !out->failed();
                m_wake.wait(lk, [&] { return m_quit || s->serial != m_serial || m_playing; });
                if (m_quit || s->serial != m_serial)
                    return false;
                // Without a device no latency report will start the clock, so it is started here
                // at this chunk's position. When there is video, its first picture after the seek
                // must be on display first.
                if (!m_clock.running && !device && (m_demuxer->video < 0 || m_shownSerial == m_serial)) {
                    m_clock.set(s->pts + av_rescale(offset, 1000000, rate), monoNow());
                    m_clock.running = true;
                }
                volume = m_volume;
                if (!out || out->failed()) {
                    // No device: the chunk is "heard" when the clock reaches its end.
                    const int64_t end = s->pts + av_rescale(s->frames, 1000000, rate);
                    const int64_t wait = end - m_clock.now(monoNow());
                    if (wait > 0 && m_clock.running) {
                        // The sleep is capped at 20 ms and everything is checked again afterwards,
                        // because a pause, a seek or a change of the clock alters the time left.
                        m_wake.wait_for(lk, std::chrono::microseconds(std::min<int64_t>(wait, 20000)));
                        continue;
                    }
                    if (!m_clock.running) {
                        m_wake.wait_for(lk, std::chrono::milliseconds(20));
                        continue;
                    }
                    return true;
                }
            }
            const int n = s->frames - offset;
            scaled.resize(size_t(n) * channels);
            const int16_t *src = s->samples.data() + size_t(offset) * channels;
            const double want = volume / 100.0;
            for (int i = 0; i < n; ++i) {
                // Each step closes 0.2% of the gap: going from 1.0 to 0.5, about 37% of the gap is
                // left after 500 sample frames. The gain outlives the chunk, so a fade continues
                // into the next one.
                gain += (want - gain) * 0.002; // a short fade: no click when the volume moves
                for (int c = 0; c < channels; ++c) {
                    const double v = src[size_t(i) * channels + c] * gain;
                    scaled[size_t(i) * channels + c] = int16_t(std::clamp(v, -32768.0, 32767.0));
                }
            }
            // The write happens without m_lock, so a device that blocks does not hold up the other
            // threads.
            const int written = out->write(scaled.data(), n);
            if (written < n)
                gain = want; // interrupted: the fade position no longer matters
            offset += written;
            int64_t latency = 0;
            if (written > 0 && out->latency(latency)) {
                const int64_t mono = monoNow();
                // What has been written minus what the device still holds. A chunk at 2000000 with
                // 4800 frames written at 48000 Hz and a latency of 60000 gives 2040000.
                const int64_t heard = s->pts + av_rescale(offset, 1000000, rate) - latency;
                std::lock_guard lk(m_lock);
                // A seek or pause may have come during the write. The measurement then says
                // nothing about the current position and is dropped.
                if (s->serial == m_serial && m_playing) {
                    if (!m_clock.running) {
                        // Until the device plays, what it holds counts as latency and heard stays
                        // behind the start: the clock starts once the sound is heard.
                        if (m_soundLeads && heard >= m_clock.base) {
                            m_clock.set(heard, mono);
                            m_clock.running = true;
                            m_wake.notify_all();
                        }
                    } else {
                        const int64_t diff = heard - m_clock.now(mono);
                        if (std::llabs(diff) > kResyncUs)
                            m_clock.set(heard, mono);
                        else
                            m_clock.base += diff / 8;
                    }
                    // The anchor is the unsmoothed measurement that audioNow counts from, while
                    // the clock only moves part of the way towards it.
                    if (m_clock.running) {
                        m_audioAnchor = heard;
                        m_audioAnchorMono = mono;
                    }
                }
            }
        }
        return true;
    };

    Packet p;
    while (frame && popPacket(m_audioPackets, p)) {
        // The resampler is dropped along with the decoder's state, so samples it kept from the old
        // position are not heard after the seek. nextPts starts at the target for sound without
        // timestamps.
        if (p.serial != serial) {
            serial = p.serial;
            avcodec_flush_buffers(ctx);
            swr_free(&swr);
            {
                std::lock_guard lk(m_lock);
                target = m_seekTarget;
                accurate = m_accurate;
            }
            skipping = true;
            nextPts = target;
        }
        avcodec_send_packet(ctx, p.pkt);
        const bool end = p.pkt == nullptr;
        freePacket(p.pkt);
        bool stale = false;
        while (!stale && avcodec_receive_frame(ctx, frame) == 0) {
            // Built from the first decoded frame, when the real input format is known. The output
            // keeps the rate and channel count set at open.
            if (!swr) {
                if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, rate, &frame->ch_layout,
                                        AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0
                    || swr_init(swr) < 0) {
                    swr_free(&swr);
                    av_frame_unref(frame);
                    continue;
                }
            }
            auto s = std::make_shared<Sound>();
            s->serial = serial;
            // This is an upper bound that includes samples buffered in the resampler; the vector
            // is cut to the real count after the conversion.
            const int room = swr_get_out_samples(swr, frame->nb_samples);
            s->samples.resize(size_t(std::max(room, 0)) * channels);
            uint8_t *dst = reinterpret_cast<uint8_t *>(s->samples.data());
            const int got = room > 0 ? swr_convert(swr, &dst, room, const_cast<const uint8_t **>(frame->extended_data),
                                                   frame->nb_samples)
                                     : 0;
            int64_t pts = m_demuxer->toMicros(frame->best_effort_timestamp, index);
            av_frame_unref(frame);
            if (got <= 0)
                continue;
            if (pts == VL_TIME_UNKNOWN)
                pts = nextPts;
            s->frames = got;
            s->samples.resize(size_t(got) * channels);
            nextPts = pts + av_rescale(got, 1000000, rate);
            if (skipping) {
                // An accurate seek drops chunks that end by the target. nextPts has moved on
                // already, so the end handling below can tell that nothing reached the target.
                if (accurate && nextPts <= target)
                    continue;
                if (accurate && pts < target) {
                    // The chunk spans the target, so its start is cut off. At 48000 Hz, a chunk at
                    // 990000 for a target of 1000000 loses 480 frames and then starts exactly at
                    // 1000000.
                    const int cut = int(std::min<int64_t>(av_rescale(target - pts, rate, 1000000), got));
                    s->samples.erase(s->samples.begin(), s->samples.begin() + size_t(cut) * channels);
                    s->frames -= cut;
                    pts += av_rescale(cut, 1000000, rate);
                }
                skipping = false;
            }
            s->pts = pts;
            if (s->frames > 0)
                stale = !playChunk(std::move(s));
        }
        if (end && !stale) {
            // Everything is written: the end comes when the last sample has been heard.
            std::unique_lock lk(m_lock);
            if (m_serial == serial && m_soundLeads && !m_clock.running && m_playing && nextPts <= target) {
                m_soundLeads = false; // nothing to hear after this seek: the clock runs on its own
                m_clock.run(true, monoNow());
            }
            for (;;) {
                if (m_quit || m_serial != serial)
                    break;
                // The time passes without any notification, so this loop polls every 10 ms. While
                // paused it keeps waiting, and a seek breaks it off.
                const int64_t left = nextPts - (out && !out->failed() ? audioNow(monoNow()) : m_clock.now(monoNow()));
                if (left <= 0 && m_playing) {
                    m_soundEnded = true;
                    // Sound and video end separately. Whichever finishes last marks the end and
                    // stops the clock; the render loop holds the matching half of this rule.
                    if ((m_demuxer->video < 0 || m_videoEnded) && !m_ended) {
                        m_ended = true;
                        m_playing = false;
                        m_clock.run(false, monoNow());
                    }
                    m_wake.notify_all();
                    break;
                }
                m_wake.wait_for(lk, std::chrono::milliseconds(10));
            }
            lk.unlock();
            avcodec_flush_buffers(ctx);
        }
    }
    swr_free(&swr);
    av_frame_free(&frame);
    av_channel_layout_uninit(&outLayout);
}

// Plays the source backwards. It reads and decodes for itself, without the packet queues: one
// key-frame group is decoded forwards, then its pictures are pushed from last to first with
// mirrored times. upTo moves towards the start of the source, and -1 means that all has been given
// and only a seek starts it again.
void FilePlayer::reverseLoop()
{
    AVCodecContext *ctx = m_video->ctx;
    const int index = m_demuxer->video;
    const int64_t frameDur = frameDuration();
    const int64_t D = m_duration;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int serial = -1;
    int64_t upTo = -1; // source time of the next picture to give (the latest not yet given)
    std::vector<std::pair<int64_t, AVFrame *>> group;
    auto clearGroup = [&] {
        for (auto &g : group)
            av_frame_free(&g.second);
        group.clear();
    };
    while (pkt && frame) {
        {
            std::unique_lock lk(m_lock);
            m_wake.wait(lk, [&] { return m_quit || m_seekPending || upTo >= 0; });
            if (m_quit)
                break;
            if (m_seekPending) {
                m_seekPending = false;
                serial = m_serial;
                // Play time t shows the source picture that holds the instant just before D - t.
                upTo = std::clamp<int64_t>(D - m_seekTarget - 1, 0, std::max<int64_t>(D - 1, 0));
            }
        }
        // The key frame that starts the group holding upTo.
        auto it = std::upper_bound(m_keys.begin(), m_keys.end(), upTo);
        // Takes the last key frame at or before upTo, which needs m_keys sorted and not empty.
        // With keys at 0, 2000000 and 4000000, an upTo of 3999999 gives 2000000. A time before the
        // first key uses the first.
        const int64_t key = it == m_keys.begin() ? m_keys.front() : *(it - 1);
        m_demuxer->seek(key);
        avcodec_flush_buffers(ctx);
        clearGroup();
        bool more = true;
        while (more) {
            bool eof = av_read_frame(m_demuxer->fmt, pkt) < 0;
            if (!eof && pkt->stream_index != index) {
                av_packet_unref(pkt);
                continue;
            }
            avcodec_send_packet(ctx, eof ? nullptr : pkt);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                int64_t t = m_demuxer->toMicros(frame->best_effort_timestamp, index);
                // Pictures before the key frame belong to the previous group and are given with
                // it. One without a time cannot be mirrored.
                if (t == VL_TIME_UNKNOWN || t < key) {
                    av_frame_unref(frame);
                    continue;
                }
                // Decoders return pictures in display order, so once one lies past upTo the group
                // is complete.
                if (t > upTo) {
                    more = false;
                    av_frame_unref(frame);
                    break;
                }
                group.emplace_back(t, av_frame_clone(frame));
                // Of 150 pictures the last 96 are kept and given; the next round decodes the same
                // group again, up to just before those, and gives the other 54.
                if (group.size() > kMaxReverseGroup) { // a long group: keep the latest pictures
                    av_frame_free(&group.front().second);
                    group.erase(group.begin());
                }
                av_frame_unref(frame);
            }
            if (eof)
                more = false;
        }
        bool stale = false;
        const bool gave = !group.empty();
        int64_t lowest = upTo;
        for (auto g = group.rbegin(); g != group.rend() && !stale; ++g) {
            lowest = g->first;
            // The end of the source picture becomes its start in play time. With a duration of
            // 10000000 and 40000 per picture, the one at 9960000 is played at 0 and the one at
            // 9920000 at 40000.
            stale = !pushPicture(g->second, D - (g->first + frameDur), frameDur, serial);
            // pushPicture has taken the frame, so clearGroup must only free those that were not
            // reached.
            g->second = nullptr;
        }
        clearGroup();
        if (stale)
            continue;
        std::lock_guard lk(m_lock);
        if (serial != m_serial)
            continue;
        // Next: the pictures before the ones just given (the same group again when it was cut short),
        // or the group before this one when it gave nothing (it does not decode).
        const int64_t first = m_keys.front();
        const int64_t next = gave ? lowest - 1 : key - 1;
        if (next < first) {
            upTo = -1;
            // The end marker is queued directly because m_lock is already held here and
            // pushPicture would lock it again.
            m_pictures.push_back({nullptr, 0, 0, serial});
            m_wake.notify_all();
        } else {
            upTo = next;
        }
    }
    clearGroup();
    av_packet_free(&pkt);
    av_frame_free(&frame);
}

// The only loop that takes pictures off the queue. Each pass handles one case and starts over,
// since a wait or a delivery lets other threads seek, pause or change settings in between.
void FilePlayer::renderLoop()
{
    std::unique_lock lk(m_lock);
    while (!m_quit) {
        while (!m_pictures.empty() && m_pictures.front().serial != m_serial) {
            av_frame_free(&m_pictures.front().frame);
            m_pictures.pop_front();
            m_wake.notify_all();
        }
        const int64_t mono = monoNow();
        // The pictures wait for the device to be heard first, but not for ever: without this a
        // silent device would freeze the video on its first picture.
        if (m_playing && !m_clock.running && m_soundLeads && m_shownSerial == m_serial
            && mono - m_waitSince > kSoundStartWaitUs) {
            m_soundLeads = false; // the device never started: show the pictures on the system clock
            m_clock.run(true, mono);
        }
        if (m_redraw) {
            m_redraw = false;
            // The surfaces keep what they were given: only new settings need a new delivery.
            if (m_shown && m_deliveredGen != m_settingsGen) {
                AVFrame *ref = av_frame_clone(m_shown);
                const int64_t pts = m_shownPts, dur = m_shownDur;
                m_delivering = true;
                lk.unlock();
                deliver(ref, pts, dur);
                av_frame_free(&ref);
                lk.lock();
                m_delivering = false;
                m_wake.notify_all();
            }
            continue;
        }
        if (m_pictures.empty()) {
            // The timeout matters, as the wait for the sound above runs out without anyone
            // notifying.
            m_wake.wait_for(lk, std::chrono::milliseconds(20));
            continue;
        }
        // This refers into the queue, so it must not be used after a wait: the lock is released
        // there and a seek can empty the queue. Every wait below therefore goes back to the top.
        Picture_ &p = m_pictures.front();
        // The end marker stays in the queue, so this branch runs again on each pass until a seek
        // makes it stale.
        if (!p.frame) {
            if (m_shownSerial != m_serial) {
                m_shownSerial = m_serial; // nothing to show for this seek: keep the old picture
                m_wake.notify_all();
            }
            if (m_step > 0) {
                m_step = -1; // no next picture
                m_wake.notify_all();
            }
            // The last picture keeps its full duration: shown at 9960000 for 40000, it ends the
            // video at 10000000.
            if (m_playing && !m_videoEnded && m_clock.now(mono) >= m_shownPts + m_shownDur) {
                m_videoEnded = true;
                if ((m_demuxer->audio < 0 || m_soundEnded) && !m_ended) {
                    m_ended = true;
                    m_playing = false;
                    m_clock.run(false, mono);
                }
                m_wake.notify_all();
            }
            m_wake.wait_for(lk, std::chrono::milliseconds(10));
            continue;
        }
        // The first picture after a seek is shown at once, whatever its time and even while
        // paused.
        const bool preroll = m_shownSerial != m_serial;
        bool counted = false;
        if (preroll) {
        } else if (m_step > 0) {
            // 0 tells the caller of a step that its picture has come, as -1 above tells it that
            // there is none.
            m_step = 0;
        } else if (m_playing && m_clock.running) {
            const int64_t now = m_clock.now(mono);
            const int64_t delay = p.pts - now;
            if (delay > 1000) {
                // Sleeps for 20 ms at most, because the sound may shift the clock meanwhile. Up to
                // 1 ms early counts as on time.
                m_wake.wait_for(lk, std::chrono::microseconds(std::min<int64_t>(delay, 20000)));
                continue;
            }
            // Late: skip it when the next picture is due as well.
            if (m_pictures.size() > 1 && m_pictures[1].frame && m_pictures[1].pts <= now) {
                av_frame_free(&p.frame);
                m_pictures.pop_front();
                ++m_stats.dropped;
                m_wake.notify_all();
                continue;
            }
            counted = true;
        } else {
            m_wake.wait_for(lk, std::chrono::milliseconds(50));
            continue;
        }
        av_frame_free(&m_shown);
        // The reference moves from the queue entry to m_shown, so the entry is removed without
        // freeing the frame.
        m_shown = p.frame;
        m_shownPts = p.pts;
        m_shownDur = p.dur;
        m_shownSerial = p.serial;
        m_pictures.pop_front();
        if (preroll && m_playing && !m_clock.running && !m_soundLeads) {
            // With no sound to wait for, the first picture starts the clock. It starts at the seek
            // target when the picture begins earlier, and at the picture's own time when that
            // comes later.
            m_clock.set(std::max(m_clock.base, m_shownPts), mono);
            m_clock.running = true;
        }
        if (counted) {
            ++m_stats.shown;
            // Drift is measured against the sound actually heard, not the clock, which is only
            // pulled towards it.
            const int64_t drift = std::llabs(m_shownPts - audioNow(mono));
            m_stats.max_drift_us = std::max(m_stats.max_drift_us, drift);
        }
        AVFrame *ref = av_frame_clone(m_shown);
        const int64_t pts = m_shownPts, dur = m_shownDur;
        // Set under the same lock as the new m_shownSerial, so a thread that sees the new picture
        // also sees that its delivery is still running.
        m_delivering = true;
        m_wake.notify_all();
        lk.unlock();
        deliver(ref, pts, dur);
        av_frame_free(&ref);
        lk.lock();
        m_delivering = false;
        m_wake.notify_all();
    }
}

void FilePlayer::deliver(const AVFrame *frame, int64_t pts, int64_t dur)
{
    const vl_render_target *targets[2];
    vl_frame_callback callbacks[2];
    void *contexts[2];
    double hue, crop[4];
    const int rotation = m_rotation, mirror = m_mirror, reqWidth = m_reqWidth, reqHeight = m_reqHeight;
    {
        std::lock_guard lk(m_lock);
        // Noted together with the copies below. A setting changed during the delivery raises
        // m_settingsGen again, so the next redraw is not taken for one already done.
        m_deliveredGen = m_settingsGen;
        std::copy(m_targets, m_targets + 2, targets);
        std::copy(m_callbacks, m_callbacks + 2, callbacks);
        std::copy(m_callbackContexts, m_callbackContexts + 2, contexts);
        hue = m_hue;
        std::copy(m_crop, m_crop + 4, crop);
    }
    // Index 0 is the main output and gets the crop; index 1 gets the whole picture. Each has its
    // own scaler context.
    for (int which = 0; which < 2; ++which) {
        if (!targets[which] && !callbacks[which])
            continue;
        AVFrame *img = renderPicture(which == 0 ? &m_sws : &m_sws2, frame, which == 0, hue, crop, reqWidth,
                                     reqHeight, rotation, mirror);
        if (!img)
            continue;
        if (targets[which] && targets[which]->present)
            targets[which]->present(targets[which]->context, img->data[0], img->width, img->height,
                                    img->linesize[0]);
        if (!callbacks[which]) {
            av_frame_free(&img);
            continue;
        }
        auto f = std::make_shared<Frame>();
        f->adoptPicture(img, VL_PIX_RGB32);
        f->time = pts;
        f->duration = dur;
        // When no handle can be made the callback is left out. Otherwise this hold on the frame is
        // given back as soon as the callback returns.
        vl_handle h = Registry::instance().add(f);
        if (h) {
            callbacks[which](contexts[which], h);
            Registry::instance().release(h, VL_KIND_FRAME);
        }
    }
}

} // namespace vl
