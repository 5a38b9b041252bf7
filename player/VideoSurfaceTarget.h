// Hands a video surface of the widget library to an engine player. The engine draws through a
// vl_render_target; this adapter turns each picture into a QImage for the surface's frame sink.
// renderHandle() is the window id the player takes (vlPlayerSetRenderWindow /
// vlPlayerSetSecondRenderWindow). The adapter must outlive its registration: give the player
// another window (or 0) or close it before the adapter goes.
#pragma once

#include "platform/vidloom/vidloom.h"
#include "widgets/IVideoFrameSink.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <mutex>

class VideoSurfaceTarget {
public:
    explicit VideoSurfaceTarget(IVideoFrameSink *sink);
    VideoSurfaceTarget(const VideoSurfaceTarget &) = delete;
    VideoSurfaceTarget &operator=(const VideoSurfaceTarget &) = delete;

    intptr_t renderHandle() const { return reinterpret_cast<intptr_t>(&m_target); }
    IVideoFrameSink *sink() const { return m_sink; }
    // Bytes of the pictures kept for copying into (at most kPoolBytes, or one picture when that is larger).
    qint64 pooledBytes() const;
    static constexpr qint64 kPoolBytes = qint64(48) << 20;

private:
    // Engine render thread: the pixels are only valid during the call, so the sink gets a copy.
    static void present(void *context, const void *pixels, int width, int height, int stride);
    static void clear(void *context);
    // An image of that size nobody but this adapter holds any more, to copy the next picture into.
    QImage &freeImage(int width, int height);

    IVideoFrameSink *const m_sink;
    vl_render_target m_target;
    // Pictures are copied into these in turn instead of into a new image each time: fresh memory
    // for a large picture costs far more than the copy, and the first pictures after play would
    // miss their moment. Three cover the one the sink shows, one a paint still holds and the next; pictures
    // so large that three would pass kPoolBytes get fewer.
    mutable std::mutex m_poolLock;
    std::array<QImage, 3> m_pool;
};
