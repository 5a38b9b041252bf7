#pragma once

// Stored hot-key texts and the key table both programs' hot keys are registered from.

#include <QString>
#include <QtGlobal>

// Splits a stored hot-key text ("<Qt modifier flags>*<Qt key code>", both decimal) at its first "*".
// True after writing both outputs; false, with both unchanged, for a text without "*".
bool parseShortcutKeyText(const QString &text, int &modifiers, int &key);
// The Windows-style virtual-key code of a Qt key of the hot-key table, 0 for any other key. The characters
// * + , - . / give the numeric keypad's keys (0x6A to 0x6F); Print gives 0x2A.
quint32 qtKeyToVirtualKey(int key);

// Display texts of the editor's shortcuts: the set modifiers in the order Shift, Ctrl, Alt, WIN joined by " + ",
// then the key's name ("Ctrl + S", "Shift + Ctrl + ."). Keys without a name give an empty name; no shortcut
// (Qt::Key_unknown without modifiers) gives an empty text.
QString modifiersText(int modifiers);
QString shortcutKeyName(int key);
QString keySequenceText(int key, int modifiers);
