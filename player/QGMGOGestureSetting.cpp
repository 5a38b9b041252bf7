/*
 * Places the frame of one canvas element: its rectangle is stored as fractions of the canvas and
 * is turned into pixels for whatever canvas size the caller passes. Handle positions come from one
 * helper that works on the unrotated rectangle. Hit testing turns the pointer back into that
 * unrotated frame, while drawing and the point lists turn the computed points forward about the
 * rectangle's centre. A rotation drag only changes the stored angle, which the later calculations
 * then pick up.
 */
#include "QGMGOGestureSetting.h"

#include "player/geometry/FrameGeometry.h"

namespace {

// Point of a handle in the unrotated rectangle; the rotate handle's point depends on the side.
QPointF handlePoint(const QRectF &r, int handle, int rotateSide, int handleSize)
{
    const double l = r.left(), t = r.top(), w = r.width(), h = r.height();
    // Distance of the rotate handle's centre from its anchor, in integer arithmetic: size 10 gives
    // 10 + 5 = 15 pixels, which leaves a gap of 5 between the two handle squares.
    const double reach = handleSize + handleSize / 2;
    switch (handle) {
    case GestureHandle::TopLeft: return QPointF(l, t);
    case GestureHandle::BottomLeft: return QPointF(l, t + h);
    case GestureHandle::Left: return QPointF(l, t + h / 2);
    case GestureHandle::TopRight: return QPointF(l + w, t);
    case GestureHandle::BottomRight: return QPointF(l + w, t + h);
    case GestureHandle::Right: return QPointF(l + w, t + h / 2);
    case GestureHandle::Top: return QPointF(l + w / 2, t);
    case GestureHandle::Bottom: return QPointF(l + w / 2, t + h);
    case GestureHandle::Body: return QPointF(l + w / 2, t + h / 2);
    case GestureHandle::Rotate:
        switch (rotateSide) {
        case 1: return QPointF(l - reach, t + h / 2);
        case 2: return QPointF(l + w / 2, t - reach);
        case 3: return QPointF(l + w + reach, t + h / 2);
        case 4: return QPointF(l + w / 2, t + h + reach);
        // Other sides put the handle inside the frame, to the right of the centre, so it lies on
        // the body area; a frame 200 wide starting at 100 has it at x = 215.
        default: return QPointF(l + w / 2 + reach, t + h / 2);
        }
    default: return QPointF();
    }
}

// The corners are listed in order around the square, so that consecutive points form its sides.
bool inSquare(const QPointF &p, const QPointF &centre, int half)
{
    const QPointF square[4] = {centre + QPointF(-half, -half), centre + QPointF(half, -half),
                               centre + QPointF(half, half), centre + QPointF(-half, half)};
    return pointInQuad(p, square);
}

} // namespace

QGMGOGestureSetting::~QGMGOGestureSetting() = default;

// Scales the stored fractions by the canvas and ignores the angle; x = 0.25 and width = 0.5 on an
// 800 pixel wide canvas give a left edge of 200 and a width of 400.
QRectF QGMGOGestureSetting::rectInCanvas(const QSize &canvas) const
{
    const double w = canvas.width();
    const double h = canvas.height();
    return QRectF(w * x, h * y, w * width, h * height);
}

QPointF QGMGOGestureSetting::centerInCanvas(const QSize &canvas) const
{
    const QPointF c = rectInCanvas(canvas).center();
    // Truncated toward zero, as a whole pixel.
    return QPointF(int(c.x()), int(c.y()));
}

QGMGOGestureItem::QGMGOGestureItem(const QGMGOGestureItem &other)
    : setting(other.setting),
      canvasSize(other.canvasSize),
      highlightedHandle(other.highlightedHandle),
      rotateHandleSide(other.rotateHandleSide)
{
}

// Does not take over the other item's handleSize but sets it to 10, so a different size has to be
// set again after an assignment. Self-assignment leaves it as it is.
QGMGOGestureItem &QGMGOGestureItem::operator=(const QGMGOGestureItem &other)
{
    if (this != &other) {
        setting = other.setting;
        canvasSize = other.canvasSize;
        highlightedHandle = other.highlightedHandle;
        handleSize = 10;
        rotateHandleSide = other.rotateHandleSide;
    }
    return *this;
}

