#include "recorder/capture/devices/QWindowEnumerator.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t *connection()
{
    static xcb_connection_t *c = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (std::getenv("DISPLAY")) {
            c = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(c)) {
                xcb_disconnect(c);
                c = nullptr;
            }
        }
    }
    return c;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    return xcb_setup_roots_iterator(setup).data->root;
}

// Atoms are interned once per name: the search runs on every pointer move.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    const auto it = known.constFind(name);
    if (it != known.constEnd())
        return it.value();
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (result != XCB_ATOM_NONE)
        known.insert(name, result);
    return result;
}

// The 32-bit items of a window property; empty when the window or the property is missing.
QVector<quint32> cardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    QVector<quint32> items;
    if (property == XCB_ATOM_NONE)
        return items;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            items.append(values[i]);
    }
    std::free(reply);
    return items;
}

// Fills visibility, rectangle and process id; false when the window is gone.
bool describe(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, qint64 inheritedPid, EnumeratedWindow *out)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    const bool ok = attributes && geometry && origin;
    if (ok) {
        out->id = window;
        out->visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        QRect rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        const QVector<quint32> extents =
            cardinals(c, window, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        if (extents.size() == 4)
            rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        out->frameRect = rect;
        const QVector<quint32> pid = cardinals(c, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
        out->processId = pid.isEmpty() ? inheritedPid : qint64(pid[0]);
    }
    std::free(attributes);
    std::free(geometry);
    std::free(origin);
    return ok;
}

// Children of a window as the server stacks them, bottom first.
QVector<xcb_window_t> queryChildren(xcb_connection_t *c, xcb_window_t window)
{
    QVector<xcb_window_t> children;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (tree) {
        const xcb_window_t *list = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i)
            children.append(list[i]);
    }
    std::free(tree);
    return children;
}

QList<EnumeratedWindow> describeTopFirst(xcb_connection_t *c, const QVector<xcb_window_t> &bottomFirst,
                                         qint64 inheritedPid)
{
    const xcb_window_t root = rootWindow(c);
    QList<EnumeratedWindow> windows;
    for (int i = bottomFirst.size() - 1; i >= 0; --i) {
        EnumeratedWindow window;
        if (describe(c, root, bottomFirst[i], inheritedPid, &window))
            windows.append(window);
    }
    return windows;
}

} // namespace

bool QWindowEnumerator::isAvailable()
{
    return connection() != nullptr;
}

QList<EnumeratedWindow> QWindowEnumerator::topLevelWindows()
{
    xcb_connection_t *c = connection();
    if (!c)
        return {};
    const xcb_window_t root = rootWindow(c);
    QVector<xcb_window_t> stacking;
    // A manager that names itself keeps the client list; bottom of the stack first.
    if (!cardinals(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty()) {
        for (quint32 id : cardinals(c, root, atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW))
            stacking.append(xcb_window_t(id));
    }
    if (stacking.isEmpty())
        stacking = queryChildren(c, root);
    return describeTopFirst(c, stacking, 0);
}

QList<EnumeratedWindow> QWindowEnumerator::childWindows(quint64 parent, qint64 parentProcessId)
{
    xcb_connection_t *c = connection();
    if (!c || parent == 0)
        return {};
    return describeTopFirst(c, queryChildren(c, xcb_window_t(parent)), parentProcessId);
}
