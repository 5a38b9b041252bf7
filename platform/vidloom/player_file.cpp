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

constexpr size_t kMaxPictures = 4;            // decoded pictures waiting for their time
constexpr size_t kMaxQueuedPackets = 600;     // per stream
constexpr size_t kMaxPacketBytes = 48 << 20;
constexpr size_t kMaxReverseGroup = 96;       // pictures of one reversed key-frame group kept at once
constexpr int kSeekWaitMs = 2500;
constexpr int64_t kResyncUs = 40000;          // sound clock further off than this: jump, else slew
constexpr int64_t kSoundStartWaitUs = 3000000; // a picture waits this long for its sound to start

using Mono = std::chrono::steady_clock;

bool hueCapable(const AVFrame *f)
{
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    return d && !(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL))
           && (d->flags & AV_PIX_FMT_FLAG_PLANAR) && d->nb_components >= 3 && d->comp[1].depth == 8
           && d->comp[1].plane == 1 && d->comp[2].plane == 2;
}

// Turns the chroma of a writable 8-bit planar YUV picture by degrees (the hue circle).
void rotateHue(AVFrame *f, double degrees)
{
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    const double r = degrees * M_PI / 180.0;
    const int c = int(std::lround(std::cos(r) * 4096)), s = int(std::lround(std::sin(r) * 4096));
    const int cw = AV_CEIL_RSHIFT(f->width, d->log2_chroma_w), ch = AV_CEIL_RSHIFT(f->height, d->log2_chroma_h);
    for (int y = 0; y < ch; ++y) {
        uint8_t *u = f->data[1] + size_t(y) * f->linesize[1];
        uint8_t *v = f->data[2] + size_t(y) * f->linesize[2];
        for (int x = 0; x < cw; ++x) {
            const int a = u[x] - 128, b = v[x] - 128;
            u[x] = uint8_t(std::clamp(128 + ((a * c - b * s) >> 12), 0, 255));
            v[x] = uint8_t(std::clamp(128 + ((a * s + b * c) >> 12), 0, 255));
        }
    }
}

bool cropIsWhole(const double crop[4])
{
    return crop[2] <= 0 || crop[3] <= 0 || (crop[0] <= 0 && crop[1] <= 0 && crop[2] >= 1 && crop[3] >= 1);
}

// The point (x, y) of the picture as shown, in fractions of its sides, in the stored picture: the
// shown picture is the stored one mirrored left-right (when asked), then turned clockwise.
void shownToStored(double &x, double &y, int rotation, int mirror)
{
    const double u = x, v = y;
    switch (rotation) {
    case 90: x = v; y = 1 - u; break;
    case 180: x = 1 - u; y = 1 - v; break;
    case 270: x = 1 - v; y = u; break;
    default: break;
    }
    if (mirror)
        x = 1 - x;
}

