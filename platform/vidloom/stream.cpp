#include "platform/vidloom/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace vl {

// A file's descriptor, one for every reading of that file. Past a budget of open descriptors, those of files
// nobody reads at the moment are closed, and opened again by their path when next read (only if the path still
// leads to the same file): a project of a thousand pictures would otherwise hold a thousand descriptors, past
// what a process may have on a usual desktop and past what the libraries that watch descriptors with select()
// can take.
namespace {

// When the file was made: a file removed and another made at its path may get the same inode number.
std::pair<int64_t, uint32_t> birthOf(int fd)
{
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return {0, 0};
    return {sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
}

// Opens a plain file, `st` its status; -1 for anything else. Non-blocking first: reading a FIFO without a writer
// would otherwise wait in open() for ever, where no abort reaches it.
int openPlainFile(const std::string &path, bool write, struct stat &st)
{
    const int fd = write ? ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644)
                         : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd); // a folder, a FIFO or a device is no media file
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

struct FileStream::Descriptor {
    Descriptor(int f, std::string p, const struct stat &st, bool isShared)
        : fd(f), path(std::move(p)), dev(st.st_dev), ino(st.st_ino), born(birthOf(f)), shared(isShared)
    {
    }
    ~Descriptor();

    int fd;
    const std::string path;
    const dev_t dev;
    const ino_t ino;
    const std::pair<int64_t, uint32_t> born; // {0, 0} where the file system keeps no birth time
    const bool shared; // a writing stream keeps its own, never closed while the stream lives
    int users = 0;     // reads going on now
    bool listed = false;
    std::list<Descriptor *>::iterator place;
};

namespace {

constexpr int kOpenBudget = 256;

class DescriptorPool {
public:
    static DescriptorPool &instance()
    {
        static DescriptorPool pool;
        return pool;
    }

    // The descriptor of that file already in use, else a new one on `fd` (closed when another is shared).
    std::shared_ptr<FileStream::Descriptor> adopt(int fd, const std::string &path, const struct stat &st)
    {
        std::shared_ptr<FileStream::Descriptor> shared; // released after the lock: it may be the last
        std::lock_guard<std::mutex> hold(m_lock);
        const Key key{st.st_dev, st.st_ino};
        auto found = m_byFile.find(key);
        if (found != m_byFile.end() && (shared = found->second.lock())) {
            if (shared->fd >= 0) {
                ::close(fd);
            } else { // closed for the budget: the new descriptor is as good
                shared->fd = fd;
                opened(*shared);
            }
            return shared;
        }
        for (auto it = m_byFile.begin(); it != m_byFile.end();)
            it = it->second.expired() ? m_byFile.erase(it) : std::next(it);
        auto made = std::make_shared<FileStream::Descriptor>(fd, path, st, true);
        m_byFile[key] = made;
        opened(*made);
        return made;
    }

    // The descriptor to read with, opened again if it was closed; -1 when the file is gone or another one stands
    // at its path. Each successful call is paired with release().
    int acquire(FileStream::Descriptor &d)
    {
        if (!d.shared)
            return d.fd;
        std::lock_guard<std::mutex> hold(m_lock);
        if (d.fd < 0) {
            d.fd = reopen(d);
            if (d.fd < 0)
                return -1;
            opened(d);
        } else {
            m_recent.splice(m_recent.end(), m_recent, d.place);
        }
        ++d.users;
        return d.fd;
    }

    void release(FileStream::Descriptor &d)
    {
        if (!d.shared)
            return;
        std::lock_guard<std::mutex> hold(m_lock);
        --d.users;
        closeIdle();
    }

    void forget(FileStream::Descriptor &d)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (d.listed)
            m_recent.erase(d.place);
        if (d.fd >= 0)
            ::close(d.fd);
    }

private:
    using Key = std::pair<dev_t, ino_t>;

