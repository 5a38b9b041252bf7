#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Holds the lock of an XML file ("<path>.lock") for one read-modify-write, so that the programs writing one
// file in turns lose no value. Waits up to timeoutMs for another process; a lock left by a process that died
// is taken over. Without the lock a caller only reads.
// A file that does not parse keeps its bytes under "<path>.corrupt-<time>" beside it, so that the program goes
// on with defaults without losing it; false when no free name could be taken or it could not be renamed.
bool setAsideDamagedFile(const QString &path);

class XmlFileLock
{
public:
    explicit XmlFileLock(const QString &xmlPath, int timeoutMs = 15000);
    ~XmlFileLock();
    bool isLocked() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};
