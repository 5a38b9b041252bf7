/*
 * Answers questions about windows (desktop size, top-level frame, shape, stacking order) and
 * copies pixels from X drawables into images. The queries go through the shared devicesConnection
 * and treat a missing reply as a window that is gone, since a window may be destroyed between two
 * requests. X11PixelReader has to pass initialize before it reads; it then prefers a shared memory
 * segment, kept and enlarged as needed, and read falls back to plain GetImage replies when there
 * is none. That one segment is reused by each shared read, so an image from readInPlace lasts only
 * until the next one.
 */
#include "recorder/capture/screen/X11CaptureSource.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/X11Connection.h"

#include <QMargins>

#include <xcb/shape.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// Owns an xcb reply, a malloc'd block that the receiver must free. Copying is disabled because two
// owners would free it twice. Test it as a bool before using ->, which does not check for null.
template <typename T>
struct Reply
{
    T *p = nullptr;
    explicit Reply(T *reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// The reply of a request that may fail; the error is taken off the connection and dropped.
template <typename T, typename Cookie, typename ReplyFn>
T *checkedReply(xcb_connection_t *c, Cookie cookie, ReplyFn replyFn)
{
    xcb_generic_error_t *error = nullptr;
    T *reply = replyFn(c, cookie, &error);
    std::free(error);
    return reply;
}

// The extension data is cached by xcb and belongs to the connection: it must not be freed.
bool extensionPresent(xcb_connection_t *c, xcb_extension_t *extension)
{
    const xcb_query_extension_reply_t *data = xcb_get_extension_data(c, extension);
    return data && data->present;
}

struct Placement
{
    QPoint origin; // inside the border, relative to the other window
    QSize size;
    int border = 0;
};

// Where window lies relative to another window, and its size; false when either is gone.
bool placementOf(xcb_connection_t *c, xcb_window_t window, xcb_window_t relativeTo, Placement *placement)
{
    // Both requests go out before either reply is awaited, so the pair costs one round trip
    // instead of two.
    const auto originCookie = xcb_translate_coordinates(c, window, relativeTo, 0, 0);
    const auto geometryCookie = xcb_get_geometry(c, window);
    Reply<xcb_translate_coordinates_reply_t> origin(
        checkedReply<xcb_translate_coordinates_reply_t>(c, originCookie, xcb_translate_coordinates_reply));
    Reply<xcb_get_geometry_reply_t> geometry(
        checkedReply<xcb_get_geometry_reply_t>(c, geometryCookie, xcb_get_geometry_reply));
    if (!origin || !geometry)
        return false;
    // Point (0, 0) of a window is its corner inside the border, so the origin leaves the border
    // out; callers that want the outer edge subtract it.
    placement->origin = QPoint(origin->dst_x, origin->dst_y);
    placement->size = QSize(geometry->width, geometry->height);
    placement->border = geometry->border_width;
    return true;
}

} // namespace

QRect x11DesktopRect()
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return QRect();
    // The connection's setup holds the size the screen had when it was opened; the root's geometry follows
    // every size change since.
    Reply<xcb_get_geometry_reply_t> geometry(
        checkedReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry(c, devicesRootWindow()), xcb_get_geometry_reply));
    if (geometry)
        return QRect(0, 0, geometry->width, geometry->height);
    // Reached only when the root's geometry gives no reply; the size from connection time is the
    // best value left.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
}

// Climbs from parent to parent until the next one is the root. For a client C inside a frame F,
// the first query gives F, the second gives the root, and F is the answer. The root itself has no
// top-level window and gives false.
bool x11TopLevelOf(xcb_window_t window, X11TopLevel *topLevel)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || window == XCB_WINDOW_NONE)
        return false;
    const xcb_window_t root = devicesRootWindow();
    xcb_window_t current = window;
    // A window manager nests a client two or three levels deep; the bound only guards against a broken tree.
    for (int depth = 0; depth < 64 && current != root; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            checkedReply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, current), xcb_query_tree_reply));
        if (!tree)
            return false;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            break;
        current = tree->parent;
    }
    if (current == root)
        return false;
    const auto geometryCookie = xcb_get_geometry(c, current);
    const auto attributesCookie = xcb_get_window_attributes(c, current);
    Reply<xcb_get_geometry_reply_t> geometry(
        checkedReply<xcb_get_geometry_reply_t>(c, geometryCookie, xcb_get_geometry_reply));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        checkedReply<xcb_get_window_attributes_reply_t>(c, attributesCookie, xcb_get_window_attributes_reply));
    if (!geometry || !attributes)
        return false;
    topLevel->window = current;
    const int border = geometry->border_width;
    // X reports the position of the outer corner but a size without the border: 800 wide with a
    // border of 2 occupies 804 pixels.
    topLevel->outer = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    topLevel->border = border;
    topLevel->depth = geometry->depth;
    // Viewable means mapped with its ancestors mapped too; a mapped window inside an unmapped one
    // does not count.
    topLevel->viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    return true;
}

