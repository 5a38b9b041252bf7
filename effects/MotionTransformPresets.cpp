// Transitions that bring an overlay in or take it out by moving, scaling, turning or fading its box,
// some of them asking the renderer for a named filter with a strength in ten-thousandths.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionProgress.h"

#include <cmath>
#include <cstdlib>

namespace {

// Goes 0 → 0.5 → 1 as p does, steep in the middle; ignores the acceleration.
double sCurve(double p) { return 0.5 / std::atan(2.0) * std::atan((p - 0.5) * 4.0) + 0.5; }

// Scales the box by k about its centre.
void scaleAboutCentre(OverlayState &s, double k)
{
    // The old size is read first because the shift needs the difference between old and new: with
    // w 0.4 and k 0.5 the width becomes 0.2 and x moves right by 0.1, leaving the centre where it
    // was.
    const double w = s.width, h = s.height;
    s.width = k * w;
    s.height = k * h;
    s.x += (w - s.width) * 0.5;
    s.y += (h - s.height) * 0.5;
}

// Two draws of the process-wide generator, x first, each moving by up to ±amount.
void shake(OverlayState &s, double amount)
{
    // The remainder is 0..20, so the factor runs from -1.0 to 1.0 in steps of 0.1. Two named draws
    // fix which one goes to x; inside one expression the order could vary.
    const int r1 = std::rand();
    const int r2 = std::rand();
    s.x += double((r1 % 21) - 10) / 10.0 * amount;
    s.y += double((r2 % 21) - 10) / 10.0 * amount;
}

// An entering overlay is hidden until sc reaches 0.5 and then gets strengths from 5000 up; a
// leaving one gets strengths up to 5000 and is hidden after that. The two halves therefore
// continue one ramp across the cut.
void namedFilter(OverlayState &s, bool enter, double sc, const char *name)
{
    if ((enter && sc >= 0.5) || (!enter && sc <= 0.5)) {
        s.filterName = name;
        s.filterStrength = int(sc * 10000.0);
    } else {
        s.alpha = 0;
    }
}

// Leaving plays over the first half of sc only: up to 30 degrees of extra turn, growth towards
// three times the size and a strength doubled so that it still nears 10000 by sc 0.5. Entering
// plays over the second half, where filter, scale and shake each have their own window.
void warp(OverlayState &s, bool enter, double sc)
{
    if (!enter) {
        if (sc >= 0.5) {
            s.alpha = 0;
            return;
        }
        s.rotation = int(sc * 60.0 + s.rotation);
        scaleAboutCentre(s, 1.0 + 4.0 * sc);
        shake(s, 0.005);
        s.filterName = "Zoom Blur";
        s.filterStrength = int(sc * 2.0 * 10000.0);
        return;
    }
    if (sc < 0.5) {
        s.alpha = 0;
        return;
    }
    if (sc < 0.9) {
        s.filterName = "Tile Zoom Blur";
        s.filterStrength = int(sc * 10000.0);
    }
    // The last stretch shrinks from 1.3 at sc 0.7 to exactly 1.0 at sc 1, so the overlay lands at
    // its own size; sc 0.85 gives 1.15.
    if (sc > 0.67)
        scaleAboutCentre(s, sc < 0.7 ? 1.0 + (sc - 0.67) / (0.7 - 0.67) * 0.4 : 1.3 - (sc - 0.7) * 0.3 / (1.0 - 0.7));
    if (sc > 0.65 && sc < 0.95)
        shake(s, 0.01);
}

// Leaving only blurs the overlay and hides it at half way. Entering starts at twice the size and
// shrinks to its own, with x and y corrected separately.
void warpZoom(OverlayState &s, bool enter, double sc)
{
    if (!enter) {
        if (sc >= 0.5) {
            s.alpha = 0;
        } else {
            s.filterName = "Tile Zoom Blur 1";
            s.filterStrength = int(sc * 10000.0);
        }
        return;
    }
    if (sc < 0.5) {
        s.alpha = 0;
        return;
    }
    const double w = s.width, h = s.height;
    const double k = (1.0 - sc) * 2.0 + 1.0;
    const double c = (w - k * w) * 0.5;
    const double d = w * 0.06;
    if (sc > 0.94) {
        // The extra shift of 6% of the width fades out here: at sc 0.94 it is still the full d,
        // matching the other branch, and at sc 1 it is zero.
        s.x += c - d * (1.0 - sc) / 0.06;
    } else {
        s.x += c - d;
        s.filterName = "Tile Zoom Blur 1";
        s.filterStrength = int(sc * 10000.0);
    }
    // Falls from 1 at sc 0.5 to 0 at sc 0.94 and is held there. At sc 0.72 it is 0.5, which lifts
    // the box by a quarter of its height.
    double g = (0.94 - sc) / (0.94 - 0.5);
    if (g < 0.0)
        g = 0.0;
    s.y -= g * h * 0.5;
    s.width = k * w;
    s.height = k * h;
}

} // namespace

