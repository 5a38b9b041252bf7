// Flat entry points of the composition: text nodes and overlay items.
#include "platform/vidloom/composition_entry.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#include <mutex>

using namespace vl;
using namespace vl::entry;

extern "C" {

// ---- text ----

VL_API void vlTextSetText(vl_handle h, const char *utf8, const char *)
{
    // A null string is stored as an empty text, since assigning a null pointer to a string is
    // undefined.
    withText(h, [&](TextProps &t) { t.text = utf8 ? utf8 : ""; });
}

VL_API void vlTextSetType(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.type = v; }); }

VL_API void vlTextSetScriptSize(vl_handle h, int w, int ht)
{
    withText(h, [&](TextProps &t) {
        t.scriptW = std::clamp(w, 0, 65536);
        t.scriptH = std::clamp(ht, 0, 65536);
    });
}

VL_API int vlTextSetFontFamily(vl_handle h, const char *family)
{
    // Stays 0 unless the callback runs, so the result tells whether the handle led to a text node.
    // It does not tell whether a font of that name exists.
    int ok = 0;
    withText(h, [&](TextProps &t) {
        // A null or empty name selects the default family, so the stored name is not left empty by
        // this call.
        t.family = family && *family ? family : "DejaVu Sans";
        ok = 1;
    });
    return ok;
}

VL_API int vlTextSetFontFile(vl_handle h, const char *path)
{
    int ok = 0;
    withText(h, [&](TextProps &t) {
        // Null clears the file. The path is only stored here, and 1 does not mean that the file
        // could be read.
        t.fontFile = path ? path : "";
        ok = 1;
    });
    return ok;
}

VL_API void vlTextSetSize(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.size = std::clamp(v, 1, 2000); }); }
VL_API void vlTextSetBold(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.bold = v != 0; }); }
VL_API void vlTextSetItalic(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.italic = v != 0; }); }
VL_API void vlTextSetUnderline(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.underline = v != 0; }); }
VL_API void vlTextSetStrikeout(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.strikeout = v != 0; }); }
VL_API void vlTextSetColor(vl_handle h, uint32_t c) { withText(h, [&](TextProps &t) { t.color = c; }); }
VL_API void vlTextSetOutlineColor(vl_handle h, uint32_t c) { withText(h, [&](TextProps &t) { t.outlineColor = c; }); }
VL_API void vlTextSetShadowColor(vl_handle h, uint32_t c) { withText(h, [&](TextProps &t) { t.shadowColor = c; }); }
VL_API void vlTextSetOpacity(vl_handle h, int a) { withText(h, [&](TextProps &t) { t.opacity = std::clamp(a, 0, 255); }); }
VL_API void vlTextSetOutline(vl_handle h, double v) { withText(h, [&](TextProps &t) { t.outline = std::clamp(v, 0.0, 100.0); }); }
VL_API void vlTextSetShadowOffset(vl_handle h, double v) { withText(h, [&](TextProps &t) { t.shadowOffset = std::clamp(v, -100.0, 100.0); }); }
VL_API void vlTextSetShadowAngle(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.shadowAngle = v; }); }
// Five steps of the input make one unit of blur, so 25 is stored as 5.0 and anything from 250 up
// as 50. Dividing by 5.0 keeps the fraction: 7 gives 1.4, where integer division would give 1.
VL_API void vlTextSetShadowBlur(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.shadowBlur = std::clamp(v / 5.0, 0.0, 50.0); }); }
VL_API void vlTextSetOutlineBlur(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.outlineBlur = std::clamp(v / 5.0, 0.0, 50.0); }); }
VL_API void vlTextSetSpacing(vl_handle h, double v) { withText(h, [&](TextProps &t) { t.spacing = std::clamp(v, -100.0, 500.0); }); }
VL_API void vlTextSetLineSpacing(vl_handle h, double v) { withText(h, [&](TextProps &t) { t.lineSpacing = std::clamp(v, -100.0, 500.0); }); }

