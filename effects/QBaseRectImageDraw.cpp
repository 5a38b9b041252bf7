/*
 * Measures and paints decorative shapes around a box: rectangles, arrows, a cloud, bubbles and a
 * flower. Work goes in two steps: imageRect tells how large an image the shape needs, then paint
 * draws into a device of that size. Path shapes remember the box and the image rectangle in the
 * first step and use them in the second to place the outline, so imageRect must come first on the
 * same object; the plain and rounded rectangles keep nothing and simply fill the device. Most
 * shapes supply only their outline through buildPath, which both steps call.
 */
#include "effects/QBaseRectImageDraw.h"

#include <QImage>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The angles of the arrow heads, with pi taken as 3.1415926.
constexpr double kAlpha = 1.0471975333333334; // 60 degrees
constexpr double kBeta = 0.5235987666666667;  // 30 degrees
constexpr double kGamma = 0.392699075;        // 22.5 degrees
// The two banner arrows use this rounded value, while arrows 1 and 2 take the tangent of kBeta.
constexpr double kTan30 = 0.57735;

// Kept in doubles, so that each shape does its own rounding after adding its offset.
struct Widened
{
    double x, y, w, h;
};

// Leaves 6 of room left and right and 4 above and below: a 100x20 box becomes 112x28.
Widened widen(const QRectF &box)
{
    return {box.x() - 6, box.y() - 4, box.width() + 12, box.height() + 8};
}

// The device's full integer rectangle inset by offset on every side.
QRect insetRect(const QPaintDevice *device, int offset)
{
    // The offset must stay below half the shorter side of the device, or the size is no longer
    // positive.
    return QRect(offset, offset, device->width() - 2 * offset, device->height() - 2 * offset);
}

// Makes bb symmetric about the box: the smaller overhang of each axis grows to the larger one.
QRectF symmetricAbout(const QRectF &box, QRectF bb, bool absolute)
{
    // Overhangs are cut to whole pixels. With absolute set, an outline that falls short of the box
    // counts by its distance as well.
    auto overhang = [absolute](double d) { return int(absolute ? std::fabs(d) : d); };
    const int R = overhang((bb.x() + bb.width()) - (box.x() + box.width()));
    const int T = overhang(box.y() - bb.y());
    const int L = overhang(box.x() - bb.x());
    const int B = overhang((bb.y() + bb.height()) - (box.y() + box.height()));
    // For a box spanning 0..100 and an outline spanning -10..130 the overhangs are 10 and 30, so
    // the left edge moves to -30 and the box lies in the middle of the result.
    if (L < R) {
        bb.setX(bb.x() - (R - L)); // QRectF::setX keeps the right edge: the width grows by the same
    } else {
        bb.setWidth(bb.width() + (L - R));
    }
    if (T < B)
        bb.setY(bb.y() - (B - T));
    else
        bb.setHeight(bb.height() + (T - B));
    return bb;
}

// Needs at least one point, because the first is read without a check. Closing the path makes the
// pen draw the last edge and join it properly.
QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    auto it = points.begin();
    p.moveTo(*it);
    for (++it; it != points.end(); ++it)
        p.lineTo(*it);
    p.closeSubpath();
    return p;
}

QPainterPath ellipsePath(const QRectF &r)
{
    QPainterPath p;
    p.addEllipse(r);
    return p;
}

} // namespace

// ---- rectangles ------------------------------------------------------------------------------

QRectF QRectImageDraw::imageRect(const QRectF &box, int pw)
{
    // Room of pw on each side: a box 100 wide with pw 4 needs an image 108 wide.
    return QRectF(box.x() - pw, box.y() - pw, box.width() + 2 * pw, box.height() + 2 * pw);
}

// Returns the device it was given, or null for null. The pen is centred on the outline, so an
// offset of half its width keeps the whole stroke inside the image.
QPaintDevice *QRectImageDraw::paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush)
{
    if (!device)
        return nullptr;
    QPainter p(device);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(brush);
    p.drawRect(insetRect(device, offset));
    return device;
}

