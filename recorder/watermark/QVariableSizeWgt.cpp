/*
 * Lets the user drag and resize a rectangle on the current screen with the mouse, and paints it as
 * a coloured frame with handles and a centre mark. While no button is held, mouse moves pick the
 * handle under the pointer; a left press then starts a drag with that handle, and further moves go
 * to moveArea or resizeArea. Both change the screen-relative m_areaPos and m_areaSize and request
 * a repaint. The repaint first brings the window mask up to date and then draws, so mask and
 * painting come from the same rectangles. Mouse positions are global, which is why the screen's
 * top-left corner is added or taken off along the way.
 */
#include "recorder/watermark/QVariableSizeWgt.h"

#include "recorder/capture/devices/CurrentScreen.h"
#include "widgets/QBaseDrawWidget.h"

#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Reach of a handle to either side of its edge: with the left edge at x = 100, columns 96 to 104
// grab it.
constexpr int kBand = 4;
constexpr int kMinimumSide = 60;

} // namespace

QVariableSizeWgt::QVariableSizeWgt(QWidget *parent) : QDialog(parent)
{
    // Without tracking, Qt sends move events only while a button is down, and the hover cursor and
    // handle type would not follow the pointer.
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Gives the window an alpha channel; the interior that paintEditor clears shows the desktop
    // because of it.
    setAttribute(Qt::WA_TranslucentBackground);
    // The window covers the screen exactly, so screen-relative area coordinates are also window
    // coordinates and can be painted without an offset.
    setGeometry(currentScreenRect());
}

QVariableSizeWgt::~QVariableSizeWgt()
{
    // A QImage is no QObject, so the parent does not free it; this widget owns it.
    delete m_centerImage;
}

void QVariableSizeWgt::setArea(QPoint position, QSize size)
{
    const QRect screen = currentScreenRect();
    const int width = screen.width(), height = screen.height();
    if (position.x() < 0 || position.x() > width)
        position.setX(0);
    if (position.y() < 0 || position.y() > height)
        position.setY(0);
    // The screen side is applied last and wins over the minimum. The position is not considered
    // here: x = 1900 with width 200 on a 1920 screen is stored as it is, and only the drawn frame
    // is trimmed, to 19 columns.
    size.setWidth(qMin(qMax(size.width(), kMinimumSide), width));
    size.setHeight(qMin(qMax(size.height(), kMinimumSide), height));
    m_areaPos = position;
    m_areaSize = size;
    setGeometry(screen);
    updateShape();
    update();
}

void QVariableSizeWgt::setKeepRatio(bool keep)
{
    m_keepRatio = keep;
    // Height over width, taken once from the area as it is at this call: 1920 x 1080 gives 0.5625.
    // A zero width falls back to 1 instead of dividing by zero.
    m_ratio = keep && m_areaSize.width() != 0 ? float(double(m_areaSize.height()) / m_areaSize.width()) : 1.0f;
    update();
}

void QVariableSizeWgt::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void QVariableSizeWgt::setCenterImage(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    delete m_centerImage;
    // A file that exists but cannot be decoded leaves a null image; the painting code tests for
    // that and falls back to the plain square.
    m_centerImage = new QImage(path);
    update();
}

QRect QVariableSizeWgt::insideScreen(const QRect &rect, const QSize &screen)
{
    QRect r = rect;
    // Shift first, trim second: the shift keeps the width and may push the right side out. On a
    // 1920 screen, left 0 and width 1920 become left 1, then width 1918, which ends at column
    // 1918.
    if (r.left() < 1)
        r.moveLeft(1);
    if (r.left() + r.width() >= screen.width())
        r.setWidth(screen.width() - r.left() - 1);
    if (r.top() < 1)
        r.moveTop(1);
    if (r.top() + r.height() >= screen.height())
        r.setHeight(screen.height() - r.top() - 1);
    return r;
}

