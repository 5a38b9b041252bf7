// Wipes whose moving edge is a soft ramp: straight across the frame in four directions, and a band along
// the anti-diagonal. Leaving, the ramp stays opaque where the overlay covers the clip it hands over to.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionMaskPainter.h"
#include "effects/MotionUtils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

OverlapPolygon buildOverlap(const CWatermarkMotioner &m, bool integer)
{
    OverlapPolygon poly;
    poly.integer = integer;
    const OverlayState &s = m.in().running;
    poly.minX = 0;
    poly.maxX = s.frameWidth;
    poly.minY = 0;
    poly.maxY = s.frameHeight;
    const OverlayState *partner = m.in().partnerOut;
    if (m.timing().flag2 || !partner)
        return poly;
    const double W = s.frameWidth, H = s.frameHeight;
    const RotatedRect own(s.x * W, s.y * H, s.width * W, s.height * H, s.rotation);
    const RotatedRect other(partner->x * W, partner->y * H, partner->width * W, partner->height * H, partner->rotation);
    const QVector<QPointF> points = quadIntersection(own, other);
    if (points.isEmpty())
        return poly;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < points.size(); ++i) {
        double x = points[i].x(), y = points[i].y();
        if (integer) {
            poly.xi.append(int(x));
            poly.yi.append(int(y));
            x = int(x);
            y = int(y);
        } else {
            poly.xs.append(x);
            poly.ys.append(y);
        }
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    poly.minX = int(minX);
    poly.maxX = int(maxX);
    poly.minY = int(minY);
    poly.maxY = int(maxY);
    return poly;
}

struct Soft
{
    OverlayState &s;
    MaskPainter paint;
    OverlapPolygon overlap;
    double v;
    quint8 in, out;
};

// A ramp pixel: opaque inside the overlap, else the ramp's value limited to a byte.
void rampPixel(const Soft &w, int r, int c, double J, bool eligibleRow, bool strict = false)
{
    if (eligibleRow && w.overlap.protects(c, r, strict)) {
        w.paint.row(r)[c] = 255;
        return;
    }
    w.paint.rampPixel(r, c, J < 0.0 ? 0.0 : (J > 255.0 ? 255.0 : J));
}

// An edge across the columns: A left of it, B right of it, a ramp a quarter of the width between.
bool horizontalWipe(const Soft &w, bool fromLeft)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H, C = W >> 2;
    if (C == 0)
        return false;
    const quint8 A = fromLeft ? w.in : w.out, B = fromLeft ? w.out : w.in;
    const double step = (double(B) - double(A)) / C;
    int E = int((fromLeft ? w.v : 1.0 - w.v) * (W + C));
    if (E < 0)
        E = 0;
    const int F = std::min(E - C, W), G = std::max(F, 0);
    // The ramp is the same in every row: summed once, step by step from its start off the frame.
    const int r0 = G, r1 = std::min(E, W);
    QVarLengthArray<double, 1024> ramp(std::max(r1 - r0, 0));
    QVarLengthArray<quint8, 1024> rampBytes(ramp.size());
    double J = A;
    for (int i = F; i < r1; ++i) {
        J += step;
        if (i >= r0) {
            ramp[i - r0] = J;
            rampBytes[i - r0] = quint8(int(J < 0.0 ? 0.0 : (J > 255.0 ? 255.0 : J)));
        }
    }
    for (int r = 0; r < H; ++r) {
        p.span(r, 0, G, A);
        p.span(r, E, W, B);
        const bool eligible = w.overlap.rowEligible(r);
        if (!eligible && !p.multiply) {
            if (!ramp.isEmpty())
                std::memcpy(p.row(r) + r0, rampBytes.data(), size_t(ramp.size()));
            continue;
        }
        for (int i = r0; i < r1; ++i)
            rampPixel(w, r, i, ramp[i - r0], eligible);
    }
    return true;
}

