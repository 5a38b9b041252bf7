/*
 * Turns a byte stream into finished pictures: libavformat splits it into packets, libavcodec
 * decodes them, and swscale plus a pixel turn shape the result. Demuxer::open probes the stream
 * and picks a main video and audio stream; its time methods then count in microseconds from the
 * media start. decodePictureAt pairs a Demuxer with a Decoder that the caller keeps between calls,
 * and yields a decoded frame. makePicture takes such a frame through convertToBGRA and turnPixels,
 * with the turn as displayTurn reports it, and ends in raw rows or a PNG. The same interrupt check
 * serves both libavformat and the I/O layer, so a cancelled demuxer stops waiting in either.
 */
#include "platform/vidloom/media.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vl {
namespace {

// Same-size conversions must not blur or shift levels (masks are read value by value).
int scaleFlags(const AVFrame *src, int width, int height)
{
    if (src->width == width && src->height == height)
        return SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INT;
    return SWS_BICUBIC | SWS_ACCURATE_RND;
}

int interruptCallback(void *opaque)
{
    // A non-zero return makes the waiting operation give up. The engine-wide flag counts only
    // while opening is set, so raising it leaves demuxers that are already open running; the
    // demuxer's own cancel flag counts at any time.
    auto *d = static_cast<Demuxer *>(opaque);
    if (d->opening && Context::instance().abortOpens.load(std::memory_order_relaxed))
        return 1;
    return d->cancel && d->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// Media never names other files for us to open: playlists, references and image patterns are
// refused so that a file can not make the engine read elsewhere.
int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

bool absurdSize(int w, int h)
{
    // The product is taken in 64 bits because two large sides could overflow an int. Zero sizes
    // pass here, so callers test for those themselves.
    return w > kMaxDimension || h > kMaxDimension || int64_t(w) * h > kMaxPixels;
}

// Reads the EBML document type at the head of a Matroska file (libavformat does not report it).
std::string readDocType(Stream &s)
{
    uint8_t head[64] = {};
    // A failed or very short read leaves n too small for the loop to start, and the result is an
    // empty string.
    int64_t n = s.readAt(0, head, sizeof head);
    for (int64_t i = 4; i + 3 < n; ++i) {
        if (head[i] != 0x42 || head[i + 1] != 0x82)
            continue;
        // The byte after the two-byte element ID holds the length, with its top bit marking the
        // one-byte form: 0x84 gives 4, the length of "webm".
        uint8_t sizeByte = head[i + 2];
        if (!(sizeByte & 0x80))
            return {}; // only the one-byte size form is used for such short texts
        int64_t len = sizeByte & 0x7f;
        if (i + 3 + len > n)
            return {};
        // Going through c_str() cuts the text at the first zero byte, so padding inside the
        // element does not end up in the type.
        return std::string(reinterpret_cast<const char *>(head + i + 3), size_t(len)).c_str();
    }
    return {};
}

} // namespace

std::unique_ptr<Demuxer> Demuxer::open(std::shared_ptr<Stream> stream, const std::atomic<bool> *cancel)
{
    if (!stream || stream->size() <= 0)
        return nullptr;
    auto d = std::make_unique<Demuxer>();
    d->stream = stream;
    // The flag is borrowed, not owned: it has to outlive this demuxer, because the interrupt check
    // reads it during later reads and seeks too.
    d->cancel = cancel;
    d->io = StreamIO::create(stream, false);
    if (!d->io)
        return nullptr;
    // The context is allocated by hand because the custom I/O, the interrupt check and the
    // nested-open hook must be in place before avformat_open_input reads its first byte.
    d->fmt = avformat_alloc_context();
    if (!d->fmt)
        return nullptr;
    d->fmt->pb = d->io->avio;
    // Tells libavformat that the I/O context belongs to the caller, so closing the input leaves it
    // to StreamIO.
    d->fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    d->fmt->interrupt_callback.callback = interruptCallback;
    // The raw pointer stays valid when the unique_ptr is returned, since the Demuxer itself never
    // moves on the heap.
    d->fmt->interrupt_callback.opaque = d.get();
    d->io->interrupted = interruptCallback;
    d->io->interruptOpaque = d.get();
    d->fmt->io_open = refuseNestedOpen;
    d->opening = true;
    // No file name: the format is recognised by content alone, so a lying extension does not matter.
    if (avformat_open_input(&d->fmt, "", nullptr, nullptr) < 0) {
        d->fmt = nullptr; // freed by avformat_open_input
        return nullptr;
    }
    // The probe decodes a first frame of each stream; it must not allocate an absurd picture either.
    std::vector<AVDictionary *> options(d->fmt->nb_streams, nullptr);
    // avformat_find_stream_info expects one dictionary per stream known at this point, and the
    // dictionaries remain ours to free whether or not it succeeds.
    for (auto &o : options)
        av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
    const int found = avformat_find_stream_info(d->fmt, options.empty() ? nullptr : options.data());
    for (auto &o : options)
        av_dict_free(&o);
    if (found < 0)
        return nullptr;
    d->opening = false;

    int cover = -1;
    for (unsigned i = 0; i < d->fmt->nb_streams; ++i) {
        AVStream *st = d->fmt->streams[i];
        const AVCodecParameters *par = st->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            // One oversized video stream refuses the whole file, even if another stream would have
            // been chosen.
            if (absurdSize(par->width, par->height))
                return nullptr;
            if (par->width <= 0 || par->height <= 0)
                continue;
            // Attached pictures are only remembered here. A real video stream wins even when it
            // comes later, and the cover steps in after the loop if there is none.
            if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
                if (cover < 0)
                    cover = int(i);
            } else if (d->video < 0) {
                d->video = int(i);
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && d->audio < 0 && par->codec_id != AV_CODEC_ID_NONE) {
            if (par->sample_rate > 0 && par->ch_layout.nb_channels > 0)
                d->audio = int(i);
        }
    }
    if (d->video < 0)
        d->video = cover;
    if (d->video < 0 && d->audio < 0)
        return nullptr;
    // start_time is already in microseconds. Media that begins at 500000 thus shows its first
    // picture at time 0, and seek adds the offset back.
    d->startUs = d->fmt->start_time != AV_NOPTS_VALUE ? d->fmt->start_time : 0;
    // libavformat uses one demuxer for Matroska and WebM, with a name that starts with "matroska"
    // for both, so the document type is what tells them apart.
    if (std::strncmp(d->fmt->iformat->name, "matroska", 8) == 0)
        d->docType = readDocType(*stream);
    return d;
}

