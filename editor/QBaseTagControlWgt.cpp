/*
 * Keeps a row of tab buttons of which at most m_visibleCount show at once, starting at
 * m_firstVisible. Adding a tab or pressing an arrow changes m_firstVisible and then calls
 * updateVisibility(), which brings it into range and hides the tabs and arrows that are not
 * needed. The current tab is tracked separately in m_current, and the code that changes it
 * unchecks the old button before checking the new one. Only a user's click on another tab emits
 * ClickIndex.
 */
#include "editor/QBaseTagControlWgt.h"

#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QHBoxLayout>

QBaseTagControlWgt::QBaseTagControlWgt(QWidget *parent)
    : QGMWidget(parent)
{
    setBackgroundColor(QColor(0, 0, 0, 0));
    m_outerLayout = new QHBoxLayout(this);
    m_innerLayout = new QHBoxLayout;
    m_innerLayout->setSpacing(0);
    m_innerLayout->setContentsMargins(0, 0, 0, 0);
    m_outerLayout->addLayout(m_innerLayout);
    // Ten tabs and the two arrows side by side.
    resize(12 * m_buttonWidth + 11 * m_spacing + 6, m_buttonHeight);
    m_previous = new QGMBaseButton(this);
    m_next = new QGMBaseButton(this);
    connect(m_previous, &QGMBaseButton::clicked, this, &QBaseTagControlWgt::OnPreviousBtn);
    connect(m_next, &QGMBaseButton::clicked, this, &QBaseTagControlWgt::OnNextBtn);
    updateVisibility();
    m_innerLayout->setSpacing(m_spacing);
    // The side margins keep the tabs clear of the arrows: the width is 12 * 19 + 11 * 5 + 6 = 289,
    // and 289 - 54 = 235 is just ten 19-px tabs with nine 5-px gaps.
    m_outerLayout->setContentsMargins(27, 0, 27, 0);
}

QBaseTagControlWgt::~QBaseTagControlWgt() = default;

void QBaseTagControlWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    m_previous->move(0, 0);
    m_next->move(width() - m_next->width(), 0);
}

void QBaseTagControlWgt::addTab(bool current)
{
    auto *tab = new QGMBaseButton(this);
    tab->setCheckable(true);
    tab->setStateImageFile(appFilePath(QStringLiteral("/image/HelpWizard/btn_tab.png")), 0);
    // Pins the tab at its present size so that the layout cannot stretch it.
    tab->setFixedSize(tab->size());
    if (current) {
        if (m_current)
            m_current->setChecked(false);
        m_current = tab;
        tab->setChecked(true);
    }
    connect(tab, &QGMBaseButton::clicked, this, &QBaseTagControlWgt::OnClickBtn);
    m_innerLayout->addWidget(tab);
    m_tabs.append(tab);
    showLastItem();
}

void QBaseTagControlWgt::showLastItem()
{
    m_firstVisible = qMax(0, m_tabs.size() - m_visibleCount);
    updateVisibility();
}

void QBaseTagControlWgt::updateVisibility()
{
    const int count = m_tabs.size();
    if (count < m_visibleCount)
        m_firstVisible = 0;
    if (m_firstVisible + m_visibleCount > count)
        m_firstVisible = count - m_visibleCount;
    // Must come after the upper limit, which goes negative for a short row: 4 tabs give 4 - 10 =
    // -6, raised here to 0. With 13 tabs the last start is 3, where the next arrow disappears.
    m_firstVisible = qMax(0, m_firstVisible);
    for (int i = 0; i < count; ++i)
        m_tabs.at(i)->setHidden(i < m_firstVisible || i >= m_firstVisible + m_visibleCount);
    m_previous->setHidden(m_firstVisible == 0);
    m_next->setHidden(m_firstVisible + m_visibleCount >= count);
}

void QBaseTagControlWgt::OnPreviousBtn()
{
    m_firstVisible = m_tabs.size() < m_visibleCount ? 0 : qMax(0, m_firstVisible - 1);
    updateVisibility();
}

void QBaseTagControlWgt::OnNextBtn()
{
    // May step past the end; updateVisibility() pulls the value back.
    m_firstVisible = m_tabs.size() < m_visibleCount ? 0 : m_firstVisible + 1;
    updateVisibility();
}

void QBaseTagControlWgt::OnClickBtn()
{
    auto *tab = qobject_cast<QGMBaseButton *>(sender());
    if (!tab)
        return;
    if (tab == m_current) {
        // A checkable button unchecks itself on a click; the current tab stays checked.
        tab->setChecked(true);
        return;
    }
    if (m_current)
        m_current->setChecked(false);
    tab->setChecked(true);
    m_current = tab;
    // Sent last, so a listener that asks for currentIndex() already gets the new tab.
    emit ClickIndex(m_tabs.indexOf(tab));
}

void QBaseTagControlWgt::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    if (m_current)
        m_current->setChecked(false);
    // The visible range is left as it is; only the checked tab changes.
    m_current = m_tabs.at(index);
    m_current->setChecked(true);
}
