#pragma once

// What the screen capturers read from the X server, on the devices layer's connection (devicesConnection):
// the desktop size, the top-level window that holds a client window (the window manager's frame), bounding
// shapes, the stacking order, and pixels of a window or pixmap copied into RGB32 pictures, through MIT-SHM
// when the server offers it. Every request whose window may vanish is checked, so a failure never ends up in
// the connection's event queue, which nobody reads. GUI thread.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QVector>
#include <QtGlobal>

#include <xcb/xcb.h>

// The root window's rectangle (device pixels) as it is now: a screen made smaller or larger changes it. Null
// without a display.
QRect x11DesktopRect();

struct X11TopLevel
{
    xcb_window_t window = XCB_WINDOW_NONE; // the child of the root that holds the client
    QRect outer;                           // its rectangle with its border, root coordinates
    int border = 0;
    int depth = 0;
    bool viewable = false;
};

// The child of the root window that contains window (the window itself for an undecorated top level);
// false when the window is gone.
bool x11TopLevelOf(xcb_window_t window, X11TopLevel *topLevel);
// The window's frame rectangle (windowFrameRectOf: the decoration's sides and bottom cut off) together with
// its top level. Only the top level's position is read on the desktop, everything else relative to it, so the
// two agree while the window moves.
bool x11WindowFrame(xcb_window_t window, X11TopLevel *topLevel, QRect *frameRect);
// Mapped and viewable; false for a window that is gone.
bool x11IsViewable(xcb_window_t window);
// The window's bounding shape in root coordinates (its rectangle without the SHAPE extension or a shape);
// empty for a window that is gone.
QRegion x11BoundingRegion(xcb_window_t window);
// The root's children from the bottom of the stack to the top.
QVector<xcb_window_t> x11StackBottomFirst();

// Copies pixels of a drawable into RGB32 pictures. One shared-memory segment, grown as needed and released
// with the reader; without MIT-SHM (a remote display) plain GetImage replies are used.
class X11PixelReader
{
public:
    X11PixelReader() = default;
    ~X11PixelReader();
    X11PixelReader(const X11PixelReader &) = delete;
    X11PixelReader &operator=(const X11PixelReader &) = delete;

    // False without a display or when the server's 24- and 32-bit pixels are not 32 bits wide.
    bool initialize();
    bool usesSharedMemory() const { return m_segment != 0; }
    // Copies the drawable's rectangle source into picture at target; the picture is RGB32 and holds the
    // whole rectangle. argb: the drawable has an alpha channel (depth 32) and is blended over the picture,
    // else the pixels are copied opaque. False when the drawable is gone or the rectangle is not inside it.
    bool read(xcb_drawable_t drawable, const QRect &source, QImage &picture, const QPoint &target, bool argb = false);
    // The drawable's rectangle source in the shared-memory segment itself, without a copy: an RGB32 picture whose
    // fourth byte of each pixel is what the server keeps there (not necessarily 0xff). Valid, and drawn on in
    // place, until the next read. Null without MIT-SHM or when the drawable is gone.
    QImage readInPlace(xcb_drawable_t drawable, const QRect &source);

private:
    bool ensureSegment(size_t bytes);
    // Fills the segment from the server; false when the drawable is gone.
    bool readShared(xcb_drawable_t drawable, const QRect &area);
    void releaseSegment();

    bool m_ready = false;
    quint32 m_segment = 0; // xcb_shm_seg_t
    int m_shmId = -1;
    void *m_memory = nullptr;
    size_t m_size = 0;
    bool m_sharedMemoryOffered = false;
};
