#pragma once

#include <QFile>

// A file with an advisory lock on it (flock). The kernel drops the lock when
// the process ends, however it ends, so a crashed holder never blocks the
// next one. Locks of two opens of the same file conflict, also within one
// process. The descriptor is not inherited by child processes.
class QtLockedFile : public QFile
{
public:
    enum LockMode { NoLock = 0, ReadLock, WriteLock };

    QtLockedFile();
    explicit QtLockedFile(const QString &name);
    ~QtLockedFile() override;

    // Truncating a file someone else may hold locked is refused.
    bool open(OpenMode mode) override;

    bool lock(LockMode mode, bool block = true);
    bool unlock();
    bool isLocked() const { return m_lockMode != NoLock; }
    LockMode lockMode() const { return m_lockMode; }

private:
    LockMode m_lockMode = NoLock;
};
