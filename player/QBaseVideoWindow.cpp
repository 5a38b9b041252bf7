/*
 * Shows a player's picture on a child surface and fills the window around it with one colour. The
 * engine draws through the handle of a target wrapped around that surface, setVideoSize places the
 * surface at the video's ratio, and the frame callbacks do nothing here. A resize of the window
 * does not move the surface, so setVideoSize has to be called again after one.
 */
#include "player/QBaseVideoWindow.h"

#include "player/VideoSurfaceTarget.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QPainter>
#include <QRegion>

QBaseVideoWindow::QBaseVideoWindow(QWidget *parent)
    : QWidget(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_backgroundColor);
    setPalette(pal);
    setMouseTracking(true);
    // The surface paints the pictures the engine hands its target, so its updates stay on.
    m_renderSurface = new QGMVideoShowWidget(this);
    // Parked far to the right until the first setVideoSize call places it.
    m_renderSurface->setGeometry(2000, 430, 81, 21);
    m_renderSurface->setMouseTracking(true);
    m_target = std::make_unique<VideoSurfaceTarget>(m_renderSurface);
}

QBaseVideoWindow::~QBaseVideoWindow()
{
    delete m_renderSurface;
    m_renderSurface = nullptr;
}

intptr_t QBaseVideoWindow::renderHandle() const
{
    return m_renderSurface && m_target ? m_target->renderHandle() : 0;
}

void QBaseVideoWindow::setRenderOption(int)
{
}

void QBaseVideoWindow::setVideoSize(int width, int height)
{
    // Keeps both sizes at 1 or more, as placeRenderSurface divides by them.
    if (width < 1 || height < 1)
        return;
    m_videoWidth = width;
    m_videoHeight = height;
    placeRenderSurface();
}

void QBaseVideoWindow::placeRenderSurface()
{
    if (!m_renderSurface)
        return;
    const int w = this->width(), h = this->height();
    if (h <= 0 || w <= 0)
        return;
    const float videoRatio = float(m_videoWidth) / float(m_videoHeight);
    const float windowRatio = float(w) / float(h);
    int pw, ph;
    // A narrower window gives the picture its full width: 1920x1080 video in an 800x600 window
    // becomes 800x450 at y 75.
    if (windowRatio < videoRatio) {
        pw = w;
        ph = int(double(w) * m_videoHeight / m_videoWidth);
    } else {
        pw = int(double(h) * m_videoWidth / m_videoHeight);
        ph = h;
    }
    m_renderSurface->setGeometry((w - pw) / 2, (h - ph) / 2, pw, ph);
}

void QBaseVideoWindow::renderPackedFrame(const uchar *, int, int, int)
{
}

void QBaseVideoWindow::renderPlanarFrame(const uchar *const[3], int, int, const int[3])
{
}

QRect QBaseVideoWindow::renderRect() const
{
    return m_renderSurface ? m_renderSurface->geometry() : QRect();
}

void QBaseVideoWindow::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    update();
}

void QBaseVideoWindow::hideRenderSurface()
{
    // Out of view but not hidden for Qt; the next setVideoSize brings it back.
    if (m_renderSurface)
        m_renderSurface->setGeometry(4000, 430, 1, 1);
}

void QBaseVideoWindow::repaintAroundPicture()
{
    update(QRegion(rect()).subtracted(QRegion(renderRect())));
}

void QBaseVideoWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}