QRectF QRoundedRectImageDraw::imageRect(const QRectF &box, int pw)
{
    // The rounded ends stick out half the box height on each side.
    return QRectF(box.x() - pw - box.height() * 0.5, box.y() - pw, box.width() + 2 * pw + box.height(),
                  box.height() + 2 * pw);
}

QPaintDevice *QRoundedRectImageDraw::paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush)
{
    if (!device)
        return nullptr;
    QPainter p(device);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(brush);
    const QRect r = insetRect(device, offset);
    // Qt limits the vertical radius to half the height, so both radii match and the ends of a wide
    // rectangle become half circles.
    p.drawRoundedRect(r, r.height() / 2, r.height(), Qt::AbsoluteSize);
    return device;
}

// ---- path shapes -----------------------------------------------------------------------------

QRectF QPathRectImageDraw::imageRect(const QRectF &box, int pw)
{
    // Both rectangles are stored because paintPath finds the box inside the image from their
    // difference.
    m_box = box;
    QPainterPath path;
    // The outline is built once in the box's own coordinates, grown by pw, just to measure it.
    // Evening out the overhangs keeps the box centred in the image.
    m_imageBox = symmetricAbout(box, buildPath(path, box, pw).boundingRect(), false);
    return m_imageBox;
}

QPaintDevice *QPathRectImageDraw::paintPath(QPaintDevice *device, double buildOffset, const QPen &pen,
                                            const QBrush &brush)
{
    if (!device)
        return nullptr;
    QPainter p(device);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the box into the coordinates of the image: a box at x 50 whose image begins at 20 is
    // drawn at 30. The outline is then rebuilt there, so a build offset larger than the measured
    // pw can push it past the image edge.
    const QRectF local(m_box.x() - m_imageBox.x(), m_box.y() - m_imageBox.y(), m_box.width(), m_box.height());
    QPainterPath path;
    buildPath(path, local, buildOffset);
    p.setPen(pen);
    p.setBrush(brush);
    p.drawPath(path);
    p.restore();
    return device;
}

QPaintDevice *QPathRectImageDraw::paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush)
{
    return paintPath(device, offset, pen, brush);
}

// Arrow 1: a body with a pentagonal head on the right; only the left side is widened to match.
QRectF QRectArrowImageDraw::imageRect(const QRectF &box, int pw)
{
    m_box = box;
    QPainterPath path;
    QRectF bb = buildPath(path, box, pw).boundingRect();
    const double R = (bb.x() + bb.width()) - (box.x() + box.width());
    const double L = box.x() - bb.x();
    // Only the head sticks out, on the right, so the left side gets the same room and the box
    // stays centred horizontally.
    if (L < R)
        bb.setX(bb.x() - (R - L));
    m_imageBox = bb;
    return bb;
}

QPainterPath &QRectArrowImageDraw::buildPath(QPainterPath &path, QRectF box, double offset)
{
    // The offset is cut to whole pixels, and the body and head are grown by it separately so that
    // their slanted edges move outwards too.
    const int p = int(offset);
    const double k = 1.5;
    const QRect R(int(box.x() - 6), int(box.y() - 4), int(box.width() + 12), int(box.height() + 8));
    const QRect R2(R.left() - p, R.top() - p, int(R.width() - p / std::tan(kAlpha)), R.height() + 2 * p);
    // The head is 1.5 times as long as the widened box is high, plus what the growth needs: 42 for
    // a height of 28 and no offset.
    const int t = int(k * R.height() + std::abs(R2.right() - R.right()) + p / std::sin(kBeta));
    const int c1 = R.top() + R.height() / 2;
    const int c2 = R2.top() + (2 * R2.height()) / 4;
    const QPointF A(R2.left() + R2.width(), R2.top());
    const QPointF A1(A.x() + ((2 * R2.height()) / 4) / std::tan(kAlpha), c1);
    const QPointF C(R2.left() + R2.width(), c1 - t * std::tan(kBeta));
    const QPointF D(C.x() + t, c1);
    QPointF X;
    // The barb X lies where the 60 degree line through the body's corner A meets the 30 degree
    // line to the tip D. That point is up and to the left of A, outside the segment A-A1, so an
    // unbounded crossing must be accepted; parallel lines give an empty path.
    if (QLineF(A, A1).intersects(QLineF(C, D), &X) == QLineF::NoIntersection) {
        path = QPainterPath();
        return path;
    }
    // The lower half is the upper one mirrored about c2: a point at height y goes to 2 * c2 - y.
    const QPointF X1(X.x(), 2 * c2 - X.y());
    const QPointF A2(A.x(), 2 * c2 - A.y());
    QPainterPath body;
    body.addRect(QRectF(R2));
    // Uniting body and head removes the edges between them, which the pen would otherwise draw
    // across the arrow.
    path = body.united(polygonPath({A, X, D, X1, A2}));
    return path;
}

