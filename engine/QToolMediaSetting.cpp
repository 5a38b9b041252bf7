/*
 * Turns an area tool's picture record into an ordered list of engine calls and then sends that
 * list to a filter object. planToolCalls chooses the sequence from the overlay scale, the area's
 * place on the canvas and the tool kind; applyToEngine replays it entry by entry. Order matters,
 * since a stage selection and its crop come before the values meant for that stage. The effect
 * picture is kept from one application to the next and given back in the destructor.
 */
#include "engine/QToolMediaSetting.h"

#include "engine/records/QClipSettingData.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QThirdEffectManager.h"
#include "platform/tintvane/tintvane.h"
#include "widgets/QGMHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared with the description's mToolType. A kind without an early return in planToolCalls,
// ToolColour among them, gets the full colour, mosaic, blur and sharpen sequence.
enum ToolKind { ToolColour = 7, ToolColourFilter = 8, ToolEffectFilter = 9, ToolColourBalance = 10 };

struct Plan
{
    QVector<QToolEngineCall> calls;
    void add(int entry, double a = 0, double b = 0, double c = 0, double d = 0)
    {
        QToolEngineCall k;
        k.entry = entry;
        k.v[0] = a;
        k.v[1] = b;
        k.v[2] = c;
        k.v[3] = d;
        calls.append(k);
    }
    void stage(int s, double x, double y, double w, double h)
    {
        add(1174, s);
        add(164, x, y, w, h);
    }
    void magnifierOff()
    {
        add(208, 0.0, 0.0);
        add(204, 100, 100);
    }
};

// The magnifier shows a smaller source area about the area's centre at sW x sH percent; the part of
// the area outside the canvas shrinks the source, which is then kept on the canvas.
void planMagnifier(Plan &p, double x, double y, double w, double h, int sWp, int sHp)
{
    if (sWp <= 0 || sHp <= 0 || w <= 0 || h <= 0 || x > 1 || y > 1 || x + w < 0 || y + h < 0) {
        p.magnifierOff(); // a percentage of 0 (or an empty area) magnifies nothing
        return;
    }
    const double sW = sWp, sH = sHp;
    // At 200 % an area with x = -0.1 and w = 0.4 starts from a source of width 0.2 at sx = 0 with
    // centre cx = 0.1. The overhang of 0.1 cuts the width to 0.15 and moves sx to 0.05, so ox
    // becomes 0.025, the distance between the two centres times (200 - 100) / 100.
    double sw = w * 100 / sW, sh = h * 100 / sH;
    double sx = x + (w - sw) / 2, sy = y + (h - sh) / 2;
    double cx = sx + sw / 2, cy = sy + sh / 2;
    const double left = x < 0 ? -x : 0, right = x + w > 1 ? x + w - 1 : 0;
    const double top = y < 0 ? -y : 0, bottom = y + h > 1 ? y + h - 1 : 0;
    sw = sw * (w - left - right) / w;
    sh = sh * (h - top - bottom) / h;
    sx += left * 100 / sW;
    sy += top * 100 / sH;
    // Moves a source span back onto 0..1 and replaces the reference centre with the edge it was
    // pushed against, 1 or 0. A span that overhangs both edges becomes the whole canvas with
    // centre 0.5, which makes the offset 0. A span already inside keeps the area's own centre.
    auto clamp = [](double &s, double size, double &end, double &c) {
        end = s + size;
        if (s >= 0 && end > 1) {
            s = 1 - size;
            end = 1;
            c = 1;
        } else if (s < 0 && end <= 1) {
            s = 0;
            end = size;
            c = 0;
        } else if (s < 0 && end > 1) {
            s = 0;
            end = 1;
            c = 0.5;
        }
    };
    double r, b;
    clamp(sx, sw, r, cx);
    clamp(sy, sh, b, cy);
    // Signed differences: below 100 % the offsets point the other way.
    const double ox = (sW - 100) * (sx + (r - sx) / 2 - cx) / 100;
    const double oy = (sH - 100) * (sy + (b - sy) / 2 - cy) / 100;
    p.stage(3, sx, sy, r - sx, b - sy);
    p.add(208, ox, oy);
    p.add(204, sWp, sHp);
}

} // namespace

