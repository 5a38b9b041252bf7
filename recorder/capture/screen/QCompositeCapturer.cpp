/*
 * Takes a window's picture from its own off-screen pixmap through the X Composite extension, so
 * windows lying over it stay out unless they are listed as kept. setCaptureTarget() fixes the
 * picture's size and redirects the top-level window; capture() then locates the window anew, reads
 * its pixmap into m_frame and paints the kept windows over it. m_effectiveRect ties these steps
 * together, so updateCaptureRect() has to run before any drawing. initialize() comes first, as it
 * also sets up the reader.
 */
#include "recorder/capture/screen/QCompositeCapturer.h"

#include "recorder/capture/devices/X11Connection.h"

#include <QPainter>

#include <xcb/composite.h>

#include <cstdlib>

namespace {

// Waits for the server's verdict on a checked request and throws it away, so a window that has
// just vanished does not leave an error in the event queue. Without an error the check gives null,
// which free() accepts.
void dropError(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    std::free(xcb_request_check(c, cookie));
}

} // namespace

QCompositeCapturer::QCompositeCapturer(QObject *parent) : QBaseCapturer(parent)
{
    m_usable = true;
    m_primaryScreenOnly = 1;
}

QCompositeCapturer::~QCompositeCapturer()
{
    unredirect();
}

bool QCompositeCapturer::initialize()
{
    if (m_initialized)
        return true;
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return false;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_composite_id);
    if (!extension || !extension->present)
        return false;
    xcb_composite_query_version_reply_t *version =
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 2), nullptr);
    // NameWindowPixmap came with 0.2.
    const bool named = version && (version->major_version > 0 || version->minor_version >= 2);
    std::free(version);
    if (!named || !m_reader.initialize())
        return false;
    m_initialized = true;
    m_usable = true;
    return true;
}

bool QCompositeCapturer::setExcludeWindows(const QList<qint64> &windows, bool)
{
    m_excludeWindows = windows;
    return true;
}

bool QCompositeCapturer::setCaptureTarget(qint64 windowId, const QRect &rect)
{
    // Repeating a target that was accepted keeps its picture size and redirections. A refused one
    // left m_frameSize invalid, so it is tried again in full.
    if (m_frameSize.isValid() && windowId == m_windowId && rect == m_captureRect)
        return isUsable();
    m_windowId = windowId;
    m_captureRect = rect;
    // Cleared before updateCaptureRect(), which would otherwise hold the new window to the old
    // target's size.
    m_frameSize = QSize();
    unredirect();
    X11TopLevel topLevel;
    m_usable = windowId != 0 && updateCaptureRect(&topLevel);
    if (m_usable) {
        m_frameSize = m_effectiveRect.size();
        redirect(topLevel.window);
    }
    return m_usable;
}

// Finds the window's present frame and derives m_effectiveRect from it, in root coordinates. False
// when the window has no valid frame or the chosen part lies wholly outside it.
bool QCompositeCapturer::updateCaptureRect(X11TopLevel *topLevel)
{
    X11TopLevel window;
    QRect frame;
    if (!x11WindowFrame(xcb_window_t(m_windowId), &window, &frame) || !frame.isValid()) {
        m_windowFrame = m_effectiveRect = QRect();
        return false;
    }
    m_windowFrame = frame;
    if (topLevel)
        *topLevel = window;
    if (!m_captureRect.isValid()) {
        // The first call for a target takes the whole frame; later calls keep that size. A window
        // recorded at 800x600 and then enlarged to 1000x700 still gives 800x600 from its top-left
        // corner.
        m_effectiveRect = m_frameSize.isValid() ? QRect(frame.topLeft(), m_frameSize) : frame;
        return true;
    }
    // The part keeps its size as the window changes; only its origin follows the window.
    const QRect part(frame.topLeft() + m_captureRect.topLeft(), m_captureRect.size());
    // A partial overlap is enough, and the part is not trimmed here: capture() leaves the
    // uncovered area black.
    m_effectiveRect = part.intersects(frame) ? part : QRect();
    return m_effectiveRect.isValid();
}

