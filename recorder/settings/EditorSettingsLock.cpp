#include "recorder/settings/EditorSettingsLock.h"

#include <QDebug>

EditorSettingsLock::EditorSettingsLock(const QString &settingsFile) : m_lock(settingsFile + QStringLiteral(".lock"))
{
    // The editor takes the same lock file with the same waiting time; a lock of a process that died is taken over.
    m_locked = m_lock.tryLock(10000);
    if (!m_locked)
        qWarning() << "The editor's settings file stays locked; it is only read:" << settingsFile;
}

EditorSettingsLock::~EditorSettingsLock()
{
    if (m_locked)
        m_lock.unlock();
}
