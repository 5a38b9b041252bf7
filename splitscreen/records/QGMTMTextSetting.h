#pragma once

#include "library/common/EffectParam.h"

#include <QMap>
#include <QString>

// The text setting record that the text styles fill for clip creation, the advanced text editor and the text
// layers of a split-screen composition. A plain value: copying takes every field and both maps.
struct QGMTMTextSetting
{
    QString text = QStringLiteral("Editor");
    QString secondText = QStringLiteral("Editor"); // the text an effect generator is asked about
    QString fontFamily;
    QString fontFile;
    int fontSize = 28;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int strikeout = 0;
    quint32 textColor = 0xffffffffu; // ARGB
    quint32 shadowColor = 0xffffffffu;
    quint32 outlineColor = 0xffffffffu;
    double shadowOffset = 0.0;
    double outlineSize = 0.0;
    int shadowAngle = 45;
    int outlineBlur = 0;
    int shadowBlur = 0;
    double horizontalSpacing = 0.0;
    double verticalSpacing = 0.0;
    QString backgroundPicture;
    double textHeight = 0.0825; // fractions of the canvas
    double textWidth = 0.16;
    int backgroundType = 0;
    double textMargin[4] = {0, 0, 0, 0}; // left, right, top, bottom
    double imageMargin[4] = {0, 0, 0, 0};
    int effectKind = 34; // the text type: 34 plain
    QString effectName;
    QMap<QString, double> effectValues;
    EffectParamMap effectParams;
    qint64 duration = 0; // microseconds
};
