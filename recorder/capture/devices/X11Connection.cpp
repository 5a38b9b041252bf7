#include "recorder/capture/devices/X11Connection.h"

#include <QHash>

#include <cstdlib>
#include <cstring>

xcb_connection_t *devicesConnection()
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

xcb_window_t devicesRootWindow()
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return XCB_WINDOW_NONE;
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t devicesAtom(const char *name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return XCB_ATOM_NONE;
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

QByteArray windowProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint8 *format)
{
    QByteArray bytes;
    xcb_connection_t *c = devicesConnection();
    if (!c || property == XCB_ATOM_NONE || window == XCB_WINDOW_NONE)
        return bytes;
    // Icons can be large: read in one request up to 4 MiB, which covers a 1024 x 1024 icon.
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1u << 20), nullptr);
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
    if (format != 32)
        return items;
    items.resize(bytes.size() / 4);
    std::memcpy(items.data(), bytes.constData(), size_t(items.size()) * 4);
    return items;
}
