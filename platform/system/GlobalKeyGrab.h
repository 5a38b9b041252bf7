#pragma once

// System-wide hot keys on X11: passive key grabs on the root window, made on the application's own X
// connection so that the presses arrive through its native event filter. Keys and modifiers are given in
// the forms the recorder stores and matches: Windows-style virtual-key codes and MOD_* flags.
// Without an X connection (another platform plugin) nothing can be grabbed. GUI thread.

#include <QtGlobal>

enum GlobalKeyModifier : quint32 {
    GlobalModAlt = 1,
    GlobalModControl = 2,
    GlobalModShift = 4,
    GlobalModWin = 8,
};

// The X key symbol of a virtual key of the hot-key table, 0 for any other. The keypad's * + , - . / keep
// their keypad meaning; 0x2A is the Print Screen key.
quint32 virtualKeyToKeysym(quint32 virtualKey);
// The virtual key of a key symbol (letters in either case), 0 for one outside the table.
quint32 keysymToVirtualKey(quint32 keysym);

// Grabs the key with exactly these modifiers, also with NumLock and CapsLock on. False when the key has no
// key code on this keyboard, when another client holds the combination (BadAccess; nothing stays grabbed)
// or without an X connection.
bool grabGlobalKey(quint32 virtualKey, quint32 modifiers);
// Releases the grabs grabGlobalKey made for this key and these modifiers.
void ungrabGlobalKey(quint32 virtualKey, quint32 modifiers);
// For a native xcb event: true for a key press on the root window, with its virtual key (0 when outside
// the table) and modifier flags.
bool globalKeyPress(const void *xcbEvent, quint32 *virtualKey, quint32 *modifiers);