void QCompositeCapturer::redirect(xcb_window_t topLevel)
{
    xcb_connection_t *c = devicesConnection();
    // Does nothing for the window already redirected, which lets capture() call this for every
    // frame.
    if (!c || topLevel == m_redirected)
        return;
    if (m_redirected != XCB_WINDOW_NONE)
        dropError(c, xcb_composite_unredirect_window_checked(c, m_redirected, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    // Automatic: the server goes on drawing the window on the screen from its picture.
    dropError(c, xcb_composite_redirect_window_checked(c, topLevel, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    m_redirected = topLevel;
}

void QCompositeCapturer::unredirect()
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return;
    if (m_redirected != XCB_WINDOW_NONE)
        dropError(c, xcb_composite_unredirect_window_checked(c, m_redirected, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    for (xcb_window_t window : qAsConst(m_redirectedKept))
        dropError(c, xcb_composite_unredirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    m_redirected = XCB_WINDOW_NONE;
    m_redirectedKept.clear();
}

// area and clip are in root coordinates, and m_effectiveRect's corner maps to the picture's
// origin. An empty clip means an unshaped window, not one with nothing to draw.
bool QCompositeCapturer::drawWindow(const X11TopLevel &window, QImage &picture, const QRect &area,
                                    const QRegion &clip)
{
    xcb_connection_t *c = devicesConnection();
    const QRect inside = area.intersected(window.outer);
    // The reader understands 32-bit pixels only, which 24- and 32-bit deep windows have.
    if (!c || inside.isEmpty() || (window.depth != 24 && window.depth != 32))
        return false;
    // Named afresh for every drawing because the server gives a window a new pixmap when it is
    // resized or mapped again; an old name would go on showing the old contents.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window.window, pixmap));
    if (error) {
        std::free(error);
        return false;
    }
    // The pixmap starts at the outer corner of the window's border.
    const QRect source = inside.translated(-window.outer.topLeft());
    // With window.outer at (100,50), m_effectiveRect at (110,70) and inside starting at (110,70),
    // source starts at (10,20) and target is (0,0).
    const QPoint target = inside.topLeft() - m_effectiveRect.topLeft();
    bool ok = false;
    if (clip.isEmpty()) {
        ok = m_reader.read(pixmap, source, picture, target);
    } else {
        // A shaped window: read its bounding box over what lies below, then keep the shape only.
        QImage patch = picture.copy(QRect(target, inside.size()));
        ok = m_reader.read(pixmap, source, patch, QPoint(0, 0), window.depth == 32);
        if (ok) {
            QPainter painter(&picture);
            painter.setClipRegion(clip.translated(-m_effectiveRect.topLeft()));
            painter.drawImage(target, patch);
        }
    }
    // Needed whether or not the read worked: the name keeps the pixmap's memory alive on the
    // server until it is freed.
    xcb_free_pixmap(c, pixmap);
    return ok;
}

void QCompositeCapturer::drawKeptWindows(xcb_window_t target, QImage &picture)
{
    if (m_keepWindows.isEmpty())
        return;
    const QVector<xcb_window_t> stack = x11StackBottomFirst();
    const int targetLevel = stack.indexOf(target);
    struct Kept
    {
        int level;
        X11TopLevel window;
    };
    QList<Kept> above;
    for (qint64 id : qAsConst(m_keepWindows)) {
        X11TopLevel window;
        if (id == 0 || !x11TopLevelOf(xcb_window_t(id), &window) || !window.viewable || window.window == target)
            continue;
        const int level = stack.indexOf(window.window);
        // indexOf() gives -1 for a window not in the stack, so such a kept window is never above
        // the target. If the target itself is not found, the kept windows that are found all count
        // as above it.
        if (level > targetLevel && window.outer.intersects(m_effectiveRect))
            above.append({level, window});
    }
    // Bottom first, so that the topmost kept window ends up on top.
    std::sort(above.begin(), above.end(), [](const Kept &a, const Kept &b) { return a.level < b.level; });
    for (const Kept &kept : qAsConst(above)) {
        // A window needs redirecting before its pixmap can be named. The list makes this happen
        // once per window, and unredirect() releases them together.
        if (!m_redirectedKept.contains(kept.window.window)) {
            xcb_connection_t *c = devicesConnection();
            dropError(c, xcb_composite_redirect_window_checked(c, kept.window.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
            m_redirectedKept.append(kept.window.window);
        }
        const QRegion shape = x11BoundingRegion(kept.window.window).intersected(m_effectiveRect);
        // An empty shape must not reach drawWindow(), which would take it as no clip at all.
        if (!shape.isEmpty())
            drawWindow(kept.window, picture, shape.boundingRect(), shape);
    }
}

QImage QCompositeCapturer::capture()
{
    if (!isUsable() || !m_frameSize.isValid())
        return QImage();
    X11TopLevel topLevel;
    // Located again for every frame, as the window may have moved. While it is hidden or minimised
    // there is no picture.
    if (!updateCaptureRect(&topLevel) || !topLevel.viewable)
        return QImage();
    redirect(topLevel.window); // the window manager may have framed the window anew
    // A picture the caller still holds shares its data with m_frame. Starting a new one leaves the
    // caller's untouched and spares the copy that drawing into shared data would cause.
    if (!m_frame.isDetached() || m_frame.size() != m_frameSize)
        m_frame = QImage(m_frameSize, QImage::Format_RGB32);
    // Cut to the frame rectangle: the side and bottom borders of the decoration stay out.
    const QRect drawn = m_effectiveRect.intersected(m_windowFrame).intersected(topLevel.outer);
    // The buffer is either new and uninitialised or holds the previous frame. If an 800x600
    // recording's window shrinks to 700x600, the right 100 columns would show those leftovers.
    if (drawn != m_effectiveRect)
        m_frame.fill(Qt::black);
    if (!drawWindow(topLevel, m_frame, drawn, QRegion()))
        return QImage();
    drawKeptWindows(topLevel.window, m_frame);
    return m_frame;
}
