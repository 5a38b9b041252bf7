// Transitions that reveal or hide an overlay through its mask: bars that wipe across or split apart,
// grids of growing squares, shutters, rectangles opening from a corner or the centre, a wedge, crosses,
// bands running through each other and a staircase.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionMaskPainter.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Wipe
{
    OverlayState &s;
    MaskPainter paint;
    double e; // eased progress, before the member's own limit
    quint8 in, out;
};

double clampP(double e) { return e < 0.0 ? 0.0 : (e > 1.0 ? 1.0 : e); }

// Every row alike: [0, W) laid out by a row of spans, then to the row end or W bytes.
void sameRows(const Wipe &w, const quint8 *values, bool toRowEnd)
{
    const MaskPainter &p = w.paint;
    for (int r = 0; r < p.H; ++r) {
        p.commitRow(r, values);
        if (toRowEnd && !p.multiply && p.S > p.W)
            std::memset(p.row(r) + p.W, values[p.W - 1], size_t(p.S - p.W));
    }
}

// Columns [c0, c1) of every row get IN and the rest OUT.
void columnBand(const Wipe &w, int c0, int c1, bool toRowEnd)
{
    const int W = w.paint.W;
    QVarLengthArray<quint8, 4096> values(W);
    std::fill(values.begin(), values.end(), w.out);
    c0 = std::max(c0, 0);
    c1 = std::min(c1, W);
    if (c0 < c1)
        std::fill(values.begin() + c0, values.begin() + c1, w.in);
    // The padding after the last column takes OUT: the band never reaches it.
    const MaskPainter &p = w.paint;
    for (int r = 0; r < p.H; ++r) {
        p.commitRow(r, values.data());
        if (toRowEnd && !p.multiply && p.S > W)
            std::memset(p.row(r) + W, w.out, size_t(p.S - W));
    }
}

void colSplit(const Wipe &w)
{
    const int W = w.paint.W;
    const int A = clampInt(int(snapZ(w.e) * W + 0.5), 0, W);
    columnBand(w, (W >> 1) - (A >> 1), (W >> 1) + (A >> 1), true);
}

void colMerge(const Wipe &w)
{
    const int W = w.paint.W;
    const int k = clampInt(int(w.e * W + 0.5), 0, W) >> 1;
    QVarLengthArray<quint8, 4096> values(W);
    std::fill(values.begin(), values.end(), w.out);
    std::fill(values.begin(), values.begin() + k, w.in);
    std::fill(values.end() - k, values.end(), w.in);
    sameRows(w, values.data(), true);
}

void rowSplit(const Wipe &w)
{
    const int H = w.paint.H;
    const int m = std::min(H, std::max(0, int(w.e * H + 0.5)));
    const int top = (H >> 1) - (m >> 1), bottom = (H >> 1) + (m >> 1);
    w.paint.rows(0, top, w.out);
    w.paint.rows(top, bottom, w.in);
    w.paint.rows(bottom, H, w.out);
}

void rowMerge(const Wipe &w)
{
    const int H = w.paint.H;
    const int k = std::min(H, std::max(0, int(w.e * H + 0.5))) >> 1;
    w.paint.rows(0, k, w.in);
    w.paint.rows(k, H - k, w.out);
    w.paint.rows(H - k, H, w.in);
}

// Squares growing (or holes shrinking) in every tile of a twentieth of the width.
void grid(const Wipe &w, bool zoomIn)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H;
    int T = int(qint64(W) * 40 / 800);
    if (T < 2)
        return;
    T = std::min({T, W, H});
    const double e = snapZ(w.e);
    int n = clampInt(int((zoomIn ? e : 1.0 - e) * T), 0, T);
    n -= n & 1;
    const quint8 fill = zoomIn ? w.out : w.in, square = zoomIn ? w.in : w.out;
    const int at = (T - n) >> 1;
    // Two row patterns across the whole width: rows of a tile outside the square and rows through it.
    std::vector<quint8> plain(size_t(W), fill), through(size_t(W), fill);
    for (int c0 = 0; c0 < W; c0 += T) {
        const int a = std::min(c0 + at, W), b = std::min(c0 + at + n, W);
        std::fill(through.begin() + a, through.begin() + b, square);
    }
    for (int r = 0; r < H; ++r) {
        const int inTile = r % T;
        p.commitRow(r, inTile >= at && inTile < at + n ? through.data() : plain.data());
    }
}

