#pragma once

// The window under a desktop point for the crop overlay's selection mode: the topmost visible top-level
// window that contains it, then, recursively, its deepest child that does. Skipped: the overlay's own window,
// every window of this process, hidden windows and windows whose rectangle on the current screen is under
// 50 pixels wide or high. Rectangles are windowRectOf's (logical pixels). GUI thread.

#include <QPoint>
#include <QRect>
#include <QtGlobal>

struct EnumeratedWindow;

// (0, 0, 0, 0) when nothing matches.
QRect findWindowAt(const QPoint &globalPos);
// The overlay's native window, skipped by the search (0: none).
void setWindowSearchSkippedWindow(quint64 window);

bool isOwnProcessWindow(const EnumeratedWindow &window);
bool isSkippedWindow(const EnumeratedWindow &window);
bool isTooSmallWindow(const QRect &rect);
