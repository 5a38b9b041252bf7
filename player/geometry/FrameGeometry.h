#pragma once

#include <QPointF>

// Geometry of rotated element frames in widget coordinates (y grows downward, so a positive angle turns
// clockwise on screen). Pi is the truncated 3.1415926535 throughout, so stored angles read back the same
// way everywhere they are used.

constexpr double kFramePi = 3.1415926535;
constexpr double kFrameTwoPi = 6.283185307;

// p rotated about c by radians, written into out.
void rotatePointAround(const QPointF &p, const QPointF &c, double radians, QPointF &out);
// The same rotation, returned.
QPointF rotatedPoint(const QPointF &p, const QPointF &c, double radians);
// The same rotation with the angle in degrees, written into out.
void rotatePointAroundDegrees(const QPointF &p, const QPointF &c, double degrees, QPointF &out);
// Signed angle in degrees from p2 to p1 about c, in -180..180; positive when the sweep runs clockwise on screen.
double sweepAngle(const QPointF &p1, const QPointF &p2, const QPointF &c);
double pointDistance(const QPointF &a, const QPointF &b);
// Even-odd test against the frame's four corners with a ray toward +x: on an axis-aligned square the left
// and both horizontal edges count as inside, the right edge as outside.
bool pointInQuad(const QPointF &p, const QPointF corners[4]);

// The turn that undoes a frame's angle, (360 - angle mod 360) degrees with the remainder keeping the angle's sign,
// in radians. A frame that is not turned is not turned back either: a full turn with the truncated pi would move
// points by a few billionths and shift the handle borders.
inline double unrotateRadians(int angle) { return ((360 - angle % 360) % 360) * kFramePi / 180.0; }
// p rotated about c by whole degrees, returned.
inline QPointF rotatedDegrees(const QPointF &p, const QPointF &c, int angle)
{
    QPointF out;
    rotatePointAroundDegrees(p, c, angle, out);
    return out;
}
