/*
 * Does the geometry, picture and text work that several motions need. The alpha-map functions read
 * the settings and the running state, build a malloc'ed picture and pass it on through
 * setExtraPicture, after which the state owns it; the frame size and mask pointer must be set
 * before. The overlap of two rotated rectangles is built from the corners RotatedRect computes,
 * using the polygon test, segment crossings and a sort about the centre. The block functions first
 * size a grid and then deal out start times for its blocks. Apart from the alpha-map path, the
 * results depend on the arguments alone.
 */
#include "effects/MotionUtils.h"

#include "effects/CSubtitleEffect.h"
#include "effects/MotionProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Follows a ray to the right of the point and flips the answer at each edge it crosses; j trails
// i, so the last vertex joins the first. Comparing both ends with the same strict test counts a
// shared vertex once and skips horizontal edges, which also keeps the division from a zero
// divisor. With n 0 the answer is 0.
int pointInPolygon(int n, const double *xs, const double *ys, double x, double y)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if ((y < ys[i]) != (y < ys[j]) && x < xs[i] + (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]))
            inside = !inside;
    }
    return inside ? 1 : 0;
}

int pointInPolygonInt(int y, int n, const int *xs, const int *ys, int x)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // Edges wholly above or below the ray are left out here, horizontal ones included, so the
        // divisor further down is not zero.
        if ((y < ys[i]) == (y < ys[j]))
            continue;
        // The product is taken in 64 bits so that large frames do not overflow before the division.
        const qint64 edgeX = xs[i] + qint64(xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]);
        if (x < edgeX)
            inside = !inside;
    }
    return inside ? 1 : 0;
}

QPoint rotatePoint(int px, int py, int cx, int cy, double radians)
{
    // With y growing downwards, a positive angle turns clockwise on screen: (10, 0) about the
    // origin by a quarter turn goes to (0, 10).
    const double dx = px - cx, dy = py - cy;
    const double c = std::cos(radians), s = std::sin(radians);
    return QPoint(int(dx * c - dy * s + cx + 0.5), int(dx * s + dy * c + cy + 0.5));
}

namespace {

// Installed as extraFree by setExtraPicture, so pictures handed to that function must come from
// malloc.
void freeBytes(void *p) { std::free(p); }

// The mask pointer only decides whether to work at all; the pixels go into a new picture, not into
// the mask. On bad sizes or failed allocation the state stays unchanged.
void buildAlphaMap(CWatermarkMotioner &m, bool inverted)
{
    OverlayState &s = m.out().running;
    if (!s.mask)
        return;
    const QMotionSettingData &set = m.timing();
    const int W = s.frameWidth, H = s.frameHeight;
    const int w = set.alphaMapWidth, h = set.alphaMapHeight, u = set.alphaMapStride;
    // Nothing to fit without a picture or a frame.
    if (!set.alphaMapPixels || W <= 0 || H <= 0 || w <= 0 || h <= 0 || u < w)
        return;
    const double p = limitedProgress(m.in().localTime, frameAdjustedEnd(m, set.duration + settingsExtra(set)));
    const double e = easeProgress(p, set.acceleration);
    // Runs from -255 to 255 so that both ends are complete: at e 0 each pixel clamps to 0, at e 1
    // to 255. Half way the level is 0, where a source value of 0 gives 255 and one of 200 gives
    // 55.
    const int level = int(e * 510.0 - 255.0);

    // Finds the largest part of the map with the frame's proportions. A 1920x1080 frame on a
    // 400x400 map uses 400 columns and 225 rows. Cross products in 64 bits compare the ratios
    // without rounding, but the division can still reach 0 for a very thin frame, hence the check
    // below.
    int rows, cols;
    if (qint64(W) * h < qint64(w) * H) {
        rows = h;
        cols = int(qint64(W) * h / H);
    } else {
        rows = int(qint64(w) * H / W);
        cols = w;
    }
    if (rows <= 0 || cols <= 0)
        return;
    auto *bytes = static_cast<quint8 *>(std::malloc(size_t(rows) * size_t(u)));
    if (!bytes)
        return;
    // Starts at the centred part: with 225 of 400 rows used, the first 87 are skipped. The copy
    // keeps the source stride, so bytes of a row beyond cols stay unwritten.
    const quint8 *src = set.alphaMapPixels + qint64((h - rows) / 2) * u + (w - cols) / 2;
    for (int r = 0; r < rows; ++r) {
        const quint8 *in = src + qint64(r) * u;
        quint8 *out = bytes + qint64(r) * u;
        for (int c = 0; c < cols; ++c) {
            const int v = std::min(255, std::max(0, level - in[c] + 255));
            out[c] = quint8(inverted ? 255 - v : v);
        }
    }
    // Ownership passes to the state here, so the buffer must not be freed in this function.
    setExtraPicture(s, bytes, cols, rows, u);
}

} // namespace