// The picture with crop and hue applied, turned upright by rotation / mirror and converted to packed
// B, G, R, A (a new frame), or null. The crop and the requested size are those of the picture as shown.
AVFrame *renderPicture(SwsContext **sws, const AVFrame *frame, bool cropped, double hue, const double crop[4],
                       int reqWidth, int reqHeight, int rotation, int mirror)
{
    AVFrame *src = av_frame_clone(frame);
    if (!src)
        return nullptr;
    if (cropped && !cropIsWhole(crop)) {
        const double l = std::clamp(crop[0], 0.0, 1.0), t = std::clamp(crop[1], 0.0, 1.0);
        const double w = std::clamp(crop[2], 0.0, 1.0 - l), h = std::clamp(crop[3], 0.0, 1.0 - t);
        // Opposite corners of the shown rectangle are opposite corners of the stored one.
        double x0 = l, y0 = t, x1 = l + w, y1 = t + h;
        shownToStored(x0, y0, rotation, mirror);
        shownToStored(x1, y1, rotation, mirror);
        const int W = src->width, H = src->height;
        const int L = int(std::min(x0, x1) * W), T = int(std::min(y0, y1) * H);
        const int CW = std::max(1, int(std::lround(std::fabs(x1 - x0) * W)));
        const int CH = std::max(1, int(std::lround(std::fabs(y1 - y0) * H)));
        src->crop_left = size_t(L);
        src->crop_top = size_t(T);
        src->crop_right = size_t(std::max(0, W - L - CW));
        src->crop_bottom = size_t(std::max(0, H - T - CH));
        if (av_frame_apply_cropping(src, AV_FRAME_CROP_UNALIGNED) < 0) {
            src->crop_left = src->crop_top = src->crop_right = src->crop_bottom = 0;
        }
    }
    if (hue != 0) {
        if (!hueCapable(src)) {
            AVFrame *yuv = convertPicture(src, src->width, src->height, AV_PIX_FMT_YUV420P);
            av_frame_free(&src);
            src = yuv;
        }
        if (!src || av_frame_make_writable(src) < 0) {
            av_frame_free(&src);
            return nullptr;
        }
        rotateHue(src, hue);
    }
    // Scaled in the stored orientation, turned last.
    const bool swap = rotation == 90 || rotation == 270;
    int ow = src->width, oh = src->height;
    if (reqWidth > 0 && reqHeight > 0 && frame->width > 0 && frame->height > 0) {
        const int rw = swap ? reqHeight : reqWidth, rh = swap ? reqWidth : reqHeight;
        ow = std::max(1, int(std::lround(double(rw) * src->width / frame->width)));
        oh = std::max(1, int(std::lround(double(rh) * src->height / frame->height)));
    }
    AVFrame *dst = av_frame_alloc();
    *sws = sws_getCachedContext(*sws, src->width, src->height, AVPixelFormat(src->format), ow, oh, AV_PIX_FMT_BGRA,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool ok = dst && *sws;
    if (ok) {
        dst->width = ow;
        dst->height = oh;
        dst->format = AV_PIX_FMT_BGRA;
        ok = av_frame_get_buffer(dst, 0) >= 0
             && sws_scale(*sws, src->data, src->linesize, 0, src->height, dst->data, dst->linesize) == oh;
    }
    if (ok && (rotation || mirror)) {
        AVFrame *turned = av_frame_alloc();
        ok = turned != nullptr;
        if (ok) {
            turned->width = swap ? oh : ow;
            turned->height = swap ? ow : oh;
            turned->format = AV_PIX_FMT_BGRA;
            ok = av_frame_get_buffer(turned, 0) >= 0;
        }
        if (ok)
            turnPixels(dst->data[0], dst->linesize[0], ow, oh, rotation, mirror, turned->data[0],
                       turned->linesize[0]);
        av_frame_free(&dst);
        dst = turned;
    }
    if (ok)
        av_frame_copy_props(dst, frame);
    else
        av_frame_free(&dst);
    av_frame_free(&src);
    return dst;
}

void freePacket(AVPacket *&p)
{
    av_packet_free(&p);
}

} // namespace

FilePlayer::~FilePlayer()
{
    std::lock_guard api(m_api);
    closeLocked();
    sws_freeContext(m_sws);
    sws_freeContext(m_sws2);
}

int64_t FilePlayer::monoNow() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Mono::now().time_since_epoch()).count();
}

int64_t FilePlayer::frameDuration() const
{
    const AVStream *st = m_demuxer ? m_demuxer->videoStream() : nullptr;
    if (!st)
        return 40000;
    AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (r.num <= 0 || r.den <= 0)
        return 40000;
    return std::clamp<int64_t>(av_rescale(1000000, r.den, r.num), 1000, 1000000);
}

// ---- Opening and closing ------------------------------------------------------------------------

bool FilePlayer::open(std::shared_ptr<Stream> stream, int width, int height, int)
{
    std::lock_guard api(m_api);
    closeLocked();
    return openLocked(std::move(stream), width, height, false);
}

bool FilePlayer::openReverse(std::shared_ptr<Stream> stream)
{
    std::lock_guard api(m_api);
    closeLocked();
    return openLocked(std::move(stream), 0, 0, true);
}

