/*
 * Takes the webcam's frames from the worker and sends them to the preview or into the recording.
 * OnSendVideoFrame copies each frame into m_lastImage and serves a waiting snapshot. While
 * m_recording is off, the picture then goes out as a listen frame; while it is on, it is
 * announced, composed with the webcam settings and watermark, used once for the thumbnail in
 * camera mode, and pushed to the recorder. Camera commands are passed on to the worker, whose
 * results come back as signals.
 */
#include "recorder/capture/camera/QRecordCameraObject.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/camera/CapturePictures.h"
#include "recorder/capture/camera/QCameraObject.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/watermark/QWatermarkPainter.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace {

// The watermark editor's preview, which the watermark's sizes refer to.
const QRect WatermarkPreviewRect(0, 0, 530, 309);

// The area outside the largest centred circle: for 640 x 480 the circle is 480 wide and starts at
// x = 80, y = 0.
QPainterPath outsideCircle(const QSize &size)
{
    const int d = qMin(size.width(), size.height());
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, size.width(), size.height()));
    QPainterPath circle;
    circle.addEllipse(QRectF((size.width() - d) / 2, (size.height() - d) / 2, d, d));
    return outside.subtracted(circle);
}

} // namespace

QRecordCameraObject::QRecordCameraObject(QObject *parent) : QObject(parent), m_worker(new QCameraObject(this))
{
    // The worker emits its results from its own thread; queued connections bring them to this
    // object's thread. The supported modes are emitted inside setCamera, on the caller's thread,
    // and need no queue.
    connect(m_worker, &QCameraObject::emitCameraStartResult, this, &QRecordCameraObject::emitCameraStartResult,
            Qt::QueuedConnection);
    connect(m_worker, &QCameraObject::emitCameraSettingsChangedResult, this,
            &QRecordCameraObject::emitCameraSettingsChangedResult, Qt::QueuedConnection);
    connect(m_worker, &QCameraObject::emitCurrentSettings, this, &QRecordCameraObject::emitCurrentSettings,
            Qt::QueuedConnection);
    connect(m_worker, &QCameraObject::emitSupportedSettings, this, &QRecordCameraObject::emitSupportedSettings);
    connect(m_worker, &QCameraObject::emitFrame, this, &QRecordCameraObject::OnSendVideoFrame, Qt::DirectConnection);
}

QRecordCameraObject::~QRecordCameraObject()
{
    delete m_worker; // waits for a running command before its camera goes
    m_worker = nullptr;
}

// True means only that a worker exists; whether the camera really started is told later by
// emitCameraStartResult.
bool QRecordCameraObject::startRecording()
{
    if (!m_worker)
        return false;
    RecorderSettings *settings = RecorderSettings::getInstance();
    const QSize resolution = settings->webcam->settings.resolution();
    const QRect fitted = fitSizeInRect(WatermarkPreviewRect, resolution);
    // The watermark's sizes refer to the preview, so they are scaled up to the camera's picture:
    // 1920 pixels shown 530 wide give a factor of about 3.62. The width check also avoids a
    // division by zero.
    if (m_watermarkPainter && settings->watermark && fitted.width() > 0) {
        m_watermarkPainter->setScale(double(resolution.width()) / fitted.width());
        m_watermarkPainter->setImageItem(&settings->watermark->image);
        m_watermarkPainter->setTextItem(&settings->watermark->text);
        m_watermarkPainter->prepareImageCache();
    }
    m_recording = true;
    m_thumbnailSaved = false;
    if (!m_worker->isCameraActive())
        m_worker->startCamera();
    return true;
}

// The camera keeps running; its frames go out as listen frames until resumeRecording.
void QRecordCameraObject::pauseRecording()
{
    if (m_worker)
        m_recording = false;
}

void QRecordCameraObject::resumeRecording()
{
    if (m_worker)
        m_recording = true;
}

// Only notes the request: the next frame to arrive is saved. A second call before that replaces
// the path.
void QRecordCameraObject::snapshot(const QString &path)
{
    m_snapshotPending = true;
    m_snapshotPath = path;
}

CameraSettings QRecordCameraObject::currentSettings()
{
    return m_worker ? m_worker->currentSettings() : CameraSettings();
}

bool QRecordCameraObject::isWorkerAlive() const
{
    return m_worker && m_worker->isCameraActive();
}

void QRecordCameraObject::setCamera(const CameraInfo &info, bool start)
{
    if (m_worker)
        m_worker->setCamera(info, start);
}

void QRecordCameraObject::openCamera()
{
    if (!m_worker)
        return;
    m_lastImage = QImage();
    m_worker->startCamera();
}

