// The compositor: composition players, their node tree, frame sources, and the per-frame work.
#pragma once

#include "platform/vidloom/audio_out.h"
#include "platform/vidloom/frame.h"
#include "platform/vidloom/media.h"
#include "platform/vidloom/player.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <thread>

struct SwsContext;
struct SwrContext;

namespace vl {

// Video or audio nodes of one composition: a clip or a track each, so a project of many thousand clips on
// one track fits; a node costs a few KiB until it plays.
constexpr int kMaxNodes = 1 << 20;

// The \an point of a line that an anchor code puts at the position: start, end or centre, at mid-height.
inline int textAnchorFor(int code) { return code == 35 ? 4 : code == 36 ? 6 : 5; }

// Premultiplied 8-bit B, G, R, A picture, rows of w * 4 bytes. Resizing keeps the capacity, so a
// picture reused frame after frame allocates only when it grows. The pixels are followed by a
// little slack: the scaler's vector code writes whole blocks and overruns rows whose width in
// bytes is not a multiple of its block (426 pixels wide, a third of 1280, did).
struct Image {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> px;
    void resize(int width, int height)
    {
        w = width;
        h = height;
        px.resize(size_t(width) * height * 4 + kSlack);
    }
    static constexpr size_t kSlack = 64;
    uint8_t *row(int y) { return px.data() + size_t(y) * w * 4; }
    const uint8_t *row(int y) const { return px.data() + size_t(y) * w * 4; }
    bool empty() const { return w <= 0 || h <= 0; }
};

// Runs fn over [begin, end) split into bands, on a few long-lived worker threads and the caller;
// returns when every band is done. Small work (rows x cost below a frame's tenth or so), a nested
// call or a call while another caller has the workers runs on the caller alone.
void forBands(int begin, int end, int64_t costPerItem, const std::function<void(int, int)> &fn);
// Threads the compositor's own work and its scalers use.
int renderThreads();

// Where and how a picture lands on the canvas.
struct Placement {
    double x = 0, y = 0, w = 0, h = 0; // box on the canvas, pixels
    double angle = 0;                  // degrees clockwise about the box centre
    int mirror = 0;                    // 1 left-right, 2 top-bottom
    int opacity = 255;
    int blend = VL_BLEND_NORMAL;
};

// A scaler kept frame after frame: made anew only when the geometry or formats change; once the
// same geometry comes again, its own threads split the output rows.
class Scaler {
public:
    Scaler() = default;
    Scaler(const Scaler &) = delete;
    Scaler &operator=(const Scaler &) = delete;
    ~Scaler();
    SwsContext *get(int srcW, int srcH, int srcFormat, int dstW, int dstH, int dstFormat, int flags);
    // Frees the context and its threads; the next get makes a new one.
    void reset();

private:
    SwsContext *m_ctx = nullptr;
    int m_key[7] = {};
    bool m_threaded = false;
};

// Draws src (premultiplied) into dst through the placement, bilinear when turned or scaled.
void drawImage(Image &dst, const Image &src, const Placement &p);
// Converts a decoded picture (crop given in source pixels) into a premultiplied picture of w x h.
// exact: rounded with full chroma, for a picture looked at still; otherwise the scaler's fast paths, for
// pictures that go by (playback, export).
bool convertFrame(Scaler &sws, const AVFrame *src, int cx, int cy, int cw, int ch, int w, int h, Image &out,
                  bool exact = true);
// convertFrame into rows the caller owns (a multiple of 64 bytes wide: the scaler writes whole blocks), straight
// alpha as decoded.
bool convertFrameTo(Scaler &sws, const AVFrame *src, int cx, int cy, int cw, int ch, int w, int h, uint8_t *dst,
                    int stride, bool exact);
// Scales a whole picture into a frame whose buffers the caller owns (threaded like convertFrame).
bool scaleInto(Scaler &sws, const uint8_t *bgra, int w, int h, AVFrame *dst, int flags);
// An opaque picture into a 4:2:0 frame of its own size, for an encoder; false (nothing written) for any other
// format or size.
bool opaqueToYuv420(const Image &img, AVFrame *dst);
// Converts raw planes of an engine pixel format into a premultiplied picture of the same size.
bool convertPlanes(const uint8_t *const planes[4], const int strides[4], int enginePixelFormat, int w, int h,
                   Image &out);

struct ColorOps {
    int brightness = 0, contrast = 0, saturation = 0, hue = 0, factor = 100;
    int balanceU = 0, balanceV = 0;
    // Area tool markers (level or offset VL_INVERT_MARKER): the channel is mirrored instead.
    bool invertY = false, invertU = false, invertV = false;
    int keyMode = 0;
    uint32_t key = 0;
    int keyThreshold = 0, keyRange = 0;
    double blur = 0, sharpen = 0;
    int denoiseRadius = 0, denoiseStrength = 0;
    uint32_t tint = 0;
    int border = 0;
    bool any() const;
    bool operator==(const ColorOps &o) const
    {
        return brightness == o.brightness && contrast == o.contrast && saturation == o.saturation && hue == o.hue &&
               factor == o.factor && balanceU == o.balanceU && balanceV == o.balanceV && invertY == o.invertY &&
               invertU == o.invertU && invertV == o.invertV && keyMode == o.keyMode &&
               key == o.key && keyThreshold == o.keyThreshold && keyRange == o.keyRange && blur == o.blur &&
               sharpen == o.sharpen && denoiseRadius == o.denoiseRadius && denoiseStrength == o.denoiseStrength &&
               tint == o.tint && border == o.border;
    }
};
// Applies the colour operations to a premultiplied picture in place (scratch is reused).
void applyColorOps(Image &img, const ColorOps &ops, std::vector<uint8_t> &scratch);
void boxBlur(Image &img, double variance, std::vector<uint8_t> &scratch);

// Video packets the cursors gave their decoders since the process started.
std::atomic<int64_t> &decodedVideoPackets();

// Sequential decoding of one media's pictures: the frame shown at t, decoding forward while time
// advances and seeking only on jumps.
class VideoCursor {
public:
    ~VideoCursor();
    bool open(std::shared_ptr<Stream> stream);
    void close();
    const AVFrame *at(int64_t t);
    // duration, isOpen, rotation and mirror may be read while another thread decodes (at()).
    int64_t duration() const { return m_duration; }
    bool isOpen() const { return m_open; }
    // Frees the demuxer and decoder (and the decoder's threads) but stays open: the next at()
    // opens them again and finds its picture as a fresh cursor does.
    void park();
    bool parked() const { return m_parked; }
    // Whether at(t) would return without decoding (with the decode lock held).
    bool ready(int64_t t) const;
    // Changes whenever the picture at() returns may have changed (unique across cursors).
    uint64_t serial() const { return m_serial; }
    // The turn that shows the pictures upright (display matrix of the stream), as in displayTurn.
    int rotation() const { return m_rotation; }
    int mirror() const { return m_mirror; }

private:
    bool decodeNext(AVFrame *into, int64_t &time);
    bool openDecoding();
    void bump();
    uint64_t m_serial = 0;
    std::shared_ptr<Stream> m_stream;
    bool m_parked = false, m_parkedTouched = false;
    std::unique_ptr<Demuxer> m_demuxer;
    std::unique_ptr<Decoder> m_decoder;
    AVPacket *m_packet = nullptr;
    AVFrame *m_cur = nullptr;
    AVFrame *m_next = nullptr;
    int64_t m_curT = VL_TIME_UNKNOWN;
    int64_t m_nextT = VL_TIME_UNKNOWN;
    bool m_hasCur = false, m_hasNext = false, m_eof = false, m_still = false;
    std::atomic<bool> m_open{false}; // opened, and not closed since
    std::atomic<int64_t> m_duration{0};
    std::atomic<int> m_rotation{0}, m_mirror{0};
};

// Decoded picture size as shown (width and height swapped by a quarter turn).
void shownSize(const AVFrame *f, int rotation, int &w, int &h);
// convertFrame for a picture shown turned: the crop is given in shown pixels, out is w x h as
// shown; scratch holds the picture before the turn.
bool convertTurned(Scaler &sws, const AVFrame *src, int rotation, int mirror, int cx, int cy, int cw, int ch, int w,
                   int h, Image &out, Image &scratch, bool exact = true);

// Sequential decoding of one media's sound into packed float at the mix format.
class AudioCursor {
public:
    ~AudioCursor();
    // Binds media with sound the engine can decode; the demuxer and decoder open on the first read,
    // so a clip bound but never heard costs neither (a project holds thousands of clips of a few files).
    bool open(std::shared_ptr<Stream> stream, int rate, int channels);
    void close();
    // count sample frames starting at sample position pos (at the mix rate); silence where none.
    void read(int64_t pos, int count, float *out);
    bool isOpen() const { return bool(m_stream); }
    int64_t durationSamples() const { return m_durationSamples; }

private:
    bool openDecoding();
    bool decodeMore();
    void restartAt(int64_t pos);
    std::shared_ptr<Stream> m_stream;
    bool m_decodingFailed = false;
    std::unique_ptr<Demuxer> m_demuxer;
    std::unique_ptr<Decoder> m_decoder;
    SwrContext *m_swr = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_rate = 48000, m_channels = 2;
    std::vector<float> m_buf; // interleaved samples from m_bufStart on
    int64_t m_bufStart = 0;
    bool m_eof = false;
    bool m_positioned = false;
    int64_t m_durationSamples = 0;
};

// Text laid out and drawn by libass; one renderer per text node.
struct TextProps {
    std::string text;
    std::string family = "DejaVu Sans";
    std::string fontFile;
    int type = 34;
    int scriptW = 384, scriptH = 288; // frame the text is laid out in, scaled to the canvas
    int size = 36;
    bool bold = false, italic = false, underline = false, strikeout = false;
    uint32_t color = 0xFFFFFFFF, outlineColor = 0xFF000000, shadowColor = 0x80000000;
    int opacity = 255;
    double outline = 0, shadowOffset = 0;
    int shadowAngle = 45;
    double shadowBlur = 0, outlineBlur = 0;
    double spacing = 0, lineSpacing = 0;
    int scaleX = 100, scaleY = 100;
    int angle = 0;
    double x = 0, y = 0;
    int align = 0;
    int anchor = 7; // with align 0: the point of the text that sits at (x, y), in the \an numbering
    double marginH = 0, marginV = 0;
    int topmost = 0;
    int64_t effectStart = 0; // timeline time the tag times of the text count from
    bool hasEffectStart = false;
};

// Whether two texts lay out alike (same text, style, place and frame of their script).
bool sameTextLayout(const TextProps &a, const TextProps &b);

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    // Draws the text onto the canvas; box = rendered pixels' bounds (canvas pixels), empty when none.
    void draw(Image &canvas, const TextProps &props, int64_t t, double box[4]);
    // Lays the text out in a W x H frame without drawing it: box = the pixels draw() would light
    // in that frame. False when nothing would show.
    bool measure(const TextProps &props, int W, int H, int64_t t, double box[4]);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class Composition;

struct SpeedSeg {
    int64_t t;   // timeline time inside the window
    double rate; // source seconds per timeline second
};

// Maps time inside a window through a speed map: the source time elapsed.
int64_t mapSpeed(const std::vector<SpeedSeg> &map, int64_t local);

struct OverlayLayer {
    Image pic;
    bool hasPic = false;
    double x = 0, y = 0, w = 0, h = 0;
    double angle = 0, blur = 0;
    int opacity = 255, saturation = 100, contrast = 100, hue = 0;
    int value24 = 100;
    double values40[2] = {0, 0};
    int values56[2] = {100, 100};
};

class Source : public Object {
public:
    explicit Source(int sourceKind) : Object(VL_KIND_SOURCE), sourceKind(sourceKind) {}
    // Picture covering t (requests data through the callback when none does); null when none.
    // opaque (may be null) tells whether every pixel of the picture is opaque.
    const Image *pictureAt(int64_t t, std::unique_lock<std::mutex> &held, bool *opaque = nullptr);
    // Adds count sample frames from t (at the given format) to out; silent where nothing was pushed.
    void mixSound(int64_t t, int rate, int channels, int count, float *out, double gain);

