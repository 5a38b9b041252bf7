/*
 * Turns mouse, key and paint events on a preview canvas into moves, resizes and rotations of one
 * selected frame, whose geometry is kept as fractions of the canvas. A press asks the owner for
 * fresh lists through signals, picks a frame, keeps a press-time copy and collects the guides.
 * Later moves derive the geometry from that copy, snap it and announce it, and the release ends
 * the drag. m_currentItem holds the latest setting while m_selectedItems holds what is painted, so
 * each change during a drag is written to both. Painting draws the frames first, then the guide
 * lines the current setting touches.
 */
#include "QGMGOGestureManager.h"

#include "player/geometry/FrameGeometry.h"
#include "widgets/QGMHelpers.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

// Snap distance in widget pixels. It also serves as the length of the short guide lines in
// snapLineToGuidePoints, where only their direction matters.
constexpr double kSnapPixels = 10.0;

bool isEmptySize(const QSize &size)
{
    return size.width() <= 0 || size.height() <= 0;
}

bool isCorner(int handle)
{
    return handle == GestureHandle::TopLeft || handle == GestureHandle::BottomLeft
           || handle == GestureHandle::TopRight || handle == GestureHandle::BottomRight;
}

// After a crossing the dragged handle sits on the other side of the frame.
int oppositeHandle(int handle)
{
    // Handles without a counterpart, such as Body or Rotate, come back unchanged.
    switch (handle) {
    case GestureHandle::TopLeft: return GestureHandle::BottomRight;
    case GestureHandle::BottomRight: return GestureHandle::TopLeft;
    case GestureHandle::BottomLeft: return GestureHandle::TopRight;
    case GestureHandle::TopRight: return GestureHandle::BottomLeft;
    case GestureHandle::Left: return GestureHandle::Right;
    case GestureHandle::Right: return GestureHandle::Left;
    case GestureHandle::Top: return GestureHandle::Bottom;
    case GestureHandle::Bottom: return GestureHandle::Top;
    default: return handle;
    }
}

// The size of an axis from its measured length; a collapsed axis keeps one resolution pixel (one canvas
// pixel when there is no resolution) so the element never vanishes.
double axisFraction(double pixels, int canvasExtent, int resolutionExtent)
{
    // Callers check the canvas first, so canvasExtent is above zero here. With a canvas of 960 and
    // a resolution of 1920, 480 pixels give 0.5 and a collapsed axis gives 1/1920.
    if (pixels <= 1e-5)
        return resolutionExtent > 0 ? 1.0 / resolutionExtent : 1.0 / canvasExtent;
    return pixels / canvasExtent;
}

bool crossing(const QLineF &a, const QLineF &b, QPointF &at)
{
    // An intersection outside both segments counts too, so the arguments act as endless lines and
    // only parallel ones fail. The snapping relies on this, because its guide lines are just a few
    // pixels long.
    return a.intersects(b, &at) != QLineF::NoIntersection;
}

} // namespace

QList<double> pointCoordinates(const QList<QPointF> &points, bool takeX)
{
    QList<double> values;
    for (const QPointF &p : points)
        values.append(takeX ? p.x() : p.y());
    return values;
}

// Returns the signed distance from the closest guide in a to a value in b, as value minus guide.
// Subtracting the result puts the value on the guide: guide 0.5 and value 0.503 give 0.003. An
// empty list gives 0, which callers treat like an exact hit: nothing to move.
double nearestOffset(const QList<double> &a, const QList<double> &b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0.0;
    // Compared in whole steps of 1e-7 so that nearly equal guides do not flicker between each other.
    qint64 best = 0;
    // Needed because best starts at 0, which no real offset could beat.
    bool have = false;
    for (double av : a) {
        const qint64 ai = qint64(av * 1e7);
        for (double bv : b) {
            const qint64 diff = qint64(bv * 1e7) - ai;
            // The strict comparison keeps the first pair found when two are equally near.
            if (!have || std::llabs(diff) < std::llabs(best)) {
                best = diff;
                have = true;
            }
        }
    }
    return best / 1e7;
}

// Returns the pixel positions of the guides that share a pixel with one of the values. Used for
// drawing only, so it compares whole pixels instead of fractions.
QList<int> matchedGuidePositions(const QList<double> &guides, const QList<double> &values, int extent)
{
    QList<int> positions;
    for (double g : guides) {
        // The small addition keeps a fraction that lies just under a whole pixel from being cut
        // down to the one before. Guide 0.5 on 960 pixels gives int(480.00096) = 480. A result
        // equal to extent is kept, and paintGuideLines pulls it back inside.
        const int b = int((g + 0.000001) * extent);
        if (b < 0 || b > extent)
            continue;
        for (double v : values) {
            if (int((v + 0.000001) * extent) == b) {
                positions.append(b);
                // One match is enough; going on would add the same guide again for each further
                // value on that pixel.
                break;
            }
        }
    }
    return positions;
}

QGMGOGestureManager::QGMGOGestureManager(QObject *parent)
    : QObject(parent)
{
}

QGMGOGestureManager::~QGMGOGestureManager() = default;

// Candidates are the frames a press may pick besides the selected ones. The handle side is stamped
// on the stored copies, so the hit test uses the manager's setting whatever the caller passed.
void QGMGOGestureManager::setGestureDatas(const QList<QGMGOGestureItem> &items)
{
    m_candidateItems = items;
    for (QGMGOGestureItem &item : m_candidateItems)
        item.setRotateHandleSide(m_rotateHandleSide);
}

