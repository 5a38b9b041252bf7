/*
 * Plays one stream on background threads and gives callers control over it. Opening builds the
 * demuxer, decoders and sound output, resets the shared state, then starts the threads; closing
 * stops them before it frees what they use. m_api puts the control calls in line and m_lock guards
 * what the threads share; where both are held, m_api is taken first. A seek raises m_serial,
 * empties the queues, wakes the threads through m_wake and can wait until a picture with the new
 * serial is shown. renderPicture turns a decoded frame into the cropped, hue-turned, scaled and
 * rotated picture handed to callers.
 */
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

// The longest that an open, a waiting seek or a forward step blocks for its picture.
constexpr int kSeekWaitMs = 2500;

using Mono = std::chrono::steady_clock;

// rotateHue walks planes 1 and 2 as separate rows of bytes, so just such formats pass. NV12 fails
// because both chroma components share plane 1, and 10-bit formats fail on depth.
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
    // Sine and cosine with 12 fractional bits, 4096 standing for 1. At 90 degrees c = 0 and s =
    // 4096, so U 138, V 128 becomes U 128, V 138.
    const int c = int(std::lround(std::cos(r) * 4096)), s = int(std::lround(std::sin(r) * 4096));
    // Rounded up, as an odd width or height has a chroma sample for its last column or row.
    const int cw = AV_CEIL_RSHIFT(f->width, d->log2_chroma_w), ch = AV_CEIL_RSHIFT(f->height, d->log2_chroma_h);
    for (int y = 0; y < ch; ++y) {
        uint8_t *u = f->data[1] + size_t(y) * f->linesize[1];
        uint8_t *v = f->data[2] + size_t(y) * f->linesize[2];
        for (int x = 0; x < cw; ++x) {
            // Chroma is centred on 128. Both values are read before either is written, since each
            // result needs both; the clamp is needed because turning a corner of the square can
            // leave the byte range.
            const int a = u[x] - 128, b = v[x] - 128;
            u[x] = uint8_t(std::clamp(128 + ((a * c - b * s) >> 12), 0, 255));
            v[x] = uint8_t(std::clamp(128 + ((a * s + b * c) >> 12), 0, 255));
        }
    }
}

// A width or height of zero or less counts as no crop, so a crop of all zeros shows the whole
// picture.
bool cropIsWhole(const double crop[4])
{
    return crop[2] <= 0 || crop[3] <= 0 || (crop[0] <= 0 && crop[1] <= 0 && crop[2] >= 1 && crop[3] >= 1);
}

// The point (x, y) of the picture as shown, in fractions of its sides, in the stored picture: the
// shown picture is the stored one mirrored left-right (when asked), then turned clockwise.
void shownToStored(double &x, double &y, int rotation, int mirror)
{
    // Undoes the steps in reverse, the turn first and then the mirror. At 90 degrees the shown top
    // left (0, 0) becomes (0, 1), the stored bottom left.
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

} // namespace

