/*
 * Renames unusable files out of the way and queues a notice about each for later display. The
 * queue and the set of notices already told share one mutex, so any thread may add or take.
 */
#include "platform/system/DamagedFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtDebug>

namespace {

QMutex noticeLock;
QVector<FileNotice> &pendingNotices()
{
    static QVector<FileNotice> notices;
    return notices;
}

} // namespace

bool setAsideDamagedFile(const QString &path, const QString &reason, QString *setAsidePath)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    // The plain stamped name is tried first, then "-1" up to "-99" behind it.
    for (int n = 0; n < 100; ++n) {
        QString target = path + QStringLiteral(".corrupt-") + stamp;
        if (n > 0)
            target += QLatin1Char('-') + QString::number(n);
        // exists() follows links and is false for a dangling one, hence the separate link test.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (!QFile::rename(path, target))
            return false;
        qWarning("%s does not parse, set aside as %s", qPrintable(path), qPrintable(target));
        addFileNotice({path, reason, target});
        if (setAsidePath)
            *setAsidePath = target;
        return true;
    }
    return false;
}

void addFileNotice(const FileNotice &notice)
{
    QMutexLocker hold(&noticeLock);
    // A file read many times in a run (each setting on its own) is told once.
    static QSet<QString> told;
    // Taking the notices does not clear this set, so a told pair stays silent for the rest of the
    // run.
    const QString key = notice.file + QLatin1Char('\n') + notice.reason;
    if (told.contains(key))
        return;
    told.insert(key);
    pendingNotices().append(notice);
}

QVector<FileNotice> takeFileNotices()
{
    QMutexLocker hold(&noticeLock);
    QVector<FileNotice> taken;
    // Swapping empties the queue under the lock, so each notice is handed out once.
    taken.swap(pendingNotices());
    return taken;
}
