// Every field of a library descriptor as "name=value" lines, for the parser and fuzz tables.
#pragma once

#include "library/data/QGMTMElementAniRes.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMKeyframeRes.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMRegionalRes.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "library/data/QGMTMTextRes.h"
#include "library/data/QGMTMTransitionsRes.h"

#include <QStringList>

namespace librarytest {

// Seventeen significant digits are enough to tell any two doubles apart, so a line shows the exact
// value parsed: 0.1 prints as 0.10000000000000001, while 0.5 stays 0.5. A value that went through
// single precision shows too, as 0.1 then prints 0.10000000149011612.
inline QString num(double v)
{
    return QString::number(v, 'g', 17);
}

// Lower-case digits without prefix or padding, so leading zeros vanish: 0x00010203 gives "10203"
// and 0xffff0000 gives "ffff0000". Expected lines have to be written the same way.
inline QString hex(quint32 v)
{
    return QString::number(v, 16);
}

// One line per entry in the map's own order, as kind, value, name and shown name, for example
// "param[mix]=0,0.5,mix,Mix". An empty map adds nothing, not even a count.
inline void describeParams(const EffectParamMap &params, const QString &prefix, QStringList &out)
{
    // The six strings go into one arg() call, which fills all markers at once, so a percent sign
    // inside a key or name is not taken for a marker.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        out << QStringLiteral("%1[%2]=%3,%4,%5,%6")
                   .arg(prefix, it.key(), QString::number(it->kind), num(it->value), it->name, it->showName);
}

// Writes the count first and then one numbered line per layer, so an empty list still leaves
// "layers=0" to match against.
inline void describeLayers(const QGMTMElementImageList &layers, QStringList &out)
{
    out << "layers=" + QString::number(layers.size());
    for (int i = 0; i < layers.size(); ++i) {
        // Each chained arg() fills the lowest marker still left, so the calls must stay in the
        // order of the marker numbers. A new field needs both its marker and its call at the same
        // position.
        const QGMTMElementImage &l = layers.at(i);
        out << QStringLiteral("layer%1=%2,%3x%4,scale %5,loop %6,mix %7,bsch %8/%9/%10/%11,crop %12")
                   .arg(i)
                   .arg(l.path)
                   .arg(l.width)
                   .arg(l.height)
                   .arg(num(l.scale))
                   .arg(l.loop)
                   .arg(l.mixMode)
                   .arg(l.brightness)
                   .arg(l.saturation)
                   .arg(l.contrast)
                   .arg(l.hue)
                   .arg(l.autoCrop);
    }
}

// Fields of the style part alone; describeDescriptor passes a whole text descriptor here through
// its style base. Colours are printed by hex with alpha in the top byte, so opaque red reads
// "textColor=ffff0000".
inline void describeStyle(const QGMTMTextStyle &s, QStringList &out)
{
    // The + operators bind tighter than <<, so each "name=" + value becomes one list entry, and
    // both spacings share a single line.
    out << "fontPath=" + s.fontPath << "fontName=" + s.fontName << "fontSize=" + QString::number(s.fontSize)
        << "textColor=" + hex(s.textColor) << "outlineColor=" + hex(s.outlineColor)
        << "shadowColor=" + hex(s.shadowColor) << "outlineSize=" + num(s.outlineSize)
        << "shadowOffset=" + num(s.shadowOffset) << "shadowAngle=" + QString::number(s.shadowAngle)
        << "outlineBlur=" + QString::number(s.outlineBlur) << "shadowBlur=" + QString::number(s.shadowBlur)
        << "bold=" + QString::number(s.bold) << "spacing=" + num(s.spacingH) + "," + num(s.spacingV)
        << "hasEffect=" + QString::number(s.hasEffect);
}

// The effect has two maps, and both are written: plain numbers as "value[key]=" and typed
// parameters as "param[key]=". A key present in both gives two lines, such as "value[size]=3" and
// "param[size]=1,3,size,Size".
inline void describeEffect(const QGMTMTextEffect &e, QStringList &out)
{
    out << "effectName=" + e.effectName << "subEffKind=" + QString::number(e.subEffKind);
    for (auto it = e.effectValues.cbegin(); it != e.effectValues.cend(); ++it)
        out << QStringLiteral("value[%1]=%2").arg(it.key(), num(it.value()));
    describeParams(e.effectParams, "param", out);
}

inline void describeRect(const QGMTMRegionalRect &r, QStringList &out)
{
    out << QStringLiteral("rect=%1,%2,%3,%4").arg(num(r.posx), num(r.posy), num(r.width), num(r.height));
}

// Joins the parts with "|" so that empty ones stay visible: a cell with only a mask reads
// "right|/lib/cat/m2.png||0x0|0,0,0,0|0,0,0,0", where the gap after the mask is the empty image
// path.
inline QString cellText(const QGMTMSplitScreenCell &c)
{
    auto rect = [](const QRectF &r) { return QStringList{num(r.x()), num(r.y()), num(r.width()), num(r.height())}.join(","); };
    return QStringLiteral("%1|%2|%3|%4x%5|%6|%7")
        .arg(c.name, c.maskFile, c.image)
        .arg(c.imageWidth)
        .arg(c.imageHeight)
        .arg(rect(c.imageRect), rect(c.dragRect));
}

// Collects the lines of every class the descriptor can be cast to. The casts are independent ifs,
// not an else chain, because one object can match several: an animated element gives the element
// lines and the audio lines. A new descriptor field stays invisible to the tables until it gets a
// line here.
inline QStringList describeDescriptor(const QGMTMBaseResources *d)
{
    QStringList out;
    // A rejected property arrives as a null pointer and becomes the single line "null", so a table
    // row can expect the rejection like any other result.
    if (!d)
        return {"null"};
    // "owned" only tells whether an owner is set, as 1 or 0; a pointer value would differ from run
    // to run.
    out << "type=" + QString::number(d->resourceType()) << "title=" + d->title()
        << "duration=" + QString::number(d->duration()) << "owned=" + QString::number(d->owner() != nullptr);
    if (auto *b = dynamic_cast<const QGMTMBackgroundInfo *>(d))
        out << "image=" + b->imagePath << QStringLiteral("size=%1x%2").arg(b->width).arg(b->height)
            << "scale=" + num(b->scale) << "kind=" + QString::number(b->kind) << "colour=" + QString::number(b->colour);
    if (auto *e = dynamic_cast<const QGMTMElementInfo *>(d))
        out << "image=" + e->imagePath << QStringLiteral("size=%1x%2").arg(e->width).arg(e->height)
            << "scale=" + num(e->scale) << "mix=" + QString::number(e->mixMode);
    if (auto *a = dynamic_cast<const QGMTMElementAniInfo *>(d))
        out << "audio=" + a->audioPath << "channels=" + QString::number(a->channels)
            << "rate=" + QString::number(a->sampleRate) << "audioLoop=" + QString::number(a->audioLoop)
            << "pictureLoop=" + QString::number(a->pictureLoop);
    if (auto *f = dynamic_cast<const QGMTMFilterInfo *>(d))
        describeLayers(f->layers, out);
    if (auto *r = dynamic_cast<const QGMTMRahmenInfo *>(d))
        describeLayers(r->layers, out);
    if (auto *s = dynamic_cast<const QGMTMSoundEffectInfo *>(d))
        out << "sound=" + s->soundPath;
    // A behaviour animation passes this cast as well as the next one, so its motion name, length
    // and acceleration come from here and its loop and delay values from there.
    if (auto *t = dynamic_cast<const QGMTMTransitionsInfo *>(d)) {
        out << "motion=" + t->motionName << "motionDuration=" + QString::number(t->motionDuration)
            << "acceleration=" + num(t->acceleration) << "alpha=" + t->alphaFile << "alphaId=" + t->alphaDataId
            << "alphaType=" + QString::number(t->alphaFileType);
        describeParams(t->params, "param", out);
    }
    if (auto *b = dynamic_cast<const QGMTMBehaviourAniInfo *>(d))
        out << "durationEnd=" + QString::number(b->bdurtionend) << "startTime=" + QString::number(b->startTime)
            << "loop=" + QString::number(b->bloop) << "loopCount=" + QString::number(b->loopcount)
            << "delay=" + QString::number(b->delay) << "reverse=" + QString::number(b->bReverseStart);
    if (auto *k = dynamic_cast<const QGMTMKeyframeInfo *>(d)) {
        out << "points=" + QString::number(k->points.size());
        for (int i = 0; i < k->points.size(); ++i) {
            // Ten values after the index: time, angle, x and y position, the two offsets, opacity,
            // the two scales and blur. A point with only an angle of 90 reads
            // "0,90,0,0,0,0,100,100,100,0".
            const KeyframeMotionPoint &p = k->points.at(i);
            out << QStringLiteral("point%1=%2,%3,%4,%5,%6,%7,%8,%9,%10,%11")
                       .arg(i)
                       .arg(p.keyframeTime)
                       .arg(p.angle)
                       .arg(num(p.xpos), num(p.ypos), num(p.xOffestW), num(p.yOffestH))
                       .arg(p.opacity)
                       .arg(num(p.scaleW), num(p.scaleH), num(p.blur_variance));
        }
    }
    if (auto *r = dynamic_cast<const QGMTMBaseRegionalInfo *>(d))
        describeRect(r->rect, out);
    if (auto *m = dynamic_cast<const QGMTMMosaicValues *>(d))
        out << "mosaic=" + num(m->mosaicSize);
    if (auto *m = dynamic_cast<const QGMTMMagnifyValues *>(d))
        out << "magnify=" + num(m->magnification);
    if (auto *c = dynamic_cast<const QGMTMColorNotValues *>(d))
        out << QStringLiteral("offsets=%1,%2,%3").arg(c->offsetY).arg(c->offsetU).arg(c->offsetV);
    if (auto *b = dynamic_cast<const QGMTMBlurValues *>(d))
        out << "blur=" + num(b->blurVariance);
    if (auto *s = dynamic_cast<const QGMTMSharpenValues *>(d))
        out << "sharpen=" + num(s->sharpen);
    if (auto *s = dynamic_cast<const QGMTMSmoothValues *>(d))
        out << "smooth=" + num(s->smooth);
    // The values follow the label's order, red, blue, green, and not the usual red, green, blue.
    if (auto *b = dynamic_cast<const QGMTMBalanceColorValues *>(d))
        out << QStringLiteral("rbg=%1,%2,%3").arg(b->red).arg(b->blue).arg(b->green);
    if (auto *c = dynamic_cast<const QGMTMColorValues *>(d))
        out << QStringLiteral("bsch=%1,%2,%3,%4").arg(c->brightness).arg(c->saturation).arg(c->contrast).arg(c->hue);
    // QColor::name() returns "#000000" for an invalid colour, which would look like a real black,
    // hence the separate word.
    if (auto *c = dynamic_cast<const QGMTMColorFilterValues *>(d))
        out << QStringLiteral("filterColour=%1").arg(c->filterColor.isValid() ? c->filterColor.name() : "invalid")
            << QStringLiteral("uv=%1,%2").arg(c->offsetU).arg(c->offsetV);
    if (auto *e = dynamic_cast<const QGMTMEffectFilterValues *>(d))
        out << "effect=" + e->effectName << "strength=" + QString::number(e->strength);
    if (auto *s = dynamic_cast<const QGMTMSplitScreenInfo *>(d)) {
        const QGMTMSplitScreenLine line = s->line();
        out << QStringLiteral("line=%1|%2|%3").arg(line.name, line.maskFile, line.thumbnail)
            << "cells=" + QString::number(s->cells().size());
        // The cell text is inserted last, so nothing in it can be taken for a marker by a later
        // arg().
        for (int i = 0; i < s->cells().size(); ++i)
            out << QStringLiteral("cell%1=%2").arg(i).arg(cellText(s->cells().at(i)));
    }
    if (auto *t = dynamic_cast<const QGMTMBaseTextInfo *>(d)) {
        describeStyle(*t, out);
        // Only the number of motions is listed; their contents are checked by a test of their own.
        out << "motions=" + QString::number(t->motions().size());
    }
    // Both margins are arrays in the order left, top, right, bottom.
    if (auto *c = dynamic_cast<const QGMTMCommonTextInfo *>(d))
        out << "background=" + c->backgroundPath
            << QStringLiteral("backgroundSize=%1x%2").arg(c->backgroundWidth()).arg(c->backgroundHeight())
            << "backgroundType=" + QString::number(c->backgroundType)
            << "textSize=" + num(c->textWidth) + "x" + num(c->textHeight)
            << QStringLiteral("textMargin=%1,%2,%3,%4")
                   .arg(c->textMargin[0]).arg(c->textMargin[1]).arg(c->textMargin[2]).arg(c->textMargin[3])
            << QStringLiteral("imageMargin=%1,%2,%3,%4")
                   .arg(c->imageMargin[0]).arg(c->imageMargin[1]).arg(c->imageMargin[2]).arg(c->imageMargin[3]);
    if (auto *e = dynamic_cast<const QGMTMTextEffect *>(d))
        describeEffect(*e, out);
    // A title keeps its parameters inside titleEffect, yet they get the same "param" prefix as
    // those of transitions and text effects, so rows look alike for all three.
    if (auto *h = dynamic_cast<const QGMTMTextHeadTailInfo *>(d)) {
        out << "titleEffect=" + h->titleEffect.effectName;
        describeParams(h->titleEffect.params, "param", out);
    }
    return out;
}

} // namespace librarytest
