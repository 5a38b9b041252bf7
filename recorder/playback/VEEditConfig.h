// The edit configuration of one recording and the records it is built from.
//
// Every record here is a plain value: copying one copies everything it holds, so copies can be
// destroyed in any order. Texts are 8-bit strings holding UTF-8 (the cover holds raw image bytes);
// times are unsigned 64-bit microseconds; fractions are of the frame; colours are ARGB.
//
// The lists are Qt's implicitly shared lists of values: a copy of the configuration shares the
// list data until one side changes it, and no element is owned by pointer, so no two copies can
// ever free the same element.
//
// Most fields are carried: they belong to the record's shape and defaults and nothing reads them.
// What the system uses: the trim range, the audio block (handed to a conversion job), the audio tags
// (written into files and handed to a conversion job).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

struct VECropSettings
{
    int32_t ratioMode = 0;   // 1 free, 2 the media size, 3 16:9, 4 4:3, other values none
    int32_t cropKind = 0;    // 0 by the first rectangle, 1 by the second (aspect-fitted)
    int32_t outputWidth = 0; // 0, 0 leaves the size to the engine
    int32_t outputHeight = 0;
    int32_t values[2] = {0, 1};
    int32_t rotation = 0;
    int32_t flip = 0;
    int32_t enabled = 1;
    uint32_t fillColor = 0xFF000000u;
    double firstRect[4] = {0, 0, 1, 1};  // x, y, w, h
    double secondRect[4] = {0, 0, 1, 1};

    void reset() { *this = VECropSettings(); }
};

struct VEWatermarkTextPart
{
    std::string text; // empty: no text item
    int32_t textOpacity = 255;
    int32_t textValueA = 0;
    int32_t textScaleX = 100;
    int32_t textScaleY = 100;
    double textX = 0;
    double textY = 0;
    int32_t textShown = 1;
    int32_t textActive = 1;
    std::string fontFamily;
    int32_t fontSize = 28;
    int32_t textValueB = 0;
    int32_t styleFlags[3] = {0, 0, 0};
    uint32_t textColor = 0xFFFFFFFFu;
    uint32_t textColor2 = 0x80000000u;
    uint32_t textColor3 = 0xFF000000u;
    double textRatioA = 0.5;
    double textRatioB = 1.0;
    uint64_t textStart = 0;
    uint64_t textEnd = 0;
    double doubles1[2] = {0, 0};
    double textWidth = 0;
    double textHeight = 0;
    double textRatioC = 0;
    double textRatioD = 0;
    double doubles2[2] = {0, 0};

    void reset() { *this = VEWatermarkTextPart(); }
};

struct VEWatermarkImagePart
{
    std::string imagePath; // empty: no image item
    int32_t imageValueD = 1;
    int32_t imageValueC = 0;
    int32_t imageOpacity = 255;
    int32_t imageScaleX = 100;
    int32_t imageScaleY = 100;
    double imageX = 0;
    double imageY = 0;
    int32_t imageShown = 1;
    std::string secondImageText;
    int32_t imageValueA = 0;
    int32_t fiveValues[5] = {0, 0, 100, 100, 0};
    int32_t imageValueB = 0;
    uint64_t imageStart = 0;
    uint64_t imageEnd = 0;
    uint64_t secondImageTimes[2] = {0, 0};
    double imageRect[4] = {0, 0, 1, 1};
    double imageRatios[2] = {0, 0};
    double imageWidth = 0;
    double imageHeight = 0;

    void reset() { *this = VEWatermarkImagePart(); }
};

struct VEWatermarkSettings
{
    VEWatermarkTextPart textPart;
    VEWatermarkImagePart imagePart;
    QByteArray extraData; // the layer's own buffer: null unless set, copied with the layer
    int32_t extraValue = 0;

    void reset() { *this = VEWatermarkSettings(); }
};

struct VEStreamSelection
{
    int32_t values[6] = {0, 0, 0, 0, 0, -1};
    std::string name;

    void reset() { *this = VEStreamSelection(); }
};

struct VESubtitleStyle
{
    int32_t opacity = 255;
    int32_t scale[2] = {100, 100};
    int64_t offset = 0;
    std::string fontFamily;
    int32_t values[5] = {18, 0, 0, 0, 0};
    uint32_t colors[3] = {0xFFFFFFFFu, 0x80000000u, 0xFF000000u};
    double ratios[2] = {0.5, 1.0};
    int32_t value = 0;
    double margins[6] = {0.0, 0.0, 0.05, 0.05, 0.0, 0.0};