VL_API void vlTextSetScale(vl_handle h, int sx, int sy)
{
    withText(h, [&](TextProps &t) {
        t.scaleX = std::clamp(sx, 1, 10000);
        t.scaleY = std::clamp(sy, 1, 10000);
    });
}

// The remainder keeps its sign: -370 is stored as -10.
VL_API void vlTextSetAngle(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.angle = v % 360; }); }

VL_API void vlTextSetPosition(vl_handle h, double x, double y)
{
    withText(h, [&](TextProps &t) {
        t.x = x;
        t.y = y;
    });
}

// Values outside 1 to 9 become 0, which measureText treats as a free-standing text placed by x and
// y.
VL_API void vlTextSetAlign(vl_handle h, int an) { withText(h, [&](TextProps &t) { t.align = an >= 1 && an <= 9 ? an : 0; }); }
VL_API void vlTextSetMarginH(vl_handle h, double m) { withText(h, [&](TextProps &t) { t.marginH = m; }); }
VL_API void vlTextSetMarginV(vl_handle h, double m) { withText(h, [&](TextProps &t) { t.marginV = m; }); }
VL_API void vlTextSetTopmost(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.topmost = v; }); }
VL_API void vlTextSetEffectStart(vl_handle h, int, int64_t start)
{
    withText(h, [&](TextProps &t) {
        t.effectStart = start;
        // Tells a start set to 0 apart from a start that was not set.
        t.hasEffectStart = true;
    });
}

// Measures the node's text as now set (the node locked). A free-standing line is laid out in a frame
// three canvases wide and high with the canvas in its middle, so a text at or over the canvas edge
// (the client measures at the corner) is measured whole; aligned texts and scripts keep the canvas.
static void measureText(Node &n, const TextProps &p, int W, int H)
{
    // Created on first use and then kept by the node, so later measurements reuse it.
    if (!n.textRenderer)
        n.textRenderer = std::make_unique<TextRenderer>();
    double b[4] = {0, 0, 0, 0};
    bool ok;
    if (p.type != 1 && p.align == 0) {
        TextProps wide = p;
        // Moves the position from a fraction of the canvas to a fraction of the wide frame. With W
        // = 1920, x = 0 becomes 1920 / 5760, one third, which is the canvas's left edge inside the
        // wide frame; x = 1 becomes two thirds, its right edge.
        wide.x = (p.x * W + W) / (3.0 * W);
        wide.y = (p.y * H + H) / (3.0 * H);
        // The script frame grows with the canvas, so the text keeps its size in the wider frame.
        wide.scriptW = 3 * p.scriptW;
        wide.scriptH = 3 * p.scriptH;
        ok = n.textRenderer->measure(wide, 3 * W, 3 * H, n.textTime, b);
        // Takes the box back to canvas pixels. Text that starts left of or above the canvas gets a
        // negative origin here, which is valid.
        b[0] -= W;
        b[1] -= H;
    } else {
        ok = n.textRenderer->measure(p, W, H, n.textTime, b);
    }
    std::copy(b, b + 4, n.textBox);
    // A failed or empty measurement leaves the flag false, so renderedBox tries again at its next
    // call even though the properties are stored below as the ones measured.
    n.textMeasured = ok && b[2] > 0 && b[3] > 0;
    n.textBoxProps = p;
}

// Gives the box as x, y, width and height in fractions of the owner's canvas, measuring first if
// the kept box is out of date. box is left untouched when there is nothing to report, so callers
// fill it with zeros beforehand.
static bool renderedBox(vl_handle h, double box[4])
{
    bool measured = false;
    auto n = target(h, false);
    if (!n)
        return false;
    // The owner's canvas size turns pixels into fractions.
    int W, H;
    // Asked before the node is locked, so the node's lock is not held during the call into the
    // composition.
    n->owner->canvasSize(W, H);
    std::lock_guard lk(n->lock);
    // A text set since it was last drawn is laid out now: whoever sets a text and asks for its box
    // gets the box of that text, not of the one the last frame showed.
    if (n->isText && !n->text.text.empty() && W > 0 && H > 0) {
        TextProps p = n->text;
        // The anchor is filled in before the comparison because measureText stores the properties
        // with it; a copy without it could differ from textBoxProps each time and force a new
        // layout.
        p.anchor = p.type == 1 ? 7 : textAnchorFor(p.type);
        if (!n->textMeasured || !sameTextLayout(p, n->textBoxProps))
            measureText(*n, p, W, H);
    }
    if (n->textMeasured) {
        box[0] = n->textBox[0] / W;
        box[1] = n->textBox[1] / H;
        box[2] = n->textBox[2] / W;
        box[3] = n->textBox[3] / H;
        measured = true;
    }
    return measured;
}