bool FilePlayer::openLocked(std::shared_ptr<Stream> stream, int width, int height, bool reverse)
{
    m_cancel = false;
    m_demuxer = Demuxer::open(stream, &m_cancel);
    if (!m_demuxer)
        return false;
    if (const AVStream *v = m_demuxer->videoStream()) {
        m_video = Decoder::open(v, 0);
        if (!m_video && (reverse || m_demuxer->audio < 0)) {
            closeLocked();
            return false;
        }
    }
    if (reverse && (!m_video || m_demuxer->videoIsCover())) {
        closeLocked();
        return false;
    }
    if (!m_video)
        m_demuxer->video = -1;
    if (!reverse && m_demuxer->audio >= 0) {
        m_audio = Decoder::open(m_demuxer->audioStream(), 1);
        if (m_audio) {
            m_outRate = m_audio->ctx->sample_rate;
            m_outChannels = std::min(2, m_audio->ctx->ch_layout.nb_channels);
            m_out = AudioOut::open(m_outRate, m_outChannels);
        } else {
            m_demuxer->audio = -1;
        }
    } else {
        m_demuxer->audio = -1;
    }
    if (m_demuxer->video < 0 && m_demuxer->audio < 0) {
        closeLocked();
        return false;
    }
    m_reverse = reverse;
    m_duration = m_demuxer->durationUs();
    if (reverse) {
        // The key frames tell where each reversed group starts; the packets also give the true end.
        AVPacket *pkt = av_packet_alloc();
        int64_t end = 0;
        while (pkt && av_read_frame(m_demuxer->fmt, pkt) >= 0) {
            if (pkt->stream_index == m_demuxer->video) {
                int64_t t = m_demuxer->toMicros(pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts, m_demuxer->video);
                if (t != VL_TIME_UNKNOWN) {
                    if (pkt->flags & AV_PKT_FLAG_KEY)
                        m_keys.push_back(t);
                    int64_t d = pkt->duration > 0 ? m_demuxer->toMicros(pkt->duration, m_demuxer->video)
                                                        + m_demuxer->startUs
                                                  : frameDuration();
                    end = std::max(end, t + d);
                }
            }
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
        std::sort(m_keys.begin(), m_keys.end());
        if (m_keys.empty()) {
            closeLocked();
            return false;
        }
        m_duration = end;
    }
    m_stream = std::move(stream);
    displayTurn(m_demuxer->videoStream(), m_rotation, m_mirror);
    m_reqWidth = std::clamp(width, 0, kMaxDimension);
    m_reqHeight = std::clamp(height, 0, kMaxDimension);

    int seekId;
    {
        std::lock_guard lk(m_lock);
        m_quit = false;
        m_open = true;
        m_serial = m_demuxSerial = m_serial + 1;
        seekId = ++m_seekId;
        m_seekBackoff = 0;
        m_seekPending = reverse; // the reversed source starts from its end
        m_seekTarget = 0;
        m_accurate = true;
        m_demuxEnded = m_videoEnded = m_soundEnded = m_ended = false;
        m_playing = false;
        m_clock = Clock{};
        m_clock.set(0, monoNow());
        m_shownSerial = -1;
        m_step = 0;
        m_stats = vl_playback_stats{};
        m_audioAnchorMono = -1;
        m_soundLeads = false;
    }
    if (reverse) {
        m_threads.emplace_back(&FilePlayer::reverseLoop, this);
    } else {
        m_threads.emplace_back(&FilePlayer::demuxLoop, this);
        if (m_demuxer->video >= 0)
            m_threads.emplace_back(&FilePlayer::videoLoop, this);
        if (m_demuxer->audio >= 0)
            m_threads.emplace_back(&FilePlayer::soundLoop, this);
    }
    if (m_demuxer->video >= 0) {
        m_threads.emplace_back(&FilePlayer::renderLoop, this);
        {
            std::lock_guard lk(m_lock);
            m_renderThread = m_threads.back().get_id();
        }
        waitShown(seekId, kSeekWaitMs);
    }
    return true;
}

void FilePlayer::close()
{
    std::lock_guard api(m_api);
    closeLocked();
}

void FilePlayer::closeLocked()
{
    m_cancel = true;
    {
        std::lock_guard lk(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_out)
        m_out->interrupt();
    for (auto &t : m_threads) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach(); // released from its own callback: the thread ends on its own
        else
            t.join();
    }
    m_threads.clear();
    const vl_render_target *targets[2];
    {
        std::lock_guard lk(m_lock);
        for (auto &p : m_videoPackets)
            freePacket(p.pkt);
        for (auto &p : m_audioPackets)
            freePacket(p.pkt);
        m_videoPackets.clear();
        m_audioPackets.clear();
        m_packetBytes = 0;
        for (auto &p : m_pictures)
            av_frame_free(&p.frame);
        m_pictures.clear();
        av_frame_free(&m_shown);
        m_shownSerial = -1;
        m_shownPts = m_shownDur = 0;
        m_recentSound.clear();
        m_playing = m_ended = false;
        m_open = false;
        m_renderThread = std::thread::id();
        targets[0] = m_targets[0];
        targets[1] = m_targets[1];
    }
    const bool hadMedia = m_demuxer != nullptr;
    m_out.reset();
    m_video.reset();
    m_audio.reset();
    m_demuxer.reset();
    m_stream.reset();
    m_keys.clear();
    m_reverse = false;
    m_duration = 0;
    m_rotation = m_mirror = 0;
    for (const vl_render_target *t : targets)
        if (hadMedia && t && t->clear)
            t->clear(t->context);
}

// ---- Queries ------------------------------------------------------------------------------------

int64_t FilePlayer::duration()
{
    return m_duration; // polled by progress timers: never waits for an open in progress
}

bool FilePlayer::hasAudio()
{
    std::lock_guard api(m_api);
    return m_demuxer && m_demuxer->audio >= 0;
}

bool FilePlayer::hasVideo()
{
    std::lock_guard api(m_api);
    return m_demuxer && m_demuxer->video >= 0;
}

int FilePlayer::codedWidth()
{
    std::lock_guard api(m_api);
    const AVStream *st = m_demuxer ? m_demuxer->videoStream() : nullptr;
    return st && m_demuxer->video >= 0 ? st->codecpar->width : 0;
}

int FilePlayer::codedHeight()
{
    std::lock_guard api(m_api);
    const AVStream *st = m_demuxer ? m_demuxer->videoStream() : nullptr;
    return st && m_demuxer->video >= 0 ? st->codecpar->height : 0;
}

void FilePlayer::displaySize(int &width, int &height)
{
    width = height = 0;
    const AVStream *st = m_demuxer && m_demuxer->video >= 0 ? m_demuxer->videoStream() : nullptr;
    if (!st)
        return;
    AVRational sar = av_guess_sample_aspect_ratio(m_demuxer->fmt, const_cast<AVStream *>(st), nullptr);
    width = st->codecpar->width;
    height = st->codecpar->height;
    if (sar.num > 0 && sar.den > 0 && sar.num > sar.den)
        width = int(av_rescale(width, sar.num, sar.den));
    if (sar.num > 0 && sar.den > 0 && sar.num < sar.den)
        height = int(av_rescale(height, sar.den, sar.num));
}

// As shown: a quarter turn swaps the sides, as in the info entries.
int FilePlayer::displayWidth()
{
    std::lock_guard api(m_api);
    int w, h;
    displaySize(w, h);
    return m_rotation == 90 || m_rotation == 270 ? h : w;
}

int FilePlayer::displayHeight()
{
    std::lock_guard api(m_api);
    int w, h;
    displaySize(w, h);
    return m_rotation == 90 || m_rotation == 270 ? w : h;
}

std::shared_ptr<Stream> FilePlayer::mediaStream()
{
    std::lock_guard api(m_api);
    return m_stream;
}

bool FilePlayer::isPlaying()
{
    std::lock_guard lk(m_lock);
    return m_playing;
}

bool FilePlayer::atEnd()
{
    std::lock_guard lk(m_lock);
    return m_ended;
}

int64_t FilePlayer::position()
{
    std::lock_guard lk(m_lock);
    if (!m_open)
        return 0;
    const int64_t t = std::max<int64_t>(m_clock.now(monoNow()), 0);
    const int64_t d = m_duration;
    return d > 0 ? std::min(t, d) : t;
}

int64_t FilePlayer::shownTime()
{
    std::lock_guard lk(m_lock);
    return m_shownSerial >= 0 ? std::max<int64_t>(m_shownPts, 0) : 0;
}

vl_playback_stats FilePlayer::stats()
{
    std::lock_guard api(m_api);
    std::lock_guard lk(m_lock);
    vl_playback_stats s = m_stats;
    s.sound_device = m_out ? 1 : 0;
    return s;
}

// ---- Control ------------------------------------------------------------------------------------

void FilePlayer::setPlaying(bool playing)
{
    {
        std::lock_guard lk(m_lock);
        if (m_playing == playing)
            return;
        m_playing = playing;
        const int64_t now = monoNow();
        // With a sound device the clock starts when the sound is heard: picture and sound start
        // together however long the device takes. Without one it waits for the first picture
        // (or sound) of a seek that is still on its way.
        m_soundLeads = m_out && !m_out->failed() && m_demuxer->audio >= 0 && !m_soundEnded;
        m_waitSince = now;
        const bool ready = !m_soundLeads
                           && (m_shownSerial == m_serial || (m_demuxer->video < 0 && m_audioAnchorMono >= 0));
        if (!playing)
            m_clock.run(false, now);
        else if (ready)
            m_clock.run(true, now);
    }
    m_wake.notify_all();
    if (m_out) {
        m_out->pause(!playing);
        if (!playing)
            m_out->interrupt();
    }
}

bool FilePlayer::play()
{
    std::lock_guard api(m_api);
    if (!m_demuxer)
        return false;
    bool ended;
    {
        std::lock_guard lk(m_lock);
        ended = m_ended;
    }
    if (ended)
        seekLocked(0, true, true);
    setPlaying(true);
    return true;
}

bool FilePlayer::pause()
{
    std::lock_guard api(m_api);
    if (!m_demuxer)
        return false;
    setPlaying(false);
    return true;
}

bool FilePlayer::stop()
{
    std::lock_guard api(m_api);
    if (!m_demuxer)
        return false;
    setPlaying(false);
    {
        std::lock_guard lk(m_lock);
        m_scrubbing = false;
        m_scrubTarget = -1;
    }
    return seekLocked(0, true, true);
}

bool FilePlayer::seek(int64_t t_us)
{
    std::lock_guard api(m_api);
    if (!m_demuxer)
        return false;
    bool scrubbing;
    {
        std::lock_guard lk(m_lock);
        scrubbing = m_scrubbing;
        if (scrubbing)
            m_scrubTarget = t_us;
    }
    return seekLocked(t_us, !scrubbing, !scrubbing);
}

bool FilePlayer::seekLocked(int64_t t_us, bool accurate, bool wait)
{
    t_us = std::max<int64_t>(t_us, 0);
    if (m_duration > 0)
        t_us = std::min<int64_t>(t_us, m_duration);
    int seekId;
    {
        std::lock_guard lk(m_lock);
        ++m_serial;
        seekId = ++m_seekId;
        m_seekBackoff = 0;
        m_seekPending = true;
        m_seekTarget = t_us;
        m_accurate = accurate;
        m_demuxEnded = m_videoEnded = m_soundEnded = m_ended = false;
        for (auto &p : m_pictures)
            av_frame_free(&p.frame);
        m_pictures.clear();
        for (auto &p : m_videoPackets)
            freePacket(p.pkt);
        for (auto &p : m_audioPackets)
            freePacket(p.pkt);
        m_videoPackets.clear();
        m_audioPackets.clear();
        m_packetBytes = 0;
        m_clock.set(t_us, monoNow());
        m_clock.running = false;
        m_step = 0;
        m_recentSound.clear();
        m_audioAnchorMono = -1;
        m_waitSince = monoNow();
    }
    m_wake.notify_all();
    if (m_out) {
        m_out->interrupt();
        m_out->flush();
    }
    if (wait && m_demuxer->video >= 0)
        return waitShown(seekId, kSeekWaitMs);
    return true;
}

bool FilePlayer::waitShown(int seekId, int timeoutMs)
{
    std::unique_lock lk(m_lock);
    return m_wake.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
        return m_quit || m_seekId != seekId || (m_shownSerial == m_serial && !m_delivering);
    }) && m_seekId == seekId && m_shownSerial == m_serial;
}