// Arrow 2: pointing left, its head's corners where the 30 degree line from the tip meets the 60 degree one.
QPainterPath &QRectArrow2ImageDraw::buildPath(QPainterPath &path, QRectF box, double o)
{
    const double k = 1.2;
    const Widened b = widen(box);
    const QRect Q(int(b.x - o), int(b.y - o), int(b.w + 2 * o), int(b.h + 2 * o));
    const int e = int(b.y + (b.h + 1) * 0.5);
    const int g = int(b.h * k);
    // Moving a slanted edge outwards by o shifts it by o / sin(angle) along the horizontal; these
    // are the shifts for the 60 and 30 degree edges.
    const double u1 = o / std::sin(kAlpha), u2 = o / std::sin(kBeta);
    const double ta = std::tan(kAlpha), tb = std::tan(kBeta);
    const QPoint P1(Q.width() + Q.x(), Q.y());
    const QPoint P2(int(b.x + u1 + o / ta), Q.y());
    const QPoint P3(int(b.x - b.h / (2 * ta) + u1), e);
    const QPoint P4(int(P3.x() - u1 - g - u2), e);
    const int d = P3.x() - P4.x();
    // Solves s * tb = (s - d) * ta, the height at which the line from the tip and the line from P3
    // meet. With these angles s is 1.5 * d: for d 30 the corner lies 45 right of the tip and about
    // 26 above it.
    const double s = d * ta / (ta - tb);
    const QPoint E(int(P4.x() + s), int(P4.y() - s * tb));
    const QPoint E1(E.x(), 2 * e - E.y());
    const QPoint P7(P2.x(), P2.y() + Q.height());
    const QPoint P8(P1.x(), P1.y() + Q.height());
    path = polygonPath({P1, P2, E, P4, E1, P7, P8});
    return path;
}

// Arrow 3: a banner pointing right with a notched tail.
QPainterPath &QRectArrow3ImageDraw::buildPath(QPainterPath &path, QRectF box, double o)
{
    const Widened b = widen(box);
    const int L = int(b.x - o), T = int(b.y - o), W = int(b.w + 2 * o), H = int(b.h + 2 * o);
    // A height of 40 gives a tip of 11, used both for the point on the right and for the tail
    // corners on the left.
    const int tip = int((H / 2) * kTan30);
    const double kx = o * kTan30;
    const int R = int(L + W - kx);
    // The notch ends at L, the left edge of the widened box, and the tail corners stick out beyond
    // it, so the cut does not reach into the box.
    path = polygonPath({QPoint(L - tip, T), QPoint(R, T), QPoint(int(L + W + tip - kx), T + H / 2), QPoint(R, T + H),
                        QPoint(L - tip, T + H), QPoint(L, T + H / 2)});
    return path;
}

// Arrow 4: a banner pointing left with a notched right end.
QPainterPath &QRectArrow4ImageDraw::buildPath(QPainterPath &path, QRectF box, double o)
{
    const Widened b = widen(box);
    const int L = int(b.x - o), T = int(b.y - o), W = int(b.w + 2 * o), H = int(b.h + 2 * o);
    const int tip = int((H / 2) * kTan30);
    const double kx = o * kTan30;
    // Here the pulled-in edge is on the left, where the point is; the notch on the right ends at L
    // + W, again outside the box.
    const int L1 = int(kx + L);
    path = polygonPath({QPoint(L1, T), QPoint(L + W + tip, T), QPoint(L + W, T + H / 2), QPoint(L + W + tip, T + H),
                        QPoint(L1, T + H), QPoint(int(L - tip + kx), T + H / 2)});
    return path;
}

