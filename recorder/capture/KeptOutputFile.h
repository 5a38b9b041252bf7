#pragma once

// A recording's file held open by the recorder from its start to its finish. Removing, renaming or moving the
// file or its folder while the engine writes changes only its names: the engine goes on writing into the file
// held. The file is known by its device and inode, never by what stands at a path, so a file of the user's put at
// the old name is never taken for it; a renamed file is found where it went, and one with no name left is written
// out again under a new name as soon as that is noticed, a copy kept up to date until the finish. GUI thread.

#include <QString>

#include <sys/types.h>

class KeptOutputFile
{
public:
    KeptOutputFile() = default;
    KeptOutputFile(const KeptOutputFile &) = delete;
    KeptOutputFile &operator=(const KeptOutputFile &) = delete;
    ~KeptOutputFile() { release(); }

    // Holds the file at path (which the recording has just made); false when it cannot be opened.
    bool hold(const QString &path);
    void release();
    // Trades the files held (and what each knows of them) with other.
    void swap(KeptOutputFile &other);
    bool isHeld() const { return m_fd >= 0; }
    // The held file has no name left: it or its folder was removed (or it was moved to another file system).
    bool isLost() const;
    // The name path is the held file itself: not a link, not a file or folder put there in its place.
    bool isAt(const QString &path) const;
    // Where the held file is now (after a rename or a move of it or its folder); empty when it has no name left
    // or its name cannot be reached.
    QString currentPath() const;
    // Writes everything the held file holds into a new file at path (never one that exists or a link).
    // 0 when done, else the errno; a part written is removed again.
    int copyTo(const QString &path) const;
    // As copyTo, and the new file is then held by copy (released first), to be kept up to date with refresh.
    // Without whole it gets only the first part: the rest follows with refresh.
    int copyTo(const QString &path, KeptOutputFile &copy, bool whole) const;
    // Brings a copy made by copyTo up to the held file. Without whole, what was added since (a part of it at
    // most, so that a large file is copied over several calls); with whole, all of it, every part compared and
    // the differences written too and its length set. With sync the copy is then flushed to the disk.
    // 0 or the errno.
    int refresh(KeptOutputFile &copy, bool whole, bool sync) const;

private:
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_copied = 0; // for a copy: how much of the original it holds
};
