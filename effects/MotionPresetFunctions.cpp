// Animations an overlay plays inside its clip: turning, swinging, jumping, rolling, fading, the radar
// sweep over its mask, and the family that brings it in from one side or takes it out.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionProgress.h"

#include <cmath>
#include <cstdlib>

namespace {

// Changes the overlay's running state for one frame: its place, size, rotation, alpha or mask.
// runMotionPreset picks the case by row; most cases turn the local time into progress, ease and
// snap it here, and feed it to a small curve such as swing or jump. Positions and sizes are
// fractions of the frame. Changes build on the values already in the state, so a second call for
// the same frame would apply them twice.
double eased(const CWatermarkMotioner &m, double p) { return snapS(easeProgress(p, m.timing().acceleration)); }

// Over the motion's length less one frame; a length of one frame or less shows the end state.
double progressP1(const CWatermarkMotioner &m) { return eased(m, motionPresetProgress(m)); }

// Left out below when the duration is 0.
double progressP2Raw(const CWatermarkMotioner &m) { return wholeDurationProgress(m); }

// Repeats the motion every duration: with a duration of 2000, a local time of 4500 gives 0.25. The
// duration must not be 0, which the caller checks before the modulo.
double progressP3(const CWatermarkMotioner &m)
{
    const quint64 d = quint64(m.timing().duration);
    const double p = double(quint64(m.in().localTime) % d) / double(m.timing().duration);
    return eased(m, p > 1.0 ? 1.0 : p);
}

// Scales the alpha already there, so an overlay that is partly transparent stays so in proportion;
// the result is truncated.
void scaleAlpha(OverlayState &s, double f) { s.alpha = int(s.alpha * f); }

// Out to one side by 0.05, over to the other, back.
double swing(double e)
{
    // The three lines meet at -0.05 for e = 0.25 and 0.05 for e = 0.75, and end at 0, so there is
    // no jump between them or on a repeat.
    if (e < 0.25)
        return -0.2 * e;
    if (e < 0.75)
        return 0.2 * (e - 0.5);
    return -0.2 * (e - 1.0);
}

// Three hops of falling height under the same gravity.
double jump(double e)
{
    // Each hop starts and lands at 0. The peaks are about 0.306 at e = 0.25, 0.110 at 0.65 and
    // 0.049 at 0.9.
    if (e < 0.5)
        return 2.45 * e - 4.9 * e * e;
    if (e < 0.8) {
        const double c = e - 0.5;
        return 1.47 * c - 4.9 * c * c;
    }
    const double c = e - 0.8;
    return 0.98 * c - 4.9 * c * c;
}

void radar(CWatermarkMotioner &m, OverlayState &s)
{
    if (!s.mask)
        return;
    const double e = progressP1(m);
    s.maskWritten = true;
    if (!maskUsable(s))
        return;
    const int a = int(360.0 * e);
    // The beam is 40 degrees wide and starts 130 degrees behind a. At a = 0 it spans 230 to 270,
    // so its bright edge points straight up, and with y growing downwards it turns clockwise.
    const int trailing = (a + 230) % 360;
    const int cx = s.frameWidth >> 1, cy = s.frameHeight >> 1;
    for (int y = 0; y < s.frameHeight; ++y) {
        quint8 *row = s.mask + qint64(y) * s.maskStride;
        for (int x = 0; x < s.frameWidth; ++x) {
            double angle = std::atan2(double(y - cy), double(x - cx)) * 180.0 / M_PI;
            if (angle < 0.0)
                angle += 360.0;
            // Measured from the trailing edge and wrapped, so a beam crossing 0 stays whole:
            // trailing 350 and angle 10 give d = 20, which yields 212.
            double d = angle - trailing;
            if (d < 0.0)
                d += 360.0;
            if (d <= 40.0) {
                const int v = int(170.0 + 85.0 * d / 40.0);
                row[x] = quint8(v > 255 ? 255 : v);
            } else {
                row[x] = multiplyMaskByte(row[x], 170);
            }
        }
    }
}

enum class Axis { X, Y };

// The sign of sigma sets the direction along the axis. Variant 2 slides half a frame with a fade,
// and its exit goes back the way it came in. Variant 1 enters fast and then wobbles to rest, and
// its exit first nudges forward.
void enterExit(CWatermarkMotioner &m, OverlayState &s, Axis axis, double sigma, int variant, bool enter)
{
    if (m.timing().duration == 0)
        return;
    double &coord = axis == Axis::X ? s.x : s.y;
    if (variant == 1 && enter) {
        const double p = progressP2Raw(m);
        if (p < 0.1) {
            // The first tenth covers the whole half frame on uneased progress: at p = 0.05 the
            // overlay is 0.25 short of its place and its alpha is 50 lower. Both offsets reach 0
            // at p = 0.1.
            coord += sigma * (5.0 * p - 0.5);
            s.alpha = int(s.alpha + 1000.0 * p - 100.0 + 0.5);
        } else {
            // A sine that starts at 0 and fades out with 1 - p, so the overlay ends exactly on its
            // place.
            coord += sigma * std::sin((p - 0.1) * 16.0) * (1.0 - p) * 0.03125;
        }
        return;
    }
    const double e = eased(m, progressP2Raw(m));
    if (variant == 1) {
        if (e < 0.5) {
            coord += sigma * 0.04 * e;
        } else {
            // Starts from the 0.02 reached by the nudge and ends at -0.5. Only the horizontal exit
            // fades, from full alpha at e = 0.5 to 0 at the end.
            coord += sigma * (0.02 - (e - 0.5) * 1.04);
            if (axis == Axis::X)
                scaleAlpha(s, (1.0 - e) * 2.0);
        }
    } else if (enter) {
        coord += sigma * (0.5 * e - 0.5);
        scaleAlpha(s, e);
    } else {
        coord -= sigma * 0.5 * e;
        scaleAlpha(s, 1.0 - e);
    }
}

} // namespace

