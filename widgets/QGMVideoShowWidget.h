#pragma once

// Surface on which video is shown: the engine hands it frames through
// IVideoFrameSink and the widget paints the latest one, fitted with its
// aspect ratio kept on a black background.

#include "widgets/IVideoFrameSink.h"

#include <QMutex>
#include <QWidget>

class QGMVideoShowWidget : public QWidget, public IVideoFrameSink
{
    Q_OBJECT
public:
    explicit QGMVideoShowWidget(QWidget *parent = nullptr);
    ~QGMVideoShowWidget() override;

    void presentFrame(const QImage &frame) override;
    void clearFrame() override;
    QImage currentFrame() const override;

signals:
    void emitDrawImageData();
    void emitDrawYUVImageData();

public slots:
    void drawImageData();
    void drawYUVImageData();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable QMutex m_frameLock;
    QImage m_frame;
};
