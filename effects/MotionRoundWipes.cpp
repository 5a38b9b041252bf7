// Wipes by a circle or by an edge turning about a point: growing and shrinking circles with a soft
// ring, sectors pivoting at the bottom-left corner, a sweep through the centre and a scanning arm.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionMaskPainter.h"
#include "effects/MotionProgress.h"
#include "effects/MotionUtils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.141592654;
const short kKept = 256; // a pixel of the overlap with the partner: set to 255, never multiplied

int limited(int v, int lo, int hi) { return std::min(hi, std::max(lo, v)); }

// One row (or column) of values, built from spans and then put into the mask in one go, so that
// overlapping spans never multiply twice.
struct Line
{
    QVarLengthArray<short, 4096> v;
    explicit Line(int n) : v(n) {}
    void fill(int a, int b, int value)
    {
        a = std::max(a, 0);
        b = std::min(b, v.size());
        if (a < b)
            std::fill(v.begin() + a, v.begin() + b, short(value));
    }
};

struct Painter
{
    OverlayState &s;
    OverlapPolygon poly;
    int IN, OUT;

    // A band or ring value, or 255 where the overlap with the partner keeps the overlay.
    short band(int i, int r, int value) const
    {
        return poly.rowEligible(r) && poly.protects(i, r) ? kKept : short(limited(value, 0, 255));
    }
    void commitRow(int r, const Line &line) const
    {
        quint8 *row = s.mask + qint64(r) * s.maskStride;
        for (int i = 0; i < s.frameWidth; ++i)
            row[i] = put(row[i], line.v[i]);
    }
    void commitColumn(int i, const Line &line) const
    {
        quint8 *p = s.mask + i;
        for (int r = 0; r < s.frameHeight; ++r, p += s.maskStride)
            *p = put(*p, line.v[r]);
    }
    quint8 put(quint8 m, short v) const
    {
        if (v == kKept)
            return 255;
        return s.maskWritten ? multiplyMaskByte(m, quint8(v)) : quint8(v);
    }
};

// Largest x ≥ 0 with x² ≤ a; -1 when a < 0.
qint64 floorSqrt(qint64 a)
{
    if (a < 0)
        return -1;
    qint64 x = qint64(std::sqrt(double(a)));
    while (x * x > a)
        --x;
    while ((x + 1) * (x + 1) <= a)
        ++x;
    return x;
}

// A ring value written like a ramp: trunc(J) fresh, or the multiply rule on trunc(m·J).
quint8 ringByte(quint8 m, double J, bool multiply)
{
    J = std::min(255.0, std::max(0.0, J));
    if (!multiply)
        return quint8(J);
    const qint64 q = qint64(m * J);
    return quint8((q + (q >> 8)) >> 8);
}

void roundZoom(Painter &pt, double v, bool zoomIn)
{
    OverlayState &s = pt.s;
    const int W = s.frameWidth, H = s.frameHeight;
    const int hw = W >> 1, hh = H >> 1;
    const int C = int(std::min(W, H) * 0.15);
    const float half = std::sqrt(float(qint64(hw) * hw + qint64(hh) * hh));
    const int R0 = int(half + float(C));
    const int G = zoomIn ? int(R0 * v) : int(R0 * (1.0 - v));
    const int I = std::max(0, G - C);
    const qint64 G2 = qint64(G) * G, I2 = qint64(I) * I;
    // "In" keeps the circle's edge itself in the ring, "Out" hands it to the outside.
    const int inner = zoomIn ? pt.IN : pt.OUT, outer = zoomIn ? pt.OUT : pt.IN;
    for (int r = 0; r < H; ++r) {
        quint8 *row = s.mask + qint64(r) * s.maskStride;
        const qint64 dy2 = qint64(r - hh) * (r - hh);
        const qint64 xo = zoomIn ? floorSqrt(G2 - dy2) : floorSqrt(G2 - dy2 - 1);
        const qint64 xi = floorSqrt(I2 - dy2 - 1);
        auto flat = [&](qint64 a, qint64 b, int value) {
            a = std::max<qint64>(a, 0);
            b = std::min<qint64>(b, W);
            if (a >= b)
                return;
            if (!s.maskWritten) {
                std::fill(row + a, row + b, quint8(value));
                return;
            }
            for (qint64 i = a; i < b; ++i)
                row[i] = multiplyMaskByte(row[i], quint8(value));
        };
        auto ring = [&](qint64 a, qint64 b) {
            a = std::max<qint64>(a, 0);
            b = std::min<qint64>(b, W);
            for (qint64 i = a; i < b; ++i) {
                if (pt.poly.rowEligible(r) && pt.poly.protects(int(i), r)) {
                    row[i] = 255;
                    continue;
                }
                if (C == 0) {
                    // No ring on a tiny frame: the circle's edge takes the outside value.
                    row[i] = s.maskWritten ? multiplyMaskByte(row[i], quint8(outer)) : quint8(outer);
                    continue;
                }
                const qint64 d2 = (i - hw) * (i - hw) + dy2;
                const float L = float(G - int(std::sqrt(float(d2)))) / float(C);
                const double J = outer + double(inner - outer) * L;
                row[i] = ringByte(row[i], J, s.maskWritten);
            }
        };
        if (xo < 0) {
            flat(0, W, outer);
            continue;
        }
        flat(0, hw - xo, outer);
        if (xi < 0) {
            ring(hw - xo, hw + xo + 1);
        } else {
            ring(hw - xo, hw - xi);
            flat(hw - xi, hw + xi + 1, inner);
            ring(hw + xi + 1, hw + xo + 1);
        }
        flat(hw + xo + 1, W, outer);
    }
}

