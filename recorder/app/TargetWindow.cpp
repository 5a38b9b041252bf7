#include "recorder/app/TargetWindow.h"

#include "recorder/capture/devices/X11Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <cstring>

bool targetWindowExists(qint64 windowId)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || windowId <= 0)
        return false;
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(windowId)), nullptr);
    const bool exists = reply != nullptr;
    free(reply);
    return exists;
}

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
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        c, 0, devicesRootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    xcb_generic_error_t *error = xcb_request_check(c, cookie);
    const bool ok = error == nullptr;
    free(error);
    return ok;
}

bool restoreTargetWindow(qint64 windowId, int timeoutMs)
{
    if (!activateTargetWindow(windowId))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (targetWindowMinimised(windowId)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
    return true;
}