int QVariableSizeWgt::hitTest(const QPoint &globalPos) const
{
    const QRect area(currentScreenRect().topLeft() + m_areaPos, m_areaSize);
    const int x = globalPos.x(), y = globalPos.y();
    const int top = area.top(), bottom = area.top() + area.height(); // one past the last row
    const int left = area.left(), right = area.right();              // the last column
    const bool topBand = y >= top - kBand && y <= top + kBand;
    const bool inside = y > top + kBand && y < bottom - kBand;
    const bool bottomBand = y >= bottom - kBand && y <= bottom + kBand;
    if (x >= left - kBand && x <= left + kBand) {
        // With the ratio kept there are no corner handles, matching handleRects, so this column
        // answers with the side edge.
        if (m_keepRatio)
            return LeftEdge;
        return topBand ? TopLeftCorner : inside ? LeftEdge : bottomBand ? BottomLeftCorner : NoHandle;
    }
    if (x > left + kBand && x < right - kBand)
        return topBand ? TopEdge : inside ? MoveArea : bottomBand ? BottomEdge : NoHandle;
    if (x >= right - kBand && x <= right + kBand) {
        if (m_keepRatio)
            return RightEdge;
        return topBand ? TopRightCorner : inside ? RightEdge : bottomBand ? BottomRightCorner : NoHandle;
    }
    return NoHandle;
}

void QVariableSizeWgt::updateHoverHandle(const QPoint &globalPos)
{
    setHandleType(hitTest(globalPos));
}

