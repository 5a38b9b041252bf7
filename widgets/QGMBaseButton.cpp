/*
 * A push button that routes its events through a drawing mix-in, which holds the picture and press
 * state, and reports mouse activity as signals. Each handler pairs a mix-in call with the Qt base
 * handler, and their order decides what listeners see first. Without a state picture the button
 * paints like a normal push button.
 */
#include "widgets/QGMBaseButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

QGMBaseButton::QGMBaseButton(QWidget *parent)
    : QPushButton(parent), QGMBaseButtonDraw(this)
{
}

QGMBaseButton::~QGMBaseButton() = default;

void QGMBaseButton::addItemCount()
{
    increaseItemCount();
}

void QGMBaseButton::timerEvent(QTimerEvent *event)
{
    // A timer the mix-in recognises ends here; others must reach the base class, which uses timers
    // of its own for auto-repeat.
    if (handleBlinkTimer(event))
        return;
    QPushButton::timerEvent(event);
}

void QGMBaseButton::mousePressEvent(QMouseEvent *event)
{
    // The signal goes out before the base class handles the press, so its listeners run ahead of
    // those of pressed().
    if (handleMousePress(event))
        emit mouseDown(event, pressOffsetX());
    QAbstractButton::mousePressEvent(event);
}

void QGMBaseButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Likewise, mouseRelease reaches its listeners before clicked(), which the base class emits
    // while handling the release.
    if (handleMouseRelease(event))
        emit mouseRelease(event, pressOffsetX());
    QAbstractButton::mouseReleaseEvent(event);
}

void QGMBaseButton::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    // Moves are reported only while the mix-in counts the button as pressed, so plain hovering
    // emits nothing.
    if (isPressed())
        emit mouseMove(event, pressOffsetX());
}

void QGMBaseButton::keyReleaseEvent(QKeyEvent *event)
{
    // The space bar never clicks a skinned button.
    if (event->key() == Qt::Key_Space)
        return;
    QAbstractButton::keyReleaseEvent(event);
}

void QGMBaseButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    focusInHook(event);
}

void QGMBaseButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    focusOutHook(event);
}

void QGMBaseButton::enterEvent(QEvent *event)
{
    handleEnter(event);
    emit mouseEnter(event);
    QWidget::enterEvent(event);
    // Set anew on each entry, so it replaces a cursor chosen for the button earlier.
    if (arrowCursorOnEnter())
        setCursor(Qt::ArrowCursor);
}

void QGMBaseButton::leaveEvent(QEvent *event)
{
    handleLeave(event);
    emit mouseLeave(event);
    QWidget::leaveEvent(event);
}

void QGMBaseButton::paintEvent(QPaintEvent *event)
{
    if (hasStateImage())
        paintButton(event);
    else
        QPushButton::paintEvent(event);
}

void QGMBaseButton::changeEvent(QEvent *event)
{
    handleChange(event);
    QAbstractButton::changeEvent(event);
}

QGMTMDataButton::QGMTMDataButton(QWidget *parent)
    : QGMBaseButton(parent)
{
}
