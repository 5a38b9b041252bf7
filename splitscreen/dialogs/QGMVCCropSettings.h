#pragma once

#include "library/data/QGMTMCropSetting.h"

#include <QMetaType>
#include <QtGlobal>

// The crop record exchanged by value between the crop widgets; rectangles are fractions of the picture.
struct QGMVCCropSettings
{
    int ratio_type = 0;
    int fill_type = 0;
    int xratio = 0;
    int yratio = 0;
    int fps = 0;
    int fps_scale = 1;
    int degree = 0;
    int mirror = 0;
    int pad = 0;
    quint32 color = 0xff000000u;
    double crop_left = 0.0;
    double crop_top = 0.0;
    double crop_width = 1.0;
    double crop_height = 1.0;
    double croppan_left = 0.0;
    double croppan_top = 0.0;
    double croppan_width = 1.0;
    double croppan_height = 1.0;
    bool crop_changed = false;
    double croppan_un_left = 0.0;
    double croppan_un_top = 0.0;
    double croppan_un_width = 1.0;
    double croppan_un_height = 1.0;
    double resScale = 0.0;
};
Q_DECLARE_METATYPE(QGMVCCropSettings)

enum { kCropPresetCustom = 6 };

// Project files are outside input: every rectangle is forced into 0..1 (NaN to the full picture), each width
// and height into what is left of the picture, and a non-finite resScale counts as unset.
void clampCropRects(QGMVCCropSettings &s);

QGMVCCropSettings cropSettingsFromStored(const QGMTMCropSetting &stored);
QGMTMCropSetting cropSettingsToStored(const QGMVCCropSettings &s);
