#pragma once

// The devices layer's own xcb connection to the display named by DISPLAY: opened on first use, kept for the
// process, null without a display. Atoms are interned once per name. Below the raw readers, what the window
// list reads of one client window: EWMH and ICCCM properties, map state, input shape, and the name of its
// process from /proc; each is false or empty when the window is gone. GUI thread.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <xcb/xcb.h>

xcb_connection_t *devicesConnection();
xcb_window_t devicesRootWindow();
xcb_atom_t devicesAtom(const char *name);
// The raw bytes of a window property of any format; empty when the window or the property is missing.
QByteArray windowProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint8 *format = nullptr);
// The 32-bit items of a window property.
QVector<quint32> windowCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

// _NET_WM_NAME, else WM_NAME.
QString x11WindowTitle(quint32 window);
// The class part of WM_CLASS.
QString x11WindowClass(quint32 window);
// _NET_WM_PID, 0 without one.
qint64 x11WindowPid(quint32 window);
// The executable's file name (from /proc/PID/exe, else /proc/PID/comm); empty when unknown.
QString processNameOf(qint64 pid);
// The _NET_WM_ICON picture closest to 16 x 16 from above (else the largest); null without one.
QImage x11WindowIcon(quint32 window);
// True when _NET_WM_WINDOW_TYPE holds one of the named type atoms.
bool x11WindowHasType(quint32 window, const QVector<const char *> &types);
// _NET_WM_STATE_HIDDEN: minimised.
bool x11WindowHidden(quint32 window);
// Mapped and viewable.
bool x11WindowViewable(quint32 window);
// An empty input shape: clicks pass through the window.
bool x11WindowClickThrough(quint32 window);
// The children of a window as the server stacks them, bottom first.
QVector<quint32> windowChildren(xcb_window_t window);
// The window manager's client list, top of the stack first; the root's children when no manager runs.
QVector<quint32> x11StackingTopFirst();
