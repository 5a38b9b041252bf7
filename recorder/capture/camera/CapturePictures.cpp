/*
 * Turns, converts and names pictures for the recording, and wraps a packed picture in an engine
 * frame that is pushed and released within one call.
 */
#include "recorder/capture/camera/CapturePictures.h"

#include "online/MD5Digest.h"
#include "recorder/app/common/RecorderHelpers.h"

#include <QTransform>

QImage mirroredAndTurned(const QImage &picture, bool flipH, bool flipV, int angle)
{
    QImage out = (flipH || flipV) ? picture.mirrored(flipH, flipV) : picture;
    // Whole turns are skipped. An angle that is not a multiple of 90 gives a larger picture, the
    // bounding box of the turned one.
    if (angle % 360 != 0)
        out = out.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    return out;
}

QString recordingThumbnailPath(const QString &outputPath)
{
    const std::string digest = MD5Digest(outputPath.toUtf8().toStdString()).toHexString();
    return recorderTempDir() + QLatin1Char('/') + QString::fromStdString(digest) + QStringLiteral(".JPG");
}

QImage packedRgb32(const QImage &picture)
{
    const QImage::Format format = picture.format();
    if (picture.isNull() || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

void pushPictureToRecorder(vl_handle recorder, const QImage &picture, bool camera, qint64 takenAt)
{
    if (!recorder || picture.isNull())
        return;
    // Held in a local because the frame is given a bare pointer to its pixels, which must stay
    // valid until the push returns.
    const QImage packed = packedRgb32(picture);
    vl_handle frame = vlFrameCreate();
    if (!frame)
        return;
    vlFrameSetPixelFormat(frame, VL_PIX_RGB32);
    vlFrameSetSize(frame, packed.width(), packed.height());
    vlFrameAttachPlane(frame, 0, packed.constBits(), packed.bytesPerLine());
    // An unknown time is left unset, so the picture is placed at its arrival.
    if (takenAt != VL_TIME_UNKNOWN)
        vlFrameSetTime(frame, takenAt);
    if (camera)
        vlRecorderPushCamera(recorder, frame, 1, 0);
    else
        vlRecorderPushPicture(recorder, frame);
    vlFrameRelease(frame);
}
