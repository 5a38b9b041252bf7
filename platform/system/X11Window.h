#pragma once

// Window geometry, window-manager state and the mouse cursor on the X11 desktop. Each call opens no window;
// it uses one Xlib connection of its own to the display named by DISPLAY, kept for the process. Without an
// X display every call reports failure. GUI thread.

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QtGlobal>

struct X11WindowGeometry
{
    QRect client;        // the window's own area, in root coordinates (device pixels)
    QMargins frame;      // the window manager's decoration around it (_NET_FRAME_EXTENTS), 0 without one
    bool minimised = false;
};

// False for 0, for a window that does not exist or without a display. A minimised window keeps the
// geometry it had before, which is what it is restored to.
bool x11WindowGeometry(quint64 window, X11WindowGeometry *geometry);
// Asks the window manager to keep the window above others, or to stop doing so (_NET_WM_STATE_ABOVE).
bool x11SetWindowAbove(quint64 window, bool above);
// Asks the window manager to hold the window maximised both ways, or to stop (_NET_WM_STATE_MAXIMIZED_VERT and
// _NET_WM_STATE_MAXIMIZED_HORZ).
bool x11SetWindowMaximized(quint64 window, bool maximized);
// True when the window's _NET_WM_STATE holds the named state atom (for example "_NET_WM_STATE_ABOVE").
bool x11WindowHasState(quint64 window, const char *stateAtom);
// True while a compositing manager holds the screen's _NET_WM_CM_S<n> selection: only then do a window's
// transparent pixels show what lies beneath it.
bool x11CompositingManagerRunning();
// The window's place in the window manager's stacking order (_NET_CLIENT_LIST_STACKING, bottom first); -1 when
// the manager does not list it.
int x11StackingIndex(quint64 window);
// True for an xcb event telling of a change of that stacking order.
bool x11IsStackingChange(const void *xcbEvent);
// The current cursor picture (ARGB32, not premultiplied) and its hot spot, through XFixes.
bool x11CursorImage(QImage *picture, QPoint *hotSpot);
