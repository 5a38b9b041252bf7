#pragma once

// The watermark editor's records for the running program: the text and the image watermark and the preview
// background. Held by the settings object and never written to a file.

#include "recorder/capture/devices/WatermarkItem.h"
#include "recorder/settings/store/QRecordAreaInfo.h"

#include <QColor>
#include <QString>

struct TextWatermarkSettings : public WatermarkItem
{
    TextWatermarkSettings() { reset(); }
    TextWatermarkSettings(const TextWatermarkSettings &) = default;
    TextWatermarkSettings &operator=(const TextWatermarkSettings &) = default;
    ~TextWatermarkSettings() override = default;

    void reset();

    // The text and its font family are the base record's.
    QColor color;
    double referenceFontSize;
    double posX, posY;                 // fractions of the frame while position is -1
    double sizePercentX, sizePercentY;
    double factor;
    int textWidth, textHeight;         // measured text size in pixels
    int position;                      // nine-grid alignment, -1 once dragged
    int rotation;                      // degrees
    int sideMargin;
    bool vertical;
    bool tiled;
    int space;
    int staggered;
};

struct ImageWatermarkSettings : public WaterMarkInfo
{
    ImageWatermarkSettings() { reset(); }
    ImageWatermarkSettings(const ImageWatermarkSettings &) = default;
    ImageWatermarkSettings &operator=(const ImageWatermarkSettings &) = default;
    ~ImageWatermarkSettings() = default;

    void reset();

    QString imagePath;
    bool mirrorH, mirrorV;
    double posX, posY;
    double sizePercent;
    int imageWidth, imageHeight;
    int position;
    bool tiled;
    int space;
    int staggered;
};

struct WatermarkSettings
{
    int previewBackground = 0; // 0 transparent, 1 light, 2 dark
    TextWatermarkSettings text;
    ImageWatermarkSettings image;
};
