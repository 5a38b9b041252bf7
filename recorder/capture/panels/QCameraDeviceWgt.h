#pragma once

// The webcam panel of the main window: switches the webcam overlay on and off, picks the camera and its
// resolution, opens the overlay-position pop-up and brings back a floating preview the user hid. It owns the
// camera list the user sees, tells the main window which camera and mode to use, receives back what the
// camera runs with and keeps the webcam settings up to date. GUI thread.

#include "recorder/capture/devices/CameraInfo.h"
#include "widgets/QGMWidget.h"

#include <QList>

class QCameraAlignWgt;
class QGMBaseButton;
class QGMCheckBox;
class QGMComboBox;

// Orders sizes by ascending pixel count; equal counts keep their order.
void sortSizesByArea(QList<QSize> &sizes);
// The distinct resolutions of the modes with the pixel format (every mode for format 0), by pixel count.
QList<QSize> resolutionsOfFormat(const QList<CameraSettings> &modes, int pixelFormat);

class QCameraDeviceWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QCameraDeviceWgt(QWidget *parent = nullptr);
    ~QCameraDeviceWgt() override;

    bool loadInitialCameraList();
    void setDeviceWatchEnabled(bool on);
    void setCameraControlsActive(bool active);
    void setCameraOn(bool on);
    void applySavedSettingsOnce();

    bool isCameraSwitchOn() const { return m_cameraOn; }
    bool isCameraActive() const { return m_cameraOn && m_previewShown; }
    bool hasCamera() const { return !m_cameraList.isEmpty(); }
    CameraSettings currentSettings() const { return m_currentSettings; }
    CameraInfo currentCamera() const;
    QList<CameraInfo> cameraList(int &index) const;
    QList<CameraSettings> supportedSettings() const { return m_supportedSettings; }

    QGMComboBox *cameraBox() const { return m_cmbCamera; }
    QGMComboBox *resolutionBox() const { return m_cmbResolution; }
    QGMBaseButton *cameraButton() const { return m_btnCamera; }
    QGMBaseButton *showPreviewButton() const { return m_btnShowVideoPreview; }
    QGMBaseButton *alignButton() const { return m_btnAlign; }
    QGMCheckBox *cameraSwitch() const { return m_btnSwitchCamera; }
    QCameraAlignWgt *alignWidget() const { return m_alignWgt; }

    void updateDrawLayout() override;

signals:
    void emitCameraDevicesChanged(bool hasCamera);
    void emitSettingsChanged(const CameraSettings &settings);
    void emitSetCamera(const CameraInfo &camera, bool open);
    void emitUpdateCameraList(const QList<CameraInfo> &cameras, int index);
    void emitVideoCameraOn(bool on);
    void emitSetVideoPreviewHidden(bool hidden);
    void emitCameraAlignChanged();
    void emitOpenCameraSetting();

public slots:
    void OnRecieveCameraSettings(const CameraSettings &settings);
    void OnRecieveSupportedSettings(const QList<CameraSettings> &settings);
    void OnCameraListChanged(const QList<CameraInfo> &cameras);
    void OnCurSettingsChanged(const CameraSettings &settings);
    // Used by the main window instead of the inherited one.
    void setEnabled(bool enabled);
    void OnShowVideoCameraPreviewBtn();
    void OnBtnShowVideoCameraPreview();
    void OnActivateResolution(int index);
    void OnSettingDlgCameraChanged(int index);
    void OnSettingDlgCameraChanged(const CameraInfo &camera);
    void OnBtnCamera();
    void OnBtnAlignment();
    void OnActivateCamera(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();
    void refillResolutions();
    void setCameraControlsEnabled(bool on);
    void chooseCamera(int index, bool open, bool store);

    QGMComboBox *m_cmbCamera = nullptr;
    QGMComboBox *m_cmbResolution = nullptr;
    QGMBaseButton *m_btnCamera = nullptr;
    QGMBaseButton *m_btnShowVideoPreview = nullptr;
    QGMBaseButton *m_btnAlign = nullptr;
    QGMCheckBox *m_btnSwitchCamera = nullptr;

    CameraSettings m_currentSettings;
    QList<CameraSettings> m_supportedSettings;
    QList<CameraInfo> m_cameraList;
    int m_cameraIndex = -1;
    int m_resolutionIndex = -1;
    bool m_cameraOn = false;
    bool m_controlsActive = true;
    bool m_previewShown = true;
    QCameraAlignWgt *m_alignWgt = nullptr;
    bool m_savedSettingsApplied = false;
};
