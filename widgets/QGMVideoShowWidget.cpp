/*
 * Passes the latest frame from the thread that delivers it to the thread that paints. presentFrame
 * and clearFrame replace m_frame under the lock and then emit a queued signal whose slot schedules
 * a repaint; frames arriving faster than repaints simply overwrite each other.
 */
#include "widgets/QGMVideoShowWidget.h"

#include <QMutexLocker>
#include <QPainter>

QGMVideoShowWidget::QGMVideoShowWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    // Qt no longer clears the widget first, so paintEvent has to cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Frames arrive on engine threads; painting happens on the GUI thread.
    connect(this, &QGMVideoShowWidget::emitDrawImageData, this, &QGMVideoShowWidget::drawImageData,
            Qt::QueuedConnection);
    connect(this, &QGMVideoShowWidget::emitDrawYUVImageData, this, &QGMVideoShowWidget::drawYUVImageData,
            Qt::QueuedConnection);
}

QGMVideoShowWidget::~QGMVideoShowWidget() = default;

void QGMVideoShowWidget::presentFrame(const QImage &frame)
{
    {
        QMutexLocker lock(&m_frameLock);
        m_frame = frame;
    }
    emit emitDrawImageData();
}

void QGMVideoShowWidget::clearFrame()
{
    {
        QMutexLocker lock(&m_frameLock);
        m_frame = QImage();
    }
    emit emitDrawImageData();
}

QImage QGMVideoShowWidget::currentFrame() const
{
    QMutexLocker lock(&m_frameLock);
    return m_frame;
}

void QGMVideoShowWidget::drawImageData()
{
    update();
}

void QGMVideoShowWidget::drawYUVImageData()
{
    update();
}

void QGMVideoShowWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Works on a copy so the lock is not held while drawing.
    const QImage frame = currentFrame();
    if (frame.isNull())
        return;
    // A 1920 by 1080 frame in an 800 by 600 widget becomes 800 by 450 and starts at y 75.
    QSize fitted = frame.size();
    fitted.scale(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, frame);
}
