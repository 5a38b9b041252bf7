// Transitions without a moving edge: plain and grey fades, the fade under the renderer's ripple
// filter, and the reveal ordered by the grey levels of an alpha-map picture.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionMaskPainter.h"
#include "effects/MotionProgress.h"
#include "effects/MotionUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Over the transition less one frame, without the upper limit (the ripple's strength may pass 1).
double unlimitedFrameAdjustedProgress(const CWatermarkMotioner &m)
{
    const qint64 end = frameAdjustedEnd(m, m.timing().duration + settingsExtra(m.timing()));
    // A transition no longer than one frame shows its end state, which also keeps the division
    // away from zero.
    if (end <= 0)
        return 1.0;
    return double(m.in().localTime) / double(end);
}

// The whole mask at one value V (0..255), the overlap with the partner kept opaque.
void fadeMask(OverlayState &s, const OverlapPolygon &poly, double V)
{
    const int W = s.frameWidth, H = s.frameHeight;
    const quint8 flat = quint8(V);
    for (int r = 0; r < H; ++r) {
        quint8 *row = s.mask + qint64(r) * s.maskStride;
        // Once a motion has painted, its values must survive, so V is multiplied in; otherwise the
        // old bytes carry nothing and are overwritten.
        if (s.maskWritten) {
            for (int i = 0; i < W; ++i)
                row[i] = multiplyMaskByte(row[i], flat);
        } else {
            std::fill(row, row + W, flat);
        }
        if (!poly.rowEligible(r))
            continue;
        // The overlap's bounds are cut to the frame before they index the row, since its vertices
        // may lie outside.
        const int i0 = std::max(0, poly.minX), i1 = std::min(W - 1, poly.maxX);
        for (int i = i0; i <= i1; ++i)
            if (poly.protects(i, r))
                row[i] = 255;
    }
    s.maskWritten = true;
}

// The mask value runs in a straight line from OUT to IN without easing: at p = 0.25 an entering
// overlay gets 63 and a leaving one 191. The grey fade and the ripple add their own change to the
// state on top.
void fade(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    const bool enter = m.timing().flag2;
    const double IN = enter ? 255.0 : 0.0, OUT = 255.0 - IN;
    const double p = row == MotionRipple ? unlimitedFrameAdjustedProgress(m) : frameAdjustedTransitionProgress(m);
    const OverlapPolygon poly = row == MotionFadeGray ? overlapPolygon(m) : overlapPolygonInt(m);
    const double V = std::min(255.0, std::max(0.0, OUT + (IN - OUT) * p));
    fadeMask(s, poly, V);

    if (row == MotionFadeGray) {
        const double g = enter ? p : 1.0 - p;
        // Saturation follows the square of the progress, so halfway through a grey fade a quarter
        // of it is left.
        s.saturation = int(quint32(double(quint32(s.saturation)) * g * g));
    } else if (row == MotionRipple) {
        if (enter) {
            s.filterName.clear();
            s.filterStrength = 0;
        } else {
            s.filterName = "Ripple";
            // Here p is not held at 1: 0.5 gives 5000 and 1.2 gives 12000, while V above was
            // already clamped.
            s.filterStrength = int(p * 10000.0);
        }
    }
}

// The picture's grey levels cross a moving threshold: dark parts first.
void evaporate(CWatermarkMotioner &m)
{
    OverlayState &s = m.out().running;
    const QMotionSettingData &set = m.timing();
    const bool enter = set.flag2;
    const double e = easeProgress(frameAdjustedTransitionProgress(m), set.acceleration);
    OverlapPolygon poly = overlapPolygon(m);
    if (!poly.empty()) {
        // Pulling each bound in by one makes the inclusive test in rowEligible leave out the
        // outermost rows of the overlap.
        ++poly.minX;
        --poly.maxX;
        ++poly.minY;
        --poly.maxY;
    }
    const int W = s.frameWidth, H = s.frameHeight;
    const int pw = std::max(0, set.alphaMapWidth), ph = std::max(0, set.alphaMapHeight);
    const int ps = set.alphaMapStride;
    const bool picture = set.alphaMapPixels && pw > 0 && ph > 0 && ps >= pw;
    int rows = 0, cols = 0;
    if (picture) {
        // Choose the largest centred part of the picture with the frame's proportions. A 400 x 200
        // picture over a square frame keeps all 200 rows and the middle 200 columns. The products
        // are 64-bit so that large sizes do not overflow.
        if (qint64(pw) * H > qint64(ph) * W) {
            rows = ph;
            cols = int(qint64(ph) * W / H);
        } else {
            cols = pw;
            rows = int(qint64(pw) * H / W);
        }
    }
    const int stride = picture ? ps : 0;
    // Never a zero-byte allocation: an empty picture is still one the caller can free.
    auto *bytes = static_cast<quint8 *>(std::malloc(std::max<size_t>(1, size_t(stride) * size_t(rows))));
    if (!bytes)
        return;
    // M runs from -255 to 255, so that at e = 0 even black gives U = 0 and at e = 1 even white
    // gives U = 255.
    const int M = int(e * 510.0 - 255.0);
    if (rows > 0 && cols > 0) {
        const quint8 *src = set.alphaMapPixels + qint64((ph - rows) / 2) * ps + (pw - cols) / 2;
        // One ratio serves rows and columns, because the cropped part has the frame's proportions.
        const double ratio = double(W) / cols;
        for (int i = 0; i < rows; ++i) {
            const quint8 *from = src + qint64(i) * ps;
            quint8 *to = bytes + qint64(i) * stride;
            const int my = int(i * ratio);
            const bool eligible = !enter && poly.rowEligible(my);
            for (int j = 0; j < cols; ++j) {
                // At e = 0.5, M is 0 and a grey level of 191 gives U = 64. The square root lifts
                // that to k = 127, written as 127 when entering and as 128 when leaving.
                const int U = std::min(255, std::max(0, M - from[j] + 255));
                const int k = int(std::sqrt(U / 255.0) * 255.0);
                if (enter) {
                    to[j] = quint8(k);
                    continue;
                }
                const int mx = int(j * ratio);
                const bool kept = eligible && poly.protects(mx, my);
                to[j] = kept ? 255 : quint8(255 - k);
            }
        }
    }
    // The result goes out as a separate picture in its own resolution; the mask and maskWritten
    // stay untouched.
    setExtraPicture(s, bytes, cols, rows, stride);
}

} // namespace

// An unusable mask stops evaporate as well, although it only takes the frame size from the state.
// Rows other than the grey, ripple and evaporate ones get the plain fade.
void runFadeTransition(CWatermarkMotioner &m, int row)
{
    if (!maskUsable(m.out().running))
        return;
    if (row == MotionEvaporate)
        evaporate(m);
    else
        fade(m, row);
}