// Changes the running state relative to what it already holds, so the result builds on earlier
// motions of the frame. Cases using e follow the acceleration setting; those using sCurve take the
// plain progress p. A row without a case leaves the state as it is.
void runTransformPreset(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    const bool enter = m.timing().flag2;
    const double p = frameAdjustedTransitionProgress(m);
    const double e = easeProgress(p, m.timing().acceleration);

    switch (row) {
    case MotionPushLeft:
        // Offsets are whole frames: at snapS 0.25 an entering overlay sits 0.75 of a frame right
        // of its place, a leaving one 0.25 left of it.
        s.x += enter ? 1.0 - snapS(e) : -snapS(e);
        break;
    case MotionPushRight:
        s.x += enter ? snapS(e) - 1.0 : snapS(e);
        break;
    case MotionPushUp:
        s.y += enter ? 1.0 - snapS(e) : -snapS(e);
        break;
    case MotionPushDown:
        s.y += enter ? snapS(e) - 1.0 : snapS(e);
        break;
    case MotionPress: {
        const double es = snapS(e);
        if (enter) {
            s.y += es - 1.0;
        } else {
            // The top edge heads for the bottom of the frame while the height shrinks to nothing:
            // y 0.2 and height 0.4 become 0.6 and 0.2 at es 0.5.
            s.y += es * (1.0 - s.y);
            s.height -= es * s.height;
        }
        break;
    }
    case MotionZoom: {
        const double ez = snapZ(e);
        if (enter ? ez < 0.5 : ez >= 0.5) {
            s.alpha = 0;
            break;
        }
        // k is the share of the size taken away, at most 0.96, so the visible box keeps at least
        // 4%. Position is moved before the size changes, since both use the old size.
        const double k = enter ? (1.0 - ez) * 2.0 * 0.96 : 2.0 * ez * 0.96;
        s.x += s.width * k * 0.5;
        s.y += s.height * k * 0.5;
        s.width -= s.width * k;
        s.height -= s.height * k;
        break;
    }
    case MotionFade: {
        const double ep = e < 0.0 ? 0.0 : (e > 1.0 ? 1.0 : e);
        if (enter ? ep <= 0.6 : ep >= 0.4) {
            s.alpha = 0;
            break;
        }
        // The visible 40% of the progress is stretched to 0..1 by 2.5: entering at 0.8 or leaving
        // at 0.2 gives half. It multiplies the overlay's own alpha, which stays the upper limit.
        double f = enter ? (ep - 0.6) * 2.5 : 1.0 - ep * 2.5;
        f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
        s.alpha = int(f * s.alpha);
        break;
    }
    case MotionFadeRotate: {
        const double es = snapS(e);
        const double k = enter ? 0.5 * es + 0.5 : 1.0 - 0.5 * es;
        scaleAboutCentre(s, k);
        if (enter) {
            s.rotation = int(es * 90.0 - 90.0);
            s.alpha = int(es * s.alpha);
        } else {
            s.rotation = int(es * 90.0 + s.rotation);
            s.alpha = int((1.0 - es) * s.alpha);
        }
        break;
    }
    case MotionTwirl: {
        const double sc = snapS(sCurve(p));
        if (enter ? sc <= 0.5 : sc >= 0.5) {
            s.alpha = 0;
            break;
        }
        // Both directions meet at 5% of the size at sc 0.5. The rotation below spans 1800 degrees,
        // five whole turns, so an entering overlay ends upright.
        const double k = enter ? (sc - 0.5) * 2.0 * 0.95 + 0.05 : 1.0 - sc * 2.0 * 0.95;
        s.rotation = int(sc * 1800.0 + 0.5);
        scaleAboutCentre(s, k);
        break;
    }
    case MotionWarp:
        warp(s, enter, sCurve(p));
        break;
    case MotionWarpZoom:
        warpZoom(s, enter, sCurve(p));
        break;
    case MotionFlipRoll1:
        namedFilter(s, enter, sCurve(p), "Flip Roll Up");
        break;
    case MotionFlipRoll2:
        namedFilter(s, enter, sCurve(p), "Flip Roll Down");
        break;
    case MotionFlipRoll3:
        namedFilter(s, enter, sCurve(p), "Flip Roll Left");
        break;
    case MotionFlipRoll4:
        namedFilter(s, enter, sCurve(p), "Flip Roll Right");
        break;
    case MotionBlurryRoll1:
        namedFilter(s, enter, sCurve(p), "Blurry Roll Down");
        break;
    case MotionBlurryRoll2:
        namedFilter(s, enter, sCurve(p), "Blurry Roll Left");
        break;
    case MotionBlurryCross1:
        namedFilter(s, enter, sCurve(p), "Blurry Cross Right Up");
        break;
    default:
        break;
    }
}