void QVariableSizeWgt::setHandleType(int type)
{
    // Kept for the next press as well: a drag uses the handle of the last hover and does not test
    // again on its way.
    m_handleType = type;
    switch (type) {
    case LeftEdge:
    case RightEdge:
        setCursor(Qt::SizeHorCursor);
        break;
    case TopEdge:
    case BottomEdge:
        setCursor(Qt::SizeVerCursor);
        break;
    case TopLeftCorner:
    case BottomRightCorner:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case TopRightCorner:
    case BottomLeftCorner:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case MoveArea:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void QVariableSizeWgt::moveArea(const QPoint &globalPos)
{
    const QRect screen = currentScreenRect();
    // The press offset was taken against the screen-relative position, so it contains the screen
    // origin and the origin cancels here. On a screen starting at 1920 with the area at 100, a
    // press at 2030 stores 1930; moving to 2050 gives 120.
    const QPoint position = globalPos - m_pressOffset;
    // The inner qMax keeps the upper bound from falling below 0 when the area is larger than the
    // screen.
    m_areaPos = QPoint(qBound(0, position.x(), qMax(0, screen.width() - m_areaSize.width())),
                       qBound(0, position.y(), qMax(0, screen.height() - m_areaSize.height())));
    update();
}

// Distance from the dragged edge to the last pointer position, 0 on an axis the handle does not
// move. Pressing at 302 with the last column at 299 gives 3. It reads m_lastPoint, so resizeArea
// calls it before storing the new pointer position.
QPoint QVariableSizeWgt::grabOffset() const
{
    const QRect area(currentScreenRect().topLeft() + m_areaPos, m_areaSize);
    int gx = 0, gy = 0;
    switch (m_handleType) {
    case LeftEdge:
    case TopLeftCorner:
    case BottomLeftCorner:
        gx = m_lastPoint.x() - area.left();
        break;
    case RightEdge:
    case TopRightCorner:
    case BottomRightCorner:
        gx = m_lastPoint.x() - area.right();
        break;
    default:
        break;
    }
    switch (m_handleType) {
    case TopEdge:
    case TopLeftCorner:
    case TopRightCorner:
        gy = m_lastPoint.y() - area.top();
        break;
    case BottomEdge:
    case BottomLeftCorner:
    case BottomRightCorner:
        gy = m_lastPoint.y() - area.bottom();
        break;
    default:
        break;
    }
    return QPoint(gx, gy);
}

int QVariableSizeWgt::heightForRatio(int width) const
{
    // Truncates to whole pixels: width 800 at ratio 0.5625 gives 450, and widthForRatio is the
    // inverse.
    return int(m_ratio * float(width));
}

int QVariableSizeWgt::widthForRatio(int height) const
{
    return m_ratio == 0.0f ? 0 : int(float(height) / m_ratio);
}

void QVariableSizeWgt::resizeArea(const QPoint &globalPos)
{
    const QRect screen = currentScreenRect();
    // The pointer is held on the current screen, so a dragged edge cannot follow it onto a
    // neighbouring monitor.
    const QPoint pointer(qBound(screen.left(), globalPos.x(), screen.right()),
                         qBound(screen.top(), globalPos.y(), screen.bottom()));
    const QPoint delta = pointer - m_lastPoint;
    const QPoint grab = grabOffset();
    m_lastPoint = pointer;

    // Global coordinates while edges move; each moved edge keeps at least 60 pixels to the opposite one, and
    // where it stops the grab point is put back under the edge so that moving back resizes from there.
    QRect area(screen.topLeft() + m_areaPos, m_areaSize);
    const int width = area.width(), height = area.height();
    const int type = m_handleType;
    if (type == LeftEdge || type == TopLeftCorner || type == BottomLeftCorner) {
        // Columns 100 to 169 are 70 wide; a move of 15 to the right would leave 55, so the left
        // edge stops at 169 - 59 = 110, exactly 60 wide.
        if (width - delta.x() < kMinimumSide) {
            area.setLeft(area.right() - (kMinimumSide - 1));
            m_lastPoint.setX(area.left() + grab.x());
        } else {
            area.setLeft(area.left() + delta.x());
        }
    }
    if (type == RightEdge || type == TopRightCorner || type == BottomRightCorner) {
        if (width + delta.x() < kMinimumSide) {
            area.setRight(area.left() + (kMinimumSide - 1));
            m_lastPoint.setX(area.right() + grab.x());
        } else {
            area.setRight(area.right() + delta.x());
        }
    }
    if (type == TopEdge || type == TopLeftCorner || type == TopRightCorner) {
        if (height - delta.y() < kMinimumSide) {
            area.setTop(area.bottom() - (kMinimumSide - 1));
            m_lastPoint.setY(area.top() + grab.y());
        } else {
            area.setTop(area.top() + delta.y());
        }
    }
    if (type == BottomEdge || type == BottomLeftCorner || type == BottomRightCorner) {
        if (height + delta.y() < kMinimumSide) {
            area.setBottom(area.top() + (kMinimumSide - 1));
            m_lastPoint.setY(area.bottom() + grab.y());
        } else {
            area.setBottom(area.bottom() + delta.y());
        }
    }
    area.translate(-screen.topLeft());

    if (m_keepRatio) {
        // The other side follows the dragged one, with the top or left corner fixed. Where the
        // screen ends first the side is cut and the ratio gives way: height 450 from y = 700 on a
        // 1080 screen becomes 380.
        if (type == LeftEdge || type == RightEdge) {
            int h = heightForRatio(area.width());
            if (m_areaPos.y() + h > screen.height())
                h = screen.height() - m_areaPos.y();
            area.setHeight(h);
        } else if (type == TopEdge || type == BottomEdge) {
            int w = widthForRatio(area.height());
            if (m_areaPos.x() + w > screen.width())
                w = screen.width() - m_areaPos.x();
            area.setWidth(w);
        }
    }
    m_areaPos = area.topLeft();
    m_areaSize = area.size();
    update();
}

void QVariableSizeWgt::mousePressEvent(QMouseEvent *event)
{
    // Both points are recorded for whichever button is pressed, but only the left one starts a
    // drag.
    m_pressOffset = event->globalPos() - m_areaPos;
    m_lastPoint = event->globalPos();
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_firstMovePending = true;
    }
}

void QVariableSizeWgt::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    if (!m_pressed) {
        updateHoverHandle(event->globalPos());
        return;
    }
    // Signalled once per drag, at the first move and not at the press, so a plain click stays
    // silent. It goes out before the area changes: a directly connected slot still reads the old
    // rectangle.
    if (m_firstMovePending) {
        m_firstMovePending = false;
        emit emitPressMove();
    }
    if (m_handleType == MoveArea)
        moveArea(event->globalPos());
    else if (m_handleType != NoHandle)
        resizeArea(event->globalPos());
}

