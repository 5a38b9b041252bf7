#include "QGMVCCropSettings.h"

#include <cmath>

namespace {

void clampRect(double &left, double &top, double &width, double &height)
{
    auto unit = [](double v, double fallback) {
        if (std::isnan(v))
            return fallback;
        return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    };
    left = unit(left, 0.0);
    top = unit(top, 0.0);
    width = std::min(unit(width, 1.0), 1.0 - left);
    height = std::min(unit(height, 1.0), 1.0 - top);
}

} // namespace

void clampCropRects(QGMVCCropSettings &s)
{
    clampRect(s.crop_left, s.crop_top, s.crop_width, s.crop_height);
    clampRect(s.croppan_left, s.croppan_top, s.croppan_width, s.croppan_height);
    clampRect(s.croppan_un_left, s.croppan_un_top, s.croppan_un_width, s.croppan_un_height);
    if (!std::isfinite(s.resScale) || s.resScale < 0.0)
        s.resScale = 0.0;
}

QGMVCCropSettings cropSettingsFromStored(const QGMTMCropSetting &t)
{
    QGMVCCropSettings s;
    s.ratio_type = t.ratio_type;
    s.fill_type = t.fill_type;
    s.xratio = t.xratio;
    s.yratio = t.yratio;
    s.fps = t.fps;
    s.fps_scale = t.fps_scale;
    s.degree = t.degree;
    s.mirror = t.mirror;
    s.pad = t.pad;
    s.color = t.color;
    s.crop_left = t.crop_left;
    s.crop_top = t.crop_top;
    s.crop_width = t.crop_width;
    s.crop_height = t.crop_height;
    s.croppan_left = t.croppan_left;
    s.croppan_top = t.croppan_top;
    s.croppan_width = t.croppan_width;
    s.croppan_height = t.croppan_height;
    s.resScale = t.resScale;
    s.crop_changed = t.crop_changed;
    s.croppan_un_left = t.croppan_un_left;
    s.croppan_un_top = t.croppan_un_top;
    s.croppan_un_width = t.croppan_un_width;
    s.croppan_un_height = t.croppan_un_height;
    clampCropRects(s);
    return s;
}

QGMTMCropSetting cropSettingsToStored(const QGMVCCropSettings &in)
{
    QGMVCCropSettings s = in;
    clampCropRects(s);
    QGMTMCropSetting t;
    t.ratio_type = s.ratio_type;
    t.fill_type = s.fill_type;
    t.xratio = s.xratio;
    t.yratio = s.yratio;
    t.fps = s.fps;
    t.fps_scale = s.fps_scale;
    t.degree = s.degree;
    t.mirror = s.mirror;
    t.pad = s.pad;
    t.color = s.color;
    t.crop_left = s.crop_left;
    t.crop_top = s.crop_top;
    t.crop_width = s.crop_width;
    t.crop_height = s.crop_height;
    t.croppan_left = s.croppan_left;
    t.croppan_top = s.croppan_top;
    t.croppan_width = s.croppan_width;
    t.croppan_height = s.croppan_height;
    t.resScale = s.resScale;
    t.crop_changed = s.crop_changed;
    t.croppan_un_left = s.croppan_un_left;
    t.croppan_un_top = s.croppan_un_top;
    t.croppan_un_width = s.croppan_un_width;
    t.croppan_un_height = s.croppan_un_height;
    return t;
}
