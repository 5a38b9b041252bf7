// The area a player shows its picture in.
#pragma once

#include "platform/vidloom/vidloom.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>

class QGMVideoShowWidget;
class VideoSurfaceTarget;

// A filled window holding the render surface, kept centred with the video's aspect ratio. The engine
// draws into the surface through renderHandle(); a player must be given another window (or 0), or be
// closed, before the window goes.
class QBaseVideoWindow : public QWidget
{
    Q_OBJECT
public:
    explicit QBaseVideoWindow(QWidget *parent = nullptr);
    ~QBaseVideoWindow() override;

    virtual intptr_t renderHandle() const;
    virtual void setRenderOption(int value);
    virtual void setVideoSize(int width, int height);
    // Frames of the players' frame callbacks; this class shows the engine's surface and ignores them.
    virtual void renderPackedFrame(const uchar *plane, int width, int height, int stride);
    virtual void renderPlanarFrame(const uchar *const planes[3], int width, int height, const int strides[3]);

    QRect renderRect() const;
    QGMVideoShowWidget *renderSurface() const { return m_renderSurface; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void hideRenderSurface();
    // Repaints the window around the picture; the surface repaints itself as pictures arrive.
    void repaintAroundPicture();
    QSize videoSize() const { return QSize(m_videoWidth, m_videoHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void placeRenderSurface();

    int m_videoWidth = 1;
    int m_videoHeight = 1;
    QGMVideoShowWidget *m_renderSurface = nullptr;
    std::unique_ptr<VideoSurfaceTarget> m_target;
    QColor m_backgroundColor = QColor(0, 0, 0, 255);
};