void QVariableSizeWgt::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    m_pressed = false;
}

void QVariableSizeWgt::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // moveArea and resizeArea only request a repaint, so the mask catches up with the new area
    // here, before anything is drawn.
    updateShape();
    QPainter painter(this);
    paintEditor(painter);
}

void QVariableSizeWgt::updateShape()
{
    if (!translucentWindowsNeedShape()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    const QRegion shape = paintedRegion();
    // An empty region would lift the cut altogether; a pixel outside the window hides it instead.
    setMask(shape.isEmpty() ? QRegion(-2, -2, 1, 1) : shape);
}

QRect QVariableSizeWgt::centreMarkRect(const QRect &drawn) const
{
    if (m_centerImage && !m_centerImage->isNull())
        return QRect(drawn.left() + (drawn.width() - m_centerImage->width()) / 2,
                     drawn.top() + drawn.height() / 2 - m_centerImage->height() / 2, m_centerImage->width(),
                     m_centerImage->height());
    // Without a usable image the mark is a 40 x 40 square round the middle: a 200 x 100 frame at
    // (10, 10) puts it at (90, 40).
    return QRect(drawn.left() + drawn.width() / 2 - 20, drawn.top() + drawn.height() / 2 - 20, 40, 40);
}

QVector<QRect> QVariableSizeWgt::handleRects() const
{
    const QRect area = areaRect();
    const int midX = (area.left() + area.right()) / 2, midY = (area.top() + area.bottom()) / 2;
    QVector<QPoint> points{QPoint(midX, area.top()), QPoint(midX, area.bottom()), QPoint(area.left(), midY),
                           QPoint(area.right(), midY)};
    if (!m_keepRatio)
        points << area.topLeft() << area.topRight() << area.bottomLeft() << area.bottomRight();
    QVector<QRect> rects;
    for (const QPoint &point : points)
        rects << QRect(point.x() - 2, point.y() - 2, 6, 6);
    return rects;
}

QRegion QVariableSizeWgt::paintedRegion() const
{
    const QRect drawn = insideScreen(areaRect(), currentScreenRect().size());
    // The frame is a ring: the rectangle grown by 3 pixels minus its interior. The mark and
    // handles are added after the subtraction, since they reach into the interior and would
    // otherwise be cut away. Whatever paintEditor draws must be included here, or it is clipped
    // where the mask is in use.
    QRegion shape = QRegion(drawn.adjusted(-3, -3, 3, 3)) - QRegion(drawn);
    shape += centreMarkRect(drawn);
    for (const QRect &handle : handleRects())
        shape += handle;
    return shape;
}

void QVariableSizeWgt::paintEditor(QPainter &painter)
{
    const QSize screen = currentScreenRect().size();
    const QRect drawn = insideScreen(areaRect(), screen);
    painter.fillRect(drawn.adjusted(-3, -3, 3, 3), m_color);
    // Painting a transparent colour in the normal mode would change nothing; Clear really resets
    // the interior to alpha 0. The normal mode must return before the mark and handles, which
    // would otherwise be erased areas too.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(drawn, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect mark = centreMarkRect(drawn);
    if (m_centerImage && !m_centerImage->isNull()) {
        painter.fillRect(mark, QColor(0, 0, 0, 1));
        painter.drawImage(mark, *m_centerImage);
    } else {
        painter.fillRect(mark, QColor(0, 0, 0, 100));
    }
    drawHandles(painter);
}

void QVariableSizeWgt::drawHandles(QPainter &painter)
{
    for (const QRect &handle : handleRects())
        painter.fillRect(handle, m_color);
}
