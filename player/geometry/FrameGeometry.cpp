/*
 * Rotates points, measures angles and distances, and tests whether a point lies in a four-cornered
 * frame. The rotation helpers all end in rotatePointAround, and nothing here keeps state between
 * calls.
 */
#include "FrameGeometry.h"

#include <cmath>

void rotatePointAround(const QPointF &p, const QPointF &c, double radians, QPointF &out)
{
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    // The new point is complete before out is assigned, so out may be the same object as p or c.
    out = QPointF(c.x() + dx * cs - dy * sn, c.y() + dx * sn + dy * cs);
}

QPointF rotatedPoint(const QPointF &p, const QPointF &c, double radians)
{
    QPointF out;
    rotatePointAround(p, c, radians, out);
    return out;
}

void rotatePointAroundDegrees(const QPointF &p, const QPointF &c, double degrees, QPointF &out)
{
    rotatePointAround(p, c, degrees * kFramePi / 180.0, out);
}

double sweepAngle(const QPointF &p1, const QPointF &p2, const QPointF &c)
{
    // Directions are measured from the downward y axis toward x (x difference first).
    double h = std::atan2(p1.x() - c.x(), p1.y() - c.y()) - std::atan2(p2.x() - c.x(), p2.y() - c.y());
    // The difference of two directions can come close to a full turn: 170 and -170 degrees differ
    // by 340, which becomes -20.
    if (h > kFramePi)
        h -= kFrameTwoPi;
    else if (h < -kFramePi)
        h += kFrameTwoPi;
    return h * 180.0 / kFramePi;
}

double pointDistance(const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return std::sqrt(dy * dy + dx * dx);
}

bool pointInQuad(const QPointF &p, const QPointF corners[4])
{
    int crossings = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF &a = corners[i];
        const QPointF &b = corners[(i + 1) % 4];
        // A level edge adds no crossing, and its zero height would be the divisor of xCross.
        if (a.y() == b.y())
            continue;
        if (p.y() < std::min(a.y(), b.y()) || p.y() > std::max(a.y(), b.y()))
            continue;
        const double xCross = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        if (p.x() < xCross)
            ++crossings;
    }
    return (crossings % 2) == 1;
}
