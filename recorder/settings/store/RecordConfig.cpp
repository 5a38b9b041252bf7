/*
 * Copies and frees a job's configuration. Two members, the format name and the extra block, are
 * malloc'd text and bytes owned by the record, so the default copy would free them twice. Copying
 * therefore goes member by member through the assignment operator, and both setters make their new
 * copy before they free the old one.
 */
#include "recorder/settings/store/RecordConfig.h"

#include <cstdlib>
#include <cstring>

RecordConfig::RecordConfig()
{
    editConfig.reset();
}

// The member initialisers have already run here, so both owned pointers are null when the
// assignment frees them.
RecordConfig::RecordConfig(const RecordConfig &other)
{
    *this = other;
}

RecordConfig &RecordConfig::operator=(const RecordConfig &other)
{
    // Without this test memcpy would get the same array as source and destination, which it does
    // not allow.
    if (this == &other)
        return *this;
    // A member added to the struct must be added below by hand, or copies silently keep its
    // default.
    setFormatName(other.formatName);
    videoCodec = other.videoCodec;
    width = other.width;
    height = other.height;
    frameRate100 = other.frameRate100;
    legacyContainer = other.legacyContainer;
    frameRateNum = other.frameRateNum;
    frameRateDen = other.frameRateDen;
    videoBitRate = other.videoBitRate;
    videoQuality = other.videoQuality;
    audioCodec = other.audioCodec;
    sampleRate = other.sampleRate;
    channels = other.channels;
    std::memcpy(unused1, other.unused1, sizeof unused1);
    audioBitRate = other.audioBitRate;
    qualityCopy = other.qualityCopy;

    pictureMode = other.pictureMode;
    cropMode = other.cropMode;
    sourceWidth = other.sourceWidth;
    sourceHeight = other.sourceHeight;
    std::memcpy(pictureValues, other.pictureValues, sizeof pictureValues);
    rotation = other.rotation;
    flip = other.flip;
    rectBOn = other.rectBOn;
    backgroundColor = other.backgroundColor;
    std::memcpy(rectA, other.rectA, sizeof rectA);
    std::memcpy(rectB, other.rectB, sizeof rectB);

    source = other.source; // with its path: the conversion hands it to the engine
    textBlock = other.textBlock;
    textWatermark = other.textWatermark;
    imageWatermark = other.imageWatermark;

    trimStart = other.trimStart;
    trimUnused = other.trimUnused;
    trimLength = other.trimLength;
    std::memcpy(levels, other.levels, sizeof levels);
    tags = other.tags;
    volume = other.volume;
    speed = other.speed;
    thirdLevel = other.thirdLevel;

    setExtraBlock(other.extraData, other.extraSize);
    protectedSource = other.protectedSource;
    streamCopy = other.streamCopy;
    // Only the pointer is copied, so both records then refer to one picture, which must outlive
    // them.
    overlayData = other.overlayData;
    overlaySize = other.overlaySize;
    overlayOption = other.overlayOption;
    unused2 = other.unused2;

    editConfig = other.editConfig;
    return *this;
}

RecordConfig::~RecordConfig()
{
    std::free(formatName);
    std::free(extraData);
}

void RecordConfig::setFormatName(const char *name)
{
    char *copy = name ? strdup(name) : nullptr; // before freeing: name may point into our own text
    std::free(formatName);
    formatName = copy;
}

// Since the copy comes first, data may point into the current block.
void RecordConfig::setExtraBlock(const void *data, int size)
{
    void *copy = nullptr;
    if (data && size > 0) {
        copy = std::malloc(size_t(size));
        std::memcpy(copy, data, size_t(size));
    } else {
        // Keeps extraSize at 0 whenever there is no block: a size of -5 ends as a null pointer and
        // 0.
        size = 0;
    }
    std::free(extraData);
    extraData = copy;
    extraSize = size;
}
