#pragma once

// Records a window from its own off-screen picture (the Composite extension redirects its top-level frame
// window automatically, so the screen still shows it): windows over it never show, and it may lie on any
// screen, even partly off the desktop. The picture is the window's frame rectangle, cut to the size fixed
// when the target was set (a window that shrinks leaves black at the right and bottom). Kept windows that
// lie above it in the stack are drawn over it from their own pictures, within their shapes. A region of the
// desktop (no window) makes it unusable; the cursor is never part of the picture.

#include "recorder/capture/screen/QBaseCapturer.h"
#include "recorder/capture/screen/X11CaptureSource.h"

class QCompositeCapturer : public QBaseCapturer
{
    Q_OBJECT
public:
    explicit QCompositeCapturer(QObject *parent = nullptr);
    ~QCompositeCapturer() override;

    // False without a display that offers Composite 0.2 and pixels the reader understands.
    bool initialize() override;
    bool isUsable() const override { return m_initialized && m_usable; }
    // Nothing but the target is ever drawn, so every window is kept out: true.
    bool setExcludeWindows(const QList<qint64> &windows, bool apply) override;
    // False (and unusable) for a region, a window that is gone or a part outside the window.
    bool setCaptureTarget(qint64 windowId, const QRect &rect) override;
    // Null while unusable or while the window is gone or unmapped.
    QImage capture() override;

    // The target's rectangle on the desktop as of the last target or frame.
    QRect effectiveRect() const { return m_effectiveRect; }

private:
    bool updateCaptureRect(X11TopLevel *topLevel);
    void redirect(xcb_window_t topLevel);
    void unredirect();
    bool drawWindow(const X11TopLevel &window, QImage &picture, const QRect &area, const QRegion &clip);
    void drawKeptWindows(xcb_window_t target, QImage &picture);

    bool m_initialized = false;
    QRect m_effectiveRect;
    QRect m_windowFrame; // the window's frame rectangle as of the last update
    QSize m_frameSize; // fixed by setCaptureTarget
    xcb_window_t m_redirected = XCB_WINDOW_NONE;
    QList<xcb_window_t> m_redirectedKept;
    QImage m_frame;
    X11PixelReader m_reader;
};
