#pragma once

// The guide's pages above a row of tabs, one tab per page: a page's button moves on to the next page (the
// last one finishes), a tab jumps to its page.

#include "widgets/QGMWidget.h"

class QBaseTagControlWgt;
class QHelpWizardWgt;

// The steps of the first-run guide, in their order.
enum HelpWizardPage {
    HelpImportPage = 0,
    HelpLibraryPage = 1,
    HelpTimelinePage = 2,
    HelpPreviewPage = 3,
    HelpExportPage = 4,
};

class QGMWizardToolWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMWizardToolWgt(QWidget *parent = nullptr);
    ~QGMWizardToolWgt() override;

    // A null page is ignored.
    void addPage(QWidget *page);
    int currentIndex() const;
    QHelpWizardWgt *wizard() const { return m_wizard; }
    QBaseTagControlWgt *tagControl() const { return m_tags; }

    void updateDrawLayout() override;

signals:
    void emitPageIndexChange(int index);
    void emitPageFinish();

public slots:
    void OnClickNext();
    // Shows the page and checks its tab; announces the change unless the page already shows.
    void showPageIndex(int index);

private:
    QHelpWizardWgt *m_wizard = nullptr;
    QBaseTagControlWgt *m_tags = nullptr;
};
