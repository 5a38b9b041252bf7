/*
 * Opens one shared X connection on first use and wraps the requests the window code makes on it.
 * windowProperty reads raw bytes, windowCardinals turns them into 32-bit lists, and the title,
 * class, process, icon, type and state readers interpret those. Without a display the connection
 * is null and the window queries give empty, zero or false results. The connection and the atom
 * table are unlocked static state, so the calls belong on one thread.
 */
#include "recorder/capture/devices/X11Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <xcb/shape.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>

xcb_connection_t *devicesConnection()
{
    static xcb_connection_t *c = nullptr;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a missing or refused display is remembered and not tried
        // again while the process runs.
        tried = true;
        if (std::getenv("DISPLAY")) {
            c = xcb_connect(nullptr, nullptr);
            // xcb_connect returns an object even on failure, so the error has to be asked for, and
            // the failed object still needs xcb_disconnect.
            if (xcb_connection_has_error(c)) {
                xcb_disconnect(c);
                c = nullptr;
            }
        }
    }
    return c;
}

xcb_window_t devicesRootWindow()
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return XCB_WINDOW_NONE;
    // Takes the root of the first screen in the server's setup.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Each name costs one round trip, after which the table answers. The server keeps an atom's value
// for its whole session, so stored values stay right for this connection.
xcb_atom_t devicesAtom(const char *name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return XCB_ATOM_NONE;
    const auto it = known.constFind(name);
    if (it != known.constEnd())
        return it.value();
    // The 0 asks the server to create a name it does not know, so a valid atom does not mean that
    // some window uses it.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    // A failed request is not stored, so the next call asks again.
    if (result != XCB_ATOM_NONE)
        known.insert(name, result);
    return result;
}

// Empty bytes can mean no display, no window, no property, a property of another type or an empty
// value. format is written only when the property exists, so callers should set it beforehand.
QByteArray windowProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint8 *format)
{
    QByteArray bytes;
    xcb_connection_t *c = devicesConnection();
    if (!c || property == XCB_ATOM_NONE || window == XCB_WINDOW_NONE)
        return bytes;
    // Icons can be large: read in one request up to 4 MiB, which covers a 1024 x 1024 icon.
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1u << 20), nullptr);
    // A missing property answers with type None. One of a different type than requested answers
    // with its real type and format but no data.
    if (reply && reply->type != XCB_ATOM_NONE) {
        const int length = xcb_get_property_value_length(reply);
        bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), length);
        if (format)
            *format = reply->format;
    }
    std::free(reply);
    return bytes;
}

QVector<quint32> windowCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    quint8 format = 0;
    const QByteArray bytes = windowProperty(window, property, type, &format);
    QVector<quint32> items;
    // format is still 0 when nothing was read, so absent properties end here together with 8- and
    // 16-bit ones.
    if (format != 32)
        return items;
    // xcb delivers 32-bit items as four bytes each, so 12 bytes give 3 items.
    items.resize(bytes.size() / 4);
    std::memcpy(items.data(), bytes.constData(), size_t(items.size()) * 4);
    return items;
}

