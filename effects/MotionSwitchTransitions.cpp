// Transitions that swap two clips at the midpoint (pull down, rotate, storage, flips, a border that
// runs round the frame, an inserted left half) and the diagonal block-slope reveals.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionProgress.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One frame's input for the effects below, which change the output state in place through s.
// Because in and out swap with the direction, the same geometry serves the arriving and the
// leaving clip.
struct Switch
{
    OverlayState &s;
    bool enter;
    double e;     // eased, snapped progress
    quint8 in;    // what the growing region gets
    quint8 out;
};

double switchProgress(const CWatermarkMotioner &m)
{
    return snapZ(easeProgress(transitionProgress(m), m.timing().acceleration));
}

// Paints every row of the frame: fill(y, row) writes the W values of row y, which then go into the
// mask by the write/multiply rule. Callers check maskUsable first.
template <typename Fill>
void paintRows(OverlayState &s, Fill fill)
{
    // One buffer serves all rows, so fill must set every column; one it skips would keep the value
    // of the row above.
    QVarLengthArray<quint8, 4096> row(s.frameWidth);
    for (int y = 0; y < s.frameHeight; ++y) {
        fill(y, row.data());
        quint8 *dst = s.mask + qint64(y) * s.maskStride;
        if (s.maskWritten) {
            for (int x = 0; x < s.frameWidth; ++x)
                dst[x] = multiplyMaskByte(dst[x], row[x]);
        } else {
            std::copy(row.begin(), row.end(), dst);
        }
    }
    // Set only after the last row: the loop tests this flag for each row, and setting it sooner
    // would multiply the later rows into bytes no mask had written.
    s.maskWritten = true;
}

// Sets columns [c0, c1) of a row of width w to v, cut to the row.
void span(quint8 *row, int w, int c0, int c1, quint8 v)
{
    // Callers may pass ends outside the row or crossed; after the cut an empty range writes
    // nothing.
    c0 = std::max(c0, 0);
    c1 = std::min(c1, w);
    if (c0 < c1)
        std::fill(row + c0, row + c1, v);
}

// A zero band grows down from the first row until e = 0.5, then draws back. With 100 rows, e =
// 0.25 and e = 0.75 both clear 50. The rest is opaque only in the clip's own half: the second
// entering, the first leaving.
void pullDown(const Switch &sw)
{
    OverlayState &s = sw.s;
    const qint64 total = qint64(s.maskStride) * s.frameHeight;
    const qint64 n = std::min(total, qint64(s.maskStride) * qint64((1.0 - std::fabs(1.0 - 2.0 * sw.e)) * s.frameHeight));
    std::fill(s.mask, s.mask + n, quint8(0));
    const quint8 v = ((sw.enter && sw.e >= 0.5) || (!sw.enter && sw.e < 0.5)) ? 255 : 0;
    for (qint64 i = n; i < total; ++i)
        paintMaskByte(s, s.mask + i, v);
    s.maskWritten = true;
}

// Swings the box about its top-left corner. The leaving clip turns from 0 towards 100 degrees by
// the midpoint, and the entering one unwinds from 100 to 0 after it (e = 0.75 gives 50). Each has
// alpha 0 in the other half.
void rotateSwitch(const Switch &sw)
{
    OverlayState &s = sw.s;
    const int W = s.frameWidth, H = s.frameHeight;
    if (W <= 0 || H <= 0)
        return;
    int A = 0;
    if (sw.enter) {
        if (sw.e < 0.5)
            s.alpha = 0;
        else
            A = int(200.0 * (1.0 - sw.e));
    } else {
        if (sw.e < 0.5)
            A = int(200.0 * sw.e);
        else
            s.alpha = 0;
    }
    const int B = int(W * s.width) >> 1;
    const int C = int(H * s.height) >> 1;
    const double G = W * s.x, I = H * s.y;
    // A box of no width has no angle to its corner: it takes the turned-past-upright case.
    double theta = 91.0;
    if (B != 0) {
        // The angle from the corner (G, I) to the box's centre, with the turn added. At 90 degrees
        // the tangent has no usable value, so a near hit is moved to 91.
        theta = std::atan(double(C) / double(B)) * 180.0 / 3.141592654 + A;
        if (std::fabs(theta - 90.0) < 0.0001)
            theta = 91.0;
    }
    const double K = std::tan(theta * 3.141592654 / 180.0);
    const qint64 sq = qint64(B) * B + qint64(C) * C;
    // The centre's horizontal distance from the corner, from cos = 1 / sqrt(1 + tan²). The root
    // loses the sign, so the next line puts the centre left of the corner past 90 degrees.
    const double L = std::sqrt(double(sq) / (K * K + 1.0));
    const double L2 = theta > 90.0 ? G - L : G + L;
    s.rotation += A;
    // Back from the centre to the top-left corner as a share of the frame. With B = C = 100 and no
    // turn, L is 100 and the box stays where it was.
    s.x = (L2 - B) / W;
    s.y = (std::fabs((L2 - G) * K + I) - C) / H;
}

