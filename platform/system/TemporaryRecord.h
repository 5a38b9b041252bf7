#pragma once

// The record of our own temporary files: the proof that a file named like one of ours was made by one of our
// programs, which no file system can forge or lose by lacking a feature (FAT and exFAT keep no extended attributes).
// Both programs and the media engine keep their temporaries here (so the engine's plain C++ reads it without Qt):
// "$XDG_DATA_HOME/Quorvel/temporaries" (~/.local/share when unset), entries "<device> <inode> <absolute path>\0".
//
// A temporary is made by the one maker (TemporaryFile.h): locked (flock, held until it is in place or dropped) and
// entered before it has its name, and it leaves the record once it is renamed into place, so a finished file,
// whatever its name, is never in it. A sweep removes a file only when its name is of our shape, the record holds
// its path with its very device and inode, it is a plain file of this user and nobody holds its lock: what a killed
// save or export left. Anything else stays.
// One save waits for the record's lock at most a moment in all (Patience), then goes on without it; a record that
// cannot be used (or is larger than 1024 entries can be, which is damage: set aside and begun anew) proves
// nothing, so a killed writer's file then stays, as does any file whose inode its file system changed since (a
// remount). That is told once a run on stderr.

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// The one shape of our names: ".<name>.cbtmp-<8 lowercase hex digits>". Built and read here alone.
constexpr char kTag[] = ".cbtmp-";

// The name of the file whose temporary is made: cut to 200 bytes (between characters) so that the whole name stays
// within a file system's 255.
inline std::string temporaryBase(std::string base)
{
    if (base.size() > 200) {
        size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    return base;
}

inline std::string ourName(const std::string &base, unsigned suffix)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", suffix);
    return "." + temporaryBase(base) + kTag + hex;
}

inline bool isOurName(const std::string &name)
{
    const size_t tagLength = sizeof kTag - 1;
    if (name.size() < 1 + 1 + tagLength + 8 || name[0] != '.')
        return false;
    const size_t at = name.size() - 8 - tagLength;
    if (name.compare(at, tagLength, kTag) != 0)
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

// A folder as the record spells it: resolved through its links once, so that a file made through a linked folder
// is swept through any path to it. The clean path where it cannot be resolved.
inline std::string recordedFolder(const std::string &folder)
{
    char real[PATH_MAX];
    if (::realpath(folder.c_str(), real))
        return real;
    return cleanPath(folder);
}

// The path of a file in the record's spelling.
inline std::string recordedPath(const std::string &path)
{
    const std::string clean = cleanPath(path);
    if (clean.empty() || clean == "/")
        return clean;
    const std::string folder = recordedFolder(folderOf(clean));
    return (folder == "/" ? folder : folder + "/") + clean.substr(clean.rfind('/') + 1);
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

// One for the whole process: the engine's library hides its other symbols, and would keep copies of its own.
#define CB_TEMPORARIES_SHARED __attribute__((visibility("default")))

// Said once a run: a record that cannot be used keeps killed writers' files where they are, and someone should
// know why.
CB_TEMPORARIES_SHARED inline void tellUnusable(const std::string &why)
{
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    std::fprintf(stderr, "The record of temporary files \"%s\" cannot be used (%s): files that killed saves or exports "
                         "left are kept where they are.\n",
                 recordPath().c_str(), why.c_str());
}

// How long one save or one export's work file may wait for the record's lock, all its uses of the record together:
// a moment, once. Where a wait ran out, the process then waits no more until a try finds the record free again (a
// holder stopped in a debugger or with Ctrl+Z must not stall every save of a start). Patience(0) never waits.
class Patience
{
public:
    static constexpr int kBriefMs = 100;
    explicit Patience(int ms = kBriefMs) : m_leftMs(ms) {}

    // Locks fd; false when that would mean waiting longer.
    bool lock(int fd)
    {
        for (bool waited = false;; waited = true) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                heldElsewhere().store(false);
                return true;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (m_leftMs <= 0 || heldElsewhere().load()) {
                if (waited)
                    heldElsewhere().store(true);
                m_leftMs = 0;
                return false;
            }
            if (!waited)
                m_until = nowMs() + m_leftMs;
            ::usleep(2000);
            m_leftMs = int(m_until - nowMs());
        }
    }

private:
    CB_TEMPORARIES_SHARED static std::atomic<bool> &heldElsewhere()
    {
        static std::atomic<bool> held{false};
        return held;
    }
    static long long nowMs()
    {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }
    int m_leftMs;
    long long m_until = 0;
};

// The most the record is read of: 1024 entries of the longest paths, and a margin. A larger record is damaged.
constexpr off_t kMostRecordBytes = 1024 * (20 + 1 + 20 + 1 + PATH_MAX + 1) + 65536;

// The record, locked for the holder's lifetime, or unusable (see usable()) when the lock could not be had within
// the patience given.
class Record
{
public:
    Record()
    {
        Patience brief;
        open(brief);
    }
    explicit Record(Patience &patience) { open(patience); }
    ~Record()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    bool usable() const { return m_fd >= 0; }
    std::vector<Entry> &entries() { return m_entries; }

    // Takes the entry of this very file out; true when there was one.
    bool forget(const Entry &gone)
    {
        const size_t before = m_entries.size();
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->path == gone.path && it->device == gone.device && it->inode == gone.inode ? m_entries.erase(it)
                                                                                                 : it + 1;
        return m_entries.size() != before;
    }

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
        // A new record renamed over this one: a kill or a full disk midway leaves the old one whole. It is locked
        // before it takes the name, so that whoever opens it next waits for this holder; whoever waits on the old
        // one sees it replaced (open() re-checks the name) and opens the new.
        const std::string path = recordPath();
        const std::string fresh = path + ".new";
        // Only the lock's holder writes it: what is there is a killed holder's.
        ::unlink(fresh.c_str());
        const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // No new file beside it (a folder that takes none, something of that name that stays): in place, as
        // the record may still take writes. Not on a full disk, where the rewrite could be cut short.
        if (fd < 0 && errno != ENOSPC && errno != EDQUOT)
            return rewrite(bytes);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeAll(fd, bytes)
            || ::rename(fresh.c_str(), path.c_str()) != 0) {
            const int code = errno;
            if (fd >= 0) {
                ::unlink(fresh.c_str());
                ::close(fd);
            }
            tellUnusable(std::strerror(code));
            return false;
        }
        ::close(m_fd);
        m_fd = fd;
        return true;
    }