// Finds the window's client area on the desktop, then combines it with the frame extents its
// window manager published. When the placement query fails, topLevel has already been filled
// although the result is false; frameRect is written on success only.
bool x11WindowFrame(xcb_window_t window, X11TopLevel *topLevel, QRect *frameRect)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || !x11TopLevelOf(window, topLevel))
        return false;
    Placement placement;
    if (!placementOf(c, window, topLevel->window, &placement))
        return false;
    // The placement counts from inside the top-level's border, while outer starts outside it. With
    // outer at (100, 50), a border of 1 and the client at (4, 24) inside, the client starts at
    // (105, 75). A window that is its own top level has placement (0, 0).
    const QPoint topOrigin = topLevel->outer.topLeft() + QPoint(topLevel->border, topLevel->border);
    const QRect client(topOrigin + placement.origin, placement.size);
    const QVector<quint32> extents = windowCardinals(window, devicesAtom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // The property lists left, right, top, bottom, but QMargins takes left, top, right, bottom,
    // hence the order 0, 2, 1, 3. Without exactly four values the margins are zero.
    const QMargins frame = extents.size() == 4
                               ? QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]))
                               : QMargins();
    *frameRect = windowFrameRectOf(client, frame);
    return true;
}

bool x11IsViewable(xcb_window_t window)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || window == XCB_WINDOW_NONE)
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(checkedReply<xcb_get_window_attributes_reply_t>(
        c, xcb_get_window_attributes(c, window), xcb_get_window_attributes_reply));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The window's shape in desktop coordinates, empty when the window is gone. It does not look at
// the map state: an unmapped window still has a shape, so callers that want what is on the screen
// also ask x11IsViewable.
QRegion x11BoundingRegion(xcb_window_t window)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || window == XCB_WINDOW_NONE)
        return QRegion();
    Placement placement;
    if (!placementOf(c, window, devicesRootWindow(), &placement))
        return QRegion();
    const QPoint at = placement.origin;
    if (!extensionPresent(c, &xcb_shape_id)) {
        const int border = placement.border;
        return QRegion(QRect(at, placement.size).adjusted(-border, -border, border, border));
    }
    // An unshaped window answers with its own rectangle, border included.
    Reply<xcb_shape_get_rectangles_reply_t> shape(checkedReply<xcb_shape_get_rectangles_reply_t>(
        c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), xcb_shape_get_rectangles_reply));
    if (!shape)
        return QRegion();
    // Shape rectangles count from the corner inside the border, so a border gives negative
    // offsets: a window at (300, 200) with a border of 2 has its first rectangle at (298, 198).
    QRegion region;
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(shape.p);
    const int count = xcb_shape_get_rectangles_rectangles_length(shape.p);
    for (int i = 0; i < count; ++i)
        region += QRect(at.x() + rects[i].x, at.y() + rects[i].y, rects[i].width, rects[i].height);
    return region;
}

// QueryTree lists the root's children from the bottom of the stack to the top, so the order is
// kept as it comes. Unmapped windows are in the list too.
QVector<xcb_window_t> x11StackBottomFirst()
{
    QVector<xcb_window_t> windows;
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return windows;
    Reply<xcb_query_tree_reply_t> tree(
        checkedReply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, devicesRootWindow()), xcb_query_tree_reply));
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.p);
    windows.resize(xcb_query_tree_children_length(tree.p));
    // The children lie inside the reply, which is freed on return, so they are copied out.
    std::memcpy(windows.data(), children, size_t(windows.size()) * sizeof(xcb_window_t));
    return windows;
}

