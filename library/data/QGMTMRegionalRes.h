#pragma once

#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMResourceData.h"

#include <QColor>

// The area tools (mosaic, magnify, colour invert, blur, sharpen, smooth, colour adjustment, colour balance) and
// the colour and effect filters: each applies its values to a rectangle of the picture (fractions of it). A
// descriptor and its instance hold the same values; readAreaToolSetting hands them to clip creation.

// What readAreaToolSetting fills; the caller's initial values stay in the fields a kind does not write.
struct RegionalToolParams
{
    double mosaicSize = 0.05;
    int magnification = 150;
    int offsetY = 0, offsetU = 0, offsetV = 0;
    double blur = 0.0;
    double sharpen = 0.0;
    double smooth = 0.0;
    int brightness = 100, saturation = 100, contrast = 100;
    int hue = 0;
    int red = 0, blue = 0, green = 0;
    QString effectName;
    int strength = 0;
    double width = 0.25, height = 0.25;
    double posx = 0.0, posy = 0.0;
};

struct QGMTMRegionalRect
{
    double posx = 0.0, posy = 0.0, width = 0.0, height = 0.0;
};

// The values of each kind, shared by its descriptor and instance; write puts them into the record.
struct QGMTMMosaicValues
{
    double mosaicSize = 0.05;
    void write(RegionalToolParams &p) const { p.mosaicSize = mosaicSize; }
};
struct QGMTMMagnifyValues
{
    double magnification = 150.0;
    void write(RegionalToolParams &p) const { p.magnification = int(magnification); }
};
struct QGMTMColorNotValues
{
    int offsetY = 0x7fffffff, offsetU = 0x7fffffff, offsetV = 0x7fffffff;
    void write(RegionalToolParams &p) const
    {
        p.offsetY = offsetY;
        p.offsetU = offsetU;
        p.offsetV = offsetV;
    }
};
struct QGMTMBlurValues
{
    double blurVariance = 20.0;
    void write(RegionalToolParams &p) const { p.blur = blurVariance; }
};
struct QGMTMSharpenValues
{
    double sharpen = 0.18;
    void write(RegionalToolParams &p) const { p.sharpen = sharpen; }
};
struct QGMTMSmoothValues
{
    double smooth = -1.0;
    void write(RegionalToolParams &p) const { p.smooth = smooth; }
};
struct QGMTMBalanceColorValues
{
    int red = 0, blue = 0, green = 0;
    void write(RegionalToolParams &p) const
    {
        p.red = red;
        p.blue = blue;
        p.green = green;
    }
};
struct QGMTMColorValues : QGMTMBalanceColorValues
{
    int brightness = 100, saturation = 100, contrast = 100;
    int hue = 0;
    void write(RegionalToolParams &p) const
    {
        p.brightness = brightness;
        p.saturation = saturation;
        p.contrast = contrast;
        p.hue = hue;
        QGMTMBalanceColorValues::write(p);
    }
};
// The colour filter keeps the balance triple of its colour base but hands its filter colour instead.
struct QGMTMColorFilterValues : QGMTMColorValues
{
    QColor filterColor; // invalid until set
    int offsetU = 0, offsetV = 0;
    void write(RegionalToolParams &p) const
    {
        p.brightness = brightness;
        p.saturation = saturation;
        p.contrast = contrast;
        p.hue = hue;
        p.offsetU = offsetU;
        p.offsetV = offsetV;
        p.red = filterColor.red();
        p.green = filterColor.green();
        p.blue = filterColor.blue();
    }
};
struct QGMTMEffectFilterValues
{
    QString effectName;
    int strength = 0;
    void write(RegionalToolParams &p) const
    {
        p.effectName = effectName;
        p.strength = strength;
    }
};

class QGMTMBaseRegionalInfo : public QGMTMBaseResources
{
public:
    QGMTMRegionalRect rect;
};

class QGMTMBaseRegionalData : public QGMTMResourceData
{
public:
    QGMTMRegionalRect rect;
};

// One instance class per kind: the values, the type code and the copies.
template <typename Values, int Code>
class QGMTMRegionalData : public QGMTMBaseRegionalData, public Values
{
public:
    int resourceType() const override { return Code; }
    bool readAreaToolSetting(RegionalToolParams *p, int) override
    {
        if (!p)
            return false;
        p->posx = rect.posx;
        p->posy = rect.posy;
        p->width = rect.width;
        p->height = rect.height;
        Values::write(*p);
        return true;
    }
    QGMTMIObjectData *clone(int) const override
    {
        auto *copy = new QGMTMRegionalData;
        copy->setName(name());
        copy->setThumbnail(thumbnail());
        copy->setDescriptor(descriptor());
        copy->rect = rect;
        static_cast<Values &>(*copy) = *this;
        return copy;
    }
};

template <typename Values, int Code>
class QGMTMRegionalInfo : public QGMTMBaseRegionalInfo, public Values
{
public:
    using Data = QGMTMRegionalData<Values, Code>;
    int resourceType() const override { return Code; }
    QGMTMIObjectData *createData() override
    {
        auto *data = new Data;
        data->fillFromDescriptor(this);
        data->rect = rect;
        static_cast<Values &>(*data) = *this;
        return data;
    }
};

using QGMTMMosaicInfo = QGMTMRegionalInfo<QGMTMMosaicValues, 0x8000001>;
using QGMTMMagnifyInfo = QGMTMRegionalInfo<QGMTMMagnifyValues, 0x8000002>;
using QGMTMColorNotInfo = QGMTMRegionalInfo<QGMTMColorNotValues, 0x8000004>;
using QGMTMBlurInfo = QGMTMRegionalInfo<QGMTMBlurValues, 0x8000008>;
using QGMTMSharpenInfo = QGMTMRegionalInfo<QGMTMSharpenValues, 0x8000010>;
using QGMTMSmoothInfo = QGMTMRegionalInfo<QGMTMSmoothValues, 0x8000020>;
using QGMTMColorInfo = QGMTMRegionalInfo<QGMTMColorValues, 0x8000040>;
using QGMTMColorFilterInfo = QGMTMRegionalInfo<QGMTMColorFilterValues, 0x8000080>;
using QGMTMEffectFilterInfo = QGMTMRegionalInfo<QGMTMEffectFilterValues, 0x8000100>;
using QGMTMBalanceColorInfo = QGMTMRegionalInfo<QGMTMBalanceColorValues, 0x8000200>;

using QGMTMMosaicData = QGMTMMosaicInfo::Data;
using QGMTMMagnifyData = QGMTMMagnifyInfo::Data;
using QGMTMColorNotData = QGMTMColorNotInfo::Data;
using QGMTMBlurData = QGMTMBlurInfo::Data;
using QGMTMSharpenData = QGMTMSharpenInfo::Data;
using QGMTMSmoothData = QGMTMSmoothInfo::Data;
using QGMTMColorData = QGMTMColorInfo::Data;
using QGMTMColorFilterData = QGMTMColorFilterInfo::Data;
using QGMTMEffectFilterData = QGMTMEffectFilterInfo::Data;
using QGMTMBalanceColorData = QGMTMBalanceColorInfo::Data;
