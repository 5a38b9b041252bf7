/*
 * Gives the edit records their value behaviour where the defaults are not enough: audio settings
 * copy their point arrays deeply, the cover size is limited to the bytes present, and a new
 * configuration gets its own watermark defaults.
 */
#include "recorder/playback/VEEditConfig.h"

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<uint64_t[]> copyPoints(const uint64_t *points, int32_t count)
{
    if (!points || count <= 0)
        return nullptr;
    std::unique_ptr<uint64_t[]> copy(new uint64_t[size_t(count)]);
    std::memcpy(copy.get(), points, size_t(count) * sizeof(uint64_t));
    return copy;
}

} // namespace

VEAudioSettings::VEAudioSettings(const VEAudioSettings &other)
    : volume(other.volume), value2(other.value2), value3(other.value3), spare(other.spare)
{
    setPoints(other.pointsA.get(), other.pointsB.get(), other.pointCount);
}

VEAudioSettings &VEAudioSettings::operator=(const VEAudioSettings &other)
{
    if (this != &other) {
        volume = other.volume;
        value2 = other.value2;
        value3 = other.value3;
        spare = other.spare;
        setPoints(other.pointsA.get(), other.pointsB.get(), other.pointCount);
    }
    return *this;
}

void VEAudioSettings::setPoints(const uint64_t *first, const uint64_t *second, int32_t count)
{
    // Both arrays or none: a record never holds one array without the other.
    if (!first || !second || count <= 0) {
        pointsA.reset();
        pointsB.reset();
        pointCount = 0;
        return;
    }
    // Each copy is complete before the array it replaces is freed, so the record's own pointsA and
    // pointsB may be passed in that order.
    pointsA = copyPoints(first, count);
    pointsB = copyPoints(second, count);
    pointCount = count;
}

int32_t VEAudioTagInfo::usableCoverSize() const
{
    // Without this test a negative size would turn into a huge size_t. A coverSize of 500 with 300
    // bytes held gives 300.
    if (coverSize <= 0)
        return 0;
    return int32_t(std::min<size_t>(size_t(coverSize), cover.size()));
}

VEEditConfig::VEEditConfig()
{
    setWatermarkDefaults();
}

// Assigning a newly constructed value runs setWatermarkDefaults() again; calling reset() on a
// single watermark does not, and leaves its image ratios at 0.
void VEEditConfig::reset()
{
    *this = VEEditConfig();
}

void VEEditConfig::setWatermarkDefaults()
{
    // The blocks start apart from their own defaults: the first two with whole image ratios.
    watermarks[0].imagePart.imageValueD = 1;
    // The record's own default is 0, and only the first block differs. The third block keeps all
    // of its own defaults.
    watermarks[0].imagePart.imageValueB = 1;
    for (int i = 0; i < 2; ++i) {
        watermarks[i].imagePart.imageRatios[0] = 1.0;
        watermarks[i].imagePart.imageRatios[1] = 1.0;
    }
}
