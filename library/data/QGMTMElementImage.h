#pragma once

#include <QList>
#include <QString>

// One picture layer of a filter or frame overlay; an item offers one layer per canvas shape.
struct QGMTMElementImage
{
    QString path;
    int width = 0;
    int height = 0;
    double scale = 1.0;
    bool loop = false;
    int mixMode = 0;
    int brightness = 100;
    int saturation = 100;
    int contrast = 100;
    int hue = 0;
    bool autoCrop = false;

    bool operator==(const QGMTMElementImage &o) const
    {
        return path == o.path && width == o.width && height == o.height && scale == o.scale && loop == o.loop
               && mixMode == o.mixMode && brightness == o.brightness && saturation == o.saturation
               && contrast == o.contrast && hue == o.hue && autoCrop == o.autoCrop;
    }
};

using QGMTMElementImageList = QList<QGMTMElementImage>;