// Three corners describe the box: top left, top right and bottom left. A box at 0.25, 0.5 sized
// 0.5 by 0.1 gives xs 0.25, 0.75, 0.25 and ys 0.5, 0.5, 0.6. Each array needs room for three
// values, and either may be null. Without a measured text they receive zeros and the result is 0.
VL_API int vlTextRenderedCorners(vl_handle h, double *xs, double *ys)
{
    double b[4] = {0, 0, 0, 0};
    const bool ok = renderedBox(h, b);
    if (xs) {
        xs[0] = b[0];
        xs[1] = b[0] + b[2];
        xs[2] = b[0];
    }
    if (ys) {
        ys[0] = b[1];
        ys[1] = b[1];
        ys[2] = b[1] + b[3];
    }
    return ok ? 1 : 0;
}

VL_API void vlTextRenderedBox(vl_handle h, double *x, double *y, double *w, double *hh)
{
    double b[4] = {0, 0, 0, 0};
    // The result is not passed on, so a caller sees a text that could not be measured as a box of
    // zeros.
    renderedBox(h, b);
    if (x)
        *x = b[0];
    if (y)
        *y = b[1];
    if (w)
        *w = b[2];
    if (hh)
        *hh = b[3];
}

// ---- overlay items ----

VL_API void vlOverlaySetVisibleOrSelect(vl_handle item, int value)
{
    withOverlay(item, [&](Node &n) {
        // One entry point with two meanings, told apart by a count kept in the node. The first
        // call sets visibility, and each later call selects the layer that the following setters
        // write to. Calling with 1 and then 2 shows the item and selects layer 2, so the order of
        // calls matters and an extra call changes the meaning of the next.
        if (n.selectCalls++ == 0) {
            n.overlayHidden = value == 0;
        } else {
            n.selectedLayer = std::clamp(value, 0, 64);
        }
    });
}

VL_API void vlOverlaySetPicture(vl_handle item, const char *, const void *data, int size)
{
    withOverlay(item, [&](Node &n) {
        OverlayLayer &l = n.selected();
        // The flag follows the latest load, so after data that cannot be decoded the layer counts
        // as having no picture, even if it had one before.
        l.hasPic = loadPictureBytes(data, size, l.pic);
    });
}

VL_API void vlOverlaySetOpacity(vl_handle item, int a) { withOverlay(item, [&](Node &n) { n.selected().opacity = std::clamp(a, 0, 255); }); }

VL_API void vlOverlaySetPosition(vl_handle item, double x, double y)
{
    withOverlay(item, [&](Node &n) {
        // Only layer 0 marks the item itself as placed; moving another layer leaves that flag
        // alone.
        if (n.selectedLayer == 0)
            n.overlayPlaced = true;
        n.selected().x = x;
        n.selected().y = y;
    });
}

VL_API void vlOverlaySetSize(vl_handle item, double w, double h)
{
    withOverlay(item, [&](Node &n) {
        n.selected().w = std::clamp(w, 0.0, 64.0);
        n.selected().h = std::clamp(h, 0.0, 64.0);
    });
}

