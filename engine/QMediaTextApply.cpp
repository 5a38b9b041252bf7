// How a text record reaches the engine's text object: measured, composed by the clip's text effect
// and written in a fixed order.
#include "engine/QBaseMediaSettings.h"

#include "engine/QCombinedGeometry.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "workarea/common/QTextRenderSettings.h"

#include <QFile>

#include <cmath>

namespace {

// A null manager counts as one without items, so callers need no check of their own.
bool headTailHasItems(QHeadTailTextManager *m) { return m && !m->isEmpty(); }

} // namespace

// Works on the clip's own text record in two passes. If the layout may have changed, a centred
// copy is applied and measured and the new box is stored. Then a fresh copy is placed and applied
// for good. Both passes go through applyTextRecord, so the measured text is styled like the shown
// one.
bool QBaseMediaSettings::applyTextToEngine(vl_handle object)
{
    QTextSettingData *T = object ? textRecord(false) : nullptr;
    if (!T)
        return false;
    QHeadTailTextManager *headTail = headTailManager();
    QThirdEffectManager *effects = thirdEffectManager();
    bool changed = false;
    // The change flag is cleared as it is read, so one change leads to one new measurement and not
    // to one on each call.
    if (effects || headTailHasItems(headTail)) {
        if (headTail) {
            changed = headTail->isEffectActive();
            headTail->setEffectActive(false);
        } else {
            changed = effects->changed();
            effects->setChanged(false);
        }
    }

    int W = 0, H = 0;
    canvasSize(W, H);
    QVideoSettingData *parent = parentVideoRecord();
    // The record as the engine sees it inside a combined clip; a pending scale is taken from it.
    auto mapped = [&]() {
        // The parent's transform works on a copy, so T keeps its unmapped values and repeated
        // calls don't add the transform twice.
        QTextSettingData copy = *T;
        // The transform must stand before the scale_pending test: it has to run for every record
        // with a parent, while the flag only decides whether the resulting scale is kept in T.
        if (parent && combineParentTextTransform(&copy, parent, W, H) && T->scale_pending) {
            T->scale_x = copy.scale_x;
            T->scale_y = copy.scale_y;
            T->scale_pending = false;
        }
        return copy;
    };

    // A box of 0 by 0 stands for one not measured yet.
    if (changed || T->relayout || (T->box_width == 0.0 && T->box_height == 0.0)) {
        QTextSettingData copy = mapped();
        // Measured at the canvas centre: the engine centres a line on its point (or shifts a line-end
        // anchor by half its box), so only there does the whole line have room on the canvas.
        copy.xpos = copy.ypos = 0.5;
        // Nodes take no player reference; the caller keeps the object alive for the call anyway.
        vl_handle ref = vlPlayerRetain(object);
        // Starts from the stored box because measureTextRecord leaves the values alone when the
        // engine gives no corners; the old size then stays.
        double box[2] = {T->box_width, T->box_height};
        const bool ok = measureTextRecord(ref ? ref : object, copy, box);
        // Released before the result is tested, so the failure return doesn't leak the reference.
        if (ref)
            vlPlayerRelease(ref);
        if (!ok)
            return false;
        T->box_width = box[0];
        T->box_height = box[1];
        T->relayout = false;
        refreshWatermarkMotion();
    }

    // Mapped again, since the measuring copy lost its position and holds the old box;
    // applyTextRecord needs the new width to shift a line-end anchor.
    QTextSettingData copy = mapped();
    // The record counts positions from the canvas centre, the engine has the centre at 0.5: a
    // stored 0.25 is sent as 0.75.
    copy.xpos += 0.5;
    copy.ypos += 0.5;
    const bool result = applyTextRecord(object, &copy);
    saveTextSetting(copy);
    if (QWatermarkMotionManager *m = watermarkMotionManager())
        m->refreshSecondTextRecord();
    return result;
}

