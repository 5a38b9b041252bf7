// The strip of page buttons above the attribute pages, and its buttons.
#pragma once

#include "attributes/QAttributeTypes.h"
#include "widgets/QGMBaseButton.h"

#include <QWidget>

namespace Ui {
class QAttributeTabWidget;
}
class QBaseAttributeSetWgt;

// A checkable page button; checking it shows its page, unchecking hides it.
class QAttibuteTabButton : public QGMBaseButton
{
    Q_OBJECT
public:
    explicit QAttibuteTabButton(QBaseAttributeSetWgt *page, QWidget *parent = nullptr);

    QBaseAttributeSetWgt *page() const { return m_page; }
    // The page's type; 0 without a page.
    QAB::attributeType attributeType() const;
    // Text and tool tip from the page's title.
    void refreshText();

private:
    QBaseAttributeSetWgt *m_page; // not owned
};

class QAttributeTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QAttributeTabWidget(QWidget *parent = nullptr);
    ~QAttributeTabWidget() override;

    // Puts a button into the centred row.
    void addButton(QGMBaseButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::QAttributeTabWidget *ui;
};