void horizontalShutter(const Wipe &w)
{
    const MaskPainter &p = w.paint;
    const int H = p.H;
    const int s = int(qint64(H) * 50 / 600);
    if (s < 2)
        return;
    const int n = H / s;
    const int k = clampInt(int(snapZ(w.e) * s), 0, H);
    for (int i = 0; i < n; ++i) {
        p.rows(i * s, i * s + k, w.in);
        p.rows(i * s + k, (i + 1) * s, w.out);
    }
    const int rest = H - n * s, lit = std::min(k, rest);
    p.rows(n * s, n * s + lit, w.in);
    p.rows(n * s + lit, H, w.out);
}

void verticalShutter(const Wipe &w)
{
    const int W = w.paint.W;
    const int s = int(qint64(W) * 50 / 800);
    if (s < 2)
        return;
    const int n = W / s;
    const int k = clampInt(int(snapZ(w.e) * s), 0, W);
    QVarLengthArray<quint8, 4096> values(W);
    std::fill(values.begin(), values.end(), w.out);
    for (int i = 0; i < n; ++i)
        std::fill(values.begin() + i * s, values.begin() + i * s + k, w.in);
    const int lit = std::min(k, W % s);
    std::fill(values.begin() + n * s, values.begin() + n * s + lit, w.in);
    sameRows(w, values.data(), false);
}

// Rows above row c get above, the rest below.
void rowSplit(const MaskPainter &p, int c, quint8 above, quint8 below)
{
    p.rows(0, c, above);
    p.rows(c, p.H, below);
}

void erase(const Wipe &w, int row)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H;
    const double e = snapZ(w.e);
    switch (row) {
    case MotionEraseLeft:
        columnBand(w, 0, int(e * W), false);
        break;
    case MotionEraseRight:
        columnBand(w, W - int(e * W), W, false);
        break;
    case MotionEraseUp:
        rowSplit(p, H - int(e * H), w.out, w.in);
        break;
    default:
        rowSplit(p, int(e * H), w.in, w.out);
        break;
    }
}

// A rectangle from the top-left corner.
void insert(const Wipe &w)
{
    const MaskPainter &p = w.paint;
    const double e = snapZ(w.e);
    const int cw = clampInt(int(e * p.W), 0, p.W), ch = clampInt(int(e * p.H), 0, p.H);
    for (int r = 0; r < ch; ++r) {
        p.span(r, 0, cw, w.in);
        p.span(r, cw, p.W, w.out);
    }
    p.rows(ch, p.H, w.out);
}

// The rectangle [left, right] x [top, bottom] gets inside, everything else outside; the rows above and
// below go to the row end.
void rectangle(const Wipe &w, int left, int right, int top, int bottom, quint8 inside, quint8 outside)
{
    const MaskPainter &p = w.paint;
    p.rows(0, top, outside);
    for (int r = std::max(top, 0); r <= bottom && r < p.H; ++r) {
        p.span(r, 0, left, outside);
        p.span(r, left, right + 1, inside);
        p.span(r, right + 1, p.W, outside);
    }
    p.rows(bottom + 1, p.H, outside);
}

