/*
 * Reads media from a stream one decoded frame at a time and exposes it, with the other player
 * kinds, through a C interface built on handles. Opening a Reader picks one stream, sound or
 * picture, and readFrame then pulls packets through the decoder and hands each decoded frame to
 * wrap, which converts it and registers it. Reader state is guarded by m_lock, and the position
 * left by reads and seeks decides which picture takePicture decodes. The C functions turn a handle
 * into a shared pointer, call the player and reduce the outcome to a number or a handle. Output
 * formats are stored on the player and picked up when the next frame is converted.
 */
#include "platform/vidloom/frame.h"
#include "platform/vidloom/player.h"
#include "platform/vidloom/composition.h"
#include "platform/vidloom/player_file.h"
#include "platform/vidloom/tables.h"

#include <algorithm>

extern "C" {
#include <libswresample/swresample.h>
}

namespace vl {

Reader::~Reader()
{
    std::lock_guard lk(m_lock);
    closeLocked();
}

bool Reader::open(std::shared_ptr<Stream> stream, int width, int height, int)
{
    // Called before m_lock is taken, so the lock is not held while the playback is being dropped.
    dropPlayback(*this);
    std::lock_guard lk(m_lock);
    closeLocked();
    m_demuxer = Demuxer::open(stream, nullptr);
    if (!m_demuxer)
        return false;
    // Sound when the caller set a sound format (or there is no picture); pictures otherwise.
    m_sound = m_demuxer->audio >= 0 && (soundWanted || m_demuxer->video < 0);
    // Fixed until the next open: readFrame decodes packets of this index alone, so a reader yields
    // either sound or pictures, not both.
    m_index = m_sound ? m_demuxer->audio : m_demuxer->video;
    m_decoder = Decoder::open(m_demuxer->fmt->streams[m_index], m_sound ? 1 : 0);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    // Any of the three may be missing here; closeLocked copes with a partly built reader because
    // the FFmpeg free functions accept null pointers.
    if (!m_decoder || !m_packet || !m_frame) {
        closeLocked();
        return false;
    }
    m_stream = std::move(stream);
    // Zero means "use the decoded size", so a negative request becomes zero and falls into the
    // same case.
    m_width = std::clamp(width, 0, kMaxDimension);
    m_height = std::clamp(height, 0, kMaxDimension);
    return true;
}

void Reader::close()
{
    dropPlayback(*this);
    std::lock_guard lk(m_lock);
    closeLocked();
}

// The caller must hold m_lock. It also serves as the reset at the start of open, so it has to work
// on a reader that was never opened or is already closed.
void Reader::closeLocked()
{
    swr_free(&m_swr);
    av_channel_layout_uninit(&m_swrLayout);
    // No real format equals -1, so the remembered formats cannot match a frame from the next
    // stream.
    m_swrInFormat = m_swrOutFormat = -1;
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    m_decoder.reset();
    m_pictureDecoder.reset();
    m_demuxer.reset();
    m_stream.reset();
    m_index = -1;
    m_draining = m_ended = false;
    m_lastTime = 0;
    m_lastSound.reset();
}

bool Reader::seek(int64_t t_us)
{
    // An attached playback takes over the seek completely; this reader's own demuxer and position
    // are then left alone.
    if (auto played = playbackOf(*this))
        return played->seek(t_us);
    std::lock_guard lk(m_lock);
    if (!m_demuxer)
        return false;
    if (!m_demuxer->seek(t_us))
        return false;
    m_demuxer->touched = true;
    // Drops frames still buffered from the old position. It also takes the decoder out of
    // draining, without which it would refuse new packets after the end had been reached.
    avcodec_flush_buffers(m_decoder->ctx);
    m_draining = m_ended = false;
    // Moves the takePicture position at once, without waiting for a frame to be read. A seek to
    // -500 records 0.
    m_lastTime = std::max<int64_t>(t_us, 0);
    return true;
}

int64_t Reader::duration()
{
    std::lock_guard lk(m_lock);
    return m_demuxer ? m_demuxer->durationUs() : 0;
}

bool Reader::hasAudio()
{
    std::lock_guard lk(m_lock);
    return m_demuxer && m_demuxer->audio >= 0;
}

bool Reader::hasVideo()
{
    std::lock_guard lk(m_lock);
    return m_demuxer && m_demuxer->video >= 0;
}

// Gives the size stated in the stream's parameters, not the output size passed to open; 0 when
// closed or without video.
int Reader::codedWidth()
{
    std::lock_guard lk(m_lock);
    return m_demuxer && m_demuxer->videoStream() ? m_demuxer->videoStream()->codecpar->width : 0;
}

int Reader::codedHeight()
{
    std::lock_guard lk(m_lock);
    return m_demuxer && m_demuxer->videoStream() ? m_demuxer->videoStream()->codecpar->height : 0;
}

std::shared_ptr<Stream> Reader::mediaStream()
{
    std::lock_guard lk(m_lock);
    return m_stream;
}

// Asks the decoder for a frame first and feeds it a packet only when it reports EAGAIN, since one
// packet can yield several frames. Once the end is reached, m_ended makes further calls return
// null until a seek or a new open.
vl_handle Reader::readFrame()
{
    std::lock_guard lk(m_lock);
    if (!m_demuxer || m_ended)
        return nullptr;
    m_demuxer->touched = true;
    constexpr int kMaxPacketsPerFrame = 10000; // a stream of undecodable packets must end somewhere
    for (int packets = 0; packets < kMaxPacketsPerFrame;) {
        int r = avcodec_receive_frame(m_decoder->ctx, m_frame);
        if (r == 0) {
            vl_handle h = wrap(m_frame);
            av_frame_unref(m_frame);
            // A null handle means wrap could not use this frame, so the loop moves on to the next
            // one instead of ending the stream.
            if (h)
                return h;
            continue;
        }
        // While draining, no more input can follow, so anything but a frame is the end. Before
        // that, any result other than EAGAIN ends reading as well.
        if (r != AVERROR(EAGAIN) || m_draining)
            break;
        r = av_read_frame(m_demuxer->fmt, m_packet);
        if (r < 0) {
            // A null packet tells the decoder that input is over, so it releases the frames it
            // held back. Any read failure, not just end of file, is handled this way.
            avcodec_send_packet(m_decoder->ctx, nullptr);
            m_draining = true;
            continue;
        }
        // Packets of other streams count towards the limit too.
        ++packets;
        if (m_packet->stream_index == m_index)
            avcodec_send_packet(m_decoder->ctx, m_packet);
        av_packet_unref(m_packet);
    }
    m_ended = true;
    return nullptr;
}

// Turns a decoded frame into a registered Frame, or returns null if it cannot be converted. The
// caller holds m_lock and still owns the decoded frame, which it unreferences afterwards.
vl_handle Reader::wrap(AVFrame *decoded)
{
    auto frame = std::make_shared<Frame>();
    frame->time = m_demuxer->toMicros(decoded->best_effort_timestamp, m_index);
    if (m_sound) {
        const int rate = decoded->sample_rate;
        if (rate <= 0 || decoded->nb_samples <= 0 || decoded->ch_layout.nb_channels <= 0)
            return nullptr;
        int outFormat = audioOutputFormat.load();
        AVSampleFormat outAv = sampleFormatFromEngine(outFormat);
        // Falls back to 16-bit samples when the requested format has no FFmpeg counterpart.
        if (outAv == AV_SAMPLE_FMT_NONE) {
            outFormat = VL_SAMPLE_S16;
            outAv = AV_SAMPLE_FMT_S16;
        }
        // The resampler is kept between frames and rebuilt when the input format, output format,
        // rate or layout changes. Rate and layout are the same on both sides, so only the sample
        // format is converted.
        if (!m_swr || m_swrInFormat != decoded->format || m_swrOutFormat != outFormat || m_swrRate != rate
            || av_channel_layout_compare(&m_swrLayout, &decoded->ch_layout) != 0) {
            swr_free(&m_swr);
            if (swr_alloc_set_opts2(&m_swr, &decoded->ch_layout, outAv, rate, &decoded->ch_layout,
                                    AVSampleFormat(decoded->format), rate, 0, nullptr) < 0
                || swr_init(m_swr) < 0) {
                // Leaves m_swr null, so the next frame tries the setup again instead of using a
                // half-made resampler.
                swr_free(&m_swr);
                return nullptr;
            }
            m_swrInFormat = decoded->format;
            m_swrOutFormat = outFormat;
            m_swrRate = rate;
            av_channel_layout_uninit(&m_swrLayout);
            av_channel_layout_copy(&m_swrLayout, &decoded->ch_layout);
        }
        const int channels = decoded->ch_layout.nb_channels;
        const int capacity = swr_get_out_samples(m_swr, decoded->nb_samples);
        if (capacity <= 0)
            return nullptr;
        // Sized for the upper bound given by the resampler and trimmed after conversion. A
        // capacity of 1024 stereo samples at 2 bytes each needs 4096 bytes.
        std::vector<uint8_t> bytes(size_t(capacity) * channels * bytesPerSample(outFormat));
        uint8_t *out[1] = {bytes.data()};
        int got = swr_convert(m_swr, out, capacity, const_cast<const uint8_t **>(decoded->extended_data),
                              decoded->nb_samples);
        if (got <= 0)
            return nullptr;
        bytes.resize(size_t(got) * channels * bytesPerSample(outFormat));
        // Must come before the move below, which takes the contents of bytes away.
        m_lastSound = makePlayerSoundBlock(bytes.data(), outFormat, channels, got, rate);
        frame->adoptSamples(std::move(bytes), outFormat, channels, rate, got);
        frame->channelMask = decoded->ch_layout.order == AV_CHANNEL_ORDER_NATIVE
                                 ? int64_t(decoded->ch_layout.u.mask) : 0;
        // Based on the samples actually produced: 1024 at 48000 Hz gives 21333 microseconds.
        frame->duration = int64_t(got) * 1000000 / rate;
    } else {
        int outFormat = videoOutputFormat.load();
        AVPixelFormat outAv = pixelFormatFromEngine(outFormat);
        if (outAv == AV_PIX_FMT_NONE) {
            // The decoder's own format when the engine has a number for it, else packed 32-bit.
            outFormat = pixelFormatToEngine(AVPixelFormat(decoded->format));
            outAv = outFormat >= 0 ? AVPixelFormat(decoded->format) : AV_PIX_FMT_BGRA;
            if (outFormat < 0)
                outFormat = VL_PIX_RGB32;
        }
        // Each side falls back on its own, so a request of 320 by 0 on a 1920 by 1080 picture
        // gives 320 by 1080; the aspect ratio is not kept.
        int w = m_width > 0 ? m_width : decoded->width;
        int h = m_height > 0 ? m_height : decoded->height;
        AVFrame *pic = nullptr;
        // With nothing to convert, a clone adds a reference to the same pixel buffers instead of
        // copying them.
        if (outAv == decoded->format && w == decoded->width && h == decoded->height)
            pic = av_frame_clone(decoded);
        else
            pic = convertPicture(decoded, w, h, outAv);
        if (!pic)
            return nullptr;
        frame->adoptPicture(pic, outFormat);
        AVStream *st = m_demuxer->fmt->streams[m_index];
        AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        // Prefers the frame's own duration, then one period of the frame rate: 30000/1001 gives
        // 33367 microseconds. With neither, the duration is not set here.
        if (decoded->pkt_duration > 0)
            frame->duration = av_rescale_q(decoded->pkt_duration, st->time_base, AV_TIME_BASE_Q);
        else if (rate.num > 0 && rate.den > 0)
            frame->duration = av_rescale(1000000, rate.den, rate.num);
    }
    // A frame without a timestamp leaves the last known position in place for takePicture.
    if (frame->time != VL_TIME_UNKNOWN)
        m_lastTime = frame->time;
    return Registry::instance().add(frame);
}

std::shared_ptr<Block> Reader::soundBlock()
{
    if (auto played = playbackOf(*this))
        return played->soundBlock();
    std::lock_guard lk(m_lock);
    if (!m_lastSound)
        return nullptr;
    auto copy = std::make_shared<Block>(); // each taker owns its block until it gives it back
    copy->memory = m_lastSound->memory;
    copy->count = m_lastSound->count;
    copy->channels = m_lastSound->channels;
    copy->dataOffset = m_lastSound->dataOffset;
    return copy;
}

// Decodes the picture at m_lastTime. It depends on the file having video, not on what this reader
// decodes, so it also works while reading sound. The lock is held throughout, so reads on other
// threads wait.
std::shared_ptr<Picture> Reader::takePicture(int width, int height, bool encoded)
{
    std::lock_guard lk(m_lock);
    if (!m_stream || !m_demuxer || m_demuxer->video < 0)
        return nullptr;
    // A second demuxer keeps the reading position of this one untouched.
    auto d = Demuxer::open(m_stream, nullptr);
    if (!d)
        return nullptr;
    // Cleared before and after the decode, so no decoder is carried over from one picture to the
    // next.
    m_pictureDecoder.reset();
    AVFrame *f = decodePictureAt(*d, m_pictureDecoder, m_lastTime);
    m_pictureDecoder.reset();
    auto pic = makePicture(f, width, height, encoded, 0, 0);
    av_frame_free(&f);
    return pic;
}

} // namespace vl

