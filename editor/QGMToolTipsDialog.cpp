/*
 * Draws a tooltip window whose bubble and arrow share one window rectangle. The dialog paints the
 * bubble itself, while the arrow is a child widget showing a rotated copy of the source image.
 * Side and offset decide where the arrow lies, the bubble takes what the arrow leaves, and the
 * content widget is placed inside the bubble. Changes to the arrow image, side, content or margins
 * end in updateDrawLayout, which also renews the window's shape. Settle side, offset and size
 * before calling moveArrowTo, since it works from their current values.
 */
#include "editor/QGMToolTipsDialog.h"
#include "widgets/QBaseDrawWidget.h"

#include <QFile>
#include <QPainter>
#include <QPolygon>
#include <QTransform>

QGMToolTipsDialog::QGMToolTipsDialog(QWidget *parent)
    : QGMDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Alpha 0 keeps the area outside the bubble clear; the visible colour is m_bubbleColor,
    // painted in paintBubble.
    setBackgroundColor(QColor(0, 0, 0, 0));
    setArrowImage(makeArrowTriangle(m_bubbleColor, 8, 8));
}

QGMToolTipsDialog::~QGMToolTipsDialog() = default;

QImage QGMToolTipsDialog::makeArrowTriangle(const QColor &color, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is cleared before the triangle is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    painter.setBrush(color);
    // For 8 x 8 the corners are (0,4), (8,0) and (8,8): the tip is halfway down the left edge.
    painter.drawPolygon(QPolygon({QPoint(0, height / 2), QPoint(width, 0), QPoint(width, height)}));
    return image;
}

void QGMToolTipsDialog::setArrowImage(const QImage &image)
{
    m_arrowImage = image;
    rebuildArrow();
}

void QGMToolTipsDialog::setArrowSide(int side)
{
    if (side == m_arrowSide)
        return;
    m_arrowSide = side;
    rebuildArrow();
}

// Stores the value alone: arrowPos reflects it at once, but the arrow widget moves there at the
// next updateDrawLayout.
void QGMToolTipsDialog::setArrowOffset(int offset) { m_arrowOffset = offset; }

void QGMToolTipsDialog::setBubbleImage(const QString &path)
{
    if (!QFile::exists(path))
        return;
    const QImage image(path);
    // A file that exists but does not decode also leaves the previous background in place.
    if (!image.isNull())
        m_background = image;
    updateShape();
    update();
}

// The widget is not reparented here. Its geometry is set in the dialog's coordinates, so it should
// already be a child of the dialog.
void QGMToolTipsDialog::setContentWidget(QWidget *widget)
{
    m_content = widget;
    updateDrawLayout();
}

void QGMToolTipsDialog::setContentMargins(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    updateDrawLayout();
}

void QGMToolTipsDialog::rebuildArrow()
{
    if (m_arrowImage.isNull())
        return;
    if (!m_arrow)
        m_arrow = new QGMWidget(this);
    // An explicit show clears the hidden flag even while the dialog itself is not visible;
    // bubbleRect and updateShape test that flag.
    m_arrow->show();
    // Angles turn clockwise on screen, from the left-pointing source: 90 points up, 180 right, 270
    // down. A 10 x 20 image turned by 90 becomes 20 x 10.
    int angle = 0;
    switch (m_arrowSide) {
    case ArrowRight: angle = 180; break;
    case ArrowTop: angle = 90; break;
    case ArrowBottom: angle = 270; break;
    default: break;
    }
    m_turnedArrow = m_arrowImage.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
    // The size of the arrow turned before would hold a turned one larger.
    m_arrow->setMinimumSize(0, 0);
    m_arrow->setBackgroundImage(m_turnedArrow, true);
    updateDrawLayout();
    update();
}

QPoint QGMToolTipsDialog::arrowPos() const
{
    const int aw = m_arrow ? m_arrow->width() : 0;
    const int ah = m_arrow ? m_arrow->height() : 0;
    switch (m_arrowSide) {
    case ArrowLeft: return QPoint(0, m_arrowOffset);
    case ArrowRight: return QPoint(width() - aw, m_arrowOffset);
    case ArrowTop: return QPoint(m_arrowOffset, 0);
    case ArrowBottom: return QPoint(m_arrowOffset, height() - ah);
    default: return QPoint(0, 0);
    }
}

// The tip is the middle of the arrow's outer edge, in window coordinates. With side left, offset
// 39 and an 8 x 8 arrow it is (0,43), so moveArrowTo(500,300) puts the window at (500,257).
QPoint QGMToolTipsDialog::arrowTip() const
{
    const int aw = m_arrow ? m_arrow->width() : 0;
    const int ah = m_arrow ? m_arrow->height() : 0;
    const QPoint pos = arrowPos();
    switch (m_arrowSide) {
    case ArrowLeft: return pos + QPoint(0, ah / 2);
    case ArrowRight: return pos + QPoint(aw, ah / 2);
    case ArrowTop: return pos + QPoint(aw / 2, 0);
    case ArrowBottom: return pos + QPoint(aw / 2, ah);
    default: return pos;
    }
}

void QGMToolTipsDialog::moveArrowTo(const QPoint &globalPoint) { move(globalPoint - arrowTip()); }

QRect QGMToolTipsDialog::bubbleRect() const
{
    QRect r = rect();
    if (!m_arrow || m_arrow->isHidden())
        return r;
    const bool across = m_arrowSide == ArrowLeft || m_arrowSide == ArrowRight;
    // The background's transparent outer margin lies under the arrow, so the bubble gives up only the rest.
    const int pull = qMax(0, (across ? m_arrow->width() : m_arrow->height()) - frameMargins().left());
    switch (m_arrowSide) {
    case ArrowLeft: r.setLeft(r.left() + pull); break;
    case ArrowRight: r.setRight(r.right() - pull); break;
    case ArrowTop: r.setTop(r.top() + pull); break;
    case ArrowBottom: r.setBottom(r.bottom() - pull); break;
    default: break;
    }
    return r;
}

void QGMToolTipsDialog::updateDrawLayout()
{
    // The shape comes last because it is cut from the bubble and arrow positions of the finished
    // layout.
    QGMDialog::updateDrawLayout();
    if (m_content)
        m_content->setGeometry(bubbleRect().adjusted(m_marginLeft, m_marginTop, -m_marginRight, -m_marginBottom));
    if (m_arrow)
        m_arrow->move(arrowPos());
    updateShape();
}

void QGMToolTipsDialog::paintBubble(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (m_background.isNull()) {
        painter->setBrush(m_bubbleColor);
        painter->drawRoundedRect(bubbleRect(), 8, 8);
    } else {
        drawImageNinePatch(painter, bubbleRect(), &m_background, true);
    }
}

// Without a compositing manager the window's transparent pixels come out opaque, a dark box round the bubble
// and its arrow: there the window is cut to what the bubble and the arrow cover.
void QGMToolTipsDialog::updateShape()
{
    if (size().isEmpty())
        return;
    if (!translucentWindowsNeedShape()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    // The arrow is drawn here as well because paintBubble leaves it out: on screen the child
    // widget shows it.
    cutWindowToPainting(this, [this](QPainter *painter) {
        paintBubble(painter);
        if (m_arrow && !m_arrow->isHidden())
            painter->drawImage(arrowPos(), m_turnedArrow);
    });
}

void QGMToolTipsDialog::paintEvent(QPaintEvent *event)
{
    QGMDialog::paintEvent(event);
    QPainter painter(this);
    paintBubble(&painter);
}