// Returns the first handle whose square contains the point, so the order of the tests decides
// overlaps: edges, corners, rotate handle, then body. On an unrotated frame 10 pixels wide at the
// origin, a press at (2, 0) lies in both the Top and the TopLeft square and reports Top.
int QGMGOGestureItem::hitTest(const QPoint &point, const QSize &canvas, bool centreOnly) const
{
    const double cw = canvas.width();
    const double ch = canvas.height();
    // Whole pixels, rounded to nearest, so the hit area matches the drawn frame.
    const int left = int(cw * setting.x + 0.5);
    const int top = int(ch * setting.y + 0.5);
    const int w = int(cw * setting.width + 0.5);
    const int h = int(ch * setting.height + 0.5);
    const QRectF r(left, top, w, h);
    // Dividing by 2.0 keeps the half pixel of odd sizes: a width of 101 puts the centre 50.5 from
    // the left.
    const QPointF centre(left + w / 2.0, top + h / 2.0);
    // Turning the pointer back instead of turning the frame lets every test below use upright
    // squares and the upright rectangle.
    const QPointF p = rotatedPoint(QPointF(point), centre, unrotateRadians(setting.angle));
    const int half = handleSize / 2;

    static const int edgeHandles[] = {GestureHandle::Top, GestureHandle::Left, GestureHandle::Right,
                                      GestureHandle::Bottom};
    static const int cornerHandles[] = {GestureHandle::BottomLeft, GestureHandle::TopRight,
                                        GestureHandle::BottomRight, GestureHandle::TopLeft};
    if (!setting.cornerHandlesOnly) {
        for (int code : edgeHandles) {
            if (inSquare(p, handlePoint(r, code, rotateHandleSide, handleSize), half))
                return code;
        }
    }
    for (int code : cornerHandles) {
        if (inSquare(p, handlePoint(r, code, rotateHandleSide, handleSize), half))
            return code;
    }
    // Has to come before the body tests, because a rotate handle placed inside the frame would
    // otherwise be reported as Body.
    if (setting.rotatable
        && inSquare(p, handlePoint(r, GestureHandle::Rotate, rotateHandleSide, handleSize), half))
        return GestureHandle::Rotate;
    // With centreOnly the inside of the frame does not count, only the square around its centre; a
    // press elsewhere inside gives None.
    if (centreOnly)
        return inSquare(p, centre, half) ? GestureHandle::Body : GestureHandle::None;
    const QPointF body[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    return pointInQuad(p, body) ? GestureHandle::Body : GestureHandle::None;
}

// Computes everything on the upright rectangle and rotates each point only when it is stored, so
// the comparisons of x and y below hold at any angle.
GestureFrameGeometry QGMGOGestureItem::frameGeometry(const QSize &canvas) const
{
    GestureFrameGeometry geometry;
    const QRectF r = setting.rectInCanvas(canvas);
    const QPointF centre = r.center();
    const int hs = handleSize / 2;
    const bool edges = !setting.cornerHandlesOnly;

    // Runs clockwise from the top left; the loop below joins each entry to the next and the last
    // one back to TopLeft, so the order must be kept.
    QList<int> outline{GestureHandle::TopLeft};
    if (edges)
        outline << GestureHandle::Top;
    outline << GestureHandle::TopRight;
    if (edges)
        outline << GestureHandle::Right;
    outline << GestureHandle::BottomRight;
    if (edges)
        outline << GestureHandle::Bottom;
    outline << GestureHandle::BottomLeft;
    if (edges)
        outline << GestureHandle::Left;

    auto point = [&](int code) { return handlePoint(r, code, rotateHandleSide, handleSize); };
    auto addSegment = [&](const QPointF &a, const QPointF &b) {
        geometry.segments.append(QVector<QPointF>{rotatedDegrees(a, centre, setting.angle),
                                                  rotatedDegrees(b, centre, setting.angle)});
    };

    // Outline segments stop at the handle squares; where handles overlap on a small frame the ends cross
    // and the segment is left out.
    for (int i = 0; i < outline.size(); ++i) {
        const int code = outline.at(i);
        const QPointF p = point(code);
        const QPointF q = point(i + 1 < outline.size() ? outline.at(i + 1) : GestureHandle::TopLeft);
        QPointF start, end;
        bool keep = false;
        // The starting handle tells the direction of travel: right along the top, down the right
        // side, left along the bottom, up the left side. Both ends are pulled in by half a handle.
        // With hs = 5 and edge handles, a frame 200 wide gets a piece from 5 to 95, while at 16
        // wide it would run from 5 to 3 and is dropped.
        switch (code) {
        case GestureHandle::TopLeft:
        case GestureHandle::Top:
            start = p + QPointF(hs, 0);
            end = q - QPointF(hs, 0);
            keep = end.x() > start.x();
            break;
        case GestureHandle::TopRight:
        case GestureHandle::Right:
            start = p + QPointF(0, hs);
            end = q - QPointF(0, hs);
            keep = end.y() > start.y();
            break;
        case GestureHandle::BottomRight:
        case GestureHandle::Bottom:
            start = p - QPointF(hs, 0);
            end = q + QPointF(hs, 0);
            keep = end.x() < start.x();
            break;
        default: // bottom-left, left middle
            start = p - QPointF(0, hs);
            end = q + QPointF(0, hs);
            keep = end.y() < start.y();
            break;
        }
        if (keep)
            addSegment(start, end);
    }

    const QPointF rotatePoint = point(GestureHandle::Rotate);
    if (setting.rotatable) {
        // The connector from the frame to the rotate handle; it starts on the edge when there are no edge
        // handles.
        const int e = edges ? hs : 0;
        switch (rotateHandleSide) {
        case 1:
            addSegment(point(GestureHandle::Left) - QPointF(e, 0), rotatePoint + QPointF(hs, 0));
            break;
        case 2:
            addSegment(point(GestureHandle::Top) - QPointF(0, e), rotatePoint + QPointF(0, hs));
            break;
        case 3:
            addSegment(point(GestureHandle::Right) + QPointF(e, 0), rotatePoint - QPointF(hs, 0));
            break;
        case 4:
            addSegment(point(GestureHandle::Bottom) + QPointF(0, e), rotatePoint - QPointF(0, hs));
            break;
        default:
            // Starts at the edge of the centre square, which is part of the handle list whether or
            // not edge handles are shown, so e plays no role here.
            addSegment(centre + QPointF(hs, 0), rotatePoint - QPointF(hs, 0));
            break;
        }
    }

    QList<int> handles = outline;
    handles << GestureHandle::Body;
    if (setting.rotatable)
        handles << GestureHandle::Rotate;
    for (int code : handles) {
        GestureFramePoint fp;
        fp.pos = rotatedDegrees(point(code), centre, setting.angle);
        fp.handle = code;
        fp.highlighted = highlightedHandle != GestureHandle::None && code == highlightedHandle;
        geometry.handles.append(fp);
    }
    return geometry;
}

// Adds the angle swept around the element's centre to the angle already stored, dropping the
// fraction of a degree. Repeated calls with the same press point need the angle from the press
// restored first: from 30, sweeps of 10 and then 15 would otherwise add up to 55 instead of 45.
void QGMGOGestureItem::rotateByDrag(const QPoint &press, const QPoint &current, const QSize &canvas)
{
    // An empty canvas has no relative positions to measure.
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return;
    const double w = canvas.width();
    const double h = canvas.height();
    const QPointF a(press.x() / w, press.y() / h);
    const QPointF b(current.x() / w, current.y() / h);
    const QPointF c(setting.x + setting.width * 0.5, setting.y + setting.height * 0.5);
    setting.angle += int(sweepAngle(a, b, c));
}

// Returns nine points in the fixed order below, the centre last, as fractions of the canvas or,
// with keepPixels, in pixels. Only the fractions need a division, so an empty canvas gives an
// empty list just in that case.
QList<QPointF> gestureHandlePoints(const QGMGOGestureSetting &setting, const QSize &canvas, bool keepPixels)
{
    if (!keepPixels && (canvas.width() <= 0 || canvas.height() <= 0))
        return {};
    const QRectF r = setting.rectInCanvas(canvas);
    const QPointF c = r.center();
    static const int order[] = {GestureHandle::TopLeft,     GestureHandle::Top,    GestureHandle::TopRight,
                                GestureHandle::Right,       GestureHandle::BottomRight,
                                GestureHandle::Bottom,      GestureHandle::BottomLeft,
                                GestureHandle::Left,        GestureHandle::Body};
    const double dw = keepPixels ? 1.0 : canvas.width();
    const double dh = keepPixels ? 1.0 : canvas.height();
    QList<QPointF> points;
    for (int code : order) {
        // Rotation happens in pixels, before the division; turning fractions would skew the frame
        // on a canvas that is not square. The 0 and 10 matter only for the rotate handle, which is
        // not in the list.
        const QPointF p = rotatedDegrees(handlePoint(r, code, 0, 10), c, setting.angle);
        points.append(QPointF(p.x() / dw, p.y() / dh));
    }
    return points;
}

// Gives the points that belong to one handle, as fractions of the canvas: the four corners and the
// centre for Body, otherwise the handle's own point.
QList<QPointF> gestureHandlePointsFor(const QGMGOGestureSetting &setting, const QSize &canvas, int handle)
{
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return {};
    QList<int> codes;
    if (handle == GestureHandle::Body)
        codes << GestureHandle::TopLeft << GestureHandle::TopRight << GestureHandle::BottomLeft
              << GestureHandle::BottomRight << GestureHandle::Body;
    else if (handle >= GestureHandle::TopLeft && handle <= GestureHandle::Bottom)
        codes << handle;
    const QRectF r = setting.rectInCanvas(canvas);
    const QPointF c = r.center();
    QList<QPointF> points;
    for (int code : codes) {
        const QPointF p = rotatedDegrees(handlePoint(r, code, 0, 10), c, setting.angle);
        points.append(QPointF(p.x() / canvas.width(), p.y() / canvas.height()));
    }
    return points;
}