    struct Pushed {
        int64_t t = 0;
        bool end = false;
        Image pic;
        bool opaque = false; // every pixel of pic opaque
        std::vector<float> sound; // interleaved at the source's rate / channels
        int rate = 0, channels = 0;
    };

    const int sourceKind;
    std::mutex lock;
    uint32_t tag = 0;
    int width = 0, height = 0, format = -1, rate = 48000, channels = 2;
    int64_t length = 0;
    int option = 0, option2 = 0, bits = 0;
    vl_data_request request = nullptr;
    void *requestUser = nullptr;
    std::vector<Pushed> queue;
    std::vector<Pushed> spare; // reused pictures
    int inRequest = 0;

private:
    const Pushed *covering(int64_t t) const;
};

class Node : public Object {
public:
    Node(Composition *owner, bool audio) : Object(VL_KIND_NODE), owner(owner), audio(audio) {}
    ~Node() override;

    Composition *const owner;
    const bool audio;
    std::weak_ptr<Node> self;

    // Tree, guarded by the composition's structure lock.
    Node *parent = nullptr;
    std::vector<Node *> clips;    // hung with 802 / 1265
    std::vector<Node *> subnodes; // hung with 486 / 396
    bool detached = false;
    std::atomic<void *> user{nullptr};
    // Held while the render hook runs for this node: a pointer bound anew waits for a call with the old one to end,
    // so that its owner may go once it is unbound.
    std::recursive_mutex hookLock;

