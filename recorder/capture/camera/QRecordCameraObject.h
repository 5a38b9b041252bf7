#pragma once

// The recorder's webcam source, one for the life of the main window. It owns the camera worker, turns every
// camera frame into a QImage and keeps the newest one (as the camera gives it: neither mirrored nor turned) for
// the previews and for the screen recording's overlay, and takes webcam snapshots.
//
// When the webcam is the picture of a recording (camera mode), every frame is also mirrored and turned as the
// webcam settings ask, watermarked, pushed to the engine recorder as a camera picture, and the first one gives
// the recording's thumbnail. The whole frame chain runs on the GUI thread; only the worker's commands do not.

#include "platform/vidloom/vidloom.h"
#include "recorder/capture/devices/CameraInfo.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVideoFrame>

class QCameraObject;
class QWatermarkPainter;

class QRecordCameraObject : public QObject
{
    Q_OBJECT
public:
    explicit QRecordCameraObject(QObject *parent = nullptr);
    ~QRecordCameraObject() override;

    void setWatermarkPainter(QWatermarkPainter *painter) { m_watermarkPainter = painter; }
    void setRecorder(vl_handle recorder) { m_recorder = recorder; }
    void setOutputPath(const QString &path) { m_outputPath = path; }
    void setCameraMode(bool cameraMode) { m_cameraMode = cameraMode; }

    // Camera mode: sets the watermark up for the camera's size and lets the frames into the recording,
    // starting the camera when it is not running. False without a worker.
    bool startRecording();
    void pauseRecording();
    void resumeRecording();
    // The next frame is saved to path.
    void snapshot(const QString &path);
    QString thumbnailPath() const { return m_thumbnailPath; }

    CameraSettings currentSettings();
    bool isWorkerAlive() const;
    QImage *lastImage() { return &m_lastImage; }

    void setCamera(const CameraInfo &info, bool start);
    void openCamera();
    void closeCamera();

    // The recorded picture of a camera frame: converted to 32 bits, mirrored and turned as set (a quarter turn
    // cut back to the camera's own size and aspect), watermarked. Null for a null frame.
    QImage composeFrame(const QImage &frame);

signals:
    void emitListenFrame(const QImage &image);
    void emitCaptureFrame(const QImage &image);
    void emitCurrentSettings(const CameraSettings &settings);
    void emitSupportedSettings(const QList<CameraSettings> &settings);
    void emitCameraStartResult(bool ok);
    void emitCameraSettingsChangedResult(bool ok);
    void emitCameraSnapshot(const QString &path);

public slots:
    void OnSetSettings(const CameraSettings &settings);
    void OnSendVideoFrame(const QVideoFrame &frame);

private:
    void takeSnapshot(const QString &path);
    void writeThumbnail(const QImage &composed);

    vl_handle m_recorder = nullptr;
    bool m_recording = false;
    QImage m_lastImage;
    QString m_outputPath;
    QWatermarkPainter *m_watermarkPainter = nullptr;
    QCameraObject *m_worker = nullptr;
    QString m_snapshotPath;
    bool m_snapshotPending = false;
    bool m_cameraMode = true;
    bool m_thumbnailSaved = false;
    QSize m_thumbnailSize{120, 120};
    QString m_thumbnailPath;
};
