#pragma once

// The editor's modal Preferences dialog: the page tabs in a column on the left, the pages in one scrolling area,
// "Reset All to Default", Cancel and OK below. Pages write only on OK; Reset All only fills their controls. Built
// for one opening; the pages die with it.

#include "editor/common/QGMStandardDialog.h"

#include <QList>

class QBasePreferWgt;
class QGMBaseButton;
class QGMTabScrollView;

class QPreferencesDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QPreferencesDlg(QWidget *parent = nullptr);
    ~QPreferencesDlg() override;

    // The next tab; pages other than QBasePreferWgt and null are ignored.
    void addPage(QWidget *page);
    // Once, after the last page: lays the pages out and selects the first.
    void showFirstPage();

    QList<QBasePreferWgt *> pages() const { return m_pages; }
    QGMTabScrollView *pageView() const { return m_pageView; }
    QGMBaseButton *resetAllButton() const { return m_btnResetAll; }

    void updateDrawLayout() override;

    QGMBaseButton *m_btnCancel;
    QGMBaseButton *m_btnOk;

public slots:
    void OnBtnOk();
    void OnReset();
    // Shows the open dialog in the language of a translation file, without installing it for good; false when
    // there is no file at the path.
    bool setLanguge(const QString &path);

private:
    void retranslate();

    QGMBaseButton *m_btnResetAll;
    QGMTabScrollView *m_pageView;
    QList<QBasePreferWgt *> m_pages;
};
