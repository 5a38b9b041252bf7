#include "platform/system/WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    const QString folder = target.absolutePath();
    // A name near the file system's limit of 255 bytes leaves no room for the suffix: the temporary file takes a
    // shortened one.
    QString base = target.fileName();
    while (QFile::encodeName(base).size() > 200)
        base.chop(1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QStringLiteral("%1/%2.%3")
                                      .arg(folder, base)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // The umask decides the mode of a new file; an existing one keeps its own mode below.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = candidate;
            break;
        }
        if (errno != EEXIST)
            return fail(QStringLiteral("Cannot create a file beside"), errno);
    }
    if (m_fd < 0)
        return fail(QStringLiteral("Cannot create a file beside"), EEXIST);
    struct stat existing;
    if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0)
        ::fchmod(m_fd, existing.st_mode & 07777);
    return true;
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
    }
    return true;
}

bool WholeFileWriter::commit()
{
    if (m_fd < 0 || m_failed) {
        cancel();
        return false;
    }
    if (::fsync(m_fd) != 0) {
        fail(QStringLiteral("Cannot sync"), errno);
        cancel();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        fail(QStringLiteral("Cannot close"), errno);
        cancel();
        return false;
    }
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        fail(QStringLiteral("Cannot replace"), errno);
        cancel();
        return false;
    }
    m_temporary.clear();
    // The new name is in place; a folder that cannot be synced (some file systems refuse it) changes nothing now.
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void WholeFileWriter::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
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
