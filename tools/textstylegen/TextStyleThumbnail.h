// The 102 x 88 list picture of a text style preset, drawn from the colours in its config.xml.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

struct TextStyleLook
{
    QString name;
    QString thumbnail;  // file name beside the config.xml
    bool hasShadow = false;
    bool hasOutline = false;
    QColor text = Qt::white;
    QColor shadow;
    double shadowOffset = 0;
    int shadowAngle = -45; // as stored
    int shadowBlur = 0;
    QColor outline;
    double outlineSize = 0;
};

// False when the file cannot be read or does not parse.
bool readTextStyleLook(const QString &configPath, TextStyleLook &look);
QImage drawTextStyleThumbnail(const TextStyleLook &look);