void QGMGOGestureManager::setSelectedGestureDatas(const QList<QGMGOGestureItem> &items)
{
    m_selectedItems = items;
    for (QGMGOGestureItem &item : m_selectedItems)
        item.setRotateHandleSide(m_rotateHandleSide);
    emit emitUpdatePaint();
}

// These items only supply guide positions in collectGuides and are neither hit-tested nor painted,
// so they get no handle side and cause no repaint.
void QGMGOGestureManager::setAllGestureDatas(const QList<QGMGOGestureItem> &items)
{
    m_referenceItems = items;
}

// Replaces the setting of each selected item with the same key and leaves its highlight alone.
// m_currentItem is not touched, so the drag and key handlers store the setting there themselves.
void QGMGOGestureManager::updateItemSetting(const QGMGOGestureSetting &setting)
{
    for (QGMGOGestureItem &item : m_selectedItems) {
        if (item.setting.key == setting.key)
            item.setting = setting;
    }
    emit emitUpdatePaint();
}

void QGMGOGestureManager::setCanvasResolution(const QSize &resolution)
{
    m_canvasResolution = resolution;
}

// Hiding stops all painting here, guide lines included, but presses and moves are still handled.
void QGMGOGestureManager::setHandlesHidden(bool hidden)
{
    m_handlesHidden = hidden;
    emit emitUpdatePaint();
}

QCursor QGMGOGestureManager::cursorForHandle(int handle, int angle)
{
    if (handle == GestureHandle::Rotate) {
        const QPixmap image(appFilePath(QStringLiteral("/image/library/rotate.png")));
        if (image.isNull())
            return QCursor(Qt::ArrowCursor);
        return QCursor(image, image.width() / 2, image.height() / 2);
    }
    // The range test relies on the eight resize handles and Body having consecutive values from
    // TopLeft to Body. Rotate was dealt with above and None ends up with the arrow.
    if (handle < GestureHandle::TopLeft || handle > GestureHandle::Body)
        return QCursor(Qt::ArrowCursor);
    if (handle == GestureHandle::Body)
        return QCursor(Qt::SizeAllCursor);

    // Resize cursors look the same after half a turn, so the angle is brought into 0..179. For
    // example -30 becomes 330 and then 150, and 0 becomes 360 and then 0.
    int a = angle % 360;
    if (a <= 0)
        a += 360;
    a %= 180;
    int sector = 0;
    // Four sectors of about 45 degrees, centred on 0, 45, 90 and 135. Sector 0 wraps around, so
    // 170 and 10 both land in it.
    if (a < 23 || a > 157)
        sector = 0;
    else if (a <= 67)
        sector = 1;
    else if (a <= 112)
        sector = 2;
    else
        sector = 3;

    // Each table steps through the cursor shapes as the frame turns clockwise, one entry per
    // sector. A right handle shows the horizontal arrow at 0 degrees and the falling diagonal at
    // 45.
    static const Qt::CursorShape diagonalDown[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                    Qt::SizeHorCursor};
    static const Qt::CursorShape diagonalUp[4] = {Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor,
                                                  Qt::SizeVerCursor};
    static const Qt::CursorShape sideways[4] = {Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                Qt::SizeBDiagCursor};
    static const Qt::CursorShape upright[4] = {Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                               Qt::SizeFDiagCursor};
    switch (handle) {
    case GestureHandle::TopLeft:
    case GestureHandle::BottomRight: return QCursor(diagonalDown[sector]);
    case GestureHandle::BottomLeft:
    case GestureHandle::TopRight: return QCursor(diagonalUp[sector]);
    case GestureHandle::Left:
    case GestureHandle::Right: return QCursor(sideways[sector]);
    default: return QCursor(upright[sector]);
    }
}

// Gives the mouse movement along the frame's own width and height. Both points are turned back by
// the same angle about the same pivot, so on a frame turned by 90 degrees a vertical drag changes
// dx.
void QGMGOGestureManager::localDragDelta(double &dx, double &dy, const QPoint &current, const QPoint &press,
                                         const QPointF &pivot, int angle) const
{
    const double back = unrotateRadians(angle);
    const QPointF c = rotatedPoint(QPointF(current), pivot, back);
    const QPointF p = rotatedPoint(QPointF(press), pivot, back);
    dx = c.x() - p.x();
    dy = c.y() - p.y();
}

// Takes corners that were edited in the unrotated press-time frame. They are first turned about
// the old pivot to where they appear on screen, then turned back about the new centre. That yields
// the upright rectangle which, rotated about its own centre, covers the same place. newCentre must
// be the middle of the edited corners. An empty canvas leaves target unchanged.
void QGMGOGestureManager::setGeometryFromMovedCorners(const QPointF &topLeft, const QPointF &topRight,
                                                      const QPointF &bottomRight, const QPointF &bottomLeft,
                                                      QGMGOGestureSetting &target, const QPointF &pivot,
                                                      const QPointF &newCentre, const QSize &canvas,
                                                      int angle) const
{
    if (isEmptySize(canvas))
        return;
    // The new centre turns about the old pivot first, so the anchor stays put on screen for rotated frames.
    const QPointF centre = rotatedDegrees(newCentre, pivot, angle);
    const double back = unrotateRadians(angle);
    const QPointF q0 = rotatedPoint(rotatedDegrees(topLeft, pivot, angle), centre, back);
    const QPointF q1 = rotatedPoint(rotatedDegrees(topRight, pivot, angle), centre, back);
    Q_UNUSED(bottomRight)
    const QPointF q3 = rotatedPoint(rotatedDegrees(bottomLeft, pivot, angle), centre, back);
    target.x = q0.x() / canvas.width();
    target.y = q0.y() / canvas.height();
    // Sizes come from the distances between corners, so they cannot be negative; flips are
    // recorded separately by resizeStep.
    target.width = axisFraction(pointDistance(q0, q1), canvas.width(), m_canvasResolution.width());
    target.height = axisFraction(pointDistance(q0, q3), canvas.height(), m_canvasResolution.height());
}

