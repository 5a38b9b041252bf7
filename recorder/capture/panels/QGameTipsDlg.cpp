/*
 * Shows the game recording tips and stores the reminder choice as soon as the box is clicked,
 * without waiting for OK. setupUi creates the widgets with placeholder texts and places, the
 * constructor then gives them their style and wording, and updateDrawLayout sets their final
 * positions.
 */
#include "recorder/capture/panels/QGameTipsDlg.h"

#include "recorder/app/common/QGASender.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include <QLabel>
#include <QPainter>

QGameTipsDlg::QGameTipsDlg(QWidget *parent) : QGMDialog(parent)
{
    // Must come first, as the styling calls below use the widgets it creates.
    setupUi();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setBackgroundColor(QColor(24, 24, 24, 255));
    setFixedSize(410, 162);
    setResizeFlags(0);
    setWindowTitle(QString::fromLatin1(RecorderTitle));

    setLabelStyle(m_labTip, 0, 0, 14, tr("Game Recording Tips:"), true);
    setLabelStyle(m_labText, 0, 0, 11,
                  tr("1.Make sure the game process is started.\n"
                     "\n"
                     "2.When you hide or exit the game window, the program will automatically end\n"
                     "the recording. To avoid this, please make sure that the specified window is\n"
                     "not minimized or closed during recording."),
                  true);
    setColorButtonStyle(m_btnOK);
    m_btnOK->setText(tr("OK"));
    connect(m_btnOK, &QAbstractButton::clicked, this, &QDialog::accept);
    setCheckBoxStyle(m_chkRemind);
    m_chkRemind->setText(tr("Don't remind me"));
    m_chkRemind->adjustSize();
    // The box says the opposite of the setting: remindGameRecording false shows it checked.
    // setChecked does not emit clicked, so filling in the state writes nothing back.
    m_chkRemind->setChecked(!RecorderSettings::getInstance()->general->remindGameRecording);
    connect(m_chkRemind, &QAbstractButton::clicked, this, &QGameTipsDlg::OnDontRemind);
}

QGameTipsDlg::~QGameTipsDlg() = default;

void QGameTipsDlg::setupUi()
{
    setObjectName(QStringLiteral("QGameTipsDlg"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Dialog"));
    m_labTip = new QLabel(this);
    m_labTip->setObjectName(QStringLiteral("m_labTip"));
    m_labTip->setGeometry(60, 50, 54, 12);
    m_labTip->setText(QStringLiteral("TextLabel"));
    m_chkRemind = new QGMCheckBox(this);
    m_chkRemind->setObjectName(QStringLiteral("m_chkRemind"));
    m_chkRemind->setGeometry(40, 270, 71, 16);
    m_chkRemind->setText(QStringLiteral("CheckBox"));
    m_btnOK = new QGMBaseButton(this);
    m_btnOK->setObjectName(QStringLiteral("m_btnOK"));
    m_btnOK->setGeometry(310, 260, 75, 23);
    m_btnOK->setText(QStringLiteral("PushButton"));
    m_labText = new QLabel(this);
    m_labText->setObjectName(QStringLiteral("m_labText"));
    m_labText->setGeometry(60, 80, 54, 12);
    m_labText->setText(QStringLiteral("TextLabel"));
}

void QGameTipsDlg::OnDontRemind(bool checked)
{
    RecorderSettings::getInstance()->general->remindGameRecording = !checked;
    // Turning the reminder back on is stored but not reported.
    if (checked)
        QGASender::instance()->OnGameTipsDontShow();
}

void QGameTipsDlg::updateDrawLayout()
{
    QGMDialog::updateDrawLayout();
    // The resize in setupUi can ask for a layout before any widget exists. m_labText is created
    // last, so it stands for the other three as well.
    if (!m_labText)
        return;
    const int w = width(), h = height();
    m_labTip->move(20, 20);
    // QRect::bottom() is the last row inside, hence the + 1 before the gap of 10. A title 17 high
    // ends at row 36 and the text starts at 47.
    m_labText->move(20, m_labTip->geometry().bottom() + 1 + 10);
    // Box and button are centred in the bottom 50 pixels. At height 162, a box 16 high lands at
    // 112 + 17 = 129.
    m_chkRemind->move(20, h - 50 + (50 - m_chkRemind->height()) / 2);
    m_btnOK->move(w - m_btnOK->width() - 20, h - 50 + (50 - m_btnOK->height()) / 2);
}

void QGameTipsDlg::paintEvent(QPaintEvent *event)
{
    QGMDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(64, 64, 64));
    // A one-pixel outline reaches one pixel past the given size, so the last row and column need
    // the - 1.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}
