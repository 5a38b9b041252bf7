/*
 * Turns virtual-key codes into X key codes and back, so that hot keys can be grabbed on the root
 * window and recognised when pressed. A grab goes from virtual key to keysym to key code; a press
 * goes from key code through the key's keysyms to a virtual key. The keyboard map is fetched from
 * the server for each call and nothing is kept between calls, so releasing a grab works out its
 * key code and masks again from the same arguments.
 */
#include "platform/system/GlobalKeyGrab.h"

#include <QGuiApplication>
#include <QVector>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// One row serves both directions; the lookups scan the table and take the first match.
struct KeyPair
{
    quint32 virtualKey;
    quint32 keysym;
};

// Virtual keys of the hot-key table and their X key symbols (X11/keysymdef.h).
const KeyPair KeyTable[] = {
    {0x20, 0x0020}, // space
    {0x6A, 0xffaa}, {0x6B, 0xffab}, {0x6C, 0xffac}, {0x6D, 0xffad}, {0x6E, 0xffae}, {0x6F, 0xffaf}, // keypad
    {0x1B, 0xff1b}, // Escape
    {0x09, 0xff09}, // Tab
    {0x08, 0xff08}, // BackSpace
    {0x0D, 0xff0d}, // Return
    {0x2D, 0xff63}, // Insert
    {0x2E, 0xffff}, // Delete
    {0x13, 0xff13}, // Pause
    {0x2A, 0xff61}, // Print (the Print Screen key)
    {0x0C, 0xff0b}, // Clear
    {0x24, 0xff50}, // Home
    {0x23, 0xff57}, // End
    {0x25, 0xff51}, // Left
    {0x26, 0xff52}, // Up
    {0x27, 0xff53}, // Right
    {0x28, 0xff54}, // Down
    {0x21, 0xff55}, // Prior
    {0x22, 0xff56}, // Next
};

// The modifiers a hot key may use. Lock keys and pointer buttons also show in an event's state and
// are dropped with this mask.
const quint16 ModifierMasks = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

xcb_connection_t *connection()
{
    // QX11Info is only asked for a connection once an application exists and runs on X11; callers
    // treat null as nothing to do.
    if (!QGuiApplication::instance() || !QX11Info::isPlatformX11())
        return nullptr;
    return QX11Info::connection();
}

// The server's map as one flat array: perCode keysyms for each key code, starting at key code
// first. With first = 8 and perCode = 7, key code 38 owns entries 210 to 216, and entry 213 leads
// back to 8 + 213 / 7 = 38.
struct KeyboardMap
{
    xcb_keycode_t first = 0;
    int perCode = 0;
    QVector<xcb_keysym_t> symbols;

    explicit KeyboardMap(xcb_connection_t *c)
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *reply =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, quint8(count)), nullptr);
        // Without a reply perCode stays 0 and symbols empty, so both lookups find nothing.
        if (!reply)
            return;
        perCode = reply->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
        for (int i = 0; i < length; ++i)
            symbols.append(syms[i]);
        // syms points into the reply, so the reply may be freed only after the copy.
        std::free(reply);
    }

    // The lowest key code carrying the symbol at any level wins. 0 can mean "none" because X key
    // codes start at 8.
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) const
    {
        for (int i = 0; perCode > 0 && i < symbols.size(); ++i) {
            if (symbols[i] == keysym)
                return xcb_keycode_t(first + i / perCode);
        }
        return 0;
    }

    QVector<xcb_keysym_t> symbolsOf(xcb_keycode_t code) const
    {
        const int start = (code - first) * perCode;
        if (code < first || perCode <= 0 || start + perCode > symbols.size())
            return {};
        return symbols.mid(start, perCode);
    }
};

// The modifier bit NumLock sits on (Mod2 on nearly every keyboard map).
quint16 numLockMask(xcb_connection_t *c, const KeyboardMap &map)
{
    const xcb_keycode_t numLock = map.keycodeOf(0xff7f);
    quint16 mask = XCB_MOD_MASK_2;
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply)
        return mask;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // The reply holds eight rows of perModifier key codes, and the row number is the modifier's
    // bit: row 4 gives 1 << 4, Mod2. Unused slots hold 0, so without a NumLock key the search is
    // skipped; it would match them.
    for (int modifier = 0; numLock && modifier < 8; ++modifier) {
        for (int k = 0; k < perModifier; ++k) {
            if (codes[modifier * perModifier + k] == numLock)
                mask = quint16(1u << modifier);
        }
    }
    std::free(reply);
    return mask;
}

