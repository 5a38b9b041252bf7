/*
 * Builds one checkable button per category entry and keeps exactly one chosen at a time once a
 * click has come in. Clicks by the user and calls to selectCategory() both end in OnTypeBtn(),
 * which moves the checked state and emits the mask.
 */
#include "export/dialogs/QFormatType.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"

#include "ui_QFormatType.h"

QFormatType::QFormatType(QWidget *parent) : QGMWidget(parent), ui(new Ui::QFormatType)
{
    ui->setupUi(this);
    setBackgroundColor(QColor(40, 40, 40));
}

QFormatType::~QFormatType()
{
    clearButtons();
    delete ui;
}

void QFormatType::clearButtons()
{
    // Dropped first, because the button it points to is about to be deleted.
    m_current = nullptr;
    const QList<QGMBaseButton *> old = m_buttons;
    m_buttons.clear();
    qDeleteAll(old);
}

void QFormatType::setCategories(const QList<FormatCategoryEntry> &entries)
{
    clearButtons();
    for (const FormatCategoryEntry &entry : entries) {
        auto *button = new QGMBaseButton(this);
        initTabButtonStyle(button);
        button->setCheckable(true);
        button->setFixedSize(70, 38);
        button->setText(entry.name);
        button->setButtonTag(entry.mask);
        m_buttons.append(button);
        connect(button, &QGMBaseButton::clicked, this, &QFormatType::OnTypeBtn);
        ui->m_btnHLayout->addWidget(button);
    }
}

void QFormatType::showKinds(int bits)
{
    // A button tagged 0x40000001 shows for bits 0x40000000 and hides for 0x2. Only visibility
    // changes; the current button stays current even when hidden.
    for (QGMBaseButton *button : qAsConst(m_buttons))
        button->setVisible((button->buttonTag() & bits) != 0);
}

void QFormatType::selectCategory(int mask)
{
    for (QGMBaseButton *button : qAsConst(m_buttons))
        if (button->buttonTag() == mask) {
            // Clicking, rather than setting m_current, lets OnTypeBtn() update the old button and
            // emit the change.
            button->click();
            return;
        }
}

void QFormatType::OnTypeBtn()
{
    auto *button = qobject_cast<QGMBaseButton *>(sender());
    if (!button || !m_buttons.contains(button))
        return;
    // The click has already toggled the checkable button, so its check is restored, and no change
    // is emitted.
    if (button == m_current) {
        button->setChecked(true);
        return;
    }
    if (m_current) {
        m_current->setChecked(false);
        m_current->setEnabled(true);
    }
    m_current = button;
    button->setChecked(true);
    button->setEnabled(false);
    emit emitTypeChange(button->buttonTag());
}
