/*
 * Centres a borrowed widget whenever the layout hook runs and paints two separator lines over the
 * base widget's drawing.
 */
#include "workarea/common/QTLToolAreaWgt.h"

#include <QPainter>

QTLToolAreaWgt::QTLToolAreaWgt(QWidget *parent)
    : QGMWidget(parent)
{
}

void QTLToolAreaWgt::setCenterWidget(QWidget *widget)
{
    m_centerWidget = widget;
}

void QTLToolAreaWgt::updateDrawLayout()
{
    // Also covers a widget deleted elsewhere, since the QPointer then reads null.
    if (!m_centerWidget)
        return;
    m_centerWidget->move((width() - m_centerWidget->width()) / 2, (height() - m_centerWidget->height()) / 2);
}

void QTLToolAreaWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    const int w = width();
    const int h = height();
    painter.drawLine(0, h - 1, w, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h);
}
