/*
 * Chooses containers and encoders, opens the encoders, and writes packets, covers, tags and
 * chapters through FFmpeg. The C entry points in the second half fill a parameter set; each goes
 * through edit, which finds the set by handle and changes its values under the set's lock. The
 * encoder functions then read those values: a codec is picked against the container, opened with
 * the set's rates and quality, and fed through encodeAndWrite. Cover streams, tags and chapters
 * must be added before the container header is written, the cover packet after it.
 */
#include "platform/vidloom/encoder.h"

#include "platform/vidloom/framedump.h"
#include "platform/vidloom/stream.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <strings.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace vl {

// Resolves in order: the frame dump request, the format name after alias replacement, then the
// extension of the output path. A null or empty name goes straight to the extension. The result is
// null when nothing matches, and dump, when given, is set on each path.
const AVOutputFormat *outputFormatFor(const char *formatName, const std::string &outputPath, bool *dump)
{
    if (dump)
        *dump = false;
    if (formatName && strcasecmp(formatName, kFrameDumpRequestName) == 0) {
        if (dump)
            *dump = true;
        return av_guess_format(kFrameDumpMuxer, nullptr, nullptr);
    }
    if (formatName && *formatName) {
        std::string name = formatName;
        // Callers' names that differ from the muxers' own.
        if (strcasecmp(name.c_str(), "mkv") == 0)
            name = "matroska";
        else if (strcasecmp(name.c_str(), "wmv") == 0 || strcasecmp(name.c_str(), "wma") == 0)
            name = "asf";
        else if (strcasecmp(name.c_str(), "aac") == 0)
            name = "adts";
        else if (strcasecmp(name.c_str(), "m4a") == 0)
            name = "ipod";
        else if (strcasecmp(name.c_str(), "mpg") == 0)
            name = "vob";
        else if (strcasecmp(name.c_str(), "ogv") == 0)
            name = "ogg";
        for (char &c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Without a file name or MIME type only the name can match, so unknown text gives null
        // here and falls through to the extension.
        if (const AVOutputFormat *f = av_guess_format(name.c_str(), nullptr, nullptr))
            return f;
    }
    // Extra text that names no container: the extension decides.
    return av_guess_format(nullptr, outputPath.c_str(), nullptr);
}

namespace {

// A requested name counts only if that encoder produces the wanted codec; asking for libmp3lame
// with an AAC id is ignored. Next comes the external library for the codec, when FFmpeg was built
// with it, and last FFmpeg's default encoder, which can be null.
const AVCodec *preferredEncoder(AVCodecID id, const std::string &name)
{
    if (!name.empty())
        if (const AVCodec *c = avcodec_find_encoder_by_name(name.c_str()))
            if (c->id == id)
                return c;
    switch (id) {
    case AV_CODEC_ID_VORBIS:
        if (const AVCodec *c = avcodec_find_encoder_by_name("libvorbis"))
            return c;
        break;
    case AV_CODEC_ID_MP3:
        if (const AVCodec *c = avcodec_find_encoder_by_name("libmp3lame"))
            return c;
        break;
    case AV_CODEC_ID_H264:
        if (const AVCodec *c = avcodec_find_encoder_by_name("libx264"))
            return c;
        break;
    case AV_CODEC_ID_HEVC:
        if (const AVCodec *c = avcodec_find_encoder_by_name("libx265"))
            return c;
        break;
    case AV_CODEC_ID_OPUS:
        if (const AVCodec *c = avcodec_find_encoder_by_name("libopus"))
            return c;
        break;
    default:
        break;
    }
    return avcodec_find_encoder(id);
}

bool containerTakes(const AVOutputFormat *of, AVCodecID id)
{
    // query_codec answers 1 (yes), 0 (no) or a negative "unknown": only a firm no refuses.
    return avformat_query_codec(of, id, FF_COMPLIANCE_NORMAL) != 0;
}

int qualityToCrf(int q, int maxCrf)
{
    q = std::clamp(q, 1, 100);
    return int(std::lround(maxCrf - q * (maxCrf - 1) / 100.0 * 0.8));
}

} // namespace

// A negative codec means no video and 0 means the container's default. An id that codecFromEngine
// maps to no codec also ends at the default. Null tells the caller that no video stream can be
// made.
const AVCodec *videoEncoderFor(const ParamValues &p, const AVOutputFormat *of)
{
    if (p.videoCodec < 0 || !of)
        return nullptr;
    AVCodecID id = p.videoCodec ? codecFromEngine(p.videoCodec) : of->video_codec;
    if (id == AV_CODEC_ID_NONE)
        id = of->video_codec;
    // The type test stops an audio codec id placed in the video setting, and a container whose
    // default video codec is none.
    if (id == AV_CODEC_ID_NONE || avcodec_get_type(id) != AVMEDIA_TYPE_VIDEO || !containerTakes(of, id))
        return nullptr;
    return preferredEncoder(id, {});
}

// Follows the same steps as videoEncoderFor, but also hands on the encoder name stored by
// vlParamsSetAudioEncoderName.
const AVCodec *audioEncoderFor(const ParamValues &p, const AVOutputFormat *of)
{
    if (p.audioCodec < 0 || !of)
        return nullptr;
    AVCodecID id = p.audioCodec ? codecFromEngine(p.audioCodec) : of->audio_codec;
    if (id == AV_CODEC_ID_NONE)
        id = of->audio_codec;
    if (id == AV_CODEC_ID_NONE || avcodec_get_type(id) != AVMEDIA_TYPE_AUDIO || !containerTakes(of, id))
        return nullptr;
    return preferredEncoder(id, p.audioEncoderName);
}

// Returns an opened context that the caller must free, or null. The frame rate, time base and
// pixel format may differ from what was asked, so frames have to be prepared from the values in
// the returned context. All fields and options are set before avcodec_open2, because the encoder
// reads them there.
AVCodecContext *openVideoEncoder(const AVCodec *codec, const ParamValues &p, const VideoSetup &s,
                                 const AVOutputFormat *of)
{
    AVCodecContext *c = avcodec_alloc_context3(codec);
    if (!c)
        return nullptr;
    c->width = s.width;
    c->height = s.height;
    c->sample_aspect_ratio = AVRational{1, 1};
    AVRational rate = s.rate;
    // Some codecs allow only listed rates. MPEG-1 has no 15 fps, for example, so the nearest
    // entry, 24000/1001, is taken.
    if (codec->supported_framerates) {
        int i = av_find_nearest_q_idx(rate, codec->supported_framerates);
        rate = codec->supported_framerates[i];
    }
    c->framerate = rate;
    c->time_base = av_inv_q(rate);
    if (codec->id == AV_CODEC_ID_MPEG4 || codec->id == AV_CODEC_ID_FLV1 || codec->id == AV_CODEC_ID_WMV1
        || codec->id == AV_CODEC_ID_WMV2 || codec->id == AV_CODEC_ID_H263) {
        // Their time base must fit 16 bits.
        if (c->time_base.den > 65535)
            c->time_base = AVRational{1, 30};
    }
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    if (codec->pix_fmts) {
        bool has420 = false;
        for (const AVPixelFormat *f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
            has420 |= *f == AV_PIX_FMT_YUV420P;
        // Without 4:2:0 support the first listed format is the fallback, but the first of the
        // three formats below found in the list is preferred. The GIF encoder gets RGB8 this way.
        if (!has420) {
            c->pix_fmt = codec->pix_fmts[0];
            for (const AVPixelFormat *f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
                if (*f == AV_PIX_FMT_YUVJ420P || *f == AV_PIX_FMT_RGB8 || *f == AV_PIX_FMT_PAL8) {
                    c->pix_fmt = *f;
                    break;
                }
        }
    }
    // JPEG samples use the full 0 to 255 range, and plain YUV420P does not say so by itself.
    if (codec->id == AV_CODEC_ID_MJPEG)
        c->color_range = AVCOL_RANGE_JPEG;
    c->thread_count = s.threads;
    // Containers such as MP4 store the codec headers once in the file header instead of repeating
    // them in the stream, so the encoder has to put them into extradata.
    if (of->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // These codecs are steered by a constant quality factor. The branches below leave their key
    // frame distance and bit rate to the encoder when nothing was asked for.
    const bool crfCodec = codec->id == AV_CODEC_ID_H264 || codec->id == AV_CODEC_ID_HEVC
                          || codec->id == AV_CODEC_ID_VP8 || codec->id == AV_CODEC_ID_VP9;
    if (s.intraOnly) {
        // A key frame distance of 0 means that each picture is coded on its own, so B-frames must
        // be off as well.
        c->gop_size = 0;
        c->max_b_frames = 0;
        if (codec->id == AV_CODEC_ID_H264)
            av_opt_set(c->priv_data, "x264-params", "keyint=1:min-keyint=1:scenecut=0", 0);
    } else if (codec->id == AV_CODEC_ID_MPEG1VIDEO || codec->id == AV_CODEC_ID_MPEG2VIDEO) {
        c->gop_size = 15;
        c->max_b_frames = 2;
    } else if (!crfCodec) {
        // Rounds the frame rate down to a multiple of 12, but not below 12. All divisions are
        // integer ones: 30000/1001 becomes 29, then 2, giving 24; 60 fps gives 60 and 10 fps gives
        // 12.
        c->gop_size = 12 * std::max(1, rate.num / std::max(1, rate.den) / 12);
    }
    if (s.realtime && !s.intraOnly) // a key frame every second: a cut-off recording is readable from each
        c->gop_size = std::max(1, int(std::lround(av_q2d(rate))));
    const int q = p.videoQuality;
    // A positive quality wins over a bit rate. The bit rate is used only without one, and with
    // neither set a default is worked out from the picture size where the codec needs it.
    if (q > 0 && q != -1) {
        if (codec->id == AV_CODEC_ID_H264 || codec->id == AV_CODEC_ID_HEVC) {
            av_opt_set_double(c->priv_data, "crf", qualityToCrf(q, 51), 0);
        } else if (codec->id == AV_CODEC_ID_VP8 || codec->id == AV_CODEC_ID_VP9) {
            av_opt_set_int(c->priv_data, "crf", qualityToCrf(q, 63), 0);
            c->bit_rate = 0;
        } else {
            // 1 (worst) .. 100 (best) onto the 31 .. 2 quantiser scale.
            c->flags |= AV_CODEC_FLAG_QSCALE;
            // Quality 1 gives quantiser 31, 50 gives 17 and 100 gives 2; values over 100 stay at
            // 2. FFmpeg expects the quantiser in lambda units, hence the factor.
            c->global_quality = FF_QP2LAMBDA * std::clamp(31 - (q * 29) / 100, 2, 31);
        }
    } else if (p.videoBitRate > 0) {
        c->bit_rate = p.videoBitRate;
        if (!crfCodec)
            c->rc_max_rate = 0;
    } else if (!crfCodec && codec->id != AV_CODEC_ID_GIF) {
        // An eighth of a bit per pixel: 1920x1080 at 30 fps gives 7776000, while 320x240 at 15 fps
        // would give 144000 and is raised to 400000. The 64-bit cast comes first because width *
        // height * rate.num does not fit an int for rates like 30000/1001.
        c->bit_rate = std::max<int64_t>(400000, int64_t(s.width) * s.height * rate.num / std::max(1, rate.den) / 8);
    }
    // The results of av_opt_set are not checked here: an encoder that lacks one of these private
    // options simply opens without it.
    if (codec->id == AV_CODEC_ID_H264) {
        if (p.profile == 66)
            av_opt_set(c->priv_data, "profile", "baseline", 0);
        if (s.realtime) {
            // Live pictures: no look-ahead or reordering delay, so each flushed second is complete.
            av_opt_set(c->priv_data, "preset", "veryfast", 0);
            av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        }
    } else if (codec->id == AV_CODEC_ID_HEVC) {
        if (p.profile == 1)
            av_opt_set(c->priv_data, "profile", "main", 0);
        av_opt_set(c->priv_data, "preset", s.realtime ? "ultrafast" : "fast", 0);
        // x265 prints through its own logger, which the av_log level set in vlEngineInit does not
        // reach.
        av_opt_set(c->priv_data, "x265-params", "log-level=error", 0);
    } else if (codec->id == AV_CODEC_ID_VP8 || codec->id == AV_CODEC_ID_VP9) {
        // These two settings trade compression for speed, and they apply to exports as well as to
        // live recording.
        av_opt_set(c->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
        if (codec->id == AV_CODEC_ID_VP9)
            av_opt_set_int(c->priv_data, "row-mt", 1, 0);
        // Reached only without a quality and with the rate still zero. Two bits per pixel each
        // second: 1280x720 gives 1843200.
        if (c->bit_rate == 0 && q <= 0)
            c->bit_rate = std::max<int64_t>(500000, int64_t(s.width) * s.height * 2);
    }
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    return c;
}

// Returns an opened context owned by the caller, or null. Rate, sample format and channel layout
// are settled here, and the caller must convert its samples to the values found in the context.
AVCodecContext *openAudioEncoder(const AVCodec *codec, const ParamValues &p, int inputRate, int inputChannels,
                                 const AVOutputFormat *of)
{
    AVCodecContext *c = avcodec_alloc_context3(codec);
    if (!c)
        return nullptr;
    int rate = p.sampleRate > 0 ? p.sampleRate : (inputRate > 0 ? inputRate : 44100);
    // The list ends with 0. The closest rate wins, and on a tie the earlier entry stays: 44100
    // asked of Opus becomes 48000.
    if (codec->supported_samplerates) {
        int best = codec->supported_samplerates[0];
        for (const int *r = codec->supported_samplerates; *r; ++r)
            if (std::abs(*r - rate) < std::abs(best - rate))
                best = *r;
        rate = best;
    }
    // Without an explicit count the input decides, limited to mono or stereo: 6 input channels
    // become 2, and an unknown 0 becomes 1.
    int channels = p.channels > 0 ? p.channels : std::clamp(inputChannels, 1, 2);
    // The narrow-band AMR codec carries a single channel, so this overrides even an explicit
    // count.
    if (codec->id == AV_CODEC_ID_AMR_NB)
        channels = 1;
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, channels);
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // Timestamps count samples, so a frame's pts is the number of samples sent before it.
    c->time_base = AVRational{1, rate};
    if (p.audioBitRate > 0)
        c->bit_rate = p.audioBitRate;
    else if (codec->id == AV_CODEC_ID_AAC || codec->id == AV_CODEC_ID_MP3 || codec->id == AV_CODEC_ID_AC3
             || codec->id == AV_CODEC_ID_MP2 || codec->id == AV_CODEC_ID_VORBIS || codec->id == AV_CODEC_ID_WMAV1
             || codec->id == AV_CODEC_ID_WMAV2)
        c->bit_rate = 64000 * channels;
    if (p.audioQuality > 0 && codec->id == AV_CODEC_ID_VORBIS) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // Brings the quality onto the Vorbis scale of 0 to 10 by integer division: 75 gives 7 and
        // anything under 10 gives 0.
        c->global_quality = FF_QP2LAMBDA * std::clamp(p.audioQuality / 10, 0, 10);
    }
    if (of->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // avcodec_open2 refuses encoders marked experimental, such as FFmpeg's own Vorbis encoder,
    // unless this level is set.
    c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    return c;
}

// Returns the index of the stream that writeCoverPacket must fill, or -1 when no packet is to
// follow. The latter also covers Matroska, where the picture travels in the header. Must run
// before the header is written, since streams cannot normally be added afterwards.
int addCoverStream(AVFormatContext *out, const std::vector<uint8_t> &cover)
{
    // Guards the signature bytes read below; anything this short cannot be a picture.
    if (cover.size() < 8)
        return -1;
    const char *name = out->oformat->name;
    const bool keeps = std::strstr(name, "mp4") || std::strstr(name, "mov") || std::strstr(name, "ipod")
                       || std::strcmp(name, "mp3") == 0 || std::strcmp(name, "matroska") == 0
                       || std::strcmp(name, "flac") == 0;
    if (!keeps)
        return -1;
    // The kind is taken from the leading bytes, not from anything the caller said. Data with no
    // known signature adds no stream.
    AVCodecID id = AV_CODEC_ID_NONE;
    if (cover[0] == 0x89 && cover[1] == 'P' && cover[2] == 'N' && cover[3] == 'G')
        id = AV_CODEC_ID_PNG;
    else if (cover[0] == 0xFF && cover[1] == 0xD8)
        id = AV_CODEC_ID_MJPEG;
    else if (cover[0] == 'B' && cover[1] == 'M')
        id = AV_CODEC_ID_BMP;
    if (id == AV_CODEC_ID_NONE)
        return -1;
    AVStream *st = avformat_new_stream(out, nullptr);
    if (!st)
        return -1;
    if (std::strcmp(name, "matroska") == 0) {
        // Matroska keeps a cover as an attached file named "cover", which readers show as the picture.
        st->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
        st->codecpar->codec_id = id == AV_CODEC_ID_PNG ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG;
        // FFmpeg frees extradata together with the stream, so it must come from av_malloc. It also
        // requires zeroed padding behind the data, which extradata_size leaves out.
        st->codecpar->extradata = static_cast<uint8_t *>(av_mallocz(cover.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!st->codecpar->extradata)
            return -1;
        std::memcpy(st->codecpar->extradata, cover.data(), cover.size());
        st->codecpar->extradata_size = int(cover.size());
        av_dict_set(&st->metadata, "filename", id == AV_CODEC_ID_PNG ? "cover.png" : "cover.jpg", 0);
        av_dict_set(&st->metadata, "mimetype", id == AV_CODEC_ID_PNG ? "image/png" : "image/jpeg", 0);
        return -1; // nothing to write as a packet
    }
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = id;
    st->disposition = AV_DISPOSITION_ATTACHED_PIC;
    st->time_base = AVRational{1, 90000};
    // Picture size from a PNG header; other kinds leave it to the muxer.
    if (id == AV_CODEC_ID_PNG && cover.size() > 24) {
        // In a PNG the 8-byte signature and the 8 bytes of chunk length and type come first, so
        // the width starts at byte 16 and the height at byte 20, both big-endian. Bytes 00 00 02
        // 80 read as 640.
        st->codecpar->width = (cover[16] << 24) | (cover[17] << 16) | (cover[18] << 8) | cover[19];
        st->codecpar->height = (cover[20] << 24) | (cover[21] << 16) | (cover[22] << 8) | cover[23];
    }
    return st->index;
}

// Must run after the header is written, with the index from addCoverStream; -1 makes it a no-op. A
// failure is not reported, so it costs the cover and not the whole output.
void writeCoverPacket(AVFormatContext *out, int streamIndex, const std::vector<uint8_t> &cover)
{
    if (streamIndex < 0)
        return;
    AVPacket *pkt = av_packet_alloc();
    if (!pkt)
        return;
    if (av_new_packet(pkt, int(cover.size())) == 0) {
        std::memcpy(pkt->data, cover.data(), cover.size());
        pkt->stream_index = streamIndex;
        pkt->flags |= AV_PKT_FLAG_KEY;
        pkt->pts = pkt->dts = 0;
        // Takes over the packet's data and leaves the packet blank, so the call below frees only
        // the shell.
        av_interleaved_write_frame(out, pkt);
    }
    av_packet_free(&pkt);
}

void applyTags(AVFormatContext *out, const ParamValues &p)
{
    for (const auto &t : p.tags) {
        if (t.first.empty())
            continue;
        // Empty values are passed by callers for every tag they know; they clear nothing.
        if (t.second.empty())
            continue;
        // Copies both strings. FFmpeg matches keys without regard to case, so of two tags that
        // differ only in case the later one remains.
        av_dict_set(&out->metadata, t.first.c_str(), t.second.c_str(), 0);
    }
}

// Start and end are in microseconds, as the time base says. An end is expected here, while
// vlParamsAddChapter stores a length, so the caller has to add the two. Empty or reversed ranges
// are dropped.
void addChapter(AVFormatContext *out, int id, int64_t start, int64_t end, const std::string &title)
{
    if (end <= start)
        return;
    // The output context frees its chapters with av_free, so new cannot be used here.
    auto *ch = static_cast<AVChapter *>(av_mallocz(sizeof(AVChapter)));
    if (!ch)
        return;
    ch->id = id;
    ch->time_base = AVRational{1, 1000000};
    ch->start = start;
    ch->end = end;
    av_dict_set(&ch->metadata, "title", title.c_str(), 0);
    // On failure this variant leaves the existing array intact and the new chapter with us, so it
    // is freed below.
    if (av_dynarray_add_nofree(&out->chapters, reinterpret_cast<int *>(&out->nb_chapters), ch) < 0) {
        av_dict_free(&ch->metadata);
        av_free(ch);
    }
}

// Sends one frame and writes each packet the encoder has ready. A null frame starts the final
// flush and must be sent once at the end, or the pictures and samples still held back are lost.
// One frame may yield no packet or several.
int encodeAndWrite(AVCodecContext *enc, AVFrame *frame, AVFormatContext *out, AVStream *st)
{
    int r = avcodec_send_frame(enc, frame);
    // AVERROR_EOF means that the flush has already begun; the remaining packets are still
    // collected.
    if (r < 0 && r != AVERROR_EOF)
        return r;
    AVPacket *pkt = av_packet_alloc();
    if (!pkt)
        return AVERROR(ENOMEM);
    int result = 0;
    while ((r = avcodec_receive_packet(enc, pkt)) >= 0) {
        // The muxer may have picked its own stream time base while writing the header. From 1/25
        // to 1/12800, for example, a pts of 3 becomes 1536.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        int w = av_interleaved_write_frame(out, pkt);
        if (w < 0) {
            result = w;
            break;
        }
    }
    av_packet_free(&pkt);
    return result;
}

// On success the caller owns *pb and must close it. An existing file is truncated.
int openFileForWriting(AVIOContext **pb, const std::string &path)
{
    AVDictionary *opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // The explicit prefix keeps a path with a colon, such as one that looks like a URL, from being
    // read as another protocol.
    const std::string url = "file:" + path;
    int r = avio_open2(pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &opts);
    // avio_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&opts);
    return r;
}

std::shared_ptr<Params> jobOwnParams(vl_handle h); // job.cpp

// Lets the setters below accept either the handle of a parameter set or one that jobOwnParams can
// resolve to a set. The shared_ptr keeps the set alive during an edit even if its handle is
// released meanwhile.
std::shared_ptr<Params> paramsOf(vl_handle h)
{
    if (auto p = Registry::instance().get<Params>(h, VL_KIND_PARAMS))
        return p;
    return jobOwnParams(h);
}

} // namespace vl

using namespace vl;

namespace {

// Does nothing when the handle gives no set, and the caller is not told. Look-ups of other objects
// are done before calling this, so the set's lock is not held during them.
template <class F>
void edit(vl_handle h, F f)
{
    if (auto p = paramsOf(h)) {
        std::lock_guard lk(p->lock);
        f(p->v);
    }
}

// Records a value under an entry number without acting on it. Entries are appended: a second call
// with the same number adds another pair and does not replace the first. Whole numbers beyond 2^53
// lose precision in the double.
void keep(vl_handle h, int entry, double value)
{
    edit(h, [&](ParamValues &v) { v.opaque.emplace_back(entry, value); });
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string.
std::string text(const char *s) { return s ? std::string(s) : std::string(); }

} // namespace

extern "C" {

VL_API vl_handle vlParamsCreate(void) { return Registry::instance().add(std::make_shared<Params>()); }
// Accepts only handles of the parameter kind, unlike the setters, which go through paramsOf.
VL_API void vlParamsRelease(vl_handle set) { Registry::instance().release(set, VL_KIND_PARAMS); }

VL_API void vlParamsSetVideoCodec(vl_handle s, int id) { edit(s, [&](ParamValues &v) { v.videoCodec = id; }); }
VL_API void vlParamsSetAudioCodec(vl_handle s, int id) { edit(s, [&](ParamValues &v) { v.audioCodec = id; }); }
VL_API void vlParamsSetAudioEncoderName(vl_handle s, const char *name)
{
    edit(s, [&](ParamValues &v) { v.audioEncoderName = text(name); });
}
VL_API void vlParamsSetProfileFamily(vl_handle s, int value) { edit(s, [&](ParamValues &v) { v.profileFamily = value; }); }
VL_API void vlParamsSetProfile(vl_handle s, int value) { edit(s, [&](ParamValues &v) { v.profile = value; }); }
VL_API void vlParamsSetSize(vl_handle s, int w, int h)
{
    edit(s, [&](ParamValues &v) {
        v.width = std::clamp(w, 0, kMaxDimension);
        v.height = std::clamp(h, 0, kMaxDimension);
    });
}
VL_API void vlParamsSetInputSize(vl_handle s, int w, int h)
{
    edit(s, [&](ParamValues &v) {
        v.inputWidth = std::clamp(w, 0, kMaxDimension);
        v.inputHeight = std::clamp(h, 0, kMaxDimension);
    });
}
VL_API void vlParamsSetFrameRate(vl_handle s, int num, int den)
{
    edit(s, [&](ParamValues &v) {
        if (num > 0 && den > 0) {
            // Reduces the fraction with both parts at most 1001000: 25000/1000 becomes 25/1, and
            // 30000/1001 stays as it is. A zero or negative part leaves the earlier rate in place.
            AVRational r = av_d2q(double(num) / den, 1001000);
            v.fpsNum = r.num;
            v.fpsDen = r.den;
        }
    });
}
VL_API void vlParamsSetVideoBitRate(vl_handle s, int bps) { edit(s, [&](ParamValues &v) { v.videoBitRate = std::max(0, bps); }); }
VL_API void vlParamsSetVideoQuality(vl_handle s, int q) { edit(s, [&](ParamValues &v) { v.videoQuality = q; }); }
VL_API void vlParamsSetAudioBitRate(vl_handle s, int bps) { edit(s, [&](ParamValues &v) { v.audioBitRate = std::max(0, bps); }); }
VL_API void vlParamsSetAudioQuality(vl_handle s, int q) { edit(s, [&](ParamValues &v) { v.audioQuality = q; }); }
// A zero or negative rate stores 44100, not "unset", so openAudioEncoder will then not follow the
// input rate. The channel setter below does the same with 2.
VL_API void vlParamsSetSampleRate(vl_handle s, int hz) { edit(s, [&](ParamValues &v) { v.sampleRate = hz > 0 ? std::min(hz, 384000) : 44100; }); }
VL_API void vlParamsSetChannels(vl_handle s, int n) { edit(s, [&](ParamValues &v) { v.channels = n > 0 ? std::min(n, 8) : 2; }); }
VL_API void vlParamsSetFormatOption(vl_handle s, int value) { keep(s, 1253, value); }
VL_API void vlParamsSetFormatOption2(vl_handle s, int value) { keep(s, 575, value); }
VL_API void vlParamsSetAudioOption(vl_handle s, int value) { keep(s, 175, value); }
VL_API void vlParamsSetAudioValue(vl_handle s, int64_t value) { keep(s, 1103, double(value)); }
// Empties the list and makes n null slots, so it must come before the items. Each item then takes
// two calls: with a count of 3, begin 2 followed by the item fills the last slot, while begin 3
// makes the item call do nothing.
VL_API void vlParamsSetVideoCount(vl_handle s, int n)
{
    edit(s, [&](ParamValues &v) { v.videoItems.assign(size_t(std::clamp(n, 0, 4096)), nullptr); });
}
VL_API void vlParamsSetAudioCount(vl_handle s, int n)
{
    edit(s, [&](ParamValues &v) { v.audioItems.assign(size_t(std::clamp(n, 0, 4096)), nullptr); });
}
VL_API void vlParamsBeginVideoItem(vl_handle s, int index) { edit(s, [&](ParamValues &v) { v.videoItem = index; }); }
VL_API void vlParamsSetVideoItem(vl_handle s, vl_handle object)
{
    edit(s, [&](ParamValues &v) {
        if (v.videoItem >= 0 && size_t(v.videoItem) < v.videoItems.size())
            v.videoItems[size_t(v.videoItem)] = object;
    });
}
VL_API void vlParamsBeginAudioItem(vl_handle s, int index) { edit(s, [&](ParamValues &v) { v.audioItem = index; }); }
VL_API void vlParamsSetAudioItem(vl_handle s, vl_handle object)
{
    edit(s, [&](ParamValues &v) {
        if (v.audioItem >= 0 && size_t(v.audioItem) < v.audioItems.size())
            v.audioItems[size_t(v.audioItem)] = object;
    });
}
VL_API void vlParamsSetRotation(vl_handle s, int degrees)
{
    // The remainder of a negative number is negative in C++, hence the second step: -90 becomes
    // 270, 450 becomes 90 and -360 becomes 0.
    edit(s, [&](ParamValues &v) { v.rotation = ((degrees % 360) + 360) % 360; });
}
VL_API void vlParamsSetFlip(vl_handle s, int flip) { edit(s, [&](ParamValues &v) { v.flip = flip; }); }
VL_API void vlParamsSetRect(vl_handle s, double x, double y, double w, double h)
{
    edit(s, [&](ParamValues &v) {
        // Fractions of the picture. std::clamp would let a NaN through, so non-finite values are
        // replaced first. The position has to be settled before the size, which is limited to the
        // space left: x 0.75 with w 0.5 gives w 0.25.
        x = std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0);
        y = std::clamp(std::isfinite(y) ? y : 0.0, 0.0, 1.0);
        w = std::clamp(std::isfinite(w) ? w : 1.0, 0.0, 1.0 - x);
        h = std::clamp(std::isfinite(h) ? h : 1.0, 0.0, 1.0 - y);
        v.rect[0] = x;
        v.rect[1] = y;
        v.rect[2] = w;
        v.rect[3] = h;
    });
}
VL_API void vlParamsSetBackground(vl_handle s, int on, uint32_t argb)
{
    edit(s, [&](ParamValues &v) {
        v.backgroundSwitch = on;
        v.background = argb;
    });
}
VL_API void vlParamsSetVolume(vl_handle s, int percent)
{
    edit(s, [&](ParamValues &v) {
        v.volume = std::clamp(percent, 0, 1000);
        v.levelsTouched = true;
    });
}
VL_API void vlParamsSetSpeed(vl_handle s, int percent)
{
    edit(s, [&](ParamValues &v) {
        // Zero or less keeps the earlier speed but still marks the levels as touched; 1000 is
        // stored as 400.
        if (percent > 0)
            v.speed = std::clamp(percent, 25, 400);
        v.levelsTouched = true;
    });
}
VL_API void vlParamsSetSpeedValue(vl_handle s, int percent)
{
    // The second speed entry repeats the value the first one gave.
    vlParamsSetSpeed(s, percent);
}
VL_API void vlParamsSetThirdLevel(vl_handle s, int percent)
{
    edit(s, [&](ParamValues &v) {
        v.level3 = percent;
        v.levelsTouched = true;
    });
}
VL_API void vlParamsSetLevelsDone(vl_handle s, int value) { keep(s, 1037, value); }
VL_API void vlParamsSetLevel1(vl_handle s, int value) { keep(s, 157, value); }
VL_API void vlParamsSetLevel2(vl_handle s, int value) { keep(s, 321, value); }
VL_API void vlParamsSetLevel3(vl_handle s, int value) { keep(s, 1086, value); }
VL_API void vlParamsSetLevel4(vl_handle s, int value) { keep(s, 1056, value); }
VL_API void vlParamsSetLevel5(vl_handle s, int value) { keep(s, 133, value); }
VL_API void vlParamsSetAudioPoints(vl_handle s, const void *first, const void *second, int count)
{
    edit(s, [&](ParamValues &v) {
        // The old points go first, so a refused call leaves none. Both arrays must hold count
        // elements of 8 bytes each.
        v.pointsA.clear();
        v.pointsB.clear();
        if (count <= 0 || count > 100000 || !first || !second)
            return;
        v.pointsA.resize(size_t(count));
        v.pointsB.resize(size_t(count));
        std::memcpy(v.pointsA.data(), first, size_t(count) * 8);
        std::memcpy(v.pointsB.data(), second, size_t(count) * 8);
    });
}
// Source block and text block: their meaning is the caller's; the values are kept.
VL_API void vlParamsSetSourceValue1(vl_handle s, int value) { keep(s, 849, value); }
VL_API void vlParamsSetSourceValue2(vl_handle s, int value) { keep(s, 586, value); }
VL_API void vlParamsSetSourceLast(vl_handle s, int value) { keep(s, 84, value); }
VL_API void vlParamsSetSourceCurrent(vl_handle s, int value) { keep(s, 367, value); }
// Only the fact that a path was given is recorded; the text is not kept. The family setter further
// down does likewise.
VL_API void vlParamsSetSourcePath(vl_handle s, const char *) { keep(s, 210, 1); }
VL_API void vlParamsSetTextValue1(vl_handle s, int value) { keep(s, 953, value); }
VL_API void vlParamsSetTextValues23(vl_handle s, int a, int b)
{
    // Both go under one entry number, so their order alone tells a from b.
    keep(s, 1106, a);
    keep(s, 1106, b);
}
VL_API void vlParamsSetTextValue4(vl_handle s, int64_t value) { keep(s, 874, double(value)); }
VL_API void vlParamsSetTextFamily(vl_handle s, const char *) { keep(s, 584, 1); }
// The offset keeps style entries clear of the fixed numbers used by the other setters, which are
// all below 10000: index 5 is stored as 10005.
VL_API void vlParamsSetTextStyle(vl_handle s, int index, int value) { keep(s, 10000 + index, value); }
VL_API void vlParamsSetTextStyle1(vl_handle s, int v) { vlParamsSetTextStyle(s, 1, v); }
VL_API void vlParamsSetTextStyle5(vl_handle s, int v) { vlParamsSetTextStyle(s, 5, v); }
VL_API void vlParamsSetTextStyle6(vl_handle s, int v) { vlParamsSetTextStyle(s, 6, v); }
VL_API void vlParamsSetTextStyle7(vl_handle s, int v) { vlParamsSetTextStyle(s, 7, v); }
VL_API void vlParamsSetTextStyle8(vl_handle s, int v) { vlParamsSetTextStyle(s, 8, v); }
VL_API void vlParamsSetTextStyle9(vl_handle s, int v) { vlParamsSetTextStyle(s, 9, v); }
VL_API void vlParamsSetTextStyle10(vl_handle s, int v) { vlParamsSetTextStyle(s, 10, v); }
VL_API void vlParamsSetTextStyle11(vl_handle s, int v) { vlParamsSetTextStyle(s, 11, v); }
VL_API void vlParamsSetTextStyle12(vl_handle s, double v) { keep(s, 326, v); }
VL_API void vlParamsSetTextStyle13(vl_handle s, double v) { keep(s, 22, v); }
// Text watermark.
VL_API void vlParamsSetMarkText(vl_handle s, const char *t) { edit(s, [&](ParamValues &v) { v.markText = text(t); }); }
VL_API void vlParamsSetMarkAlpha(vl_handle s, int a) { edit(s, [&](ParamValues &v) { v.markAlpha = std::clamp(a, 0, 255); }); }
VL_API void vlParamsSetMarkScale(vl_handle s, int sx, int sy)
{
    edit(s, [&](ParamValues &v) {
        v.markScaleX = std::clamp(sx, 1, 1000);
        v.markScaleY = std::clamp(sy, 1, 1000);
    });
}
VL_API void vlParamsSetMarkPosition(vl_handle s, double x, double y)
{
    edit(s, [&](ParamValues &v) {
        // The position is a fraction from 0 to 1, and NaN or infinity falls back to 0.
        v.markX = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0;
        v.markY = std::isfinite(y) ? std::clamp(y, 0.0, 1.0) : 0.0;
    });
}
VL_API void vlParamsSetMarkFlag(vl_handle s, int value) { keep(s, 50, value); }
VL_API void vlParamsSetMarkFont(vl_handle s, const char *family) { edit(s, [&](ParamValues &v) { v.markFont = text(family); }); }
VL_API void vlParamsSetMarkFontSize(vl_handle s, int size) { edit(s, [&](ParamValues &v) { v.markFontSize = std::clamp(size, 4, 512); }); }
VL_API void vlParamsSetMarkColor(vl_handle s, uint32_t argb) { edit(s, [&](ParamValues &v) { v.markColor = argb; }); }
VL_API void vlParamsSetMarkValue(vl_handle s, int entry, double value) { keep(s, entry, value); }
VL_API void vlParamsSetMarkWeight(vl_handle s, double weight) { keep(s, 142, weight); }
// Image watermark.
VL_API void vlParamsSetImagePath(vl_handle s, const char *path) { edit(s, [&](ParamValues &v) { v.imagePath = text(path); }); }
VL_API void vlParamsSetImageOn(vl_handle s, int on) { edit(s, [&](ParamValues &v) { v.imageOn = on; }); }
VL_API void vlParamsSetImageAngle(vl_handle s, int angle) { edit(s, [&](ParamValues &v) { v.imageAngle = angle; }); }
VL_API void vlParamsSetImageAlpha(vl_handle s, int a) { edit(s, [&](ParamValues &v) { v.imageAlpha = std::clamp(a, 0, 255); }); }
VL_API void vlParamsSetImageScale(vl_handle s, int sx, int sy)
{
    edit(s, [&](ParamValues &v) {
        v.imageScaleX = std::clamp(sx, 1, 1000);
        v.imageScaleY = std::clamp(sy, 1, 1000);
    });
}
VL_API void vlParamsSetImagePosition(vl_handle s, double x, double y)
{
    edit(s, [&](ParamValues &v) {
        v.imageX = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0;
        v.imageY = std::isfinite(y) ? std::clamp(y, 0.0, 1.0) : 0.0;
    });
}
// Tags, cover and chapters.
VL_API void vlParamsSetTag(vl_handle s, const char *key, const void *value)
{
    if (!key)
        return;
    if (std::strcmp(key, "cover_image") == 0) {
        auto img = Registry::instance().get<CoverImage>(reinterpret_cast<vl_handle>(const_cast<void *>(value)),
                                                        VL_KIND_IMAGE);
        edit(s, [&](ParamValues &v) {
            if (img)
                v.cover = img->bytes;
            else
                v.cover.clear();
        });
        return;
    }
    std::string val = value ? std::string(static_cast<const char *>(value)) : std::string();
    edit(s, [&](ParamValues &v) {
        // A known key keeps its place and gets the new value. Setting an empty string withdraws a
        // tag in effect, since applyTags skips empty values.
        for (auto &t : v.tags)
            if (t.first == key) {
                t.second = val;
                return;
            }
        v.tags.emplace_back(key, val);
    });
}
VL_API void vlParamsAddChapter(vl_handle s, int64_t start, int64_t length, const char *title)
{
    if (start < 0 || length <= 0)
        return;
    edit(s, [&](ParamValues &v) {
        // Further marks are silently ignored once 10000 are stored.
        if (v.chapters.size() < 10000)
            v.chapters.push_back(ChapterMark{start, length, text(title)});
    });
}
// Recorder extras.
VL_API void vlParamsSetCameraMask(vl_handle s, vl_handle imageStream)
{
    // The stream is read completely before the set is locked. An empty stream, one over 64 MiB or
    // a short read leaves the earlier mask untouched.
    auto st = Registry::instance().get<Stream>(imageStream, VL_KIND_STREAM);
    if (!st)
        return;
    int64_t n = st->size();
    if (n <= 0 || n > (64 << 20))
        return;
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (st->readAt(0, bytes.data(), n) != n)
        return;
    edit(s, [&](ParamValues &v) { v.cameraMask = std::move(bytes); });
}
VL_API void vlParamsSetCameraMaskValue(vl_handle s, double value) { keep(s, 216, value); }
VL_API void vlParamsSetMixMicrophone(vl_handle s, int on) { edit(s, [&](ParamValues &v) { v.mixMicrophone = on; }); }
// Stores the bare handle without a reference, so the source must stay alive as long as the set may
// be used.
VL_API void vlParamsSetMicrophoneSource(vl_handle s, vl_handle source) { edit(s, [&](ParamValues &v) { v.microphone = source; }); }

// Returns a handle with one reference, to be dropped with vlImageRelease, or null on failure. The
// picture kind is not checked here; addCoverStream recognises it later from the first bytes.
VL_API vl_handle vlImageCreate(const void *data, int64_t lengthOrKind)
{
    if (!data)
        return nullptr;
    auto img = std::make_shared<CoverImage>();
    // Two caller forms: (encoded bytes, byte count) and (path of a picture file, picture kind). A
    // picture file is never shorter than 64 bytes, so a small second value names a kind.
    if (lengthOrKind >= 64) {
        if (lengthOrKind > (64 << 20))
            return nullptr;
        // The bytes are copied, so the caller's buffer is free again on return.
        auto *p = static_cast<const uint8_t *>(data);
        img->bytes.assign(p, p + lengthOrKind);
    } else {
        std::ifstream in(static_cast<const char *>(data), std::ios::binary);
        if (!in)
            return nullptr;
        in.seekg(0, std::ios::end);
        std::streamoff n = in.tellg();
        // A failed tellg gives -1 and is caught here too. The lower limit of 8 matches the one in
        // addCoverStream.
        if (n < 8 || n > (64 << 20))
            return nullptr;
        in.seekg(0);
        img->bytes.resize(size_t(n));
        in.read(reinterpret_cast<char *>(img->bytes.data()), n);
        // A short read sets the stream's fail state, so a file that shrank meanwhile gives null
        // and not a partly filled picture.
        if (!in)
            return nullptr;
    }
    return Registry::instance().add(img);
}
VL_API void vlImageRelease(vl_handle image) { Registry::instance().release(image, VL_KIND_IMAGE); }

} // extern "C"
