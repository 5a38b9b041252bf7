/*
 * Shows a frameless panel that hides itself as soon as its window loses activation. It filters its
 * own events to notice that, and the translucent background keeps the area outside the rounded
 * corners see-through.
 */
#include "workarea/QDownWgt.h"

#include <QEvent>
#include <QPainter>

QDownWgt::QDownWgt(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    installEventFilter(this);
}

bool QDownWgt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        hide();
    return QDialog::eventFilter(watched, event);
}

void QDownWgt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(24, 24, 24));
    p.setBrush(QColor(40, 40, 40));
    // Half a pixel inwards, the one-pixel outline falls on whole pixels and stays sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}
