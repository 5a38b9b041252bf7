#include "widgets/XmlFileLock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtDebug>

#include <sys/statvfs.h>

bool setAsideDamagedFile(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    for (int n = 0; n < 100; ++n) {
        QString target = path + QStringLiteral(".corrupt-") + stamp;
        if (n > 0)
            target += QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::rename(path, target))
            return false;
        qWarning("%s does not parse, set aside as %s", qPrintable(path), qPrintable(target));
        return true;
    }
    return false;
}

XmlFileLock::XmlFileLock(const QString &xmlPath, int timeoutMs)
    : m_lock(new QLockFile(xmlPath + QStringLiteral(".lock")))
{
    // A holder that died is recognised by its process id at once. No age rule: QLockFile's would hand the lock of a
    // holder that lives but is slow (a busy disk) to a second writer. Only a lock file that names no holder (its
    // maker was killed while writing it) is taken over by age.
    m_lock->setStaleLockTime(0);
    const QString lockPath = xmlPath + QStringLiteral(".lock");
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        m_locked = m_lock->tryLock(int(qBound<qint64>(0, left, 200)));
        // Only a lock held by someone else is worth waiting for (not a folder that refuses the lock file).
        if (m_locked || left <= 0 || m_lock->error() != QLockFile::LockFailedError)
            break;
        qint64 pid = 0;
        QString host, application;
        const QFileInfo lockFile(lockPath);
        if (!m_lock->getLockInfo(&pid, &host, &application) && lockFile.exists()
            && lockFile.lastModified().msecsTo(QDateTime::currentDateTime()) > 5000)
            m_lock->removeStaleLockFile();
    }
    if (m_locked)
        return;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        qWarning("XmlFileLock: %s is held by another process", qPrintable(lockPath));
        break;
    case QLockFile::PermissionError:
        qWarning("XmlFileLock: %s cannot be created: no permission to write in its folder", qPrintable(lockPath));
        break;
    default: {
        // QLockFile tells no more: a full disk is the usual cause, and the folder says whether it is the one.
        struct statvfs room;
        const QByteArray folder = QFile::encodeName(QFileInfo(lockPath).absolutePath());
        const bool full = ::statvfs(folder.constData(), &room) == 0 && (room.f_bavail == 0 || room.f_favail == 0);
        qWarning("XmlFileLock: %s cannot be created: %s", qPrintable(lockPath),
                 full ? "no space left on the device" : "the file cannot be written");
        break;
    }
    }
}

XmlFileLock::~XmlFileLock()
{
    if (m_locked)
        m_lock->unlock();
}

bool XmlFileLock::isLocked() const { return m_locked; }
