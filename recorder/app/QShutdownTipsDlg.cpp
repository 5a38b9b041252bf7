/*
 * Counts down inside a message box and ends it with result 1 when the time runs out.
 * startCountDown takes over the buttons present at that moment, so they must be added before it is
 * called. Timeout, buttons and close button each stop the timer and put the count back to its
 * start value. The two auto-stop widgets only refresh the stop time held in the settings.
 */
#include "recorder/app/QShutdownTipsDlg.h"

#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QDateTime>
#include <QTimer>

QShutdownTipsDlg::QShutdownTipsDlg(QWidget *parent) : QGMMessageBox(parent)
{
    m_textFormat = tr("Computer will shut down after %1 seconds.");
    m_tickTimer = new QTimer(this);
    connect(m_tickTimer, &QTimer::timeout, this, &QShutdownTipsDlg::OnCountDown);
    showSeconds(m_secondsLeft);
    // The base's buttons and close button call its own slots; these versions stop the count first.
    QObject::disconnect(closeButton(), nullptr, this, nullptr);
    connect(closeButton(), &QAbstractButton::clicked, this, &QShutdownTipsDlg::OnBtnClose);
}

QShutdownTipsDlg::~QShutdownTipsDlg() = default;

void QShutdownTipsDlg::setSleep(bool sleep)
{
    m_textFormat = sleep ? tr("Computer will sleep after %1 seconds.") : tr("Computer will shut down after %1 seconds.");
    showSeconds(m_secondsLeft);
}

void QShutdownTipsDlg::startCountDown()
{
    for (QGMBaseButton *button : buttons()) {
        // Disconnecting first removes the base's own handling of the click and keeps a second call
        // from connecting a button twice.
        QObject::disconnect(button, nullptr, this, nullptr);
        connect(button, &QAbstractButton::clicked, this, &QShutdownTipsDlg::OnBtnDone);
    }
    if (!m_tickTimer->isActive())
        m_tickTimer->start(1000);
}

void QShutdownTipsDlg::showSeconds(int seconds)
{
    setText(m_textFormat.arg(seconds));
}

void QShutdownTipsDlg::OnCountDown()
{
    // The text says 30 from the start and the first tick shows 30 again; the 30th tick shows 1 and
    // the 31st ends the dialog.
    if (m_secondsLeft < 1) {
        m_tickTimer->stop();
        m_secondsLeft = m_startSeconds;
        done(1);
        return;
    }
    showSeconds(m_secondsLeft);
    --m_secondsLeft;
    update();
}

void QShutdownTipsDlg::OnBtnDone()
{
    m_tickTimer->stop();
    m_secondsLeft = m_startSeconds;
    auto *button = qobject_cast<QGMBaseButton *>(sender());
    // A button with result code -1 stops the count but leaves the dialog open.
    if (button && button->resultCode() != -1)
        done(button->resultCode());
}

void QShutdownTipsDlg::OnBtnClose()
{
    m_tickTimer->stop();
    m_secondsLeft = m_startSeconds;
    QGMMessageBox::OnBtnClose();
}

QAutoStopWgt::QAutoStopWgt(QWidget *parent) : QWidget(parent) {}

void QAutoStopWgt::loadSettings()
{
    AutoStopSettings *rule = RecorderSettings::getInstance()->autoStop;
    const QDateTime now = QDateTime::currentDateTime();
    // An unset time is treated like a past one. At 14:00 a stored 14:00 becomes 15:00, while 14:10
    // stays. The change is made directly in the settings object.
    if (!rule->stopTime.isValid() || rule->stopTime <= now)
        rule->stopTime = now.addSecs(3600);
}

QRecordingAutoStopWgt::QRecordingAutoStopWgt(QWidget *parent) : QWidget(parent), m_panel(new QAutoStopWgt(this))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
}

void QRecordingAutoStopWgt::loadSettings()
{
    m_panel->loadSettings();
}
