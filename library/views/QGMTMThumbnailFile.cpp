#include "library/views/QGMTMThumbnailFile.h"

#include "player/MediaStreamHelpers.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <memory>

bool createThumbnailFile(const QString &thumbnailPath, const QString &mediaPath, bool force)
{
    if (thumbnailPath.isEmpty())
        return false;
    if (!force && QFileInfo::exists(thumbnailPath))
        return true;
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
