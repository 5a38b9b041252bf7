#pragma once

// The viewfinder surface a webcam delivers its frames to; every valid frame is passed on untouched.

#include <QAbstractVideoSurface>
#include <QVideoFrame>

class QFrameCapture : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    explicit QFrameCapture(QObject *parent = nullptr);

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType type = QAbstractVideoBuffer::NoHandle) const override;
    bool present(const QVideoFrame &frame) override;

signals:
    void emitFrame(const QVideoFrame &frame);
};
