/*
 * Maps codec ids, pixel formats and sample formats between engine numbers and FFmpeg enums by
 * scanning three constant tables from the top. Each table serves both directions, so one new row
 * extends both functions that read it. The first matching row wins, and a value without a row
 * yields a sentinel instead of an error. The tables never change, so calls need no lock or set-up.
 */
#include "platform/vidloom/tables.h"

#include "platform/vidloom/vidloom.h"

#include <iterator>

namespace vl {
namespace {

struct CodecPair {
    int engine;
    AVCodecID av;
};

// The callers' video ids predate today's list (mostly one above it); audio ids equal today's,
// except that "wma3" has always meant WMA lossless. Several engine ids may name one codec; the
// first row of a codec is the one reported back.
constexpr CodecPair kCodecs[] = {
    {VL_CODEC_MPEG1, AV_CODEC_ID_MPEG1VIDEO},
    {VL_CODEC_MPEG2, AV_CODEC_ID_MPEG2VIDEO},
    {VL_CODEC_H263, AV_CODEC_ID_H263},
    {VL_CODEC_MJPEG, AV_CODEC_ID_MJPEG},
    {VL_CODEC_MPEG4, AV_CODEC_ID_MPEG4},
    {VL_CODEC_XVID, AV_CODEC_ID_MPEG4},
    {VL_CODEC_DIVX, AV_CODEC_ID_MPEG4},
    {VL_CODEC_MSMPEG4V3, AV_CODEC_ID_MSMPEG4V3},
    {VL_CODEC_WMV1, AV_CODEC_ID_WMV1},
    {VL_CODEC_WMV2, AV_CODEC_ID_WMV2},
    {VL_CODEC_FLV1, AV_CODEC_ID_FLV1},
    {VL_CODEC_DV, AV_CODEC_ID_DVVIDEO},
    {VL_CODEC_H264, AV_CODEC_ID_H264},
    {VL_CODEC_THEORA, AV_CODEC_ID_THEORA},
    {VL_CODEC_VC1, AV_CODEC_ID_VC1},
    {VL_CODEC_WMV3, AV_CODEC_ID_WMV3},
    {VL_CODEC_VP8, AV_CODEC_ID_VP8},
    {VL_CODEC_VP9, AV_CODEC_ID_VP9},
    {VL_CODEC_H265, AV_CODEC_ID_HEVC},
    {VL_CODEC_PCM_S16LE, AV_CODEC_ID_PCM_S16LE},
    {VL_CODEC_PCM_S16BE, AV_CODEC_ID_PCM_S16BE},
    {VL_CODEC_PCM_S24LE, AV_CODEC_ID_PCM_S24LE},
    {VL_CODEC_ADPCM_IMA_QT, AV_CODEC_ID_ADPCM_IMA_QT},
    {VL_CODEC_ADPCM_SWF, AV_CODEC_ID_ADPCM_SWF},
    {VL_CODEC_AMR_NB, AV_CODEC_ID_AMR_NB},
    {VL_CODEC_MP2, AV_CODEC_ID_MP2},
    {VL_CODEC_MP3, AV_CODEC_ID_MP3},
    {VL_CODEC_AAC, AV_CODEC_ID_AAC},
    {VL_CODEC_AC3, AV_CODEC_ID_AC3},
    {VL_CODEC_VORBIS, AV_CODEC_ID_VORBIS},
    {VL_CODEC_WMAV1, AV_CODEC_ID_WMAV1},
    {VL_CODEC_WMAV2, AV_CODEC_ID_WMAV2},
    {VL_CODEC_FLAC, AV_CODEC_ID_FLAC},
    {VL_CODEC_ALAC, AV_CODEC_ID_ALAC},
    {VL_CODEC_WMA3, AV_CODEC_ID_WMALOSSLESS},
};

struct PixelPair {
    int engine;
    AVPixelFormat av;
};

// FFmpeg names packed formats by byte order, so the engine's RGB32, stored as B, G, R, A, pairs
// with BGRA; pairing it with RGBA would swap red and blue.
constexpr PixelPair kPixels[] = {
    {VL_PIX_YUV420P, AV_PIX_FMT_YUV420P},
    {VL_PIX_PAL8, AV_PIX_FMT_PAL8},
    {VL_PIX_RGB32, AV_PIX_FMT_BGRA},
    {VL_PIX_YUVA420P, AV_PIX_FMT_YUVA420P},
    {VL_PIX_GBRAP, AV_PIX_FMT_GBRAP},
};

struct SamplePair {
    int engine;
    AVSampleFormat av;
};

// FFmpeg gives planar samples separate enum values, and none has a row here: AV_SAMPLE_FMT_FLTP
// yields -1, not VL_SAMPLE_FLOAT.
constexpr SamplePair kSamples[] = {
    {VL_SAMPLE_U8, AV_SAMPLE_FMT_U8},
    {VL_SAMPLE_S16, AV_SAMPLE_FMT_S16},
    {VL_SAMPLE_S32, AV_SAMPLE_FMT_S32},
    {VL_SAMPLE_FLOAT, AV_SAMPLE_FMT_FLT},
    {VL_SAMPLE_DOUBLE, AV_SAMPLE_FMT_DBL},
};

} // namespace

AVCodecID codecFromEngine(int engineId)
{
    for (const auto &p : kCodecs)
        if (p.engine == engineId)
            return p.av;
    return AV_CODEC_ID_NONE;
}

// Row order decides the answer for shared codecs: AV_CODEC_ID_MPEG4 gives 13 (VL_CODEC_MPEG4), so
// an XVID or DIVX id does not survive a round trip.
int codecToEngine(AVCodecID id)
{
    for (const auto &p : kCodecs)
        if (p.av == id)
            return p.engine;
    // No row uses engine id 0, so it can stand for "no number".
    return 0;
}

AVPixelFormat pixelFormatFromEngine(int engineFormat)
{
    for (const auto &p : kPixels)
        if (p.engine == engineFormat)
            return p.av;
    return AV_PIX_FMT_NONE;
}

int pixelFormatToEngine(AVPixelFormat f)
{
    for (const auto &p : kPixels)
        if (p.av == f)
            return p.engine;
    // Zero would be ambiguous here, because it is VL_PIX_YUV420P.
    return -1;
}

AVSampleFormat sampleFormatFromEngine(int engineFormat)
{
    for (const auto &p : kSamples)
        if (p.engine == engineFormat)
            return p.av;
    return AV_SAMPLE_FMT_NONE;
}

int sampleFormatToEngine(AVSampleFormat f)
{
    for (const auto &p : kSamples)
        if (p.av == f)
            return p.engine;
    // Likewise -1, since 0 is VL_SAMPLE_U8.
    return -1;
}

} // namespace vl
