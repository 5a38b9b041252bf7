#include "recorder/capture/KeptOutputFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr size_t kChunk = 1 << 20;
// What one refresh copies at most while the recording runs: a large file copied at once would hold up the
// frames for seconds.
constexpr off_t kRefreshBytes = 16 << 20;

// Writes all of data at offset; 0 or the errno.
int writeAll(int fd, const char *data, size_t size, off_t at)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, data + done, size - done, at + off_t(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        done += size_t(put);
    }
    return 0;
}

// Reads up to size bytes at offset; the count, or -1 with errno set.
ssize_t readSome(int fd, char *data, size_t size, off_t at)
{
    for (;;) {
        const ssize_t got = ::pread(fd, data, size, at);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

// Copies from..end of in to the same place in out; 0 or the errno. The kernel copies on its own where it can;
// any file system falls back to reading and writing.
int copyRange(int in, int out, off_t from, off_t end)
{
    while (from < end) {
        off_t to = from;
        const ssize_t n = ::copy_file_range(in, &from, out, &to, size_t(std::min<off_t>(end - from, 1 << 24)), 0);
        if (n > 0)
            continue;
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        std::vector<char> buffer(kChunk);
        while (from < end) {
            const ssize_t got = readSome(in, buffer.data(), size_t(std::min<off_t>(end - from, off_t(kChunk))), from);
            if (got < 0)
                return errno;
            if (got == 0)
                return 0;
            if (const int error = writeAll(out, buffer.data(), size_t(got), from))
                return error;
            from += got;
        }
    }
    return 0;
}

} // namespace

bool KeptOutputFile::hold(const QString &path)
{
    release();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st = {};
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
    return m_fd >= 0;
}

void KeptOutputFile::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_device = 0;
    m_inode = 0;
    m_copied = 0;
}

void KeptOutputFile::swap(KeptOutputFile &other)
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_device, other.m_device);
    std::swap(m_inode, other.m_inode);
    std::swap(m_copied, other.m_copied);
}

bool KeptOutputFile::isLost() const
{
    struct stat st = {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink == 0;
}

bool KeptOutputFile::isAt(const QString &path) const
{
    struct stat st = {};
    return m_fd >= 0 && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
           && st.st_dev == m_device && st.st_ino == m_inode;
}

QString KeptOutputFile::currentPath() const
{
    if (m_fd < 0 || isLost())
        return QString();
    // The kernel keeps the name an open file has now; it is believed only once it names this very file.
    char name[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_fd);
    const ssize_t n = ::readlink(link.constData(), name, PATH_MAX);
    if (n <= 0)
        return QString();
    const QString path = QFile::decodeName(QByteArray(name, int(n)));
    return isAt(path) ? path : QString();
}

int KeptOutputFile::copyTo(const QString &path) const
{
    KeptOutputFile copy;
    return copyTo(path, copy, true);
}

int KeptOutputFile::copyTo(const QString &path, KeptOutputFile &copy, bool whole) const
{
    copy.release();
    if (m_fd < 0)
        return EBADF;
    const QByteArray name = QFile::encodeName(path);
    const int out = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (out < 0)
        return errno;
    struct stat st = {};
    int error = ::fstat(out, &st) == 0 ? 0 : errno;
    copy.m_fd = out;
    copy.m_device = st.st_dev;
    copy.m_inode = st.st_ino;
    if (!error)
        error = refresh(copy, whole, true);
    if (error) {
        // Only the file made here goes, and only while it still has the name.
        if (copy.isAt(path))
            ::unlink(name.constData());
        copy.release();
    }
    return error;
}

int KeptOutputFile::refresh(KeptOutputFile &copy, bool whole, bool sync) const
{
    if (m_fd < 0 || copy.m_fd < 0)
        return EBADF;
    struct stat st = {};
    if (::fstat(m_fd, &st) != 0)
        return errno;
    const off_t size = st.st_size;
    if (!whole) {
        // The engine adds at the end while it records; what it mends further back waits for the whole pass.
        if (size > copy.m_copied) {
            const off_t end = std::min(size, copy.m_copied + kRefreshBytes);
            if (const int error = copyRange(m_fd, copy.m_fd, copy.m_copied, end))
                return error;
            copy.m_copied = end;
        }
        return sync && ::fdatasync(copy.m_fd) != 0 ? errno : 0;
    }
    // The part already copied is compared and only what differs is written again: a stop has little to write.
    std::vector<char> mine(kChunk), theirs(kChunk);
    const off_t compared = std::min(copy.m_copied, size);
    for (off_t at = 0; at < compared;) {
        const size_t want = size_t(std::min<off_t>(compared - at, off_t(kChunk)));
        const ssize_t a = readSome(m_fd, mine.data(), want, at);
        if (a < 0)
            return errno;
        if (a == 0)
            break;
        const ssize_t b = readSome(copy.m_fd, theirs.data(), size_t(a), at);
        if (b < 0)
            return errno;
        if (b != a || std::memcmp(mine.data(), theirs.data(), size_t(a)) != 0) {
            if (const int error = writeAll(copy.m_fd, mine.data(), size_t(a), at))
                return error;
        }
        at += a;
    }
    if (const int error = copyRange(m_fd, copy.m_fd, compared, size))
        return error;
    if (::ftruncate(copy.m_fd, size) != 0)
        return errno;
    copy.m_copied = size;
    return sync && ::fsync(copy.m_fd) != 0 ? errno : 0;
}
