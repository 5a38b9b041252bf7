#pragma once

// The editor's shortcut table: the installed defaults ("shortcutDefault.xml") with the user's choices
// ("shortcut.xml") merged over them, and the two questions the rest of the program asks of it: the shortcut text
// of a command and the command of a key combination. GUI thread only.

#include <QObject>
#include <QVector>

class QGMAppShortcutManager : public QObject
{
    Q_OBJECT
public:
    explicit QGMAppShortcutManager(QObject *parent = nullptr);

    // Re-reads both files. Empty paths mean the files of those names in the application folder. Without a
    // readable defaults file the table is empty.
    void load(const QString &userPath, const QString &defaultsPath);
    // The applied shortcut's text of the command; empty without a table, a command or a shortcut.
    QString shortcutText(int id) const;
    // The first command (in table order) whose applied shortcut is the pair; -1 for none or no shortcut.
    int commandForShortcut(int key, int modifiers) const;

private:
    struct Item
    {
        int id = 0;
        int key = 0;
        int modifiers = 0;
    };
    static bool readFile(const QString &path, QVector<Item> &items);

    QVector<Item> m_current;
};
