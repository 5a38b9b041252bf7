/*
 * Runs the webcam's start, stop and mode switch on a worker thread, one command per run.
 * issueCommand waits for the previous run, stores m_command and starts the thread; runCommand then
 * carries it out and signals the result of a start or switch. That wait is what lets the camera,
 * the command and the settings be shared without a lock.
 */
#include "recorder/capture/camera/QCameraObject.h"

#include "recorder/capture/devices/QGMCamera.h"

QCameraObject::QCameraObject(QObject *parent) : QThread(parent)
{
    registerCameraMetaTypes();
}

QCameraObject::~QCameraObject()
{
    // The thread must have ended before the camera is stopped and deleted under it.
    waitForCommand();
    if (m_camera && m_camera->state() == QGMCamera::Started)
        m_camera->stop();
    delete m_camera;
}

void QCameraObject::setCamera(const CameraInfo &info, bool start)
{
    waitForCommand(); // a command still running keeps its camera until it ends
    delete m_camera;
    m_camera = new QGMCamera(info);
    connect(m_camera, &QGMCamera::emitCaptureFrame, this, &QCameraObject::emitFrame, Qt::DirectConnection);
    emit emitSupportedSettings(m_camera->supportedSettings());
    if (start)
        issueCommand(StartCommand);
}

void QCameraObject::startCamera()
{
    if (m_camera)
        issueCommand(StartCommand);
}

void QCameraObject::stopCamera()
{
    if (m_camera)
        issueCommand(StopCommand);
}

void QCameraObject::OnSetSettings(const CameraSettings &settings)
{
    if (!m_camera)
        return;
    // The thread reads m_settings during a switch, so it is written only after the running command
    // has ended.
    waitForCommand();
    m_settings = settings;
    issueCommand(SwitchCommand);
}

bool QCameraObject::isCameraActive() const
{
    // While a command runs the camera's state is the thread's to change; once the thread has ended its
    // writes are visible here.
    return m_camera && !isRunning() && m_camera->state() == QGMCamera::Started;
}

CameraSettings QCameraObject::currentSettings()
{
    if (!m_camera)
        return CameraSettings();
    waitForCommand();
    return m_camera->currentSettings();
}

void QCameraObject::issueCommand(int command)
{
    // QThread::start does nothing while the thread runs, so without this wait the command would be
    // lost.
    waitForCommand();
    m_command = command;
    start(InheritPriority);
}

void QCameraObject::waitForCommand()
{
    wait();
    m_commandsEnded.load(std::memory_order_acquire);
}

void QCameraObject::run()
{
    runCommand();
    m_commandsEnded.fetch_add(1, std::memory_order_release);
}

void QCameraObject::runCommand()
{
    if (!m_camera) {
        emit emitCameraStartResult(false);
        return;
    }
    switch (m_command) {
    case StartCommand: {
        const bool ok = m_camera->start();
        if (ok)
            emit emitCurrentSettings(m_camera->currentSettings());
        // Sent for success and failure alike; on success the actual mode goes out first.
        emit emitCameraStartResult(ok);
        break;
    }
    case StopCommand:
        m_camera->stop();
        break;
    case SwitchCommand:
        emit emitCameraSettingsChangedResult(m_camera->applySettings(m_settings));
        break;
    default:
        break;
    }
}
