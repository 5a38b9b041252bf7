#include "recorder/capture/devices/QWindowEnumerator.h"

#include "recorder/capture/devices/X11Connection.h"

#include <QByteArray>
#include <QVector>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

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
            windowCardinals(window, devicesAtom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        if (extents.size() == 4)
            rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        out->frameRect = rect;
        const QVector<quint32> pid = windowCardinals(window, devicesAtom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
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
    const xcb_window_t root = devicesRootWindow();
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
    return devicesConnection() != nullptr;
}

QList<EnumeratedWindow> QWindowEnumerator::topLevelWindows()
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return {};
    const xcb_window_t root = devicesRootWindow();
    QVector<xcb_window_t> stacking;
    // A manager that names itself keeps the client list; bottom of the stack first.
    if (!windowCardinals(root, devicesAtom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty()) {
        for (quint32 id : windowCardinals(root, devicesAtom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW))
            stacking.append(xcb_window_t(id));
    }
    if (stacking.isEmpty())
        stacking = queryChildren(c, root);
    return describeTopFirst(c, stacking, 0);
}

QList<EnumeratedWindow> QWindowEnumerator::childWindows(quint64 parent, qint64 parentProcessId)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || parent == 0)
        return {};
    return describeTopFirst(c, queryChildren(c, xcb_window_t(parent)), parentProcessId);
}
