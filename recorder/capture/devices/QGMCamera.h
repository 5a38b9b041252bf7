#pragma once

// One opened webcam: opened on construction with its best mode chosen, started, stopped and switched
// between the modes it lists; every frame it delivers is handed on through emitCaptureFrame.
// Not locked: its owner serialises the calls.

#include "recorder/capture/devices/CameraInfo.h"

#include <atomic>
#include <QList>
#include <QObject>
#include <QSize>
#include <QVideoFrame>

class QCamera;
class QFrameCapture;

class QGMCamera : public QObject
{
    Q_OBJECT
public:
    enum State { Closed = 0, Loaded = 1, Started = 2 };

    explicit QGMCamera(const CameraInfo &info, QObject *parent = nullptr);
    ~QGMCamera() override;

    bool start();
    bool stop();
    int state() const { return m_state; }
    CameraSettings currentSettings();
    bool applySettings(const CameraSettings &settings);
    QList<CameraSettings> supportedSettings() const { return m_supportedSettings; }
    QVideoFrame lastFrame() const { return m_lastFrame; }

signals:
    void emitCaptureFrame(const QVideoFrame &frame);

public slots:
    void OnVideoFrame(const QVideoFrame &frame);

private:
    bool isRunningStatus() const;

    CameraInfo *m_cameraInfo = nullptr;
    QCamera *m_camera = nullptr;
    QFrameCapture *m_surface = nullptr;
    QList<QSize> m_resolutions;
    QList<int> m_pixelFormats;
    QList<int> m_frameRates;
    QList<CameraSettings> m_supportedSettings;
    std::atomic<int> m_state{Closed}; // written on the camera worker's thread, read from the GUI thread
    QVideoFrame m_lastFrame;
};
