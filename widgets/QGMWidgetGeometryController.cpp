/*
 * Turns a mouse drag on the grip into a new geometry for the target's widget. The press stores the
 * global mouse position and the starting geometry, each move derives a fresh rectangle from those
 * two, and the release ends the drag. Without a target, or while it is maximized, moves resize
 * nothing.
 */
#include "widgets/QGMWidgetGeometryController.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QMouseEvent>
#include <QScreen>

struct QGMWidgetGeometryController::Private
{
    QBaseDrawWidget *target = nullptr;
    bool pressing = false;
    QPoint pressPoint;
    QRect startGeometry;
};

QGMWidgetGeometryController::QGMWidgetGeometryController(QWidget *parent)
    : QGMWidget(parent), d(new Private)
{
}

QGMWidgetGeometryController::~QGMWidgetGeometryController()
{
    delete d;
}

void QGMWidgetGeometryController::setTarget(QBaseDrawWidget *target)
{
    d->target = target;
}

QBaseDrawWidget *QGMWidgetGeometryController::target() const
{
    return d->target;
}

void QGMWidgetGeometryController::mousePressEvent(QMouseEvent *event)
{
    QGMWidget::mousePressEvent(event);
    event->accept();
    d->pressing = true;
    d->pressPoint = event->globalPos();
    if (d->target && d->target->drawWidget())
        d->startGeometry = d->target->drawWidget()->geometry();
}

void QGMWidgetGeometryController::mouseMoveEvent(QMouseEvent *event)
{
    QGMWidget::mouseMoveEvent(event);
    event->accept();
    QWidget *targetWidget = d->target ? d->target->drawWidget() : nullptr;
    const bool usable = targetWidget && !d->target->isMaximized();
    if (!d->pressing) {
        setCursor(usable ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    if (!usable)
        return;
    // Measured from the press point, not from the previous move, so a move that was clamped leaves
    // no lasting offset between mouse and corner.
    const QPoint delta = event->globalPos() - d->pressPoint;
    QRect geo = d->startGeometry;
    geo.setRight(d->startGeometry.right() + delta.x());
    geo.setBottom(d->startGeometry.bottom() + delta.y());
    const QMargins m = d->target->frameMargins();
    const int maxWidth = m.left() + m.right() + QApplication::desktop()->width();
    const int maxHeight = m.top() + m.bottom() + QGuiApplication::primaryScreen()->availableGeometry().height();
    // QRect::right() is left + width - 1, hence the -1: with left 100 and maxWidth 800 the right
    // edge becomes 899.
    if (geo.width() > maxWidth)
        geo.setRight(geo.left() + maxWidth - 1);
    if (geo.height() > maxHeight)
        geo.setBottom(geo.top() + maxHeight - 1);
    targetWidget->setGeometry(geo);
}

void QGMWidgetGeometryController::mouseReleaseEvent(QMouseEvent *event)
{
    QGMWidget::mouseReleaseEvent(event);
    d->pressing = false;
}
