/*
 * Holds the recorder's hot keys and ties them to native key grabs. A shortcut carries a current, a
 * pending and a default key with modifiers; syncShortcut copies between the first two, and
 * registerHotKey grabs the current one. When a key is changed, the new pair can be grabbed before
 * the old one is given up by value, and m_grabbed tells whether both are the same native key. The
 * manager lists the shortcuts, and a native press finds its shortcut there through
 * shortcutForPair.
 */
#include "recorder/app/common/QGlobalShortCut.h"

#include "editor/common/QShortcutKeyText.h"
#include "platform/system/GlobalKeyGrab.h"

#include <QStringList>

// Returns an empty string for a key without a name here, so callers can tell that it cannot be
// shown.
QString keyName(int key)
{
    // Qt's codes for digits and letters equal their character codes, so Key_A gives "A" directly.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return QString(QChar(key));
    // The function keys are numbered in sequence: Key_F5 lies 4 above Key_F1 and gives "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Space: return QStringLiteral("SPACE");
    case Qt::Key_Asterisk: return QStringLiteral("*");
    case Qt::Key_Plus: return QStringLiteral("+");
    case Qt::Key_Comma: return QStringLiteral(",");
    case Qt::Key_Minus: return QStringLiteral("-");
    case Qt::Key_Period: return QStringLiteral(".");
    case Qt::Key_Slash: return QStringLiteral("/");
    case Qt::Key_Escape: return QStringLiteral("ESC");
    case Qt::Key_Tab: return QStringLiteral("TAB");
    case Qt::Key_Backtab: return QStringLiteral("BACKTAB");
    case Qt::Key_Backspace: return QStringLiteral("BACKSPACE");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("ENTER");
    case Qt::Key_Insert: return QStringLiteral("INSERT");
    case Qt::Key_Delete: return QStringLiteral("DELETE");
    case Qt::Key_Pause: return QStringLiteral("PAUSE");
    case Qt::Key_Print: return QStringLiteral("PRINT");
    case Qt::Key_Clear: return QStringLiteral("CLEAR");
    case Qt::Key_Home: return QStringLiteral("HOME");
    case Qt::Key_End: return QStringLiteral("END");
    case Qt::Key_Left: return QStringLiteral("LEFT");
    case Qt::Key_Up: return QStringLiteral("UP");
    case Qt::Key_Right: return QStringLiteral("RIGHT");
    case Qt::Key_Down: return QStringLiteral("DOWN");
    case Qt::Key_PageUp: return QStringLiteral("PageUp");
    case Qt::Key_PageDown: return QStringLiteral("PageDown");
    default: return QString();
    }
}

// The separator appears only after modifiers, so F5 alone reads "F5". A key without a name leaves
// the modifiers with a trailing " + ".
QString shortcutText(int key, int modifiers)
{
    QString text = modifiersText(modifiers);
    if (!text.isEmpty())
        text += QStringLiteral(" + ");
    return text + keyName(key);
}

QGlobalShortCut::QGlobalShortCut(int id, QWidget *owner)
    : QWidget(owner)
    , m_ownerWindow(owner)
    , m_key(Qt::Key_unknown)
    , m_modifiers(0)
    , m_pendingKey(Qt::Key_unknown)
    , m_pendingModifiers(0)
    , m_defaultKey(Qt::Key_unknown)
    , m_defaultModifiers(0)
    , m_id(id)
{
}

// Gives the grab back; otherwise the X server would go on keeping the key from other programs
// until the connection closes.
QGlobalShortCut::~QGlobalShortCut()
{
    unregisterHotKey();
}

void QGlobalShortCut::setShortcut(int key, int modifiers)
{
    m_key = key;
    m_modifiers = modifiers;
}

void QGlobalShortCut::shortcut(int &key, int &modifiers) const
{
    key = m_key;
    modifiers = m_modifiers;
}

void QGlobalShortCut::setPendingShortcut(int key, int modifiers)
{
    m_pendingKey = key;
    m_pendingModifiers = modifiers;
}

void QGlobalShortCut::setDefaultShortcut(int key, int modifiers)
{
    m_defaultKey = key;
    m_defaultModifiers = modifiers;
}

void QGlobalShortCut::defaultShortcut(int &key, int &modifiers) const
{
    key = m_defaultKey;
    modifiers = m_defaultModifiers;
}

// True commits the pending value, false throws it away. Either way isUnchanged() is true
// afterwards. No grab is touched here, so a committed key works only after registerHotKey.
void QGlobalShortCut::syncShortcut(bool apply)
{
    if (apply) {
        m_key = m_pendingKey;
        m_modifiers = m_pendingModifiers;
    } else {
        m_pendingKey = m_key;
        m_pendingModifiers = m_modifiers;
    }
}

bool QGlobalShortCut::isUnchanged() const
{
    return m_key == m_pendingKey && m_modifiers == m_pendingModifiers;
}

