/*
 * Keeps the guide's page stack and its tab row in step. Tab clicks and the next button both go
 * through showPageIndex, which changes page and tab together before announcing the new index.
 */
#include "editor/QGMWizardToolWgt.h"

#include "editor/QBaseTagControlWgt.h"
#include "editor/QHelpWizardWgt.h"

QGMWizardToolWgt::QGMWizardToolWgt(QWidget *parent)
    : QGMWidget(parent)
{
    m_wizard = new QHelpWizardWgt(this);
    m_wizard->setBackgroundColor(QColor(0, 0, 0, 0));
    m_wizard->show();
    connect(m_wizard, &QHelpWizardWgt::emitOperateNext, this, &QGMWizardToolWgt::OnClickNext);
    m_tags = new QBaseTagControlWgt(this);
    m_tags->show();
    connect(m_tags, &QBaseTagControlWgt::ClickIndex, this, &QGMWizardToolWgt::showPageIndex);
}

QGMWizardToolWgt::~QGMWizardToolWgt() = default;

void QGMWizardToolWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const int tagHeight = 30;
    m_tags->setGeometry(0, height() - tagHeight, width(), tagHeight);
    m_wizard->setGeometry(0, 0, width(), height() - tagHeight);
}

void QGMWizardToolWgt::addPage(QWidget *page)
{
    if (!page)
        return;
    // Page and tab are added as a pair, so a page's index is also its tab's index.
    m_wizard->addPage(page);
    m_tags->addTab(false);
}

int QGMWizardToolWgt::currentIndex() const { return m_wizard->currentIndex(); }

void QGMWizardToolWgt::showPageIndex(int index)
{
    if (index == m_wizard->currentIndex())
        return;
    m_wizard->showHelpIndex(index);
    m_tags->setCurrentIndex(index);
    emit emitPageIndexChange(index);
}

void QGMWizardToolWgt::OnClickNext()
{
    // With five tabs, page 3 leads to 4, and page 4 gives 5, which finishes. With no page showing,
    // currentIndex is -1 and page 0 comes next.
    const int next = m_wizard->currentIndex() + 1;
    if (next >= m_tags->count())
        emit emitPageFinish();
    else
        showPageIndex(next);
}
