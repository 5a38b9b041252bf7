/*
 * Turns mouse drags into moves and proportional resizes of a frameless window. A press records the
 * global position, the geometry and the zone hit; later moves are worked out from that record and
 * not from the current geometry, so integer rounding does not add up during a drag. The release
 * clears the pressed state and the zone, which subclasses can read until then.
 */
#include "recorder/capture/panels/QMoveStretchWidget.h"

#include <QMouseEvent>

QMoveStretchWidget::QMoveStretchWidget(QWidget *parent) : QGMWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Without tracking, moves arrive only while a button is held and the cursor could not change
    // on hover.
    setMouseTracking(true);
}

QMoveStretchWidget::~QMoveStretchWidget() = default;

// Corners are tested before edges because the edge bands run through them. For a 200x150 geometry
// at (100, 100), the point (102, 102) is TopLeft and (102, 180) is LeftEdge. The edge tests check
// one coordinate each, so the point is expected to lie inside the geometry.
int QMoveStretchWidget::zoneAt(const QRect &g, const QPoint &p)
{
    const int l = g.left(), t = g.top(), r = g.right(), b = g.bottom();
    if (QRect(l, t, 4, 4).contains(p))
        return TopLeft;
    if (QRect(r - 4, t, 4, 4).contains(p))
        return TopRight;
    if (QRect(r - 4, b - 4, 4, 4).contains(p))
        return BottomRight;
    if (QRect(l, b - 4, 4, 4).contains(p))
        return BottomLeft;
    if (l <= p.x() && p.x() <= l + 4)
        return LeftEdge;
    if (t <= p.y() && p.y() <= t + 4)
        return TopEdge;
    if (r - 4 <= p.x() && p.x() <= r)
        return RightEdge;
    if (b - 4 <= p.y() && p.y() <= b)
        return BottomEdge;
    return Inside;
}

Qt::CursorShape QMoveStretchWidget::cursorAt(const QRect &g, const QPoint &p)
{
    const int l = g.left(), t = g.top(), r = g.right(), b = g.bottom();
    if (QRect(l, t, 3, 3).contains(p) || QRect(r - 3, b - 3, 3, 3).contains(p))
        return Qt::SizeFDiagCursor;
    if (QRect(r - 3, t, 3, 3).contains(p) || QRect(l, b - 3, 3, 3).contains(p))
        return Qt::SizeBDiagCursor;
    if ((l <= p.x() && p.x() <= l + 3) || (r - 3 <= p.x() && p.x() <= r))
        return Qt::SizeHorCursor;
    if ((t <= p.y() && p.y() <= t + 3) || (b - 3 <= p.y() && p.y() <= b))
        return Qt::SizeVerCursor;
    return Qt::SizeAllCursor;
}

// Needs a press geometry with nonzero width and height, since both are divisors; mousePressEvent
// sees to that by turning such a press into Inside.
QRect QMoveStretchWidget::stretchedGeometry(const QRect &g, const QPoint &pressPos, int zone, QPoint p)
{
    // The dragged edge stays at least 3 px inside the opposite one.
    if (zone == TopLeft || zone == BottomLeft || zone == LeftEdge)
        p.setX(qMin(p.x(), g.right() - 3));
    if (zone == TopRight || zone == BottomRight || zone == RightEdge)
        p.setX(qMax(p.x(), g.left() + 3));
    if (zone == TopLeft || zone == TopRight || zone == TopEdge)
        p.setY(qMin(p.y(), g.bottom() - 3));
    if (zone == BottomLeft || zone == BottomRight || zone == BottomEdge)
        p.setY(qMax(p.y(), g.top() + 3));
    // Taken after the clamping above, so the offset can no longer push an edge past the opposite
    // one.
    const QPoint d = p - pressPos;
    const int W = g.width(), H = g.height(), x0 = g.x(), y0 = g.y();
    int w = W, h = H, x = x0, y = y0;
    switch (zone) {
    case TopLeft:
    case TopRight:
    case BottomLeft:
    case BottomRight: {
        const bool left = zone == TopLeft || zone == BottomLeft;
        const bool top = zone == TopLeft || zone == TopRight;
        // Each axis proposes a size with the old aspect, and the larger area wins. Dragging the
        // bottom right corner of a 200x100 window by (20, 30) offers 220x110 and 260x130, so the
        // result is 260x130. The areas are compared in 64 bits to keep the products from
        // overflowing.
        const int w1 = left ? W - d.x() : W + d.x();
        const int h1 = w1 * H / W;
        const int h2 = top ? H - d.y() : H + d.y();
        const int w2 = h2 * W / H;
        if (qint64(w1) * h1 > qint64(w2) * h2) {
            w = w1;
            h = h1;
        } else {
            w = w2;
            h = h2;
        }
        // The corner opposite the dragged one stays where it was.
        x = left ? x0 + W - w : x0;
        y = top ? y0 + H - h : y0;
        break;
    }
    // The height follows the width and the bottom right corner stays fixed: a 200x100 window at
    // (0, 0) dragged by -20 becomes 220x110 at (-20, -10).
    case LeftEdge:
        w = W - d.x();
        h = w * H / W;
        x = x0 + d.x();
        y = y0 + H - h;
        break;
    case TopEdge:
        h = H - d.y();
        w = h * W / H;
        x = x0 + W - w;
        y = y0 + d.y();
        break;
    // Right and bottom edges keep the top left corner, so x and y are left alone.
    case RightEdge:
        w = W + d.x();
        h = w * H / W;
        break;
    case BottomEdge:
        h = H + d.y();
        w = h * W / H;
        break;
    default:
        break;
    }
    return QRect(x, y, w, h);
}

void QMoveStretchWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_movable && !m_stretchable) {
        QGMWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressGlobalPos = event->globalPos();
    m_pressGeometry = geometry();
    // The geometry of a top-level window is in screen coordinates, like the global mouse position.
    // The zone is settled here for the whole drag, even when the pointer later leaves the band.
    m_hitZone = zoneAt(m_pressGeometry, m_pressGlobalPos);
    // The sizing formulas divide by the press-time width and height: a window without area only moves.
    if (m_pressGeometry.width() <= 0 || m_pressGeometry.height() <= 0)
        m_hitZone = Inside;
}

void QMoveStretchWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_movable && !m_stretchable) {
        if (cursor().shape() != Qt::ArrowCursor)
            setCursor(Qt::ArrowCursor);
        QGMWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->globalPos();
    if (!m_pressed) {
        setCursor(cursorAt(geometry(), p));
        return;
    }
    if (m_hitZone >= TopLeft && m_hitZone <= BottomEdge) {
        // With stretching off, an edge drag goes to the base class and does not turn into a move.
        if (!m_stretchable) {
            QGMWidget::mouseMoveEvent(event);
            return;
        }
        setGeometry(stretchedGeometry(m_pressGeometry, m_pressGlobalPos, m_hitZone, p));
        update();
        return;
    }
    if (m_hitZone == Inside && m_movable) {
        move(m_pressGeometry.topLeft() + (p - m_pressGlobalPos));
        return;
    }
    QGMWidget::mouseMoveEvent(event);
}

void QMoveStretchWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_movable && !m_stretchable) {
        QGMWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_pressed) {
        m_pressed = false;
        m_hitZone = NoPress;
    }
}
