#pragma once

// The pieces of the editor's shortcut table: one command's entry, the ordered list of entries, the source of
// command names, and the reader and writer of the shortcut files ("shortcutDefault.xml", the user's
// "shortcut.xml", "tempShortcut.xml"). A pair is a Qt::Key and Qt::KeyboardModifiers value as two ints;
// Qt::Key_unknown without modifiers means "no shortcut". GUI thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

class QDomDocument;

// Command ids shared by the menu bar, the work area, the timeline menus and the tool tips.
namespace ShortcutCommand {
enum Id {
    NewProject = 1, OpenProject = 2, SaveProject = 3, SaveProjectAs = 4, Preferences = 5, Exit = 6, Undo = 7,
    Redo = 8, Copy = 9, Paste = 10, Cut = 11, Delete = 12, RippleDelete = 13, Split = 14, SelectAll = 15,
    ProjectBegin = 16, ProjectEnd = 17, PlayPause = 18, Stop = 19, FullScreen = 20, PreviousFrame = 21,
    NextFrame = 22, Help = 23, AddMarker = 24, ZoomFit = 25, ZoomIn = 26, ZoomOut = 27, ArchiveProject = 28,
    Group = 29, Ungroup = 30
};
} // namespace ShortcutCommand

inline bool isNoShortcut(int key, int modifiers) { return key == Qt::Key_unknown && modifiers == 0; }

// Supplies the display names of the commands.
class QGMStInfoDelegate
{
public:
    virtual ~QGMStInfoDelegate() = default;
    virtual QString commandName(int id) const = 0;
};

// One command's entry: the pair in force (applied), the pair being edited in the keyboard dialog, and the
// installed default.
class QGMShortCutItem : public QWidget
{
    Q_OBJECT
public:
    explicit QGMShortCutItem(QWidget *window = nullptr);
    ~QGMShortCutItem() override;

    QWidget *targetWindow() const { return m_window; }
    void setId(int id) { m_id = id; }
    int id() const { return m_id; }
    void setDescription(const QString &text) { m_description = text; }
    QString description() const { return m_description; }

    void setShortcut(int key, int modifiers);
    void shortcut(int &key, int &modifiers) const;
    // The applied pair with the shifted symbol keys folded onto their own keys (Greater to Period, Less to
    // Comma, Question to Slash), as key bindings are made.
    void bindingShortcut(int &key, int &modifiers) const;
    void setEditShortcut(int key, int modifiers);
    void editShortcut(int &key, int &modifiers) const;
    void setDefaultShortcut(int key, int modifiers);
    void defaultShortcut(int &key, int &modifiers) const;

    // true: edited into applied; false: applied into edited.
    void syncShortcut(bool toApplied);
    bool isUnchanged() const;
    bool matchesShortcut(int key, int modifiers, bool edited) const;
    void clearShortcut(bool edited);
    QString shortcutText(bool edited) const;

signals:
    void activated();

private:
    QWidget *m_window = nullptr;
    int m_key = Qt::Key_unknown, m_modifiers = 0;
    int m_editKey = Qt::Key_unknown, m_editModifiers = 0;
    int m_defaultKey = Qt::Key_unknown, m_defaultModifiers = 0;
    int m_id = -1;
    QString m_description;
};

// The ordered entries of one file or table; owns them.
class QGMShortcutCombined : public QObject
{
    Q_OBJECT
public:
    QGMShortcutCombined();
    ~QGMShortcutCombined() override;

    // A new entry, not yet in any list.
    QGMShortCutItem *createItem();
    void append(QGMShortCutItem *item);
    int count() const { return m_items.size(); }
    QGMShortCutItem *itemAt(int index) const;
    QGMShortCutItem *findById(int id) const;
    // The first entry other than excludeId holding the pair (edited or applied); null for the no-shortcut pair.
    QGMShortCutItem *findConflict(int key, int modifiers, int excludeId, bool edited) const;

private:
    QList<QGMShortCutItem *> m_items;
};

class QGMShortcutXmlConfig
{
public:
    // A new list of the file's entries; null when the file is missing or cannot be opened. Only the first
    // kMaxShortcutEntries entries within the first kMaxShortcutFileBytes bytes are read; a file broken before
    // those bounds gives an empty list; with setAsideBroken it is first moved aside as
    // "<name>.corrupt-<time>" (setAsideDamagedFile) so its bytes stay for the user while the program goes on
    // without it.
    static constexpr int kMaxShortcutEntries = 1024;
    static constexpr qint64 kMaxShortcutFileBytes = qint64(1) << 20;
    static QGMShortcutCombined *readFile(const QString &path, bool setAsideBroken = false);
    // Writes the list's edited or applied pairs in one rename (old or new file, never a part of one). False
    // for an empty path, a null list or a failed write.
    static bool writeFile(const QString &path, const QGMShortcutCombined *list, bool edited);
};
