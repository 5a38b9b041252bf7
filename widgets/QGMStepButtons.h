#pragma once

// Step-up and step-down buttons of the image-drawn spin boxes and date-time
// edit. The owner creates the two buttons as its children, hands them over
// with setButtons and connects clicked() to stepUp()/stepDown(), pressed() to
// its pressBtn() and released() to its releseBtn(). Holding a button repeats
// the step every 100 ms from the seventh tick on.

#include <QtGlobal>

class QObject;
class QWidget;

struct QGMStepButtons
{
    QWidget *upButton = nullptr;
    QWidget *downButton = nullptr;
    qint16 buttonX = -1; // -1: computed once on the first layout
    qint16 topMargin = 0;
    qint16 rightMargin = 0;
    qint16 bottomMargin = 0;
    bool pinButtons = true;
    int repeatTimer = 0;
    bool stepUp = true;
    int ticks = 0;

    void setButtons(QWidget *up, QWidget *down);
    void setMargins(int top, int right, int bottom);
    void layout(QWidget *box);
    // Starts the repeat timer on the owner when `sender` is one of the buttons.
    void press(QObject *owner, QObject *sender);
    void release(QObject *owner);
    // For a tick of the repeat timer: +1 step up, -1 step down, 0 nothing yet (or not our timer).
    int tick(int timerId);
};
