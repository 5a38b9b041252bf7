/*
 * Builds a row of category tabs from a list of names and keeps one of them current. A click, by
 * the user or through selectCategory, ends in OnTypeBtn, which moves the checked and disabled
 * state to the new tab and announces its text. setCategories throws the old tabs away and leaves
 * no current tab, so one has to be selected afterwards.
 */
#include "recorder/history/QFormatType.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QGMBaseButton.h"

#include "ui_QFormatType.h"

namespace recorder {

namespace {

const char *const AudioCategory = "General Audio";

QString tabImage(int position, int count)
{
    // Tested first, so a single tab gets the left image.
    if (position == 0)
        return QStringLiteral("/image/SettingDlg/btn_tab_left.png");
    if (position == count - 1)
        return QStringLiteral("/image/SettingDlg/btn_tab_right.png");
    return QStringLiteral("/image/SettingDlg/btn_tab_middle.png");
}

} // namespace

QFormatType::QFormatType(QWidget *parent)
    : QGMWidget(parent)
    , ui(new Ui::QFormatType)
{
    ui->setupUi(this);
}

QFormatType::~QFormatType()
{
    delete ui;
}

int QFormatType::setCategories(const QStringList &names)
{
    // Cleared before the buttons are deleted, so that OnTypeBtn cannot touch a deleted tab later.
    m_current = nullptr;
    const QList<QGMBaseButton *> old = m_buttons;
    m_buttons.clear();
    qDeleteAll(old);
    // Spacing items of the previous tabs go with them.
    while (QLayoutItem *item = ui->m_btnHLayout->takeAt(0))
        delete item;

    for (int i = 0; i < names.size(); ++i) {
        auto *button = new QGMBaseButton(this);
        button->setStateImageFile(recorderResDir() + tabImage(i, names.size()), 1);
        button->setTextColors(Qt::white, Qt::white, QColor(24, 24, 24), QColor(119, 115, 115));
        button->setCheckable(true);
        setWidgetFont(button, 12);
        button->setFixedSize(95, 25);
        button->setText(names.at(i));
        m_buttons.append(button);
        connect(button, &QGMBaseButton::clicked, this, &QFormatType::OnTypeBtn);
        ui->m_btnHLayout->addWidget(button);
        if (i != names.size() - 1)
            ui->m_btnHLayout->addSpacing(1);
    }
    return names.size();
}

void QFormatType::OnTypeBtn()
{
    auto *button = qobject_cast<QGMBaseButton *>(sender());
    if (!button || button == m_current)
        return;
    if (m_current) {
        m_current->setChecked(false);
        m_current->setEnabled(true);
    }
    // Updated before the signal, so that connected slots already see the new tab in
    // currentButton().
    m_current = button;
    button->setChecked(true);
    button->setEnabled(false);
    emit emitTypeChange(button->text());
}

void QFormatType::showCategoriesFor(bool video)
{
    for (QGMBaseButton *button : qAsConst(m_buttons)) {
        const bool audio = button->text() == QLatin1String(AudioCategory);
        button->setHidden(video ? audio : !audio);
    }
}

void QFormatType::selectCategory(const QString &name)
{
    // Copied: a click may run code that changes the tabs.
    const QList<QGMBaseButton *> buttons = m_buttons;
    // click() does nothing on a disabled button, so naming the current tab again announces
    // nothing.
    for (QGMBaseButton *button : buttons)
        if (button->text() == name)
            button->click();
}

} // namespace recorder
