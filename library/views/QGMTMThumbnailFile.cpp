/*
 * Creates thumbnail files for media and keeps decoded pictures in a cache shared between threads.
 * thumbnailForStored prefers a usable stored file and otherwise has a PNG made under a name
 * derived from the media path. thumbnailImage answers from the cache while the file is unchanged
 * and decodes it again otherwise. One mutex guards each access to the cache, while decoding and
 * file writing run outside it.
 */
#include "library/views/QGMTMThumbnailFile.h"

#include "library/data/QGMTMBaseLoadingData.h"
#include "player/MediaStreamHelpers.h"
#include "widgets/QGMHelpers.h"

#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

struct CachedPicture
{
    // Time and size of the file when it was decoded; an entry counts only while both still match
    // the file.
    QDateTime modified;
    qint64 size;
    QImage image;
};

QMutex g_pictureLock;
// Up to 64 MiB of decoded pictures; cost in KiB.
QCache<QString, CachedPicture> g_pictures(64 * 1024);

void keepPicture(const QString &path, const QFileInfo &file, const QImage &image)
{
    QMutexLocker lock(&g_pictureLock);
    // The cache takes ownership and replaces an older entry for the path. A 200 x 200 picture at 4
    // bytes a pixel costs 160000 / 1024 = 156; a null image costs 1, so a failed decode is
    // remembered too.
    g_pictures.insert(path, new CachedPicture{file.lastModified(), file.size(), image},
                      qMax<qint64>(1, image.sizeInBytes() / 1024));
}

} // namespace

QImage thumbnailImage(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    const QFileInfo file(path);
    if (!file.isFile())
        return QImage();
    {
        QMutexLocker lock(&g_pictureLock);
        // The pointer is valid only under the lock, since another insert may delete the entry; the
        // image is copied out before the lock ends.
        if (const CachedPicture *kept = g_pictures.object(path))
            if (kept->modified == file.lastModified() && kept->size == file.size())
                return kept->image;
    }
    // Decoded without the lock: another thread may decode the same file meanwhile, which costs only time.
    const QImage image = readThumbnailPicture(path);
    keepPicture(path, file, image);
    return image;
}

bool createThumbnailFile(const QString &thumbnailPath, const QString &mediaPath, bool force)
{
    if (thumbnailPath.isEmpty())
        return false;
    if (!force && QFileInfo::exists(thumbnailPath))
        return true;
    if (!QFileInfo(mediaPath).isFile())
        return false;
    std::unique_ptr<QImage> decoded(thumbnailOfFile(mediaPath.toUtf8().constData(), false, 200, 200, 0.0));
    if (!decoded || decoded->isNull())
        return false;
    // Fits the picture into the square with its proportions kept, enlarging small ones: 400 x 300
    // becomes 200 x 150, 100 x 50 becomes 200 x 100.
    const QImage picture = decoded->scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QDir().mkpath(QFileInfo(thumbnailPath).absolutePath());
    // Decoding takes time, and another thread may have written the file meanwhile; without force
    // that file is kept.
    if (!force && QFileInfo::exists(thumbnailPath))
        return true;
    if (!picture.save(thumbnailPath, "PNG", 80))
        return false;
    // The views show this file next: they find it decoded here, on the thread that made it.
    keepPicture(thumbnailPath, QFileInfo(thumbnailPath), picture);
    return true;
}

QString thumbnailCachePath(const QString &mediaPath)
{
    QString root = QGMTMBaseLoadingData::mediaTempRoot();
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (root.isEmpty())
        root = userAppDataPath();
    // The same media path gives the same name, so a file changed in place keeps its old thumbnail
    // unless creation is forced.
    return QStringLiteral("%1/mediaTemp/%2.png").arg(root, md5Hex(mediaPath));
}

QString thumbnailForStored(const QString &storedThumbnail, const QString &mediaPath)
{
    // A relative path would be read against whatever the working folder happens to be.
    if (!storedThumbnail.isEmpty() && QDir::isAbsolutePath(storedThumbnail) && QFileInfo(storedThumbnail).isFile())
        return storedThumbnail;
    if (mediaPath.isEmpty())
        return QString();
    const QString cached = thumbnailCachePath(mediaPath);
    if (createThumbnailFile(cached, mediaPath, false) && QFileInfo(cached).isFile())
        return cached;
    return QString();
}

QImage readThumbnailPicture(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    const QSize size = reader.size();
    // The size is checked before decoding, so an oversized picture is not loaded. The product is
    // 64-bit because 50000 x 50000 would overflow an int. A format that reports no size is
    // refused.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxThumbnailPixels)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}