Demuxer::~Demuxer()
{
    // This must run before the members are destroyed, because closing the input may still use the
    // I/O context held by io.
    if (fmt)
        avformat_close_input(&fmt);
}

bool Demuxer::videoIsCover() const
{
    const AVStream *st = videoStream();
    return st && (st->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

int64_t Demuxer::toMicros(int64_t ts, int streamIndex) const
{
    if (ts == AV_NOPTS_VALUE || streamIndex < 0)
        return VL_TIME_UNKNOWN;
    // With a 1/90000 time base and startUs 500000, timestamp 180000 becomes 2000000 and then
    // 1500000. A timestamp before the start gives a negative result.
    return av_rescale_q(ts, fmt->streams[streamIndex]->time_base, AV_TIME_BASE_Q) - startUs;
}

int64_t Demuxer::durationUs() const
{
    // An unknown duration is reported as 0, not as an error.
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        return fmt->duration;
    return 0;
}

bool Demuxer::seek(int64_t t_us)
{
    // A cover is a single stored picture with no timeline, so audio leads the seek when the video
    // is one. Decoders are not touched here: whoever seeks has to flush them, as decodePictureAt
    // does.
    int idx = video >= 0 && !videoIsCover() ? video : audio;
    if (idx < 0)
        return false;
    // The reverse of toMicros: the start offset goes back on before the change to the stream's
    // time base. Negative times count as 0.
    int64_t ts = av_rescale_q(std::max<int64_t>(t_us, 0) + startUs, AV_TIME_BASE_Q, fmt->streams[idx]->time_base);
    if (av_seek_frame(fmt, idx, ts, AVSEEK_FLAG_BACKWARD) >= 0)
        return true;
    // Some formats only seek by bytes; the start is always reachable that way.
    if (t_us <= 0 && !(fmt->iformat->flags & AVFMT_NOBINSEARCH))
        return avformat_seek_file(fmt, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) >= 0;
    return false;
}

std::unique_ptr<Decoder> Decoder::open(const AVStream *st, int threads)
{
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return nullptr;
    auto d = std::make_unique<Decoder>();
    d->ctx = avcodec_alloc_context3(codec);
    if (!d->ctx || avcodec_parameters_to_context(d->ctx, st->codecpar) < 0)
        return nullptr;
    // Lets the decoder interpret packet timestamps in the stream's own units.
    d->ctx->pkt_timebase = st->time_base;
    d->ctx->max_pixels = kMaxPixels;
    d->ctx->thread_count = threads;
    // Pictures decode in one go; frame threads gain nothing there and the WebP decoder of this
    // FFmpeg aborts the process on some broken files when it runs with them.
    const AVCodecDescriptor *desc = avcodec_descriptor_get(st->codecpar->codec_id);
    // thread_type has to be set before avcodec_open2, which sets up the threads. A codec without a
    // descriptor gets the cautious choice as well.
    if (!desc || (desc->props & AV_CODEC_PROP_INTRA_ONLY) || st->codecpar->codec_id == AV_CODEC_ID_WEBP)
        d->ctx->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(d->ctx, codec, nullptr) < 0)
        return nullptr;
    return d;
}

Decoder::~Decoder()
{
    avcodec_free_context(&ctx);
}

// Seeks to a key frame at or before t, then decodes forward while holding the latest frame in
// best, until one starts after t. With frames at 0, 40000 and 80000 and t_us 50000, the arrival of
// 80000 returns the one at 40000. The caller owns the returned frame and must free it.
AVFrame *decodePictureAt(Demuxer &d, std::unique_ptr<Decoder> &dec, int64_t t_us)
{
    AVStream *st = d.videoStream();
    if (!st)
        return nullptr;
    if (!dec)
        dec = Decoder::open(st, 0);
    if (!dec)
        return nullptr;
    // A kept decoder may still hold frames from the last call or be in its drained state, in which
    // it takes no more packets; flushing clears both.
    avcodec_flush_buffers(dec->ctx);

    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    AVFrame *best = nullptr;
    // Every exit after the allocations goes through here, so packet, work frame and an unreturned
    // best are released. av_packet_free and av_frame_free accept null, which covers a failed
    // allocation.
    auto finish = [&](AVFrame *result) {
        av_packet_free(&pkt);
        av_frame_free(&frame);
        if (best != result)
            av_frame_free(&best);
        return result;
    };
    if (!pkt || !frame)
        return finish(nullptr);

    if (d.videoIsCover()) {
        // An attached picture is one packet kept by the demuxer; decoding it moves nothing.
        if (avcodec_send_packet(dec->ctx, &st->attached_pic) < 0)
            return finish(nullptr);
        // The null packet starts draining, so a decoder that delays its output still hands over
        // this only frame.
        avcodec_send_packet(dec->ctx, nullptr);
        if (avcodec_receive_frame(dec->ctx, frame) < 0)
            return finish(nullptr);
        best = av_frame_clone(frame);
        return finish(best);
    }

    // A fresh demuxer already stands at the start, so asking for time 0 needs no seek and works on
    // formats that can't seek. A failed seek is tolerated only while untouched: decoding then runs
    // forward from the start to t. Once packets were read, the position is unknown and the call
    // fails.
    if (d.touched || t_us > 0) {
        if (!d.seek(t_us) && d.touched)
            return finish(nullptr);
    }
    d.touched = true;

    // Bounded work: a hostile file may never deliver a frame.
    constexpr int kMaxPackets = 20000;
    bool draining = false;
    for (int packets = 0; packets < kMaxPackets;) {
        int r = avcodec_receive_frame(dec->ctx, frame);
        if (r == 0) {
            int64_t t = d.toMicros(frame->best_effort_timestamp, d.video);
            // A frame without a usable time never ends the search; it just replaces best, so media
            // without timestamps yields the last frame reached.
            if (best && t != VL_TIME_UNKNOWN && t > t_us)
                return finish(best);
            av_frame_free(&best);
            best = av_frame_clone(frame);
            if (t != VL_TIME_UNKNOWN && t > t_us)
                return finish(best); // the first frame comes after t: it is the nearest one
            continue;
        }
        if (r == AVERROR_EOF || draining) {
            return finish(best);
        }
        if (r != AVERROR(EAGAIN))
            return finish(best);
        r = av_read_frame(d.fmt, pkt);
        // End of file and read errors, an interrupt included, are handled alike: the decoder is
        // drained, and the frames it still holds can become the result.
        if (r < 0) {
            avcodec_send_packet(dec->ctx, nullptr);
            draining = true;
            continue;
        }
        // Packets of all streams count towards the limit, not just those of the video.
        ++packets;
        if (pkt->stream_index == d.video)
            avcodec_send_packet(dec->ctx, pkt); // a broken packet is skipped, the next may decode
        av_packet_unref(pkt);
    }
    // The packet limit was reached: the best frame so far is returned, or null if none was
    // decoded.
    return finish(best);
}

bool convertToBGRA(const AVFrame *src, int width, int height, std::vector<uint8_t> &out)
{
    if (!src || width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels)
        return false;
    SwsContext *sws = sws_getContext(src->width, src->height, AVPixelFormat(src->format), width, height,
                                     AV_PIX_FMT_BGRA, scaleFlags(src, width, height), nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    // Rows are packed without padding, which is why the stride below is exactly width * 4;
    // encodePng and turnPixels' caller rely on that.
    out.assign(size_t(width) * height * 4, 0);
    uint8_t *dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width * 4, 0, 0, 0};
    int h = sws_scale(sws, src->data, src->linesize, 0, src->height, dst, dstStride);
    sws_freeContext(sws);
    return h == height;
}

AVFrame *convertPicture(const AVFrame *src, int width, int height, AVPixelFormat format)
{
    if (!src || width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels)
        return nullptr;
    AVFrame *dst = av_frame_alloc();
    if (!dst)
        return nullptr;
    // av_frame_get_buffer sizes its planes from width, height and format, so these come first.
    dst->width = width;
    dst->height = height;
    dst->format = format;
    SwsContext *sws = sws_getContext(src->width, src->height, AVPixelFormat(src->format), width, height, format,
                                     scaleFlags(src, width, height), nullptr, nullptr, nullptr);
    if (!sws || av_frame_get_buffer(dst, 0) < 0) {
        sws_freeContext(sws);
        av_frame_free(&dst);
        return nullptr;
    }
    sws_scale(sws, src->data, src->linesize, 0, src->height, dst->data, dst->linesize);
    sws_freeContext(sws);
    // Copies timestamps, colour properties and other metadata; the size and format set above stay
    // as they are.
    av_frame_copy_props(dst, src);
    return dst;
}

namespace {

bool encodePng(const std::vector<uint8_t> &bgra, int w, int h, std::vector<uint8_t> &out)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec)
        return false;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    AVFrame *frame = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    bool ok = false;
    if (ctx && frame && pkt) {
        ctx->width = w;
        ctx->height = h;
        // Opaque pictures are written without alpha: a quarter less to compress.
        bool opaque = true;
        // Alpha is the fourth byte of each pixel. The scan stops at the first one that is not
        // 0xff, and a single such pixel keeps the alpha channel.
        for (size_t i = 3; i < bgra.size() && opaque; i += 4)
            opaque = bgra[i] == 0xff;
        const AVPixelFormat format = opaque ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_RGBA;
        const int bytes = opaque ? 3 : 4;
        ctx->pix_fmt = format;
        ctx->time_base = AVRational{1, 25};
        ctx->compression_level = 2; // thumbnails are wanted now; a slightly larger file is fine
        frame->width = w;
        frame->height = h;
        frame->format = format;
        if (avcodec_open2(ctx, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            for (int y = 0; y < h; ++y) {
                const uint8_t *s = bgra.data() + size_t(y) * w * 4;
                // The encoder's rows may be padded, so each one starts at a multiple of linesize,
                // while the source rows are tightly packed.
                uint8_t *d = frame->data[0] + size_t(y) * frame->linesize[0];
                for (int x = 0; x < w; ++x, s += 4, d += bytes) {
                    // The source order is B, G, R, A and PNG wants R, G, B, so the first and third
                    // bytes trade places.
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                    if (bytes == 4)
                        d[3] = s[3];
                }
            }
            // The null frame ends the input, which makes the encoder give up its one packet even
            // if it buffers.
            if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_send_frame(ctx, nullptr) >= 0
                && avcodec_receive_packet(ctx, pkt) >= 0) {
                out.assign(pkt->data, pkt->data + pkt->size);
                ok = true;
            }
        }
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok;
}

} // namespace

