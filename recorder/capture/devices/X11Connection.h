#pragma once

// The devices layer's own xcb connection to the display named by DISPLAY: opened on first use, kept for the
// process, null without a display. Atoms are interned once per name. GUI thread.

#include <QByteArray>
#include <QVector>

#include <xcb/xcb.h>

xcb_connection_t *devicesConnection();
xcb_window_t devicesRootWindow();
xcb_atom_t devicesAtom(const char *name);
// The raw bytes of a window property of any format; empty when the window or the property is missing.
QByteArray windowProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint8 *format = nullptr);
// The 32-bit items of a window property.
QVector<quint32> windowCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
