/*
 * Puts an advisory lock on an open file by calling flock on its descriptor. The file has to be
 * opened first, since lock and unlock refuse a closed one. m_lockMode records what this object
 * holds, so asking again for the same mode succeeds without a system call, and the destructor
 * gives the lock back while the file is still open.
 */
#include "widgets/QtLockedFile.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

QtLockedFile::QtLockedFile() = default;

QtLockedFile::QtLockedFile(const QString &name) : QFile(name) {}

QtLockedFile::~QtLockedFile()
{
    if (isOpen())
        unlock();
}

bool QtLockedFile::open(OpenMode mode)
{
    if (mode & QIODevice::Truncate) {
        qWarning("QtLockedFile::open(): Truncate mode not allowed.");
        return false;
    }
    if (!QFile::open(mode))
        return false;
    const int fd = handle();
    const int flags = fcntl(fd, F_GETFD);
    if (flags != -1)
        fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    return true;
}

bool QtLockedFile::lock(LockMode mode, bool block)
{
    if (!isOpen()) {
        qWarning("QtLockedFile::lock(): file is not opened");
        return false;
    }
    if (mode == NoLock)
        return unlock();
    if (mode == m_lockMode)
        return true;
    if (m_lockMode != NoLock)
        unlock();

    const int operation = (mode == ReadLock ? LOCK_SH : LOCK_EX) | (block ? 0 : LOCK_NB);
    int result;
    // A signal can interrupt a blocking wait with EINTR, which is no refusal, so the request is
    // repeated.
    do {
        result = flock(handle(), operation);
    } while (result == -1 && errno == EINTR);
    if (result == -1) {
        // EWOULDBLOCK is the ordinary answer to a non-blocking request while another holder has
        // the file, so it isn't logged.
        if (errno != EWOULDBLOCK)
            qWarning("QtLockedFile::lock(): flock failed: %s", std::strerror(errno));
        return false;
    }
    m_lockMode = mode;
    return true;
}

bool QtLockedFile::unlock()
{
    if (!isOpen()) {
        qWarning("QtLockedFile::unlock(): file is not opened");
        return false;
    }
    if (!isLocked())
        return true;
    if (flock(handle(), LOCK_UN) == -1) {
        qWarning("QtLockedFile::unlock(): flock failed: %s", std::strerror(errno));
        return false;
    }
    m_lockMode = NoLock;
    return true;
}
