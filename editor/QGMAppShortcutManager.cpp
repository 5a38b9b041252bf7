/*
 * Combines the installed shortcuts with the user's own and answers lookups on the result. load()
 * reads the files into three configurations, then mergeUserShortcuts() changes m_current and
 * fillDefaultShortcuts() records the installed keys in its items. Lookups use m_current alone, and
 * before a load they return an empty text or -1. The object owns all three and deletes them on
 * reload and destruction.
 */
#include "editor/QGMAppShortcutManager.h"

#include "widgets/QGMHelpers.h"

QGMAppShortcutManager::QGMAppShortcutManager(QObject *parent) : QObject(parent) {}

QGMAppShortcutManager::~QGMAppShortcutManager() { release(); }

void QGMAppShortcutManager::release()
{
    delete m_current;
    delete m_defaults;
    delete m_user;
    // Cleared so that a second release() deletes nothing twice.
    m_current = m_defaults = m_user = nullptr;
}

void QGMAppShortcutManager::load(const QString &userPath, const QString &defaultsPath)
{
    const QString user = userPath.isEmpty() ? appFilePath(QStringLiteral("/shortcut.xml")) : userPath;
    const QString defaults = defaultsPath.isEmpty() ? appFilePath(QStringLiteral("/shortcutDefault.xml")) : defaultsPath;
    release();
    m_user = QGMShortcutXmlConfig::readFile(user, true);
    // The defaults file is read twice to get two separate objects: the merge alters m_current,
    // while m_defaults must keep the installed keys.
    m_current = QGMShortcutXmlConfig::readFile(defaults);
    m_defaults = QGMShortcutXmlConfig::readFile(defaults);
    mergeUserShortcuts();
    fillDefaultShortcuts();
}

void QGMAppShortcutManager::mergeUserShortcuts()
{
    if (!m_current || !m_user)
        return;
    for (int i = 0; i < m_current->count(); ++i) {
        QGMShortCutItem *item = m_current->itemAt(i);
        int key = 0;
        int modifiers = 0;
        if (const QGMShortCutItem *mine = m_user->findById(item->id())) {
            // The user's choice holds, a cleared shortcut included.
            mine->shortcut(key, modifiers);
            item->setShortcut(key, modifiers);
            continue;
        }
        // A default the user gave to another command is not kept twice.
        item->shortcut(key, modifiers);
        // If F5 is the default of command A and the user gave it to B, A is left without a key, so
        // F5 leads to one command.
        if (m_user->findConflict(key, modifiers, item->id(), false))
            item->clearShortcut(false);
    }
}

void QGMAppShortcutManager::fillDefaultShortcuts()
{
    if (!m_current || !m_defaults)
        return;
    for (int i = 0; i < m_current->count(); ++i) {
        QGMShortCutItem *item = m_current->itemAt(i);
        if (const QGMShortCutItem *installed = m_defaults->findById(item->id())) {
            int key = 0;
            int modifiers = 0;
            installed->shortcut(key, modifiers);
            // Keeps the installed key beside the one in force, even where the user's choice
            // replaced it.
            item->setDefaultShortcut(key, modifiers);
        }
    }
}

QString QGMAppShortcutManager::shortcutText(int id) const
{
    const QGMShortCutItem *item = m_current ? m_current->findById(id) : nullptr;
    return item ? item->shortcutText(false) : QString();
}

int QGMAppShortcutManager::commandForShortcut(int key, int modifiers) const
{
    const QGMShortCutItem *item = m_current ? m_current->findConflict(key, modifiers, -1, false) : nullptr;
    return item ? item->id() : -1;
}
