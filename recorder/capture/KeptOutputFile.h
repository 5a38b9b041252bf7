#pragma once

// A recording's file held open by the recorder from its start to its finish. Removing the file or its folder
// while the engine writes takes only the name: the engine goes on writing into the file, and what it wrote can be
// written out again under a new name once it is finished. GUI thread.

#include <QString>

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
    bool isHeld() const { return m_fd >= 0; }
    // The held file has no name left: it or its folder was removed.
    bool isLost() const;
    // Writes everything the held file holds into a new file at path (never one that exists or a link).
    // 0 when done, else the errno; a part written is removed again.
    int copyTo(const QString &path) const;

private:
    int m_fd = -1;
};