// Shrinks the box to a fifth of its width and 4% of its height as k goes to 1, while its top drops
// by 1.2 heights. Moving x by 0.4 of the width, half of what is lost, keeps it centred across.
void storage(const Switch &sw)
{
    OverlayState &s = sw.s;
    if (!s.mask)
        return;
    double k;
    if (sw.enter) {
        if (sw.e < 0.5) {
            s.alpha = 0;
            k = 0.0;
        } else {
            k = 2.0 * (1.0 - sw.e);
        }
    } else if (sw.e <= 0.5) {
        k = 2.0 * sw.e;
    } else {
        s.alpha = 0;
        k = 0.0;
    }
    const double w = s.width, h = s.height;
    s.x += 0.4 * k * w;
    s.y += 1.2 * k * h;
    s.width = w - 0.8 * k * w;
    s.height = h - 0.96 * k * h;
}

enum class Slope { Appear, ZoomIn, ZoomOut };

// Cuts the frame into square cells, eight along the longer side, and starts them one diagonal
// after another. A 1920 × 1080 frame gives Q = 240, 8 columns and 5 rows, the last row cut to 120
// pixels.
void blockSlope(const CWatermarkMotioner &m, const Switch &sw, Slope kind, bool fromRight)
{
    OverlayState &s = sw.s;
    const int W = s.frameWidth, H = s.frameHeight;
    int Q, rows, cols;
    if (H < W ? W / 8 < 1 : H / 8 < 1) {
        Q = std::max(W, H);
        rows = cols = 1;
    } else if (H < W) {
        Q = W / 8 + (W % 8 ? 1 : 0);
        cols = 8;
        rows = (H + Q - 1) / Q;
    } else {
        Q = H / 8 + (H % 8 ? 1 : 0);
        rows = 8;
        cols = (W + Q - 1) / Q;
    }
    const double T = double(m.timing().duration + settingsExtra(m.timing()));
    const int diagonals = rows + cols - 1;
    // Each diagonal starts 0.3 of a cell's time F after the one before, so all must fit in T. With
    // 12 diagonals and T = 1000, F is 232 and lag 69; the last ends at 759 + 232 = 991.
    const qint64 F = qint64(T / ((diagonals - 1) * 0.3 + 1.0));
    // Too short a duration leaves the mask as it was, and F divides below.
    if (F <= 0)
        return;
    const qint64 lag = qint64(F * 0.3);
    const qint64 c = qint64(T * sw.e);
    const quint8 IN = sw.in, OUT = sw.out;

    paintRows(s, [&](int y, quint8 *row) {
        const int r = rows == 1 ? 0 : y / Q;
        const int top = r * Q;
        const int bh = std::min(Q, H - top);
        for (int k = 0; k < cols; ++k) {
            const int left = k * Q;
            const int bw = cols == 1 ? W : std::min(Q, W - left);
            // Rounding Q up can use up the frame before the eighth cell: at W = 9, Q is 2 and the
            // sixth would start at column 10.
            if (bw <= 0)
                break;
            // The cell's diagonal number times the lag; fromRight counts the columns from the
            // other side.
            const qint64 start = qint64(r + (fromRight ? cols - 1 - k : k)) * lag;
            if (c < start) {
                span(row, W, left, left + bw, OUT);
                continue;
            }
            if (c >= start + F) {
                span(row, W, left, left + bw, IN);
                continue;
            }
            const double f = double(c - start) / double(F);
            if (kind == Slope::Appear) {
                const int v = int(OUT + f * (IN - OUT));
                span(row, W, left, left + bw, quint8(std::min(255, std::max(0, v))));
                continue;
            }
            // Side of the centred square. ZoomIn grows it with the new value; ZoomOut shrinks one
            // holding the old value, so both end with the cell full of IN.
            const int o = kind == Slope::ZoomIn ? int(f * Q) : int((1.0 - f) * Q);
            const quint8 inner = kind == Slope::ZoomIn ? IN : OUT;
            const quint8 outer = kind == Slope::ZoomIn ? OUT : IN;
            // Centred in the full Q, not in the cut cell, so edge cells show part of the same
            // square.
            const int u = (Q - o) / 2;
            const int c0 = std::min(u, bw), c1 = std::min(c0 + o, bw);
            const int r0 = std::min(u, bh), r1 = std::min(r0 + o, bh);
            span(row, W, left, left + bw, outer);
            const int yb = y - top;
            if (yb >= r0 && yb < r1)
                span(row, W, left + c0, left + c1, inner);
        }
    });
}

// The left half rises from below until e = 0.45, holds until 0.55, then its right edge runs on to
// the frame's side. Only the entering overlay moves with the rise, starting one frame height
// lower.
void insertUpEraseRight(const Switch &sw)
{
    OverlayState &s = sw.s;
    const int W = s.frameWidth, H = s.frameHeight, half = W >> 1;
    const double e = sw.e;
    int top = 0;
    int cut = half;
    if (e <= 0.45) {
        top = int((0.5 - e) * H * 2.0);
        if (sw.enter)
            s.y += (0.45 - e) / 0.45;
    } else if (e > 0.55) {
        cut = int(half + (e - 0.55) * (W - half) / 0.45);
    }
    paintRows(s, [&](int y, quint8 *row) {
        if (y < top) {
            span(row, W, 0, W, sw.out);
            return;
        }
        span(row, W, 0, cut, sw.in);
        span(row, W, cut, W, sw.out);
    });
}