// Counterpart of setGeometryFromMovedCorners for corners already in screen position. They must
// form a rectangle turned by target.angle, since the centre is the middle of one diagonal and the
// angle itself is only read.
void QGMGOGestureManager::setGeometryFromCorners(const QPointF &topLeft, const QPointF &topRight,
                                                 const QPointF &bottomRight, const QPointF &bottomLeft,
                                                 QGMGOGestureSetting &target, const QSize &canvas) const
{
    if (isEmptySize(canvas))
        return;
    const QPointF centre = (topLeft + bottomRight) / 2.0;
    const double back = unrotateRadians(target.angle);
    const QPointF q0 = rotatedPoint(topLeft, centre, back);
    const QPointF q1 = rotatedPoint(topRight, centre, back);
    const QPointF q3 = rotatedPoint(bottomLeft, centre, back);
    target.x = q0.x() / canvas.width();
    target.y = q0.y() / canvas.height();
    target.width = axisFraction(pointDistance(q0, q1), canvas.width(), m_canvasResolution.width());
    target.height = axisFraction(pointDistance(q0, q3), canvas.height(), m_canvasResolution.height());
}

// Finds the guide line closest to the start of dragLine, measured along dragLine, because the
// handle may slide in that direction only. A horizontal and a vertical line through each guide
// point are tried. The outputs may have been written even when the result is false, so callers
// must check the result first.
bool QGMGOGestureManager::snapLineToGuidePoints(const QList<QPointF> &guidePoints, const QLineF &dragLine,
                                                QPointF &guidePoint, QLineF &guideLine) const
{
    double best = std::numeric_limits<double>::max();
    bool found = false;
    for (const QPointF &q : guidePoints) {
        const QLineF horizontal(q, q + QPointF(kSnapPixels, 0));
        const QLineF vertical(q, q + QPointF(0, kSnapPixels));
        QPointF at;
        bool have = false;
        double distance = 0.0;
        QLineF line;
        if (crossing(dragLine, horizontal, at)) {
            have = true;
            distance = pointDistance(dragLine.p1(), at);
            line = horizontal;
        }
        if (crossing(dragLine, vertical, at)) {
            const double d = pointDistance(dragLine.p1(), at);
            if (!have || d < distance) {
                have = true;
                distance = d;
                line = vertical;
            }
        }
        // The strict comparison lets the earlier guide point win a tie.
        if (have && std::fabs(distance) < best) {
            best = std::fabs(distance);
            guidePoint = q;
            guideLine = line;
            found = true;
        }
    }
    return found && best <= kSnapPixels;
}

// Also records Ctrl as a side effect. The flag then outlasts this event until
// GestureKeyReleaseEvent or GestureFocusOutEvent clears it.
bool QGMGOGestureManager::snapAllowed(Qt::KeyboardModifiers modifiers)
{
    if (m_currentItem.setting.isEmpty())
        return false;
    // An exact comparison: Ctrl together with another modifier does not set the flag.
    if (modifiers == Qt::ControlModifier)
        m_ctrlHeld = true;
    return m_snapEnabled && !m_ctrlHeld;
}

// Fills the guides once per press, and they stay fixed for the whole drag. m_guideXs and m_guideYs
// hold canvas fractions for alignToGuides, and m_guidePoints holds pixels of the given size for
// snapRotatedToGuides. m_currentItem must be set before the call, or the dragged frame would
// become its own guide.
void QGMGOGestureManager::collectGuides(const QSize &size)
{
    if (!m_snapEnabled)
        return;
    // Emitted before the lists are read, so that a directly connected owner can refill the
    // reference items through setAllGestureDatas.
    emit emitPressSaveAllGestureDatas();
    m_guideXs.clear();
    m_guideYs.clear();
    m_guidePoints.clear();
    const quintptr own = m_currentItem.setting.key;
    for (const QGMGOGestureItem &item : qAsConst(m_referenceItems)) {
        // Key 0 counts as no key, so nothing is left out in that case.
        if (own != 0 && item.setting.key == own)
            continue;
        const QList<QPointF> points = gestureHandlePointsFor(item.setting, m_canvasResolution, GestureHandle::Body);
        for (const QPointF &p : points) {
            m_guideXs.append(p.x());
            m_guideYs.append(p.y());
            m_guidePoints.append(QPointF(p.x() * size.width(), p.y() * size.height()));
        }
    }
    // The canvas edges and middle lines are guides even when there are no other elements.
    for (double edge : {0.0, 0.5, 1.0}) {
        m_guideXs.append(edge);
        m_guideYs.append(edge);
    }
    // Three points are enough for the canvas, as each one stands for a horizontal and a vertical
    // line: the corners give the four edges and the centre gives both middle lines.
    m_guidePoints.append(QPointF(0, 0));
    m_guidePoints.append(QPointF(size.width() / 2.0, size.height() / 2.0));
    m_guidePoints.append(QPointF(size.width(), size.height()));
}