    static int reopen(const FileStream::Descriptor &d)
    {
        struct stat st {};
        const int fd = openPlainFile(d.path, false, st);
        if (fd >= 0 && (st.st_dev != d.dev || st.st_ino != d.ino || birthOf(fd) != d.born)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void opened(FileStream::Descriptor &d)
    {
        d.place = m_recent.insert(m_recent.end(), &d);
        d.listed = true;
        closeIdle();
    }

    // Closes the descriptors read longest ago while more than the budget are open; one being read stays.
    void closeIdle()
    {
        for (auto it = m_recent.begin(); int(m_recent.size()) > kOpenBudget && it != m_recent.end();) {
            FileStream::Descriptor *d = *it;
            if (d->users > 0) {
                ++it;
                continue;
            }
            ::close(d->fd);
            d->fd = -1;
            d->listed = false;
            it = m_recent.erase(it);
        }
    }

    std::mutex m_lock;
    std::map<Key, std::weak_ptr<FileStream::Descriptor>> m_byFile;
    std::list<FileStream::Descriptor *> m_recent; // open shared descriptors, the most recently read last
};

// A read's hold on its stream's descriptor.
class DescriptorUse {
public:
    explicit DescriptorUse(FileStream::Descriptor &d) : m_d(d), fd(DescriptorPool::instance().acquire(d)) {}
    ~DescriptorUse()
    {
        if (fd >= 0)
            DescriptorPool::instance().release(m_d);
    }
    DescriptorUse(const DescriptorUse &) = delete;
    DescriptorUse &operator=(const DescriptorUse &) = delete;

private:
    FileStream::Descriptor &m_d;

public:
    const int fd;
};

} // namespace

FileStream::Descriptor::~Descriptor()
{
    if (shared)
        DescriptorPool::instance().forget(*this);
    else if (fd >= 0)
        ::close(fd);
}

std::shared_ptr<FileStream> FileStream::open(const std::string &path, bool write)
{
    if (path.empty())
        return nullptr;
    struct stat st {};
    const int fd = openPlainFile(path, write, st);
    if (fd < 0)
        return nullptr;
    auto s = std::make_shared<FileStream>();
    // A file opened for writing changes under its readers' feet: it keeps a descriptor of its own.
    s->m_file = write ? std::make_shared<Descriptor>(fd, path, st, false)
                      : DescriptorPool::instance().adopt(fd, path, st);
    s->m_write = write;
    s->m_path = path;
    // A file written through this stream changes under the identity: it gets none.
    if (!write)
        s->m_identity = std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) +
                        ':' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
    return s;
}

std::shared_ptr<FileStream> FileStream::adoptForWriting(int fd, const std::string &path)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    auto s = std::make_shared<FileStream>();
    s->m_file = std::make_shared<Descriptor>(fd, path, st, false);
    s->m_write = true;
    s->m_path = path;
    return s;
}

FileStream::~FileStream() = default;

