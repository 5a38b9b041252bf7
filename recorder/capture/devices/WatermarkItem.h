#pragma once

// One text watermark: the text with its font attributes, opacity, scale and position.

#include <QString>

struct WatermarkItem
{
    WatermarkItem() { reset(); }
    virtual ~WatermarkItem() = default;
    WatermarkItem(const WatermarkItem &) = default;
    WatermarkItem &operator=(const WatermarkItem &) = default;

    void reset()
    {
        text.clear();
        alpha = 255;
        scaleX = 100;
        scaleY = 100;
        posX = 0;
        posY = 0;
        visible = 1;
        enabled = 1;
        fontFamily.clear();
        fontSize = 28;
        bold = 0;
        italic = 0;
        underline = 0;
        strikeOut = 0;
        shadow = -1;
        backgroundColor = static_cast<int>(0x80000000u);
        color = static_cast<int>(0xff000000u);
        outline = 0;
        weight = 800;
    }

    QString text;
    int alpha;
    int scaleX, scaleY;   // percent
    int posX, posY;       // thousandths of the picture
    int visible, enabled;
    QString fontFamily;
    int fontSize;         // the last entered font size
    int bold, italic, underline, strikeOut;
    int shadow;
    int backgroundColor;  // ARGB
    int color;            // ARGB
    int outline;
    int weight;
};