void FilePlayer::beginScrub(int64_t tolerance_us)
{
    std::lock_guard api(m_api);
    std::lock_guard lk(m_lock);
    m_scrubbing = true;
    m_scrubTarget = -1;
    m_tolerance = std::max<int64_t>(tolerance_us, 0);
}

void FilePlayer::endScrub()
{
    std::lock_guard api(m_api);
    int64_t target;
    {
        std::lock_guard lk(m_lock);
        if (!m_scrubbing)
            return;
        m_scrubbing = false;
        target = m_scrubTarget;
        m_scrubTarget = -1;
    }
    if (target >= 0 && m_demuxer)
        seekLocked(target, true, true);
}

bool FilePlayer::step(int direction)
{
    std::lock_guard api(m_api);
    if (!m_demuxer || m_demuxer->video < 0 || direction == 0)
        return false;
    setPlaying(false);
    if (direction < 0) {
        int64_t shown;
        {
            std::lock_guard lk(m_lock);
            if (m_shownSerial < 0)
                return false;
            shown = m_shownPts;
        }
        if (shown <= 0)
            return false; // the first picture has no previous one
        // The picture whose time span holds the instant before this one is the previous picture.
        if (!seekLocked(shown - 1, true, true))
            return false;
        std::lock_guard lk(m_lock);
        return m_shownPts < shown;
    }
    std::unique_lock lk(m_lock);
    const int serial = m_serial;
    const int64_t before = m_shownPts;
    const bool hadPicture = m_shownSerial == serial;
    m_step = 1;
    m_wake.notify_all();
    m_wake.wait_for(lk, std::chrono::milliseconds(kSeekWaitMs),
                    [&] { return m_quit || m_serial != serial || (m_step <= 0 && !m_delivering); });
    if (m_serial != serial || m_step != 0) {
        m_step = 0;
        return false;
    }
    m_clock.set(m_shownPts, monoNow());
    return !hadPicture || m_shownPts != before;
}

