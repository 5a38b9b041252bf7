/*
 * Holds picture and sound data behind frame handles and reduces sound to blocks of unsigned 16-bit
 * levels. Data enters a frame either as pointers borrowed from the caller, through the attach
 * calls, or as storage the frame takes over, through the adopt methods. Setters and getters go
 * through writeFrame and readFrame, which run a small function under the frame's lock. The
 * analysis calls hold that lock for their whole loop, decode through sampleValue, register the
 * result with addBlock and note its handle in the frame, so that the frame's last release can drop
 * it.
 */
#include "platform/vidloom/frame.h"

#include "platform/vidloom/tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

namespace vl {

Frame::~Frame()
{
    av_frame_free(&m_owned);
}

// The list is swapped out under the lock and the handles are dropped after it is let go, so the
// registry is not entered here with the frame locked.
void Frame::onLastRelease()
{
    std::vector<vl_handle> gone;
    {
        std::lock_guard lk(lock);
        gone.swap(blocks);
    }
    for (vl_handle b : gone)
        Registry::instance().drop(b);
}

// Takes ownership of the picture, which must not be null or the one already held, since the old
// one is freed first. The planes point into the picture and live only as long as it does. No lock
// is taken here, so a caller sharing the frame must hold it.
void Frame::adoptPicture(AVFrame *picture, int enginePixelFormat)
{
    av_frame_free(&m_owned);
    m_owned = picture;
    width = picture->width;
    height = picture->height;
    pixelFormat = enginePixelFormat;
    for (int i = 0; i < 4; ++i) {
        plane[i] = picture->data[i];
        stride[i] = picture->linesize[i];
    }
    if (enginePixelFormat == VL_PIX_PAL8 && !plane[1]) {
        // Grey pictures carry a grey palette so that index and palette agree.
        m_palette.resize(256);
        // Index 128 gives 0xFF808080: full alpha and the index repeated in the three colour bytes.
        for (uint32_t i = 0; i < 256; ++i)
            m_palette[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
        plane[1] = reinterpret_cast<const uint8_t *>(m_palette.data());
        stride[1] = 256 * 4;
    }
}

// Count is per channel, with the channels interleaved, so bytes must hold count times channels
// values. The pointer is read after the move, so it leads into the frame's own storage.
void Frame::adoptSamples(std::vector<uint8_t> bytes, int format, int channelCount, int rate, int count)
{
    m_ownedSamples = std::move(bytes);
    sampleFormat = format;
    channels = channelCount;
    sampleRate = rate;
    sampleCount = count;
    samples = m_ownedSamples.data();
    plane[0] = samples;
    stride[0] = int(m_ownedSamples.size());
}

// The address of the block's data serves as its registry key, so the memory must have its final
// size before this call. The key is read first because the move leaves the pointer empty.
vl_handle addBlock(std::shared_ptr<Block> block)
{
    auto key = reinterpret_cast<uintptr_t>(block->memory.data());
    return Registry::instance().add(std::move(block), key);
}

// Stores one value per sample position, the loudest channel's magnitude, behind a 44-byte header.
// The block is returned unregistered; bad input or an unknown format gives null.
std::shared_ptr<Block> makePlayerSoundBlock(const uint8_t *samples, int sampleFormat, int channels, int count,
                                            int rate)
{
    if (!samples || channels <= 0 || count <= 0 || !bytesPerSample(sampleFormat))
        return nullptr;
    constexpr size_t kHeader = 44;
    auto block = std::make_shared<Block>();
    block->count = count;
    block->channels = 1;
    block->dataOffset = kHeader;
    // Rounds up to whole 32-bit words: 3 values need 44 + 6 = 50 bytes, and 53 / 4 gives 13 words,
    // or 52 bytes. Header bytes not written below stay zero.
    block->memory.assign((kHeader + size_t(count) * 2 + 3) / 4, 0);
    auto *bytes = reinterpret_cast<uint8_t *>(block->memory.data());
    const uint32_t figure = uint32_t(std::max(rate, 0)) * 2;
    const uint32_t byteCount = uint32_t(count) * 2;
    std::memcpy(bytes + 24, &figure, 4);
    std::memcpy(bytes + 40, &byteCount, 4);
    auto *values = reinterpret_cast<uint16_t *>(bytes + kHeader);
    for (int i = 0; i < count; ++i) {
        double peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(sampleValue(samples, sampleFormat, int64_t(i) * channels + c)));
        values[i] = uint16_t(std::lround(std::min(peak, 1.0) * 65535.0));
    }
    return block;
}

// Zero marks an unknown format, and callers use it as their test for whether samples can be
// decoded.
int bytesPerSample(int sampleFormat)
{
    switch (sampleFormat) {
    case VL_SAMPLE_U8: return 1;
    case VL_SAMPLE_S16: return 2;
    case VL_SAMPLE_S32:
    case VL_SAMPLE_FLOAT: return 4;
    case VL_SAMPLE_DOUBLE: return 8;
    default: return 0;
    }
}

// The index counts single values across interleaved channels, not sample positions. Results stay
// within -1 to 1; for 16-bit input -32768 gives exactly -1 and 32767 falls just short of 1. The
// copies through memcpy allow for unaligned data.
double sampleValue(const uint8_t *data, int sampleFormat, int64_t index)
{
    switch (sampleFormat) {
    case VL_SAMPLE_U8: return (int(data[index]) - 128) / 128.0;
    case VL_SAMPLE_S16: {
        int16_t v;
        std::memcpy(&v, data + index * 2, 2);
        return v / 32768.0;
    }
    case VL_SAMPLE_S32: {
        int32_t v;
        std::memcpy(&v, data + index * 4, 4);
        return v / 2147483648.0;
    }
    case VL_SAMPLE_FLOAT: {
        float v;
        std::memcpy(&v, data + index * 4, 4);
        // Clamp would let NaN through and spoil the later rounding to an integer, so non-finite
        // values count as silence.
        return std::isfinite(v) ? std::clamp(double(v), -1.0, 1.0) : 0.0;
    }
    case VL_SAMPLE_DOUBLE: {
        double v;
        std::memcpy(&v, data + index * 8, 8);
        return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0;
    }
    default: return 0.0;
    }
}

} // namespace vl

