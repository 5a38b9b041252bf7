#include "platform/system/WholeFileWriter.h"
#include "platform/system/TemporaryRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

WholeFileWriter::WholeFileWriter(const QString &target) : m_target(target) {}

WholeFileWriter::~WholeFileWriter() { cancel(); }

bool WholeFileWriter::fail(const QString &what, int code)
{
    m_failed = true;
    m_error = QStringLiteral("%1 %2: %3").arg(what, m_target, QString::fromLocal8Bit(std::strerror(code)));
    return false;
}

bool WholeFileWriter::open()
{
    if (m_target.isEmpty())
        return fail(QStringLiteral("No file name for"), ENOENT);
    if (m_fd >= 0 || m_failed)
        return false;
    // Written through a link, as an editor would: the link stays a link.
    const QFileInfo info(m_target);
    if (info.isSymLink()) {
        const QString resolved = info.symLinkTarget();
        if (!resolved.isEmpty())
            m_target = resolved;
    }
    const QFileInfo target(m_target);
    if (target.exists() && !target.isFile())
        return fail(QStringLiteral("Not a plain file:"), EISDIR);
    // The umask decides the mode of a new file; an existing one keeps its own mode below.
    // A file without a name where the file system offers one: a process killed while writing leaves nothing behind.
    // It gets its name beside the target only in commit(), once it is whole.
    m_fd = ::open(QFile::encodeName(target.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // It is named through /proc; without /proc (and a kernel that refuses to link a descriptor itself) it could
    // never be: a named file then, as where the file system has no unnamed files.
    struct stat unnamed;
    if (m_fd >= 0 && ::stat((QByteArray("/proc/self/fd/") + QByteArray::number(m_fd)).constData(), &unnamed) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0) {
        int code = 0;
        m_fd = createBeside(&m_temporary, &code);
        if (m_fd < 0)
            return fail(QStringLiteral("Cannot create a file beside"), code);
        // Held until the file is in place or dropped, and only then entered as ours: another program's sweep
        // never takes a file that is still being made.
        ::flock(m_fd, LOCK_EX | LOCK_NB);
        temporaries::enter(QFile::encodeName(m_temporary).toStdString(), m_fd);
    } else {
        ::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    struct stat existing;
    if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0)
        ::fchmod(m_fd, existing.st_mode & 07777);
    return true;
}

QString WholeFileWriter::temporaryBase() const
{
    // A name near the file system's limit of 255 bytes leaves no room for the suffix: the temporary file takes a
    // shortened one.
    QString base = QFileInfo(m_target).fileName();
    while (QFile::encodeName(base).size() > 200)
        base.chop(1);
    return base;
}

int WholeFileWriter::createBeside(QString *name, int *code, int unnamedFd) const
{
    const QString folder = QFileInfo(m_target).absolutePath();
    const QString base = temporaryBase();
    const QByteArray unnamed = QByteArray("/proc/self/fd/") + QByteArray::number(unnamedFd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QStringLiteral("%1/.%2.cbtmp-%3")
                                      .arg(folder, base)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray encoded = QFile::encodeName(candidate);
        int fd = -1;
        if (unnamedFd < 0)
            fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        else
            fd = ::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, encoded.constData(), AT_SYMLINK_FOLLOW);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST) {
            *code = errno;
            return -1;
        }
    }
    *code = EEXIST;
    return -1;
}

bool WholeFileWriter::write(const char *data, qint64 size)
{
    if (m_fd < 0 || m_failed)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(QStringLiteral("Cannot write"), errno);
        }
        // A short count means the next write reports the reason (ENOSPC, EFBIG).
        data += written;
        size -= written;
        m_end += written;
        m_endsInHole = false;
    }
    return true;
}

bool WholeFileWriter::skip(qint64 size)
{
    if (m_fd < 0 || m_failed)
        return false;
    if (size <= 0)
        return true;
    if (::lseek(m_fd, off_t(size), SEEK_CUR) < 0)
        return fail(QStringLiteral("Cannot write"), errno);
    m_end += size;
    m_endsInHole = true;
    return true;
}

bool WholeFileWriter::commit()
{
    if (m_fd < 0 || m_failed) {
        cancel();
        return false;
    }
    // A hole at the end is not in the file until the size says so.
    if (m_endsInHole && ::ftruncate(m_fd, off_t(m_end)) != 0) {
        fail(QStringLiteral("Cannot write"), errno);
        cancel();
        return false;
    }
    if (::fsync(m_fd) != 0) {
        fail(QStringLiteral("Cannot sync"), errno);
        cancel();
        return false;
    }
    if (m_temporary.isEmpty()) {
        int code = 0;
        if (createBeside(&m_temporary, &code, m_fd) < 0) {
            fail(QStringLiteral("Cannot create a file beside"), code);
            cancel();
            return false;
        }
        // Whole and named: a save killed before the rename leaves it for the next save to remove.
        temporaries::enter(QFile::encodeName(m_temporary).toStdString(), m_fd);
    }
    // Renamed while its lock is still held: another save's sweep must not take it between close and rename.
    const QByteArray temporary = QFile::encodeName(m_temporary);
    if (::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0) {
        fail(QStringLiteral("Cannot replace"), errno);
        cancel();
        return false;
    }
    m_temporary.clear();
    // In place, it is the user's file, whatever its name.
    temporaries::leave(temporary.toStdString());
    const int fd = m_fd;
    m_fd = -1;
    // Synced above: a late error of close() no longer concerns the bytes.
    ::close(fd);
    // The new name is in place; a folder that cannot be synced (some file systems refuse it) changes nothing now.
    syncFolder(QFileInfo(m_target).absolutePath());
    removeOurTemporaries(QFileInfo(m_target).absolutePath(), m_target);
    return true;
}

void WholeFileWriter::cancel()
{
    if (!m_temporary.isEmpty()) {
        // Removed only while the name is still this writer's file.
        const QByteArray temporary = QFile::encodeName(m_temporary);
        struct stat made, named;
        if (m_fd >= 0 && ::fstat(m_fd, &made) == 0 && ::lstat(temporary.constData(), &named) == 0
            && made.st_dev == named.st_dev && made.st_ino == named.st_ino)
            ::unlink(temporary.constData());
        temporaries::leave(temporary.toStdString());
        m_temporary.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool WholeFileWriter::writeWhole(const QString &target, const QByteArray &bytes, QString *error)
{
    WholeFileWriter writer(target);
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

bool WholeFileWriter::syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool WholeFileWriter::isOurTemporaryName(const QString &fileName)
{
    return temporaries::isOurName(QFile::encodeName(fileName).toStdString());
}

int WholeFileWriter::removeOurTemporaries(const QString &folder, const QString &except)
{
    return temporaries::sweep(QFile::encodeName(folder).toStdString(),
                              except.isEmpty() ? std::string() : QFile::encodeName(except).toStdString());
}
