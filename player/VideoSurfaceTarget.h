// Hands a video surface of the widget library to an engine player. The engine draws through a
// vl_render_target; this adapter turns each picture into a QImage for the surface's frame sink.
// renderHandle() is the window id the player takes (vlPlayerSetRenderWindow /
// vlPlayerSetSecondRenderWindow). The adapter must outlive its registration: give the player
// another window (or 0) or close it before the adapter goes.
#pragma once

#include "platform/vidloom/vidloom.h"
#include "widgets/IVideoFrameSink.h"

#include <cstdint>

class VideoSurfaceTarget {
public:
    explicit VideoSurfaceTarget(IVideoFrameSink *sink);
    VideoSurfaceTarget(const VideoSurfaceTarget &) = delete;
    VideoSurfaceTarget &operator=(const VideoSurfaceTarget &) = delete;

    intptr_t renderHandle() const { return reinterpret_cast<intptr_t>(&m_target); }
    IVideoFrameSink *sink() const { return m_sink; }

private:
    // Engine render thread: the pixels are only valid during the call, so the sink gets a copy.
    static void present(void *context, const void *pixels, int width, int height, int stride);
    static void clear(void *context);

    IVideoFrameSink *const m_sink;
    vl_render_target m_target;
};
