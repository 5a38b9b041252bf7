#pragma once

// The configuration of an engine job: what a recording is opened with, and what a conversion
// applies (output format, picture, source and text blocks, watermarks, trim range, levels, tags,
// the edit configuration). A plain record; copies are deep, so each job keeps its own.

#include "recorder/capture/devices/WatermarkItem.h"
#include "recorder/playback/VEEditConfig.h"
#include "recorder/settings/store/QRecordAreaInfo.h"

#include <QString>

#include <cstdint>

struct RecordSourceBlock
{
    int values[4] = {0, 0, 0, 0}; // protection key / option, option, item count, item index
    QString path;
};

struct RecordTextBlock
{
    int values[4] = {0, 0, 0, 0};
    QString fontFamily;
    int style[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

struct RecordConfig
{
    RecordConfig();
    RecordConfig(const RecordConfig &other);
    RecordConfig &operator=(const RecordConfig &other);
    ~RecordConfig();

    // Output format. formatName is owned (malloc'd), null when unset.
    char *formatName = nullptr;
    int videoCodec = 0;
    int width = 0, height = 0;
    int frameRate100 = 0; // frames per second x 100 when positive
    int legacyContainer = 0;
    int frameRateNum = 0, frameRateDen = 0;
    int videoBitRate = 0; // kbit/s
    int videoQuality = 0;
    int audioCodec = 0;
    int sampleRate = 0;
    int channels = 0;
    int unused1[3] = {0, 0, 0};
    int audioBitRate = 0; // kbit/s
    int qualityCopy = 0;

    // Picture block (laid out as the edit configuration's).
    int pictureMode = 0;
    int cropMode = 0;
    int sourceWidth = 0, sourceHeight = 0;
    int pictureValues[2] = {0, 1};
    int rotation = 0;
    int flip = 0;
    int rectBOn = 1;
    int backgroundColor = static_cast<int>(0xff000000u);
    double rectA[4] = {0, 0, 1.0, 1.0};
    double rectB[4] = {0, 0, 1.0, 1.0};

    RecordSourceBlock source;
    RecordTextBlock textBlock;
    WatermarkItem textWatermark;
    WaterMarkInfo imageWatermark;

    int64_t trimStart = 0; // µs
    int64_t trimUnused = 0;
    int64_t trimLength = 0; // µs, 0 = to the end

    int levels[5] = {0, 0, 100, 100, 0};

    VEAudioTagInfo tags;

    int volume = 100;
    int speed = 100;
    int thirdLevel = 100;

    VEEditConfig editConfig;

    // Extra block: owned (malloc'd), copied byte for byte.
    void *extraData = nullptr;
    int extraSize = 0;

    bool protectedSource = false;
    bool streamCopy = true;

    // Overlay picture: not owned.
    const void *overlayData = nullptr;
    int overlaySize = 0;
    int overlayOption = 0;

    int unused2 = -1;

    void setFormatName(const char *name);
    // Replaces the extra block by a copy of size bytes (none for a null pointer or size <= 0).
    void setExtraBlock(const void *data, int size);
};