// Writes one record to the object. R points at the caller's record until an effect composes a
// replacement, and the setters from the effect start down read through R. The false result means a
// null argument.
bool QBaseMediaSettings::applyTextRecord(vl_handle object, const QTextSettingData *record)
{
    if (!object || !record)
        return false;
    int W = 0, H = 0;
    canvasSize(W, H);
    // If either side is 0, both are taken from the object, so the two sides come from the same
    // source.
    if (W == 0 || H == 0) {
        W = vlPlayerCodedWidth(object);
        H = vlPlayerCodedHeight(object);
    }
    int N = 25, D = 1;
    frameRate(N, D);
    const QTextSettingData *R = record;
    // The remainder keeps its sign, so the result isn't limited to one turn: 30 gives 330, 0 gives
    // 360 and -30 gives 390.
    const int angle = 360 - (R->text_angle % 360);

    double x = R->xpos, y = R->ypos;
    if (R->usealign) {
        vlTextSetAlign(object, R->text_align);
        vlTextSetMarginH(object, R->margin_h);
        vlTextSetMarginV(object, R->margin_v);
    } else {
        const double r = angle * 3.141592654 / 180;
        QHeadTailTextManager *headTail = headTailManager();
        // Without a manager the anchor is shifted. A head-tail manager with items decides before
        // the third effects do.
        bool shift = true;
        if (headTailHasItems(headTail))
            shift = headTail->isEffectReady();
        else if (QThirdEffectManager *effects = thirdEffectManager())
            shift = effects->keepsAlignment();
        const double uw = unsigned(W), uh = unsigned(H);
        // Moves the anchor half a box width along the rotated line, one way for 35 and the other
        // for 36. box_width is a fraction of the canvas width, so the y part is converted through
        // pixels. With width 0.4, type 35 and no rotation, x goes from 0.5 to 0.3. At text_angle
        // 90 on 1920x1080, y goes from 0.5 to about 0.14.
        if (shift && uh > 0 && (R->asstype == 35 || R->asstype == 36)) {
            const double sign = R->asstype == 35 ? 1.0 : -1.0;
            x -= sign * std::cos(r) * R->box_width * 0.5;
            y += sign * std::sin(r) * (uw * R->box_width / uh) * 0.5;
        }
        vlTextSetPosition(object, x, y);
    }

    // Declared outside the block below because R may point to it until the last setter.
    QTextSettingData composed;
    QHeadTailTextManager *headTail = headTailManager();
    QThirdEffectManager *effects = thirdEffectManager();
    if (effects || headTailHasItems(headTail)) {
        QTextSettingData C = *R;
        C.xpos = x;
        C.ypos = y;
        C.canvas_width = W;
        C.canvas_height = H;
        C.fps_num = N;
        C.fps_den = D;
        if (QMediaBlockChunk *clip = blockChunk()) {
            C.clip_start = clip->getStartTime();
            C.clip_duration = clip->duration();
        }
        // Third effects get their turn when the head-tail manager has no items or declines; if
        // neither composes, R stays the caller's record.
        if (headTailHasItems(headTail) && headTail->composeHeadTail(C)) {
            composed = C;
            R = &composed;
        } else if (effects && effects->composeSubtitle(C)) {
            composed = C;
            R = &composed;
        }
    }

    // The effect start adds the clip's start, and its owner's if it has one, to the offset: offset
    // 50, clip at 200, owner at 1000 give 1250, with the window starting at 1200.
    qint64 s = R->effect_offset;
    if (QMediaBlockChunk *clip = blockChunk()) {
        qint64 start = clip->getStartTime();
        if (QTLMediaChunk *owner = clip->ownerChunk())
            start += owner->getStartTime();
        s += start;
        vlNodeSetSecondWindow(object, start, clip->duration());
    }
    vlTextSetEffectStart(object, 0, s);
    vlTextSetText(object, R->text.constData(), nullptr);
    vlTextSetOpacity(object, R->alpha);
    const int f = textRenderFactor();
    vlTextSetScale(object, int(f * R->scale_x), int(f * R->scale_y));
    vlTextSetTopmost(object, R->topmost ? 1 : 0);
    vlTextSetType(object, R->asstype);
    // The frame every text is laid out in, scaled to the canvas (the size the effect scripts were
    // given too): the font size counts in its pixels, the scale above carries the factor.
    vlTextSetScriptSize(object, 384 * f, 288 * f);

    if (!R->font_name.isEmpty()) {
        QByteArray family = R->font_name.toUtf8();
        if (family.startsWith('@'))
            family.remove(0, 1);
        vlTextSetFontFamily(object, family.constData());
    } else {
        vlTextSetFontFamily(object, "");
    }
    if (!R->font_file.isEmpty()) {
        // The record's own font file wins. The default file stands in for one exact family name,
        // and only if that isn't installed and the file exists.
        vlTextSetFontFile(object, R->font_file.toUtf8().constData());
    } else if (R->font_name == QLatin1String("Arial Unicode MS") && !arialUnicodeInstalled()) {
        const QString fallback = defaultFontFile();
        if (!fallback.isEmpty() && QFile::exists(fallback))
            vlTextSetFontFile(object, fallback.toUtf8().constData());
    }
    vlTextSetSize(object, R->text_size);
    vlTextSetBold(object, R->text_bold ? 1 : 0);
    vlTextSetItalic(object, R->text_italic ? 1 : 0);
    vlTextSetUnderline(object, R->text_underline ? 1 : 0);
    vlTextSetStrikeout(object, R->text_strikeout ? 1 : 0);
    vlTextSetAngle(object, angle);
    vlTextSetColor(object, R->text_color);
    vlTextSetShadowColor(object, R->shadow_color);
    vlTextSetOutlineColor(object, R->outline_color);
    vlTextSetShadowOffset(object, R->shadow_offset);
    vlTextSetOutline(object, R->outline_size);
    // The shadow angle is relative to the text, so it turns with it: shadow 45 and text 30 send
    // 30.
    vlTextSetShadowAngle(object, R->shadow_angle + R->text_angle - 45);
    vlTextSetOutlineBlur(object, 5 * R->outline_blur);
    vlTextSetShadowBlur(object, 5 * R->shadow_blur);
    vlTextSetSpacing(object, R->spacing_h);
    vlTextSetLineSpacing(object, R->spacing_v);
    return true;
}

// Applies the record, then reads the drawn corners back. Without corners or a canvas size it still
// returns true and leaves out unchanged.
bool QBaseMediaSettings::measureTextRecord(vl_handle object, const QTextSettingData &record, double out[2])
{
    if (!applyTextRecord(object, &record))
        return false;
    double xs[3] = {0, 0, 0}, ys[3] = {0, 0, 0};
    int W = 0, H = 0;
    canvasSize(W, H);
    const double uw = unsigned(W), uh = unsigned(H);
    if (vlTextRenderedCorners(object, xs, ys) == 1 && uw > 0 && uh > 0) {
        // Corners are canvas fractions, so distances are taken in pixels to hold for rotated text
        // too. On 1920x1080, offsets of 0.3 and 0.4 are 576 and 432 pixels, 720 in all, which is
        // 0.375 of the width.
        out[0] = std::sqrt((xs[1] - xs[0]) * (xs[1] - xs[0]) * uw * uw + (ys[1] - ys[0]) * (ys[1] - ys[0]) * uh * uh) / uw;
        out[1] = std::sqrt((xs[2] - xs[0]) * (xs[2] - xs[0]) * uw * uw + (ys[2] - ys[0]) * (ys[2] - ys[0]) * uh * uh) / uh;
    }
    return true;
}
