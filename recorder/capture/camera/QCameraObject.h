#pragma once

// The camera worker: owns the opened webcam and carries out its slow operations (start, stop, switching the
// mode) one at a time on a thread of its own, so opening a webcam does not freeze the main window.
//
// The camera itself belongs to the GUI thread, where it is made and where its frames arrive (relayed through
// emitFrame by a direct connection). Each command waits for the previous one, then starts the thread, which
// runs exactly that command and ends; the results are signalled from the thread. Nothing replaces, deletes or
// reads the camera while a command runs on it: those calls wait for the thread first.

#include "recorder/capture/devices/CameraInfo.h"

#include <QList>
#include <QThread>
#include <QVideoFrame>

#include <atomic>

class QGMCamera;

class QCameraObject : public QThread
{
    Q_OBJECT
public:
    enum Command { StartCommand = 0, StopCommand = 1, SwitchCommand = 2 };

    explicit QCameraObject(QObject *parent = nullptr);
    ~QCameraObject() override;

    // Replaces the camera by one for info (also for a null info: such a camera fails every start) and signals
    // its modes; starts it when start is set.
    void setCamera(const CameraInfo &info, bool start);
    void startCamera();
    void stopCamera();
    // A camera exists, no command is running on it, and it is started.
    bool isCameraActive() const;
    // The camera's mode once the running command has ended; a default value without a camera.
    CameraSettings currentSettings();
    QGMCamera *camera() const { return m_camera; }

signals:
    void emitFrame(const QVideoFrame &frame);
    void emitCurrentSettings(const CameraSettings &settings);
    void emitSupportedSettings(const QList<CameraSettings> &settings);
    void emitCameraStartResult(bool ok);
    void emitCameraSettingsChangedResult(bool ok);

public slots:
    void OnSetSettings(const CameraSettings &settings);

protected:
    void run() override;

private:
    void issueCommand(int command);
    void runCommand();
    // Waits for the running command to end. QThread::wait() orders it through Qt's own mutex, which a thread
    // sanitizer cannot see; the count the command bumps as it ends, read here, shows the same order to it.
    void waitForCommand();

    QGMCamera *m_camera = nullptr;
    int m_command = StartCommand; // written only while the thread is not running
    CameraSettings m_settings;
    std::atomic<int> m_commandsEnded{0};
};
