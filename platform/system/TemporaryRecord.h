#pragma once

// The record of our own temporary files: the proof that a file named like one of ours was made by one of our
// programs, which no file system can forge or lose by lacking a feature (FAT and exFAT keep no extended attributes).
// Both programs and the media engine keep their temporaries here (so the engine's plain C++ reads it without Qt):
// "$XDG_DATA_HOME/Quorvel/temporaries" (~/.local/share when unset), entries "<device> <inode> <absolute path>\0".
//
// A temporary is entered once it is locked (flock, held until it is in place or dropped) and leaves the record once
// it is renamed into place, so a finished file, whatever its name, is never in it. A sweep removes a file only when
// its name is of our shape, the record holds its path with its very device and inode, it is a plain file of this
// user and nobody holds its lock: what a killed save or export left. Anything else stays.
// Writes to the record wait at most a moment for its lock; a record that cannot be written proves nothing, so a
// killed writer's file then stays, as does any file whose inode its file system changed since (a remount).

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace temporaries {

struct Entry
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string path;
};

// ".<name>.cbtmp-<8 lowercase hex digits>"
inline bool isOurName(const std::string &name)
{
    static const char tag[] = ".cbtmp-";
    const size_t tagLength = sizeof tag - 1;
    if (name.size() < 1 + 1 + tagLength + 8 || name[0] != '.')
        return false;
    const size_t at = name.size() - 8 - tagLength;
    if (name.compare(at, tagLength, tag) != 0)
        return false;
    for (size_t i = name.size() - 8; i < name.size(); ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

// An absolute path with no empty or "." parts, so that a writer and a sweep spell one file alike. "" when the
// working folder is unknown.
inline std::string cleanPath(const std::string &path)
{
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char here[4096];
        if (!::getcwd(here, sizeof here))
            return std::string();
        whole = std::string(here) + "/" + whole;
    }
    std::string clean;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos)
            end = whole.size();
        const std::string part = whole.substr(start, end - start);
        if (!part.empty() && part != ".")
            clean += "/" + part;
        start = end + 1;
    }
    return clean.empty() ? std::string("/") : clean;
}

inline std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

inline std::string recordPath()
{
    std::string base;
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd *user = ::getpwuid(::geteuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return std::string();
        base = std::string(home) + "/.local/share";
    }
    return base + "/Quorvel/temporaries";
}

// The record, locked for the holder's lifetime (a few tries, then without the record).
class Record
{
public:
    Record()
    {
        const std::string path = recordPath();
        if (path.empty())
            return;
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno == ENOENT) {
            // The folders on the way, as the programs make their data folders.
            const std::string folder = folderOf(path);
            for (size_t slash = 1; (slash = folder.find('/', slash)) != std::string::npos; ++slash)
                ::mkdir(folder.substr(0, slash).c_str(), 0700);
            ::mkdir(folder.c_str(), 0700);
            m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
        if (m_fd < 0)
            return;
        // A program stopped in a debugger while it holds the record must not stall every save: after two seconds
        // this writer goes without.
        for (int attempt = 0; ::flock(m_fd, LOCK_EX | LOCK_NB) != 0; ++attempt) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || attempt >= 400) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            ::usleep(5000);
        }
        read();
    }
    ~Record()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    bool usable() const { return m_fd >= 0; }
    std::vector<Entry> &entries() { return m_entries; }

    // Writes the entries back; the newest 1024 at most, so that a record of files on a stick never seen again
    // stays small (a dropped entry only leaves its file where it is).
    bool save()
    {
        if (m_fd < 0)
            return false;
        if (m_entries.size() > 1024)
            m_entries.erase(m_entries.begin(), m_entries.end() - 1024);
        std::string bytes;
        for (const Entry &e : m_entries)
            bytes += std::to_string(e.device) + " " + std::to_string(e.inode) + " " + e.path + '\0';
        // Cut first: a crash midway leaves fewer entries, never a mix of old and new.
        if (::ftruncate(m_fd, 0) != 0)
            return false;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

private:
    void read()
    {
        std::string bytes;
        char block[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(m_fd, block, sizeof block, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(block, size_t(n));
            at += n;
        }
        // Only whole, well-formed entries count; a torn last one is dropped.
        size_t start = 0;
        for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
            const std::string line = bytes.substr(start, end - start);
            Entry e;
            char *after = nullptr;
            errno = 0;
            e.device = std::strtoull(line.c_str(), &after, 10);
            if (errno || after == line.c_str() || *after != ' ')
                continue;
            const char *next = after + 1;
            e.inode = std::strtoull(next, &after, 10);
            if (errno || after == next || *after != ' ' || after[1] != '/')
                continue;
            e.path = after + 1;
            if (isOurName(e.path.substr(e.path.rfind('/') + 1)))
                m_entries.push_back(e);
        }
    }

    int m_fd = -1;
    std::vector<Entry> m_entries;
};