void displayTurn(const AVStream *st, int &rotation, int &mirror)
{
    rotation = mirror = 0;
    const uint8_t *m = st ? av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr) : nullptr;
    if (!m)
        return;
    const auto *matrix = reinterpret_cast<const int32_t *>(m);
    const double angle = av_display_rotation_get(matrix); // counter-clockwise
    // av_display_rotation_get returns NaN for a matrix that can't be read as a turn; the picture
    // then stays as stored.
    if (std::isnan(angle))
        return;
    // A negative determinant means the matrix also flips the picture; its angle then reads half a
    // turn away from the turn that follows a left-right mirror (a plain left-right flip reads 180).
    const int64_t det = int64_t(matrix[0]) * matrix[4] - int64_t(matrix[1]) * matrix[3];
    mirror = det < 0 ? 1 : 0;
    // Angles snap to the nearest quarter turn, and the sign changes from counter-clockwise to
    // clockwise: 90 gives -90, stored as 270. A plain top-bottom flip reads 0 with a negative
    // determinant and becomes mirror plus 180, which is the same picture.
    const int cw = int(std::lround(-angle / 90.0)) * 90 + (mirror ? 180 : 0);
    rotation = ((cw % 360) + 360) % 360;
}

void turnPixels(const uint8_t *src, int srcStride, int w, int h, int rotation, int mirror, uint8_t *dst,
                int dstStride)
{
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(src + size_t(y) * srcStride);
        for (int x = 0; x < w; ++x) {
            // Only the source column is mirrored while the target is worked out from x, so the
            // mirror takes effect before the turn.
            const uint32_t p = row[mirror ? w - 1 - x : x];
            int dx = x, dy = y;
            switch (rotation) {
            // For a 3 x 2 source the target is 2 wide and 3 high: the top-left pixel (0, 0) lands
            // at (1, 0), the top-right corner. Source and target must not overlap, since pixels
            // are written as they are read.
            case 90: dx = h - 1 - y; dy = x; break;
            case 180: dx = w - 1 - x; dy = h - 1 - y; break;
            case 270: dx = y; dy = w - 1 - x; break;
            default: break;
            }
            reinterpret_cast<uint32_t *>(dst + size_t(dy) * dstStride)[dx] = p;
        }
    }
}

