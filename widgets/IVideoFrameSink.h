#pragma once

// Hand-over of decoded pictures from the media engine to a video surface.
// The engine may call these from its own threads; a sink keeps its own
// (implicitly shared) copy of the frame and repaints on the GUI thread.

#include <QImage>

class IVideoFrameSink
{
public:
    virtual ~IVideoFrameSink() = default;
    virtual void presentFrame(const QImage &frame) = 0;
    virtual void clearFrame() = 0;
    virtual QImage currentFrame() const = 0;
};
