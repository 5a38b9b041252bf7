/*
 * Maps the recorder's actions to numbered analytics events through one shared object, which is
 * created on first use; only the game event carries a label.
 */
#include "recorder/app/common/QGASender.h"

#include "online/QGMGAManager.h"

namespace {
QGASender *g_sender = nullptr;
}

QGASender *QGASender::instance()
{
    if (!g_sender)
        g_sender = new QGASender;
    return g_sender;
}

// Pointers obtained from instance() are invalid after this, while a later instance() makes a new
// object. Calling it twice is harmless, as deleting null does nothing.
void QGASender::releaseInstance()
{
    delete g_sender;
    g_sender = nullptr;
}

void QGASender::send(int event, const QString &label)
{
    QGMGAManager::instance()->sendEvent(event, label);
}

void QGASender::OnScreenRecord() { send(1); }
void QGASender::OnSoundRecord() { send(2); }
void QGASender::OnCameraRecord() { send(3); }
void QGASender::OnWindowRecord() { send(4); }
void QGASender::OnGameRecord() { send(5); }
// The numbers are keys of the event list, so the jump from 5 to 15 must stay; renumbering would
// report another event or none.
void QGASender::OnRecordAreaFullScreen() { send(15); }
void QGASender::OnRecordAreaSelect() { send(16); }
void QGASender::OnScreenModeCameraAlign() { send(17); }
void QGASender::OnScreenModeCameraSetting() { send(18); }
void QGASender::OnCameraModeCameraSetting() { send(19); }
void QGASender::OnCameraModeBtnRecord() { send(20); }
void QGASender::OnCameraModeMax() { send(21); }
void QGASender::OnCameraModeMin() { send(22); }
void QGASender::OnCameraModeMaxBtnRecord() { send(23); }
void QGASender::OnGameTipsDontShow() { send(24); }
void QGASender::OnGameInfo(const QString &game) { send(25, game); }