void sector(Painter &pt, double v, bool clockwise)
{
    OverlayState &s = pt.s;
    const int W = s.frameWidth, H = s.frameHeight;
    double T1, T2;
    if (clockwise) {
        const double theta = (2.0 * v * kPi) / 3.0 + 1.570796327;
        T1 = std::tan(theta);
        T2 = std::tan(theta - 0.5235987756666667);
    } else {
        const double theta = v * (-2.0) * kPi / 3.0;
        T2 = std::tan(theta);
        T1 = std::tan(theta + 0.5235987756666667);
    }
    const int left = clockwise ? pt.IN : pt.OUT, right = 255 - left;
    const int F = int(0.5 - 0.57735 * H);
    Line line(W);
    for (int r = 0; r < H; ++r) {
        const double sr = r - H;
        int l = std::fabs(T2) > 0.0001 ? toPixel(sr / T2) : W;
        l = std::min(std::max(l, F), W);
        int q = std::fabs(T1) > 0.0001 ? toPixel(sr / T1) : W;
        if (q < 0 || q >= W)
            q = W;
        const int l0 = std::max(l, 0);
        line.fill(0, l0, left);
        line.fill(std::max(q, l0), W, right);
        if (l < q) {
            const double step = double(right - left) / double(q - l);
            double J = left;
            for (int i = l; i < q; ++i) {
                J += step;
                if (i < 0)
                    continue;
                int N = int(J + 0.5);
                if (N > 254)
                    N = 255;
                line.v[i] = pt.band(i, r, N);
            }
        }
        pt.commitRow(r, line);
    }
}

// The angle of (i, r) about the centre as a value 90..270, the same for both directions of a line.
double lineAngle(int i, int r, int cx, int cy)
{
    const double a = i == cx ? (r >= cy ? kPi / 2 : -kPi / 2) : std::atan(double(r - cy) / double(i - cx));
    return (a + kPi) * 180.0 / kPi;
}

enum class Form { Plain, Rounded, Capped };

void sweep(Painter &pt, double v)
{
    OverlayState &s = pt.s;
    const int W = s.frameWidth, H = s.frameHeight;
    const int a = int(200.0 * v);
    const double a1 = a + 90, a2 = a + 70;
    const double T1 = std::tan(a1 / 180.0 * kPi), T2 = std::tan(a2 / 180.0 * kPi);
    const int cx = W >> 1, cy = H >> 1;
    const int IN = pt.IN, OUT = pt.OUT;
    auto value = [&](int i, int r, Form form) {
        double d = lineAngle(i, r, cx, cy) - a2;
        if (form == Form::Capped && d > 20.0)
            d = 20.0;
        const double J = IN + (OUT - IN) * d / 20.0;
        return pt.band(i, r, form == Form::Rounded ? int(J + 0.5) : int(J));
    };

    if (a >= 90 && a <= 110) {
        Line line(H);
        for (int i = 0; i < W; ++i) {
            const int dx = i - cx;
            const int y1 = limited(toPixel(dx * T1 + cy), 0, H), y2 = limited(toPixel(dx * T2 + cy), 0, H);
            if (i < cx) {
                line.fill(0, y1, OUT);
                line.fill(y2, H, IN);
                for (int r = y1; r < y2; ++r)
                    line.v[r] = value(i, r, Form::Capped);
            } else {
                line.fill(y1, H, OUT);
                line.fill(0, y2, IN);
                for (int r = y2; r < y1; ++r)
                    line.v[r] = value(i, r, Form::Plain);
            }
            pt.commitColumn(i, line);
        }
        return;
    }

    Line line(W);
    for (int r = 0; r < H; ++r) {
        const int dy = r - cy;
        const int x1 = limited(toPixel(dy / T1 + cx), 0, W), x2 = limited(toPixel(dy / T2 + cx), 0, W);
        int b0, b1;
        Form form;
        if (a < 90) {
            if (r < cy) {
                const int k = std::max(cx, x2);
                line.fill(0, cx, OUT);
                line.fill(x1, W, OUT);
                line.fill(cx, k, IN);
                b0 = k, b1 = x1, form = Form::Rounded;
            } else {
                const int k = std::min(cx, x2);
                line.fill(cx, W, OUT);
                line.fill(0, x1, OUT);
                line.fill(k, cx, IN);
                b0 = x1, b1 = k, form = Form::Capped;
            }
        } else {
            if (r < cy) {
                const int k = std::min(x1, cx);
                line.fill(k, cx, OUT);
                line.fill(0, x2, IN);
                line.fill(cx, W, IN);
                b0 = x2, b1 = k, form = Form::Plain;
            } else {
                const int k = std::max(x1, cx);
                line.fill(cx, k, OUT);
                line.fill(0, cx, IN);
                line.fill(x2, W, IN);
                b0 = k, b1 = x2, form = Form::Capped;
            }
        }
        for (int i = std::max(b0, 0); i < std::min(b1, W); ++i)
            line.v[i] = value(i, r, form);
        pt.commitRow(r, line);
    }
}