void runMotionPreset(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    switch (row) {
    case MotionRotate: {
        const double e = progressP1(m);
        // A full turn comes back to the starting angle: 300 degrees at e = 0.25 becomes 30, and at
        // e = 1 it is 300 again.
        s.rotation = (int(360.0 * e) % 360 + s.rotation) % 360;
        break;
    }
    case MotionEnlarged: {
        if (m.timing().duration == 0)
            break;
        const double e = progressP3(m);
        // The scale runs from 0.8 to 1.12 of the box.
        const double k = (0.4 * e + 1.0) * 0.8;
        const double w = k * s.width, h = k * s.height;
        // Move the corner by half the growth while the old size is still in the state; this keeps
        // the centre in place.
        s.x -= (w - s.width) / 2.0;
        s.y -= (h - s.height) / 2.0;
        s.width = w;
        s.height = h;
        break;
    }
    case MotionClockwiseRotateZoomIn: {
        const double e = progressP1(m);
        // At e = 0 the box has half its size and is moved in by a quarter on each side, so its
        // centre holds. The moves must come before the size is changed.
        const double c = (1.0 - e) * 0.25;
        s.x += c * s.width;
        s.y += c * s.height;
        s.width *= (e + 1.0) * 0.5;
        s.height *= (e + 1.0) * 0.5;
        s.rotation += int(360.0 * e);
        break;
    }
    case MotionDown1: {
        const double e = progressP1(m);
        // Drops from -0.3 to its place in the first tenth, then swings about it with a sine that
        // dies away at e = 1.
        if (10.0 * e <= 1.0)
            s.y += 0.3 * (10.0 * e) - 0.3;
        else
            s.y += std::sin((e - 0.1) * 9.42) * (1.0 - e) * 0.5;
        break;
    }
    case MotionDown2: {
        // Uses the progress without easing, for both the fade and the 0.3 slide.
        const double p = motionPresetProgress(m);
        scaleAlpha(s, p);
        s.y += (1.0 - p) * -0.3;
        break;
    }
    case MotionExpansion: {
        const double e = progressP1(m);
        scaleAlpha(s, e);
        // Up to e = 0.2 the box is a strip a fifth of its height, centred by the 0.4 offset,
        // sliding in from 0.2 of its width to the left.
        const double v = 1.0 - e / 0.2;
        if (v >= 0.0) {
            s.x -= 0.2 * v * s.width;
            s.y += 0.4 * s.height;
            s.height *= 0.2;
        } else {
            // Opens the strip to full height about its middle; at g = 0 it matches the strip
            // above, so the two phases join.
            const double g = (e - 0.2) / 0.8;
            s.y += (1.0 - g) * 0.4 * s.height;
            s.height *= 0.8 * g + 0.2;
        }
        break;
    }
    case MotionFadePreset:
        scaleAlpha(s, progressP1(m));
        break;
    case MotionSwing:
        s.x += swing(progressP1(m));
        break;
    case MotionBreath: {
        // Moving the corner by k and taking 2k off the size keeps the centre still. The box first
        // grows by up to 0.1, then shrinks by as much, so a box smaller than that is held at 0.
        const double k = swing(progressP1(m));
        s.x += k;
        s.y += k;
        s.width -= 2.0 * k;
        if (s.width < 0.0)
            s.width = 0.0;
        s.height -= 2.0 * k;
        if (s.height < 0.0)
            s.height = 0.0;
        break;
    }
    case MotionFlicker: {
        const double e = progressP1(m);
        // Alpha dips to half at e = 0.5 and is back in full at the end.
        scaleAlpha(s, std::fabs((1.0 - 2.0 * e) * 0.5) + 0.5);
        break;
    }
    case MotionJump:
        s.y -= jump(progressP1(m));
        break;
    case MotionRollLeft: {
        const double e = progressP1(m);
        // The path is the frame plus the box. With x = 0.4 and width 0.2, the box is just out on
        // the left at e = 0.5, comes back in at the right edge, and at e = 1 is at 0.4 again.
        s.x -= e * (s.width + 1.0);
        if (s.x < -s.width)
            s.x += s.width + 1.0;
        break;
    }
    case MotionRollRight: {
        const double e = progressP1(m);
        s.x += e * (s.width + 1.0);
        // Wrap only once the box has wholly left on the right, putting it just outside the left
        // edge.
        if (s.x > 1.0)
            s.x -= 1.0 + s.width;
        break;
    }
    case MotionRollUp: {
        const double e = progressP1(m);
        s.y -= e * (s.height + 1.0);
        if (s.y < -s.height)
            s.y += s.height + 1.0;
        break;
    }
    case MotionRollDown: {
        const double e = progressP1(m);
        s.y += e * (s.height + 1.0);
        if (s.y > 1.0)
            s.y -= 1.0 + s.height;
        break;
    }
    case MotionRadar:
        radar(m, s);
        break;
    case MotionBounce: {
        // Squash and stretch in units of the box: the box keeps its area and its centre line. For a full-frame
        // box (1 x 1) this is y += 0.2q, h -= 0.1q or 0.2q, w = 1/h, x += (1 - 1/h)/2; a title's smaller box
        // bounces by the same share of its own size instead of being stretched to frame widths.
        const double e = progressP1(m);
        const double q = std::sin(e * 6.283185308);
        const double w0 = s.width, h0 = s.height;
        s.y += 0.2 * q * h0;
        // At e = 0.25 the height is 0.8 and the width 1.25 of the original, with the lower edge at
        // rest. At e = 0.75 the height is 1.1 and that edge is lifted by 0.1.
        s.height -= (e > 0.5 ? 0.1 : 0.2) * q * h0;
        // A squashed-flat box keeps its width instead.
        if (s.height > 0.0) {
            s.width = w0 * h0 / s.height;
            s.x += (w0 - s.width) * 0.5;
        }
        break;
    }
    case MotionTestMotion: {
        // Each call draws a new offset of -0.01 to 0.01 per axis in steps of 0.001, so the same
        // frame drawn twice may differ.
        const int r1 = std::rand();
        const int r2 = std::rand();
        s.x += double((r1 % 21) - 10) / 10.0 * 0.01;
        s.y += double((r2 % 21) - 10) / 10.0 * 0.01;
        break;
    }
    // An enter and its exit share the same sigma, so the overlay leaves on the side it came from.
    case MotionDownUp1Enter: enterExit(m, s, Axis::Y, 1.0, 1, true); break;
    case MotionDownUp1Exit: enterExit(m, s, Axis::Y, 1.0, 1, false); break;
    case MotionUpDown1Enter: enterExit(m, s, Axis::Y, -1.0, 1, true); break;
    case MotionUpDown1Exit: enterExit(m, s, Axis::Y, -1.0, 1, false); break;
    case MotionToRight1Enter: enterExit(m, s, Axis::X, 1.0, 1, true); break;
    case MotionToRight1Exit: enterExit(m, s, Axis::X, 1.0, 1, false); break;
    case MotionToLeft1Enter: enterExit(m, s, Axis::X, -1.0, 1, true); break;
    case MotionToLeft1Exit: enterExit(m, s, Axis::X, -1.0, 1, false); break;
    case MotionDownUp2Enter: enterExit(m, s, Axis::Y, 1.0, 2, true); break;
    case MotionDownUp2Exit: enterExit(m, s, Axis::Y, 1.0, 2, false); break;
    case MotionUpDown2Enter: enterExit(m, s, Axis::Y, -1.0, 2, true); break;
    case MotionUpDown2Exit: enterExit(m, s, Axis::Y, -1.0, 2, false); break;
    case MotionToRight2Enter: enterExit(m, s, Axis::X, 1.0, 2, true); break;
    case MotionToRight2Exit: enterExit(m, s, Axis::X, 1.0, 2, false); break;
    case MotionToLeft2Enter: enterExit(m, s, Axis::X, -1.0, 2, true); break;
    case MotionToLeft2Exit: enterExit(m, s, Axis::X, -1.0, 2, false); break;
    default:
        break;
    }
}