// Snaps an upright frame, or any frame moved by its body, by adjusting fractions directly. The
// edge or corner opposite the dragged handle stays in place.
void QGMGOGestureManager::alignToGuides(QGMGOGestureSetting &s, Qt::KeyboardModifiers modifiers, const QSize &size,
                                        int handle, bool crossed)
{
    if (!snapAllowed(modifiers) || isEmptySize(size))
        return;
    // resizeStep has already renamed the corners after a crossing, so the dragged edge now carries
    // the opposite name.
    if (crossed)
        handle = oppositeHandle(handle);
    const QList<QPointF> points = gestureHandlePointsFor(s, size, handle);
    // Offsets are point minus guide, which is why the code below subtracts them from the dragged
    // edge.
    const double ox = nearestOffset(m_guideXs, pointCoordinates(points, true));
    const double oy = nearestOffset(m_guideYs, pointCoordinates(points, false));
    const double w = size.width();
    const double h = size.height();

    if (isCorner(handle)) {
        // One axis only, keeping the aspect ratio; a zero-sized side has no ratio to keep.
        const bool alongX = std::fabs(ox) < std::fabs(oy);
        const double o = alongX ? ox : oy;
        // A zero offset means the nearer axis already lies on its guide, or that there are no
        // guides; in both cases the corner stays as it is.
        if (o == 0.0 || std::fabs(o * (alongX ? w : h)) >= kSnapPixels)
            return;
        const double oldW = s.width;
        const double oldH = s.height;
        if (oldW == 0.0 || oldH == 0.0)
            return;
        const bool left = handle == GestureHandle::TopLeft || handle == GestureHandle::BottomLeft;
        const bool top = handle == GestureHandle::TopLeft || handle == GestureHandle::TopRight;
        if (alongX) {
            // The left edge moves while the right one stays: x 0.103 and width 0.397 with o =
            // 0.003 become 0.1 and 0.4, and the right edge remains at 0.5.
            if (left) {
                s.x -= o;
                s.width += o;
            } else {
                s.width -= o;
            }
            // The other side follows by the same factor: a width going from 0.4 to 0.5 turns a
            // height of 0.2 into 0.25.
            s.height = oldH * (s.width / oldW);
            // The height grew downwards from y, so a top corner has to move up by the gain to keep
            // the bottom edge in place.
            if (top)
                s.y -= s.height - oldH;
        } else {
            if (top) {
                s.y -= o;
                s.height += o;
            } else {
                s.height -= o;
            }
            s.width = oldW * (s.height / oldH);
            if (left)
                s.x -= s.width - oldW;
        }
        return;
    }

    // The two axes snap independently here. The offset is cut to whole pixels first, so 9.9 pixels
    // still snap and 10 do not.
    if (ox != 0.0 && std::abs(int(ox * w)) < kSnapPixels) {
        if (handle == GestureHandle::Left) {
            s.x -= ox;
            s.width += ox;
        } else if (handle == GestureHandle::Right) {
            s.width -= ox;
        } else if (handle == GestureHandle::Body) {
            s.x -= ox;
        }
    }
    if (oy != 0.0 && std::abs(int(oy * h)) < kSnapPixels) {
        if (handle == GestureHandle::Top) {
            s.y -= oy;
            s.height += oy;
        } else if (handle == GestureHandle::Bottom) {
            s.height -= oy;
        } else if (handle == GestureHandle::Body) {
            s.y -= oy;
        }
    }
}

