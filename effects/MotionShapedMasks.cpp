// Mask transitions shaped beyond bands and rectangles: diamonds, a tilted band with soft edges, an X
// through the corners, boards piling up, a grating of stripes and bars, two wipes with their own easing,
// and blocks fading in one after another in a shuffled order that is the same in every frame.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionMaskPainter.h"
#include "effects/MotionUtils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

struct Shape
{
    OverlayState &s;
    MaskPainter paint;
    double e; // eased progress, before the member's own limit
    bool enter;
    quint8 in, out;
};

using Row = QVarLengthArray<quint8, 4096>;

void fillRow(Row &row, int c0, int c1, quint8 v)
{
    c0 = std::max(c0, 0);
    c1 = std::min(c1, row.size());
    if (c0 < c1)
        std::fill(row.begin() + c0, row.begin() + c1, v);
}

bool diamond(const Shape &w, bool out)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H, hw = W >> 1, hh = H >> 1;
    const double e = snapS(w.e);
    const double slope = double(H) / double(W);
    const int g = out ? int((hw * slope + H) * e) : int((1.0 - e) * (H + slope * hw));
    const int top = std::max(0, hh - g), bottom = std::min(H, hh + g);
    const quint8 beyond = out ? w.out : w.in;
    p.rows(0, top, beyond);
    p.rows(bottom, H, beyond);
    for (int r = top; r < bottom; ++r) {
        double k;
        if (out)
            k = r >= hh ? (r - e * H) / slope : ((1.0 - e) * H - r) / slope;
        else
            k = r < hh ? (e * H - r) / slope : (r - (1.0 - e) * H) / slope;
        int ki = int(k);
        ki = ki < 1 ? 0 : std::min(ki, hw);
        if (out) {
            p.span(r, 0, ki, w.out);
            p.span(r, ki, W - ki, w.in);
            p.span(r, W - ki, W, w.out);
        } else {
            p.span(r, 0, ki, w.in);
            p.span(r, ki, W - ki, w.out);
            p.span(r, W - ki, W, w.in);
        }
    }
    return true;
}

// A band tilted 10 degrees through the centre widening over the frame; five-column ramps on its left
// edge, about six on its right.
bool obliqueRowSplit(const Shape &w)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H;
    const double e = w.e < 0.0 ? 0.0 : (w.e > 1.0 ? 1.0 : w.e);
    const double T = 0.17632698, G = 5.671281842404379;
    const double D = (W >> 1) * T + (H >> 1);
    double R = D * (e + 1.0) / T, Lf = D * (1.0 - e) / T;
    const int d = w.enter ? -int(255.0 / G) : int(255.0 / G);
    Row row(W);
    for (int r = 0; r < H; ++r, R -= G, Lf -= G) {
        const int l = int(Lf + 0.5), lc = clampInt(l, 0, W);
        const int q = int(R + 0.5), rc = clampInt(q, 0, W);
        fillRow(row, 0, lc, w.out);
        fillRow(row, lc, rc, w.in);
        fillRow(row, rc, W, w.out);
        if (l >= 0 && l < W) {
            const int k0 = lc - 5;
            int v = w.enter ? 51 : 204;
            int c = k0;
            if (k0 < 0) {
                v = clampInt(w.enter ? w.out + k0 * -51 / 5 : w.out + k0 * 51 / 5, 0, 255);
                c = 0;
            }
            for (; c < lc; ++c, v += w.enter ? 51 : -51)
                row[c] = quint8(clampInt(v, 0, 255));
        }
        if (q >= 0 && q < W) {
            int v = G > rc ? int((G - rc) * d / G + w.in) : w.in + d;
            const int last = std::min(int(G + rc) - 1, W - 1);
            for (int c = rc; c <= last; ++c, v += d)
                row[c] = quint8(clampInt(v, 0, 255));
        }
        p.commitRow(r, row.data());
    }
    return true;
}