// Squeezes the box to nothing and opens the other clip from nothing, with neither shown while c
// lies between 0.45 and 0.55. It takes its own progress from the local time, not the eased one in
// Switch.
void flip(const CWatermarkMotioner &m, OverlayState &s, bool enter, bool horizontal)
{
    const qint64 len = m.timing().duration + settingsExtra(m.timing());
    const double p = len > 0 ? double(m.in().localTime) / double(len) : 1.0;
    // An arctangent curve through 0, 0.5 and 1 at p = 0, 0.5 and 1, steepest at the midpoint.
    const double c = std::min(1.0, 0.5 / std::atan(2.0) * std::atan((p - 0.5) * 4.0) + 0.5);
    double k;
    if (enter) {
        if (c < 0.55) {
            s.alpha = 0;
            return;
        }
        k = (c - 0.55) / 0.45;
    } else {
        if (c > 0.45) {
            s.alpha = 0;
            return;
        }
        k = (0.45 - c) / 0.45;
    }
    if (horizontal) {
        s.width *= k;
        // Pulls the edge towards the frame's middle by the share the width lost, so the squeeze is
        // about the frame's centre line, wherever the box lies.
        s.x += (0.5 - s.x) * (1.0 - k);
    } else {
        s.height *= k;
        s.y += (0.5 - s.y) * (1.0 - k);
    }
}

// Four arms, a quarter of the shorter side thick, close a border by e = 0.45. After 0.55 a
// rectangle grows from the middle to fill the inside.
void aroundZoomIn(const Switch &sw)
{
    OverlayState &s = sw.s;
    const int W = s.frameWidth, H = s.frameHeight;
    const int b = std::min(W, H) >> 2;
    const double e = sw.e;
    const quint8 IN = sw.in, OUT = sw.out;
    if (e < 0.45) {
        // Each arm stops b short of the far corner, where the next one began. At 1920 × 1080, b is
        // 270 and e = 0.225 gives nv = 405 and nh = 825.
        const int nv = int((H - b) * e / 0.45);
        const int nh = int((W - b) * e / 0.45);
        paintRows(s, [&](int y, quint8 *row) {
            span(row, W, 0, W, OUT);
            if (y < nv)
                span(row, W, 0, b, IN);
            if (y >= H - nv)
                span(row, W, W - b, W, IN);
            if (y < b)
                span(row, W, W - nh, W, IN);
            if (y >= H - b)
                span(row, W, 0, nh, IN);
        });
        return;
    }
    int c1 = 0, c2 = 0;
    const int iw = W - 2 * b, ih = H - 2 * b;
    if (e > 0.55) {
        c1 = int(iw * (e - 0.55) / 0.45);
        c2 = int(ih * (e - 0.55) / 0.45);
    }
    const int ix = b + (iw - c1) / 2, iy = b + (ih - c2) / 2;
    paintRows(s, [&](int y, quint8 *row) {
        if (y < b || y >= H - b) {
            span(row, W, 0, W, IN);
            return;
        }
        span(row, W, 0, b, IN);
        span(row, W, b, W - b, OUT);
        span(row, W, W - b, W, IN);
        if (y >= iy && y < iy + c2)
            span(row, W, ix, ix + c1, IN);
    });
}

} // namespace

// Rotate, storage and the flips change only the box and alpha, so they run before the mask check.
// An unknown row changes nothing.
void runSwitchTransition(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    const bool enter = m.timing().flag2;
    const quint8 in = enter ? 255 : 0;
    const Switch sw{s, enter, switchProgress(m), in, quint8(255 - in)};

    switch (row) {
    case MotionRotateSwitch:
        rotateSwitch(sw);
        return;
    case MotionStorage:
        storage(sw);
        return;
    case MotionFlipHorizontally:
    case MotionFlipVertically:
        flip(m, s, enter, row == MotionFlipHorizontally);
        return;
    default:
        break;
    }

    // The rest paint the mask, and only one that fits the frame.
    if (!maskUsable(s))
        return;
    switch (row) {
    case MotionPullDown: pullDown(sw); break;
    case MotionBlockSlopeAppear: blockSlope(m, sw, Slope::Appear, false); break;
    case MotionBlockSlopeZoomIn: blockSlope(m, sw, Slope::ZoomIn, false); break;
    case MotionBlockSlopeZoomOut: blockSlope(m, sw, Slope::ZoomOut, false); break;
    case MotionBlockSlopeAppear1: blockSlope(m, sw, Slope::Appear, true); break;
    case MotionBlockSlopeZoomIn1: blockSlope(m, sw, Slope::ZoomIn, true); break;
    case MotionBlockSlopeZoomOut1: blockSlope(m, sw, Slope::ZoomOut, true); break;
    case MotionLInsertUpREraseRight: insertUpEraseRight(sw); break;
    case MotionArroundZoomIn: aroundZoomIn(sw); break;
    default: break;
    }
}