// The same along the rows: each ramp row takes one value.
bool verticalWipe(const Soft &w, bool fromTop)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H, C = H >> 2;
    if (C == 0)
        return false;
    const quint8 A = fromTop ? w.in : w.out, B = fromTop ? w.out : w.in;
    const double step = (double(B) - double(A)) / C;
    int E = int((fromTop ? w.v : 1.0 - w.v) * (H + C));
    if (E < 0)
        E = 0;
    const int F = std::min(E - C, H), G = std::max(F, 0);
    p.rows(0, G, A);
    p.rows(E, H, B);
    double J = A;
    for (int r = F; r < E; ++r) {
        J += step;
        if (r < 0)
            continue;
        if (r >= H)
            break;
        const bool eligible = w.overlap.rowEligible(r);
        // One value for the row: a plain fill unless the overlap or an earlier mask needs each pixel.
        if (!eligible && !p.multiply) {
            p.span(r, 0, W, quint8(int(J < 0.0 ? 0.0 : (J > 255.0 ? 255.0 : J))));
            continue;
        }
        for (int i = 0; i < W; ++i)
            rampPixel(w, r, i, J, eligible);
    }
    return true;
}

// A soft band parallel to the anti-diagonal, from the top-left corner to the bottom-right one.
bool linearWipe(const Soft &w)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H;
    const int K = std::min(W, H) >> 1, Q = K >> 1;
    // A frame under 2 pixels across has no band to ramp over.
    if (K == 0)
        return false;
    const double step = (double(w.out) - double(w.in)) / K;
    const int M = int(w.v * (double(W) + H));
    // The band's values by their offset from its left end, summed step by step as the reveal has always
    // drawn them; each row shows them one column further left.
    QVarLengthArray<double, 1024> band(2 * Q);
    QVarLengthArray<quint8, 1024> bandBytes(2 * Q);
    double J = w.in;
    for (int k = 0; k < 2 * Q; ++k, J += step) {
        band[k] = J;
        bandBytes[k] = quint8(int(J < 0.0 ? 0.0 : (J > 255.0 ? 255.0 : J)));
    }
    for (int r = 0; r < H; ++r) {
        const int lo = M - Q - r, hi = M + Q - r;
        const int loC = clampInt(lo, 0, W), hiC = clampInt(hi, 0, W);
        p.span(r, 0, loC, w.in);
        p.span(r, hiC, W, w.out);
        if (loC >= hiC)
            continue;
        const bool eligible = w.overlap.rowEligible(r, true);
        if (!eligible && !p.multiply) {
            std::memcpy(p.row(r) + loC, bandBytes.data() + (loC - lo), size_t(hiC - loC));
            continue;
        }
        for (int i = loC; i < hiC; ++i)
            rampPixel(w, r, i, band[i - lo], eligible, true);
    }
    return true;
}

} // namespace

bool OverlapPolygon::protects(int c, int r, bool strict) const
{
    if (strict ? !(minX < c && c < maxX) : !(minX <= c && c <= maxX))
        return false;
    if (integer)
        return pointInPolygonInt(r, xi.size(), xi.constData(), yi.constData(), c) == 1;
    return pointInPolygon(xs.size(), xs.constData(), ys.constData(), c, r) == 1;
}

OverlapPolygon overlapPolygon(const CWatermarkMotioner &m) { return buildOverlap(m, false); }

OverlapPolygon overlapPolygonInt(const CWatermarkMotioner &m) { return buildOverlap(m, true); }

void runSoftWipe(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    if (!maskUsable(s))
        return;
    const bool enter = m.timing().flag2;
    const quint8 in = enter ? 255 : 0;
    const Soft w{s, MaskPainter(s), overlapPolygon(m), snapZ(maskEasedProgress(m)), in, quint8(255 - in)};
    bool painted = false;
    switch (row) {
    case MotionEraseLeft1: painted = horizontalWipe(w, true); break;
    case MotionEraseRight1: painted = horizontalWipe(w, false); break;
    case MotionEraseUp1: painted = verticalWipe(w, false); break;
    case MotionEraseDown1: painted = verticalWipe(w, true); break;
    case MotionLinearWipe: painted = linearWipe(w); break;
    default: break;
    }
    if (painted)
        s.maskWritten = true;
}
