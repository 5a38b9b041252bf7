/*
 * Prepares camera frames for display: masks them to a circle, or scales, mirrors and turns them to
 * a target size, and maps a flip the user asks for onto the source picture's flags.
 */
#include "recorder/capture/panels/CameraPicture.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/camera/CapturePictures.h"

#include <QPainter>
#include <QPainterPath>

QPixmap roundCameraPicture(const QImage &picture)
{
    QPixmap pixmap(picture.size());
    // A new pixmap holds undefined pixels, so what lies outside the circle has to be made
    // transparent first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = qMin(picture.width(), picture.height());
    QPainterPath circle;
    // For 640 x 480 the side is 480 and the circle's square starts at x = 80, y = 0.
    circle.addEllipse(QRect((picture.width() - side) / 2, (picture.height() - side) / 2, side, side));
    painter.setClipPath(circle);
    painter.drawImage(0, 0, picture);
    return pixmap;
}

void drawCameraPicture(QPainter &painter, const QRect &target, const QImage &picture, int shape)
{
    if (shape == 1)
        painter.drawPixmap(target, roundCameraPicture(picture));
    else
        painter.drawImage(target, picture);
}

QImage viewPicture(const QImage &frame, const QSize &target, bool flipH, bool flipV, int angle)
{
    if (angle == 90 || angle == 270) {
        // A quarter turn makes 640 x 480 into 480 x 640, so the crop is worked out against the
        // swapped size.
        const QRect crop = fitRectInSize(QRect(0, 0, frame.width(), frame.height()),
                                         QSize(frame.height(), frame.width()));
        return mirroredAndTurned(frame, flipH, flipV, angle)
            .copy(crop)
            .scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB888);
    }
    const QImage scaled = frame.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    // The other turns keep width and height, so the result still has the target size.
    return mirroredAndTurned(scaled, flipH, flipV, angle);
}

void toggleVisibleFlip(bool &flipH, bool &flipV, int angle, bool horizontal)
{
    const bool turned = angle == 90 || angle == 270;
    // At angle 0 a horizontal flip toggles flipH. At 90 or 270 the picture's axes are exchanged,
    // so the same request toggles flipV, and a vertical one flipH.
    bool &flip = (horizontal != turned) ? flipH : flipV;
    flip = !flip;
}
