// Parameter sets and the encoder / muxer helpers shared by conversion jobs and the recorder.
#pragma once

#include "platform/vidloom/core.h"

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vl {

struct ChapterMark {
    int64_t start = 0;
    int64_t length = 0;
    std::string title;
};

// Everything a parameter set carries. Plain values; copied into a job when it opens.
struct ParamValues {
    int videoCodec = 0; // engine id; 0 = the container's own choice, -1 = no picture
    int audioCodec = 0; // engine id; 0 = the container's own choice, -1 = no sound
    std::string audioEncoderName;
    int profileFamily = 0;
    int profile = -99;
    int width = 0, height = 0;
    int inputWidth = 0, inputHeight = 0;
    int fpsNum = 0, fpsDen = 0;
    int64_t videoBitRate = 0;
    int videoQuality = 0;
    int64_t audioBitRate = 0;
    int audioQuality = 0;
    int sampleRate = 0;
    int channels = 0;
    // picture placement
    int rotation = 0;
    int flip = 0;
    double rect[4] = {0, 0, 1, 1};
    int backgroundSwitch = 0;
    uint32_t background = 0xff000000u;
    // text watermark
    std::string markText, markFont;
    int markAlpha = 255, markScaleX = 100, markScaleY = 100, markFontSize = 28;
    double markX = 0, markY = 0;
    uint32_t markColor = 0xffffffffu;
    // image watermark
    std::string imagePath;
    int imageOn = 0, imageAlpha = 255, imageScaleX = 100, imageScaleY = 100, imageAngle = 0;
    double imageX = 0, imageY = 0;
    // levels
    int volume = 100;
    int speed = 100;
    int level3 = 100;
    std::vector<uint64_t> pointsA, pointsB; // the audio point arrays, kept as given
    // tags, cover, chapters
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<uint8_t> cover;
    std::vector<ChapterMark> chapters;
    // composition items
    std::vector<vl_handle> videoItems, audioItems;
    int videoItem = -1, audioItem = -1;
    // recorder
    std::vector<uint8_t> cameraMask; // encoded picture whose opaque pixels cover the camera picture
    int mixMicrophone = 0;
    vl_handle microphone = nullptr;
    // values whose inner meaning callers leave open: kept by entry number
    std::vector<std::pair<int, double>> opaque;

    bool levelsTouched = false;
};

class Params : public Object {
public:
    Params() : Object(VL_KIND_PARAMS) {}
    std::mutex lock;
    ParamValues v;
};

// Image object of the "cover_image" tag.
class CoverImage : public Object {
public:
    CoverImage() : Object(VL_KIND_IMAGE) {}
    std::vector<uint8_t> bytes;
};

// The output container for a format name (or, failing that, the output file's extension).
// Sets dump when the name asks for the frame dump.
const AVOutputFormat *outputFormatFor(const char *formatName, const std::string &outputPath, bool *dump);

// Encoder choice for an engine codec id in a container: null when the container cannot take it.
const AVCodec *videoEncoderFor(const ParamValues &p, const AVOutputFormat *of);
const AVCodec *audioEncoderFor(const ParamValues &p, const AVOutputFormat *of);

struct VideoSetup {
    int width = 0, height = 0;
    AVRational rate{25, 1};
    bool intraOnly = false;
    bool realtime = false;
    int threads = 0;
};
AVCodecContext *openVideoEncoder(const AVCodec *codec, const ParamValues &p, const VideoSetup &s,
                                 const AVOutputFormat *of);
AVCodecContext *openAudioEncoder(const AVCodec *codec, const ParamValues &p, int inputRate, int inputChannels,
                                 const AVOutputFormat *of);

// Adds the cover as an attached picture stream when the container keeps one; returns its index or -1.
int addCoverStream(AVFormatContext *out, const std::vector<uint8_t> &cover);
void writeCoverPacket(AVFormatContext *out, int streamIndex, const std::vector<uint8_t> &cover);
void applyTags(AVFormatContext *out, const ParamValues &p);
void addChapter(AVFormatContext *out, int id, int64_t start, int64_t end, const std::string &title);

// Sends a frame (null = flush) to an encoder and writes every packet it gives.
int encodeAndWrite(AVCodecContext *enc, AVFrame *frame, AVFormatContext *out, AVStream *st);

std::shared_ptr<Params> paramsOf(vl_handle h);

// Opens a local file for writing. Only the file protocol: a caller's path that looks like a URL
// ("tcp:...", "pipe:...") names a file, never a connection.
int openFileForWriting(AVIOContext **pb, const std::string &path); // a PARAMS handle, or the own set of a JOB handle

} // namespace vl
