#include "player/VideoSurfaceTarget.h"

#include <algorithm>
#include <cstring>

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
    const auto *src = static_cast<const uchar *>(pixels);
    QImage frame;
    {
        std::lock_guard<std::mutex> lk(self->m_poolLock);
        QImage &image = self->freeImage(width, height);
        if (image.isNull())
            return; // out of memory: the surface keeps its picture
        const size_t row = size_t(width) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), src + size_t(y) * size_t(stride), row);
        frame = image;
    }
    self->m_sink->presentFrame(frame);
}

QImage &VideoSurfaceTarget::freeImage(int width, int height)
{
    const QSize size(width, height);
    if (m_pool[0].size() != size) {
        // A new size: make the set now, touched, so the pictures after this one find it ready. Large pictures
        // get fewer spares, so the set stays within its bytes.
        const qint64 bytes = qint64(width) * height * 4;
        const qint64 kept = std::clamp<qint64>(kPoolBytes / std::max<qint64>(bytes, 1), 1, qint64(m_pool.size()));
        for (size_t i = 0; i < m_pool.size(); ++i) {
            m_pool[i] = i < size_t(kept) ? QImage(size, QImage::Format_RGB32) : QImage();
            m_pool[i].fill(0);
        }
    }
    for (QImage &image : m_pool) {
        // Detached: no sink or paint holds it, and none can take it but us.
        if (!image.isNull() && image.isDetached())
            return image;
    }
    // All held (a slow painter): this picture gets a new image, the held one is let go here.
    m_pool[0] = QImage(size, QImage::Format_RGB32);
    return m_pool[0];
}

qint64 VideoSurfaceTarget::pooledBytes() const
{
    std::lock_guard<std::mutex> lk(m_poolLock);
    qint64 bytes = 0;
    for (const QImage &image : m_pool)
        bytes += image.sizeInBytes();
    return bytes;
}

void VideoSurfaceTarget::clear(void *context)
{
    auto *self = static_cast<VideoSurfaceTarget *>(context);
    if (self->m_sink)
        self->m_sink->clearFrame();
}
