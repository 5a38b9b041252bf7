#pragma once

// The recorder's modal "Preferences" dialog: the pages one below the other in a scrolling tab view, OK, Cancel,
// a close button and "Reset to Default". OK lets every page apply its state and saves the settings (after an
// optional warning about hot keys held by other programs); Cancel lets every page re-read the stored state;
// "Reset to Default" puts every page back to its defaults. Built for one opening and destroyed after exec.

#include "widgets/QGMWidget.h"

#include <QList>

class QBaseSettingWgt;
class QGMBaseButton;
class QGMTabScrollView;

class QSettingsDlg : public QGMDialog
{
    Q_OBJECT
public:
    explicit QSettingsDlg(QWidget *parent = nullptr);
    ~QSettingsDlg() override;

    void addPage(QBaseSettingWgt *page, bool flag = false);
    void finishPages();
    void showPage(const QString &title);
    QList<QBaseSettingWgt *> pages() const { return m_pages; }
    int currentPageIndex() const;

    void updateDrawLayout() override;

    QGMBaseButton *m_btnReset;
    QGMBaseButton *m_btnOK;
    QGMBaseButton *m_btnCancel;
    QGMBaseButton *m_btnClose;
    QGMTabScrollView *m_tabScrollView;
    QGMBaseButton *m_btnMin;
    QGMBaseButton *m_btnRestore;
    QGMBaseButton *m_btnMax;

public slots:
    void OnBtnOK();
    void OnBtnCancel();
    void OnBtnResetAll();

private:
    bool hotkeyWarningDue() const;

    QList<QBaseSettingWgt *> m_pages; // children of the tab view
};