    // The video cursor's decoding: taken before lock, and held alone while a picture decodes, so that the node's
    // settings stay free meanwhile. Whatever opens or closes the cursor takes both.
    std::mutex decodeLock;
    // Everything below is guarded by lock (the video cursor by both).
    std::mutex lock;
    int64_t winStart = 0, winLength = 0;
    int64_t srcStart = 0, srcLength = 0;
    bool loop = false;
    bool reverse = false;
    std::vector<SpeedSeg> speed;
    bool hidden = false; // entry 119
    int hideFlag = 0;     // entry 1129, stored
    int64_t edges[2] = {0, 0};
    int maxW = 0, maxH = 0;

    std::shared_ptr<Stream> stream;
    std::shared_ptr<Composition> sub;
    std::shared_ptr<Source> frameSource;
    VideoCursor video;
    uint64_t drawnFrame = 0; // the composition's frame number this node was last drawn in
    AudioCursor sound;
    int soundRate = 0, soundChannels = 0;

    double crop[4] = {0, 0, 0, 0};
    double size[2] = {0, 0};
    int scale[2] = {100, 100};
    double pos[2] = {0, 0};
    int align = 0;
    double margin[2] = {0, 0};
    double rotation = 0;
    int mirror = 0, opacity = 255, blend = 0;
    ColorOps ops;
    std::string maskPath;
    Image mask; // grey in every channel, loaded from maskPath
    int maskMax[2] = {0, 0};
    int maskSmall = 0, append = 0;
    std::shared_ptr<Stream> secondPicture;

