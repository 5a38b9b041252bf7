#pragma once

// Copies the screen as the X server shows it (GetImage of the root window through MIT-SHM): any region of the
// desktop, or a window's frame rectangle with whatever lies over it. Every frame has the size fixed when the
// target was set: a window that shrinks leaves black at the right and bottom, one that grows is cut, and a region
// the screen no longer covers (the screen made smaller) is black where the screen does not reach. It cannot
// leave windows out, and the cursor is never part of the picture.

#include "recorder/capture/screen/QBaseCapturer.h"
#include "recorder/capture/screen/X11CaptureSource.h"

class QPlainCapturer : public QBaseCapturer
{
    Q_OBJECT
public:
    explicit QPlainCapturer(QObject *parent = nullptr);

    // False without a display whose pixels the reader understands.
    bool initialize() override;
    // Stores the list; false when one of the windows is mapped and its shape meets the captured rectangle.
    bool setExcludeWindows(const QList<qint64> &windows, bool apply) override;
    bool setCaptureTarget(qint64 windowId, const QRect &rect) override;
    // The cursor is never grabbed: the flag stays set.
    void setExcludeCursor(bool) override {}
    // Null before the first target with a valid rectangle, or while the rectangle is null (window gone,
    // region off the desktop).
    QImage capture() override;

    bool screenCoversTarget() const override { return m_covered; }

    QRect effectiveRect() const { return m_effectiveRect; }
    QSize bufferSize() const { return QSize(m_bufferWidth, m_bufferHeight); }

private:
    void updateCaptureRect();
    void allocateBuffers();
    // The region asked for lies within m_desktop (always true for a window).
    bool targetOnDesktop() const;
    // The whole region, straight from the shared segment or copied; null when the server gives nothing.
    QImage grabRegion(const QRect &region);
    // The part of the region the screen still covers, black around it; null when the server gives nothing.
    QImage grabCoveredPart(const QRect &region);

    QRect m_effectiveRect;
    QRect m_desktop;       // the root window as last asked
    bool m_covered = true; // the region lies within m_desktop
    QImage m_frame; // reused while no caller holds the previous picture
    int m_bufferWidth = 0;
    int m_bufferHeight = 0;
    X11PixelReader m_reader;
};