QVector<QToolEngineCall> planToolCalls(QVideoSettingData &R, int toolKind, int W, int H,
                                       const QBaseAgileSettings *converter)
{
    Plan p;
    if (isDoubleEqual(R.width, 0.0) && isDoubleEqual(R.height, 0.0))
        R.width = R.height = 0.25;
    double x = R.xpos, y = R.ypos, w = R.width, h = R.height;
    if (converter) {
        const auto tl = converter->recordToTopLeft(R.xpos, R.ypos, R.width, R.height);
        x = tl.first;
        y = tl.second;
    }
    p.add(464, 1);
    // A scale other than 100 on either axis wins over the tool kind. The area is passed unclipped,
    // because planMagnifier needs the overhang to trim the source.
    if (R.overlayScaleW != 100 || R.overlayScaleH != 100) {
        planMagnifier(p, x, y, w, h, R.overlayScaleW, R.overlayScaleH);
        return p.calls;
    }
    if (x > 1 || y > 1 || x + w < 0 || y + h < 0) {
        // Outside the canvas: every stage is reset rather than given an empty rectangle.
        p.add(749, 0.0);
        p.add(1223, 0);
        p.add(1073, 0, 0);
        p.add(731, 0.0);
        p.add(755, 0.0);
    } else {
        // x = -0.1 with w = 0.4 becomes x = 0 with w = 0.3. The width has to be reduced before x
        // is set to 0, or the overhang would be lost.
        if (x < 0) {
            w = x + w;
            x = 0;
        }
        if (x + w > 1)
            w = 1 - x;
        if (y < 0) {
            h = y + h;
            y = 0;
        }
        if (y + h > 1)
            h = 1 - y;
    }

    int cb = R.offset_u, cr = R.offset_v;
    if (toolKind == ToolColour || toolKind == ToolColourBalance) {
        // A balance_red of 40 with the others at 0 gives r = 100, then cb = -16 and cr = 50, as
        // the conversions to int drop the fraction.
        int r = int(2.5 * R.balance_red), b = int(2.5 * R.balance_blue);
        const int g = int(2.5 * R.balance_green);
        if (g < 0)
            r = r + g / 2;
        cb = std::min(int(0.5 * b - 0.1687 * r - 0.3313 * g), 255);
        cr = std::min(int(0.5 * r - 0.4187 * g - 0.0813 * b), 255);
    }
    // 100 is neutral, so the record's offset_y is used there; another percentage overrides that
    // offset.
    int brightness = R.brightness != 100 ? percentToLevel(R.brightness) : R.offset_y;

    if (toolKind == ToolColourFilter) {
        // The strength, rounded to a whole percentage, scales each value's distance from neutral:
        // a saturation of 150 at k = 50 becomes 125, and k = 0 gives 100.
        const int k = int(R.param_strength + 0.5);
        brightness = brightness * k / 100;
        const int saturation = std::max((R.saturation - 100) * k / 100 + 100, 0);
        const int contrast = std::max((R.contrast - 100) * k / 100 + 100, 0);
        const int hue = int(k * R.hue / 100);
        p.stage(3, x, y, w, h);
        p.add(255, vlColourPercentToLevel(saturation));
        p.add(224, vlColourPercentToLevel(contrast));
        p.add(563, hue);
        p.add(1223, brightness);
        p.stage(3, x, y, w, h);
        p.add(1223, brightness);
        p.add(1073, R.offset_u * k / 100, R.offset_v * k / 100);
        return p.calls;
    }
    if (toolKind == ToolColourBalance) {
        p.stage(3, x, y, w, h);
        p.add(1073, cb, cr);
        return p.calls;
    }
    if (toolKind == ToolEffectFilter) {
        // The rectangle travels in the same entry because applyToEngine selects the stage and sets
        // the crop only once the effect picture has loaded.
        QToolEngineCall e;
        e.entry = 859;
        e.v[0] = x;
        e.v[1] = y;
        e.v[2] = w;
        e.v[3] = h;
        e.name = R.filterEffName.toUtf8();
        e.strength = int(R.filterEff_strength);
        p.calls.append(e);
        return p.calls;
    }
    // Blur is given for a 1280 x 720 canvas; a canvas without pixels keeps it as it is.
    const double blurScale = W > 0 && H > 0 ? std::sqrt(double(W) * double(H) / 921600.0) : 1.0;
    p.stage(3, x, y, w, h);
    p.add(255, vlColourPercentToLevel(R.saturation));
    p.add(224, vlColourPercentToLevel(R.contrast));
    p.add(563, int(R.hue));
    p.add(1223, brightness);
    p.stage(2, x, y, w, h);
    p.add(749, R.mosaic);
    p.stage(3, x, y, w, h);
    p.add(1223, brightness);
    p.add(1073, cb, cr);
    p.stage(1, x, y, w, h);
    p.add(731, R.blur_variance * blurScale);
    p.stage(1, x, y, w, h);
    p.add(755, R.sharpen);
    p.add(1174, 1);
    p.magnifierOff();
    return p.calls;
}