namespace {

// Arrows 5 and 6: a body with a triangular head, on the right (dir 1) or the left (dir -1).
QPainterPath sideArrow(QRectF box, double o, int dir)
{
    // m0 is 1 / tan(kGamma), the same factor that raises P3 below. Length and half height of the
    // head therefore grow equally with o, and its edges keep a slope of 45 degrees.
    const double k = 1.0, m0 = 2.414;
    const Widened b = widen(box);
    const QRect Q(int(b.x - o), int(b.y - o), int(b.w + 2 * o), int(b.h + 2 * o));
    const int e = int(b.y + b.h * 0.5);
    // With k at 1 the head reaches one body height above and below the centre line: a box 20 high
    // is widened to 28, so the head is 56 high and 28 long without an offset.
    const int g = int(b.h * k);
    const int m = int(o * m0 + g);
    const QPoint P1 = dir > 0 ? QPoint(Q.x(), Q.y()) : QPoint(Q.width() + Q.x(), Q.y());
    // The base of the head moves back by o while the tip moves forward, so the head grows on all
    // its sides. dir mirrors the construction for the left arrow.
    const QPoint P2 = dir > 0 ? QPoint(int(b.x + b.w - o), Q.y()) : QPoint(int(b.x + o), Q.y());
    const QPoint P3(P2.x(), int((e - g) - o / std::tan(kGamma)));
    const QPoint P4(P3.x() + dir * m, e);
    const QPoint P5(P3.x(), 2 * e - P3.y());
    const QPoint P6(P2.x(), 2 * e - P2.y());
    const QPoint P7(P1.x(), 2 * e - P1.y());
    return polygonPath({P1, P2, P3, P4, P5, P6, P7});
}

} // namespace

QPainterPath &QRectArrow5ImageDraw::buildPath(QPainterPath &path, QRectF box, double o)
{
    path = sideArrow(box, o, 1);
    return path;
}

QPainterPath &QRectArrow6ImageDraw::buildPath(QPainterPath &path, QRectF box, double o)
{
    path = sideArrow(box, o, -1);
    return path;
}

// ---- cloud -----------------------------------------------------------------------------------

QRectF QRectCloudImageDraw::cloudRect() const
{
    // Gives the box in image coordinates once m_imageBox is known, and in its own coordinates
    // while that is empty; imageRect depends on the second case.
    const QRectF R(m_box.x() - m_imageBox.x(), m_box.y() - m_imageBox.y(), m_box.width(), m_box.height());
    const QPointF c(R.left() + R.width() * 0.5, R.top() + R.height() * 0.5);
    double W, H;
    // Picks the smallest rectangle twice as wide as high that holds the box, about the same
    // centre: 100x20 becomes 100x50 and 60x40 becomes 80x40.
    if (2 * R.height() < R.width()) {
        W = R.width();
        H = 0.5 * W;
    } else {
        H = R.height();
        W = 2 * H;
    }
    // A floor of 10x5 keeps the puffs from collapsing for tiny or empty boxes.
    if (W < 10) {
        W = 10;
        H = 5;
    }
    return QRectF(c.x() - 0.5 * W, c.y() - 0.5 * H, W, H);
}

