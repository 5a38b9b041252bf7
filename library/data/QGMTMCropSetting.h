#pragma once

#include <QtGlobal>

// The crop settings of picture-like instances (background, element, picture, video); the project files store it
// as "cropSeting". Fractions are of the picture.
struct QGMTMCropSetting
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
    quint32 color = 0xff000000u; // ARGB, opaque black
    double crop_left = 0.0;
    double crop_top = 0.0;
    double crop_width = 1.0;
    double crop_height = 1.0;
    double croppan_left = 0.0;
    double croppan_top = 0.0;
    double croppan_width = 1.0;
    double croppan_height = 1.0;
    double resScale = 0.0;
    bool crop_changed = false;
    double croppan_un_left = 0.0;
    double croppan_un_top = 0.0;
    double croppan_un_width = 1.0;
    double croppan_un_height = 1.0;

    bool operator==(const QGMTMCropSetting &o) const;
    bool operator!=(const QGMTMCropSetting &o) const { return !(*this == o); }
};
