// The PLAYER family. Each mode is a subclass; this file holds the base and the reader.
#pragma once

#include "platform/vidloom/frame.h"
#include "platform/vidloom/media.h"

struct SwrContext;
struct SwsContext;

namespace vl {

class Player : public Object {
public:
    explicit Player(int mode) : Object(VL_KIND_PLAYER), mode(mode) {}
    void onLastRelease() override { close(); }

    virtual bool open(std::shared_ptr<Stream> stream, int width, int height, int flag) = 0;
    virtual void close() = 0;
    virtual bool seek(int64_t t_us) = 0;
    virtual bool stop()
    {
        std::shared_ptr<Player> played;
        {
            std::lock_guard lk(playbackLock);
            played = playback;
        }
        return played ? played->stop() : seek(0);
    }
    virtual int64_t duration() = 0;
    virtual bool hasAudio() = 0;
    virtual bool hasVideo() = 0;
    virtual int codedWidth() = 0;
    virtual int codedHeight() = 0;
    // The frame read next (a new FRAME handle) or 0 at the end.
    virtual vl_handle readFrame() { return nullptr; }
    // The sound delivered last as a player sound block, or null.
    virtual std::shared_ptr<Block> soundBlock() { return nullptr; }
    // The current picture or null.
    virtual std::shared_ptr<Picture> takePicture(int width, int height, bool encoded) = 0;
    // The stream the media was opened from (an info can describe it).
    virtual std::shared_ptr<Stream> mediaStream() = 0;

    const int mode;
    std::atomic<int> openOption{0};
    std::atomic<int> videoOutputFormat{-1};
    std::atomic<int> audioOutputFormat{VL_SAMPLE_S16};
    std::atomic<bool> soundWanted{false}; // set by the audio option: the reader then yields sound
    std::atomic<int> prepareValue{0};
    std::atomic<int> exportPending{0};
    std::atomic<int> exportOpen{0};
    std::atomic<int> readOption[2] = {0, 0};

    // A player of another mode that callers play (the library's hover previews play readers) plays
    // through a file player on its own media, made on the first play; seeks, stops and sound blocks
    // then go to it as well.
    std::mutex playbackLock;
    std::shared_ptr<Player> playback;
};

inline std::shared_ptr<Player> playbackOf(Player &p)
{
    std::lock_guard lk(p.playbackLock);
    return p.playback;
}

inline void dropPlayback(Player &p)
{
    std::shared_ptr<Player> old;
    {
        std::lock_guard lk(p.playbackLock);
        old.swap(p.playback);
    }
}

// Pull decoder (mode 2): demux, decode and convert one stream, frame by frame, on the caller's thread.
class Reader : public Player {
public:
    Reader() : Player(VL_PLAYER_READER) {}
    ~Reader() override;

    bool open(std::shared_ptr<Stream> stream, int width, int height, int flag) override;
    void close() override;
    bool seek(int64_t t_us) override;
    int64_t duration() override;
    bool hasAudio() override;
    bool hasVideo() override;
    int codedWidth() override;
    int codedHeight() override;
    vl_handle readFrame() override;
    std::shared_ptr<Picture> takePicture(int width, int height, bool encoded) override;
    std::shared_ptr<Stream> mediaStream() override;
    std::shared_ptr<Block> soundBlock() override;

private:
    vl_handle wrap(AVFrame *decoded);
    void closeLocked();

    std::mutex m_lock;
    std::shared_ptr<Stream> m_stream;
    std::unique_ptr<Demuxer> m_demuxer;
    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<Decoder> m_pictureDecoder;
    int m_index = -1;
    bool m_sound = false;
    int m_width = 0;
    int m_height = 0;
    bool m_draining = false;
    bool m_ended = false;
    int64_t m_lastTime = 0;
    SwrContext *m_swr = nullptr;
    int m_swrInFormat = -1;
    int m_swrOutFormat = -1;
    AVChannelLayout m_swrLayout{};
    int m_swrRate = 0;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    std::shared_ptr<Block> m_lastSound; // level block of the sound frame read last
};

// Animation reader (mode 5): a reader, as the library's picture sources use it, that can also be
// opened as an animation (entry 659). Then it keeps one picture on show, steps forward through the
// pictures one at a time (entry 1128), takes the picture on show (entry 312) and goes back to the
// first picture on a stop (entry 389). The stepping runs on its own demuxer, so reading through the
// reader part never moves it.
class AnimationReader : public Reader {
public:
    ~AnimationReader() override;

    bool openAnimation(std::shared_ptr<Stream> stream);
    // 1 when a next picture was put on show, 0 at the end or without an animation.
    bool stepForward();

    void close() override;
    bool stop() override;
    std::shared_ptr<Picture> takePicture(int width, int height, bool encoded) override;

private:
    bool rewindLocked();
    AVFrame *decodeNextLocked();
    void closeAnimationLocked();

    std::mutex m_animLock;
    std::shared_ptr<Stream> m_animStream;
    std::unique_ptr<Demuxer> m_animDemuxer;
    std::unique_ptr<Decoder> m_animDecoder;
    AVFrame *m_shown = nullptr;
    bool m_animDraining = false;
    int m_rotation = 0;
    int m_mirror = 0;
};

} // namespace vl