// Qt modifier bits other than these four, such as the keypad one, are dropped, so they make no
// difference to the pair that is grabbed.
quint32 QGlobalShortCut::nativeModifiers(int qtModifiers)
{
    quint32 flags = 0;
    if (qtModifiers & Qt::ShiftModifier)
        flags |= ModShift;
    if (qtModifiers & Qt::ControlModifier)
        flags |= ModControl;
    if (qtModifiers & Qt::AltModifier)
        flags |= ModAlt;
    if (qtModifiers & Qt::MetaModifier)
        flags |= ModWin;
    return flags;
}

bool QGlobalShortCut::registerHotKey()
{
    const NativeKey pair(qtKeyToVirtualKey(m_key), nativeModifiers(m_modifiers));
    m_nativeKeys.insert(pair, this);
    m_registered = grabGlobalKey(pair.first, pair.second);
    // After a failed grab m_grabbed keeps the earlier pair, so a grab still held can be released
    // later.
    if (m_registered)
        m_grabbed = pair;
    return m_registered;
}

bool QGlobalShortCut::unregisterHotKey()
{
    // A first value of 0 marks that nothing is held. The pair is reset below, so a second call, or
    // the destructor after an explicit release, does not ungrab again.
    if (m_grabbed.first == 0)
        return false;
    ungrabGlobalKey(m_grabbed.first, m_grabbed.second);
    m_grabbed = NativeKey(0, 0);
    return true;
}

bool QGlobalShortCut::unregisterHotKey(int key, int modifiers)
{
    const NativeKey pair(qtKeyToVirtualKey(key), nativeModifiers(modifiers));
    if (pair.first == 0)
        return false;
    // Return and Enter (or Tab and Backtab) are one key: when the old value maps to the pair the shortcut
    // has just grabbed, that grab stays.
    if (pair == m_grabbed)
        return true;
    ungrabGlobalKey(pair.first, pair.second);
    return true;
}

QString QGlobalShortCut::shortcutText() const
{
    // The leading :: is needed because the member of the same name hides the free function.
    return ::shortcutText(m_key, m_modifiers);
}

QShortCutManager::QShortCutManager(QObject *parent)
    : QObject(parent)
{
}

// The parent counts only in the call that creates the manager and is ignored later. The static
// pointer is not reset, so that parent must outlive every use of the manager.
QShortCutManager *QShortCutManager::getInstance(QObject *parent)
{
    static QShortCutManager *instance = nullptr;
    if (!instance)
        instance = new QShortCutManager(parent);
    return instance;
}

QGlobalShortCut *QShortCutManager::shortCutAt(int index) const
{
    return index >= 0 && index < m_shortCuts.size() ? m_shortCuts.at(index) : nullptr;
}

QGlobalShortCut *QShortCutManager::findShortCut(int action) const
{
    for (QGlobalShortCut *shortCut : m_shortCuts) {
        if (shortCut && shortCut->action() == action)
            return shortCut;
    }
    return nullptr;
}

// Inserting at 1 into a list of three moves the old entries 1 and 2 to 2 and 3, so the stored
// positions are renumbered. A negative position, or one at or past the end, appends instead and
// leaves the others as they are.
int QShortCutManager::insertShortCut(QGlobalShortCut *shortCut, int position)
{
    if (position >= 0 && position < m_shortCuts.size()) {
        m_shortCuts.insert(position, shortCut);
        for (int i = 0; i < m_shortCuts.size(); ++i) {
            if (m_shortCuts[i])
                m_shortCuts[i]->setListPosition(i);
        }
        return position;
    }
    const int appended = m_shortCuts.size();
    m_shortCuts.append(shortCut);
    if (shortCut)
        shortCut->setListPosition(appended);
    return appended;
}

void QShortCutManager::clearShortCuts()
{
    // The list is emptied before the deletions, so a lookup made meanwhile finds no half-destroyed
    // shortcut. The shortcuts are also children of their owner window, so this must run before
    // that window goes, or the list would hold dangling pointers.
    const QList<QGlobalShortCut *> shortCuts = m_shortCuts;
    m_shortCuts.clear();
    for (QGlobalShortCut *shortCut : shortCuts)
        delete shortCut;
}

// The first match in list order wins when two shortcuts hold the same pair. Null entries and
// shortcuts without native keys are passed over, and null is returned when nothing matches, which
// lets the event filter leave the press to Qt.
QGlobalShortCut *QShortCutManager::shortcutForPair(quint32 virtualKey, quint32 modifiers) const
{
    const QGlobalShortCut::NativeKey pair(virtualKey, modifiers);
    for (QGlobalShortCut *shortCut : m_shortCuts) {
        if (!shortCut || !shortCut->hasNativeKeys())
            continue;
        if (QGlobalShortCut *found = shortCut->shortcutFor(pair))
            return found;
    }
    return nullptr;
}
