#include "widgets/XmlFileLock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtDebug>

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
    // A holder that died is recognised by its process id at once; one killed while creating the lock leaves an
    // empty lock file, which counts as stale after a few seconds (a read-modify-write takes milliseconds).
    m_lock->setStaleLockTime(5000);
    m_locked = m_lock->tryLock(timeoutMs);
    if (!m_locked)
        qWarning("XmlFileLock: %s.lock is held by another process", qPrintable(xmlPath));
}

XmlFileLock::~XmlFileLock()
{
    if (m_locked)
        m_lock->unlock();
}

bool XmlFileLock::isLocked() const { return m_locked; }
