// Demuxing, decoding and picture conversion shared by infos, readers and (later) players.
#pragma once

#include "platform/vidloom/stream.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vl {

// A format context over a stream, probed and with its main streams chosen.
class Demuxer {
public:
    // Null for unreadable data, media without picture or sound, or absurd picture sizes.
    // cancel (may be null) and the engine's abort flag make a waiting open give up.
    static std::unique_ptr<Demuxer> open(std::shared_ptr<Stream> stream, const std::atomic<bool> *cancel);
    ~Demuxer();

    // Back to the key frame at or before t (µs from the media start); false when the format can't.
    bool seek(int64_t t_us);
    int64_t toMicros(int64_t ts, int streamIndex) const; // relative to the media start
    int64_t durationUs() const;
    AVStream *videoStream() const { return video >= 0 ? fmt->streams[video] : nullptr; }
    AVStream *audioStream() const { return audio >= 0 ? fmt->streams[audio] : nullptr; }
    bool videoIsCover() const;

    AVFormatContext *fmt = nullptr;
    std::unique_ptr<StreamIO> io;
    std::shared_ptr<Stream> stream;
    int video = -1;
    int audio = -1;
    int64_t startUs = 0;
    std::string docType; // Matroska document type ("matroska", "webm")
    const std::atomic<bool> *cancel = nullptr;
    bool opening = false;
    bool touched = false; // packets were read since the open
};

class Decoder {
public:
    static std::unique_ptr<Decoder> open(const AVStream *st, int threads);
    ~Decoder();
    AVCodecContext *ctx = nullptr;
};

// Decodes the picture shown at t (the last frame that starts at or before t; the first one when
// none does). Null when nothing decodes. dec is created on first use and kept by the caller.
AVFrame *decodePictureAt(Demuxer &d, std::unique_ptr<Decoder> &dec, int64_t t_us);

// Converts a decoded picture into packed 32-bit B, G, R, A rows of width * 4 bytes.
bool convertToBGRA(const AVFrame *src, int width, int height, std::vector<uint8_t> &out);
// Converts into an engine-owned AVFrame of the given FFmpeg format at the given size.
AVFrame *convertPicture(const AVFrame *src, int width, int height, AVPixelFormat format);

// Picture taken out of an info or a player (entries 165, 312).
class Picture : public Object {
public:
    Picture() : Object(VL_KIND_PICTURE) {}
    std::vector<uint8_t> data;
    int width = 0;
    int height = 0;
    bool encoded = false;
    uintptr_t owner = 0;
};

// The turn that shows a stream's pictures upright, from its display matrix: rotation clockwise in
// degrees (0, 90, 180, 270), applied after a left-right mirror when mirror is 1. Both 0 without one.
void displayTurn(const AVStream *st, int &rotation, int &mirror);
// Packed 32-bit pixels (w x h) mirrored left-right first when asked, then turned clockwise by
// rotation (0, 90, 180, 270) into dst, which is h x w for a quarter turn.
void turnPixels(const uint8_t *src, int srcStride, int w, int h, int rotation, int mirror, uint8_t *dst,
                int dstStride);

// Builds a picture: raw rows bottom-up (encoded false) or PNG bytes, turned by rotation / mirror.
std::shared_ptr<Picture> makePicture(const AVFrame *src, int width, int height, bool encoded, int rotation,
                                     int mirror);

} // namespace vl
