/*
 * Converts crop records between the stored form and the one the widgets use, and clamps their
 * rectangles in both directions, so that neither side receives a rectangle reaching outside the
 * picture.
 */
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

// Both forms name their fields alike; they differ only in order.
template <class From, class To>
void copyCropFields(const From &f, To &t)
{
    t.ratio_type = f.ratio_type;
    t.fill_type = f.fill_type;
    t.xratio = f.xratio;
    t.yratio = f.yratio;
    t.fps = f.fps;
    t.fps_scale = f.fps_scale;
    t.degree = f.degree;
    t.mirror = f.mirror;
    t.pad = f.pad;
    t.color = f.color;
    t.crop_left = f.crop_left;
    t.crop_top = f.crop_top;
    t.crop_width = f.crop_width;
    t.crop_height = f.crop_height;
    t.croppan_left = f.croppan_left;
    t.croppan_top = f.croppan_top;
    t.croppan_width = f.croppan_width;
    t.croppan_height = f.croppan_height;
    t.resScale = f.resScale;
    t.crop_changed = f.crop_changed;
    t.croppan_un_left = f.croppan_un_left;
    t.croppan_un_top = f.croppan_un_top;
    t.croppan_un_width = f.croppan_un_width;
    t.croppan_un_height = f.croppan_un_height;
}

} // namespace

void clampCropRects(QGMVCCropSettings &s)
{
    clampRect(s.crop_left, s.crop_top, s.crop_width, s.crop_height);
    clampRect(s.croppan_left, s.croppan_top, s.croppan_width, s.croppan_height);
    clampRect(s.croppan_un_left, s.croppan_un_top, s.croppan_un_width, s.croppan_un_height);
    // NaN is not below 0, so the sign test alone would let it through.
    if (!std::isfinite(s.resScale) || s.resScale < 0.0)
        s.resScale = 0.0;
}

QGMVCCropSettings cropSettingsFromStored(const QGMTMCropSetting &t)
{
    QGMVCCropSettings s;
    copyCropFields(t, s);
    clampCropRects(s);
    return s;
}

QGMTMCropSetting cropSettingsToStored(const QGMVCCropSettings &in)
{
    // The clamp works in place, so it is done on a copy and the caller's record stays as it was.
    QGMVCCropSettings s = in;
    clampCropRects(s);
    QGMTMCropSetting t;
    copyCropFields(s, t);
    return t;
}
