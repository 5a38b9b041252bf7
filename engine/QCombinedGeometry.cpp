#include "engine/QCombinedGeometry.h"

#include <cmath>

namespace {

struct Tuple
{
    double x, y;
    int angle;
    double width, height, scaleW, scaleH;
};

constexpr double kDegToRad = 0.017453292519943295;

void mapInto(Tuple &t, const QVideoSettingData &p, int W, int H, bool picture)
{
    const double e = p.width * t.x, f = p.height * t.y;
    if (p.angle != 0) {
        const double r = p.angle * kDegToRad, l = e * W, m = f * H;
        t.x = (std::cos(r) * l - std::sin(r) * m) / W + p.xpos;
        t.y = (std::cos(r) * m + std::sin(r) * l) / H + p.ypos;
    } else {
        t.x = e + p.xpos;
        t.y = f + p.ypos;
    }
    t.angle += p.angle;
    if (picture) {
        t.width = p.width * t.width * t.scaleW / 100;
        t.height = p.height * t.height * t.scaleH / 100;
    } else {
        t.scaleW = p.width * t.scaleW;
        t.scaleH = p.height * t.scaleH;
    }
}

void mapOutOf(Tuple &t, const QVideoSettingData &p, int W, int H, bool picture)
{
    const double dx = t.x - p.xpos, dy = t.y - p.ypos;
    if (p.angle != 0) {
        const double r = p.angle * kDegToRad;
        t.x = (W * dx * std::cos(r) + H * std::sin(r) * dy) / (W * p.width);
        t.y = (H * dy * std::cos(r) - W * std::sin(r) * dx) / (H * p.height);
    } else {
        t.x = dx / p.width;
        t.y = dy / p.height;
    }
    t.angle = ((t.angle - p.angle + 360) % 360 + 360) % 360;
    if (picture) {
        t.width = t.width / p.width * t.scaleW / 100;
        t.height = t.height / p.height * t.scaleH / 100;
    } else {
        t.scaleW = t.scaleW / p.width;
        t.scaleH = t.scaleH / p.height;
    }
}

// A mapping that would divide by a zero canvas side or a zero container size is refused.
bool mappable(const QVideoSettingData &p, int W, int H, bool into)
{
    if (p.angle != 0 && (W == 0 || H == 0))
        return false;
    return into || (p.width != 0.0 && p.height != 0.0);
}

bool videoTransform(QVideoSettingData *v, const QVideoSettingData *p, int W, int H, bool into)
{
    if (!v || !p || !mappable(*p, W, H, into))
        return false;
    Tuple t{v->xpos, v->ypos, v->angle, v->width, v->height, v->scale_x, v->scale_y};
    into ? mapInto(t, *p, W, H, true) : mapOutOf(t, *p, W, H, true);
    v->angle = t.angle;
    v->xpos = t.x;
    v->ypos = t.y;
    v->width = t.width;
    v->height = t.height;
    return true;
}

bool textTransform(QTextSettingData *r, const QVideoSettingData *p, int W, int H, bool into)
{
    if (!r || !p || W == 0 || H == 0 || !mappable(*p, W, H, into))
        return false;
    Tuple t{r->xpos, r->ypos, r->text_angle, r->box_width, r->box_height, r->scale_x, r->scale_y};
    into ? mapInto(t, *p, W, H, false) : mapOutOf(t, *p, W, H, false);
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