using namespace vl;

namespace {

// For calls that need the frame locked across a whole loop; the shared pointer keeps the frame
// alive meanwhile.
std::shared_ptr<Frame> frameOf(vl_handle h)
{
    return Registry::instance().get<Frame>(h, VL_KIND_FRAME);
}

// Reads one value under the frame's lock (a capture thread may be filling it).
template <class R, class F>
R readFrame(vl_handle h, R def, F fn)
{
    return withLocked<Frame>(h, VL_KIND_FRAME, def, fn);
}

// Changes the frame under its lock; nothing for a handle that is no frame.
template <class F>
void writeFrame(vl_handle h, F fn)
{
    withLocked<Frame>(h, VL_KIND_FRAME, 0, [&](Frame &f) {
        fn(f);
        return 0;
    });
}

// Saturates instead of wrapping: 0.5 gives 32768, and 1.6 gives 65535.
uint16_t toU16(double v)
{
    return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}

} // namespace

extern "C" {

VL_API vl_handle vlFrameCreate(void)
{
    return Registry::instance().add(std::make_shared<Frame>());
}

VL_API int vlFrameRelease(vl_handle frame)
{
    return Registry::instance().release(frame, VL_KIND_FRAME) ? 1 : 0;
}

VL_API void vlFrameSetSize(vl_handle frame, int width, int height)
{
    writeFrame(frame, [&](Frame &f) {
        f.width = std::clamp(width, 0, kMaxDimension);
        f.height = std::clamp(height, 0, kMaxDimension);
    });
}

// A format with no library equivalent is stored as -1, the same answer vlFramePixelFormat gives
// for a handle that is no frame.
VL_API void vlFrameSetPixelFormat(vl_handle frame, int pixelFormat)
{
    writeFrame(frame, [&](Frame &f) {
        f.pixelFormat = pixelFormatFromEngine(pixelFormat) != AV_PIX_FMT_NONE ? pixelFormat : -1;
    });
}

VL_API void vlFrameSetColorSpace(vl_handle frame, int code)
{
    writeFrame(frame, [&](Frame &f) { f.colorSpace = code; });
}

// Only the pointer is kept, so the caller's memory must outlive its use through the frame. Null
// data clears the plane and its stride.
VL_API void vlFrameAttachPlane(vl_handle frame, int plane, const void *data, int stride)
{
    if (plane < 0 || plane > 3)
        return;
    writeFrame(frame, [&](Frame &f) {
        f.plane[plane] = static_cast<const uint8_t *>(data);
        f.stride[plane] = data ? stride : 0;
    });
}

VL_API void vlFrameSetTime(vl_handle frame, int64_t t_us)
{
    writeFrame(frame, [&](Frame &f) { f.time = t_us; });
}

VL_API void vlFrameSetSampleFormat(vl_handle frame, int sampleFormat)
{
    writeFrame(frame, [&](Frame &f) { f.sampleFormat = bytesPerSample(sampleFormat) ? sampleFormat : -1; });
}

VL_API void vlFrameSetSampleRate(vl_handle frame, int rate_hz)
{
    writeFrame(frame, [&](Frame &f) { f.sampleRate = std::max(rate_hz, 0); });
}

VL_API void vlFrameSetChannels(vl_handle frame, int channels)
{
    writeFrame(frame, [&](Frame &f) { f.channels = std::clamp(channels, 0, 64); });
}

VL_API void vlFrameSetChannelMask(vl_handle frame, int64_t mask)
{
    writeFrame(frame, [&](Frame &f) { f.channelMask = mask; });
}

// Borrows the samples without copying; count is per channel. Format, rate and channels may be set
// before or after, as they are checked only when the samples are analysed.
VL_API void vlFrameAttachSamples(vl_handle frame, const void *data, int count)
{
    writeFrame(frame, [&](Frame &f) {
        f.samples = static_cast<const uint8_t *>(data);
        f.sampleCount = data ? std::max(count, 0) : 0;
        f.plane[0] = f.samples;
    });
}

VL_API int vlFrameWidth(vl_handle frame)
{
    return readFrame(frame, 0, [](const Frame &f) { return f.width; });
}

VL_API int vlFrameHeight(vl_handle frame)
{
    return readFrame(frame, 0, [](const Frame &f) { return f.height; });
}

VL_API int vlFramePixelFormat(vl_handle frame)
{
    return readFrame(frame, -1, [](const Frame &f) { return f.pixelFormat; });
}

// The lock covers only reading the pointer. With an adopted picture it goes stale once the frame
// adopts another or is destroyed.
VL_API const void *vlFramePlaneData(vl_handle frame, int plane)
{
    if (plane < 0 || plane > 3)
        return nullptr;
    return readFrame(frame, static_cast<const void *>(nullptr), [&](const Frame &f) -> const void * {
        return f.plane[plane];
    });
}

VL_API int vlFramePlaneStride(vl_handle frame, int plane)
{
    if (plane < 0 || plane > 3)
        return 0;
    return readFrame(frame, 0, [&](const Frame &f) { return f.stride[plane]; });
}

VL_API int64_t vlFrameTime(vl_handle frame)
{
    return readFrame(frame, int64_t(VL_TIME_UNKNOWN), [](const Frame &f) { return f.time; });
}

VL_API int64_t vlFrameDuration(vl_handle frame)
{
    return readFrame(frame, int64_t(0), [](const Frame &f) { return f.duration; });
}

VL_API int vlFrameSampleRate(vl_handle frame)
{
    return readFrame(frame, 0, [](const Frame &f) { return f.sampleRate; });
}

VL_API int vlFrameSampleCount(vl_handle frame)
{
    return readFrame(frame, 0, [](const Frame &f) { return f.sampleCount; });
}

VL_API int vlFrameSampleFormat(vl_handle frame)
{
    return readFrame(frame, -1, [](const Frame &f) { return f.sampleFormat; });
}

VL_API int vlFrameChannels(vl_handle frame)
{
    return readFrame(frame, 0, [](const Frame &f) { return f.channels; });
}

// Mix 1 averages the channels, so opposite phases cancel; otherwise only the first channel counts.
// For channels 0.5 and -0.25 at 100 percent, mixing gives 0.125 and stores 8192, while the first
// channel alone stores 32768. Squared 1 stores the square in place of the magnitude.
VL_API vl_handle vlFrameAnalyse(vl_handle frame, int mix, int squared, int scalePercent, int offset, int count)
{
    auto f = frameOf(frame);
    if (!f || count <= 0 || offset < 0)
        return nullptr;
    std::lock_guard lk(f->lock);
    if (!f->samples || f->channels <= 0 || !bytesPerSample(f->sampleFormat) || offset >= f->sampleCount)
        return nullptr;
    // The offset is already known to lie inside the samples, so at least one remains: offset 900
    // of 1000 with count 200 gives 100.
    int n = std::min(count, f->sampleCount - offset);
    auto block = std::make_shared<Block>();
    block->count = n;
    // One word for the byte count, then the values rounded up to whole words: 3 values take 1 + 2
    // words, and the first holds 6.
    block->memory.assign(1 + (size_t(n) * 2 + 3) / 4, 0);
    block->memory[0] = uint32_t(n) * 2;
    block->owner = fromHandle(frame);
    auto *values = reinterpret_cast<uint16_t *>(block->memory.data() + 1);
    const double scale = std::max(scalePercent, 0) / 100.0;
    for (int i = 0; i < n; ++i) {
        int64_t base = int64_t(offset + i) * f->channels;
        double s;
        if (mix == 1) {
            s = 0;
            for (int c = 0; c < f->channels; ++c)
                s += sampleValue(f->samples, f->sampleFormat, base + c);
            s /= f->channels;
        } else {
            s = sampleValue(f->samples, f->sampleFormat, base);
        }
        double m = squared == 1 ? s * s : std::fabs(s);
        values[i] = toU16(m * scale);
    }
    vl_handle h = addBlock(block);
    // Recorded while the lock is still held, so onLastRelease can find the block if the caller
    // never releases it.
    if (h)
        f->blocks.push_back(h);
    return h;
}

// Covers the whole frame and keeps the loudest channel at each position, so opposite phases do not
// cancel as in vlFrameAnalyse: 0.5 and -0.25 store 32768.
VL_API vl_handle vlFrameLevels(vl_handle frame, int)
{
    auto f = frameOf(frame);
    if (!f)
        return nullptr;
    std::lock_guard lk(f->lock);
    if (!f->samples || f->channels <= 0 || !bytesPerSample(f->sampleFormat) || f->sampleCount <= 0)
        return nullptr;
    int n = f->sampleCount;
    auto block = std::make_shared<Block>();
    block->count = n;
    block->memory.assign(1 + (size_t(n) * 2 + 3) / 4, 0);
    block->memory[0] = uint32_t(n) * 2;
    block->owner = fromHandle(frame);
    auto *values = reinterpret_cast<uint16_t *>(block->memory.data() + 1);
    for (int i = 0; i < n; ++i) {
        double peak = 0;
        for (int c = 0; c < f->channels; ++c)
            peak = std::max(peak, std::fabs(sampleValue(f->samples, f->sampleFormat, int64_t(i) * f->channels + c)));
        values[i] = toU16(peak);
    }
    vl_handle h = addBlock(block);
    if (h)
        f->blocks.push_back(h);
    return h;
}

VL_API void vlFrameReleaseBlock(vl_handle frame, vl_handle block)
{
    auto b = Registry::instance().get<Block>(block, VL_KIND_BLOCK);
    if (!b)
        return;
    // The handle leaves the frame's list before the release below, so the frame's last release
    // does not drop it again.
    writeFrame(frame, [&](Frame &f) {
        f.blocks.erase(std::remove(f.blocks.begin(), f.blocks.end(), block), f.blocks.end());
    });
    Registry::instance().release(block, VL_KIND_BLOCK);
}

VL_API int vlBlockCount(vl_handle block)
{
    auto b = Registry::instance().get<Block>(block, VL_KIND_BLOCK);
    return b ? b->count : 0;
}

// Distance in bytes from the start of the block's memory to its first value, 44 for blocks from
// makePlayerSoundBlock; 0 when the handle is no block.
VL_API intptr_t vlBlockDataOffset(vl_handle block)
{
    auto b = Registry::instance().get<Block>(block, VL_KIND_BLOCK);
    return b ? b->dataOffset : 0;
}

VL_API int vlBlockChannels(vl_handle block)
{
    auto b = Registry::instance().get<Block>(block, VL_KIND_BLOCK);
    return b ? b->channels : 0;
}

// Stops at the first value in any channel strictly above the threshold. Decoded values never
// exceed 1 in magnitude, so a threshold of 1.0 always answers 0.
VL_API int vlFrameIsLoud(vl_handle frame, double threshold)
{
    auto f = frameOf(frame);
    if (!f)
        return 0;
    std::lock_guard lk(f->lock);
    if (!f->samples || f->channels <= 0 || !bytesPerSample(f->sampleFormat))
        return 0;
    const int64_t total = int64_t(f->sampleCount) * f->channels;
    for (int64_t i = 0; i < total; ++i)
        if (std::fabs(sampleValue(f->samples, f->sampleFormat, i)) > threshold)
            return 1;
    return 0;
}

} // extern "C"
