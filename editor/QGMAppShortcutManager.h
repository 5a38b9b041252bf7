#pragma once

// The editor's shortcut table: the installed defaults ("shortcutDefault.xml") with the user's choices
// ("shortcut.xml") merged over them, and the two questions the rest of the program asks of it: the shortcut text
// of a command and the command of a key combination. GUI thread only.

#include "editor/QGMShortcutTable.h"

#include <QObject>

class QGMAppShortcutManager : public QObject
{
    Q_OBJECT
public:
    explicit QGMAppShortcutManager(QObject *parent = nullptr);
    ~QGMAppShortcutManager() override;

    // Re-reads both files. Empty paths mean the files of those names in the application folder. Without a
    // readable defaults file there is no table. A user file that does not parse is set aside and the defaults
    // stay in force.
    void load(const QString &userPath, const QString &defaultsPath);
    // The working table (null without a readable defaults file).
    QGMShortcutCombined *currentShortcuts() const { return m_current; }
    void setInfoDelegate(QGMStInfoDelegate *delegate) { m_delegate = delegate; }
    QGMStInfoDelegate *infoDelegate() const { return m_delegate; }
    // The applied shortcut's text of the command; empty without a table, a command or a shortcut.
    QString shortcutText(int id) const;
    // The first command (in table order) whose applied shortcut is the pair; -1 for none or no shortcut.
    int commandForShortcut(int key, int modifiers) const;

private:
    void release();
    void mergeUserShortcuts();
    void fillDefaultShortcuts();

    QGMShortcutCombined *m_current = nullptr;
    QGMShortcutCombined *m_defaults = nullptr;
    QGMShortcutCombined *m_user = nullptr;
    QGMStInfoDelegate *m_delegate = nullptr; // not owned
};