// Snapping for resizing a turned frame, done on screen corners because its edges do not run along
// the guides. The handle slides along the line to its opposite handle until it meets a guide. Body
// and Rotate have no such line and leave s unchanged.
void QGMGOGestureManager::snapRotatedToGuides(QGMGOGestureSetting &s, Qt::KeyboardModifiers modifiers,
                                              const QSize &size, int handle, bool crossed)
{
    if (!snapAllowed(modifiers) || isEmptySize(size))
        return;
    if (crossed)
        handle = oppositeHandle(handle);
    const QList<QPointF> p = gestureHandlePoints(s, size, true);
    if (p.size() != 9)
        return;
    // Corners sit at the even indices and side middles at the odd ones, clockwise from the top
    // left.
    QPointF tl = p.at(0), tr = p.at(2), br = p.at(4), bl = p.at(6);
    const QPointF topMid = p.at(1), rightMid = p.at(3), bottomMid = p.at(5), leftMid = p.at(7);

    QLineF dragLine;
    // Each line starts at the dragged handle, as snapLineToGuidePoints measures from p1, and runs
    // to the opposite one. For a corner this is the diagonal, so sliding along it keeps the aspect
    // ratio.
    switch (handle) {
    case GestureHandle::TopLeft: dragLine = QLineF(tl, br); break;
    case GestureHandle::BottomLeft: dragLine = QLineF(bl, tr); break;
    case GestureHandle::Left: dragLine = QLineF(leftMid, rightMid); break;
    case GestureHandle::TopRight: dragLine = QLineF(tr, bl); break;
    case GestureHandle::BottomRight: dragLine = QLineF(br, tl); break;
    case GestureHandle::Right: dragLine = QLineF(rightMid, leftMid); break;
    case GestureHandle::Top: dragLine = QLineF(topMid, bottomMid); break;
    case GestureHandle::Bottom: dragLine = QLineF(bottomMid, topMid); break;
    default: return;
    }
    if (m_guidePoints.isEmpty())
        return;
    QPointF guidePoint;
    QLineF guideLine;
    if (!snapLineToGuidePoints(m_guidePoints, dragLine, guidePoint, guideLine))
        return;
    QPointF x;
    // The search returns only the line, so the landing point is worked out again here.
    if (!crossing(dragLine, guideLine, x))
        return;
    const QPointF dragged = dragLine.p1();
    // The step from the landing point back to the handle; subtracting it moves a point with the
    // handle.
    const QPointF v = dragged - x;

    if (isCorner(handle)) {
        // The dragged corner lands on the guide; its neighbours slide along the edges through the anchor.
        QPointF *moved = nullptr, *first = nullptr, *second = nullptr;
        QPointF anchor;
        switch (handle) {
        case GestureHandle::TopLeft: moved = &tl; first = &tr; second = &bl; anchor = br; break;
        case GestureHandle::BottomLeft: moved = &bl; first = &tl; second = &br; anchor = tr; break;
        case GestureHandle::TopRight: moved = &tr; first = &tl; second = &br; anchor = bl; break;
        default: moved = &br; first = &tr; second = &bl; anchor = tl; break;
        }
        // A line through x parallel to each old edge is cut with the opposite edge through the
        // anchor. The shape stays a rectangle with the same angle, and the anchor does not move.
        // If either cut fails, s is left alone.
        QPointF newFirst, newSecond;
        if (!crossing(QLineF(x, *first - v), QLineF(*first, anchor), newFirst)
            || !crossing(QLineF(x, *second - v), QLineF(*second, anchor), newSecond))
            return;
        *moved = x;
        *first = newFirst;
        *second = newSecond;
    } else {
        switch (handle) {
        // Both corners of the dragged side move by the same step, so the opposite side stays where
        // it is.
        case GestureHandle::Left: tl -= v; bl -= v; break;
        case GestureHandle::Right: tr -= v; br -= v; break;
        case GestureHandle::Top: tl -= v; tr -= v; break;
        default: bl -= v; br -= v; break;
        }
    }
    setGeometryFromCorners(tl, tr, br, bl, s, size);
}

// Computes a resize from the press-time frame and the total mouse movement, not from the previous
// move, so rounding and earlier snaps do not add up. Returns false when the handle cannot resize
// or a corner has no size to scale. crossed tells the snapping that the handle has passed over to
// the other side.
bool QGMGOGestureManager::resizeStep(const QPoint &current, const QSize &size, int handle,
                                     QGMGOGestureSetting &result, bool &crossed) const
{
    const QGMGOGestureSetting &ps = m_pressItem.setting;
    const QPointF pivot = ps.centerInCanvas(size);
    const QRectF rp = ps.rectInCanvas(size);
    QPointF tl = rp.topLeft(), tr = rp.topRight(), br = rp.bottomRight(), bl = rp.bottomLeft();
    const int angle = ps.angle;
    const double w0 = pointDistance(tl, tr);
    const double h0 = pointDistance(tl, bl);
    double dx = 0.0, dy = 0.0;
    localDragDelta(dx, dy, current, m_pressPoint, pivot, angle);

    // Starts from the current setting so that fields not worked out here carry over.
    result = m_currentItem.setting;
    crossed = false;
    QPointF newCentre;
    switch (handle) {
    case GestureHandle::TopLeft:
    case GestureHandle::BottomLeft:
    case GestureHandle::TopRight:
    case GestureHandle::BottomRight: {
        // The ratios divide by the press-time size: a frame without width or height cannot scale.
        if (w0 <= 0.0 || h0 <= 0.0)
            return false;
        const bool left = handle == GestureHandle::TopLeft || handle == GestureHandle::BottomLeft;
        const bool top = handle == GestureHandle::TopLeft || handle == GestureHandle::TopRight;
        // The size the mouse alone would ask for; it turns negative once the mouse passes the
        // anchor. A 200 x 100 frame dragged at the bottom right by (20, 30) asks for 220 and 130.
        // The ratios are 1.1 and 1.3, so k is 1.3 and the new size is 260 x 130.
        const double wGrow = left ? w0 - dx : w0 + dx;
        const double hGrow = top ? h0 - dy : h0 + dy;
        // The larger ratio wins, so the frame reaches the mouse on its dominant axis.
        const double k = (w0 * hGrow >= h0 * wGrow + 1e-6) ? hGrow / h0 : wGrow / w0;
        const double w1 = w0 * k;
        const double h1 = h0 * k;
        // The anchor stays, so the centre moves by half the change in size, (30, 15) in the
        // example above.
        newCentre = pivot + QPointF(left ? (w0 - w1) / 2 : (w1 - w0) / 2, top ? (h0 - h1) / 2 : (h1 - h0) / 2);
        const QPointF anchor = left ? (top ? br : tr) : (top ? bl : tl);
        // With a negative k the far corner falls on the other side of the anchor, and normalising
        // then gives the corners their proper names.
        const QPointF far(left ? anchor.x() - w1 : anchor.x() + w1, top ? anchor.y() - h1 : anchor.y() + h1);
        const QRectF r = QRectF(anchor, far).normalized();
        tl = r.topLeft();
        tr = r.topRight();
        br = r.bottomRight();
        bl = r.bottomLeft();
        crossed = k < 0;
        // Taken from the press-time flag instead of toggling the current one, so dragging back
        // across the anchor restores it however many moves arrive in between.
        result.flipVertical = crossed ? !ps.flipVertical : ps.flipVertical;
        break;
    }
    case GestureHandle::Left:
    case GestureHandle::Right:
    case GestureHandle::Top:
    case GestureHandle::Bottom: {
        if (handle == GestureHandle::Left) {
            tl.rx() += dx;
            bl.rx() += dx;
            crossed = tl.x() > tr.x();
        } else if (handle == GestureHandle::Right) {
            tr.rx() += dx;
            br.rx() += dx;
            crossed = tr.x() < tl.x();
        } else if (handle == GestureHandle::Top) {
            tl.ry() += dy;
            tr.ry() += dy;
            crossed = tl.y() > bl.y();
        } else {
            bl.ry() += dy;
            br.ry() += dy;
            crossed = bl.y() < tl.y();
        }
        const bool horizontal = handle == GestureHandle::Left || handle == GestureHandle::Right;
        // Only one side moves, so the centre follows by half the distance. This also holds after a
        // crossing.
        newCentre = pivot + (horizontal ? QPointF(dx / 2, 0) : QPointF(0, dy / 2));
        // Relabelled so the corners name a normal rectangle again.
        const QRectF r = QRectF(tl, br).normalized();
        tl = r.topLeft();
        tr = r.topRight();
        br = r.bottomRight();
        bl = r.bottomLeft();
        result.flipHorizontal = crossed ? !ps.flipHorizontal : ps.flipHorizontal;
        if (!horizontal)
            result.flipVertical = crossed ? !ps.flipVertical : ps.flipVertical;
        break;
    }
    default:
        return false;
    }
    setGeometryFromMovedCorners(tl, tr, br, bl, result, pivot, newCentre, size, angle);
    return true;
}

