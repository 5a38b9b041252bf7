/*
 * Geometry for rubber-band selection, with no state kept between calls: bandRect turns two points
 * into a rectangle, clipBand trims it to a viewport, and rectsOverlap, built on isBetween, tests
 * two rectangles for contact.
 */
#include "splitscreen/ViewDragState.h"

#include <cstdlib>

QRect bandRect(const QPoint &p1, const QPoint &p2)
{
    if (p1.x() == p2.x() && p1.y() != p2.y())
        return QRect(p1.x(), std::min(p1.y(), p2.y()), 0, std::abs(p1.y() - p2.y()));
    if (p1.y() == p2.y() && p1.x() != p2.x())
        return QRect(std::min(p1.x(), p2.x()), p1.y(), std::abs(p1.x() - p2.x()), 0);
    if (p1 == p2)
        return QRect(p1.x(), p1.y(), 0, 0);
    // The corner constructor counts both end points in, so (2,3) and (10,8) give 9 by 6, while the
    // straight bands above use plain differences.
    return QRect(QPoint(std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y())),
                 QPoint(std::max(p1.x(), p2.x()), std::max(p1.y(), p2.y())));
}

QRect clipBand(const QRect &band, const QRect &viewport)
{
    if (!band.isValid() || !viewport.isValid())
        return QRect();
    int left = band.left(), top = band.top(), right = band.right(), bottom = band.bottom();
    // With a viewport from 0 to 99, a left edge of -20 becomes -1 and a right edge of 150 becomes
    // 100, so a clipped side lies just out of view.
    if (left < viewport.left())
        left = viewport.left() - 1;
    if (top < viewport.top())
        top = viewport.top() - 1;
    if (right > viewport.right())
        right = viewport.right() + 1;
    if (bottom > viewport.bottom())
        bottom = viewport.bottom() + 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool isBetween(double a, double b, double v)
{
    // A zero-width rectangle at x = 5 has right() = 4, so the ends can arrive reversed.
    return a < b ? (a <= v && v <= b) : (b <= v && v <= a);
}

bool rectsOverlap(const QRect &a, const QRect &b)
{
    const double al = a.left(), at = a.top(), ar = a.right(), ab = a.bottom();
    const double bl = b.left(), bt = b.top(), br = b.right(), bb = b.bottom();
    auto inA = [&](double x, double y) { return isBetween(al, ar, x) && isBetween(at, ab, y); };
    auto inB = [&](double x, double y) { return isBetween(bl, br, x) && isBetween(bt, bb, y); };
    if (inA(bl, bt) || inA(br, bt) || inA(bl, bb) || inA(br, bb))
        return true;
    // Two opposite corners are enough: each side of a ends at one of them, and a lone corner of a
    // inside b puts a corner of b inside a, which is caught above.
    if (inB(al, at) || inB(ar, ab))
        return true;
    // A cross: one spans the other from side to side.
    if (isBetween(at, ab, bt) && isBetween(at, ab, bb) && isBetween(bl, br, al) && isBetween(bl, br, ar))
        return true;
    if (isBetween(al, ar, bl) && isBetween(al, ar, br) && isBetween(bt, bb, at) && isBetween(bt, bb, ab))
        return true;
    return false;
}