QString x11WindowTitle(quint32 window)
{
    // The UTF-8 title is preferred because the older WM_NAME of type STRING holds only Latin-1
    // text.
    const QByteArray utf8 = windowProperty(window, devicesAtom("_NET_WM_NAME"), devicesAtom("UTF8_STRING"));
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    return QString::fromLatin1(windowProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

QString x11WindowClass(quint32 window)
{
    // Instance and class, each ending in a zero byte.
    const QList<QByteArray> parts = windowProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    // The bytes "editor\0Editor\0" split into "editor", "Editor" and an empty part, so index 1 is
    // the class. A missing property splits into a single part and gives an empty string.
    return parts.size() >= 2 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

qint64 x11WindowPid(quint32 window)
{
    const QVector<quint32> pid = windowCardinals(window, devicesAtom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return pid.isEmpty() ? 0 : qint64(pid.first());
}

QString processNameOf(qint64 pid)
{
    if (pid <= 0)
        return QString();
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    // The link can usually not be read for another user's process, so the comm file serves as the
    // second source. The kernel cuts that name to 15 characters, and trimmed removes its line end.
    const QString exe = QFileInfo(folder + QStringLiteral("exe")).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile comm(folder + QStringLiteral("comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// The property is a run of icons, each a width, a height and then width x height ARGB pixels. The
// smallest icon with a longer side of at least 16 wins, otherwise the largest below 16.
QImage x11WindowIcon(quint32 window)
{
    const QVector<quint32> data = windowCardinals(window, devicesAtom("_NET_WM_ICON"), XCB_ATOM_CARDINAL);
    int best = -1;
    quint32 bestSide = 0;
    for (int i = 0; i + 2 <= data.size();) {
        const quint32 width = data[i], height = data[i + 1];
        const qint64 pixels = qint64(width) * height;
        if (width == 0 || height == 0 || pixels > data.size() - i - 2)
            break; // a truncated or broken list ends the search
        const quint32 side = qMax(width, height);
        // With sides 48, 16 and 32 in that order, 48 is taken as the first, 16 replaces it and 32
        // does not. With only 8 and 12 the choice is 12.
        const bool better = best < 0 || (side >= 16 && (bestSide < 16 || side < bestSide)) ||
                            (side < 16 && bestSide < 16 && side > bestSide);
        if (better) {
            best = i;
            bestSide = side;
        }
        // Steps over the two size words and the pixels: a 16 x 16 icon advances the index by 258.
        i += 2 + int(pixels);
    }
    if (best < 0)
        return QImage();
    const int width = int(data[best]), height = int(data[best + 1]);
    QImage icon(width, height, QImage::Format_ARGB32);
    // Each cardinal holds alpha in its top byte, then red, green and blue, which is also the
    // layout of Format_ARGB32, so the rows are copied without conversion.
    for (int y = 0; y < height; ++y)
        std::memcpy(icon.scanLine(y), data.constData() + best + 2 + y * width, size_t(width) * 4);
    return icon;
}

// A window may list several types, and one match with the wanted ones is enough. A window without
// the property has no type and gives false.
bool x11WindowHasType(quint32 window, const QVector<const char *> &types)
{
    const QVector<quint32> present = windowCardinals(window, devicesAtom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    for (const char *type : types) {
        if (present.contains(devicesAtom(type)))
            return true;
    }
    return false;
}

bool x11WindowHidden(quint32 window)
{
    return windowCardinals(window, devicesAtom("_NET_WM_STATE"), XCB_ATOM_ATOM)
        .contains(devicesAtom("_NET_WM_STATE_HIDDEN"));
}

// Viewable asks more than mapped: the window's ancestors must be mapped too. A window that is gone
// gives false.
bool x11WindowViewable(quint32 window)
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return false;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

bool x11WindowClickThrough(quint32 window)
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return false;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return false;
    xcb_shape_get_rectangles_reply_t *reply =
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT), nullptr);
    // A window that never set an input shape reports its default rectangle, so zero rectangles
    // means that input was shaped away. A missing reply does not count as click-through.
    const bool empty = reply && reply->rectangles_len == 0;
    std::free(reply);
    return empty;
}

QVector<quint32> windowChildren(xcb_window_t window)
{
    QVector<quint32> children;
    xcb_connection_t *c = devicesConnection();
    if (!c || window == XCB_WINDOW_NONE)
        return children;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (tree) {
        const xcb_window_t *list = xcb_query_tree_children(tree);
        // The list points into the reply, so it is copied before the reply is freed.
        children = QVector<quint32>(list, list + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return children;
}

// Callers rely on the topmost window coming first, and both sources give the opposite order, hence
// the single reversal at the end: 1, 2, 3 becomes 3, 2, 1.
QVector<quint32> x11StackingTopFirst()
{
    const xcb_window_t root = devicesRootWindow();
    if (root == XCB_WINDOW_NONE)
        return {};
    QVector<quint32> windows;
    // A manager that names itself keeps the client list, bottom of the stack first.
    if (!windowCardinals(root, devicesAtom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty())
        windows = windowCardinals(root, devicesAtom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    // Reached both without a window manager and with one whose stacking list is absent or empty.
    if (windows.isEmpty())
        windows = windowChildren(root);
    std::reverse(windows.begin(), windows.end());
    return windows;
}