void insertCenter(const Wipe &w, bool closing)
{
    const int W = w.paint.W, H = w.paint.H, hw = W >> 1, hh = H >> 1;
    const double e = snapS(w.e);
    if (!closing) {
        rectangle(w, clampInt(int(hw - e * hw), 0, hw - 1), clampInt(int(e * hw + hw), hw, W - 1),
                  clampInt(int(hh - e * hh), 0, hh - 1), clampInt(int(hh + e * hh), hh, H - 1), w.in, w.out);
        return;
    }
    rectangle(w, clampInt(int(e * hw), 0, hw - 1), clampInt(int(W - e * hw), hw, W - 1), clampInt(int(e * hh), 0, hh - 1),
              clampInt(int(H - e * hh), hh, H - 1), w.out, w.in);
}

// Entering, the overlay slides in by its own size and the mask stays as it is; leaving, a hard wipe.
void insertSide(const Wipe &w, int row, bool enter)
{
    OverlayState &s = w.s;
    const double e = clampP(w.e);
    if (enter) {
        switch (row) {
        case MotionInsertLeft: s.x = s.x - s.width + e * s.width; break;
        case MotionInsertRight: s.x = s.x + s.width - e * s.width; break;
        case MotionInsertUp: s.y = s.y + s.height - e * s.height; break;
        default: s.y = s.y - s.height + e * s.height; break;
        }
        return;
    }
    if (!maskUsable(s))
        return;
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H;
    switch (row) {
    case MotionInsertLeft:
        columnBand(w, 0, int(e * W), false);
        break;
    case MotionInsertRight:
        columnBand(w, int(W - e * W), W, false);
        break;
    case MotionInsertUp:
        rowSplit(p, int(H - e * H), w.out, w.in);
        break;
    default:
        rowSplit(p, int(e * H), w.in, w.out);
        break;
    }
    s.maskWritten = true;
}

// A wedge whose point leads along the middle row.
void triangleErase(const Wipe &w)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H, q = H >> 1;
    const double e = snapS(w.e);
    const double C = double(H) + W - q;
    for (int r = 0; r < H; ++r) {
        const int k = clampInt(r < q ? int((r - q) + e * C) : int((e * C + q) - r), 0, W);
        p.span(r, 0, k, w.in);
        p.span(r, k, W, w.out);
    }
}

// Six bands of rows wiping in from alternate sides.
void rowThrough(const Wipe &w)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H, b = H / 6;
    const int k = clampInt(int(snapS(w.e) * W), 0, W);
    for (int r = 0; r < H; ++r) {
        // Too few rows for a band: the rows all belong to the last one.
        const int band = b > 0 ? std::min(r / b, 5) : 5;
        if (band % 2 == 0 && band < 5) {
            p.span(r, 0, k, w.in);
            p.span(r, k, W, w.out);
        } else {
            p.span(r, 0, W - k, w.out);
            p.span(r, W - k, W, w.in);
        }
    }
}

// Column bands running through each other from the top and the bottom.
void colThrough(const Wipe &w)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H;
    const int n = int(qint64(W) * 6 / H);
    if (n < 1)
        return;
    const int bw = W / n;
    const int c = int(snapS(w.e) * H), d = H - c;
    const int lo = std::min(c, d), hi = std::max(c, d);
    QVarLengthArray<quint8, 4096> evenIn(W), oddIn(W);
    for (int j = 0; j < n; ++j) {
        const int c0 = j * bw, c1 = j == n - 1 ? W : (j + 1) * bw;
        std::fill(evenIn.begin() + c0, evenIn.begin() + c1, j % 2 == 0 ? w.in : w.out);
        std::fill(oddIn.begin() + c0, oddIn.begin() + c1, j % 2 == 0 ? w.out : w.in);
    }
    for (int r = 0; r < lo; ++r)
        p.commitRow(r, evenIn.data());
    p.rows(lo, hi, c < d ? w.out : w.in);
    for (int r = hi; r < H; ++r)
        p.commitRow(r, oddIn.data());
}

