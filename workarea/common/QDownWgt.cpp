/*
 * Paints a dark framed panel and hides it on deactivation through an event filter the dialog
 * installs on itself.
 */
#include "workarea/common/QDownWgt.h"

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
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        hide();
        // Returning true consumes the deactivation, so QDialog's own event handling does not see
        // it.
        return true;
    }
    // Everything else passes on untouched.
    return false;
}

void QDownWgt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(36, 36, 36));
    p.setPen(QColor(24, 24, 24));
    p.drawRect(0, 0, width() - 1, height() - 1);
}