// Takes ownership of bytes. They must not be the picture the state already holds, because that one
// is freed before the new pointer is stored.
void setExtraPicture(OverlayState &s, quint8 *bytes, int width, int height, int stride)
{
    // A picture an earlier motion of this frame made would otherwise be lost.
    if (s.extraPicture && s.extraFree)
        s.extraFree(s.extraPicture);
    s.extraPicture = bytes;
    s.extraWidth = width;
    s.extraHeight = height;
    s.extraStride = stride;
    s.extraFree = freeBytes;
    s.maskWritten = true;
}

void alphaMapMask(CWatermarkMotioner &m) { buildAlphaMap(m, false); }

void alphaMapMaskInverted(CWatermarkMotioner &m) { buildAlphaMap(m, true); }

RotatedRect::RotatedRect(double x_, double y_, double width_, double height_, int angle_)
    : x(x_), y(y_), width(width_), height(height_), angle(angle_ == 360 ? 0 : angle_)
{
    radians = angle * 3.141592653 / 180.0;
    // The corners go round the rectangle, so neighbours in the array are the ends of an edge;
    // insideQuad and quadIntersection rely on that order.
    const QPointF plain[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    // A half turn maps the rectangle onto itself, so multiples of 180 keep the plain corners,
    // without the half pixel added to turned ones.
    if (std::fmod(double(angle), 180.0) > 0.00001) {
        const double cx = x + width / 2, cy = y + height / 2;
        const double c = std::cos(radians), s = std::sin(radians);
        for (int i = 0; i < 4; ++i) {
            const double dx = plain[i].x() - cx, dy = plain[i].y() - cy;
            corners[i] = QPointF(c * dx - s * dy + cx + 0.5, s * dx + c * dy + cy + 0.5);
        }
    } else {
        std::copy(plain, plain + 4, corners);
    }
}

namespace {

struct Box
{
    double left, top, right, bottom;
    bool contains(const QPointF &p) const { return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom; }
};

// Starts from the first corner, so no artificial limits are needed. The box serves as a cheap
// rejection before the polygon test.
Box boundsOf(const RotatedRect &r)
{
    Box b{r.corners[0].x(), r.corners[0].y(), r.corners[0].x(), r.corners[0].y()};
    for (const QPointF &p : r.corners) {
        b.left = std::min(b.left, p.x());
        b.right = std::max(b.right, p.x());
        b.top = std::min(b.top, p.y());
        b.bottom = std::max(b.bottom, p.y());
    }
    return b;
}

bool insideQuad(const RotatedRect &r, const QPointF &p)
{
    const double xs[4] = {r.corners[0].x(), r.corners[1].x(), r.corners[2].x(), r.corners[3].x()};
    const double ys[4] = {r.corners[0].y(), r.corners[1].y(), r.corners[2].y(), r.corners[3].y()};
    return pointInPolygon(4, xs, ys, p.x(), p.y()) == 1;
}

// The crossing point of segments p0-p1 and q0-q1 when it lies on both.
bool segmentsCross(const QPointF &p0, const QPointF &p1, const QPointF &q0, const QPointF &q1, QPointF &at)
{
    const double rx = p1.x() - p0.x(), ry = p1.y() - p0.y();
    const double sx = q1.x() - q0.x(), sy = q1.y() - q0.y();
    // Zero for parallel edges and for edges on the same line. Those report no crossing, so edges
    // that coincide add points only through the corner tests.
    const double denom = rx * sy - ry * sx;
    if (denom == 0.0)
        return false;
    const double qpx = q0.x() - p0.x(), qpy = q0.y() - p0.y();
    // t and u are the positions along the first and second segment, each valid in 0..1. For
    // (0,0)-(10,0) and (4,-2)-(4,2) they are 0.4 and 0.5, which puts the crossing at (4, 0).
    const double t = (qpx * sy - qpy * sx) / denom;
    const double u = (qpx * ry - qpy * rx) / denom;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
        return false;
    at = QPointF(p0.x() + t * rx, p0.y() + t * ry);
    return true;
}

} // namespace

// The corners of an overlap of two convex shapes are corners of one lying in the other, or
// crossings of their edges. All three kinds are collected and then sorted round their mean; a
// corner touching an edge may appear twice.
QVector<QPointF> quadIntersection(const RotatedRect &a, const RotatedRect &b)
{
    QVector<QPointF> points;
    const Box boxA = boundsOf(a), boxB = boundsOf(b);
    for (const QPointF &p : b.corners)
        if (boxA.contains(p) && insideQuad(a, p))
            points.append(p);
    for (const QPointF &p : a.corners)
        if (boxB.contains(p) && insideQuad(b, p))
            points.append(p);
    for (int i = 0; i < 4; ++i) {
        // Tested once per edge of b, not per point, so callers should not count on a list of at
        // most eight.
        if (points.size() >= 8)
            break;
        for (int k = 0; k < 4; ++k) {
            QPointF at;
            if (segmentsCross(b.corners[i], b.corners[(i + 1) % 4], a.corners[k], a.corners[(k + 1) % 4], at))
                points.append(at);
        }
    }
    if (points.isEmpty())
        return points;
    QPointF centre(0.0, 0.0);
    for (const QPointF &p : points)
        centre += p;
    centre /= points.size();
    const int count = points.size();
    // A pair is swapped when its first point comes before the second by clockwiseBefore, so the
    // list ends up in the reverse of that order. With y downwards this is clockwise on screen,
    // beginning with points left of the centre.
    for (int pass = 0; pass < count - 1; ++pass) {
        bool swapped = false;
        for (int i = 0; i <= count - 2 - pass; ++i) {
            if (clockwiseBefore(points[i], points[i + 1], centre)) {
                std::swap(points[i], points[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
    return points;
}

bool clockwiseBefore(const QPointF &a, const QPointF &b, const QPointF &c)
{
    // Points right of or level with the centre come before those left of it, which gives the
    // circular order a fixed start. Only points in the same half reach the cross product.
    const double dax = a.x() - c.x(), dbx = b.x() - c.x(), day = a.y() - c.y(), dby = b.y() - c.y();
    if (dax >= 0 && dbx < 0)
        return true;
    if (dax < 0 && dbx >= 0)
        return false;
    if (dax == 0 && dbx == 0)
        return day >= 0 || dby >= 0 ? a.y() > b.y() : b.y() > a.y();
    // Offsets are cut to whole pixels, so nearly aligned points tie and the farther one comes
    // first.
    const qint64 det = qint64(int(dax)) * int(dby) - qint64(int(dbx)) * int(day);
    if (det < 0)
        return true;
    if (det > 0)
        return false;
    return int(dax * dax + day * day) > int(dbx * dbx + dby * dby);
}

// The low four bits of code - 2 choose the column (1 left, 2 middle, 3 right) and the next four
// add the level (4 top, 8 middle, nothing for bottom). Code 36 gives k 0x22 and so 3 + 8 = 11.
// Codes below 2, or a k naming neither, give 5.
int legacyAlignment(int code)
{
    if (code < 2)
        return 5;
    const int k = code - 2;
    int result;
    switch (k & 0xF) {
    case 0: result = 2; break;
    case 1: result = 1; break;
    case 2: result = 3; break;
    default: result = 0; break;
    }
    if ((k & 0xF0) == 0x10)
        result += 4;
    else if ((k & 0xF0) == 0x20)
        result += 8;
    return result == 0 ? 5 : result;
}

char *widenAscii(const char *utf8)
{
    if (!utf8)
        return nullptr;
    const size_t n = std::strlen(utf8);
    // Sized for the worst case, in which each byte turns into three, plus the terminating zero.
    auto *out = static_cast<char *>(std::malloc(3 * n + 1));
    if (!out)
        return nullptr;
    char *w = out;
    for (size_t i = 0; i < n; ++i) {
        // An 'A' (0x41) is written as E0 81 81. Bytes from 0x80 up pass unchanged, so characters
        // that already take several bytes keep their length.
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c == 9)
                c = 32;
            *w++ = char(0xE0);
            *w++ = char(0x80 | (c >> 6));
            *w++ = char(0x80 | (c & 0x3F));
        } else {
            *w++ = char(c);
        }
    }
    *w = 0;
    return out;
}

PixelBox rotatedBounds(int left, int top, int width, int height, int angle)
{
    const double radians = angle * 3.141592654 / 180.0;
    // The centre is in whole pixels. A 40x20 box at (100, 100) turned by 90 degrees has its centre
    // at (120, 110) and yields left 110, top 90, width 20, height 40.
    const int cx = left + width / 2, cy = top + height / 2;
    const QPoint corners[4] = {rotatePoint(left, top, cx, cy, radians), rotatePoint(left + width, top, cx, cy, radians),
                               rotatePoint(left, top + height, cx, cy, radians),
                               rotatePoint(left + width, top + height, cx, cy, radians)};
    int x0 = corners[0].x(), x1 = x0, y0 = corners[0].y(), y1 = y0;
    for (const QPoint &p : corners) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// A frame of 1920x1080 gives blocks of 240, 8 columns and 5 rows, the last row being 120 high. An
// empty frame leaves the zeros of the struct, hence a count of 0; below 8 pixels there is one
// block.
BlockGrid blockGrid(int W, int H)
{
    BlockGrid g;
    g.W = W;
    g.H = H;
    if (W <= 0 || H <= 0)
        return g;
    const int longer = H < W ? W : H;
    if (longer / 8 < 1) {
        g.size = longer;
        g.cols = g.rows = 1;
        return g;
    }
    g.size = longer / 8 + (longer % 8 ? 1 : 0);
    // Counted from the sizes, so that a short side never leaves a last block of no size.
    g.cols = (W + g.size - 1) / g.size;
    g.rows = (H + g.size - 1) / g.size;
    return g;
}

BlockTimes shuffledBlockTimes(int n, double span)
{
    BlockTimes b;
    if (n < 1)
        return b;
    // n - 1 steps of 0.3 of a length plus one full length fill the span: 11 blocks in 4000 give a
    // length of 1000 and a step of 300, so the latest block starts at 3000 and ends at 4000.
    b.length = qint64(span / ((n - 1) * 0.3 + 1.0));
    // With no length the starts stay empty too, so callers have to check the length before
    // indexing them.
    if (b.length <= 0) {
        b.length = 0;
        return b;
    }
    b.starts = shuffledBlockStarts(n, qint64(double(b.length) * 0.3));
    return b;
}

QVector<qint64> shuffledBlockStarts(int n, qint64 step)
{
    QVector<qint64> left;
    left.reserve(n);
    for (int i = 0; i < n; ++i)
        left.append(qint64(i) * step);
    QVector<qint64> starts;
    starts.reserve(n);
    SubEffectRandom random(214);
    for (int i = 0; i < n; ++i) {
        // Draws without replacement: the chosen time leaves the list, so each start is dealt
        // exactly once and the modulus shrinks with what remains.
        const int j = random.next() % left.size();
        starts.append(left[j]);
        left.remove(j);
    }
    return starts;
}
