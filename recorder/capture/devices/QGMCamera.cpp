/*
 * Drives one webcam through the toolkit. The constructor opens it, reads its formats, sizes and
 * rates, picks a mode and attaches the surface, whose frames return through OnVideoFrame and leave
 * as emitCaptureFrame. Later setting changes are checked against the lists read then. Without a
 * device the state stays Closed, start, stop and applySettings return false, and the settings are
 * empty.
 */
#include "recorder/capture/devices/QGMCamera.h"

#include "recorder/capture/devices/QFrameCapture.h"

#include <QCamera>
#include <QCameraViewfinderSettings>

QGMCamera::QGMCamera(const CameraInfo &info, QObject *parent)
    : QObject(parent), m_cameraInfo(new CameraInfo(info)), m_surface(new QFrameCapture)
{
    registerCameraMetaTypes();
    if (info.cameraInfo()) {
        m_camera = new QCamera(*info.cameraInfo());
        // The camera has to be loaded before the queries below, because an unloaded one reports no
        // capabilities.
        if (isRunningStatus()) {
            m_state = Started;
        } else {
            m_camera->load();
            m_state = Loaded;
        }

        // Default settings put no limit on the queries, so the full lists come back.
        const QCameraViewfinderSettings any;
        for (QVideoFrame::PixelFormat format : m_camera->supportedViewfinderPixelFormats(any))
            m_pixelFormats.append(format);
        m_resolutions = m_camera->supportedViewfinderResolutions(any);
        // Only the upper end of each range is kept: 5 to 29.97 adds just 30.
        for (const QCamera::FrameRateRange &range : m_camera->supportedViewfinderFrameRateRanges(any))
            m_frameRates.append(roundFrameRate(range.maximumFrameRate));

        // The mode with the most pixels per second; the first of equals wins.
        QCameraViewfinderSettings best;
        bool chosen = false;
        for (const QCameraViewfinderSettings &mode : m_camera->supportedViewfinderSettings(any)) {
            const QSize size = mode.resolution();
            const int rate = roundFrameRate(mode.maximumFrameRate());
            m_supportedSettings.append(CameraSettings(size, rate, mode.pixelFormat()));
            if (!chosen) {
                best = mode;
                chosen = true;
                continue;
            }
            // For example, 1920x1080 at 30 gives 62208000 and beats 1280x720 at 60 with 55296000.
            const int rate_product = size.width() * size.height() * rate;
            const double best_product =
                double(best.resolution().width()) * best.resolution().height() * best.maximumFrameRate();
            if (rate_product > best_product)
                best = mode;
        }
        if (chosen)
            m_camera->setViewfinderSettings(best);
        m_camera->setViewfinder(m_surface);
    }
    connect(m_surface, &QFrameCapture::emitFrame, this, &QGMCamera::OnVideoFrame);
}

QGMCamera::~QGMCamera()
{
    if (m_camera && m_camera->status() == QCamera::ActiveStatus)
        m_camera->stop();
    // The camera is deleted before the surface because it still refers to the surface as its
    // viewfinder.
    delete m_camera;
    delete m_cameraInfo;
    delete m_surface;
}

// Needs a non-null m_camera, which callers check first. Starting counts as running because a
// camera may reach Active only after start has returned.
bool QGMCamera::isRunningStatus() const
{
    const QCamera::Status status = m_camera->status();
    return status == QCamera::ActiveStatus || status == QCamera::StartingStatus;
}

bool QGMCamera::start()
{
    if (!m_camera)
        return false;
    if (m_state == Started)
        return true;
    m_camera->start();
    if (!isRunningStatus()) {
        m_state = Loaded;
        return false;
    }
    m_state = Started;
    return true;
}

bool QGMCamera::stop()
{
    if (!m_camera)
        return false;
    // The device goes back to Loaded, not Closed, so it can be started again without being
    // reopened. Stopping a camera that is not started still succeeds.
    if (m_state == Started) {
        m_camera->stop();
        m_state = Loaded;
    }
    return true;
}

CameraSettings QGMCamera::currentSettings()
{
    if (!m_camera)
        return CameraSettings();
    if (m_camera->status() == QCamera::UnloadedStatus) {
        m_camera->load();
        m_state = Loaded;
    }
    const QCameraViewfinderSettings present = m_camera->viewfinderSettings();
    return CameraSettings(present.resolution(), roundFrameRate(present.maximumFrameRate()), present.pixelFormat());
}

bool QGMCamera::applySettings(const CameraSettings &settings)
{
    if (!m_camera)
        return false;
    // The current rate is compared after rounding, so asking for 30 on a camera set to 29.97
    // changes nothing.
    if (settings == currentSettings())
        return true;
    // Each value is checked against its own list, not the combination against the modes.
    if (!m_pixelFormats.contains(settings.pixelFormat()) || !m_frameRates.contains(settings.frameRate())
        || !m_resolutions.contains(settings.resolution()))
        return false;
    // Starting from the present settings keeps the values not set here. Equal minimum and maximum
    // rates ask for one fixed rate.
    QCameraViewfinderSettings wanted = m_camera->viewfinderSettings();
    wanted.setMinimumFrameRate(settings.frameRate());
    wanted.setMaximumFrameRate(settings.frameRate());
    wanted.setPixelFormat(QVideoFrame::PixelFormat(settings.pixelFormat()));
    wanted.setResolution(settings.resolution());
    m_camera->setViewfinderSettings(wanted);
    return true;
}

void QGMCamera::OnVideoFrame(const QVideoFrame &frame)
{
    m_lastFrame = frame;
    emit emitCaptureFrame(m_lastFrame);
}
