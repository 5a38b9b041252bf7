// Engine-facing helpers of the preview player layer: opening media as engine streams (with the
// program's packed container), thumbnails and stills as QImage, and index-entry walks.
#pragma once

#include "platform/vidloom/vidloom.h"

#include <QImage>
#include <QSize>
#include <QString>

// Opens a file for reading as an engine stream; a packed file is opened at its payload.
// mode is set on the stream. Null when the file cannot be opened or is packed with another version.
vl_handle openMediaStream(const QString &path, int mode = 0);
// Creates a file for writing. With protect, the packed header (with key, a random one when 0) is
// written first and the returned stream starts after it; without, the key only becomes the mode.
vl_handle openMediaStream(const QString &path, int key, bool protect);

// The player's current picture as a new ARGB32 image (0 x 0 = the engine's size), or null.
QImage *extractFrameImage(vl_handle player, int width, int height);

// Thumbnails (cover or picture at position x duration) as new ARGB32 images, or null.
QImage *thumbnailOfContainer(vl_handle container, bool frameOnly, int maxWidth, int maxHeight, double position);
QImage *thumbnailOfStream(vl_handle stream, bool frameOnly, int maxWidth, int maxHeight, double position);
QImage *thumbnailOfFile(const char *utf8Path, bool frameOnly, int maxWidth, int maxHeight, double position,
                        int mode = 0);

// End time of the container's last index entry in µs; 0 for one entry or none.
qint64 entriesEndTime(const char *utf8Path, int mode = 0);

// Sum of the frame durations of an animated picture in µs; 0 for a single frame or an unreadable file.
qint64 animatedImageDuration(const char *utf8Path);
// One decoded picture at time t_us as a 32-bit image (target size, or the natural size when empty).
QImage decodeFrameImage(const char *utf8Path, qint64 t_us, QSize target = QSize());
