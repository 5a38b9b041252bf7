#include "recorder/settings/EditorSettingsLock.h"

#include <QDebug>

EditorSettingsLock::EditorSettingsLock(const QString &settingsFile) : m_lock(settingsFile + QStringLiteral(".lock"))
{
    // A lock left by a crashed process is taken over after this long; a write takes milliseconds.
    m_lock.setStaleLockTime(10000);
    m_locked = m_lock.tryLock(5000);
    if (!m_locked)
        qWarning() << "The editor's settings file stays locked; going on without the lock:" << settingsFile;
}

EditorSettingsLock::~EditorSettingsLock()
{
    if (m_locked)
        m_lock.unlock();
}
