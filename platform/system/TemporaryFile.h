#pragma once

// The one maker of our temporaries, for both programs' saves and the media engine's export work files (plain C++,
// so the engine uses it without Qt). A temporary lies beside its target as ".<name>.cbtmp-<8 hex>"
// (TemporaryRecord.h builds and reads that name) and is made new, never an existing file nor through a link.
//
// Where the file system has unnamed files (and /proc names them) it is made without a name and locked at once, so
// a kill leaves nothing; it is entered in the record (with its device and inode, which a link keeps) before it is
// linked to its name, under one hold of the record's lock: a kill after the link leaves a file the next sweep can
// prove ours, and a sweep never sees the entry without the file. Elsewhere it is named from the start, locked, then
// entered. It leaves the record once renamed over its target, or removed.
//
// The folder is held open from the start: a folder the user renames or moves (on its file system) while the file
// is at work still takes the finished file, and finishedPath() tells where that is now.

#include "platform/system/TemporaryRecord.h"

#include <random>

namespace temporaries {

class File
{
public:
    // Where the file is to be named at once (an export's work file, which another program's sweep must be able to
    // take when the export is killed) or only at commit (a save, which a kill should leave no trace of).
    enum Naming { NamedAtOnce, NamedAtCommit };

    explicit File(int patienceMs = Patience::kBriefMs) : m_patience(patienceMs) {}
    ~File() { drop(); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Makes the file beside target, open for reading and writing. False with errno set.
    bool create(const std::string &target, Naming naming, mode_t mode = 0666)
    {
        drop();
        const std::string clean = cleanPath(target);
        if (clean.empty() || clean == "/") {
            errno = ENOENT;
            return false;
        }
        m_targetName = clean.substr(clean.rfind('/') + 1);
        m_folderGiven = folderOf(clean);
        m_folderPath = recordedFolder(m_folderGiven);
        m_folder = ::open(m_folderGiven.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0)
            return false;
        m_fd = ::open(m_folderGiven.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        // Named through /proc; without it (and a kernel that refuses to link a descriptor itself) it never could be.
        struct stat unnamed;
        if (m_fd >= 0 && ::stat(procPath().c_str(), &unnamed) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            if (naming == NamedAtCommit || name())
                return true;
            // A file system that cannot link it: a named file after all.
            ::close(m_fd);
            m_fd = -1;
        }
        if (createNamed(mode))
            return true;
        const int code = errno;
        drop();
        errno = code;
        return false;
    }

    int fd() const { return m_fd; }
    bool named() const { return !m_name.empty(); }
    // Where the file is now known by ("" while it has no name).
    std::string path() const { return named() ? inFolder(m_name) : std::string(); }

    // Gives an unnamed file its name. False with errno set (the file stays unnamed and unentered).
    bool name()
    {
        if (m_fd < 0) {
            errno = EBADF;
            return false;
        }
        if (named())
            return true;
        if (!remember())
            return false;
        Record record(m_patience);
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = ourName(m_targetName, unsigned(random()));
            m_entry.path = inFolder(candidate);
            bool entered = false;
            if (record.usable()) {
                record.entries().push_back(m_entry);
                entered = record.save();
            }
            // linkat never replaces what is there, nor follows a link there.
            if (::linkat(AT_FDCWD, procPath().c_str(), m_folder, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_name = candidate;
                return true;
            }
            const int code = errno;
            if (entered && record.forget(m_entry))
                record.save();
            if (code != EEXIST) {
                errno = code;
                return false;
            }
        }
        errno = EEXIST;
        return false;
    }

    // Renames the file over its target in its folder, wherever that folder is now, and closes it. False with errno
    // set; the file then stays as it was (drop() removes it).
    bool commit()
    {
        if (m_fd < 0) {
            errno = EBADF;
            return false;
        }
        if (!named() && !name())
            return false;
        // Renamed while its lock is still held: another program's sweep must not take it between close and rename.
        // By its path while that still leads to the folder it was made in; else in that folder wherever it went.
        struct stat held, given;
        const bool moved = ::fstat(m_folder, &held) != 0 || ::stat(m_folderGiven.c_str(), &given) != 0
                           || held.st_dev != given.st_dev || held.st_ino != given.st_ino;
        const std::string folder = moved ? folderNow() : m_folderGiven;
        const std::string at = folder == "/" ? folder : folder + "/";
        if (moved ? ::renameat(m_folder, m_name.c_str(), m_folder, m_targetName.c_str()) != 0
                  : ::rename((at + m_name).c_str(), (at + m_targetName).c_str()) != 0)
            return false;
        m_finished = at + m_targetName;
        m_name.clear();
        // In place, it is the user's file, whatever its name.
        leave(m_entry, m_patience);
        closeAll();
        return true;
    }

    // Removes the file (only while its name still is this file) and forgets it.
    void drop()
    {
        if (m_fd >= 0 && named()) {
            struct stat made, now;
            if (::fstat(m_fd, &made) == 0 && ::fstatat(m_folder, m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
                && made.st_dev == now.st_dev && made.st_ino == now.st_ino)
                ::unlinkat(m_folder, m_name.c_str(), 0);
            leave(m_entry, m_patience);
        }
        m_name.clear();
        closeAll();
    }

    // After commit: the finished file's path as its folder is called now (the path asked for when that is unknown).
    const std::string &finishedPath() const { return m_finished; }
    // The patience of this file's uses of the record, for the caller's other uses in the same save.
    Patience &patience() { return m_patience; }

private:
    std::string procPath() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    std::string inFolder(const std::string &name) const
    {
        return (m_folderPath == "/" ? m_folderPath : m_folderPath + "/") + name;
    }

    bool remember()
    {
        struct stat info;
        if (::fstat(m_fd, &info) != 0)
            return false;
        m_entry.device = (unsigned long long)info.st_dev;
        m_entry.inode = (unsigned long long)info.st_ino;
        return true;
    }

    bool createNamed(mode_t mode)
    {
        // Locked before it is entered, and entered under the record's lock: another program's sweep takes nothing
        // that is not entered, so never a file still being made.
        Record record(m_patience);
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = ourName(m_targetName, unsigned(random()));
            const std::string named = (m_folderGiven == "/" ? m_folderGiven : m_folderGiven + "/") + candidate;
            m_fd = ::open(named.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (m_fd < 0) {
                if (errno == EEXIST)
                    continue; // someone's file, or another writer's: left alone
                return false;
            }
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            m_name = candidate;
            if (remember() && record.usable()) {
                m_entry.path = inFolder(candidate);
                record.entries().push_back(m_entry);
                record.save();
            }
            return true;
        }
        errno = EEXIST;
        return false;
    }

    std::string folderNow() const
    {
        char now[PATH_MAX];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(m_folder)).c_str(), now, sizeof now - 1);
        if (n <= 0 || now[0] != '/')
            return m_folderGiven;
        return std::string(now, size_t(n));
    }

    void closeAll()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_folder >= 0)
            ::close(m_folder);
        m_fd = m_folder = -1;
        m_entry = Entry();
    }

    Patience m_patience;
    int m_folder = -1;
    int m_fd = -1;
    std::string m_folderGiven; // as the caller spelled it
    std::string m_folderPath;  // as the record spells it
    std::string m_targetName;
    std::string m_name;
    std::string m_finished;
    Entry m_entry;
};

// Removes path only while it still is the file of that device and inode: a file another put at the path stays.
inline bool removeIfStill(const std::string &path, unsigned long long device, unsigned long long inode)
{
    struct stat now;
    if (path.empty() || ::lstat(path.c_str(), &now) != 0 || (unsigned long long)now.st_dev != device
        || (unsigned long long)now.st_ino != inode)
        return false;
    return ::unlink(path.c_str()) == 0;
}

} // namespace temporaries