// Null unless the manager is running a slot called by a widget's signal, hence the m_overlay
// fallback in the two methods below.
QWidget *QGMGOGestureManager::senderWidget() const
{
    return qobject_cast<QWidget *>(sender());
}

void QGMGOGestureManager::repaintOverlay()
{
    if (QWidget *widget = senderWidget())
        widget->update();
    else if (m_overlay)
        m_overlay->update();
}

void QGMGOGestureManager::setOverlayCursor(const QCursor &cursor)
{
    if (QWidget *widget = senderWidget())
        widget->setCursor(cursor);
    else if (m_overlay)
        m_overlay->setCursor(cursor);
}

// Starts a gesture: refreshes the lists, decides which frame and handle were hit and stores the
// state the moves work from. The order matters, since the owner may answer each signal by
// replacing the lists.
void QGMGOGestureManager::GestureMousePressPoint(QPoint point, QSize size)
{
    // A second press before the release is ignored, so the running drag keeps its starting point.
    if (m_pressed)
        return;
    m_pressed = true;
    m_dragged = false;
    m_overlay = senderWidget();
    emit emitGestureOperateStart();
    m_pressPoint = point;
    // Emitted before the hit tests so that a directly connected owner can supply the current
    // candidates.
    emit emitMousePressGetGestureDatas();

    QGMGOGestureItem selectedHit, candidateHit;
    int selectedCode = GestureHandle::None, candidateCode = GestureHandle::None;
    // The first hit in list order wins, in both loops.
    for (const QGMGOGestureItem &item : qAsConst(m_selectedItems)) {
        if (const int code = item.hitTest(point, size, false)) {
            selectedHit = item;
            selectedCode = code;
            break;
        }
    }
    for (const QGMGOGestureItem &item : qAsConst(m_candidateItems)) {
        if (const int code = item.hitTest(point, size, false)) {
            candidateHit = item;
            candidateCode = code;
            break;
        }
    }

    // A handle or the centre square of the only selected frame keeps it even under another element.
    QGMGOGestureItem chosen;
    int code = GestureHandle::None;
    if (m_selectedItems.size() == 1 && selectedCode != GestureHandle::None
        && selectedHit.hitTest(point, size, true) != GestureHandle::None) {
        chosen = selectedHit;
        code = selectedCode;
    } else if (selectedCode == GestureHandle::None) {
        if (candidateCode != GestureHandle::None) {
            chosen = candidateHit;
            code = candidateCode;
        }
    } else if (candidateCode == GestureHandle::None) {
        chosen = selectedHit;
        code = selectedCode;
    } else {
        bool selectedIsCandidate = false;
        // If the selected frame is also a candidate, the order of the candidate list decides and
        // another frame may take over. If it is not, the selection keeps the press.
        for (const QGMGOGestureItem &item : qAsConst(m_candidateItems))
            selectedIsCandidate = selectedIsCandidate || item.setting.key == selectedHit.setting.key;
        chosen = selectedIsCandidate ? candidateHit : selectedHit;
        code = selectedIsCandidate ? candidateCode : selectedCode;
    }

    if (code == GestureHandle::None) {
        // A press on nothing clears the selection and announces an empty setting. m_pressed stays
        // true, so moves until the release are not treated as hovering, and resizeStep turns them
        // down because no handle is set.
        m_currentItem = QGMGOGestureItem();
        m_pressItem = QGMGOGestureItem();
        m_pressedHandle = GestureHandle::None;
        m_selectedItems.clear();
        repaintOverlay();
        emit emitCurrentGestureDataChange(QGMGOGestureSetting());
        return;
    }

    chosen.setHighlightedHandle(code);
    // A press always leaves a single frame selected, even if several were before.
    m_selectedItems = {chosen};
    // The owner may replace the candidate and selected lists before this returns.
    emit emitCurrentGestureDataChange(chosen.setting);
    m_currentItem = chosen;
    m_pressItem = chosen;
    collectGuides(size);
    // A locked frame can be selected but gets no handle to drag.
    m_pressedHandle = chosen.setting.locked ? GestureHandle::None : code;
    // The highlight is set again because the signal above may have replaced the selected list with
    // unhighlighted copies.
    for (QGMGOGestureItem &item : m_selectedItems) {
        if (item.setting.key == chosen.setting.key) {
            item.setHighlightedHandle(code);
            break;
        }
    }
    setOverlayCursor(cursorForHandle(code, chosen.setting.angle));
    repaintOverlay();
}