// Four ellipses sized from the rectangle form the puffs. The offset is their growth in total,
// about half on each side, which is why measuring passes twice the pen room.
QPainterPath &QRectCloudImageDraw::buildCloud(QPainterPath &path, const QRectF &rect, double o, bool quick)
{
    const double x = rect.x(), y = rect.y(), W = rect.width(), H = rect.height();
    const double q = int(o);
    // An integer division: an offset of 5 gives 3 and one of 4 gives 2. Each ellipse is moved up
    // and left by this much to stay roughly centred while it grows.
    const double hd = (int(o) + 1) / 2;
    const double right = rect.right(), bottom = rect.bottom();
    const double h09 = 9 * H / 10;
    const QRectF E1(x - h09 / 2 - hd, bottom - 1 - H - hd, h09 + q, H + q);
    const double a = (W + W) / 3;
    const QRectF E2(x - hd, E1.top() - a * 0.5, a + q, a + q);
    const double b = 5 * H / 6;
    const QRectF E3(right - 1 - b * 0.5 - hd, bottom - 1 - b - hd, b + q, b + q);
    const double halfW = W * 0.5;
    const QRectF E4(E3.left() + E3.width() * 0.5 - halfW - hd, y - halfW / 3 - hd, halfW + q, halfW + o);
    const double cx1 = E1.left() + E1.width() * 0.5, cx3 = E3.left() + E3.width() * 0.5;
    // Joins the centres of the left and right puffs and fills the gap between them at the bottom.
    const QRectF Rb(cx1, E3.bottom() - 1 - E3.height(), cx3 - cx1, E3.height());
    path = QPainterPath();
    // For measuring, the pieces are just put side by side, as their bounds are the same as those
    // of the union. Drawing needs the costlier union, or the pen would trace the arcs inside the
    // cloud.
    if (quick) {
        path.addRect(Rb);
        for (const QRectF &e : {E1, E2, E4, E3})
            path.addPath(ellipsePath(e));
    } else {
        path.setFillRule(Qt::WindingFill);
        path.addRect(Rb);
        for (const QRectF &e : {E1, E2, E4, E3})
            path = path.united(ellipsePath(e));
    }
    return path;
}

QPainterPath &QRectCloudImageDraw::buildPath(QPainterPath &path, QRectF rect, double offset)
{
    return buildCloud(path, rect, offset, false);
}

QRectF QRectCloudImageDraw::imageRect(const QRectF &box, int pw)
{
    m_box = box;
    // Must be cleared before cloudRect runs, which subtracts it: a rectangle left from an earlier
    // call would shift the measurement.
    m_imageBox = QRectF();
    QPainterPath path;
    const QRectF bb = buildCloud(path, cloudRect(), 2 * pw, true).boundingRect();
    m_imageBox = bb;
    // The image reaches as far below the box as the puffs reach above it.
    const double T = box.y() - bb.y();
    // Only the height of the returned rectangle changes, so the corner stored in m_imageBox still
    // matches the image when painting.
    const double B = (bb.y() + bb.height()) - (box.y() + box.height());
    return QRectF(bb.x(), bb.y(), bb.width(), bb.height() + (T - B));
}

QPaintDevice *QRectCloudImageDraw::paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush)
{
    if (!device)
        return nullptr;
    QPainter p(device);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Uses cloudRect and not the plain box, which is why the cloud has its own paint.
    buildCloud(path, cloudRect(), offset, false);
    p.setPen(pen);
    p.setBrush(brush);
    p.drawPath(path);
    p.restore();
    return device;
}

// ---- bubbles ---------------------------------------------------------------------------------

