#include "player/VideoSurfaceTarget.h"

VideoSurfaceTarget::VideoSurfaceTarget(IVideoFrameSink *sink)
    : m_sink(sink), m_target{this, &VideoSurfaceTarget::present, &VideoSurfaceTarget::clear}
{
}

void VideoSurfaceTarget::present(void *context, const void *pixels, int width, int height, int stride)
{
    auto *self = static_cast<VideoSurfaceTarget *>(context);
    if (!self->m_sink || !pixels || width <= 0 || height <= 0)
        return;
    // B, G, R, A bytes are a little-endian 0xAARRGGBB: QImage's RGB32 layout.
    const QImage view(static_cast<const uchar *>(pixels), width, height, stride, QImage::Format_RGB32);
    self->m_sink->presentFrame(view.copy());
}

void VideoSurfaceTarget::clear(void *context)
{
    auto *self = static_cast<VideoSurfaceTarget *>(context);
    if (self->m_sink)
        self->m_sink->clearFrame();
}
