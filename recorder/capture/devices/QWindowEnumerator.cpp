/*
 * Lists desktop windows, filters them by skip flags and hands them out in three forms: full
 * QWndInfo records, bare ids of windows meeting a rectangle, and light EnumeratedWindow values.
 * Top-level searches start from x11StackingTopFirst and keep its order, while childWindows
 * reverses the server's child list to match. enumerate keeps one set of records in m_windows and
 * gives the caller separate copies, so the two sets live and die independently. Window state is
 * read from the server on each call, so a window may vanish between listing and reading.
 */
#include "recorder/capture/devices/QWindowEnumerator.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/X11Connection.h"

#include <QCoreApplication>
#include <QVector>

#include <algorithm>
#include <cstdlib>

namespace {

// Fills visibility, rectangle and process id; false when the window is gone.
bool describe(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, qint64 inheritedPid, EnumeratedWindow *out)
{
    // Each reply is awaited before the next request is sent, so the window can disappear halfway.
    // A missing reply is null, and out is written only when all three arrived.
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    // The geometry's own x and y are relative to the parent, which may be a window manager's
    // frame. Translating the window's corner 0,0 to the root gives the desktop position instead.
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    const bool ok = attributes && geometry && origin;
    if (ok) {
        out->id = window;
        out->visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        QRect rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        // The extents come as left, right, top, bottom, hence the index order below. A client area
        // at 100,130 of 800 x 600 with extents 5, 5, 30, 5 becomes 95,100 of 810 x 635. Without
        // the property the client rectangle stands.
        const QVector<quint32> extents =
            windowCardinals(window, devicesAtom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        if (extents.size() == 4)
            rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        out->frameRect = rect;
        const qint64 pid = x11WindowPid(window);
        out->processId = pid ? pid : inheritedPid;
    }
    // free accepts null, so this also covers the case where only some replies came.
    std::free(attributes);
    std::free(geometry);
    std::free(origin);
    return ok;
}

// Windows that vanished since the list was read are left out, so the result may be shorter than
// the input but keeps its order.
QList<EnumeratedWindow> describeAll(xcb_connection_t *c, const QVector<quint32> &windows, qint64 inheritedPid)
{
    const xcb_window_t root = devicesRootWindow();
    QList<EnumeratedWindow> described;
    for (quint32 id : windows) {
        EnumeratedWindow window;
        if (describe(c, root, id, inheritedPid, &window))
            described.append(window);
    }
    return described;
}

} // namespace

QWindowEnumerator::QWindowEnumerator(QObject *parent) : QObject(parent) {}

QWindowEnumerator::~QWindowEnumerator()
{
    clear();
}

void QWindowEnumerator::clear()
{
    qDeleteAll(m_windows);
    m_windows.clear();
}

// A zero id or a missing display counts as ignored, so callers need no check of their own. The
// hidden state is read once because two of the tests below depend on it.
bool QWindowEnumerator::isIgnored(quint32 window, int flags)
{
    if (window == 0 || !devicesConnection())
        return true;
    if ((flags & SkipDesktop) && x11WindowHasType(window, {"_NET_WM_WINDOW_TYPE_DESKTOP"}))
        return true;
    const bool minimised = x11WindowHidden(window);
    // A minimised window is unmapped on X11 but counts as visible, as it is restored where it was.
    if ((flags & SkipInvisible) && !minimised && !x11WindowViewable(window))
        return true;
    // The default flags 0xFB lack 0x04, so minimised windows stay listed unless a caller sets this
    // bit.
    if ((flags & SkipMinimised) && minimised)
        return true;
    if ((flags & SkipClickThrough) && x11WindowClickThrough(window))
        return true;
    if ((flags & SkipToolWindow) &&
        x11WindowHasType(window, {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_UTILITY"}))
        return true;
    // A window that names no process reads as 0 and so never matches this process.
    if ((flags & SkipOwnProcess) && x11WindowPid(window) == QCoreApplication::applicationPid())
        return true;
    return false;
}

QList<QWndInfo *> QWindowEnumerator::enumerate()
{
    clear();
    for (quint32 window : x11StackingTopFirst()) {
        if (isIgnored(window, m_skipFlags))
            continue;
        auto *info = new QWndInfo;
        // Runs only after isIgnored has passed the window, which spares the title, icon and
        // process reads for ignored ones.
        QWndInfo::fillFromWindow(window, info);
        if (info->shouldSkip()) {
            delete info;
            continue;
        }
        m_windows.append(info);
    }
    // The caller deletes these copies, and a later clear or enumerate does not touch them.
    QList<QWndInfo *> copies;
    for (const QWndInfo *info : qAsConst(m_windows))
        copies.append(new QWndInfo(*info));
    return copies;
}

// Rectangles that merely touch do not meet: a window at 0,0 of 100 x 100 is not reported for a
// rectangle starting at x = 100.
QList<qint64> QWindowEnumerator::windowsOverlapping(const QRect &rect) const
{
    QList<qint64> ids;
    for (quint32 window : x11StackingTopFirst()) {
        if (isIgnored(window, m_skipFlags) || !windowRectOf(window).intersects(rect))
            continue;
        if (!ids.contains(qint64(window)))
            ids.append(qint64(window));
    }
    return ids;
}

// Only bit 0x02 of flags matters here, as a switch for the whole search. The enumerator's own
// m_skipFlags play no part.
QList<qint64> QWindowEnumerator::ownWindowsInRect(const QRect &rect, int flags) const
{
    QList<qint64> ids;
    if (!(flags & SkipOwnProcess))
        return ids;
    const qint64 own = QCoreApplication::applicationPid();
    for (quint32 window : x11StackingTopFirst()) {
        if (x11WindowPid(window) != own || x11WindowHidden(window) || !x11WindowViewable(window))
            continue;
        if (windowRectOf(window).intersects(rect) && !ids.contains(qint64(window)))
            ids.append(qint64(window));
    }
    return ids;
}

void QWindowEnumerator::setDefaultImage(const QString &path)
{
    m_defaultImage = QImage(path);
    scaleDefaultImage();
}

void QWindowEnumerator::setDefaultImageSize(const QSize &size)
{
    m_defaultImageSize = size;
    scaleDefaultImage();
}

// Both setters end here, so path and size may be set in either order; nothing is scaled until both
// are usable.
void QWindowEnumerator::scaleDefaultImage()
{
    if (!m_defaultImage.isNull() && m_defaultImageSize.isValid() && m_defaultImage.size() != m_defaultImageSize)
        m_defaultImage = m_defaultImage.scaled(m_defaultImageSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool QWindowEnumerator::isAvailable()
{
    return devicesConnection() != nullptr;
}

// No skip flags apply, and the inherited process id 0 means that a window naming no process keeps
// 0.
QList<EnumeratedWindow> QWindowEnumerator::topLevelWindows()
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return {};
    return describeAll(c, x11StackingTopFirst(), 0);
}

QList<EnumeratedWindow> QWindowEnumerator::childWindows(quint64 parent, qint64 parentProcessId)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || parent == 0)
        return {};
    // The server lists children bottom first, so the list is reversed to put the topmost at the
    // front.
    QVector<quint32> topFirst = windowChildren(xcb_window_t(parent));
    std::reverse(topFirst.begin(), topFirst.end());
    return describeAll(c, topFirst, parentProcessId);
}
