/*
 * Fills the whole widget with a stored colour after the base class has painted; a new colour
 * schedules a repaint.
 */
#include "library/views/QGMTMWidget.h"

#include <QPainter>

QGMTMWidget::QGMTMWidget(QWidget *parent) : QGMWidget(parent) {}

void QGMTMWidget::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void QGMTMWidget::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}
