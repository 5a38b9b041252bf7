#pragma once

// The plain webcam picture painter the floating camera windows and the Webcam page embed: the last frame it
// was given, mirrored, turned and shaped as set, fitted into the widget; without a frame a placeholder.

#include "widgets/QGMWidget.h"

#include <QColor>
#include <QImage>

class QCameraViewWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QCameraViewWgt(QWidget *parent = nullptr);
    ~QCameraViewWgt() override;

    void setFrame(const QImage &frame);
    // Recorded only; the painting keeps showing the copied frame.
    void setFramePointer(QImage *frame);
    void setMirror(bool horizontal, bool vertical);
    void setAngle(int angle);
    void setShape(int shape);
    void setViewBackgroundColor(const QColor &color);

    QImage frame() const { return m_frame; }
    QImage *framePointer() const { return m_framePointer; }
    bool flipH() const { return m_flipH; }
    bool flipV() const { return m_flipV; }
    int angle() const { return m_angle; }
    int shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_backgroundColor = Qt::black;
    QImage *m_noCameraImage = nullptr;
    QImage *m_framePointer = nullptr;
    QImage m_frame;
    bool m_flipH = false;
    bool m_flipV = false;
    int m_angle = 0;
    int m_shape = 0;
};
