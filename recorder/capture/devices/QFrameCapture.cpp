/*
 * Serves as a camera's viewfinder: the toolkit reads the format list to agree on a format with the
 * device, then hands each frame to present, which emits it as a signal. Pixels are neither mapped
 * nor converted here, so a receiver must map the frame itself.
 */
#include "recorder/capture/devices/QFrameCapture.h"

QFrameCapture::QFrameCapture(QObject *parent) : QAbstractVideoSurface(parent) {}

QList<QVideoFrame::PixelFormat> QFrameCapture::supportedPixelFormats(QAbstractVideoBuffer::HandleType) const
{
    // Packed RGB first: the camera picture is drawn from RGB32, so a device that can give it directly should.
    return {QVideoFrame::Format_RGB24,   QVideoFrame::Format_ARGB32, QVideoFrame::Format_RGB32,
            QVideoFrame::Format_RGB565,  QVideoFrame::Format_RGB555, QVideoFrame::Format_BGRA32,
            QVideoFrame::Format_BGR32,   QVideoFrame::Format_BGR24,  QVideoFrame::Format_BGR565,
            QVideoFrame::Format_BGR555,  QVideoFrame::Format_AYUV444, QVideoFrame::Format_YUV444,
            QVideoFrame::Format_YUV420P, QVideoFrame::Format_YV12,   QVideoFrame::Format_UYVY,
            QVideoFrame::Format_YUYV,    QVideoFrame::Format_NV12,   QVideoFrame::Format_NV21};
}

bool QFrameCapture::present(const QVideoFrame &frame)
{
    // Returning false reports the frame as not presented, and receivers of the signal never have
    // to handle an invalid one.
    if (!frame.isValid())
        return false;
    emit emitFrame(frame);
    return true;
}
