#pragma once

#include "editor/common/QGMStandardDialog.h"

class QGMAppShortcutManager;
class QGMBaseButton;
class QShortcutSetWgt;

// "Keyboard Shortcuts": the shortcut page with Reset All, Cancel and OK. Accepted only through OK; the caller
// applies and saves the edited pairs then.
class QkeyboardSettingDlg : public QGMStandardDialog
{
    Q_OBJECT
public:
    explicit QkeyboardSettingDlg(QWidget *parent = nullptr);
    ~QkeyboardSettingDlg() override;

    virtual void initWindow();
    void setShortcutManager(QGMAppShortcutManager *manager);

    QShortcutSetWgt *page() const { return m_page; }
    QGMBaseButton *okButton() const { return m_okButton; }
    QGMBaseButton *cancelButton() const { return m_cancelButton; }
    QGMBaseButton *resetAllButton() const { return m_resetAllButton; }

public slots:
    void OnBtnOk();
    void OnReset();

protected:
    void layoutContent() override;

private:
    void createChildren();

    QGMBaseButton *m_resetAllButton = nullptr;
    QGMBaseButton *m_cancelButton = nullptr;
    QGMBaseButton *m_okButton = nullptr;
    QShortcutSetWgt *m_page = nullptr;
};
