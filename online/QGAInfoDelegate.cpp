/*
 * Turns editor actions into numbered usage events and hands them to the QGMGAManager singleton.
 * The slots keep no state: they choose an id, some add a label such as 0 or 1, and send() passes
 * both on. The manager drops an id that its loaded event list lacks, so the numbers here must
 * match that list.
 */
#include "online/QGAInfoDelegate.h"

#include "online/QGMGAManager.h"

namespace {
QGAInfoDelegate *g_delegate = nullptr;

QString boolLabel(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

QGAInfoDelegate *QGAInfoDelegate::instance()
{
    if (!g_delegate)
        g_delegate = new QGAInfoDelegate;
    return g_delegate;
}

void QGAInfoDelegate::release()
{
    delete g_delegate;
    // Cleared so that a later instance() builds a new object instead of returning the deleted one.
    g_delegate = nullptr;
}

void QGAInfoDelegate::send(int id, const QString &label)
{
    QGMGAManager::instance()->sendEvent(id, label);
}

// Types 1 to 14 are event ids themselves. Another value, say 15, becomes -1 so that it is not
// counted as OnBtnRecover.
void QGAInfoDelegate::OnAddMedia(int type) { send(type >= 1 && type <= 14 ? type : -1); }
void QGAInfoDelegate::OnBtnRecover() { send(15); }
void QGAInfoDelegate::OnToolBtnSplit() { send(16); }
void QGAInfoDelegate::OnTLBtnSplit() { send(17); }
void QGAInfoDelegate::OnActSplit() { send(18); }
void QGAInfoDelegate::OnToolBtnSpeed(int bFreeze) { send(19, QString::number(bFreeze)); }
void QGAInfoDelegate::OnToolBtnReverse() { send(20); }
void QGAInfoDelegate::OnToolBtnKeyFraming() { send(21); }
void QGAInfoDelegate::OnToolBtnRecordAudio() { send(22); }
void QGAInfoDelegate::OnTLTrackHide() { send(23); }
void QGAInfoDelegate::OnTLTrackLock() { send(24); }
void QGAInfoDelegate::OnExport(int ret) { send(25, QString::number(ret)); }
void QGAInfoDelegate::OnCharomaEnable(bool bEnable) { send(26, boolLabel(bEnable)); }
void QGAInfoDelegate::OnCharomaAuto(bool bAuto) { send(27, boolLabel(bAuto)); }
void QGAInfoDelegate::OnShortcut() { send(28); }
void QGAInfoDelegate::OnPreferSplit(bool ret) { send(29, boolLabel(ret)); }
void QGAInfoDelegate::OnGoProjectEnd(bool bEnd) { send(30, boolLabel(bEnd)); }
void QGAInfoDelegate::OnActDelRipple(bool bAct) { send(bAct ? 35 : 36); }
void QGAInfoDelegate::OnMainBtnMsg() { send(38); }
void QGAInfoDelegate::OnMsgShowChkBtn(bool bRet) { send(39, boolLabel(bRet)); }
void QGAInfoDelegate::OnBtnPlayQuality() { send(40); }
void QGAInfoDelegate::OnToolBtnCorp() { send(44); }
// The type is passed on as the event id.
void QGAInfoDelegate::OnCropType(int type) { send(type); }
void QGAInfoDelegate::OnSplitGroupSelect(bool bKeep) { send(bKeep ? 53 : 52); }
