#pragma once

// A row of small tab buttons, one per page, with previous and next arrows when more tabs exist than fit.
// The current tab is checked; clicking another one announces its index.

#include "widgets/QGMWidget.h"

#include <QList>

class QGMBaseButton;
class QHBoxLayout;

class QBaseTagControlWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QBaseTagControlWgt(QWidget *parent = nullptr);
    ~QBaseTagControlWgt() override;

    // A new tab at the end, made current and checked when current is true; the row scrolls to the end.
    void addTab(bool current);
    // No signal; an index out of range is ignored.
    void setCurrentIndex(int index);
    int count() const { return m_tabs.size(); }
    int currentIndex() const { return m_tabs.indexOf(m_current); }
    int firstVisible() const { return m_firstVisible; }
    int visibleCount() const { return m_visibleCount; }
    QGMBaseButton *tab(int index) const { return m_tabs.value(index); }
    QGMBaseButton *previousButton() const { return m_previous; }
    QGMBaseButton *nextButton() const { return m_next; }

    void updateDrawLayout() override;

signals:
    void ClickIndex(int index);

public slots:
    void OnClickBtn();
    void OnPreviousBtn();
    void OnNextBtn();
    void showLastItem();

private:
    void updateVisibility();

    int m_visibleCount = 10;
    int m_buttonWidth = 19;
    int m_buttonHeight = 19;
    int m_spacing = 5;
    int m_firstVisible = 0;
    QGMBaseButton *m_previous = nullptr;
    QGMBaseButton *m_next = nullptr;
    QList<QGMBaseButton *> m_tabs;
    QGMBaseButton *m_current = nullptr;
    QHBoxLayout *m_outerLayout = nullptr;
    QHBoxLayout *m_innerLayout = nullptr;
};