X11PixelReader::~X11PixelReader()
{
    releaseSegment();
}

// May be called again at no cost once it has succeeded. Until then m_ready is false and both read
// methods refuse to work.
bool X11PixelReader::initialize()
{
    if (m_ready)
        return true;
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    // The copy below reads little-endian 32-bit pixels: B, G, R, X in memory, as QImage::Format_RGB32 keeps them.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // Depth 24 must be listed, and with 32 bits per pixel, not packed into 24. Depth 32 may be
    // missing, but if listed it needs 32 bits as well. At 4 bytes per pixel rows need no padding,
    // which the copy relies on when it steps by the width.
    bool depth24 = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == 24)
            depth24 = it.data->bits_per_pixel == 32;
        if (it.data->depth == 32 && it.data->bits_per_pixel != 32)
            return false;
    }
    if (!depth24)
        return false;
    if (extensionPresent(c, &xcb_shm_id)) {
        // Offered is not yet usable: ensureSegment finds out whether the server can really attach
        // our memory.
        Reply<xcb_shm_query_version_reply_t> version(checkedReply<xcb_shm_query_version_reply_t>(
            c, xcb_shm_query_version(c), xcb_shm_query_version_reply));
        m_sharedMemoryOffered = bool(version);
    }
    m_ready = true;
    return true;
}

// The segment only grows. A 1920 x 1080 read needs 8,294,400 bytes, and a later 800 x 600 one
// (1,920,000) uses the same block. False after a failed shmget or shmat leaves
// m_sharedMemoryOffered set, so the next read tries again.
bool X11PixelReader::ensureSegment(size_t bytes)
{
    if (m_segment && m_size >= bytes)
        return true;
    // Unmaps the old memory, so images from readInPlace must no longer be in use here.
    releaseSegment();
    xcb_connection_t *c = devicesConnection();
    // Private to this user: the server runs as a peer of ours on this machine.
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void *memory = shmat(id, nullptr, 0);
    // shmat reports failure as -1, not as null. Without the removal below, the segment would stay
    // in the system after the process ends.
    if (memory == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    // Waits for the server's answer, because the server attaches by id and the id is given up
    // right after. The last argument 0 attaches it writable: the server puts the pixels there.
    xcb_generic_error_t *error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, quint32(id), 0));
    // Marked for removal at once: the segment goes away with the last detach, even if this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        // A server on another machine cannot reach our memory: plain replies from now on.
        m_sharedMemoryOffered = false;
        return false;
    }
    m_segment = segment;
    m_shmId = id;
    m_memory = memory;
    m_size = bytes;
    return true;
}

void X11PixelReader::releaseSegment()
{
    // Segment id 0 stands for no segment, so a second call does nothing.
    if (!m_segment)
        return;
    // The checked request waits until the server has let go. Without a connection only our own
    // mapping is left to undo, which happens in either case.
    if (xcb_connection_t *c = devicesConnection())
        xcb_request_check(c, xcb_shm_detach_checked(c, m_segment));
    shmdt(m_memory);
    m_segment = 0;
    m_shmId = -1;
    m_memory = nullptr;
    m_size = 0;
}