void FilePlayer::setVolume(int percent)
{
    std::lock_guard lk(m_lock);
    percent = std::clamp(percent, 0, 200);
    if (m_volumeBracket)
        m_pendingVolume = percent;
    else
        m_volume = percent;
}

void FilePlayer::volumeBracket(bool begin)
{
    std::lock_guard lk(m_lock);
    m_volumeBracket = begin;
    if (!begin && m_pendingVolume >= 0) {
        m_volume = m_pendingVolume;
        m_pendingVolume = -1;
    }
}

void FilePlayer::setTarget(int which, const vl_render_target *target)
{
    std::unique_lock lk(m_lock);
    m_targets[which] = target;
    ++m_settingsGen;
    // A delivery to the old target may be under way on the render thread: let it finish.
    if (std::this_thread::get_id() != m_renderThread)
        m_wake.wait(lk, [&] { return !m_delivering; });
}

void FilePlayer::setCallback(int which, vl_frame_callback fn, void *context)
{
    std::unique_lock lk(m_lock);
    m_callbacks[which] = fn;
    m_callbackContexts[which] = context;
    ++m_settingsGen;
    if (std::this_thread::get_id() != m_renderThread)
        m_wake.wait(lk, [&] { return !m_delivering; });
}

void FilePlayer::redraw()
{
    {
        std::lock_guard lk(m_lock);
        m_redraw = true;
    }
    m_wake.notify_all();
}

