#include "editor/QHelpWizardWgt.h"

#include "editor/QBaseHelpPage.h"

QHelpWizardWgt::QHelpWizardWgt(QWidget *parent)
    : QGMWidget(parent)
{
}

QHelpWizardWgt::~QHelpWizardWgt() = default;

int QHelpWizardWgt::addPage(QWidget *page)
{
    if (!page)
        return -1;
    page->setParent(this);
    page->hide();
    m_pages.append(page);
    // A guide page's own button steps the guide on; other widgets have none.
    if (auto *guidePage = qobject_cast<QBaseHelpPage *>(page))
        connect(guidePage, &QBaseHelpPage::emitOnOperateBtn, this, &QHelpWizardWgt::OnOperateBtn);
    updateDrawLayout();
    return m_pages.size() - 1;
}

int QHelpWizardWgt::currentIndex() const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (!m_pages.at(i)->isHidden())
            return i;
    return -1;
}

void QHelpWizardWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    for (QWidget *page : m_pages)
        page->setGeometry(rect());
}

void QHelpWizardWgt::showHelpIndex(int index)
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setVisible(i == index);
}

void QHelpWizardWgt::OnOperateBtn()
{
    // Only a page's button moves the guide on, never a direct call.
    if (sender())
        emit emitOperateNext();
}
