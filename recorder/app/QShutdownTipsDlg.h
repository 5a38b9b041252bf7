#pragma once

// The warning before the completion's sleep or power-off: counts 30 seconds down once a second and accepts
// itself (result 1) when nobody answers; the caller adds the title and the buttons.

#include "widgets/QGMMessageBox.h"

class QTimer;

class QShutdownTipsDlg : public QGMMessageBox
{
    Q_OBJECT
public:
    explicit QShutdownTipsDlg(QWidget *parent = nullptr);
    ~QShutdownTipsDlg() override;

    void setSleep(bool sleep);
    void startCountDown();
    int secondsLeft() const { return m_secondsLeft; }
    QString currentText() const { return m_textFormat.arg(m_secondsLeft); }
    QTimer *tickTimer() const { return m_tickTimer; }

public slots:
    void OnBtnClose();
    void OnBtnDone();
    void OnCountDown();

private:
    void showSeconds(int seconds);

    QTimer *m_tickTimer;
    QString m_textFormat;
    int m_startSeconds = 30;
    int m_secondsLeft = 30;
};

// The hidden auto-stop panel: loading it refreshes the stored rule's stop time.
class QAutoStopWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QAutoStopWgt(QWidget *parent = nullptr);
    // A stop time that is not later than now moves to one hour from now.
    void loadSettings();
};

// The auto-stop box the main window keeps under itself; never shown, only refreshed on every start.
class QRecordingAutoStopWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QRecordingAutoStopWgt(QWidget *parent = nullptr);
    void loadSettings();

private:
    QAutoStopWgt *m_panel;
};
