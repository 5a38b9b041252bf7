/*
 * Paints a swatch in two layers, the rounded frame and the colour on top, and keeps the tool tip
 * in step with the colour. The setters can skip the repaint when the caller will cause one anyway.
 */
#include "recorder/app/common/QColorButton.h"

#include <QPainter>

QColorButton::QColorButton(QWidget *parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(m_color.name());
}

void QColorButton::setColor(const QColor &color, bool repaint)
{
    m_color = color;
    setToolTip(color.name());
    if (repaint)
        update();
}

void QColorButton::setFrameColor(const QColor &color, bool repaint)
{
    m_frameColor = color;
    if (repaint)
        update();
}

void QColorButton::setInset(int inset)
{
    m_inset = inset;
    update();
}

void QColorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The shorter side sets the corner: 30 px gives 4.5, cut to 4.
    const int radius = int(qMin(width(), height()) * 0.15);
    painter.fillRect(rect(), QColor(0, 0, 0, 1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_frameColor);
    painter.drawRoundedRect(rect(), radius, radius);
    // An inset of 4 on a 40 x 20 button leaves a 32 x 12 colour field.
    painter.fillRect(rect().adjusted(m_inset, m_inset, -m_inset, -m_inset), m_color);
}

void QColorButton::enterEvent(QEvent *event)
{
    setCursor(Qt::PointingHandCursor);
    QPushButton::enterEvent(event);
}

void QColorButton::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QPushButton::leaveEvent(event);
}