    bool isText = false;
    TextProps text;
    std::unique_ptr<TextRenderer> textRenderer;
    double textBox[4] = {0, 0, 0, 0}; // canvas pixels
    bool textMeasured = false;
    TextProps textBoxProps;  // the text the box was taken from
    int64_t textTime = 0;    // time inside the text's effect it was last drawn at

    std::vector<OverlayLayer> layers; // [0] main overlay picture, [i + 1] sub-layer i
    int selectedLayer = 0;
    int selectCalls = 0; // 1199 calls since the last hook call
    bool overlayHidden = false;
    // The render hook placed the main layer in this frame (entry 273 on layer 0). Without a picture of
    // its own the main layer is the node's own picture, which then takes the layer's place, size,
    // angle, opacity, visibility and mask.
    bool overlayPlaced = false;
    Image overlayMask, overlayTextMask;
    // Left, top, width and height of each mask on the canvas, as fractions of it (598 / 347 for the
    // picture mask, 460 / 693 for the text mask).
    double maskPlace[4] = {0, 0, 1, 1};
    double textMaskPlace[4] = {0, 0, 1, 1};
    Image maskedLayer; // canvas-sized: the overlay drawn alone before its mask cuts it
    Image textLight;   // canvas-sized: an overlay text's sub-layers, laid on its glyphs only
    std::string ovlText;
    int ovlAnchor = 35, ovlTextOpacity = 255, ovlTextScale[2] = {100, 100};
    int ovlScriptSize[2] = {384, 288}; // frame the overlay text is laid out in
    double ovlTextAngle = 0, ovlTextPos[2] = {0, 0};

    // Area tool (filter item): three stages on rectangles of the picture below, and a magnifier.
    bool filterItem = false;
    int stage = 0; // selected by 1174; 0 = none
    double stageRect[3][4] = {};
    ColorOps stageOps[3]; // stage 1 blur / sharpen, stage 3 colour
    double mosaic = 0;
    Image effect;
    double magnify[2] = {100, 100};
    double magOffset[2] = {0, 0};
    ColorOps &colourOps() { return filterItem ? stageOps[2] : ops; }
    ColorOps &detailOps() { return filterItem ? stageOps[0] : ops; }

