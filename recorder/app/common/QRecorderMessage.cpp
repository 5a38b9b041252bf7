/*
 * Builds the tray notice from a label, a tick box and an OK button. OK and the close button are
 * both connected to hide(), so the caller can still ask showAgain() about the box after the notice
 * has gone.
 */
#include "recorder/app/common/QRecorderMessage.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include <QLabel>

QRecorderMessage::QRecorderMessage(QWidget *parent)
    : QGMDialogEx(parent)
    , m_btnOk(new QGMBaseButton(this))
    , m_labMsg(new QLabel(this))
    , m_chkNote(new QGMCheckBox(this))
{
    setObjectName(QStringLiteral("QRecorderMessage"));
    resize(403, 148);
    // These positions are provisional; updateDrawLayout() places all three anew.
    m_btnOk->setGeometry(310, 120, 75, 23);
    m_labMsg->setGeometry(20, 30, 361, 31);
    m_chkNote->setGeometry(30, 100, 241, 30);

    setDialogBackground4(this);
    setTitleText(QLatin1String(RecorderTitle));
    setFixedSize(345, 150);

    initCloseButton(recorderResDir() + QStringLiteral("/image/btn_close.png"), true);
    connect(closeButton(), &QAbstractButton::clicked, this, &QWidget::hide);

    m_labMsg->setText(tr("The recording toolbar has been minimized to tray."));
    setTextColor(m_labMsg, QPalette::WindowText, Qt::white);
    setWidgetFont(m_labMsg, 12);
    // The label takes the size of its translated text in its current font, so text and font have
    // to be set first.
    m_labMsg->adjustSize();

    setCheckBoxStyle(m_chkNote);
    setWidgetFont(m_chkNote, 12);
    m_chkNote->setText(tr("Don't remind me"));
    m_chkNote->adjustToText();

    setColorButtonStyleSized(m_btnOk, 60, 24);
    m_btnOk->setText(tr("OK"));
    // Hiding a modal dialog ends its run.
    connect(m_btnOk, &QAbstractButton::clicked, this, &QWidget::hide);
}

bool QRecorderMessage::showAgain() const
{
    return !m_chkNote->isChecked();
}

void QRecorderMessage::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    m_labMsg->move(38, 58);
    m_btnOk->move(width() - m_btnOk->width() - 28, height() - m_btnOk->height() - 20);
    // Centred on the button's height, so the button has to be moved first; in the 150 px high
    // dialog a 24 px button starts at y 106.
    m_chkNote->move(28, m_btnOk->y() + (m_btnOk->height() - m_chkNote->height()) / 2);
}
