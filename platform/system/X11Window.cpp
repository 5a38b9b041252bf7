/*
 * Answers questions about X11 windows by reading their attributes and properties, and changes
 * window states by messages to the window manager. The calls share the one connection from
 * display(), and those that take a window's attributes go through windowExists() first, which
 * turns an X error into a plain false. Errors arrive through a global handler and a global flag,
 * so the calls must not run on several threads at once. State changes are requests: the manager
 * decides, and x11WindowHasState() shows what it made of them.
 */
#include "platform/system/X11Window.h"

#include <QVector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <xcb/xproto.h>

#include <cstring>

namespace {

// Requests on windows that vanished fail with BadWindow; Xlib's default handler would end the process.
bool g_requestFailed = false;

// Xlib has one error handler for the whole process, so this also receives the errors of other Xlib
// connections in it. Xlib ignores the returned value.
int recordError(Display *, XErrorEvent *)
{
    g_requestFailed = true;
    return 0;
}

Display *display()
{
    static Display *connection = nullptr;
    // One attempt only: after a failed open, later calls return null at once instead of trying to
    // connect again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        connection = XOpenDisplay(nullptr);
        if (connection)
            XSetErrorHandler(recordError);
    }
    return connection;
}

// The 32-bit items of a window property (Xlib hands format-32 items over as longs).
QVector<unsigned long> longProperty(Display *dpy, Window window, const char *name, Atom type)
{
    QVector<unsigned long> items;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(dpy, name, False);
    // Asks for at most 1024 items. When the property is missing or has another type, Xlib still
    // reports success but with no items, so the result is empty.
    if (XGetWindowProperty(dpy, window, property, 0, 1024, False, type, &actualType, &actualFormat, &count, &after,
                           &data) == Success && data && actualFormat == 32) {
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            items.append(values[i]);
    }
    // Xlib may allocate data even when there are no items, so it is freed whatever the test above
    // said.
    if (data)
        XFree(data);
    return items;
}

// Fills attributes, which count only when this returns true. The flag is cleared first because
// recordError() only ever sets it, and XSync() makes sure that errors of earlier requests have
// been delivered before it is read.
bool windowExists(Display *dpy, Window window, XWindowAttributes *attributes)
{
    g_requestFailed = false;
    const Status ok = XGetWindowAttributes(dpy, window, attributes);
    XSync(dpy, False);
    return ok && !g_requestFailed;
}

} // namespace

bool x11WindowGeometry(quint64 window, X11WindowGeometry *geometry)
{
    Display *dpy = display();
    XWindowAttributes attributes;
    if (!dpy || window == 0 || !geometry || !windowExists(dpy, Window(window), &attributes))
        return false;
    int x = 0, y = 0;
    Window child = None;
    // Works for unmapped (minimised) windows too: the position is where the window will be restored.
    XTranslateCoordinates(dpy, Window(window), attributes.root, 0, 0, &x, &y, &child);
    geometry->client = QRect(x, y, attributes.width, attributes.height);

    const QVector<unsigned long> extents = longProperty(dpy, Window(window), "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // The property lists left, right, top, bottom, but QMargins takes left, top, right, bottom:
    // {1, 2, 30, 4} becomes QMargins(1, 30, 2, 4).
    geometry->frame = extents.size() == 4 ? QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]))
                                          : QMargins();
    const QVector<unsigned long> wmState =
        longProperty(dpy, Window(window), "WM_STATE", XInternAtom(dpy, "WM_STATE", False));
    const bool iconic = !wmState.isEmpty() && wmState[0] == IconicState;
    const Atom hidden = XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False);
    // Either sign is enough: the older WM_STATE or the hidden atom among the EWMH states.
    geometry->minimised = iconic || longProperty(dpy, Window(window), "_NET_WM_STATE", XA_ATOM).contains(hidden);
    return true;
}

bool x11WindowHasState(quint64 window, const char *stateAtom)
{
    Display *dpy = display();
    XWindowAttributes attributes;
    if (!dpy || window == 0 || !windowExists(dpy, Window(window), &attributes))
        return false;
    // XInternAtom() with False creates an unknown name, so wanted is a real atom even if nobody
    // has used it yet.
    const Atom wanted = XInternAtom(dpy, stateAtom, False);
    return longProperty(dpy, Window(window), "_NET_WM_STATE", XA_ATOM).contains(wanted);
}

namespace {

// The EWMH request for a mapped window: a client message to the root window, for one or two state atoms.
bool changeState(quint64 window, bool add, const char *first, const char *second)
{
    Display *dpy = display();
    XWindowAttributes attributes;
    if (!dpy || window == 0 || !windowExists(dpy, Window(window), &attributes))
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? 1 : 0; // _NET_WM_STATE_ADD / _NET_WM_STATE_REMOVE
    event.xclient.data.l[1] = long(XInternAtom(dpy, first, False));
    event.xclient.data.l[2] = second ? long(XInternAtom(dpy, second, False)) : 0;
    event.xclient.data.l[3] = 1; // source: a normal application
    // Sent to the root window with these two masks, since that is where a window manager listens
    // for such requests.
    XSendEvent(dpy, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Handled by the server before we go on: the toolkit's own requests (a resize that follows) come over another
    // connection, which a busy server may serve first, and the window manager must see the state before them.
    XSync(dpy, False);
    return true;
}

} // namespace

bool x11SetWindowAbove(quint64 window, bool above)
{
    return changeState(window, above, "_NET_WM_STATE_ABOVE", nullptr);
}

bool x11SetWindowMaximized(quint64 window, bool maximized)
{
    return changeState(window, maximized, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool x11CompositingManagerRunning()
{
    Display *dpy = display();
    if (!dpy)
        return false;
    // The selection name ends in the screen number: "_NET_WM_CM_S0" for screen 0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(dpy));
    return XGetSelectionOwner(dpy, XInternAtom(dpy, name.constData(), False)) != None;
}

int x11StackingIndex(quint64 window)
{
    Display *dpy = display();
    if (!dpy || !window)
        return -1;
    // A higher index lies nearer the top; indexOf() gives -1 for a window that is not in the list.
    return longProperty(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW).indexOf(window);
}

bool x11IsStackingChange(const void *xcbEvent)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(xcbEvent);
    Display *dpy = display();
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    if (!dpy || !event || (event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    // Atoms belong to the server, not to a connection, so one interned here matches an event read
    // from another connection.
    static const Atom stacking = XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False);
    const auto *change = static_cast<const xcb_property_notify_event_t *>(xcbEvent);
    return change->atom == stacking && change->window == DefaultRootWindow(dpy);
}

bool x11CursorImage(QImage *picture, QPoint *hotSpot)
{
    Display *dpy = display();
    int eventBase = 0, errorBase = 0;
    if (!dpy || !picture || !hotSpot || !XFixesQueryExtension(dpy, &eventBase, &errorBase))
        return false;
    XFixesCursorImage *cursor = XFixesGetCursorImage(dpy);
    if (!cursor)
        return false;
    // XFixes hands premultiplied ARGB pixels over as longs.
    QImage image(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    // Pixels lie row by row without padding: in a cursor 24 wide, row 2, column 3 is item 51. The
    // cast keeps the low 32 bits of each long.
    for (int row = 0; row < cursor->height; ++row) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(row));
        for (int column = 0; column < cursor->width; ++column)
            line[column] = quint32(cursor->pixels[row * cursor->width + column]);
    }
    *picture = image.convertToFormat(QImage::Format_ARGB32);
    *hotSpot = QPoint(cursor->xhot, cursor->yhot);
    XFree(cursor);
    return !picture->isNull();
}