int64_t FileStream::readAt(int64_t pos, uint8_t *buf, int64_t size)
{
    DescriptorUse use(*m_file);
    if (use.fd < 0)
        return 0;
    int64_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(use.fd, buf + done, size_t(size - done), pos + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t FileStream::writeAt(int64_t pos, const uint8_t *buf, int64_t size)
{
    if (!m_write)
        return -1;
    int64_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(m_file->fd, buf + done, size_t(size - done), pos + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that makes no progress without an error is a full disk as well.
            m_writeError = n < 0 ? errno : ENOSPC;
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}

bool FileStream::truncate(int64_t length)
{
    if (!m_write || length < 0)
        return false;
    int r;
    do
        r = ::ftruncate(m_file->fd, off_t(length));
    while (r != 0 && errno == EINTR);
    return r == 0;
}

int64_t FileStream::size()
{
    DescriptorUse use(*m_file);
    struct stat st {};
    return use.fd >= 0 && fstat(use.fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

int64_t MemoryStream::readAt(int64_t pos, uint8_t *buf, int64_t size)
{
    if (pos < 0 || pos >= int64_t(m_bytes.size()))
        return 0;
    int64_t n = std::min<int64_t>(size, int64_t(m_bytes.size()) - pos);
    std::memcpy(buf, m_bytes.data() + pos, size_t(n));
    return n;
}

int64_t ViewStream::size()
{
    int64_t whole = m_parent->size() - m_offset;
    if (whole < 0)
        whole = 0;
    return m_length > 0 ? std::min(whole, m_length) : whole;
}

int64_t ViewStream::readAt(int64_t pos, uint8_t *buf, int64_t size)
{
    if (pos < 0)
        return 0;
    if (m_length > 0) {
        if (pos >= m_length)
            return 0;
        size = std::min(size, m_length - pos);
    }
    return m_parent->readAt(m_offset + pos, buf, size);
}

int64_t ViewStream::writeAt(int64_t pos, const uint8_t *buf, int64_t size)
{
    if (pos < 0 || (m_length > 0 && pos + size > m_length))
        return -1;
    return m_parent->writeAt(m_offset + pos, buf, size);
}

namespace {

int readPacket(void *opaque, uint8_t *buf, int size)
{
    auto *io = static_cast<StreamIO *>(opaque);
    if (io->interrupted && io->interrupted(io->interruptOpaque))
        return AVERROR_EXIT;
    int64_t n = io->stream->readAt(io->pos, buf, size);
    if (n <= 0)
        return AVERROR_EOF;
    io->pos += n;
    return int(n);
}

int writePacket(void *opaque, uint8_t *buf, int size)
{
    auto *io = static_cast<StreamIO *>(opaque);
    int64_t n = io->stream->writeAt(io->pos, buf, size);
    if (n != size)
        return AVERROR(EIO);
    io->pos += n;
    return size;
}

int64_t seekTo(void *opaque, int64_t offset, int whence)
{
    auto *io = static_cast<StreamIO *>(opaque);
    int64_t size = io->stream->size();
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += io->pos;
        break;
    case SEEK_END:
        if (size < 0)
            return -1;
        offset += size;
        break;
    default:
        return -1;
    }
    if (offset < 0)
        return -1;
    io->pos = offset;
    return offset;
}

} // namespace

std::unique_ptr<StreamIO> StreamIO::create(std::shared_ptr<Stream> s, bool write)
{
    if (!s || (write && !s->writable()))
        return nullptr;
    constexpr int kBuffer = 64 * 1024;
    auto io = std::make_unique<StreamIO>();
    io->stream = std::move(s);
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBuffer));
    if (!buffer)
        return nullptr;
    io->avio = avio_alloc_context(buffer, kBuffer, write ? 1 : 0, io.get(), write ? nullptr : readPacket,
                                  write ? writePacket : nullptr, seekTo);
    if (!io->avio) {
        av_free(buffer);
        return nullptr;
    }
    io->avio->seekable = AVIO_SEEKABLE_NORMAL;
    return io;
}

StreamIO::~StreamIO()
{
    if (avio) {
        if (avio->write_flag)
            avio_flush(avio);
        av_freep(&avio->buffer);
        avio_context_free(&avio);
    }
}

} // namespace vl

using namespace vl;

extern "C" {

VL_API vl_handle vlStreamOpenFile(const char *utf8Path, int write)
{
    if (!utf8Path)
        return nullptr;
    auto s = FileStream::open(utf8Path, write == 1);
    return s ? Registry::instance().add(s) : nullptr;
}

VL_API vl_handle vlStreamOpenMemory(const void *bytes, int64_t length, int mediaInfo)
{
    if (!bytes || length <= 0)
        return nullptr;
    auto p = static_cast<const uint8_t *>(bytes);
    auto s = std::make_shared<MemoryStream>(std::vector<uint8_t>(p, p + length));
    s->mediaInfo = mediaInfo;
    return Registry::instance().add(s);
}

VL_API vl_handle vlStreamOpenView(vl_handle stream, int64_t offset, int64_t length, int)
{
    auto parent = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    if (!parent || offset < 0 || length < 0)
        return nullptr;
    auto v = std::make_shared<ViewStream>(parent, offset, length);
    v->mode = parent->mode.load();
    return Registry::instance().add(v);
}

VL_API int vlStreamRead(vl_handle stream, void *buffer, int size)
{
    auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    if (!s || !buffer || size <= 0)
        return 0;
    std::lock_guard lk(s->cursorLock);
    int64_t n = s->readAt(s->cursor, static_cast<uint8_t *>(buffer), size);
    if (n <= 0)
        return 0;
    s->cursor += n;
    return int(n);
}

VL_API int vlStreamWrite(vl_handle stream, const void *data, int size)
{
    auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    if (!s || !data || size <= 0)
        return 0;
    std::lock_guard lk(s->cursorLock);
    int64_t n = s->writeAt(s->cursor, static_cast<const uint8_t *>(data), size);
    if (n <= 0)
        return 0;
    s->cursor += n;
    return int(n);
}

VL_API int64_t vlStreamSize(vl_handle stream)
{
    auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    return s ? s->size() : -1;
}

VL_API void vlStreamSetMode(vl_handle stream, int modeOrKey)
{
    if (auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM))
        s->mode = modeOrKey;
}

VL_API int vlStreamMode(vl_handle stream)
{
    auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    return s ? s->mode.load() : 0;
}

VL_API vl_handle vlStreamRetain(vl_handle stream)
{
    return Registry::instance().retain(stream, VL_KIND_STREAM) ? stream : nullptr;
}

VL_API void vlStreamRelease(vl_handle stream)
{
    Registry::instance().release(stream, VL_KIND_STREAM);
}

} // extern "C"
