#include "player/QGMGOGestureWidget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>

QGMGOGestureWidget::QGMGOGestureWidget(QWidget *parent)
    : QWidget(parent)
{
    // Moves without a button give the hover cursors of the handles.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
}

QPointF QGMGOGestureWidget::relative(const QPointF &p) const
{
    const double w = width() > 0 ? width() : 1;
    const double h = height() > 0 ? height() : 1;
    return QPointF(p.x() / w, p.y() / h);
}

// Pointer events stay here: the base handlers are not called, so every button counts and nothing
// reaches the window below.
void QGMGOGestureWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    emit emitGestureMousePressPoint(event->pos(), size());
}

void QGMGOGestureWidget::mouseReleaseEvent(QMouseEvent *)
{
    emit emitGestureMouseRelease(size());
}

void QGMGOGestureWidget::mouseMoveEvent(QMouseEvent *event)
{
    emit emitGestureMouseMovePoint(event, size());
}

// Key events are left unaccepted by the base handler, so the edit window sees the same key after
// the manager (it handles undo and redo).
void QGMGOGestureWidget::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
    if (event->matches(QKeySequence::Delete))
        emit emitDeleteSeletedGestureData();
    emit emitKeyPressEvent(event);
}

void QGMGOGestureWidget::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
    emit emitKeyReleaseEvent(event);
}

void QGMGOGestureWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    emit emitFocusOutEvent(event);
}

void QGMGOGestureWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    emit emitGesturePaintEvent(&painter, size());
}

// Drags are neither accepted nor refused here: the receiver of the signal decides.
void QGMGOGestureWidget::dragEnterEvent(QDragEnterEvent *event)
{
    emit emitDragEnterEvent(event, relative(event->posF()));
}

void QGMGOGestureWidget::dragMoveEvent(QDragMoveEvent *event)
{
    emit emitDragMoveEvent(event, relative(event->posF()));
}

void QGMGOGestureWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    emit emitDragLeaveEvent(event);
}

void QGMGOGestureWidget::dropEvent(QDropEvent *event)
{
    emit emitDropEvent(event, relative(event->posF()));
}
