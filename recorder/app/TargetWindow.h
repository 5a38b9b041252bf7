#pragma once

// The window or game target of a recording on the X display: whether it still exists, whether it is
// minimised (_NET_WM_STATE_HIDDEN), and asking the window manager to bring it back or up (_NET_ACTIVE_WINDOW).

#include <QtGlobal>

class QWidget;

bool targetWindowExists(qint64 windowId);
bool targetWindowMinimised(qint64 windowId);
// Asks the window manager to activate (and so restore) the window; false when the request cannot be sent.
bool activateTargetWindow(qint64 windowId);
// Asks for the window to be restored and waits up to timeoutMs for it to leave the minimised state.
bool restoreTargetWindow(qint64 windowId, int timeoutMs = 2000);
// Restacks a window that bypasses the window manager (the area frame, the shade) just below another window's
// frame, so that the other stays clickable above it.
void stackOverlayBelow(QWidget *overlay, QWidget *window);
// Waits until the X server has unmapped a just hidden window, as seen by other connections to it (the toolkit
// sends its requests later); false when it is still mapped after timeoutMs.
bool waitUntilUnmapped(QWidget *widget, int timeoutMs = 500);
