/*
 * Fills a plain panel with one background colour and repaints it when that colour is set.
 */
#include "workarea/QTLToolAreaWgt.h"

#include <QPainter>

QTLToolAreaWgt::QTLToolAreaWgt(QWidget *parent)
    : QWidget(parent)
{
}

void QTLToolAreaWgt::setBackgroundColor(const QColor &colour)
{
    m_background = colour;
    update();
}

void QTLToolAreaWgt::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_background);
}
