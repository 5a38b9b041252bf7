// The file player (mode -1): real-time playback of one media file.
//
// Threads of an open player: demux (packets into two bounded queues), video decode (pictures into a
// short queue), sound (decode, resample to 16-bit, write to the sound server or pace on the clock)
// and render (shows each picture at its time on the clock, drops late ones, delivers to the render
// targets and frame callbacks). A seek bumps the serial: every queued item of an older serial is
// dropped where it is found, so seeks never wait for the queues to drain.
// Public calls are serialised by m_api; the threads share the state under m_lock.
#pragma once

#include "platform/vidloom/audio_out.h"
#include "platform/vidloom/player.h"

#include <condition_variable>
#include <deque>
#include <thread>

struct SwsContext;

namespace vl {

// The picture with crop and hue applied, turned upright by rotation / mirror and converted to packed
// B, G, R, A (a new frame), or null. The crop and the requested size are those of the picture as shown.
AVFrame *renderPicture(SwsContext **sws, const AVFrame *frame, bool cropped, double hue, const double crop[4],
                       int reqWidth, int reqHeight, int rotation, int mirror);
void freePacket(AVPacket *&p);

class FilePlayer : public Player {
public:
    explicit FilePlayer(int mode) : Player(mode) {}
    ~FilePlayer() override;

    bool open(std::shared_ptr<Stream> stream, int width, int height, int flag) override;
    void close() override;
    bool seek(int64_t t_us) override;
    bool stop() override;
    int64_t duration() override;
    bool hasAudio() override;
    bool hasVideo() override;
    int codedWidth() override;
    int codedHeight() override;
    std::shared_ptr<Picture> takePicture(int width, int height, bool encoded) override;
    std::shared_ptr<Stream> mediaStream() override;
    std::shared_ptr<Block> soundBlock() override;

    bool openReverse(std::shared_ptr<Stream> stream);
    bool play();
    bool pause();
    bool isPlaying();
    bool atEnd();
    int64_t position();
    int64_t shownTime();
    void beginScrub(int64_t tolerance_us);
    void endScrub();
    bool step(int direction);
    void setVolume(int percent);
    void volumeBracket(bool begin);
    void setTarget(int which, const vl_render_target *target);
    void setCallback(int which, vl_frame_callback fn, void *context);
    void redraw();
    int displayWidth();
    int displayHeight();
    void setHue(double degrees);
    void setCrop(double left, double top, double width, double height);
    void setNotifyInterval(int64_t us) { m_interval = us; }
    vl_playback_stats stats();

private:
    struct Packet {
        AVPacket *pkt = nullptr; // null = end of the stream
        int serial = 0;
    };
    struct Picture_ {
        AVFrame *frame = nullptr; // null = end of the stream
        int64_t pts = 0;
        int64_t dur = 0;
        int serial = 0;
    };
    struct Sound {
        std::vector<int16_t> samples;
        int64_t pts = 0;
        int frames = 0;
        int serial = 0;
    };
    struct Clock {
        int64_t base = 0;     // media time at mono
        int64_t mono = 0;
        bool running = false;
        int64_t now(int64_t t) const { return running ? base + (t - mono) : base; }
        void set(int64_t media, int64_t t) { base = media; mono = t; }
        void run(bool r, int64_t t) { base = now(t); mono = t; running = r; }
    };

    bool openLocked(std::shared_ptr<Stream> stream, int width, int height, bool reverse);
    void closeLocked();
    // Frees the decoded pictures and the queued packets; the caller holds m_lock.
    void dropQueuedLocked();
    // Starts a seek to t; waits for its first picture when wait is set.
    bool seekLocked(int64_t t_us, bool accurate, bool wait);
    // Waits for the first picture after seek number seekId (or open).
    bool waitShown(int seekId, int timeoutMs);
    void setPlaying(bool playing);

    void demuxLoop();
    void reverseLoop();
    void videoLoop();
    void soundLoop();
    void renderLoop();

