/*
 * Asks the X server about windows, some of them owned by other programs, and changes their state
 * or stacking. Restoring a window first sends an activation request, then polls until the window
 * is mapped and its position has settled. Stacking and waiting for an unmap work on the root's
 * direct child that holds a widget's window, found by topLevelOf. The waits poll with a time limit
 * and keep handling Qt events, except user input.
 */
#include "recorder/app/TargetWindow.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/X11Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRect>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <cstring>

bool targetWindowExists(qint64 windowId)
{
    xcb_connection_t *c = devicesConnection();
    // Ids of zero or less are refused before the cast to the unsigned X id. For a window that is
    // gone the server answers with an error, which arrives here as a null reply.
    if (!c || windowId <= 0)
        return false;
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(windowId)), nullptr);
    const bool exists = reply != nullptr;
    free(reply);
    return exists;
}

// A window that no longer exists counts as not minimised, so false alone does not mean that it is
// on screen.
bool targetWindowMinimised(qint64 windowId)
{
    return targetWindowExists(windowId) && x11WindowHidden(quint32(windowId));
}

bool activateTargetWindow(qint64 windowId)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || !targetWindowExists(windowId))
        return false;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(windowId);
    event.type = devicesAtom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // from a pager: the request is the user's
    event.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root window with the substructure masks, which is how a window
    // manager receives such requests. The check waits for the server, so success means that the
    // event was sent, not that the window manager has acted on it.
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        c, 0, devicesRootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    xcb_generic_error_t *error = xcb_request_check(c, cookie);
    const bool ok = error == nullptr;
    free(error);
    return ok;
}

namespace {
bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    // The viewable state requires all ancestors to be mapped too, so a mapped window inside an
    // unmapped frame gives false.
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return result;
}
} // namespace

bool restoreTargetWindow(qint64 windowId, int timeoutMs)
{
    if (!activateTargetWindow(windowId))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Back once the window manager has dropped the hidden state and mapped the window again (its place is only
    // known then).
    while (targetWindowMinimised(windowId) || !viewable(devicesConnection(), xcb_window_t(windowId))) {
        // A window destroyed during the wait is never viewable, so the loop ends here with false.
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
    // A window manager may animate the way back from the icon: the place is the window's once it stays put.
    QRect last = windowRectOf(windowId);
    // Two successive readings must equal the one before them: heights of 500, 300, 300, 300 end
    // the loop at the last. The time limit is shared with the first wait, but running out here
    // still returns true, because the window is already back.
    for (int still = 0; still < 2;) {
        if (timer.elapsed() > timeoutMs)
            return true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
        const QRect now = windowRectOf(windowId);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return true;
}

namespace {
// The child of the root that holds the window: its window-manager frame, or the window itself.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t window)
{
    // Climbs one parent per query: for a client inside a decoration inside a frame, the third
    // query finds the root as parent and returns the frame. The limit of 16 bounds the round
    // trips, and a failed query gives XCB_NONE.
    for (int depth = 0; depth < 16 && window != XCB_NONE; ++depth) {
        xcb_query_tree_reply_t *reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!reply)
            return XCB_NONE;
        const xcb_window_t parent = reply->parent;
        const xcb_window_t root = reply->root;
        free(reply);
        if (parent == root || parent == XCB_NONE)
            return window;
        window = parent;
    }
    return window;
}
} // namespace

void stackOverlayBelow(QWidget *overlay, QWidget *window)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || !overlay || !window || !overlay->isVisible() || !window->isVisible())
        return;
    // X only accepts a sibling with the same parent. A window manager may have put either window
    // into a frame, so both are replaced by their ancestors directly under the root.
    const xcb_window_t sibling = topLevelOf(c, xcb_window_t(window->winId()));
    const xcb_window_t target = topLevelOf(c, xcb_window_t(overlay->winId()));
    if (sibling == XCB_NONE || target == XCB_NONE || sibling == target)
        return;
    // The values must follow the order of the mask bits, sibling before stack mode.
    const uint32_t values[2] = {sibling, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, target, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    // Without the flush the request could stay in the client's output buffer.
    xcb_flush(c);
}

bool waitUntilUnmapped(QWidget *widget, int timeoutMs)
{
    xcb_connection_t *c = devicesConnection();
    // winId() would create a native window for a widget that has none, so such a widget is
    // reported as unmapped straight away.
    if (!c || !widget || !widget->testAttribute(Qt::WA_WState_Created))
        return true;
    // Looked up once, before the wait. If the frame is destroyed meanwhile, or none was found,
    // viewable gives false and the wait ends with true.
    const xcb_window_t window = topLevelOf(c, xcb_window_t(widget->winId()));
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!viewable(c, window))
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        // The toolkit sends its unmap request when it next handles events.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(2);
    }
}
