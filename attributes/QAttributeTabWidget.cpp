/*
 * Shows a strip of page buttons in a scroll area, each button tied to one attribute page. Toggling
 * a button sets the visibility of its page directly, without going through the strip. The strip
 * itself only hosts the buttons and draws its background and bottom line.
 */
#include "attributes/QAttributeTabWidget.h"

#include "attributes/QBaseAttributeSetWgt.h"
#include "editor/common/EditorSkins.h"
#include "ui_QAttributeTabWidget.h"
#include "widgets/QGMScrollBar.h"

#include <QPainter>

QAttibuteTabButton::QAttibuteTabButton(QBaseAttributeSetWgt *page, QWidget *parent)
    : QGMBaseButton(parent)
    , m_page(page)
{
    setCheckable(true);
    setChecked(false);
    setMinimumWidth(50);
    if (m_page)
        setText(m_page->title());
    // Connected after the initial unchecked state is set, so building a button leaves the page's
    // visibility alone until the first toggle.
    connect(this, &QAttibuteTabButton::toggled, this, [this](bool checked) {
        if (m_page)
            m_page->setVisible(checked);
    });
}

QAB::attributeType QAttibuteTabButton::attributeType() const
{
    return m_page ? QAB::attributeType(m_page->attributeType()) : QAB::NoAttribute;
}

void QAttibuteTabButton::refreshText()
{
    const QString title = m_page ? m_page->title() : QString();
    setText(title);
    setToolTip(title);
}

QAttributeTabWidget::QAttributeTabWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::QAttributeTabWidget)
{
    ui->setupUi(this);
    QPalette pal = ui->m_content->palette();
    pal.setColor(QPalette::Window, QColor(40, 40, 40));
    ui->m_content->setPalette(pal);
    // Without this a plain child widget would not paint the palette colour set above.
    ui->m_content->setAutoFillBackground(true);

    auto *bar = new QGMScrollBar(Qt::Horizontal, ui->m_scrollArea);
    initScrollBarStyle(bar);
    bar->setFixedHeight(5);
    // The scroll area takes ownership of the bar and deletes the one it replaces.
    ui->m_scrollArea->setHorizontalScrollBar(bar);
}

QAttributeTabWidget::~QAttributeTabWidget()
{
    delete ui;
}

void QAttributeTabWidget::addButton(QGMBaseButton *button)
{
    if (!button)
        return;
    button->setParent(ui->m_content);
    ui->m_buttonLayout->addWidget(button);
}

void QAttributeTabWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}