    void reset() { *this = VESubtitleStyle(); }
};

struct VELayerSettings
{
    std::string name;
    int32_t values[4] = {0, 1, 100, 50};
    uint64_t times[4] = {0, 0, 0, 0};

    void reset() { *this = VELayerSettings(); }
};

// Sound volume and two further percentages, and two arrays of 8-byte points of equal length.
// The record owns its arrays; a copy gets arrays of its own (null ones for an empty source).
struct VEAudioSettings
{
    int32_t volume = 100;
    int32_t value2 = 100;
    int32_t value3 = 100;
    std::unique_ptr<uint64_t[]> pointsA;
    std::unique_ptr<uint64_t[]> pointsB;
    int32_t pointCount = 0;
    int32_t spare = 0;

    VEAudioSettings() = default;
    VEAudioSettings(const VEAudioSettings &other);
    VEAudioSettings &operator=(const VEAudioSettings &other);
    VEAudioSettings(VEAudioSettings &&) noexcept = default;
    VEAudioSettings &operator=(VEAudioSettings &&) noexcept = default;
    ~VEAudioSettings() = default;

    void reset() { *this = VEAudioSettings(); }
    // Replaces both arrays with copies of count points each (null arrays for count <= 0).
    void setPoints(const uint64_t *first, const uint64_t *second, int32_t count);
};

// The tags of a recording. Text read from files may be UTF-8 or in the ANSI code page; readers of
// this record accept either.
struct VEAudioTagInfo
{
    std::string title;
    std::string artist;
    std::string albumArtist;
    std::string composer;
    std::string album;
    std::string genre;
    std::string track; // a number, or two numbers with a slash between them
    std::string year;
    std::string date;
    std::string grouping;
    std::string comment;
    std::string disc;  // a number, or two numbers with a slash between them
    std::string copyright;
    std::string cover; // raw image bytes
    int32_t coverSize = 0; // bytes of cover that count
    int32_t spare = 0;

    void reset() { *this = VEAudioTagInfo(); }
    // The cover bytes that may be read: coverSize, but never more than cover holds.
    int32_t usableCoverSize() const;
};

struct VEChapterInfo
{
    int32_t number = -1;
    uint64_t start = 0;
    uint64_t duration = 0;
    uint64_t end = 0;
    std::string title;
    std::string label;
};

struct VEStreamDescription1
{
    int32_t value1 = 0;
    int32_t value2 = -1;
    std::string texts1[3];
    int32_t value3 = 0;
    std::string texts2[2];
    int32_t values4[2] = {0, 0};
    QByteArray buffer; // owned, copied with the element
};

struct VEStreamDescription2
{
    int32_t value1 = -1;
    int32_t value2 = 0;
    std::string texts1[3];
    int32_t values3[6] = {0, 0, 0, 0, 0, 0};
    int32_t values4[2] = {0, 0};
    std::string text2;
    QByteArray buffer; // owned, copied with the element
};

struct VEEditConfig
{
    VEEditConfig();

    // Every field back to its default (lists emptied, the point arrays freed).
    void reset();

    uint64_t trimStart = 0; // where a conversion starts the output in the source
    uint64_t trimEnd = 0;   // 0: no end set (to the end of the media)
    bool trimActive = false;
    VECropSettings crop;
    int32_t pictureValues[5] = {0, 0, 100, 100, 0};
    VEWatermarkSettings watermarks[3];
    VEStreamSelection streamSelection1;
    QList<QPair<std::string, std::string>> metaPairs;
    QList<VEChapterInfo> chapters;
    VESubtitleStyle subtitleStyle;
    VELayerSettings layer;
    VEAudioSettings audio;
    QList<int32_t> spareList;
    VEAudioTagInfo audioTag;
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    bool flagA = false;
    bool flagB = false;
    QString note;
    bool flagC = false;
    VEStreamSelection streamSelection;
    QList<QPair<int32_t, VEStreamDescription1>> streamInfos1;
    QList<QPair<int32_t, VEStreamDescription2>> streamInfos2;
    bool flagD = false;
    int32_t mode = 3;

private:
    void setWatermarkDefaults();
};

Q_DECLARE_METATYPE(VEEditConfig)
