#pragma once

// What the window list reads of one X11 client window: EWMH and ICCCM properties, map state, input shape,
// and the name of its process from /proc. Each call is false or empty when the window is gone. GUI thread.

#include <QImage>
#include <QString>
#include <QVector>
#include <QtGlobal>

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
// The window manager's client list, top of the stack first; the root's children when no manager runs.
QVector<quint32> x11StackingTopFirst();