void QRecordCameraObject::closeCamera()
{
    if (m_worker)
        m_worker->stopCamera();
}

void QRecordCameraObject::OnSetSettings(const CameraSettings &settings)
{
    if (m_worker)
        m_worker->OnSetSettings(settings);
}

void QRecordCameraObject::OnSendVideoFrame(const QVideoFrame &frame)
{
    QVideoFrame mapped(frame);
    // Cleared first, so a frame that cannot be mapped, or whose format QImage lacks, leaves a null
    // picture and not the previous one.
    m_lastImage = QImage();
    if (mapped.map(QAbstractVideoBuffer::ReadOnly)) {
        const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(mapped.pixelFormat());
        // The QImage only wraps the mapped memory, which is gone after unmap, hence the deep copy.
        if (format != QImage::Format_Invalid)
            m_lastImage = QImage(mapped.bits(), mapped.width(), mapped.height(), mapped.bytesPerLine(), format).copy();
        mapped.unmap();
    }

    if (m_snapshotPending) {
        m_snapshotPending = false;
        takeSnapshot(m_snapshotPath);
    }

    if (!m_recording) {
        emit emitListenFrame(m_lastImage);
        return;
    }
    // Without a recorder the frame ends here, and emitCaptureFrame is not sent either.
    if (!m_recorder)
        return;
    emit emitCaptureFrame(m_lastImage);
    const QImage composed = composeFrame(m_lastImage);
    if (composed.isNull())
        return;
    if (m_cameraMode && !m_thumbnailSaved)
        writeThumbnail(composed);
    pushPictureToRecorder(m_recorder, composed, true);
}

QImage QRecordCameraObject::composeFrame(const QImage &frame)
{
    if (frame.isNull())
        return QImage();
    const WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    const int w = frame.width(), h = frame.height();
    QImage picture = mirroredAndTurned(packedRgb32(frame), webcam->flipH, webcam->flipV, webcam->angle);
    if (webcam->angle == 90 || webcam->angle == 270) {
        // A quarter turn keeps the camera's size: the largest w : h part of the turned h x w picture.
        const QRect part = fitRectInSize(QRect(0, 0, w, h), QSize(h, w));
        // For 640 x 480 the turned picture is 480 x 640; its 480 x 360 part is enlarged to 640 x
        // 480, so the recording's picture size does not change.
        picture = picture.copy(part).scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // Drawn last, so that the watermark is neither mirrored nor turned. The picture is a local, so
    // the painter must be given it anew for each frame.
    if (m_watermarkPainter) {
        m_watermarkPainter->setTargetImage(&picture);
        m_watermarkPainter->OnDrawWatermarkEx();
    }
    return picture;
}

// Saves the camera's picture mirrored and turned, but without the watermark and without the crop
// of composeFrame: a quarter turn of 640 x 480 is saved as 480 x 640.
void QRecordCameraObject::takeSnapshot(const QString &path)
{
    if (m_lastImage.isNull())
        return;
    const RecorderSettings *settings = RecorderSettings::getInstance();
    const WebcamSettings *webcam = settings->webcam;
    QImage picture = mirroredAndTurned(m_lastImage, webcam->flipH, webcam->flipV, webcam->angle);
    if (webcam->shape == 1) {
        // The round shape needs an alpha channel for its corners.
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Clear mode erases the pixels; in the default mode, filling with a transparent colour
        // would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(outsideCircle(picture.size()), Qt::transparent);
    }
    if (picture.save(path, settings->general->snapshotFormat.toUtf8().constData(), -1))
        emit emitCameraSnapshot(path);
}

void QRecordCameraObject::writeThumbnail(const QImage &composed)
{
    // The part of the picture with the thumbnail's proportions, so that scaling does not distort
    // it.
    const QRect crop = fitRectInSize(QRect(QPoint(0, 0), m_thumbnailSize), composed.size());
    QImage source = composed;
    if (RecorderSettings::getInstance()->webcam->shape == 1) {
        // The corners are painted black here, as JPG has no transparency.
        source = composed.convertToFormat(QImage::Format_RGB32);
        QPainter painter(&source);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outsideCircle(source.size()), Qt::black);
    }
    const QImage thumbnail = source.copy(crop).scaled(m_thumbnailSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QString path = recordingThumbnailPath(m_outputPath);
    // The name depends only on the output path, and a file already there is kept.
    if (!QFile::exists(path))
        thumbnail.save(path, "JPG", -1);
    // Set whatever the save returned, so one recording makes one attempt and not one per frame.
    m_thumbnailSaved = true;
    m_thumbnailPath = path;
}
