// A small file system the tests can fill up: a tmpfs mounted in a mount namespace of the test's own (root, or a
// user allowed to unshare), else nothing (then a file size limit, RLIMIT_FSIZE, stands in for a full disk).
#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace smallfs {

// Call before any thread starts: a mount namespace belongs to the threads made after the call (and to child
// processes). True when a tmpfs of `size` (mount option text, "4m") now lies at the folder.
inline bool mountTmpfs(const QString &folder, const char *size)
{
    // A program writing past a size limit gets SIGXFSZ; the write's error is what the tests look at.
    std::signal(SIGXFSZ, SIG_IGN);
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = QByteArray("mode=0700,size=") + size;
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

// Takes all free room of the tmpfs at the folder but `leave` bytes, or, without a tmpfs, limits the size of the
// files this process (and its children started meanwhile) may write to `leave` bytes. Gives it back when it goes.
class DiskFull
{
public:
    DiskFull(const QString &folder, bool tmpfs, qint64 leave) : m_folder(folder), m_tmpfs(tmpfs), m_leave(leave)
    {
        if (!m_tmpfs) {
            getrlimit(RLIMIT_FSIZE, &m_old);
            struct rlimit limited = m_old;
            limited.rlim_cur = rlim_t(leave);
            setrlimit(RLIMIT_FSIZE, &limited);
            return;
        }
        m_filler = folder + QStringLiteral("/filler");
        const int fd = ::open(QFile::encodeName(m_filler).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const QByteArray block(4096, 'f');
        qint64 size = 0;
        while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) == block.size())
            size += block.size();
        if (fd >= 0 && leave > 0 && ::ftruncate(fd, std::max<qint64>(0, size - leave)) != 0)
            size = -1;
        if (fd >= 0)
            ::close(fd);
    }
    ~DiskFull()
    {
        if (m_tmpfs)
            QFile::remove(m_filler);
        else
            setrlimit(RLIMIT_FSIZE, &m_old);
    }
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

    // The room really left.
    qint64 freeBytes() const
    {
        if (!m_tmpfs)
            return m_leave;
        struct statvfs info;
        return statvfs(QFile::encodeName(m_folder).constData(), &info) == 0 ? qint64(info.f_bavail) * info.f_frsize
                                                                             : -1;
    }

private:
    QString m_folder;
    bool m_tmpfs;
    qint64 m_leave;
    QString m_filler;
    struct rlimit m_old = {};
};

} // namespace smallfs
