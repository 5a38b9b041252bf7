#include "editor/QHelpWizardWgt.h"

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
    connect(page, SIGNAL(emitOnOperateBtn()), this, SLOT(OnOperateBtn()));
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
