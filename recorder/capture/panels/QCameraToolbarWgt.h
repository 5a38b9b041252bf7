/*
 * Declares a bar that leaves recording, snapshots and closing the large view to whoever connects
 * to its signals. It changes only its own widgets and the look fields of the shared webcam
 * settings. Level and drag state are carried from call to call in the private fields.
 */
#pragma once

// The recording bar of webcam mode's large camera view: record, flip, rotate, snapshot and return buttons,
// the time text and two level meters fed by the sound sources. Dragged anywhere to move it.

#include "widgets/QGMWidget.h"

#include <QPoint>
#include <QRect>

class QGMBaseButton;
class QLabel;
class QLumpProgress;

class QCameraToolbarWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QCameraToolbarWgt(QWidget *parent = nullptr);
    ~QCameraToolbarWgt() override;

    int volumeLevel() const { return m_volumeLevel; }
    // The widget accessors return children the bar owns as their Qt parent; callers must not
    // delete them.
    QLumpProgress *leftMeter() const { return m_wgtVolL; }
    QLumpProgress *rightMeter() const { return m_wgtVolR; }
    QGMBaseButton *recordButton() const { return m_btnRec; }
    QGMBaseButton *flipButton() const { return m_btnFilpH; }
    QGMBaseButton *rotateButton() const { return m_btnRotate; }
    QGMBaseButton *snapshotButton() const { return m_btnSnapshot; }
    QGMBaseButton *returnButton() const { return m_btnReturn; }
    QLabel *recordLabel() const { return m_labRec; }
    QLabel *timeLabel() const { return m_labTime; }

    void updateDrawLayout() override;

signals:
    void emitCameraStartRecord();
    void emitRefreshCameraView();
    void emitExitCameraLargeView();
    void emitSnapshot();
    void emitCameraToolBarHidden(bool hidden);
    void emitWindowActivate();

public slots:
    // Connected by name at run time, so these names are tied to the buttons' object names.
    void on_m_btnRec_clicked();
    void on_m_btnReturn_clicked();
    void on_m_btnSnapshot_clicked();
    void on_m_btnRotate_clicked();
    void on_m_btnFilpH_clicked();
    void OnCameraDeviceChanged(bool hasCamera);
    void OnSystemVolume(int value);
    void OnMicVolume(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setupUi();
    // A negative level clears the meters at once; others are capped at 100 and smoothed.
    void showLevel(int level, bool systemSound);

    QGMBaseButton *m_btnReturn = nullptr;
    QGMBaseButton *m_btnSnapshot = nullptr;
    QGMBaseButton *m_btnRotate = nullptr;
    QGMBaseButton *m_btnFilpH = nullptr;
    QGMBaseButton *m_btnRec = nullptr;
    QLabel *m_labTime = nullptr;
    QLabel *m_labRec = nullptr;
    QLumpProgress *m_wgtVolL = nullptr;
    QLumpProgress *m_wgtVolR = nullptr;

    bool m_dragging = false;
    // Pointer and bar position at the last press, meaningful only while m_dragging is set.
    QPoint m_pressGlobalPos;
    QRect m_pressGeometry;
    // Smoothed level from 0 to 100, shared by both sound sources.
    int m_volumeLevel = 0;
};
