/*
 * Tells whether two crop settings are equal in every field.
 */
#include "library/data/QGMTMCropSetting.h"

// The fractions are compared exactly, without a tolerance, so 0.1 + 0.2 differs from 0.3.
// operator!= negates this result, so a field added to the struct must be added here too, or both
// operators ignore it.
bool QGMTMCropSetting::operator==(const QGMTMCropSetting &o) const
{
    return ratio_type == o.ratio_type && fill_type == o.fill_type && xratio == o.xratio && yratio == o.yratio
           && fps == o.fps && fps_scale == o.fps_scale && degree == o.degree && mirror == o.mirror && pad == o.pad
           && color == o.color && crop_left == o.crop_left && crop_top == o.crop_top && crop_width == o.crop_width
           && crop_height == o.crop_height && croppan_left == o.croppan_left && croppan_top == o.croppan_top
           && croppan_width == o.croppan_width && croppan_height == o.croppan_height && resScale == o.resScale
           && crop_changed == o.crop_changed && croppan_un_left == o.croppan_un_left
           && croppan_un_top == o.croppan_un_top && croppan_un_width == o.croppan_un_width
           && croppan_un_height == o.croppan_un_height;
}
