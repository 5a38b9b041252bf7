#pragma once

// Holds the editor's settings-file lock ("<file>.lock", a QLockFile) for one read-modify-write of that file,
// so that the editor and the recorder writing it in turns lose no group. Without the lock the file is only read.

#include <QLockFile>
#include <QString>

class EditorSettingsLock
{
public:
    explicit EditorSettingsLock(const QString &settingsFile);
    ~EditorSettingsLock();
    bool isLocked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};