void FilePlayer::setHue(double degrees)
{
    std::lock_guard lk(m_lock);
    m_hue = std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
    ++m_settingsGen;
}

void FilePlayer::setCrop(double left, double top, double width, double height)
{
    std::lock_guard lk(m_lock);
    const double v[4] = {left, top, width, height};
    for (int i = 0; i < 4; ++i)
        m_crop[i] = std::isfinite(v[i]) ? v[i] : 0.0;
    ++m_settingsGen;
}

// ---- Pictures and sound for the callers ---------------------------------------------------------

std::shared_ptr<Picture> FilePlayer::takePicture(int width, int height, bool encoded)
{
    AVFrame *ref = nullptr;
    double hue, crop[4];
    int reqW, reqH, rotation, mirror;
    {
        std::lock_guard api(m_api);
        std::lock_guard lk(m_lock);
        if (!m_shown)
            return nullptr;
        ref = av_frame_clone(m_shown);
        hue = m_hue;
        std::copy(m_crop, m_crop + 4, crop);
        reqW = m_reqWidth;
        reqH = m_reqHeight;
        rotation = m_rotation;
        mirror = m_mirror;
    }
    SwsContext *sws = nullptr;
    AVFrame *shown = renderPicture(&sws, ref, true, hue, crop, reqW, reqH, rotation, mirror);
    sws_freeContext(sws);
    av_frame_free(&ref);
    auto pic = makePicture(shown, width, height, encoded, 0, 0);
    av_frame_free(&shown);
    return pic;
}

std::shared_ptr<Block> FilePlayer::soundBlock()
{
    std::shared_ptr<Sound> pick;
    int channels, rate;
    {
        std::lock_guard api(m_api);
        std::lock_guard lk(m_lock);
        const int64_t now = m_clock.now(monoNow());
        for (auto &s : m_recentSound) {
            if (s->pts > now)
                break;
            pick = s;
        }
        if (!pick && !m_recentSound.empty())
            pick = m_recentSound.front();
        channels = m_outChannels;
        rate = m_outRate;
    }
    if (!pick)
        return nullptr;
    return makePlayerSoundBlock(reinterpret_cast<const uint8_t *>(pick->samples.data()), VL_SAMPLE_S16, channels,
                                pick->frames, rate);
}

