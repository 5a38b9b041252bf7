/*
 * Stores a frame together with its look values and does all the picture work at paint time. Each
 * setter just records its value and requests a repaint, so setters may be called in any order, and
 * a changed flip, angle or shape applies to the frame already held.
 */
#include "recorder/capture/panels/QCameraViewWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/capture/panels/CameraPicture.h"

#include <QFont>
#include <QPainter>

QCameraViewWgt::QCameraViewWgt(QWidget *parent) : QGMWidget(parent)
{
    m_noCameraImage = new QImage(recorderResDir() + QStringLiteral("/image/CameraPreviewWgt/icon_no_camera.png"));
    // Changing a child's flags re-parents and hides it; the frameless hint matters only to a window.
    if (isWindow())
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

QCameraViewWgt::~QCameraViewWgt()
{
    delete m_noCameraImage;
}

void QCameraViewWgt::setFrame(const QImage &frame)
{
    // Copying a QImage shares its pixels, so this is cheap. A null frame brings the placeholder
    // back.
    m_frame = frame;
    update();
}

void QCameraViewWgt::setFramePointer(QImage *frame)
{
    m_framePointer = frame;
    update();
}

void QCameraViewWgt::setMirror(bool horizontal, bool vertical)
{
    m_flipH = horizontal;
    m_flipV = vertical;
    update();
}

void QCameraViewWgt::setAngle(int angle)
{
    m_angle = angle;
    update();
}

void QCameraViewWgt::setShape(int shape)
{
    m_shape = shape;
    update();
}

void QCameraViewWgt::setViewBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void QCameraViewWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    // Calls such as grab() can paint a hidden widget; only the base painting is done then.
    if (isHidden())
        return;
    QPainter painter(this);
    painter.save();
    const QRect r = rect();
    if (m_frame.isNull()) {
        // The background colour is used for the placeholder alone; around a picture the base
        // painting stays visible.
        painter.fillRect(r, m_backgroundColor);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(QColor(153, 153, 153));
        const QString text = tr("No cameras detected!");
        if (m_noCameraImage && !m_noCameraImage->isNull()) {
            // Icon and a 40 pixel text band are centred as one block: at height 240 with an icon
            // 60 high, the top is (240 - 60 - 40) / 2 = 70.
            const QRect icon((r.width() - m_noCameraImage->width()) / 2,
                             (r.height() - m_noCameraImage->height() - 40) / 2, m_noCameraImage->width(),
                             m_noCameraImage->height());
            painter.drawImage(icon.topLeft(), *m_noCameraImage);
            painter.drawText(QRect(0, icon.bottom() + 1, r.width(), 40), Qt::AlignCenter, text);
        } else {
            painter.drawText(r, Qt::AlignCenter, text);
        }
    } else {
        // The fit uses the frame's unturned size, whatever the angle.
        const QRect target = fitSizeInRect(r, m_frame.size());
        if (target.isValid()) {
            const QImage picture = viewPicture(m_frame, target.size(), m_flipH, m_flipV, m_angle);
            if (m_shape == 1) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            }
            drawCameraPicture(painter, target, picture, m_shape);
        }
    }
    painter.restore();
}
