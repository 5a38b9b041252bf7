#pragma once

// The recorder's system-wide hot keys. Each QGlobalShortCut holds one key combination (Qt key and Qt
// modifier flags), its staged and default values, and the (virtual key, modifier flags) pairs it ever
// registered; QShortCutManager keeps them in creation order, which is also the order presses are matched
// in. Registration grabs the combination on the X server (platform/system/GlobalKeyGrab.h); presses
// arrive through KeyApplication's native event filter and become the shortcut's activated() signal.
// GUI thread only.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QWidget>

// Display texts: "SPACE", "F8", "ENTER" ...; empty for a key outside the hot-key table.
QString keyName(int key);
// The modifiers text (modifiersText, editor/common/QShortcutKeyText.h), " + " when it is not empty, then the key
// name ("Alt + N").
QString shortcutText(int key, int modifiers);

class QGlobalShortCut : public QWidget
{
    Q_OBJECT
public:
    // Windows-style modifier flags, the form pairs are matched in.
    enum NativeModifier : quint32 { ModAlt = 1, ModControl = 2, ModShift = 4, ModWin = 8 };
    using NativeKey = QPair<quint32, quint32>; // virtual key, modifier flags

    QGlobalShortCut(int id, QWidget *owner);
    // Releases the hot key first.
    ~QGlobalShortCut() override;

    void setShortcut(int key, int modifiers);
    void shortcut(int &key, int &modifiers) const;
    void setPendingShortcut(int key, int modifiers);
    void setDefaultShortcut(int key, int modifiers);
    void defaultShortcut(int &key, int &modifiers) const;
    // true: the staged value becomes current; false: the current value is staged.
    void syncShortcut(bool apply);
    bool isUnchanged() const;
    void setAction(int action) { m_action = action; }
    int action() const { return m_action; }
    void setListPosition(int position) { m_listPosition = position; }
    int listPosition() const { return m_listPosition; }
    int id() const { return m_id; }

    // Grabs the current combination; false when it is taken, has no key of the table, or there is no
    // X display. The pair is remembered for matching in any case.
    bool registerHotKey();
    bool isRegistered() const { return m_registered; }
    // Releases the combination the last registration grabbed.
    bool unregisterHotKey();
    // Releases exactly this combination (the X server releases a grab by key and modifiers).
    bool unregisterHotKey(int key, int modifiers);
    QString shortcutText() const;

    // The shortcut that registered the pair, null when this one never did.
    QGlobalShortCut *shortcutFor(const NativeKey &pair) const { return m_nativeKeys.value(pair, nullptr); }
    bool hasNativeKeys() const { return !m_nativeKeys.isEmpty(); }

    static quint32 nativeModifiers(int qtModifiers);

signals:
    void activated();

private:
    QHash<NativeKey, QGlobalShortCut *> m_nativeKeys;
    QWidget *m_ownerWindow;
    int m_key;
    int m_modifiers;
    int m_pendingKey;
    int m_pendingModifiers;
    int m_defaultKey;
    int m_defaultModifiers;
    int m_listPosition = -1;
    int m_action = 0;
    bool m_registered = false;
    int m_id;
    NativeKey m_grabbed{0, 0}; // the pair the last successful registration holds
};

class QShortCutManager : public QObject
{
    Q_OBJECT
public:
    static QShortCutManager *getInstance(QObject *parent = nullptr);

    int count() const { return m_shortCuts.size(); }
    QGlobalShortCut *shortCutAt(int index) const;
    QGlobalShortCut *findShortCut(int action) const;
    // Inserts at 0 <= position < count (list positions follow), else appends; returns the position.
    int insertShortCut(QGlobalShortCut *shortCut, int position);
    // Deletes every shortcut (which releases its hot key) and empties the list.
    void clearShortCuts();
    // The first shortcut in list order that registered the pair; null when none did.
    QGlobalShortCut *shortcutForPair(quint32 virtualKey, quint32 modifiers) const;

private:
    explicit QShortCutManager(QObject *parent);

    QList<QGlobalShortCut *> m_shortCuts;
};