// ---- QToolMediaSetting --------------------------------------------------------------------------

QToolMediaSetting::~QToolMediaSetting()
{
    if (m_effect)
        tvReleaseImage(m_effect);
}

bool QToolMediaSetting::initFromMediaInfo(const QBaseMediaInfo &info)
{
    m_toolKind = info.mToolType;
    return QTLImageSetting::initFromMediaInfo(info);
}

bool QToolMediaSetting::applyToEngine(vl_handle d)
{
    QVideoSettingData *R = videoRecord(false);
    if (!R)
        return false;
    int W = 0, H = 0;
    canvasSize(W, H);
    const QVector<QToolEngineCall> calls = planToolCalls(*R, m_toolKind, W, H, agileSettings());
    for (const QToolEngineCall &c : calls) {
        switch (c.entry) {
        case 464: vlFilterBeginUpdate(d, int(c.v[0])); break;
        case 1174: vlFilterSelectStage(d, int(c.v[0])); break;
        case 164: vlNodeSetCrop(d, c.v[0], c.v[1], c.v[2], c.v[3]); break;
        case 1223: vlNodeSetBrightness(d, int(c.v[0])); break;
        case 255: vlNodeSetSaturation(d, int(c.v[0])); break;
        case 224: vlNodeSetContrast(d, int(c.v[0])); break;
        case 563: vlNodeSetHue(d, int(c.v[0])); break;
        case 1073: vlNodeSetColorBalance(d, int(c.v[0]), int(c.v[1])); break;
        case 749: vlFilterSetMosaic(d, c.v[0]); break;
        case 731: vlNodeSetBlur(d, c.v[0]); break;
        case 755: vlNodeSetSharpen(d, c.v[0]); break;
        case 208: vlFilterSetMagnifierOffset(d, c.v[0], c.v[1]); break;
        case 204: vlFilterSetMagnification(d, int(c.v[0]), int(c.v[1])); break;
        case 859: {
            // The previous picture is handed back for the library to reuse or replace.
            int size = 0;
            tvLoadImage(c.name.constData(), c.strength, &m_effect, &size);
            // Without a picture the whole entry is skipped, stage and crop included, and the
            // remaining calls still go out.
            if (m_effect) {
                vlFilterSelectStage(d, 3);
                vlNodeSetCrop(d, c.v[0], c.v[1], c.v[2], c.v[3]);
                vlFilterSetEffect(d, c.name.constData(), m_effect, size);
            }
            break;
        }
        default: break;
        }
    }
    return true;
}
