#pragma once

// The floating webcam windows: the large camera view of webcam mode (QFloatingCameraViewWgt) and the small
// always-on-top placement preview of the screen and game modes (QVideoModePreviewWgt) with its button bar
// (QFloatingCameraBtnWgt). Both show the picture through a QCameraViewWgt with the look of the webcam settings
// and are moved and sized by dragging.

#include "recorder/capture/panels/QMoveStretchWidget.h"

#include <QImage>

class QCameraViewWgt;
class QGMBaseButton;

class QFloatingCameraViewWgt : public QMoveStretchWidget
{
    Q_OBJECT
public:
    explicit QFloatingCameraViewWgt(QWidget *parent = nullptr);
    ~QFloatingCameraViewWgt() override;

    // The view forgets its frame pointer (after a failed camera start).
    void clearView();
    QCameraViewWgt *view() const { return m_view; }

    void updateDrawLayout() override;

signals:
    void emitCameraLargeViewActivated();
    void emitSnapshot(const QString &path);

public slots:
    void OnUpdateFrame(const QImage &frame);
    void OnUpdateFrame(QImage *frame);
    void OnUpdateCameraView();
    void OnSnapshot();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveSnapshot(const QImage &frame);

    QCameraViewWgt *m_view = nullptr;
    bool m_snapshotPending = false;
};

// The preview's bar: flip, rotate and hide (a vertical flip button exists but stays hidden).
class QFloatingCameraBtnWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QFloatingCameraBtnWgt(QWidget *parent = nullptr);
    ~QFloatingCameraBtnWgt() override;

    QGMBaseButton *flipHButton() const { return m_btnFlipH; }
    QGMBaseButton *rotateButton() const { return m_btnRotate; }
    QGMBaseButton *hideButton() const { return m_btnHide; }

    void updateDrawLayout() override;

signals:
    void emitFlipH();
    void emitFilpV();
    void emitRotate();
    void emitHide();

private:
    QGMBaseButton *m_btnFlipH = nullptr;
    QGMBaseButton *m_btnFlipV = nullptr;
    QGMBaseButton *m_btnRotate = nullptr;
    QGMBaseButton *m_btnHide = nullptr;
};

class QVideoModePreviewWgt : public QFloatingCameraViewWgt
{
    Q_OBJECT
public:
    explicit QVideoModePreviewWgt(QWidget *parent = nullptr);
    ~QVideoModePreviewWgt() override;

    // Hides the button bar while recording.
    void setCameraHidden(bool hidden);
    void setButtonsShown(bool shown);
    QFloatingCameraBtnWgt *buttonBar() const { return m_btnWgt; }
    // The window's place and size as fractions of the record area and of the camera picture, into the
    // webcam settings.
    void updatePreviewFractions();

    void updateDrawLayout() override;

signals:
    void emitHideCameraPreview();
    void emitMovePos();

public slots:
    void OnBtnHide();
    void OnBtnMirrorH();
    void OnBtnMirrorV();
    void OnBtnRotate();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFloatingCameraBtnWgt *m_btnWgt = nullptr;
    bool m_buttonsHidden = false;
};