// Returns a new BGRA frame that the caller must free, or null on failure; the input frame is left
// as it was. The scaler in sws is reused or replaced and stays the caller's to free.
AVFrame *renderPicture(SwsContext **sws, const AVFrame *frame, bool cropped, double hue, const double crop[4],
                       int reqWidth, int reqHeight, int rotation, int mirror)
{
    // A second reference to the same pixels, so cropping below changes only this reference's
    // pointers and size.
    AVFrame *src = av_frame_clone(frame);
    if (!src)
        return nullptr;
    if (cropped && !cropIsWhole(crop)) {
        // Keeps the rectangle inside the picture: left 0.8 with width 0.5 is cut to width 0.2.
        const double l = std::clamp(crop[0], 0.0, 1.0), t = std::clamp(crop[1], 0.0, 1.0);
        const double w = std::clamp(crop[2], 0.0, 1.0 - l), h = std::clamp(crop[3], 0.0, 1.0 - t);
        // Opposite corners of the shown rectangle are opposite corners of the stored one.
        double x0 = l, y0 = t, x1 = l + w, y1 = t + h;
        shownToStored(x0, y0, rotation, mirror);
        shownToStored(x1, y1, rotation, mirror);
        const int W = src->width, H = src->height;
        // A turn or mirror can swap the corners, hence the minimum and the absolute differences.
        // With W = 1920 and x from 0.25 to 0.75, L is 480, CW 960 and the right crop 480.
        const int L = int(std::min(x0, x1) * W), T = int(std::min(y0, y1) * H);
        const int CW = std::max(1, int(std::lround(std::fabs(x1 - x0) * W)));
        const int CH = std::max(1, int(std::lround(std::fabs(y1 - y0) * H)));
        src->crop_left = size_t(L);
        src->crop_top = size_t(T);
        // A crop that starts at the far edge has L = W and CW = 1, which would make this -1 and
        // wrap round as a size_t.
        src->crop_right = size_t(std::max(0, W - L - CW));
        src->crop_bottom = size_t(std::max(0, H - T - CH));
        // The flag lets the crop start at the exact column instead of one rounded for alignment.
        // If the crop is refused, the whole picture is used.
        if (av_frame_apply_cropping(src, AV_FRAME_CROP_UNALIGNED) < 0) {
            src->crop_left = src->crop_top = src->crop_right = src->crop_bottom = 0;
        }
    }
    if (hue != 0) {
        if (!hueCapable(src)) {
            // Formats that rotateHue cannot handle go through 4:2:0 first; a failed conversion
            // leaves src null, which the next test catches.
            AVFrame *yuv = convertPicture(src, src->width, src->height, AV_PIX_FMT_YUV420P);
            av_frame_free(&src);
            src = yuv;
        }
        // The clone shares its pixels with the caller's frame. Without a private copy the hue
        // would be turned in the frame on show, and further on each redraw.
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
        // The request is given as shown, so a quarter turn swaps its sides to match the stored
        // orientation.
        const int rw = swap ? reqHeight : reqWidth, rh = swap ? reqWidth : reqHeight;
        // The request describes the uncropped picture, and a crop gets its share: 960 of 1920
        // columns at a requested width of 960 gives 480.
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
        // sws_scale returns the number of rows written, so fewer than oh counts as failure.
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
        // dst takes over turned even when turning failed; the failure branch below then frees it.
        av_frame_free(&dst);
        dst = turned;
    }
    // Properties such as the timestamp come from the original frame, since scaling fills in pixels
    // only.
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


FilePlayer::~FilePlayer()
{
    // Scalers are freed after closeLocked, which has joined the threads other than the calling
    // one.
    std::lock_guard api(m_api);
    closeLocked();
    sws_freeContext(m_sws);
    sws_freeContext(m_sws2);
}

int64_t FilePlayer::monoNow() const
{
    // A steady clock, so changes to the system time do not move playback.
    return std::chrono::duration_cast<std::chrono::microseconds>(Mono::now().time_since_epoch()).count();
}

int64_t FilePlayer::frameDuration() const
{
    const AVStream *st = m_demuxer ? m_demuxer->videoStream() : nullptr;
    if (!st)
        return 40000;
    // Average rate first, then the stream's base rate; 40 ms stands in when neither is usable.
    // 30000/1001 gives 33367 microseconds, and the clamp keeps odd rates between 1 ms and 1 s.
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
    // closeLocked left this raised, and the demuxer is handed its address, so it must be lowered
    // before the open.
    m_cancel = false;
    m_demuxer = Demuxer::open(stream, &m_cancel);
    if (!m_demuxer)
        return false;
    if (const AVStream *v = m_demuxer->videoStream()) {
        m_video = Decoder::open(v, 0);
        // A video stream that cannot be decoded is fatal only for reverse play or when there is no
        // sound stream; otherwise the file plays as sound alone.
        if (!m_video && (reverse || m_demuxer->audio < 0)) {
            closeLocked();
            return false;
        }
    }
    if (reverse && (!m_video || m_demuxer->videoIsCover())) {
        closeLocked();
        return false;
    }
    // Marks the video as absent, so that the later tests on this index treat the media as sound
    // only.
    if (!m_video)
        m_demuxer->video = -1;
    if (!reverse && m_demuxer->audio >= 0) {
        m_audio = Decoder::open(m_demuxer->audioStream(), 1);
        if (m_audio) {
            m_outRate = m_audio->ctx->sample_rate;
            // More than two channels are reduced to two for output: a 5.1 track opens the device
            // with 2.
            m_outChannels = std::min(2, m_audio->ctx->ch_layout.nb_channels);
            // A null m_out does not fail the open; the code that uses it tests for it and playback
            // then follows the clock without a device.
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
                    // Packets arrive in decoding order, so the last one read need not end last.
                    end = std::max(end, t + d);
                }
            }
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
        std::sort(m_keys.begin(), m_keys.end());
        // Without a key frame there is no group to start decoding from, so reverse play is
        // refused.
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
        // Both serials move together, so packets read from the start count as current without a
        // seek, while nothing left from earlier media can match.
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
    // Threads start after the block above because they read that state as soon as they run.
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
            // Lets setTarget and setCallback recognise a call made from a delivery, which must not
            // wait for itself to finish.
            m_renderThread = m_threads.back().get_id();
        }
        // The result is ignored: media whose first picture takes longer still opens.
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
        // Set under m_lock, so a thread cannot test the flag, miss the notification and then sleep
        // on.
        m_quit = true;
    }
    m_wake.notify_all();
    // Frees a thread that is blocked in the sound output, which m_wake does not reach.
    if (m_out)
        m_out->interrupt();
    // Joined without holding m_lock, as the threads need it to finish. The queues are emptied only
    // afterwards.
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
        // Copied so that the clear functions can run at the end, outside m_lock.
        targets[0] = m_targets[0];
        targets[1] = m_targets[1];
    }
    // Each open closes first, so without this test the targets would be cleared even when nothing
    // had been open.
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
    // The longer pixel side is stretched and nothing shrinks: 720 x 576 with 16:15 pixels gives
    // 768 x 576, and 720 x 480 with 8:9 gives 720 x 540. The caller holds m_api.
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
    // The clock can run past the last picture, so the answer is held between 0 and the duration; a
    // duration of 0 sets no upper limit.
    const int64_t t = std::max<int64_t>(m_clock.now(monoNow()), 0);
    const int64_t d = m_duration;
    return d > 0 ? std::min(t, d) : t;
}

