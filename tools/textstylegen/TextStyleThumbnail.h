// The list picture of a text style preset, drawn from the colours in its config.xml. It is as large as the
// picture area of an item on the style page (a 102 x 88 item less its 2, 2, 2, 22 picture margins), which
// fits a picture of another shape between black bars.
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
