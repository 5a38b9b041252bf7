#pragma once

#include <QImage>
#include <QString>

// Thumbnails of media files: a picture decoded from the media, fitted into 200 x 200 and saved as PNG.

// Makes the thumbnail when its file is missing or force is set; true also when nothing had to be done, false when
// no picture could be decoded (the media is not a regular file, or holds no picture) or the file could not be
// written. The thumbnail's folder is created when missing.
bool createThumbnailFile(const QString &thumbnailPath, const QString &mediaPath, bool force);

// The program's own thumbnail file for a media path: the "mediaTemp" folder of the user's temporary folder (the
// library's media temporary root; the user data folder until one is set) and the MD5 of the path's UTF-8 bytes
// as its name, so that nothing read from a file decides where a thumbnail is written.
QString thumbnailCachePath(const QString &mediaPath);

// The thumbnail of media named in a file, with the thumbnail path the file stores: that path when it is absolute
// and names a regular file (it is only ever read); otherwise the program's own cache file, made when missing; an
// empty text when neither exists.
QString thumbnailForStored(const QString &storedThumbnail, const QString &mediaPath);

// Pictures shown as thumbnails and icons are decoded only from regular files (a FIFO would block for ever) and only
// when their header announces at most this many pixels (a small file can announce gigabytes of pixels).
constexpr qint64 kMaxThumbnailPixels = qint64(4096) * 4096;
QImage readThumbnailPicture(const QString &path);
// A picture file decoded once and kept in a bounded cache while the file is unchanged; safe from any thread. A
// thumbnail made by createThumbnailFile is kept at once, so the views never decode it themselves.
QImage thumbnailImage(const QString &path);