// Two diagonal bands thickening into an X; their edges soften after the overlay's own shape.
bool xCrossSplit(const Shape &w)
{
    const MaskPainter &p = w.paint;
    const OverlayState &s = w.s;
    const int W = p.W, H = p.H;
    const double e = snapS(w.e);
    const double B = double(H) / double(W);
    const int c = int(std::ceil(double(W) / double(H)));
    const int ph = int(H * s.height), pw = int(W * s.width);
    const int d = w.enter ? -(255 / c) : 255 / c;
    const int u = int(e * (H >> 1));
    Row row(W);
    for (int r = 0; r < H; ++r) {
        int a1 = int((r - u) / B), b1 = int((u + r) / B);
        int a2 = int((H - r - u) / B), b2 = int((u + H - r) / B);
        if (r > (H >> 1)) {
            std::swap(a1, a2);
            std::swap(b1, b2);
        }
        const int A1 = clampInt(a1, 0, W), B1 = clampInt(b1, 0, W), A2 = clampInt(a2, 0, W), B2 = clampInt(b2, 0, W);
        // Laid out in order, so that overlapping bands simply join.
        fillRow(row, 0, W, w.out);
        fillRow(row, A1, B1, w.in);
        fillRow(row, A2, B2, w.in);
        if (ph < pw) {
            auto ramp = [&](int from, int dir, auto keepGoing) {
                int v = w.in;
                for (int col = from; keepGoing(col); col += dir, v += d)
                    if (col >= 0 && col < W)
                        row[col] = quint8(clampInt(v, 0, 255));
            };
            if (a1 > 0)
                ramp(A1, -1, [&](int col) { return col > 0 && col > int(a1 - c); });
            if (b1 < a2) {
                ramp(B1 - 1, 1, [&](int col) { return col > 0 && col < int(c + b1) && col < W; });
                ramp(A2, -1, [&](int col) { return col < W && col > int(a2 - c) && col >= 0; });
            }
            if (b2 < W)
                ramp(B2 - 1, 1, [&](int col) { return col < W && col < int(c + b2) && col >= 0; });
        } else if (ph > pw) {
            // A half-covered pixel at each edge; multiplied in, 128 halves what is there.
            const int at[4] = {a1 > 0 ? A1 : -1, b1 > 0 ? B1 : -1, a2 < W ? A2 : -1, b2 < W ? B2 : -1};
            for (int col : at)
                if (col >= 0 && col < W)
                    row[col] = 128;
        }
        p.commitRow(r, row.data());
    }
    return true;
}

const double kPilePortions[10] = {0.18181818181818182, 0.16363636363636364, 0.14545454545454545,
                                  0.12727272727272726, 0.10909090909090909, 0.09090909090909091,
                                  0.07272727272727272, 0.05454545454545454, 0.03636363636363636,
                                  0.01818181818181818};

bool pileUp(const Shape &w)
{
    const MaskPainter &p = w.paint;
    const int H = p.H, s = H / 10;
    const double e = snapS(w.e);
    // The ten portions add up to a hair under 1 in doubles: at the end the pile is whole, not a board
    // one row short of resting.
    if (e >= 1.0) {
        p.rows(0, H, w.in);
        return true;
    }
    int k = 0;
    double q = e;
    while (k < 10 && q - kPilePortions[k] > 0.0) {
        q -= kPilePortions[k];
        ++k;
    }
    if (k == 10)
        return false;
    const int f = H - k * s;
    int v = int(q * f / kPilePortions[k]);
    v = v < 1 ? 0 : std::min(v, H);
    int r = 0;
    const int above = std::max(0, v - s);
    p.rows(r, r + above, w.out);
    r += above;
    const int board = v - s <= 0 ? v : s;
    p.rows(r, r + board, w.in);
    r += board;
    const int below = std::max(0, f - v);
    p.rows(r, r + below, w.out);
    r += below;
    p.rows(r, H, w.in);
    return true;
}