    // Audio values.
    int rate = 100;
    std::vector<std::pair<double, double>> eq;
    std::vector<std::pair<int64_t, int>> envelope;
    int volume = 100, weight = 100;
    int denoise[2] = {0, 0}, voice[2] = {0, 0}, aux[2] = {0, 0}, mode = 0, envelopePrep = 0;
    bool muted = false;
    std::vector<double> eqState; // biquad state, 4 per band per channel
    double gateLevel = 0, gateGain = 1;
    std::vector<float> echo; // the last delay's samples
    size_t echoAt = 0;
    int64_t echoNext = -1;

    // Scratch reused frame after frame.
    Scaler sws;
    Image layer;
    Image unturned; // a turned clip's picture before its turn
    // What layer holds: a decoded picture converted, masked and coloured with these values. A
    // picture that stays (a still, a slower source) is converted once.
    struct LayerKey {
        uint64_t serial = 0;
        int crop[4] = {0, 0, 0, 0};
        int w = 0, h = 0;
        ColorOps ops;
        std::string maskPath;
        bool exact = false; // converted with exact rounding (see convertFrame)
        // A picture converted fast is converted again when it is to be looked at still.
        bool serves(const LayerKey &o) const
        {
            return serial == o.serial && std::equal(crop, crop + 4, o.crop) && w == o.w && h == o.h &&
                   ops == o.ops && maskPath == o.maskPath && (exact || !o.exact);
        }
    };
    LayerKey layerKey; // serial 0: nothing kept
    Image subCanvas;
    std::vector<uint8_t> scratch;
    std::vector<float> soundScratch;

    OverlayLayer &selected();
    // Timeline time t to source time; false when t lies outside the window.
    bool sourceTime(int64_t t, int64_t &src) const;
};

class Composition : public Player {
public:
    explicit Composition(int mode);
    ~Composition() override;
    // The caller's last reference: node handles go, the nodes stay while a node elsewhere draws
    // this composition as its source.
    void onLastRelease() override;

    bool open(std::shared_ptr<Stream> stream, int width, int height, int flag) override;
    void close() override;
    bool seek(int64_t t_us) override;
    int64_t duration() override;
    bool hasAudio() override;
    bool hasVideo() override;
    int codedWidth() override;
    int codedHeight() override;
    std::shared_ptr<Picture> takePicture(int width, int height, bool encoded) override;
    std::shared_ptr<Stream> mediaStream() override { return nullptr; }

    void setCount(bool audio, int count);
    std::shared_ptr<Node> nodeAt(bool audio, int index);
    bool hang(Node *node, Node *parent, bool clip);
    void canvasSize(int &w, int &h);

    // The picture at t into canvas (premultiplied); calls from several threads take turns. A job
    // that renders for export passes its own hook (entry 1083) in place of the preview's.
    struct HookOverride {
        vl_render_hook fn;
        void *user;
    };
    // transparent: start from a clear canvas instead of opaque black (a composition drawn as an overlay).
    void render(int64_t t, Image &canvas, const HookOverride *hookOverride = nullptr, bool transparent = false);
    // count sample frames of the mix from t, packed float in `channels` channels at the mix rate.
    void mix(int64_t t, int count, float *out, int channels);
    void beginEdit();
    void endEdit();

    // Real-time play through the player entries (play, pause, position, targets): a render thread
    // shows the frame of the clock's time, a sound thread feeds the mix to the sound server.
    bool play();
    bool pause();
    bool stop() override;
    bool isPlaying() const { return m_playing; }
    bool atEnd() const { return m_atEnd; }
    int64_t playPosition();
    int64_t shownTime() const { return m_shown; }
    void setVolume(int percent) { m_volume = std::clamp(percent, 0, 200); }
    void setTarget(int which, const vl_render_target *target);
    void setCallback(int which, vl_frame_callback fn, void *context);
    void redraw();
    void setStillsInBackground(bool on) { m_stillsInBackground = on; }
    void setStillReadyCallback(void (*fn)(void *), void *user);