// Enters the temporary at path (open as fd, and locked by the caller). False when it could not be entered.
inline bool enter(const std::string &path, int fd)
{
    struct stat info;
    const std::string clean = cleanPath(path);
    if (clean.empty() || ::fstat(fd, &info) != 0)
        return false;
    Record record;
    if (!record.usable())
        return false;
    auto &list = record.entries();
    for (auto it = list.begin(); it != list.end();)
        it = it->path == clean ? list.erase(it) : it + 1;
    list.push_back({(unsigned long long)info.st_dev, (unsigned long long)info.st_ino, clean});
    return record.save();
}

// Takes the path out of the record: its file is in place now, or gone.
inline void leave(const std::string &path)
{
    const std::string clean = cleanPath(path);
    if (clean.empty() || recordPath().empty() || ::access(recordPath().c_str(), F_OK) != 0)
        return;
    Record record;
    auto &list = record.entries();
    const size_t before = list.size();
    for (auto it = list.begin(); it != list.end();)
        it = it->path == clean ? list.erase(it) : it + 1;
    if (list.size() != before)
        record.save();
}

// Removes the file at path when it is a temporary of ours that a killed writer left (see the top of this file).
// The caller has checked the entry; this checks the file. True when it was removed.
inline bool removeIfLeft(const std::string &path, const Entry &entry)
{
    // Not blocking: a FIFO planted under our name would hold the open for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && (unsigned long long)info.st_dev == entry.device && (unsigned long long)info.st_ino == entry.inode
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The name must still be this file: the one checked is the one removed.
        struct stat named;
        removed = ::lstat(path.c_str(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino
                  && ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

// Removes what killed writers left in the folder, but never the file at except (the caller's own target), and
// forgets the entries of the folder whose file is gone or is another file now. The number of files removed.
inline int sweep(const std::string &folder, const std::string &except = std::string())
{
    const std::string where = cleanPath(folder);
    const std::string spared = except.empty() ? std::string() : cleanPath(except);
    if (where.empty() || recordPath().empty() || ::access(recordPath().c_str(), F_OK) != 0)
        return 0;
    const std::string prefix = where == "/" ? where : where + "/";
    const auto inFolder = [&](const Entry &e) {
        return e.path.size() > prefix.size() && e.path.compare(0, prefix.size(), prefix) == 0
               && e.path.find('/', prefix.size()) == std::string::npos;
    };
    std::vector<Entry> candidates;
    {
        Record record;
        for (const Entry &e : record.entries())
            if (inFolder(e))
                candidates.push_back(e);
    }
    if (candidates.empty())
        return 0;
    int removed = 0;
    for (const Entry &e : candidates)
        if (e.path != spared && removeIfLeft(e.path, e))
            ++removed;
    // Entries whose file is gone or is another file now prove nothing any more. Decided under the lock: a writer
    // enters its file only once the file is there.
    Record record;
    auto &list = record.entries();
    const size_t before = list.size();
    for (auto it = list.begin(); it != list.end();) {
        struct stat named;
        const bool stale = inFolder(*it)
                           && (::lstat(it->path.c_str(), &named) != 0
                               || (unsigned long long)named.st_dev != it->device
                               || (unsigned long long)named.st_ino != it->inode);
        it = stale ? list.erase(it) : it + 1;
    }
    if (list.size() != before)
        record.save();
    return removed;
}

} // namespace temporaries
