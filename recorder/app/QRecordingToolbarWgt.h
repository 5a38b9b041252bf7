#pragma once

// The strip the main window turns into while recording: resume or pause, stop, new file ("cut"), snapshot and
// minimise, the elapsed time and two level meters fed from the recording session. It only reports presses and
// drags; the main window acts on them. GUI thread only.

#include "widgets/QGMWidget.h"

#include <QPoint>
#include <QString>

#include <cstdint>

class QGMBaseButton;
class QLabel;
class QLumpProgress;
class QTimer;

// "hh:mm:ss" of a recorded time in microseconds; hours grow past two digits (100:00:00).
QString recordTimeText(quint64 microseconds);
// The meter level of one channel's block: the average sample / 32, at most 100. 0 for an empty block.
unsigned blockLevel(const uint16_t *samples, uint32_t count);
// One smoothing step toward level: (7 previous + level) / 8, never 0 while the level is not.
unsigned smoothLevel(unsigned previous, unsigned level);

class QRecordingToolbarWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QRecordingToolbarWgt(QWidget *parent = nullptr);
    ~QRecordingToolbarWgt() override;

    // true: the pause button shows; false: the resume button.
    void setRunning(bool running);
    void setMode(int mode);
    int mode() const { return m_mode; }
    unsigned level(int channel) const { return m_levels[channel & 1]; }

    QGMBaseButton *m_btnPlay;
    QLabel *m_labTime;
    QGMBaseButton *m_btnPause;
    QGMBaseButton *m_btnCut;
    QGMBaseButton *m_btnStop;
    QWidget *m_wgtView;
    QGMBaseButton *m_btnAutoStop;
    QGMBaseButton *m_btnSnapshot;
    QLumpProgress *m_proVolume;
    QGMBaseButton *m_btnMin;
    QGMBaseButton *m_btnContinue;
    QLumpProgress *m_leftMeter;
    QLumpProgress *m_rightMeter;
    QTimer *falloffTimer() const { return m_falloffTimer; }

    void updateDrawLayout() override;

signals:
    void emitContinueRecord();
    void emitPauseRecord();
    void emitStopRecord();
    void emitCutRecord();
    void emitSnapshotRecord();
    void emitMinRecord();
    void emitPress();
    void emitMoveOffset(QPoint offset);

public slots:
    void RecordTime(uint64_t microseconds);
    void OnSetAudioWaveData(uint16_t *samples, uint32_t perChannel, uint32_t channels, bool valid);
    void OnVolTurnToZero();
    void OnBtnPause();
    void OnBtnContinue();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_mode = 0;
    unsigned m_levels[2] = {0, 0};
    bool m_dragging = false;
    QPoint m_pressPos;
    QTimer *m_falloffTimer;
};