private:
    static bool writeAll(int fd, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return false;
            }
            done += size_t(n);
        }
        return true;
    }

    // In place, where no new file can be made beside it: a crash midway leaves fewer entries.
    bool rewrite(const std::string &bytes)
    {
        if (::ftruncate(m_fd, 0) != 0 || !writeAll(m_fd, bytes)) {
            tellUnusable(std::strerror(errno));
            return false;
        }
        return true;
    }

    int openFile(const std::string &path)
    {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0 && errno == ENOENT) {
            // The folders on the way, as the programs make their data folders.
            const std::string folder = folderOf(path);
            for (size_t slash = 1; (slash = folder.find('/', slash)) != std::string::npos; ++slash)
                ::mkdir(folder.substr(0, slash).c_str(), 0700);
            ::mkdir(folder.c_str(), 0700);
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        }
        return fd;
    }

    void open(Patience &patience)
    {
        const std::string path = recordPath();
        if (path.empty()) {
            tellUnusable("no home folder");
            return;
        }
        // A record set aside or replaced while this one waited for its lock is not the record any more.
        // Each save replaces the record, so one that many programs save into may change many times while this
        // waits: the patience bounds the wait, and the count only a record replaced without end.
        constexpr int kAttempts = 4096;
        int attempt = 0;
        for (; attempt < kAttempts; ++attempt) {
            m_fd = openFile(path);
            if (m_fd < 0) {
                tellUnusable(std::strerror(errno));
                return;
            }
            struct stat held, named;
            if (::fstat(m_fd, &held) != 0 || !S_ISREG(held.st_mode)) {
                tellUnusable("not a plain file");
                break;
            }
            if (!patience.lock(m_fd)) {
                tellUnusable("its lock is held by another process");
                break;
            }
            if (::lstat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
                ::close(m_fd);
                m_fd = -1;
                continue;
            }
            // Its size as the lock found it: taken before, it may be what a writer had only begun.
            if (named.st_size <= kMostRecordBytes) {
                read(named.st_size);
                return;
            }
            // Too large to be ours: kept aside, as the programs keep their other damaged files, and begun anew.
            char stamp[64];
            const time_t now = ::time(nullptr);
            tm local{};
            ::localtime_r(&now, &local);
            std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
            const std::string aside = path + ".corrupt-" + stamp + "-" + std::to_string(::getpid());
            if (::rename(path.c_str(), aside.c_str()) != 0) {
                tellUnusable("too large, and it cannot be set aside");
                break;
            }
            std::fprintf(stderr, "%s is too large to be a record of temporary files, set aside as %s\n", path.c_str(),
                         aside.c_str());
            ::close(m_fd);
            m_fd = -1;
        }
        if (attempt == kAttempts)
            tellUnusable("it kept being replaced");
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    void read(off_t size)
    {
        std::string bytes;
        bytes.resize(size_t(size));
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::pread(m_fd, &bytes[at], bytes.size() - at, off_t(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            at += size_t(n);
        }
        bytes.resize(at);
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

// Takes the entry of this very file out of the record: it is in place now, or gone.
inline void leave(const Entry &gone, Patience &patience)
{
    const std::string path = recordPath();
    if (gone.path.empty() || path.empty() || ::access(path.c_str(), F_OK) != 0)
        return;
    Record record(patience);
    if (record.forget(gone))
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
inline int sweep(const std::string &folder, const std::string &except, Patience &patience)
{
    const std::string where = recordedFolder(folder);
    const std::string spared = except.empty() ? std::string() : recordedPath(except);
    if (where.empty() || recordPath().empty() || ::access(recordPath().c_str(), F_OK) != 0)
        return 0;
    const std::string prefix = where == "/" ? where : where + "/";
    const auto inFolder = [&](const Entry &e) {
        return e.path.size() > prefix.size() && e.path.compare(0, prefix.size(), prefix) == 0
               && e.path.find('/', prefix.size()) == std::string::npos;
    };
    std::vector<Entry> candidates;
    {
        Record record(patience);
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
    // enters its file and names it under one hold of the lock (see File::name).
    Record record(patience);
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

inline int sweep(const std::string &folder, const std::string &except = std::string())
{
    Patience brief;
    return sweep(folder, except, brief);
}

} // namespace temporaries
