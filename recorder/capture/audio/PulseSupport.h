#pragma once

// What the sound capture and the audio device control share about the PulseAudio client library: the
// sample formats the engine takes, channel masks, volumes in percent, the silence threshold of a device
// period, and a client connection on a mainloop that the caller runs on its own thread.

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/sample.h>
#include <pulse/volume.h>

#include <QtGlobal>

#include <atomic>

namespace pulse {

// The engine sample format of a server sample format: u8 0, s16 1, s32 2, float32 3 (native byte order
// only); -1 for any other (24-bit, a-law, mu-law, foreign byte order), which the engine cannot take as is.
int engineSampleFormat(pa_sample_format_t format);

// The speaker mask of a channel map in the usual bit order (front left 0x1, front right 0x2, centre 0x4,
// LFE 0x8, rear left 0x10 …; mono is the centre); 0 when a position has no bit or appears twice.
quint64 channelMaskOf(const pa_channel_map &map);

// Five device periods in whole milliseconds, limited to 100 … 1000; 1000 for an unknown period (≤ 0).
int silenceThresholdMs(qint64 periodUs);

// Average volume of all channels in percent of the normal volume, rounded; may exceed 100.
int volumePercent(const pa_cvolume &volume);
// The volume of a percentage (negative taken as 0).
pa_volume_t volumeOfPercent(int percent);

// A client connection on a plain mainloop, driven by the thread that owns it. The client never starts a
// server of its own.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Connects and waits until the context is ready; false on failure, after timeoutMs, or once *cancel
    // becomes true.
    bool open(const char *clientName, int timeoutMs, const std::atomic<bool> *cancel = nullptr);
    // Dispatches what is pending without blocking; false when the connection is lost.
    bool pump();
    // Sleeps until the server sends something, wakeup() is called or timeoutMs pass, and dispatches it; false
    // when the connection is lost.
    bool waitEvents(int timeoutMs);
    // Ends a waitEvents of another thread early (thread-safe).
    void wakeup();
    // Runs the loop until the operation is done (it is released); false when the connection is lost first, once
    // *cancel becomes true (wakeup() ends the wait at once), or after timeoutMs (negative: no limit).
    bool wait(pa_operation *operation, const std::atomic<bool> *cancel = nullptr, int timeoutMs = -1);
    bool isGood() const;

    pa_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }

private:
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};

} // namespace pulse
