/*
 * Gives dialogs a common frame: an OK and a Cancel button in a band along the bottom, an optional
 * close button in the title, and a time field in the shared style. A derived dialog adds its own
 * children and calls this updateDrawLayout before placing them.
 */
#include "workarea/QGMStandardDlg.h"

#include "editor/common/EditorSkins.h"
#include "player/QTLPlayTimeEdit.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QKeyEvent>

// Centres a button in a band 50 high that begins 58 above the bottom edge and so ends 8 above it.
// In a dialog 211 high, a button 25 high gets y = 211 + 12 - 58 = 165. A null button is skipped.
void placeInButtonBand(QWidget *button, int x, int dialogHeight)
{
    if (button)
        button->move(x, dialogHeight + (50 - button->height()) / 2 - 58);
}

QGMStandardDlg::QGMStandardDlg(QWidget *parent) : QGMDialogEx(parent)
{
    initDialogBg1Style(this);
    m_okButton = new QGMBaseButton(this);
    m_cancelButton = new QGMBaseButton(this);
    for (QGMBaseButton *button : {m_okButton, m_cancelButton}) {
        initCommonButtonStyle(button, 80, 25);
        // A focused push button in a dialog would take Return for itself.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_okButton->setText(tr("OK"));
    m_cancelButton->setText(tr("Cancel"));
    connect(m_cancelButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_okButton, &QAbstractButton::clicked, this, &QDialog::accept);
    // The dialog itself takes the focus, so keys reach keyPressEvent and not one of the buttons.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
}

QGMStandardDlg::~QGMStandardDlg() = default;

void QGMStandardDlg::addTitleCloseButton()
{
    // Has to come before the connect, which needs the button that closeButton() returns.
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    connect(closeButton(), &QAbstractButton::clicked, this, &QWidget::close);
}

void QGMStandardDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    // In a dialog 396 wide with buttons 80 wide, Cancel starts at 288 and OK at 192.
    const int x = width() - m_cancelButton->width() - 28;
    placeInButtonBand(m_cancelButton, x, height());
    placeInButtonBand(m_okButton, x - 16 - m_okButton->width(), height());
}

void QGMStandardDlg::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter stop here, so neither confirms the dialog; other keys keep the base
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QGMDialogEx::keyPressEvent(event);
}

QTLPlayTimeEdit *QGMStandardDlg::createTimeEdit(QWidget *parent)
{
    auto *edit = new QTLPlayTimeEdit(parent);
    initTahomaFont(edit, 12);
    initTextColor(edit, QPalette::WindowText, EditorSkin::text);
    initTextColor(edit, QPalette::Text, EditorSkin::text);
    // Read after the two colour calls, so writing the palette back keeps what they set and changes
    // the disabled text alone.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, EditorSkin::disabledText);
    edit->setPalette(palette);
    edit->setSpacing(3);
    edit->applyStyleToFields();
    edit->setBackgroundImageFile(appFilePath(QStringLiteral("/image/common/edit.png")), true);
    edit->fitSize();
    return edit;
}
