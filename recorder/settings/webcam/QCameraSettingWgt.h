/*
 * Declares a settings page that stores no capture object: it sends the chosen camera index, camera
 * settings and open requests out as signals, and takes frames, camera lists, supported settings
 * and the start result back through slots. The choices are kept as indices next to the lists and a
 * current settings value, while flip and angle are separate fields.
 */
#pragma once

// The "Webcam" page of the recorder's Preferences: camera, resolution and frame rate take effect at once
// through signals; shape, flip and rotation are previewed in a small live view and written to the webcam
// settings only when the dialog applies its pages.

#include "recorder/capture/devices/CameraInfo.h"
#include "recorder/settings/QBaseSettingWgt.h"

#include <QImage>
#include <QList>

class QCameraViewWgt;
class QGMBaseButton;
class QGMSDComboBox;
class QLabel;

class QCameraSettingWgt : public QBaseSettingWgt
{
    Q_OBJECT
public:
    explicit QCameraSettingWgt(QWidget *parent = nullptr);
    ~QCameraSettingWgt() override;

    void retranslate() override;
    void apply() override;
    QString title() const override;
    void updateDrawLayout() override;

    void setCameraList(const QList<CameraInfo> &cameras, int index);
    void setCurrentSettings(const CameraSettings &settings);

    // Returned by value, so a caller that changes the result leaves the page's own settings as
    // they were.
    CameraSettings currentSettings() const { return m_currentSettings; }
    bool flipH() const { return m_flipH; }
    bool flipV() const { return m_flipV; }
    int angle() const { return m_angle; }
    // The box, button and preview accessors hand out the page's own widgets; a pointer is null
    // until its widget has been created.
    QGMSDComboBox *cameraBox() const { return m_cmbCamera; }
    QGMSDComboBox *resolutionBox() const { return m_cmbResolution; }
    QGMSDComboBox *frameRateBox() const { return m_cmbFrameRate; }
    QGMSDComboBox *shapeBox() const { return m_cmbShape; }
    QGMBaseButton *flipButton() const { return m_btnFlipH; }
    QGMBaseButton *rotateButton() const { return m_btnRotate; }
    QCameraViewWgt *preview() const { return m_wgtPreview; }

signals:
    void emitCurCameraChanged(int index);
    // Carries a whole settings value rather than a box index, so a receiver needs no access to the
    // lists behind the boxes.
    void emitCurSettingsChanged(const CameraSettings &settings);
    void emitOpenCamera(bool open);

public slots:
    void ResetDefault() override;
    void OnUpdateFrame(const QImage &frame);
    void OnRecieveCameraSettings(const CameraSettings &settings);
    void OnRecieveSupportedSettings(const QList<CameraSettings> &settings);
    void OnUpdateCameraList(const QList<CameraInfo> &cameras, int index);
    void OnCameraStartResult(bool ok);
    void OnCameraActivated(int index);
    void OnResolutionActivated(int index);
    void OnFrameRateActivated(int index);
    void OnShapeActivated(int index);
    void OnBtnFlipH();
    void OnBtnRotate();

private:
    void setupUi();
    void refillResolutions();
    void refillFrameRates();
    void setControlsEnabled(bool on);
    QList<QWidget *> controls() const;

    QLabel *m_labCamera = nullptr;
    QLabel *m_labRes = nullptr;
    QLabel *m_labFramerate = nullptr;
    QLabel *m_labShape = nullptr;
    QLabel *m_labRotate = nullptr;
    QGMSDComboBox *m_cmbCamera = nullptr;
    QGMSDComboBox *m_cmbResolution = nullptr;
    QGMSDComboBox *m_cmbFrameRate = nullptr;
    QGMSDComboBox *m_cmbShape = nullptr;
    QCameraViewWgt *m_wgtPreview = nullptr;
    QGMBaseButton *m_btnFlipH = nullptr;
    QGMBaseButton *m_btnRotate = nullptr;
    QGMBaseButton *m_btnProperty = nullptr;

    // -1 stands for no entry, since 0 is already a valid list position; check for it before
    // indexing a list.
    int m_cameraIndex = -1;
    int m_resolutionIndex = -1;
    int m_frameRateIndex = -1;
    // QImage shares its pixel data, so assigning a frame here normally copies no pixels until one
    // side is modified.
    QImage m_frame;
    CameraSettings m_receivedSettings;
    CameraSettings m_currentSettings;
    QList<CameraInfo> m_cameraList;
    QList<CameraSettings> m_supportedSettings;
    bool m_cameraStarted = true;
    bool m_flipH = false;
    bool m_flipV = false;
    int m_angle = 0;
};
