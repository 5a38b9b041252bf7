// Reveals of a title or sticker inside its own box: a clockwise sweep, a pinwheel, a slanted band,
// dropping slabs, a growing disc and an evaporation by the alpha-map picture.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionProgress.h"
#include "effects/MotionUtils.h"

#include <algorithm>
#include <cmath>

namespace {

const double kRevealPi = 3.141592654;

struct Reveal
{
    OverlayState &s;
    double p;
    int W, H;
    int left, top, bw, bh; // the box in pixels (its bounds when turned)
    int c0, c1, r0, r1;    // the painted part of it: [c0, c1) × [r0, r1)

    quint8 *row(int r) const { return s.mask + qint64(r) * s.maskStride; }
    int cx() const { return left + bw / 2; }
    int cy() const { return top + bh / 2; }
};

// The box the overlay's state describes, in pixels, and the part of it on the mask. The state's
// (x, y) is the box's top-left corner, as for every other preset, so the reveal lands on the
// overlay as drawn.
Reveal revealBox(CWatermarkMotioner &m)
{
    OverlayState &s = m.out().running;
    Reveal b{s, motionPresetProgress(m), s.frameWidth, s.frameHeight, 0, 0, 0, 0, 0, 0, 0, 0};
    b.left = toPixel(b.W * s.x + 0.5);
    b.top = toPixel(b.H * s.y + 0.5);
    b.bw = toPixel(b.W * s.width + 0.5);
    b.bh = toPixel(b.H * s.height + 0.5);
    if (s.rotation % 360 != 0) {
        const PixelBox r = rotatedBounds(b.left, b.top, b.bw, b.bh, s.rotation);
        b.left = r.left;
        b.top = r.top;
        b.bw = r.width;
        b.bh = r.height;
    }
    b.c0 = std::min(b.W, std::max(0, b.left));
    b.c1 = int(std::min<qint64>(b.W, std::max<qint64>(0, qint64(b.left) + b.bw)));
    b.r0 = std::min(b.H, std::max(0, b.top));
    b.r1 = int(std::min<qint64>(b.H, std::max<qint64>(0, qint64(b.top) + b.bh)));
    return b;
}

bool empty(const Reveal &b) { return b.c0 >= b.c1 || b.r0 >= b.r1; }

void fillBox(const Reveal &b, quint8 v)
{
    for (int r = b.r0; r < b.r1; ++r)
        std::fill(b.row(r) + b.c0, b.row(r) + b.c1, v);
}

void rollClockwise(const Reveal &b, bool enter)
{
    const int jx = b.left - int(b.bw * 0.1);
    const int by = b.top + b.bh;
    const int c0 = std::min(b.W, std::max(0, jx));
    const double a0 = b.p * 90.0, a1 = a0 + 20.0;
    for (int r = b.r0; r < b.r1; ++r) {
        quint8 *row = b.row(r);
        for (int c = c0; c < b.c1; ++c) {
            const double z = std::atan(double(c - jx) / double(by - r)) * 180.0 / kRevealPi;
            int v;
            if (z < a0)
                v = enter ? 255 : 0;
            else if (z > a1)
                v = enter ? 0 : 255;
            else
                v = enter ? int(255.0 - 255.0 * (z - a0) / 20.0) : int((z - a0) * 255.0 / 20.0);
            row[c] = quint8(std::min(255, std::max(0, v)));
        }
    }
}

void pinwheel(const Reveal &b, bool enter)
{
    const quint8 on = enter ? 255 : 0, off = 255 - on;
    if (std::fabs(b.p) < 0.0001) {
        fillBox(b, off);
        return;
    }
    if (std::fabs(b.p - 1.0) < 0.0001) {
        fillBox(b, on);
        return;
    }
    const double ta = std::tan(-b.p * kRevealPi * 0.5), tb = std::tan((1.0 - b.p) * kRevealPi * 0.5);
    const int cx = b.cx(), cy = b.cy();
    for (int r = b.r0; r < b.r1; ++r) {
        const int xa = toPixel(cx + (r - cy) / ta), xb = toPixel(cx + (r - cy) / tb);
        const int lo = std::min(xa, xb), hi = std::max(xa, xb);
        // Below the centre the blades show the overlay; above it they swap.
        const quint8 a = r >= cy ? on : off, z = 255 - a;
        quint8 *row = b.row(r);
        for (int c = b.c0; c < b.c1; ++c) {
            if (c < lo)
                row[c] = a;
            else if (c < cx)
                row[c] = z;
            else
                row[c] = c < hi ? a : z;
        }
    }
}

void skewSplit(const Reveal &b, bool enter)
{
    const int cx = b.cx(), cy = b.cy();
    const int L = b.bh / 2 + int(0.58 * (b.bw / 2));
    const int m = int(b.p * L);
    const int o = int(std::min(b.W, b.H) * 0.04);
    for (int c = b.c0; c < b.c1; ++c) {
        const int q = toPixel(cy - 0.58 * (c - cx));
        const int e0 = q - m, e1 = q + m;
        int s0 = e0 + o, s1 = e1 - o;
        if (s1 < s0)
            s0 = s1 = (s0 + s1) / 2;
        for (int r = b.r0; r < b.r1; ++r) {
            int v;
            if (r < e0)
                v = 0;
            else if (r < s0)
                v = o > 0 ? int(double(r - e0) * 255.0 / o) : 255;
            else if (r < s1)
                v = 255;
            else if (r >= e1)
                v = 0;
            else
                v = o > 0 ? int(double(e1 - r) * 255.0 / o) : 255;
            v = std::min(255, std::max(0, v));
            b.row(r)[c] = quint8(enter ? v : 255 - v);
        }
    }
}

// Paints box rows from the top of the box: each run is a count of rows and their value.
struct RowRuns
{
    const Reveal &b;
    int at; // next box row, from the box's top
    void run(int count, quint8 v)
    {
        const int from = std::max(b.r0, b.top + at), to = std::min(b.r1, b.top + at + count);
        for (int r = from; r < to; ++r)
            std::fill(b.row(r) + b.c0, b.row(r) + b.c1, v);
        at += std::max(0, count);
    }
};

void drop(const Reveal &b, bool enter)
{
    static const double kShares[6] = {0.2857142857142857,  0.23809523809523808, 0.19047619047619047,
                                      0.14285714285714285, 0.09523809523809523, 0.047619047619047616};
    const int s = b.bh / 6;
    double q = b.p;
    int k = 0;
    // Slab k falls while what is left of the progress lies in its share.
    auto share = [&](int i) { return enter ? kShares[i] : kShares[5 - i]; };
    while (k < 6 && q - share(k) > 0) {
        q -= share(k);
        ++k;
    }
    // Where slab k is in its fall, 0..1. At the very end the shares add up to a hair under the progress;
    // without snapping, the last slab would stop one row short of its place.
    double f = q / share(k < 6 ? k : 5);
    if (std::fabs(f - 1.0) < 1e-9)
        f = 1.0;
    RowRuns rows{b, 0};
    if (enter) {
        if (k == 6)
            return;
        const int yb = toPixel(f * (b.bh - k * s) + b.top);
        const int gap = std::max(0, yb - s - b.top);
        rows.run(gap, 0);
        rows.run(gap == 0 ? yb - b.top : s, 255);
        rows.run(std::max(0, b.top + b.bh - k * s - yb), 0);
        rows.run(k * s, 255);
        return;
    }
    if (k == 6) {
        fillBox(b, 0);
        return;
    }
    const int standing = (5 - k) * s;
    const int yt = toPixel(f * (b.bh - standing) + b.top + standing);
    rows.run(standing, 255);
    rows.run(std::max(0, yt - b.top - standing), 0);
    rows.run(s, 255);
    rows.run(std::max(0, b.top + b.bh - s - yt), 0);
}

void roundZoom(const Reveal &b, bool enter)
{
    const int cx = b.cx(), cy = b.cy();
    const int j = int(std::min(b.W, b.H) * 0.08);
    const float half = std::sqrt(float(qint64(b.bw / 2) * (b.bw / 2) + qint64(b.bh / 2) * (b.bh / 2)));
    const int R0 = int(half + float(j));
    const int r1 = int(R0 * b.p);
    const int r0 = std::max(0, r1 - j);
    const qint64 outer = qint64(r1) * r1, inner = qint64(r0) * r0;
    const quint8 inside = enter ? 255 : 0, outside = 255 - inside;
    for (int r = b.r0; r < b.r1; ++r) {
        quint8 *row = b.row(r);
        const qint64 dy = r - cy;
        for (int c = b.c0; c < b.c1; ++c) {
            const qint64 dx = c - cx;
            const qint64 d2 = dx * dx + dy * dy;
            if (d2 > outer) {
                row[c] = outside;
            } else if (d2 < inner) {
                row[c] = inside;
            } else if (j == 0) {
                // No rim on a tiny frame: the circle's edge takes the outside value.
                row[c] = outside;
            } else {
                const float l = float(r1 - int(std::sqrt(float(d2)))) / float(j);
                const int v = enter ? int(l * 255.0f) : int(255.0f - 255.0f * l);
                row[c] = quint8(std::min(255, std::max(0, v)));
            }
        }
    }
}

// The alpha-map picture placed on the overlay's box (its bounds when turned).
void evaporate(CWatermarkMotioner &m, bool enter)
{
    if (enter)
        alphaMapMask(m);
    else
        alphaMapMaskInverted(m);
    OverlayState &s = m.out().running;
    s.maskX = s.x;
    s.maskY = s.y;
    s.maskScaleX = s.width;
    s.maskScaleY = s.height;
    if (s.rotation % 360 != 0) {
        const int W = s.frameWidth, H = s.frameHeight;
        const PixelBox r = rotatedBounds(toPixel(W * s.x + 0.5), toPixel(H * s.y + 0.5), toPixel(W * s.width + 0.5),
                                         toPixel(H * s.height + 0.5), s.rotation);
        const double cx = s.x + s.width / 2, cy = s.y + s.height / 2;
        s.maskScaleX = double(r.width) / W;
        s.maskScaleY = double(r.height) / H;
        s.maskX = cx - s.maskScaleX / 2;
        s.maskY = cy - s.maskScaleY / 2;
    }
}

} // namespace

