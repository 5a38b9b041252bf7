#pragma once

// The start countdown: 3, 2, 1 in large digits over the recording target with the start/stop, pause/resume and
// screenshot hot keys underneath. Thirty ticks of 100 ms; the first tick paints nothing; the dialog hides itself
// (ending a modal run) when the count runs out.

#include <QDialog>

class QTimer;

class QReciprocalDlg : public QDialog
{
    Q_OBJECT
public:
    explicit QReciprocalDlg(QWidget *parent = nullptr);
    ~QReciprocalDlg() override;

    int count() const { return m_count; }
    // The digit shown for the current count; 0 while nothing is shown.
    int shownDigit() const { return m_count >= 30 || m_count <= 0 ? 0 : m_count / 10 + 1; }
    QString startStopText() const { return m_startStopText; }
    QString pauseResumeText() const { return m_pauseResumeText; }
    QString screenshotText() const { return m_screenshotText; }

public slots:
    void OnReciprocalCount();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_count = 30;
    QString m_startStopText;
    QString m_pauseResumeText;
    QString m_screenshotText;
};