int64_t FilePlayer::shownTime()
{
    std::lock_guard lk(m_lock);
    // After a seek this stays at the old picture until the new one is shown, while position()
    // jumps to the target at once.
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
        // Callers hold m_api and have checked that media is open, since m_demuxer is used below
        // without a test.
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
        // When not ready the clock stays still although m_playing is set, so position() does not
        // run ahead of what is seen or heard.
        const bool ready = !m_soundLeads
                           && (m_shownSerial == m_serial || (m_demuxer->video < 0 && m_audioAnchorMono >= 0));
        if (!playing)
            m_clock.run(false, now);
        else if (ready)
            m_clock.run(true, now);
    }
    m_wake.notify_all();
    if (m_out) {
        // Done after m_lock is released. On a pause the interrupt also frees a thread blocked in
        // the output.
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
    // Play at the end starts over and waits for the first picture. m_ended was copied in its own
    // block because seekLocked takes m_lock itself.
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
        // Ends a scrub still in progress, so a later endScrub has no target to return to.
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
    // While scrubbing, seeks are neither exact nor waited for, so a dragged slider stays
    // responsive; endScrub repeats the last one exactly.
    return seekLocked(t_us, !scrubbing, !scrubbing);
}

// The caller holds m_api and has open media. Returns false only when asked to wait and the picture
// did not come in time or the seek was overtaken.
bool FilePlayer::seekLocked(int64_t t_us, bool accurate, bool wait)
{
    t_us = std::max<int64_t>(t_us, 0);
    if (m_duration > 0)
        t_us = std::min<int64_t>(t_us, m_duration);
    int seekId;
    {
        std::lock_guard lk(m_lock);
        // Work under the old serial no longer matches from here on; the seek number lets waitShown
        // tell this seek from a later one.
        ++m_serial;
        seekId = ++m_seekId;
        m_seekBackoff = 0;
        m_seekPending = true;
        m_seekTarget = t_us;
        m_accurate = accurate;
        m_demuxEnded = m_videoEnded = m_soundEnded = m_ended = false;
        dropQueuedLocked();
        // position() reports the target immediately, but the clock stands still and does not count
        // the time spent seeking.
        m_clock.set(t_us, monoNow());
        m_clock.running = false;
        m_step = 0;
        m_recentSound.clear();
        m_audioAnchorMono = -1;
        m_waitSince = monoNow();
    }
    m_wake.notify_all();
    if (m_out) {
        // The interrupt ends a blocked write first; the flush then discards sound from the old
        // position.
        m_out->interrupt();
        m_out->flush();
    }
    // Sound-only media has no picture to wait for.
    if (wait && m_demuxer->video >= 0)
        return waitShown(seekId, kSeekWaitMs);
    return true;
}

