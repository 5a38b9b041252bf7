#include "recorder/capture/screen/QPlainCapturer.h"

#include "recorder/capture/devices/X11Connection.h"

QPlainCapturer::QPlainCapturer(QObject *parent) : QBaseCapturer(parent)
{
    m_usable = true;
    m_excludeCursor = true;
    m_primaryScreenOnly = 0;
    m_effectiveRect = m_screenRect;
}

bool QPlainCapturer::initialize()
{
    return m_reader.initialize();
}

bool QPlainCapturer::setExcludeWindows(const QList<qint64> &windows, bool)
{
    m_excludeWindows = windows;
    for (qint64 window : windows) {
        if (window != 0 && x11IsViewable(xcb_window_t(window)) &&
            x11BoundingRegion(xcb_window_t(window)).intersects(m_effectiveRect))
            return false;
    }
    return true;
}

bool QPlainCapturer::setCaptureTarget(qint64 windowId, const QRect &rect)
{
    if (windowId == m_windowId && rect == m_captureRect && m_bufferWidth > 0)
        return true;
    m_windowId = windowId;
    m_captureRect = rect;
    updateCaptureRect();
    allocateBuffers();
    m_covered = targetOnDesktop();
    return true;
}

void QPlainCapturer::updateCaptureRect()
{
    const QRect desktop = x11DesktopRect();
    QRect area;
    if (m_windowId != 0) {
        X11TopLevel topLevel;
        if (!x11WindowFrame(xcb_window_t(m_windowId), &topLevel, &area))
            area = QRect();
        if (m_captureRect.isValid() && area.isValid()) {
            const QRect part(area.topLeft() + m_captureRect.topLeft(), m_captureRect.size());
            const QRect cut = area.intersected(part);
            area = cut.isValid() ? cut : QRect();
        }
    } else {
        area = desktop;
        if (m_captureRect.isValid()) {
            const QRect cut = m_captureRect.intersected(desktop);
            area = cut.isValid() ? cut : QRect();
        }
    }
    m_effectiveRect = area.intersected(desktop);
    m_desktop = desktop;
}

void QPlainCapturer::allocateBuffers()
{
    // An invalid rectangle keeps the previous size.
    if (!m_effectiveRect.isValid())
        return;
    m_bufferWidth = m_effectiveRect.width();
    m_bufferHeight = m_effectiveRect.height();
    m_frame = QImage(m_bufferWidth, m_bufferHeight, QImage::Format_RGB32);
}

QImage QPlainCapturer::capture()
{
    if (!m_usable || m_bufferWidth <= 0)
        return QImage();
    if (m_windowId != 0)
        updateCaptureRect(); // the window may have moved or changed its size
    if (!m_effectiveRect.isValid())
        return QImage();
    const QRect copied(m_effectiveRect.topLeft(),
                       QSize(qMin(m_effectiveRect.width(), m_bufferWidth), qMin(m_effectiveRect.height(), m_bufferHeight)));
    // A window's rectangle is cut to the desktop at every picture; a region keeps the one of its target.
    if (m_windowId != 0)
        return grabRegion(copied);
    if (!m_covered) {
        // Asked at every picture while the screen is smaller, to notice when it is back.
        m_desktop = x11DesktopRect();
        m_covered = m_desktop.contains(copied) && targetOnDesktop();
    }
    if (m_covered) {
        const QImage picture = grabRegion(copied);
        if (!picture.isNull())
            return picture;
        // The server refuses a rectangle beyond the root window: the screen may have been made smaller.
        m_desktop = x11DesktopRect();
        if (m_desktop.contains(copied))
            return QImage();
        m_covered = false;
    }
    return grabCoveredPart(copied);
}

bool QPlainCapturer::targetOnDesktop() const
{
    // A region asked for while the screen was smaller than it is cut to the screen: it is not covered either.
    return m_windowId != 0 || !m_captureRect.isValid() || m_desktop.contains(m_captureRect);
}

QImage QPlainCapturer::grabRegion(const QRect &region)
{
    // The whole picture straight from the shared segment, for a caller done with it by the next capture.
    if (!m_opaquePixels && region.size() == QSize(m_bufferWidth, m_bufferHeight)) {
        const QImage inPlace = m_reader.readInPlace(devicesRootWindow(), region);
        if (!inPlace.isNull())
            return inPlace;
    }
    // A caller still holding the last picture gets to keep it unchanged.
    if (!m_frame.isDetached())
        m_frame = QImage(m_bufferWidth, m_bufferHeight, QImage::Format_RGB32);
    // Only what the copy leaves uncovered needs the black fill.
    if (region.width() < m_bufferWidth || region.height() < m_bufferHeight)
        m_frame.fill(Qt::black);
    if (!m_reader.read(devicesRootWindow(), region, m_frame, QPoint(0, 0)))
        return QImage();
    return m_frame;
}

QImage QPlainCapturer::grabCoveredPart(const QRect &region)
{
    if (!m_frame.isDetached())
        m_frame = QImage(m_bufferWidth, m_bufferHeight, QImage::Format_RGB32);
    m_frame.fill(Qt::black);
    const QRect shown = region.intersected(m_desktop);
    if (!shown.isEmpty() && !m_reader.read(devicesRootWindow(), shown, m_frame, shown.topLeft() - region.topLeft()))
        return QImage();
    return m_frame;
}