// Without a press this only updates highlight and cursor; with one it drags. In the drag, snapping
// must come before the setting is stored and announced, so that listeners and the painted frame
// agree.
void QGMGOGestureManager::GestureMouseMovePoint(QMouseEvent *event, QSize size)
{
    if (!event)
        return;
    const QPoint pos = event->pos();
    if (!m_pressed) {
        int code = GestureHandle::None;
        int angle = 0;
        // All highlights are cleared first, as the loop below stops at the first hit and would
        // leave an old one standing.
        for (QGMGOGestureItem &item : m_selectedItems)
            item.setHighlightedHandle(GestureHandle::None);
        for (QGMGOGestureItem &item : m_selectedItems) {
            code = item.hitTest(pos, size, false);
            if (code != GestureHandle::None) {
                item.setHighlightedHandle(code);
                angle = item.setting.angle;
                break;
            }
        }
        setOverlayCursor(cursorForHandle(code, angle));
        repaintOverlay();
        return;
    }
    // Leaves before m_dragged is set, so moving the mouse on a locked frame produces no end
    // signal.
    if (!m_currentItem.setting.isEmpty() && m_currentItem.setting.locked)
        return;
    m_dragged = true;
    // Relative positions need a canvas to divide by.
    if (isEmptySize(size))
        return;

    if (m_pressedHandle == GestureHandle::Body) {
        QGMGOGestureSetting s = m_currentItem.setting;
        // Measured from the press position, not from the last snapped one, so a frame can leave a
        // guide once the mouse has gone far enough. On a 960 pixel wide canvas, 48 pixels to the
        // right add 0.05.
        s.x = m_pressItem.setting.x + double(pos.x() - m_pressPoint.x()) / size.width();
        s.y = m_pressItem.setting.y + double(pos.y() - m_pressPoint.y()) / size.height();
        alignToGuides(s, event->modifiers(), size, GestureHandle::Body, false);
        updateItemSetting(s);
        m_currentItem.setting = s;
        emit emitUpdateGestureData(s);
        repaintOverlay();
        return;
    }
    if (m_pressedHandle == GestureHandle::Rotate) {
        if (!m_pressItem.setting.rotatable)
            return;
        // Each move turns a fresh copy of the press-time frame by the whole drag, so small steps
        // do not add up errors.
        QGMGOGestureItem turned = m_pressItem;
        turned.rotateByDrag(m_pressPoint, pos, size);
        updateItemSetting(turned.setting);
        emit emitUpdateGestureData(turned.setting);
        m_currentItem.setting = turned.setting;
        repaintOverlay();
        return;
    }

    const QGMGOGestureSetting &ps = m_pressItem.setting;
    // Text scales follow the size against the press-time size; without one there is no scale to follow.
    if (ps.isText && (ps.width == 0.0 || ps.height == 0.0))
        return;
    QGMGOGestureSetting s;
    bool crossed = false;
    if (!resizeStep(pos, size, m_pressedHandle, s, crossed))
        return;
    // Full turns count as upright. Other angles need the corner-based snapping, because their
    // edges do not follow the guide axes.
    if (ps.angle % 360 == 0)
        alignToGuides(s, event->modifiers(), size, m_pressedHandle, crossed);
    else
        snapRotatedToGuides(s, event->modifiers(), size, m_pressedHandle, crossed);
    if (ps.isText) {
        // Done after snapping so that the scale matches the final size: a width going from 0.2 to
        // 0.3 turns a scale of 1 into 1.5.
        s.scaleX = s.width * ps.scaleX / ps.width;
        s.scaleY = s.height * ps.scaleY / ps.height;
    }
    updateItemSetting(s);
    m_currentItem.setting = s;
    emit emitUpdateGestureData(s);
    repaintOverlay();
}

void QGMGOGestureManager::GestureMouseRelease(QSize size)
{
    Q_UNUSED(size)
    m_pressed = false;
    m_pressedHandle = GestureHandle::None;
    // The end signal goes out only if a drag took place; after a plain click listeners get the
    // start signal alone.
    if (m_dragged) {
        m_dragged = false;
        emit emitGestureOperateEnd();
    }
    for (QGMGOGestureItem &item : m_selectedItems)
        item.setHighlightedHandle(GestureHandle::None);
    repaintOverlay();
}

