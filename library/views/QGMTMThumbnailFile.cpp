#include "library/views/QGMTMThumbnailFile.h"

#include "player/MediaStreamHelpers.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <memory>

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
    const QImage picture = decoded->scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QDir().mkpath(QFileInfo(thumbnailPath).absolutePath());
    if (!force && QFileInfo::exists(thumbnailPath))
        return true;
    return picture.save(thumbnailPath, "PNG", 80);
}

QString thumbnailCachePath(const QString &mediaPath)
{
    return QStringLiteral("%1/mediaTemp/%2.png").arg(userAppDataPath(), md5Hex(mediaPath));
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
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxThumbnailPixels)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}
