#pragma once

// The desktop's windows as the recorder's window search sees them: top-level client windows in stacking
// order, top first, with their frame rectangles (window-manager decoration included), process ids and
// visibility, and the child windows of any of them.
//
// X11 only: the window manager's _NET_CLIENT_LIST_STACKING, or the root window's children when no manager
// runs. One xcb connection of its own to the display named by DISPLAY, opened on first use and kept for the
// process; without a display the lists are empty. GUI thread.

#include <QList>
#include <QRect>
#include <QtGlobal>

struct EnumeratedWindow
{
    quint64 id = 0;
    qint64 processId = 0; // _NET_WM_PID; a child window without one gets its parent's
    bool visible = false; // mapped and viewable
    QRect frameRect;      // root coordinates, device pixels
};

class QWindowEnumerator
{
public:
    // Top-level windows, the topmost first.
    static QList<EnumeratedWindow> topLevelWindows();
    // The direct children of a window, the topmost first; processId is inherited from parentProcessId when
    // the child names none.
    static QList<EnumeratedWindow> childWindows(quint64 parent, qint64 parentProcessId = 0);
    // False without an X display.
    static bool isAvailable();
};
