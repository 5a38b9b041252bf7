#include "platform/system/WholeFileWriter.h"
#include "platform/system/TemporaryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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

namespace {

// The window's thread never waits for the record of temporaries: a save there goes on without it at once.
int recordPatienceMs()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() ? 0 : temporaries::Patience::kBriefMs;
}

} // namespace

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
    m_file.reset(new temporaries::File(recordPatienceMs()));
    if (!m_file->create(QFile::encodeName(target.absoluteFilePath()).toStdString(), temporaries::File::NamedAtCommit)) {
        const int code = errno;
        m_file.reset();
        return fail(QStringLiteral("Cannot create a file beside"), code);
    }
    m_fd = m_file->fd();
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
    // Named (and entered before the name: a kill after it leaves a file the next save removes), renamed over the
    // target in its folder, and closed.
    if (!m_file->commit()) {
        fail(QStringLiteral("Cannot replace"), errno);
        cancel();
        return false;
    }
    m_fd = -1;
    // Where the target is now: its folder may have been moved meanwhile.
    const std::string finished = m_file->finishedPath();
    const std::string folder = temporaries::folderOf(finished);
    // The new name is in place; a folder that cannot be synced (some file systems refuse it) changes nothing now.
    syncFolder(QFile::decodeName(folder.c_str()));
    temporaries::sweep(folder, finished, m_file->patience());
    m_file.reset();
    return true;
}

void WholeFileWriter::cancel()
{
    // Removed only while the name is still this writer's file.
    m_file.reset();
    m_fd = -1;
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
    temporaries::Patience patience(recordPatienceMs());
    return temporaries::sweep(QFile::encodeName(folder).toStdString(),
                              except.isEmpty() ? std::string() : QFile::encodeName(except).toStdString(), patience);
}
