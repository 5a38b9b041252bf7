// Frame objects (pictures and sound) and the analysis blocks made from them.
#pragma once

#include "platform/vidloom/core.h"

#include <vector>

struct AVFrame;

namespace vl {

class Frame : public Object {
public:
    Frame() : Object(VL_KIND_FRAME) {}
    ~Frame() override;
    void onLastRelease() override;

    // Takes ownership of a decoded or converted picture and points the planes at it.
    void adoptPicture(AVFrame *picture, int enginePixelFormat);
    // Takes packed samples into engine-owned memory.
    void adoptSamples(std::vector<uint8_t> bytes, int sampleFormat, int channels, int rate, int count);
    bool isSound() const { return sampleFormat >= 0; }

    std::mutex lock;
    int width = 0;
    int height = 0;
    int pixelFormat = -1;
    int colorSpace = 0;
    const uint8_t *plane[4] = {};
    int stride[4] = {};

    int sampleFormat = -1;
    int sampleRate = 0;
    int channels = 0;
    int64_t channelMask = 0;
    const uint8_t *samples = nullptr;
    int sampleCount = 0;

    int64_t time = VL_TIME_UNKNOWN;
    int64_t duration = 0;

    std::vector<vl_handle> blocks; // blocks made from this frame, dropped with it

private:
    AVFrame *m_owned = nullptr;
    std::vector<uint8_t> m_ownedSamples;
    std::vector<uint32_t> m_palette;
};

// Analysis / level / sound block. The handle is the address of `memory`, whose layout callers read.
class Block : public Object {
public:
    Block() : Object(VL_KIND_BLOCK) {}
    std::vector<uint32_t> memory; // 32-bit units keep the header aligned
    int count = 0;                // values (per channel for sound blocks)
    int channels = 1;
    intptr_t dataOffset = 4;
    uintptr_t owner = 0;
};

// A player sound block (entry 830) of packed samples: rate figure at byte 24, byte count at 40,
// magnitudes from byte 44.
std::shared_ptr<Block> makePlayerSoundBlock(const uint8_t *samples, int sampleFormat, int channels, int count,
                                            int rate);

// Registers a block; the handle is its memory address.
vl_handle addBlock(std::shared_ptr<Block> block);

// Sample s (interleaved index) of packed data as a full-scale value in [-1, 1].
double sampleValue(const uint8_t *data, int sampleFormat, int64_t index);
int bytesPerSample(int sampleFormat);

} // namespace vl
