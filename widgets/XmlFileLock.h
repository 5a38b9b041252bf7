#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Holds the lock of an XML file ("<path>.lock") for one read-modify-write, so that the programs writing one
// file in turns lose no value. Waits up to timeoutMs for another process; a lock left by a process that died
// is taken over. Without the lock a caller only reads.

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
