/*
 * Resets the cursor on mouse moves, with tracking on so they arrive without a pressed button.
 */
#include "workarea/QMouseWidgt.h"

QMouseWidgt::QMouseWidgt(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }

void QMouseWidgt::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}
