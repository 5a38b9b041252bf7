/*
 * Adds a check box to the message box and mirrors its state into a bool of the caller's, first
 * when the flag is handed over and then on each click.
 */
#include "recorder/app/common/QAskTipDlg.h"

#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QGMCheckBox.h"

QAskTipDlg::QAskTipDlg(QWidget *parent)
    : QGMMessageBox(parent)
    , m_chkDontAsk(new QGMCheckBox(this))
{
    setCheckBoxStyle(m_chkDontAsk);
    m_chkDontAsk->setText(tr("Don't remind me"));
    m_chkDontAsk->adjustToText();
    connect(m_chkDontAsk, &QAbstractButton::clicked, this, &QAskTipDlg::OnDontAskAgain);
}

QAskTipDlg::~QAskTipDlg()
{
    delete m_chkDontAsk;
}

void QAskTipDlg::setCheckText(const QString &text)
{
    m_chkDontAsk->setText(text);
    m_chkDontAsk->adjustToText();
    updateDrawLayout();
}

bool QAskTipDlg::setDontAskFlag(bool *flag)
{
    // Only the pointer is kept, so the flag must outlive the dialog's clicks; passing null ends
    // the writing.
    m_dontAskFlag = flag;
    const bool checked = m_chkDontAsk->isChecked();
    if (flag)
        *flag = checked;
    return checked;
}

void QAskTipDlg::OnDontAskAgain(bool checked)
{
    if (m_dontAskFlag)
        *m_dontAskFlag = checked;
}

void QAskTipDlg::updateDrawLayout()
{
    QGMMessageBox::updateDrawLayout();
    if (!m_chkDontAsk)
        return;
    // Into the 50 px band just above the bottom margin, left of the buttons.
    const QGMMessageBoxResource r = resource();
    // With a height of 200, a bottom margin of 10 and a 20 px box, y is 200 - 10 - 50 + 15 = 155.
    m_chkDontAsk->move(r.marginLeft + 20, height() - r.marginBottom - 50 + (50 - m_chkDontAsk->height()) / 2);
}