bool FilePlayer::waitShown(int seekId, int timeoutMs)
{
    std::unique_lock lk(m_lock);
    // Quitting or a newer seek also ends the wait, so the tests after it decide whether this
    // seek's picture was really shown. They run with lk still held.
    return m_wake.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
        return m_quit || m_seekId != seekId || (m_shownSerial == m_serial && !m_delivering);
    }) && m_seekId == seekId && m_shownSerial == m_serial;
}

void FilePlayer::beginScrub(int64_t tolerance_us)
{
    std::lock_guard api(m_api);
    std::lock_guard lk(m_lock);
    m_scrubbing = true;
    // -1 means that no seek has been made during this scrub.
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
    // A scrub without a seek leaves the picture where it is.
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
        // With pictures every 40000 microseconds and 80000 on show, the seek goes to 79999 and
        // lands on 40000. Anything not earlier than before counts as no step.
        return m_shownPts < shown;
    }
    std::unique_lock lk(m_lock);
    const int serial = m_serial;
    const int64_t before = m_shownPts;
    const bool hadPicture = m_shownSerial == serial;
    // Requests one picture and sleeps until the counter is back to 0 or below and the delivery is
    // over.
    m_step = 1;
    m_wake.notify_all();
    m_wake.wait_for(lk, std::chrono::milliseconds(kSeekWaitMs),
                    [&] { return m_quit || m_serial != serial || (m_step <= 0 && !m_delivering); });
    // Only exactly 0 is success. After a timeout the request is withdrawn, so it cannot move the
    // picture later.
    if (m_serial != serial || m_step != 0) {
        m_step = 0;
        return false;
    }
    // Position and the next play continue from the picture stepped to.
    m_clock.set(m_shownPts, monoNow());
    return !hadPicture || m_shownPts != before;
}

void FilePlayer::setVolume(int percent)
{
    std::lock_guard lk(m_lock);
    // Inside a bracket the value is held back, so only the last one set takes effect when the
    // bracket ends.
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
    // Whole turns are dropped, 370 becoming 10, and a value that is not finite means no hue
    // change.
    m_hue = std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
    ++m_settingsGen;
}

void FilePlayer::setCrop(double left, double top, double width, double height)
{
    std::lock_guard lk(m_lock);
    const double v[4] = {left, top, width, height};
    // A width or height that is not finite becomes 0, which cropIsWhole reads as no crop.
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
        // Only the reference and settings are taken under the locks; the slow rendering follows
        // without them, so playback is not held up.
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
    // A scaler of its own, because m_sws and m_sws2 belong to the player and would be shared with
    // other threads here.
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
        // Picks the last block that has started, which relies on the list being in time order:
        // with blocks at 0, 20000 and 40000 and the clock at 30000 it takes 20000. Before the
        // first block, the first is used.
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
    // pick shares ownership, so the samples survive even if a seek clears the list meanwhile.
    return makePlayerSoundBlock(reinterpret_cast<const uint8_t *>(pick->samples.data()), VL_SAMPLE_S16, channels,
                                pick->frames, rate);
}

void FilePlayer::dropQueuedLocked()
{
    // The caller holds m_lock. The picture on show is kept, so the screen does not go blank during
    // a seek; the byte count must be reset along with the queues.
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

} // namespace vl
