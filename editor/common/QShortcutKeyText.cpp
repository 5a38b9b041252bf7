/*
 * Converts shortcuts between stored text, Qt key codes, virtual-key codes and display names,
 * keeping no state. Parsing yields the modifier and key integers that the other functions take,
 * and keySequenceText joins the results of modifiersText and shortcutKeyName. The virtual-key and
 * name tables are separate and differ in coverage: Qt::Key_Equal has a name but no virtual-key
 * code, so a new key may need a case in both.
 */
#include "editor/common/QShortcutKeyText.h"

#include <QStringList>
#include <Qt>

bool parseShortcutKeyText(const QString &text, int &modifiers, int &key)
{
    const int star = text.indexOf(QLatin1Char('*'));
    if (star < 0)
        return false;
    // "67108864*83" gives Qt::ControlModifier and Qt::Key_S. A part that is not a decimal number
    // becomes 0, and the result is still true.
    modifiers = text.left(star).toInt();
    key = text.mid(star + 1).toInt();
    return true;
}

quint32 qtKeyToVirtualKey(int key)
{
    // For digits and capital letters the Qt code, the ASCII code and the virtual-key code are the
    // same number, so no table is needed.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return quint32(key);
    // Both ranges are contiguous, so the offset carries over: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70u + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Comma: return 0x6C;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period: return 0x6E;
    case Qt::Key_Slash: return 0x6F;
    case Qt::Key_Escape: return 0x1B;
    // Qt reports Shift+Tab as Key_Backtab, though it is the same physical key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Backspace: return 0x08;
    // The main Return key and the keypad's Enter share one virtual-key code.
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Print: return 0x2A;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    default: return 0;
    }
}

// Other flags, such as Qt::KeypadModifier, add nothing; with none of these four set the result is
// empty.
QString modifiersText(int modifiers)
{
    QStringList names;
    if (modifiers & Qt::ShiftModifier)
        names << QStringLiteral("Shift");
    if (modifiers & Qt::ControlModifier)
        names << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier)
        names << QStringLiteral("Alt");
    if (modifiers & Qt::MetaModifier)
        names << QStringLiteral("WIN");
    return names.join(QStringLiteral(" + "));
}

QString shortcutKeyName(int key)
{
    // These Qt codes equal the character codes, so 0x53 becomes "S".
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return QString(QChar(key));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Space: return QStringLiteral("Space");
    case Qt::Key_Asterisk: return QStringLiteral("*");
    case Qt::Key_Plus: return QStringLiteral("+");
    // With Shift held, Qt can report the shifted character as the key. Naming it after the
    // unshifted key gives "Shift + ," instead of "Shift + <"; the period and slash cases do the
    // same.
    case Qt::Key_Comma:
    case Qt::Key_Less: return QStringLiteral(",");
    case Qt::Key_Minus: return QStringLiteral("-");
    case Qt::Key_Period:
    case Qt::Key_Greater: return QStringLiteral(".");
    case Qt::Key_Slash:
    case Qt::Key_Question: return QStringLiteral("/");
    case Qt::Key_Equal: return QStringLiteral("=");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_End: return QStringLiteral("End");
    case Qt::Key_Left: return QStringLiteral("Left");
    case Qt::Key_Up: return QStringLiteral("Up");
    case Qt::Key_Right: return QStringLiteral("Right");
    case Qt::Key_Down: return QStringLiteral("Down");
    case Qt::Key_Escape: return QStringLiteral("Esc");
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Backtab: return QStringLiteral("Backtab");
    case Qt::Key_Backspace: return QStringLiteral("Backspace");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("Enter");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_Pause: return QStringLiteral("Pause");
    case Qt::Key_Print: return QStringLiteral("Print");
    case Qt::Key_Clear: return QStringLiteral("Clear");
    case Qt::Key_PageUp: return QStringLiteral("PageUp");
    case Qt::Key_PageDown: return QStringLiteral("PageDown");
    default: return QString();
    }
}

QString keySequenceText(int key, int modifiers)
{
    QString text = modifiersText(modifiers);
    // The separator is added only after modifiers, so a plain key shows as "S". Modifiers with a
    // nameless key leave the text ending in the separator, as in "Ctrl + ".
    if (!text.isEmpty())
        text += QStringLiteral(" + ");
    return text + shortcutKeyName(key);
}
