#pragma once

// The guide's pages stacked on one another; one of them shows at a time.

#include "widgets/QGMWidget.h"

#include <QList>

class QHelpWizardWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QHelpWizardWgt(QWidget *parent = nullptr);
    ~QHelpWizardWgt() override;

    // Takes the page (hidden until shown); returns its index, -1 for a null page.
    int addPage(QWidget *page);
    // The first page not hidden, or -1.
    int currentIndex() const;
    int count() const { return m_pages.size(); }
    QWidget *page(int index) const { return m_pages.value(index); }

    void updateDrawLayout() override;

signals:
    void emitOperateNext();

public slots:
    // An index out of range hides every page.
    void showHelpIndex(int index);
    void OnOperateBtn();

private:
    QList<QWidget *> m_pages;
};