    std::recursive_mutex structure; // the node lists and the tree
    std::vector<std::shared_ptr<Node>> videoNodes, audioNodes;
    std::weak_ptr<Node> selectedVideo, selectedAudio;
    vl_render_hook hook = nullptr;
    void *hookUser = nullptr;
    std::shared_ptr<Source> background, silence;
    int canvas[2] = {0, 0};
    int soundRate = 48000, soundChannels = 2;
    int rateNum = 30, rateDen = 1;
    int flags[8] = {};
    bool m_overlayOption = false; // flags[4] as read at the start of the render in progress
    std::map<int, std::vector<double>> mainPlay; // main-play record by entry number
    std::map<int, std::string> mainPlayText;
    std::atomic<int64_t> position{0};

private:
    void collect(Node *n, std::vector<std::shared_ptr<Node>> &out);
    void stopThreads();
    void renderLoop();
    void soundLoop();
    // onlyIfChanged: skipped when neither the time nor any edit (see editCount) changed since the last
    // delivery and nothing outside the engine took part in it. readyOnly: only with pictures already decoded;
    // when one is not, nothing is delivered and the render thread is asked to decode them.
    // again: the picture shown drawn once more as a still, unless another was delivered since it (t unused).
    void deliver(int64_t t, bool onlyIfChanged = false, bool readyOnly = false, bool again = false);
    int64_t clockNow();
    // The time whose picture a paused player shows for t: t itself, or the last frame's for t at or past the end.
    int64_t pictureTime(int64_t t);
    // With m_playLock held: starts the render thread (and the sound thread when asked) if not running.
    void startThreadsLocked(bool sound);
    // Pictures the render thread is to decode for a still at t (m_stillsInBackground).
    void askStill(int64_t t);
    // Decodes, for each video node shown at t, its picture at t.
    void decodeStill(int64_t t);

    std::mutex m_playLock; // the clock, targets and thread state below
    std::condition_variable m_playWake;
    std::thread m_renderThread, m_soundThread;
    bool m_quit = false;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_atEnd{false};
    std::atomic<int64_t> m_shown{0};
    std::atomic<bool> m_deliveredMoving{false}; // the last picture delivered was drawn for playback
    std::atomic<int> m_volume{100};
    int64_t m_clockBase = 0, m_clockMono = 0;
    int m_playSerial = 0;
    std::atomic<bool> m_stillsInBackground{false};
    // The still the render thread is to decode next, and whom it tells when done (guarded by m_playLock).
    bool m_stillPending = false;
    int64_t m_stillTime = -1;
    void (*m_stillReady)(void *) = nullptr;
    void *m_stillReadyUser = nullptr;
    // The last still decoded by the render thread: its time and the edit count it was decoded at.
    std::atomic<int64_t> m_stillDecodedTime{-1};
    std::atomic<uint64_t> m_stillDecodedEdits{0};
    const vl_render_target *m_targets[2] = {nullptr, nullptr};
    vl_frame_callback m_callbacks[2] = {nullptr, nullptr};
    void *m_callbackContexts[2] = {nullptr, nullptr};
    std::mutex m_deliverLock; // one delivery at a time; target changes wait for it
    Image m_playCanvas;
    // The last delivery (guarded by m_deliverLock): the edit count it was made at, its time, and whether
    // a render hook or a data request took part in it.
    uint64_t m_deliveredEdits = 0;
    int64_t m_deliveredTime = -1;
    bool m_deliveredWithCaller = true;
    std::unique_ptr<AudioOut> m_out;
    void drawNode(Node &n, int64_t t, Image &canvas);

    std::mutex m_batchLock;
    std::condition_variable m_batchDone;
    int m_batchDepth = 0;
    std::thread::id m_batchThread;

    std::mutex m_renderLock; // one render / mix at a time
    std::vector<std::shared_ptr<Node>> m_order;
    std::vector<std::shared_ptr<Node>> m_topmost;
    // Nodes drawn in the last frame: one that drops out gives up its scaler and kept picture, so
    // idle scaler threads follow what is on screen, not how many clips there are.
    std::vector<std::weak_ptr<Node>> m_drawn, m_drawnNow;
    // Frames rendered; nodes off screen keep their decoders only among the few last drawn, so
    // idle decoder threads follow what is on screen too.
    uint64_t m_frameNumber = 0;
    std::vector<std::pair<uint64_t, Node *>> m_openDecoders;
    std::shared_ptr<Frame> m_target;
    vl_handle m_targetHandle = nullptr;
    Image m_last;
};

// Makes the composition player for a mode, or null when the mode is not a composition's.
vl_handle createCompositionPlayer(int mode);
std::shared_ptr<Composition> compositionOf(vl_handle h);

// Pictures for nodes and masks, false when there is none: the first picture of a stream or file,
// picture bytes (a raw picture or an encoded image), or a frame handle's picture.
bool loadPictureStream(std::shared_ptr<Stream> s, Image &out);
bool loadPictureFile(const std::string &path, Image &out);
bool loadPictureBytes(const void *data, int size, Image &out);
bool maskFromFrame(vl_handle h, Image &out);

} // namespace vl
