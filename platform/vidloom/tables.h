// Translation between the engine's own numbering and FFmpeg's (explicit tables, never casts).
#pragma once

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace vl {

AVCodecID codecFromEngine(int engineId);          // AV_CODEC_ID_NONE when unknown
int codecToEngine(AVCodecID id);                  // 0 when the engine has no number for it
AVPixelFormat pixelFormatFromEngine(int engineFormat); // AV_PIX_FMT_NONE when unknown
int pixelFormatToEngine(AVPixelFormat f);         // -1 when the engine has no number for it
AVSampleFormat sampleFormatFromEngine(int engineFormat);
int sampleFormatToEngine(AVSampleFormat f);       // packed formats only; -1 otherwise

} // namespace vl
