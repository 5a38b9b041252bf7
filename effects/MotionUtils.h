// Small routines the motion presets share: polygon tests, point rotation, the alpha-map picture,
// rotated rectangles and their overlap, and two text helpers of the per-character motions.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QVector>

class CWatermarkMotioner;
struct OverlayState;

// 1 when (x, y) lies inside the polygon by the even-odd rule (left and top edges count as inside,
// right and bottom ones not), else 0.
int pointInPolygon(int n, const double *xs, const double *ys, double x, double y);
// The same in integers; note the order: y first, x last.
int pointInPolygonInt(int y, int n, const int *xs, const int *ys, int x);

// (px, py) turned about (cx, cy), rounded half up.
QPoint rotatePoint(int px, int py, int cx, int cy, double radians);

// The running state's extra picture from the alpha-map picture of the settings: dark source pixels
// turn opaque first as the motion progresses; the inverted twin hides them first instead.
void alphaMapMask(CWatermarkMotioner &m);
void alphaMapMaskInverted(CWatermarkMotioner &m);

// A rectangle in pixels turned about its centre by whole degrees.
struct RotatedRect
{
    RotatedRect(double x, double y, double width, double height, int angle);

    double x, y, width, height;
    int angle;      // 360 is kept as 0
    double radians;
    QPointF corners[4]; // top-left, top-right, bottom-right, bottom-left after turning
};

// Where two rotated rectangles overlap, ordered around the polygon's centroid; empty when they don't.
QVector<QPointF> quadIntersection(const RotatedRect &a, const RotatedRect &b);
// The order of quadIntersection: whether a comes before b going round c.
bool clockwiseBefore(const QPointF &a, const QPointF &b, const QPointF &c);

// The legacy numpad alignment (1..9, 5 for none) of a text alignment code.
int legacyAlignment(int code);

// A copy in which every byte below 0x80 takes three bytes (tabs become spaces), so per-character code
// steps through mixed text three bytes at a time; the caller frees it with free(). Null for null.
char *widenAscii(const char *utf8);

// The bounding box of a rectangle turned by whole degrees about its centre, in pixels.
struct PixelBox
{
    int left, top, width, height;
};
PixelBox rotatedBounds(int left, int top, int width, int height, int angle);

// A pixel coordinate from a double that may lie far off the frame, kept where an int holds it.
inline int toPixel(double v)
{
    if (!(v > -1e8))
        return -100000000;
    if (v > 1e8)
        return 100000000;
    return int(v);
}

// The block grid of the random-block reveals: about 8 blocks along the longer side, every block at
// least 1 px; the last column and row take what is left.
struct BlockGrid
{
    int W = 0, H = 0;
    int size = 0; // nominal block side
    int cols = 0, rows = 0;
    int count() const { return cols * rows; }
    int left(int c) const { return c * size; }
    int top(int r) const { return r * size; }
    int width(int c) const { return c == cols - 1 ? W - size * (cols - 1) : size; }
    int height(int r) const { return r == rows - 1 ? H - size * (rows - 1) : size; }
};
BlockGrid blockGrid(int W, int H);

// Start times 0, step, 2·step, ... dealt to n blocks in an order fixed by seed 214: the same in every
// frame and on every thread (a call-local generator).
QVector<qint64> shuffledBlockStarts(int n, qint64 step);

// How long each of n blocks takes to open within span, and when each starts (every 0.3 of that
// length, shuffled); a length of 0 leaves nothing to paint.
struct BlockTimes
{
    qint64 length = 0;
    QVector<qint64> starts;
};
BlockTimes shuffledBlockTimes(int n, double span);

// Hands a picture of malloc'ed bytes to the state as its extra picture, freeing one an earlier
// motion of this frame left there.
void setExtraPicture(OverlayState &s, quint8 *bytes, int width, int height, int stride);
