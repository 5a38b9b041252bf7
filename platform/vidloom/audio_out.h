// Sound output of the file players: a PulseAudio playback stream of interleaved signed 16-bit
// samples. Absent (open returns null) when no sound server answers; the player then runs on the
// system clock.
#pragma once

#include <cstdint>
#include <memory>

namespace vl {

class AudioOut {
public:
    // Connects without starting a server; null when none answers.
    static std::unique_ptr<AudioOut> open(int rate, int channels);
    virtual ~AudioOut() = default;

    // Writes up to frames sample frames, waiting for room; returns how many were taken. Returns
    // early (possibly 0) after interrupt() or when the stream failed (then failed() is true).
    virtual int write(const int16_t *samples, int frames) = 0;
    // Time until a sample written now is heard; false while the server has not told yet.
    virtual bool latency(int64_t &us) = 0;
    virtual void pause(bool paused) = 0;
    // Drops what was written and not yet heard.
    virtual void flush() = 0;
    // Wakes a write that waits for room.
    virtual void interrupt() = 0;
    virtual bool failed() = 0;

    int rate = 0;
    int channels = 0;
};

} // namespace vl