    // Pushes a decoded picture for serial; false when the serial went stale or the player closes.
    bool pushPicture(AVFrame *frame, int64_t pts, int64_t dur, int serial);
    bool popPacket(std::deque<Packet> &q, Packet &out);
    bool nearStart(int64_t t) const;
    // Restarts the seek of serial with the demuxer further back (same target).
    void retrySeek(int serial, int64_t backoff);
    // The display size before the turn: the coded size widened or heightened by the sample aspect.
    void displaySize(int &width, int &height);
    // Renders and hands a picture to the targets and callbacks (render thread, outside m_lock).
    void deliver(const AVFrame *frame, int64_t pts, int64_t dur);
    int64_t frameDuration() const;
    int64_t monoNow() const;
    int64_t audioNow(int64_t mono);

    std::mutex m_api;

    // Set at open, read-only while the threads run.
    std::shared_ptr<Stream> m_stream;
    std::unique_ptr<Demuxer> m_demuxer;
    std::unique_ptr<Decoder> m_video;
    std::unique_ptr<Decoder> m_audio;
    std::unique_ptr<AudioOut> m_out;
    std::atomic<bool> m_cancel{false};
    bool m_reverse = false;
    std::vector<int64_t> m_keys;   // key frame times of a reversed source
    int m_reqWidth = 0, m_reqHeight = 0; // as shown
    int m_rotation = 0, m_mirror = 0;       // the display matrix's turn (see displayTurn)
    int m_outRate = 0, m_outChannels = 0;
    std::atomic<int64_t> m_duration{0};
    std::vector<std::thread> m_threads;

    std::mutex m_lock;
    std::condition_variable m_wake;    // any change of the shared state
    bool m_quit = false;
    bool m_open = false;
    std::thread::id m_renderThread;
    int m_serial = 0;
    int m_demuxSerial = 0;
    int m_seekId = 0;                   // counts the seeks asked for; a retry keeps it
    int64_t m_seekBackoff = 0;          // the demuxer seeks this much before the target
    bool m_seekPending = false;
    int64_t m_seekTarget = 0;
    bool m_accurate = true;
    int64_t m_tolerance = 0;           // of fast seeks
    bool m_scrubbing = false;
    int64_t m_scrubTarget = -1;
    std::deque<Packet> m_videoPackets, m_audioPackets;
    size_t m_packetBytes = 0;
    std::deque<Picture_> m_pictures;
    bool m_demuxEnded = false;
    bool m_videoEnded = false;          // the render thread saw the end marker of this serial
    bool m_soundEnded = false;
    bool m_ended = false;
    bool m_playing = false;
    Clock m_clock;
    int m_shownSerial = -1;             // serial of the picture on display
    AVFrame *m_shown = nullptr;         // picture on display (a reference)
    int64_t m_shownPts = 0;
    int64_t m_shownDur = 0;
    int m_step = 0;                     // pictures the render thread should show while paused
    bool m_redraw = false;
    int m_settingsGen = 0;              // bumped by every change of targets, callbacks, hue or crop
    int m_deliveredGen = -1;            // the settings the picture on display was delivered with
    bool m_delivering = false;
    const vl_render_target *m_targets[2] = {};
    vl_frame_callback m_callbacks[2] = {};
    void *m_callbackContexts[2] = {};
    double m_hue = 0;
    double m_crop[4] = {0, 0, 0, 0};
    int m_volume = 100;
    int m_pendingVolume = -1;
    bool m_volumeBracket = false;
    std::deque<std::shared_ptr<Sound>> m_recentSound; // for the level display
    int64_t m_audioAnchor = 0;          // sound clock: media time heard at m_audioAnchorMono
    int64_t m_audioAnchorMono = -1;
    bool m_soundLeads = false;          // playing with a sound device: the sound starts the clock
    int64_t m_waitSince = 0;            // when the clock began to wait for the sound
    vl_playback_stats m_stats{};
    std::atomic<int64_t> m_interval{50000};

    SwsContext *m_sws = nullptr;        // render thread only: main and second window
    SwsContext *m_sws2 = nullptr;
};

} // namespace vl

namespace vl {
// A play object of a playback mode (VL_PLAYER_FILE), registered; 0 for other modes.
vl_handle createPlaybackPlayer(int mode);
} // namespace vl