// Arrow keys nudge the current frame without snapping; every key event also updates the Ctrl
// state.
void QGMGOGestureManager::GestureKeyPressEvent(QKeyEvent *event)
{
    if (!event)
        return;
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        // One pixel of the project, whatever size the preview shows it at.
        QGMGOGestureSetting s = m_currentItem.setting;
        // An extent of 0 would mean dividing by zero, so the key then has no effect. With a width
        // of 1920 one step is 1/1920.
        const int rw = m_canvasResolution.width();
        const int rh = m_canvasResolution.height();
        bool stepped = true;
        if (key == Qt::Key_Left && rw > 0)
            s.x -= 1.0 / rw;
        else if (key == Qt::Key_Right && rw > 0)
            s.x += 1.0 / rw;
        else if (key == Qt::Key_Up && rh > 0)
            s.y -= 1.0 / rh;
        else if (key == Qt::Key_Down && rh > 0)
            s.y += 1.0 / rh;
        else
            stepped = false;
        if (stepped) {
            updateItemSetting(s);
            m_currentItem.setting = s;
            emit emitUpdateGestureData(s);
        }
    }
    if (event->modifiers() == Qt::ControlModifier)
        m_ctrlHeld = true;
    // Repaints even without a step, since the guide lines disappear while Ctrl is held.
    repaintOverlay();
}

void QGMGOGestureManager::GestureKeyReleaseEvent(QKeyEvent *event)
{
    // On a release Qt reports the modifiers that remain, so letting go of Ctrl clears the flag and
    // letting go of another key while Ctrl is down keeps it.
    if (event && !(event->modifiers() & Qt::ControlModifier))
        m_ctrlHeld = false;
}

// After losing the focus the release of Ctrl may go elsewhere, and snapping would stay switched
// off.
void QGMGOGestureManager::GestureFocusOutEvent(QFocusEvent *event)
{
    Q_UNUSED(event)
    m_ctrlHeld = false;
}

// Draws outlines, then handles, then guide lines, so each layer covers the one before. Every
// segment must hold two points.
void QGMGOGestureManager::GesturePaintEvent(QPainter *painter, QSize size)
{
    if (!painter || m_handlesHidden)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QBrush clear(QColor(0, 0, 0, 0));
    if (!m_selectedItems.isEmpty()) {
        // A white dashed line over a black solid one stays visible on any picture.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        for (const QGMGOGestureItem &item : qAsConst(m_selectedItems)) {
            const GestureFrameGeometry geometry = item.frameGeometry(size);
            painter->setBrush(clear);
            painter->setPen(QPen(m_frameDarkColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            for (const QVector<QPointF> &segment : geometry.segments)
                painter->drawLine(segment.at(0), segment.at(1));
            painter->setPen(QPen(m_frameLightColor, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
            for (const QVector<QPointF> &segment : geometry.segments)
                painter->drawLine(segment.at(0), segment.at(1));
        }
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QGMGOGestureItem &item : qAsConst(m_selectedItems)) {
        const GestureFrameGeometry geometry = item.frameGeometry(size);
        painter->setBrush(clear);
        painter->setPen(QPen(m_frameLightColor, 1, Qt::SolidLine));
        // Plain handles are rings with a dark rim. Highlighted ones wait for the second loop, so
        // that a neighbouring handle cannot cover them.
        for (const GestureFramePoint &point : geometry.handles) {
            if (point.highlighted)
                continue;
            painter->setPen(QPen(m_handleColor, 2, Qt::SolidLine));
            painter->drawEllipse(point.pos, 4, 4);
            painter->setPen(QPen(m_frameDarkColor, 1, Qt::SolidLine));
            painter->drawEllipse(point.pos, 5, 5);
        }
        for (const GestureFramePoint &point : geometry.handles) {
            if (!point.highlighted)
                continue;
            painter->setBrush(m_handleColor);
            painter->drawEllipse(point.pos, 5, 5);
            painter->setPen(QPen(m_frameDarkColor, 1, Qt::SolidLine));
            painter->drawEllipse(point.pos, 5, 5);
        }
    }
    painter->restore();
    // Called after the restore, so the guide lines use the caller's painter settings and not the
    // antialiasing set above.
    paintGuideLines(painter, size);
}

// Shows the guides the dragged frame currently lies on. It tests for matches afresh instead of
// being told by the snapping, so a frame that reaches a guide by hand shows the line too. Nothing
// is drawn while rotating or while Ctrl suspends snapping.
void QGMGOGestureManager::paintGuideLines(QPainter *painter, const QSize &size)
{
    if (!m_pressed || !m_dragged || !m_snapEnabled || m_ctrlHeld || m_currentItem.setting.isEmpty()
        || m_currentItem.highlightedHandle == GestureHandle::Rotate)
        return;
    const QList<QPointF> points = gestureHandlePointsFor(m_currentItem.setting, size, m_pressedHandle);
    const int w = size.width();
    const int h = size.height();
    const QList<int> verticals = matchedGuidePositions(m_guideXs, pointCoordinates(points, true), w);
    const QList<int> horizontals = matchedGuidePositions(m_guideYs, pointCoordinates(points, false), h);
    painter->save();
    for (int p : verticals) {
        // The middle line gets its own colour. Both sides of the comparison round down, so it also
        // works for odd sizes: a width of 961 gives 480 for both.
        painter->setPen(p == w / 2 ? m_centreGuideColor : m_guideColor);
        // A line at the far edge would fall outside the widget.
        const int at = p == w ? w - 1 : p;
        painter->drawLine(at, 0, at, h);
    }
    for (int p : horizontals) {
        painter->setPen(p == h / 2 ? m_centreGuideColor : m_guideColor);
        const int at = p == h ? h - 1 : p;
        painter->drawLine(0, at, w, at);
    }
    painter->restore();
}
