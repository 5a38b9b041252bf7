/*
 * Gives control bars their default behaviour: optional state slots do nothing, and finished play
 * is answered with a stop command.
 */
#include "player/QBasePlayControl.h"

QBasePlayControl::QBasePlayControl(QWidget *parent)
    : QWidget(parent)
{
}

void QBasePlayControl::setPlayRendererVolumeSlider(uint)
{
}

void QBasePlayControl::playFinished()
{
    emit emitStop();
}

void QBasePlayControl::setFrameBtnEnable(bool)
{
}

void QBasePlayControl::setPlayerOpenStart()
{
}

void QBasePlayControl::setPlayerOpenFinish()
{
}