// The scanning arm: each pixel by how far the arm has turned past it, a flat span wherever a whole
// stretch of a row lies on one side, the band pixel by pixel.
void scan(Painter &pt, double v, bool clockwise)
{
    OverlayState &s = pt.s;
    const int W = s.frameWidth, H = s.frameHeight;
    const int cx = W >> 1, cy = H >> 1;
    const double turned = 400.0 * v;
    double beta = clockwise ? 270.0 + turned : 270.0 - turned;
    if (beta < 0)
        beta += 360.0;
    if (beta > 360.0)
        beta -= 360.0;
    double gamma = clockwise ? beta - 40.0 : beta + 40.0;
    if (gamma > 360.0)
        gamma -= 360.0;
    if (gamma < 0)
        gamma += 360.0;
    const bool rounded = clockwise || gamma > 220.0;
    const int IN = pt.IN, OUT = pt.OUT;

    // The angle from straight up in the direction the arm turns, 0 ≤ δ < 360.
    auto delta = [&](int i, int r) {
        int dx = i - cx;
        const int dy = r - cy;
        if (!clockwise && dx == 0)
            dx = 1;
        if (dx == 0 && dy == 0)
            return 0.0;
        double d = std::atan2(double(dx), double(-dy)) * 180.0 / kPi;
        if (d < 0)
            d += 360.0;
        if (!clockwise)
            d = d == 0.0 ? 0.0 : 360.0 - d;
        return d >= 360.0 ? 0.0 : d;
    };
    // 0 not yet passed, 1 the band, 2 passed.
    auto classOf = [&](double d) {
        const double lag = turned - d;
        return lag <= 0 ? 0 : (lag >= 40.0 ? 2 : 1);
    };

    Line line(W);
    for (int r = 0; r < H; ++r) {
        // Each half of the row turns one way only, so its classes come in runs: a flat run is found by
        // halving, the band is worked out pixel by pixel.
        const int halves[2][2] = {{0, cx}, {cx, W}};
        for (const auto &h : halves) {
            const int end = h[1];
            for (int i = h[0]; i < end;) {
                const double d = delta(i, r);
                const int k = classOf(d);
                if (k == 1) {
                    const double J = OUT + (IN - OUT) * (turned - d) / 40.0;
                    line.v[i] = pt.band(i, r, rounded ? int(J + 0.5) : int(J));
                    ++i;
                    continue;
                }
                int lo = i + 1, hi = end;
                while (lo < hi) {
                    const int mid = lo + (hi - lo) / 2;
                    if (classOf(delta(mid, r)) != k)
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                line.fill(i, lo, k == 2 ? IN : OUT);
                i = lo;
            }
        }
        pt.commitRow(r, line);
    }
}

} // namespace

void runRoundWipe(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    if (!maskUsable(s))
        return;
    const bool enter = m.timing().flag2;
    const double a = m.timing().acceleration;
    double v;
    if (row == MotionSweep)
        v = snapZ(easeProgress(transitionProgress(m), a));
    else
        v = snapS(easeProgress(frameAdjustedTransitionProgress(m), a));
    Painter pt{s, overlapPolygon(m), enter ? 255 : 0, enter ? 0 : 255};
    switch (row) {
    case MotionRoundZoomIn: roundZoom(pt, v, true); break;
    case MotionRoundZoomOut: roundZoom(pt, v, false); break;
    case MotionSectorClockwise: sector(pt, v, true); break;
    case MotionSectorAntiClockwise: sector(pt, v, false); break;
    case MotionSweep: sweep(pt, v); break;
    case MotionScan: scan(pt, v, false); break;
    case MotionScanClockwise: scan(pt, v, true); break;
    default: return;
    }
    s.maskWritten = true;
}
