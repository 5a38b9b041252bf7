#pragma once

// The docked webcam preview of the main window in webcam mode: a dark card with the live picture on top
// (mirrored, turned and shaped as the webcam settings ask) and a small tool bar below it: large view, flip,
// rotate and snapshot. Its buttons change only the look fields of the webcam settings.

#include "widgets/QGMWidget.h"

#include <QImage>

class QGMBaseButton;

class QCameraPreviewWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QCameraPreviewWgt(QWidget *parent = nullptr);
    ~QCameraPreviewWgt() override;

    // The last processed frame (null without one).
    QImage frame() const { return m_frame; }
    bool hasCamera() const { return m_hasCamera; }
    bool isCameraStarted() const { return m_cameraStarted; }

    QGMBaseButton *cameraDlgButton() const { return m_btnCameraDlg; }
    QGMBaseButton *mirrorHButton() const { return m_btnMirrorH; }
    QGMBaseButton *mirrorVButton() const { return m_btnMirrorV; }
    QGMBaseButton *rotateButton() const { return m_btnRotate; }
    QGMBaseButton *snapshotButton() const { return m_btnSnapshot; }

    void updateDrawLayout() override;

signals:
    void emitCameraSettingDlg();
    void emitSnapshot();

public slots:
    void OnUpdateFrame(const QImage &frame);
    void OnCameraDeviceChanged(bool hasCamera);
    void OnCameraStartResult(bool ok);
    void OnBtnMirrorHorizon();
    void OnBtnMirrorVertical();
    void OnBtnRotate();
    void OnBtnSnapshot();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();
    void updateButtons();

    QGMBaseButton *m_btnCameraDlg = nullptr;
    QGMBaseButton *m_btnMirrorH = nullptr;
    QGMBaseButton *m_btnMirrorV = nullptr;
    QWidget *m_wgtView = nullptr;
    QGMBaseButton *m_btnRotate = nullptr;
    QGMBaseButton *m_btnSnapshot = nullptr;

    QImage m_frame;
    QImage *m_noCameraImage = nullptr;
    bool m_cameraStarted = true;
    bool m_hasCamera = true;
};
