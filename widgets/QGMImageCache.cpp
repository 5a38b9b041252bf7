#include "widgets/QGMImageCache.h"

#include <QCache>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

namespace {

struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Stamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct Entry
{
    Stamp stamp;
    QImage image;
};

// The cost is counted in KiB of decoded pixels; 64 MiB keeps every picture of the skins with room to spare.
constexpr int kMaxCostKiB = 64 * 1024;

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QCache<QString, Entry> &cache()
{
    static QCache<QString, Entry> entries(kMaxCostKiB);
    return entries;
}

bool stampOf(const QString &path, Stamp *stamp)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->size = info.st_size;
    stamp->modified = info.st_mtim;
    return true;
}

} // namespace

QImage QGMImageCache::image(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    Stamp stamp;
    if (!stampOf(path, &stamp)) {
        // Qt resources (":/...") have no file on disk; they are read as before.
        return path.startsWith(QLatin1Char(':')) ? QImage(path) : QImage();
    }
    {
        QMutexLocker lock(&cacheMutex());
        if (const Entry *entry = cache().object(path)) {
            if (entry->stamp == stamp)
                return entry->image;
        }
    }
    // Decoded outside the lock: two threads may decode the same file once each, which is harmless.
    QImage decoded(path);
    if (decoded.isNull())
        return decoded;
    const int cost = int(qMin<qint64>(decoded.sizeInBytes() / 1024 + 1, kMaxCostKiB));
    QMutexLocker lock(&cacheMutex());
    cache().insert(path, new Entry{stamp, decoded}, cost);
    return decoded;
}

void QGMImageCache::clear()
{
    QMutexLocker lock(&cacheMutex());
    cache().clear();
}