bool crossGrating(const Shape &w)
{
    OverlayState &s = w.s;
    const int W = s.frameWidth, H = s.frameHeight, n = H / 40;
    // Stripes need 40 rows at least.
    if (n < 1)
        return false;
    // Always a fresh write, whatever an earlier motion painted.
    MaskPainter p(s);
    p.multiply = false;
    const double e = snapS(w.e);
    const int nb = W / n;
    const int k = int(e * W), g = int(e * H), u = std::min(H - g, H);
    Row evenStripe(W), oddStripe(W);
    fillRow(evenStripe, 0, k, w.in);
    fillRow(evenStripe, k, W, w.out);
    fillRow(oddStripe, 0, W - k, w.out);
    fillRow(oddStripe, W - k, W, w.in);
    for (int r = 0; r < H; ++r) {
        const int stripe = std::min(r / n, 40);
        quint8 *dst = p.row(r);
        std::memcpy(dst, (stripe % 2 == 0 ? evenStripe : oddStripe).data(), size_t(W));
        const bool evenGrows = r < g, oddGrows = r >= u;
        for (int i = 0; i < nb; ++i) {
            if (i % 2 == 0 ? evenGrows : oddGrows)
                std::memset(dst + i * n, w.in, size_t(n));
        }
        // The narrow column left over at the right is a bar of its own: grown rows IN, the rest OUT.
        if (nb * n < W) {
            const bool grows = nb % 2 == 0 ? evenGrows : oddGrows;
            std::memset(dst + nb * n, grows ? w.in : w.out, size_t(W - nb * n));
        }
    }
    return true;
}

// Left-to-right wipes with their own easing; they replace what an earlier motion painted.
bool testWipe(const Shape &w, bool second)
{
    OverlayState &s = w.s;
    s.maskWritten = true;
    double v;
    if (!second) {
        v = 0.5 - std::cos(w.e * 3.141592654) * 0.5;
    } else {
        v = std::tan((w.e - 0.5) * 2.4);
        v = 0.5 / std::tan(1.2) * v + 0.5;
    }
    v = snapZ(v);
    MaskPainter p(s);
    p.multiply = false;
    const int k = int(v * p.W);
    for (int r = 0; r < p.H; ++r) {
        p.span(r, 0, k, w.in);
        p.span(r, k, p.W, w.out);
    }
    return true;
}

// Blocks of an eighth of the longer side, each fading over the same time from its own start; the
// plain local time drives them, without easing.
bool blockRandomAppear(const CWatermarkMotioner &m, const Shape &w)
{
    const MaskPainter &p = w.paint;
    const BlockGrid grid = blockGrid(p.W, p.H);
    const BlockTimes times = shuffledBlockTimes(grid.count(), double(m.timing().duration + settingsExtra(m.timing())));
    const qint64 f = times.length;
    if (f <= 0)
        return false;
    const QVector<qint64> &starts = times.starts;
    const qint64 t = m.in().localTime;
    for (int br = 0; br < grid.rows; ++br) {
        for (int bc = 0; bc < grid.cols; ++bc) {
            const qint64 s0 = starts[br * grid.cols + bc];
            int v;
            if (t < s0)
                v = w.out;
            else if (t < s0 + f)
                v = int(double(t - s0) / double(f) * (int(w.in) - int(w.out)) + w.out);
            else
                v = w.in;
            const quint8 value = quint8(clampInt(v, 0, 255));
            const int c0 = grid.left(bc), c1 = c0 + grid.width(bc);
            for (int r = grid.top(br), r1 = r + grid.height(br); r < r1; ++r)
                p.span(r, c0, c1, value);
        }
    }
    return true;
}

} // namespace

void runShapedMask(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    if (!maskUsable(s))
        return;
    const bool enter = m.timing().flag2;
    const quint8 in = enter ? 255 : 0;
    const Shape w{s, MaskPainter(s), maskEasedProgress(m), enter, in, quint8(255 - in)};
    bool painted = false;
    switch (row) {
    case MotionDiamondOut: painted = diamond(w, true); break;
    case MotionDiamondIn: painted = diamond(w, false); break;
    case MotionObliqueRowSplit: painted = obliqueRowSplit(w); break;
    case MotionXCrossSplit: painted = xCrossSplit(w); break;
    case MotionPileUp: painted = pileUp(w); break;
    case MotionCrossGrating: painted = crossGrating(w); break;
    case MotionTest1: painted = testWipe(w, false); break;
    case MotionTest2: painted = testWipe(w, true); break;
    case MotionBlockRandomAppear: painted = blockRandomAppear(m, w); break;
    default: break;
    }
    if (painted)
        s.maskWritten = true;
}