// ---- Threads ------------------------------------------------------------------------------------

void FilePlayer::demuxLoop()
{
    AVPacket *pkt = av_packet_alloc();
    std::unique_lock lk(m_lock);
    while (pkt && !m_quit) {
        if (m_seekPending) {
            const int64_t t = std::max<int64_t>(m_seekTarget - m_seekBackoff, 0);
            const int serial = m_serial;
            m_seekPending = false;
            lk.unlock();
            m_demuxer->seek(t);
            lk.lock();
            if (m_serial != serial)
                continue;
            m_demuxSerial = serial;
            m_demuxEnded = false;
            m_wake.notify_all();
            continue;
        }
        const bool full = m_packetBytes > kMaxPacketBytes || m_videoPackets.size() > kMaxQueuedPackets
                          || m_audioPackets.size() > kMaxQueuedPackets;
        if (m_demuxEnded || full) {
            m_wake.wait(lk);
            continue;
        }
        const int serial = m_demuxSerial;
        lk.unlock();
        const int r = av_read_frame(m_demuxer->fmt, pkt);
        lk.lock();
        if (m_seekPending || serial != m_demuxSerial || m_quit) {
            av_packet_unref(pkt);
            continue;
        }
        if (r == AVERROR(EAGAIN))
            continue;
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

bool FilePlayer::nearStart(int64_t t) const
{
    return t <= 0;
}

void FilePlayer::retrySeek(int serial, int64_t backoff)
{
    {
        std::lock_guard lk(m_lock);
        if (serial != m_serial || m_quit)
            return;
        ++m_serial;
        m_seekBackoff = backoff;
        m_seekPending = true;
        m_demuxEnded = false;
        for (auto &p : m_pictures)
            av_frame_free(&p.frame);
        m_pictures.clear();
        for (auto &p : m_videoPackets)
            freePacket(p.pkt);
        for (auto &p : m_audioPackets)
            freePacket(p.pkt);
        m_videoPackets.clear();
        m_audioPackets.clear();
        m_packetBytes = 0;
    }
    m_wake.notify_all();
}

bool FilePlayer::popPacket(std::deque<Packet> &q, Packet &out)
{
    std::unique_lock lk(m_lock);
    for (;;) {
        m_wake.wait(lk, [&] { return m_quit || !q.empty(); });
        if (m_quit)
            return false;
        out = q.front();
        q.pop_front();
        if (out.pkt)
            m_packetBytes -= size_t(out.pkt->size);
        m_wake.notify_all();
        if (out.serial == m_serial)
            return true;
        freePacket(out.pkt);
    }
}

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
        avcodec_send_packet(ctx, p.pkt); // a broken packet is skipped; the next may decode
        const bool end = p.pkt == nullptr;
        freePacket(p.pkt);
        bool stale = false;
        while (!stale && avcodec_receive_frame(ctx, frame) == 0) {
            int64_t pts = m_demuxer->toMicros(frame->best_effort_timestamp, index);
            if (pts == VL_TIME_UNKNOWN)
                pts = nextPts;
            nextPts = pts + frameDur;
            if (skipping && !held && pts > target && !nearStart(target - backoff) && (accurate || pts > target + tolerance)) {
                // The demuxer placed us after the target (key frames found by decoding time, pictures
                // reordered): seek again from further back.
                av_frame_unref(frame);
                retrySeek(serial, std::max<int64_t>(backoff * 2, 1000000));
                stale = true;
                break;
            }
            if (skipping) {
                const bool nearEnough = !accurate && pts >= target - tolerance;
                if (!nearEnough && pts <= target) {
                    av_frame_free(&held);
                    held = av_frame_clone(frame);
                    av_frame_unref(frame);
                    continue;
                }
                skipping = false;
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
            if (held) {
                int64_t heldPts = m_demuxer->toMicros(held->best_effort_timestamp, index);
                pushPicture(held, heldPts == VL_TIME_UNKNOWN ? 0 : heldPts, frameDur, serial);
                held = nullptr;
            }
            pushPicture(nullptr, 0, 0, serial);
            avcodec_flush_buffers(ctx);
        }
    }
    av_frame_free(&held);
    av_frame_free(&frame);
}

int64_t FilePlayer::audioNow(int64_t mono)
{
    if (m_audioAnchorMono < 0)
        return m_clock.now(mono);
    return m_audioAnchor + (m_playing ? mono - m_audioAnchorMono : 0);
}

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
            m_recentSound.push_back(s);
            while (m_recentSound.size() > 2 && m_recentSound.front()->pts < s->pts - 2000000)
                m_recentSound.pop_front();
        }
        int offset = 0;
        while (offset < s->frames) {
            int volume;
            {
                std::unique_lock lk(m_lock);
                const bool device = out && !out->failed();
                m_wake.wait(lk, [&] { return m_quit || s->serial != m_serial || m_playing; });
                if (m_quit || s->serial != m_serial)
                    return false;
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
                gain += (want - gain) * 0.002; // a short fade: no click when the volume moves
                for (int c = 0; c < channels; ++c) {
                    const double v = src[size_t(i) * channels + c] * gain;
                    scaled[size_t(i) * channels + c] = int16_t(std::clamp(v, -32768.0, 32767.0));
                }
            }
            const int written = out->write(scaled.data(), n);
            if (written < n)
                gain = want; // interrupted: the fade position no longer matters
            offset += written;
            int64_t latency = 0;
            if (written > 0 && out->latency(latency)) {
                const int64_t mono = monoNow();
                const int64_t heard = s->pts + av_rescale(offset, 1000000, rate) - latency;
                std::lock_guard lk(m_lock);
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
                if (accurate && nextPts <= target)
                    continue;
                if (accurate && pts < target) {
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
                const int64_t left = nextPts - (out && !out->failed() ? audioNow(monoNow()) : m_clock.now(monoNow()));
                if (left <= 0 && m_playing) {
                    m_soundEnded = true;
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
                if (t == VL_TIME_UNKNOWN || t < key) {
                    av_frame_unref(frame);
                    continue;
                }
                if (t > upTo) {
                    more = false;
                    av_frame_unref(frame);
                    break;
                }
                group.emplace_back(t, av_frame_clone(frame));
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
            stale = !pushPicture(g->second, D - (g->first + frameDur), frameDur, serial);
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
            m_wake.wait_for(lk, std::chrono::milliseconds(20));
            continue;
        }
        Picture_ &p = m_pictures.front();
        if (!p.frame) {
            if (m_shownSerial != m_serial) {
                m_shownSerial = m_serial; // nothing to show for this seek: keep the old picture
                m_wake.notify_all();
            }
            if (m_step > 0) {
                m_step = -1; // no next picture
                m_wake.notify_all();
            }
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
        const bool preroll = m_shownSerial != m_serial;
        bool counted = false;
        if (preroll) {
        } else if (m_step > 0) {
            m_step = 0;
        } else if (m_playing && m_clock.running) {
            const int64_t now = m_clock.now(mono);
            const int64_t delay = p.pts - now;
            if (delay > 1000) {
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
        m_shown = p.frame;
        m_shownPts = p.pts;
        m_shownDur = p.dur;
        m_shownSerial = p.serial;
        m_pictures.pop_front();
        if (preroll && m_playing && !m_clock.running && !m_soundLeads) {
            m_clock.set(std::max(m_clock.base, m_shownPts), mono);
            m_clock.running = true;
        }
        if (counted) {
            ++m_stats.shown;
            const int64_t drift = std::llabs(m_shownPts - audioNow(mono));
            m_stats.max_drift_us = std::max(m_stats.max_drift_us, drift);
        }
        AVFrame *ref = av_frame_clone(m_shown);
        const int64_t pts = m_shownPts, dur = m_shownDur;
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
        m_deliveredGen = m_settingsGen;
        std::copy(m_targets, m_targets + 2, targets);
        std::copy(m_callbacks, m_callbacks + 2, callbacks);
        std::copy(m_callbackContexts, m_callbackContexts + 2, contexts);
        hue = m_hue;
        std::copy(m_crop, m_crop + 4, crop);
    }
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
        vl_handle h = Registry::instance().add(f);
        if (h) {
            callbacks[which](contexts[which], h);
            Registry::instance().release(h, VL_KIND_FRAME);
        }
    }
}

} // namespace vl
