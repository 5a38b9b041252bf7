#include "recorder/capture/KeptOutputFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool KeptOutputFile::hold(const QString &path)
{
    release();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    return m_fd >= 0;
}

void KeptOutputFile::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool KeptOutputFile::isLost() const
{
    struct stat st = {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink == 0;
}

int KeptOutputFile::copyTo(const QString &path) const
{
    if (m_fd < 0)
        return EBADF;
    const QByteArray name = QFile::encodeName(path);
    const int out = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (out < 0)
        return errno;
    int error = 0;
    off_t from = 0;
    // The kernel copies on its own where it can; any file system falls back to reading and writing.
    for (;;) {
        const ssize_t n = ::copy_file_range(m_fd, &from, out, nullptr, 1 << 24, 0);
        if (n == 0)
            break;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            error = errno;
            break;
        }
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t got = ::pread(m_fd, buffer.data(), buffer.size(), from);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error = got < 0 ? errno : 0;
                break;
            }
            ssize_t done = 0;
            while (done < got) {
                const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0) {
                    error = put < 0 ? errno : EIO;
                    break;
                }
                done += put;
            }
            if (error)
                break;
            from += got;
        }
        break;
    }
    if (!error && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    if (error)
        ::unlink(name.constData());
    return error;
}