namespace {

struct BubbleGeometry
{
    // The ellipse already includes the offset, while the radii do not: buildPath adds it, so the
    // circles grow about fixed centres.
    QRect ellipse;
    QPoint big, small; // circle centres
    int bigRadius, smallRadius;
};

// The main ellipse (the widened box scaled by the square root of 2, grown by o) and two circles trailing
// down to the left.
BubbleGeometry bubble(const QRectF &box, double o)
{
    const Widened w = widen(box);
    const int b = int(w.w), hh = int(w.h);
    // An ellipse with axes the square root of 2 times the sides passes through the corners of the
    // rectangle, so the widened box fits inside. For 112x28 this gives 158x39 after cutting to
    // whole pixels.
    const int c = int(b * 1.414213562373), d = int(hh * 1.414213562373);
    const int X = int(w.x - (c - b) * 0.5), Y = int(w.y - (d - hh) * 0.5);
    BubbleGeometry g;
    g.ellipse = QRect(int(X - o), int(Y - o), int(2 * o + c), int(d + 2 * o));
    const int mn = std::min(b, hh);
    // An eighth of the shorter side, held within 4..20; the small circle takes a sixteenth within
    // 2..12. A shorter side of 28 gives 3 and 1, raised to 4 and 2.
    g.bigRadius = std::clamp(mn >> 3, 4, 20);
    g.big = QPoint(int(w.x), Y + d + g.bigRadius / 4);
    g.smallRadius = std::clamp(mn >> 4, 2, 12);
    // Half way between the ellipse's left edge and the big circle's centre, and below that circle.
    g.small = QPoint(X + (g.big.x() - X) / 2, g.big.y() + g.bigRadius + g.smallRadius / 2);
    return g;
}

QPainterPath circle(const QPointF &centre, double radius)
{
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

} // namespace

QRectF QRectBubble1ImageDraw::imageRect(const QRectF &box, int pw)
{
    m_box = box;
    QPainterPath path;
    // Differs from the shared version only in taking the overhangs as absolute distances.
    m_imageBox = symmetricAbout(box, buildPath(path, box, pw).boundingRect(), true);
    return m_imageBox;
}

QPaintDevice *QRectBubble1ImageDraw::paint(QPaintDevice *device, int offset, const QPen &pen, const QBrush &brush)
{
    // Half the offset in whole numbers, so 5 gives 2; the outline is therefore smaller than the
    // one measured with the same value.
    return paintPath(device, offset / 2, pen, brush);
}

QPainterPath &QRectBubble1ImageDraw::buildPath(QPainterPath &path, QRectF box, double o)
{
    const BubbleGeometry g = bubble(box, o);
    path = QPainterPath();
    path.addEllipse(QRectF(g.ellipse));
    // The circles are added as separate outlines, not united, so each keeps its full contour.
    path.addPath(circle(g.big, g.bigRadius + o));
    path.addPath(circle(g.small, g.smallRadius + o));
    return path;
}

QPainterPath &QRectBubble2ImageDraw::buildPath(QPainterPath &path, QRectF box, double o)
{
    const BubbleGeometry g = bubble(box, o);
    path = QPainterPath();
    path.addEllipse(QRectF(g.ellipse));
    // Mirrored about the ellipse's centre line.
    const int hx = 2 * (g.ellipse.x() + g.ellipse.width() / 2);
    // hx is twice the centre, so hx - x mirrors a point: an ellipse at 10 with width 100 has hx
    // 120, which sends a circle at 20 to 100.
    path.addPath(circle(QPointF(hx - g.big.x(), g.big.y()), g.bigRadius + o));
    path.addPath(circle(QPointF(hx - g.small.x(), g.small.y()), g.smallRadius + o));
    return path;
}

// ---- flower ----------------------------------------------------------------------------------

QPainterPath &QRectFlowerImageDraw::buildPath(QPainterPath &path, QRectF box, double o)
{
    const Widened w = widen(box);
    // The longer side sets the diameter, so the central disc stays round whatever the proportions
    // of the box.
    const int D = std::max(int(w.h), int(w.w));
    const double r = D / 2;
    const double x0 = w.x + int(w.w) / 2 - r, y0 = w.y + int(w.h) / 2 - r;
    // Petals have half the radius of the disc, plus the offset. Only they grow with it; they
    // overlap along the rim, so the disc's own edge stays covered.
    const int u = int((D / 2) / 2 + o);
    // The horizontal and vertical distance of the four diagonal petals, which puts all eight on
    // the rim at steps of 45 degrees; a radius of 56 gives about 39.6.
    const double s = r / std::sqrt(2.0);
    path = QPainterPath();
    path.addEllipse(QRectF(x0, y0, D, D));
    const QPointF centres[] = {{x0 + D, y0 + r},         {x0 + r, y0},         {x0, y0 + r},
                               {x0 + r, y0 + D},         {x0 + r + s, y0 + r - s}, {x0 + r - s, y0 + r - s},
                               {x0 + r - s, y0 + r + s}, {x0 + r + s, y0 + r + s}};
    // Uniting petal by petal leaves one outer contour for the pen, without arcs inside the flower.
    for (const QPointF &c : centres)
        path = path.united(ellipsePath(QRectF(c.x() - u, c.y() - u, 2 * u, 2 * u)));
    return path;
}
