#pragma once

// Picture steps the recording shares between its screen frames and its webcam: turning a camera picture as
// the webcam settings ask, the first-frame thumbnail's file name, and handing a picture to the engine recorder.

#include "platform/vidloom/vidloom.h"

#include <QImage>
#include <QString>

// The picture mirrored (left-right with flipH, top-bottom with flipV), then turned by angle degrees clockwise.
QImage mirroredAndTurned(const QImage &picture, bool flipH, bool flipV, int angle);

// The thumbnail of a recording: the recorder's temporary folder + "/" + the MD5 digest of the output path's
// UTF-8 bytes in lower-case hexadecimal + ".JPG". One name per output path.
QString recordingThumbnailPath(const QString &outputPath);

// The picture in the engine's picture layout, packed 32-bit B, G, R, A (RGB32 or ARGB32): other layouts, such
// as the 24-bit or 16-bit pictures of some cameras, are converted to RGB32.
QImage packedRgb32(const QImage &picture);

// Pushes one picture into the recorder: as a screen picture, or as a camera picture (whose corners the round
// camera's mask covers). The picture is packed first (packedRgb32); the engine copies the pixels
// before returning. Nothing for a null recorder or picture. A time taken from the recorder's recorded time
// when the picture was taken places it there; without one it is placed at its arrival.
void pushPictureToRecorder(vl_handle recorder, const QImage &picture, bool camera, qint64 takenAt = VL_TIME_UNKNOWN);