VL_API void vlOverlaySetAngle(vl_handle item, double d) { withOverlay(item, [&](Node &n) { n.selected().angle = d; }); }
VL_API void vlOverlaySetBlur(vl_handle item, double b) { withOverlay(item, [&](Node &n) { n.selected().blur = std::clamp(b, 0.0, 400.0); }); }
// Saturation and contrast are stored as given here, while the video node setters of the same names
// limit them to -255 to 255.
VL_API void vlOverlaySetSaturation(vl_handle item, int v) { withOverlay(item, [&](Node &n) { n.selected().saturation = v; }); }
VL_API void vlOverlaySetContrast(vl_handle item, int v) { withOverlay(item, [&](Node &n) { n.selected().contrast = v; }); }
VL_API void vlOverlaySetHue(vl_handle item, int v) { withOverlay(item, [&](Node &n) { n.selected().hue = v % 360; }); }
VL_API void vlOverlaySetValue24(vl_handle item, int v) { withOverlay(item, [&](Node &n) { n.selected().value24 = v; }); }

VL_API void vlOverlaySetValues40(vl_handle item, double a, double b)
{
    withOverlay(item, [&](Node &n) {
        n.selected().values40[0] = a;
        n.selected().values40[1] = b;
    });
}

VL_API void vlOverlaySetValues56(vl_handle item, int a, int b)
{
    withOverlay(item, [&](Node &n) {
        n.selected().values56[0] = a;
        n.selected().values56[1] = b;
    });
}

VL_API void vlOverlaySetMask(vl_handle item, vl_handle mask)
{
    Image m;
    // The mask is made from the frame before the item is entered. A null handle or a failed
    // conversion puts an empty image in place of the old mask, so null is also the way to remove
    // it.
    const bool ok = mask && maskFromFrame(mask, m);
    withOverlay(item, [&](Node &n) { n.overlayMask = ok ? std::move(m) : Image(); });
}

VL_API void vlOverlaySetTextMask(vl_handle item, vl_handle mask)
{
    Image m;
    const bool ok = mask && maskFromFrame(mask, m);
    withOverlay(item, [&](Node &n) { n.overlayTextMask = ok ? std::move(m) : Image(); });
}

VL_API void vlOverlaySetMaskPlacement(vl_handle item, int text, int scale, double a, double b)
{
    withOverlay(item, [&](Node &n) {
        // Each array holds two pairs, and scale picks the second one. With text and scale both
        // nonzero, 0.5 and 0.25 go to textMaskPlace[2] and [3], while the first pair keeps its
        // values. Setting a whole placement therefore takes two calls.
        double *place = text ? n.textMaskPlace : n.maskPlace;
        place[scale ? 2 : 0] = a;
        place[scale ? 3 : 1] = b;
    });
}

VL_API void vlOverlaySetText(vl_handle item, const char *text) { withOverlay(item, [&](Node &n) { n.ovlText = text ? text : ""; }); }
VL_API void vlOverlaySetTextAnchor(vl_handle item, int a) { withOverlay(item, [&](Node &n) { n.ovlAnchor = a; }); }
VL_API void vlOverlaySetTextOpacity(vl_handle item, int a) { withOverlay(item, [&](Node &n) { n.ovlTextOpacity = std::clamp(a, 0, 255); }); }
VL_API void vlOverlaySetTextAngle(vl_handle item, double d) { withOverlay(item, [&](Node &n) { n.ovlTextAngle = d; }); }

VL_API void vlOverlaySetTextScale(vl_handle item, int w, int h)
{
    withOverlay(item, [&](Node &n) {
        // At least 1 on each axis, as for the scale of text nodes.
        n.ovlTextScale[0] = std::clamp(w, 1, 10000);
        n.ovlTextScale[1] = std::clamp(h, 1, 10000);
    });
}

VL_API void vlOverlaySetTextPosition(vl_handle item, double x, double y)
{
    withOverlay(item, [&](Node &n) {
        n.ovlTextPos[0] = x;
        n.ovlTextPos[1] = y;
    });
}

VL_API void vlOverlaySetTextScriptSize(vl_handle item, int w, int h)
{
    withOverlay(item, [&](Node &n) {
        // Same limits as vlTextSetScriptSize: negative sizes become 0, and 0 is stored as it is.
        n.ovlScriptSize[0] = std::clamp(w, 0, 65536);
        n.ovlScriptSize[1] = std::clamp(h, 0, 65536);
    });
}

} // extern "C"
