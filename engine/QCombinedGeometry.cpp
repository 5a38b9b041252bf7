/*
 * Converts positions, angles and sizes between a container's own frame and the canvas. A video or
 * text record is read into a tuple, the checked map functions refuse null arguments and unusable
 * divisors, and only then is the result written back. Because the arithmetic works on the tuple, a
 * refused mapping leaves the record untouched. A video takes the container's size into its width
 * and height, while a text takes it into its scales and keeps its box.
 */
#include "engine/QCombinedGeometry.h"

#include <cmath>

namespace {

constexpr double kDegToRad = 0.017453292519943295;

void mapInto(QCombinedGeometryTuple &t, const QVideoSettingData &p, int W, int H)
{
    const double e = p.width * t.x, f = p.height * t.y;
    if (p.angle != 0) {
        // The turn is done in pixels because fractions of unequal sides would skew it. On a 1920 x
        // 1080 canvas with a full-size container at 90 degrees, x 0.25 and y 0 give l = 480 and m
        // = 0, so the point lands 0 across and 480 / 1080 = 0.444 down from the container's
        // position.
        const double r = p.angle * kDegToRad, l = e * W, m = f * H;
        t.x = (std::cos(r) * l - std::sin(r) * m) / W + p.xpos;
        t.y = (std::cos(r) * m + std::sin(r) * l) / H + p.ypos;
    } else {
        t.x = e + p.xpos;
        t.y = f + p.ypos;
    }
    // The sum is not wrapped here: 300 + 90 stays 390.
    t.angle += p.angle;
    if (!t.text) {
        // The percent scale is folded into the size: container 0.5, width 0.8 and scale 50 give
        // 0.2.
        t.width = p.width * t.width * t.scaleW / 100;
        t.height = p.height * t.height * t.scaleH / 100;
    } else if (t.keepAspect) {
        // One factor for both scales keeps the text's proportions: a container of 0.5 x 0.8 turns
        // 100 / 100 into 50 / 50.
        const double k = p.width > p.height ? p.height : p.width;
        t.scaleW *= k;
        t.scaleH *= k;
    } else {
        t.scaleW = p.width * t.scaleW;
        t.scaleH = p.height * t.scaleH;
    }
}

void mapOutOf(QCombinedGeometryTuple &t, const QVideoSettingData &p, int W, int H)
{
    const double dx = t.x - p.xpos, dy = t.y - p.ypos;
    if (p.angle != 0) {
        const double r = p.angle * kDegToRad;
        // Turns back by the same angle, then divides by the container's size. The 0.444 down from
        // the example in mapInto becomes 1080 * 0.444 / 1920 = 0.25 across again.
        t.x = (W * dx * std::cos(r) + H * std::sin(r) * dy) / (W * p.width);
        t.y = (H * dy * std::cos(r) - W * std::sin(r) * dx) / (H * p.height);
    } else {
        t.x = dx / p.width;
        t.y = dy / p.height;
    }
    // Wrapped into 0 to 359. The second + 360 is needed because % keeps the sign: -300 - 90 + 360
    // = -30 becomes 330.
    t.angle = ((t.angle - p.angle + 360) % 360 + 360) % 360;
    if (!t.text) {
        t.width = t.width / p.width * t.scaleW / 100;
        t.height = t.height / p.height * t.scaleH / 100;
    } else {
        // The same value as going through the box size, without dividing by a box of size 0.
        t.scaleW = t.scaleW / p.width;
        t.scaleH = t.scaleH / p.height;
    }
}

// The canvas sides are divisors only when the container is turned, so an unturned one maps even on
// a canvas of size 0.
bool turnable(const QVideoSettingData &p, int W, int H) { return p.angle == 0 || (W != 0 && H != 0); }

bool videoTransform(QVideoSettingData *v, const QVideoSettingData *p, int W, int H, bool into)
{
    if (!v)
        return false;
    QCombinedGeometryTuple t = geometryOfVideo(*v);
    if (!(into ? mapIntoParent(&t, p, W, H) : mapOutOfParent(&t, p, W, H)))
        return false;
    v->angle = t.angle;
    v->xpos = t.x;
    v->ypos = t.y;
    v->width = t.width;
    v->height = t.height;
    return true;
}

bool textTransform(QTextSettingData *r, const QVideoSettingData *p, int W, int H, bool into)
{
    if (!r || W == 0 || H == 0)
        return false;
    QCombinedGeometryTuple t = geometryOfText(*r);
    if (!(into ? mapIntoParent(&t, p, W, H) : mapOutOfParent(&t, p, W, H)))
        return false;
    r->text_angle = t.angle;
    r->xpos = t.x;
    r->ypos = t.y;
    r->box_width = t.width;
    r->box_height = t.height;
    r->scale_x = t.scaleW;
    r->scale_y = t.scaleH;
    return true;
}

} // namespace

QCombinedGeometryTuple geometryOfVideo(const QVideoSettingData &v)
{
    QCombinedGeometryTuple t;
    t.angle = v.angle;
    t.x = v.xpos;
    t.y = v.ypos;
    t.width = v.width;
    t.height = v.height;
    t.scaleW = v.scale_x;
    t.scaleH = v.scale_y;
    return t;
}

QCombinedGeometryTuple geometryOfText(const QTextSettingData &r)
{
    QCombinedGeometryTuple t;
    t.angle = r.text_angle;
    t.x = r.xpos;
    t.y = r.ypos;
    t.width = r.box_width;
    t.height = r.box_height;
    t.scaleW = r.scale_x;
    t.scaleH = r.scale_y;
    t.text = true;
    t.keepAspect = r.scale_pending;
    return t;
}

bool mapIntoParent(QCombinedGeometryTuple *t, const QVideoSettingData *p, int W, int H)
{
    if (!t || !p || !turnable(*p, W, H))
        return false;
    mapInto(*t, *p, W, H);
    return true;
}

bool mapOutOfParent(QCombinedGeometryTuple *t, const QVideoSettingData *p, int W, int H)
{
    // The null tests come first since the later ones dereference the container; its sides are
    // divisors in mapOutOf.
    if (!t || !p || !turnable(*p, W, H) || p->width == 0.0 || p->height == 0.0)
        return false;
    mapOutOf(*t, *p, W, H);
    return true;
}

bool combineParentVideoTransform(QVideoSettingData *v, const QVideoSettingData *p, int W, int H)
{
    return videoTransform(v, p, W, H, true);
}

bool separateParentVideoTransform(QVideoSettingData *v, const QVideoSettingData *p, int W, int H)
{
    return videoTransform(v, p, W, H, false);
}

bool combineParentTextTransform(QTextSettingData *r, const QVideoSettingData *p, int W, int H)
{
    return textTransform(r, p, W, H, true);
}

bool separateParentTextTransform(QTextSettingData *r, const QVideoSettingData *p, int W, int H)
{
    return textTransform(r, p, W, H, false);
}