void runTextReveal(CWatermarkMotioner &m, int row)
{
    if (row == MotionTestTextMotionEnter) {
        runMotionPreset(m, MotionDownUp1Enter);
        return;
    }
    if (row == MotionTestTextMotionExit)
        row = MotionRollClockwiseExit;
    if (!maskUsable(m.out().running))
        return;
    if (row == MotionEvaporateEnter || row == MotionEvaporateExit) {
        evaporate(m, row == MotionEvaporateEnter);
        return;
    }
    m.out().running.maskWritten = true;
    const Reveal b = revealBox(m);
    if (empty(b))
        return;
    switch (row) {
    case MotionRollClockwiseEnter: rollClockwise(b, true); break;
    case MotionRollClockwiseExit: rollClockwise(b, false); break;
    case MotionPinwheelEnter: pinwheel(b, true); break;
    case MotionPinwheelExit: pinwheel(b, false); break;
    case MotionSkewSplitEnter: skewSplit(b, true); break;
    case MotionSkewSplitExit: skewSplit(b, false); break;
    case MotionDropEnter: drop(b, true); break;
    case MotionDropExit: drop(b, false); break;
    case MotionRoundZoomInEnter: roundZoom(b, true); break;
    case MotionRoundZoomInExit: roundZoom(b, false); break;
    default: break;
    }
}
