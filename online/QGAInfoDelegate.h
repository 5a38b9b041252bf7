#pragma once

#include <QObject>

// The editor's usage events: widgets connect to (or call) these slots; each turns a use into an event id and an
// optional label for QGMGAManager. Returns at once; nothing is sent from the GUI thread.
class QGAInfoDelegate : public QObject
{
    Q_OBJECT
public:
    static QGAInfoDelegate *instance();
    static void release();

public slots:
    void OnAddMedia(int type);
    void OnBtnRecover();
    void OnToolBtnSplit();
    void OnTLBtnSplit();
    void OnActSplit();
    void OnToolBtnSpeed(int bFreeze);
    void OnToolBtnReverse();
    void OnToolBtnKeyFraming();
    void OnToolBtnRecordAudio();
    void OnTLTrackHide();
    void OnTLTrackLock();
    void OnExport(int ret);
    void OnCharomaEnable(bool bEnable);
    void OnCharomaAuto(bool bAuto);
    void OnShortcut();
    void OnPreferSplit(bool ret);
    void OnGoProjectEnd(bool bEnd);
    void OnActDelRipple(bool bAct);
    void OnMainBtnMsg();
    void OnMsgShowChkBtn(bool bRet);
    void OnBtnPlayQuality();
    void OnToolBtnCorp();
    void OnCropType(int type);
    void OnSplitGroupSelect(bool bKeep);

private:
    QGAInfoDelegate() = default;
    static void send(int id, const QString &label = QString());
};