// The two sets number their bits differently: GlobalModControl | GlobalModAlt is 3, the X mask is
// 4 | 8 = 12.
quint16 xModifiers(quint32 flags)
{
    quint16 mask = 0;
    if (flags & GlobalModShift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (flags & GlobalModControl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (flags & GlobalModAlt)
        mask |= XCB_MOD_MASK_1;
    if (flags & GlobalModWin)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// A passive grab matches the modifier state exactly, so each lock combination needs its own. For
// mask 12 and NumLock on 16 the grabs are 12, 28, 14 and 30.
QVector<quint16> lockVariants(quint16 numLock)
{
    return {0, numLock, XCB_MOD_MASK_LOCK, quint16(numLock | XCB_MOD_MASK_LOCK)};
}

} // namespace

quint32 virtualKeyToKeysym(quint32 virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    // Letters map to the lower-case keysym, the one a key carries without Shift.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return virtualKey - 'A' + 'a';
    // Both ranges run in step: 0x74 gives 0xffbe + 4 = 0xffc2, and 0x87 gives 0xffd5.
    if (virtualKey >= 0x70 && virtualKey <= 0x87) // F1 to F24
        return 0xffbe + (virtualKey - 0x70);
    for (const KeyPair &pair : KeyTable) {
        if (pair.virtualKey == virtualKey)
            return pair.keysym;
    }
    return 0;
}

// Accepts more than virtualKeyToKeysym returns: capitals and the keypad's Enter come back as a
// virtual key, but 0x0D leads only to the main Return key.
quint32 keysymToVirtualKey(quint32 keysym)
{
    if (keysym >= '0' && keysym <= '9')
        return keysym;
    if (keysym >= 'a' && keysym <= 'z')
        return keysym - 'a' + 'A';
    if (keysym >= 'A' && keysym <= 'Z')
        return keysym;
    if (keysym >= 0xffbe && keysym <= 0xffd5)
        return 0x70 + (keysym - 0xffbe);
    if (keysym == 0xff8d) // the keypad's Enter is Return too
        return 0x0D;
    for (const KeyPair &pair : KeyTable) {
        if (pair.keysym == keysym)
            return pair.virtualKey;
    }
    return 0;
}

bool grabGlobalKey(quint32 virtualKey, quint32 modifiers)
{
    xcb_connection_t *c = connection();
    const quint32 keysym = virtualKeyToKeysym(virtualKey);
    if (!c || !keysym)
        return false;
    const KeyboardMap map(c);
    const xcb_keycode_t code = map.keycodeOf(keysym);
    if (!code)
        return false;
    const xcb_window_t root = QX11Info::appRootWindow();
    const quint16 mask = xModifiers(modifiers);
    const QVector<quint16> variants = lockVariants(numLockMask(c, map));
    QVector<xcb_void_cookie_t> cookies;
    for (quint16 variant : variants) {
        // The checked form keeps an error for xcb_request_check instead of sending it to the event
        // queue. The async modes let keyboard and pointer events flow on during the grab.
        cookies.append(xcb_grab_key_checked(c, 1, root, quint16(mask | variant), code, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC));
    }
    bool taken = false;
    // The loop goes on after a failure so that each cookie is checked and each error freed.
    for (const xcb_void_cookie_t &cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            taken = true; // BadAccess: another client holds the combination
            std::free(error);
        }
    }
    if (taken) {
        // Release only what this call grabbed: a failed variant was never ours, and an ungrab of it does nothing.
        for (quint16 variant : variants)
            xcb_ungrab_key(c, code, root, quint16(mask | variant));
        // Ungrab requests have no reply to wait for and would otherwise stay in the output buffer.
        xcb_flush(c);
    }
    return !taken;
}

void ungrabGlobalKey(quint32 virtualKey, quint32 modifiers)
{
    xcb_connection_t *c = connection();
    const quint32 keysym = virtualKeyToKeysym(virtualKey);
    if (!c || !keysym)
        return;
    const KeyboardMap map(c);
    const xcb_keycode_t code = map.keycodeOf(keysym);
    if (!code)
        return;
    const xcb_window_t root = QX11Info::appRootWindow();
    const quint16 mask = xModifiers(modifiers);
    // The masks must be those of the grab, lock variants included, or some of the four would stay
    // in place.
    for (quint16 variant : lockVariants(numLockMask(c, map)))
        xcb_ungrab_key(c, code, root, quint16(mask | variant));
    xcb_flush(c);
}

bool globalKeyPress(const void *xcbEvent, quint32 *virtualKey, quint32 *modifiers)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(xcbEvent);
    xcb_connection_t *c = connection();
    // The top bit of response_type is a flag and not part of the event type.
    if (!event || !c || (event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (press->event != QX11Info::appRootWindow())
        return false;
    const KeyboardMap map(c);
    quint32 key = 0;
    // Takes the first symbol the table knows, so a key whose first symbol is Cyrillic is still
    // found by a Latin letter further along.
    for (xcb_keysym_t keysym : map.symbolsOf(press->detail)) {
        key = keysymToVirtualKey(keysym);
        if (key)
            break;
    }
    quint32 flags = 0;
    const quint16 state = press->state & ModifierMasks;
    if (state & XCB_MOD_MASK_SHIFT)
        flags |= GlobalModShift;
    if (state & XCB_MOD_MASK_CONTROL)
        flags |= GlobalModControl;
    if (state & XCB_MOD_MASK_1)
        flags |= GlobalModAlt;
    if (state & XCB_MOD_MASK_4)
        flags |= GlobalModWin;
    // Either pointer may be null. Both targets are written only when the result is true.
    if (virtualKey)
        *virtualKey = key;
    if (modifiers)
        *modifiers = flags;
    return true;
}
