#pragma once

// Copies the screen as the X server shows it (GetImage of the root window through MIT-SHM): any region of the
// desktop, or a window's frame rectangle with whatever lies over it. Every frame has the size fixed when the
// target was set: a window that shrinks leaves black at the right and bottom, one that grows is cut. It
// cannot leave windows out, and the cursor is never part of the picture.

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

    QRect effectiveRect() const { return m_effectiveRect; }
    QSize bufferSize() const { return QSize(m_bufferWidth, m_bufferHeight); }

private:
    void updateCaptureRect();
    void allocateBuffers();

    QRect m_effectiveRect;
    QImage m_frame; // reused while no caller holds the previous picture
    int m_bufferWidth = 0;
    int m_bufferHeight = 0;
    X11PixelReader m_reader;
};
