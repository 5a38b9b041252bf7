/*
 * Builds the close prompt, offering minimise or exit, and keeps its two radio buttons mutually
 * exclusive. The constructor preselects one button from the CLOSE_ITEM setting; a click then
 * passes through OnClickRadio. OK ends the dialog as accepted, while the title bar button and
 * Cancel go through close(). The answers are read straight from the widgets, with no copy kept in
 * the dialog.
 */
#include "editor/QShowCloseDlg.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/SettingsStore.h"
#include "widgets/QGMHelpers.h"

QShowCloseDlg::QShowCloseDlg(QWidget *parent) : QGMDialogEx(parent)
{
    setupUi(this);
    initDialogBg2Style(this);
    setTitleText(QStringLiteral("Quorvel Cutbench"));
    setFixedSize(315, 170);

    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    initCommonButtonStyle(m_btnOk, 60, 25);
    initCommonButtonStyle(m_btnCancel, 60, 25);
    for (QGMRadioButton *radio : {m_radioMin, m_radioClose}) {
        initRadioButtonStyle(radio);
        initTahomaFont(radio, 11);
    }
    initCheckBoxStyle(m_chkNote);
    initTahomaFont(m_chkNote, 11);
    m_chkNote->setText(tr("Don't show this message again"));
    m_chkNote->setToolTip(tr("Don't show this message again"));
    m_radioMin->move(50, 55);
    m_radioClose->move(50, 80);
    m_radioMin->setText(tr("Minimize to Tray"));
    m_radioClose->setText(tr("Exit"));
    m_btnOk->setText(tr("OK"));
    m_btnCancel->setText(tr("Cancel"));
    m_btnCancel->move(215, 125);
    m_btnCancel->hide();

    // With no stored value the default "Y" is used. Both buttons take their state from this one
    // flag, so one starts checked and the other unchecked.
    const bool exit = isSettingOn(readSetting(QStringLiteral("CLOSE_ITEM"), QStringLiteral("bIsCloseDlg"),
                                              QStringLiteral("Y")));
    m_radioClose->setChecked(exit);
    m_radioMin->setChecked(!exit);

    connect(closeButton(), &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_btnOk, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_radioMin, &QAbstractButton::clicked, this, &QShowCloseDlg::OnClickRadio);
    connect(m_radioClose, &QAbstractButton::clicked, this, &QShowCloseDlg::OnClickRadio);
}

QShowCloseDlg::~QShowCloseDlg() = default;

bool QShowCloseDlg::dontShowAgain() const { return m_chkNote->checkState() == Qt::Checked; }

bool QShowCloseDlg::exitChosen() const { return m_radioClose->isChecked(); }

void QShowCloseDlg::OnClickRadio()
{
    auto *clicked = qobject_cast<QGMRadioButton *>(sender());
    if (!clicked)
        return;
    QGMRadioButton *other = clicked == m_radioMin ? m_radioClose : m_radioMin;
    // Checking the clicked button again matters when it was already chosen: the click must not
    // leave both buttons off.
    clicked->setChecked(true);
    other->setChecked(false);
}

void QShowCloseDlg::paintEvent(QPaintEvent *event)
{
    QGMDialogEx::paintEvent(event);
    // OK sits on the check box's line, at the right.
    m_chkNote->move(35, 115);
    // Centres OK on the check box: with a box 15 high and a button 25 high, y is 115 + (15 - 25) /
    // 2 = 110.
    m_btnOk->move(215, m_chkNote->y() + (m_chkNote->height() - m_btnOk->height()) / 2);
}
