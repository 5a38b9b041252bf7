#include "widgets/XmlFileLock.h"

#include "platform/system/FolderCheck.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtDebug>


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
        // QLockFile tells no more: the folder check says why (a full disk is the usual cause).
        const int error = folderWriteError(QFileInfo(lockPath).absolutePath(), QStringLiteral(".lock-probe"), 0, 1);
        qWarning("XmlFileLock: %s cannot be created: %s", qPrintable(lockPath),
                 error ? qPrintable(folderErrorText(error)) : "the file cannot be written");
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