using namespace vl;

namespace {

// The returned pointer keeps the player alive for the length of the call, even if another thread
// releases the handle meanwhile.
std::shared_ptr<Player> playerOf(vl_handle h)
{
    return Registry::instance().get<Player>(h, VL_KIND_PLAYER);
}

} // namespace

extern "C" {

VL_API vl_handle vlPlayerCreate(int mode)
{
    switch (mode) {
    case VL_PLAYER_READER:
    case VL_PLAYER_MEDIA_SOURCE:
    case VL_PLAYER_SOUND_SOURCE: return Registry::instance().add(std::make_shared<Reader>());
    case VL_PLAYER_ANIMATION: return Registry::instance().add(std::make_shared<AnimationReader>());
    default:
        // Other modes are offered to the composition factory first; the playback factory sees only
        // those it declines with null.
        if (vl_handle h = createCompositionPlayer(mode))
            return h;
        return createPlaybackPlayer(mode);
    }
}

VL_API vl_handle vlPlayerRetain(vl_handle player)
{
    return Registry::instance().retain(player, VL_KIND_PLAYER) ? player : nullptr;
}

VL_API void vlPlayerRelease(vl_handle player)
{
    Registry::instance().release(player, VL_KIND_PLAYER);
}

VL_API int vlPlayerOpenStream(vl_handle player, vl_handle stream, int width, int height, void *, int flag)
{
    auto p = playerOf(player);
    auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    if (!p || !s)
        return 0;
    return p->open(s, width, height, flag) ? 1 : 0;
}

VL_API void vlPlayerClose(vl_handle player)
{
    if (auto p = playerOf(player))
        p->close();
}

VL_API int vlPlayerStop(vl_handle player)
{
    auto p = playerOf(player);
    return p && p->stop() ? 1 : 0;
}

VL_API int vlPlayerSeek(vl_handle player, int64_t t_us)
{
    auto p = playerOf(player);
    return p && p->seek(t_us) ? 1 : 0;
}

VL_API int64_t vlPlayerDuration(vl_handle player)
{
    QuietLookups quiet;
    auto p = playerOf(player);
    return p ? p->duration() : 0;
}

VL_API int vlPlayerHasAudio(vl_handle player)
{
    QuietLookups quiet;
    auto p = playerOf(player);
    return p && p->hasAudio() ? 1 : 0;
}

VL_API int vlPlayerHasVideo(vl_handle player)
{
    QuietLookups quiet;
    auto p = playerOf(player);
    return p && p->hasVideo() ? 1 : 0;
}

VL_API int vlPlayerCodedWidth(vl_handle player)
{
    QuietLookups quiet;
    auto p = playerOf(player);
    return p ? p->codedWidth() : 0;
}

VL_API int vlPlayerCodedHeight(vl_handle player)
{
    QuietLookups quiet;
    auto p = playerOf(player);
    return p ? p->codedHeight() : 0;
}

VL_API int vlPlayerSetOption(vl_handle player, int value)
{
    auto p = playerOf(player);
    if (!p)
        return 0;
    p->openOption = value;
    return 1;
}

VL_API void vlPlayerSetVideoOption(vl_handle player, int option, int value)
{
    auto p = playerOf(player);
    if (p && option == 1)
        p->videoOutputFormat = value;
}

// Choosing a valid format also asks for sound. That wish is read when a stream is opened, so set
// it beforehand; the format itself is read for each sound frame and may change between reads.
VL_API void vlPlayerSetAudioOption(vl_handle player, int option, int value)
{
    auto p = playerOf(player);
    if (p && option == 1 && bytesPerSample(value)) {
        p->audioOutputFormat = value;
        p->soundWanted = true;
    }
}

VL_API void vlPlayerPrepareRead(vl_handle player, int value)
{
    if (auto p = playerOf(player))
        p->prepareValue = value;
}

VL_API void vlPlayerSetReadOption(vl_handle player, int a, int b)
{
    if (auto p = playerOf(player)) {
        // Stored only; the reader gives every frame whatever these say.
        p->readOption[0] = a;
        p->readOption[1] = b;
    }
}

VL_API vl_handle vlPlayerReadFrame(vl_handle player)
{
    auto p = playerOf(player);
    return p ? p->readFrame() : nullptr;
}

VL_API vl_handle vlPlayerTakePicture(vl_handle player, int width, int height, int format)
{
    auto p = playerOf(player);
    if (!p || width < 0 || height < 0)
        return nullptr;
    // A format of 0 asks for an encoded picture.
    auto pic = p->takePicture(width, height, format == 0);
    if (!pic)
        return nullptr;
    pic->owner = fromHandle(player);
    return Registry::instance().add(pic);
}

VL_API vl_handle vlPlayerTakeSoundBlock(vl_handle player, int)
{
    auto p = playerOf(player);
    if (!p)
        return nullptr;
    auto block = p->soundBlock();
    if (!block)
        return nullptr;
    // The block is a separate copy for this caller, so marking its owner does not alter the one
    // the reader keeps.
    block->owner = fromHandle(player);
    return addBlock(block);
}

// Releases the block only when it was taken from this same player; with another player's handle
// the call does nothing.
VL_API void vlPlayerReturnSoundBlock(vl_handle player, vl_handle block)
{
    auto b = Registry::instance().get<Block>(block, VL_KIND_BLOCK);
    if (b && b->owner == fromHandle(player))
        Registry::instance().release(block, VL_KIND_BLOCK);
}

VL_API void vlPlayerSetExportPending(vl_handle player, int value)
{
    if (auto p = playerOf(player))
        p->exportPending = value;
}

VL_API void vlPlayerSetExportOpen(vl_handle player, int value)
{
    if (auto p = playerOf(player))
        p->exportOpen = value;
}

// Follows the same ownership rule as sound blocks, using the owner set in vlPlayerTakePicture.
VL_API void vlPlayerReturnPicture(vl_handle player, vl_handle picture)
{
    auto pic = Registry::instance().get<Picture>(picture, VL_KIND_PICTURE);
    if (pic && pic->owner == fromHandle(player))
        Registry::instance().release(picture, VL_KIND_PICTURE);
}

} // extern "C"
