#pragma once
// Shown while an export runs: state line, progress bar, time used and an estimate of the time left, with
// Cancel, Pause and Continue. It only shows and signals; its owner runs the export and answers the signals with
// setExportState and setPaused. Escape does not close it.

#include "editor/common/QGMStandardDialog.h"

#include <QBasicTimer>

class QLabel;
class QGMBaseButton;
class QGMBaseProgress;

class QConvertProgressDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QConvertProgressDlg(QWidget *parent = nullptr);
    ~QConvertProgressDlg() override;

    // Zeroes the counters and starts the one-second timer.
    void startTiming();
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // One second of the timer: time used, and a fresh estimate when the progress moved.
    void tick();

    // "hh:mm:ss" of a duration in µs; the hours are not limited to 24.
    static QString durationText(qint64 microseconds);

    QLabel *stateLabel() const { return m_stateLabel; }
    QLabel *usedTimeLabel() const { return m_usedLabel; }
    QLabel *leftTimeLabel() const { return m_leftLabel; }
    QGMBaseProgress *progressBar() const { return m_progress; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QGMBaseButton *pauseButton() const { return m_btnPause; }
    QGMBaseButton *continueButton() const { return m_btnContinue; }
    QGMBaseButton *openButton() const { return m_btnOpen; }
    qint64 remainingSeconds() const { return m_remaining; }

    void updateDrawLayout() override;

signals:
    void emitStopExport();
    void emitPauseExport();
    void emitContinueExport();
    void emitOpen();

public slots:
    void setConvertPro(double percent);
    void setExportState(QString text);
    void setUsedTime(qlonglong microseconds);
    void setLeftTime(qlonglong microseconds);
    void OnBtnClose();
    void OnBtnStop();
    void OnBtnPause();
    void OnBtnContinue();
    void OnBtnOpen();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_stateLabel = nullptr;
    QGMBaseProgress *m_progress = nullptr;
    QLabel *m_usedLabel = nullptr;
    QLabel *m_leftLabel = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;
    QGMBaseButton *m_btnPause = nullptr;
    QGMBaseButton *m_btnContinue = nullptr;
    QGMBaseButton *m_btnOpen = nullptr;
    QBasicTimer m_timer;
    qint64 m_ticks = 0;
    qint64 m_elapsed = 0;
    qint64 m_remaining = 0;
    int m_lastProgress = 0;
    bool m_paused = false;
};