// Rows [top, bottom) and columns [left, right) get bar; the four corners get rest.
void plusSign(const MaskPainter &p, int top, int bottom, int left, int right, quint8 bar, quint8 rest)
{
    for (int r = 0; r < p.H; ++r) {
        if (r >= top && r < bottom) {
            p.span(r, 0, p.W, bar);
            continue;
        }
        p.span(r, 0, left, rest);
        p.span(r, left, right, bar);
        p.span(r, right, p.W, rest);
    }
}

// A plus sign opening from the centre.
void crossSplit(const Wipe &w)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H;
    const double e = snapS(w.e);
    const int top = int((1.0 - e) * (H >> 1)), bottom = int((1.0 + e) * (H >> 1));
    const int left = int((1.0 - e) * (W >> 1)), right = int((1.0 + e) * (W >> 1));
    plusSign(p, top, bottom, left, right, w.in, w.out);
}

// A plus sign of OUT shrinking to nothing.
void crossMerge(const Wipe &w)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H;
    const double e = snapS(w.e);
    const int B = std::min(int((1.0 - e) * W), W), C = std::min(int((1.0 - e) * H), H);
    const int top = (H - C) >> 1, bottom = (H + C) >> 1, left = (W - B) >> 1, right = (W + B) >> 1;
    plusSign(p, top, bottom, left, right, w.out, w.in);
}

// Twelve steps of rows, each lagging the one above; the edge stops at the last column.
void staircase(const Wipe &w)
{
    const MaskPainter &p = w.paint;
    const int W = p.W, H = p.H, s = H / 11;
    const double B = snapS(w.e) * (W + 11.0 * s);
    for (int r = 0; r < H; ++r) {
        const int step = s > 0 ? std::min(r / s, 11) : 11;
        int k = int(B - double(s) * step);
        if (k < 1)
            k = 0;
        else if (k >= W)
            k = W - 1;
        p.span(r, 0, k, w.in);
        p.span(r, k, W, w.out);
    }
}

} // namespace

void runMaskTransition(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    if (!s.mask)
        return;
    const bool enter = m.timing().flag2;
    const quint8 in = enter ? 255 : 0;
    const Wipe w{s, MaskPainter(s), maskEasedProgress(m), in, quint8(255 - in)};

    switch (row) {
    case MotionInsertLeft:
    case MotionInsertRight:
    case MotionInsertUp:
    case MotionInsertDown:
        insertSide(w, row, enter);
        return;
    default:
        break;
    }
    if (!maskUsable(s))
        return;
    switch (row) {
    case MotionColSplit: colSplit(w); break;
    case MotionColMerge: colMerge(w); break;
    case MotionRowSplit: rowSplit(w); break;
    case MotionRowMerge: rowMerge(w); break;
    case MotionGridZoomIn:
    case MotionGridZoomOut:
        if (qint64(s.frameWidth) * 40 / 800 < 2)
            return;
        grid(w, row == MotionGridZoomIn);
        break;
    case MotionHorizontalShutter:
        if (qint64(s.frameHeight) * 50 / 600 < 2)
            return;
        horizontalShutter(w);
        break;
    case MotionVerticalShutter:
        if (qint64(s.frameWidth) * 50 / 800 < 2)
            return;
        verticalShutter(w);
        break;
    case MotionEraseLeft:
    case MotionEraseRight:
    case MotionEraseUp:
    case MotionEraseDown: erase(w, row); break;
    case MotionInsert: insert(w); break;
    case MotionInsertCenter: insertCenter(w, false); break;
    case MotionInsertCenter1: insertCenter(w, true); break;
    case MotionTriangleErase: triangleErase(w); break;
    case MotionRowThrough: rowThrough(w); break;
    case MotionColThrough:
        if (qint64(s.frameWidth) * 6 / s.frameHeight < 1)
            return;
        colThrough(w);
        break;
    case MotionCrossSplit: crossSplit(w); break;
    case MotionCrossMerge: crossMerge(w); break;
    case MotionStaircase: staircase(w); break;
    default: return;
    }
    s.maskWritten = true;
}
