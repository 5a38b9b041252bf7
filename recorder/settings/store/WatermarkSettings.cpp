/*
 * Restores the text and image watermark records to their defaults. The constructors in the header
 * rely on reset() too, since the number and flag fields have no initialisers of their own.
 */
#include "recorder/settings/store/WatermarkSettings.h"

void TextWatermarkSettings::reset()
{
    WatermarkItem::reset();
    color = QColor(Qt::black);
    referenceFontSize = 28.0;
    posX = posY = 0.0;
    sizePercentX = sizePercentY = 100.0;
    factor = 1.0;
    textWidth = textHeight = 0;
    position = 8;
    rotation = 0;
    sideMargin = 4;
    vertical = false;
    tiled = false;
    space = 20;
    staggered = 0;
}

void ImageWatermarkSettings::reset()
{
    // Assigns only the base part; the fields below follow singly.
    static_cast<WaterMarkInfo &>(*this) = WaterMarkInfo();
    imagePath.clear();
    mirrorH = mirrorV = false;
    posX = posY = 0.0;
    sizePercent = 100.0;
    imageWidth = imageHeight = 0;
    position = 4;
    tiled = false;
    space = 20;
    staggered = 0;
}
