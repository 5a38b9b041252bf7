/*
 * Places a pair of step buttons inside a box and turns a held button into repeated steps. press
 * starts a timer on the owner, whose timerEvent has to pass the timer id to tick and act on the
 * sign returned; release stops it. The buttons are only pointed to, not owned.
 */
#include "widgets/QGMStepButtons.h"

#include <QObject>
#include <QWidget>

void QGMStepButtons::setButtons(QWidget *up, QWidget *down)
{
    upButton = up;
    downButton = down;
}

void QGMStepButtons::setMargins(int top, int right, int bottom)
{
    topMargin = static_cast<qint16>(top);
    rightMargin = static_cast<qint16>(right);
    bottomMargin = static_cast<qint16>(bottom);
}

void QGMStepButtons::layout(QWidget *box)
{
    if (!box || !upButton || !downButton)
        return;
    // The first complete layout fixes the left edge, so later width changes do not move it.
    if (buttonX == -1)
        buttonX = static_cast<qint16>(box->width() - upButton->width() - rightMargin);
    if (pinButtons) {
        upButton->move(buttonX, topMargin);
        downButton->move(buttonX, box->height() - downButton->height() - bottomMargin);
        return;
    }
    const int h = box->height() - topMargin - bottomMargin;
    upButton->setGeometry(QRect(QPoint(buttonX, topMargin),
                                QPoint(box->width() - 1 - rightMargin, topMargin + h / 2 - 1)));
    const int downTop = box->height() - upButton->height() - bottomMargin;
    const int downHeight = box->height() - upButton->height() - topMargin - bottomMargin;
    downButton->setGeometry(buttonX, downTop, upButton->width(), downHeight);
}

void QGMStepButtons::press(QObject *owner, QObject *sender)
{
    if (!owner || !upButton)
        return;
    // A second press without a release would otherwise leave the earlier timer running.
    if (repeatTimer)
        owner->killTimer(repeatTimer);
    stepUp = sender == upButton;
    ticks = 0;
    repeatTimer = owner->startTimer(100, Qt::CoarseTimer);
}

void QGMStepButtons::release(QObject *owner)
{
    if (owner && repeatTimer)
        owner->killTimer(repeatTimer);
    repeatTimer = 0;
}

int QGMStepButtons::tick(int timerId)
{
    if (!repeatTimer || timerId != repeatTimer)
        return 0;
    // The count is read before it grows: values 0 to 5 give no step, so a short click gets no
    // extra step from the timer.
    const int step = ticks > 5 ? (stepUp ? 1 : -1) : 0;
    ++ticks;
    return step;
}
