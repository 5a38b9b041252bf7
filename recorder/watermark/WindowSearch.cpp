/*
 * Finds the window under a point by walking the enumerated windows depth first. One filter,
 * passes, is applied to top-level windows and children alike, and each level that passes replaces
 * the rectangle found so far with a deeper one if there is any.
 */
#include "recorder/watermark/WindowSearch.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/QWindowEnumerator.h"

#include <QCoreApplication>

namespace {

quint64 g_skippedWindow = 0;

// Writes rect only on success. The identity and visibility tests come first, so the rectangle is
// looked up only for windows that can still match.
bool passes(const EnumeratedWindow &window, const QPoint &point, QRect *rect)
{
    if (window.id == g_skippedWindow || isOwnProcessWindow(window) || isSkippedWindow(window))
        return false;
    const QRect r = windowRectOf(qint64(window.id));
    if (!r.contains(point) || isTooSmallWindow(r))
        return false;
    *rect = r;
    return true;
}

// The first of the windows (topmost first) that passes, replaced by its deepest passing child.
bool search(const QList<EnumeratedWindow> &windows, const QPoint &point, QRect *found)
{
    for (const EnumeratedWindow &window : windows) {
        QRect rect;
        if (!passes(window, point, &rect))
            continue;
        *found = rect;
        QRect deeper;
        if (search(QWindowEnumerator::childWindows(window.id, window.processId), point, &deeper))
            *found = deeper;
        // The first passing window decides, even when none of its children pass; windows below it
        // are not tried.
        return true;
    }
    return false;
}

} // namespace

void setWindowSearchSkippedWindow(quint64 window)
{
    g_skippedWindow = window;
}

bool isOwnProcessWindow(const EnumeratedWindow &window)
{
    // Process id 0 never counts as this process.
    return window.processId != 0 && window.processId == QCoreApplication::applicationPid();
}

bool isSkippedWindow(const EnumeratedWindow &window)
{
    return !window.visible;
}

bool isTooSmallWindow(const QRect &rect)
{
    // Only the part on the current screen counts: a window 200 px wide with 40 px on it is too
    // small.
    const QRect onScreen = rect.intersected(currentScreenRect());
    return onScreen.width() < 50 || onScreen.height() < 50;
}

QRect findWindowAt(const QPoint &globalPos)
{
    QRect found;
    if (!search(QWindowEnumerator::topLevelWindows(), globalPos, &found))
        return QRect(0, 0, 0, 0);
    return found;
}