std::shared_ptr<Picture> makePicture(const AVFrame *src, int width, int height, bool encoded, int rotation,
                                     int mirror)
{
    if (!src)
        return nullptr;
    // Brings negative and large angles into 0 to 359, so -90 becomes 270. Anything that is not a
    // quarter turn then counts as no turn.
    rotation = ((rotation % 360) + 360) % 360;
    if (rotation % 90)
        rotation = 0;
    bool swap = rotation == 90 || rotation == 270;
    int natW = swap ? src->height : src->width;
    int natH = swap ? src->width : src->height;
    // The requested size is that of the upright result. If either side is missing, both fall back
    // to the source size after the turn; the aspect ratio is not otherwise kept.
    if (width <= 0 || height <= 0) {
        width = natW;
        height = natH;
    }
    if (width > kMaxDimension || height > kMaxDimension)
        return nullptr;
    // Scaling comes before turning, so the sides are swapped for a quarter turn: a 540 x 960
    // result is scaled to 960 x 540 first and then turned.
    int convW = swap ? height : width;
    int convH = swap ? width : height;
    std::vector<uint8_t> pixels;
    if (!convertToBGRA(src, convW, convH, pixels))
        return nullptr;
    int w = convW, h = convH;
    if (rotation || mirror) {
        std::vector<uint8_t> turned(pixels.size());
        w = swap ? convH : convW;
        h = swap ? convW : convH;
        turnPixels(pixels.data(), convW * 4, convW, convH, rotation, mirror, turned.data(), w * 4);
        pixels.swap(turned);
    }

    auto pic = std::make_shared<Picture>();
    pic->width = w;
    pic->height = h;
    pic->encoded = encoded;
    if (encoded) {
        // PNG rows run top-down like the converted pixels, so only the raw form below needs its
        // rows reversed.
        if (!encodePng(pixels, w, h, pic->data))
            return nullptr;
        return pic;
    }
    pic->data.resize(pixels.size());
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(pic->data.data() + size_t(h - 1 - y) * row, pixels.data() + size_t(y) * row, row);
    return pic;
}

} // namespace vl