// Copies source of the drawable to target in the picture, clipped to the picture; with argb the
// pixels are blended over what is there. On false the picture is unchanged.
bool X11PixelReader::read(xcb_drawable_t drawable, const QRect &source, QImage &picture, const QPoint &target,
                          bool argb)
{
    xcb_connection_t *c = devicesConnection();
    if (!m_ready || !c || source.isEmpty() || picture.format() != QImage::Format_RGB32)
        return false;
    const QRect destination = QRect(target, source.size()).intersected(picture.rect());
    if (destination.isEmpty())
        return false;
    // Moves the source by what was clipped at the left and top. A 200 x 100 source at (10, 10)
    // with target (-20, 0) in a 100 x 100 picture becomes a 100 x 100 area at (30, 10). It is not
    // clipped to the drawable: the server refuses an area that reaches beyond it.
    const QRect area(source.topLeft() + (destination.topLeft() - target), destination.size());
    const int w = area.width();
    const int h = area.height();
    // Widened before multiplying, since a large area times 4 could exceed an int.
    const size_t bytes = size_t(w) * size_t(h) * 4;

    const quint32 *pixels = nullptr;
    void *plainReply = nullptr;
    if (m_sharedMemoryOffered && ensureSegment(bytes)) {
        // A refused shared read ends here; the plain request is for a missing segment, not a
        // second try at the same area.
        if (!readShared(drawable, area))
            return false;
        pixels = static_cast<const quint32 *>(m_memory);
    } else {
        xcb_get_image_reply_t *reply = checkedReply<xcb_get_image_reply_t>(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, qint16(area.x()), qint16(area.y()), quint16(w),
                          quint16(h), ~0u),
            xcb_get_image_reply);
        if (!reply)
            return false;
        // The loop below trusts w * h pixels to be there, so a shorter reply is rejected first.
        if (size_t(xcb_get_image_data_length(reply)) < bytes) {
            std::free(reply);
            return false;
        }
        // pixels points into this reply, so it is freed only after the copy. On the shared path
        // plainReply stays null, which free accepts.
        plainReply = reply;
        pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(reply));
    }

    for (int row = 0; row < h; ++row) {
        const quint32 *in = pixels + size_t(row) * size_t(w);
        // scanLine detaches the picture if another QImage shares its data, so a copy held
        // elsewhere keeps its old pixels.
        auto *out = reinterpret_cast<quint32 *>(picture.scanLine(destination.y() + row)) + destination.x();
        if (!argb) {
            // The fourth byte of a 24-bit pixel is undefined; RGB32 wants it opaque.
            for (int x = 0; x < w; ++x)
                out[x] = in[x] | 0xff000000u;
            continue;
        }
        // Depth-32 windows hold premultiplied pixels.
        for (int x = 0; x < w; ++x) {
            // Source over destination: the source colour is already multiplied by its alpha, so
            // only the destination is scaled. With alpha 128, source red 64 and destination red
            // 200, the result is 64 + (200 * 127 + 127) / 255 = 164. Alpha 0 leaves the
            // destination as it is.
            const quint32 s = in[x];
            const quint32 alpha = s >> 24;
            if (alpha == 255) {
                out[x] = s;
            } else if (alpha != 0) {
                const quint32 d = out[x];
                const quint32 rest = 255 - alpha;
                const auto channel = [&](int shift) {
                    const quint32 value = ((s >> shift) & 0xff) + (((d >> shift) & 0xff) * rest + 127) / 255;
                    // A colour greater than its alpha could push the sum past 255 and spill into
                    // the next channel, so it is capped.
                    return qMin(value, 255u) << shift;
                };
                out[x] = 0xff000000u | channel(16) | channel(8) | channel(0);
            }
        }
    }
    std::free(plainReply);
    return true;
}

// Needs a segment large enough for the area, so ensureSegment comes first. The pixels go to offset
// 0 of the segment and the reply holds only details about them; waiting for it is what tells that
// the memory has been filled.
bool X11PixelReader::readShared(xcb_drawable_t drawable, const QRect &area)
{
    xcb_connection_t *c = devicesConnection();
    Reply<xcb_shm_get_image_reply_t> reply(checkedReply<xcb_shm_get_image_reply_t>(
        c,
        xcb_shm_get_image(c, drawable, qint16(area.x()), qint16(area.y()), quint16(area.width()),
                          quint16(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
        xcb_shm_get_image_reply));
    return bool(reply);
}

// Saves the copy that read makes, at a price: source is not clipped, there is no fallback to plain
// replies, and the fourth byte of each pixel stays as the server wrote it instead of being set
// opaque.
QImage X11PixelReader::readInPlace(xcb_drawable_t drawable, const QRect &source)
{
    if (!m_ready || !devicesConnection() || source.isEmpty() || !m_sharedMemoryOffered)
        return QImage();
    if (!ensureSegment(size_t(source.width()) * size_t(source.height()) * 4) || !readShared(drawable, source))
        return QImage();
    // The image neither copies nor owns the memory, and ordinary QImage copies share it too.
    // Whoever needs the pixels beyond the next read, or beyond this reader's life, must take a
    // deep copy.
    return QImage(static_cast<uchar *>(m_memory), source.width(), source.height(), source.width() * 4,
                  QImage::Format_RGB32);
}
