// Flat entry points of the composition: its structure and render calls, and the video nodes' sources,
// time, geometry, colour and area tools.
#include "platform/vidloom/composition_entry.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/buffer.h>
}

using namespace vl;
using namespace vl::entry;

extern "C" {

// ---- structure ----

VL_API void vlCompSetVideoNodeCount(vl_handle comp, int count)
{
    if (auto c = compositionOf(comp))
        c->setCount(false, count);
}

VL_API void vlCompSetAudioNodeCount(vl_handle comp, int count)
{
    // The flag selects the list: true resizes the audio nodes, false the video nodes, as in nodeAt
    // and the two hang helpers.
    if (auto c = compositionOf(comp))
        c->setCount(true, count);
}

VL_API vl_handle vlCompVideoNode(vl_handle comp, int index)
{
    auto c = compositionOf(comp);
    // Both lookups may fail, a handle that is no composition or an index without a node, and the
    // caller sees null for either.
    auto n = c ? c->nodeAt(false, index) : nullptr;
    return n ? toHandle(n->handle) : nullptr;
}

VL_API vl_handle vlCompAudioNode(vl_handle comp, int index)
{
    auto c = compositionOf(comp);
    auto n = c ? c->nodeAt(true, index) : nullptr;
    return n ? toHandle(n->handle) : nullptr;
}

VL_API void vlCompPrepareAudioTrack(vl_handle comp, int index)
{
    auto c = compositionOf(comp);
    // An index at or over kMaxNodes is refused before it can grow the list.
    if (!c || index < 0 || index >= kMaxNodes)
        return;
    // The size test and the growth share one lock, so a second caller preparing a higher track
    // cannot get in between and have its list cut down again. The list only grows here: with 2
    // nodes, index 3 asks for 4 nodes and index 1 changes nothing.
    std::lock_guard lk(c->structure);
    if (int(c->audioNodes.size()) <= index)
        c->setCount(true, index + 1);
}

// Shared by the four hang entry points. The node must be of the kind the entry point names, so an
// audio node passed to a video call returns 0. A null parent is allowed and reaches hang as a null
// pointer, but a parent handle that resolves to no node is an error.
static int hangNode(vl_handle comp, vl_handle node, vl_handle parent, bool audio, bool clip)
{
    auto c = compositionOf(comp);
    auto n = nodeOf(node);
    auto p = parent ? nodeOf(parent) : nullptr;
    if (!c || !n || n->audio != audio || (parent && !p))
        return 0;
    return c->hang(n.get(), p.get(), clip) ? 1 : 0;
}

VL_API int vlCompHangVideoNode(vl_handle comp, vl_handle node, vl_handle parent)
{
    return hangNode(comp, node, parent, false, false);
}

VL_API int vlCompHangAudioNode(vl_handle comp, vl_handle node, vl_handle parent)
{
    return hangNode(comp, node, parent, true, false);
}

VL_API int vlCompHangVideoClip(vl_handle comp, vl_handle node, vl_handle parent)
{
    return hangNode(comp, node, parent, false, true);
}

VL_API int vlCompHangAudioClip(vl_handle comp, vl_handle node, vl_handle parent)
{
    return hangNode(comp, node, parent, true, true);
}

VL_API void vlCompSelectVideoNode(vl_handle comp, vl_handle node)
{
    auto c = compositionOf(comp);
    auto n = nodeOf(node);
    if (!c)
        return;
    std::lock_guard lk(c->structure);
    // Anything but a video node owned by this composition clears the selection instead of keeping
    // the old one, so passing a null node is the way to deselect.
    c->selectedVideo = n && !n->audio && n->owner == c.get() ? n : nullptr;
}

VL_API void vlCompSelectAudioNode(vl_handle comp, vl_handle node)
{
    auto c = compositionOf(comp);
    auto n = nodeOf(node);
    if (!c)
        return;
    std::lock_guard lk(c->structure);
    // Same rule as for video with the kind reversed: a video node, or an audio node of another
    // composition, leaves nothing selected.
    c->selectedAudio = n && n->audio && n->owner == c.get() ? n : nullptr;
}

VL_API void vlNodeBindUser(vl_handle nodeOrComp, void *user)
{
    if (auto n = target(nodeOrComp, false)) {
        // Code that holds hookLock sees one user value for as long as it holds it. The field is
        // atomic too, because vlNodeUser reads it without this lock.
        std::lock_guard hl(n->hookLock);
        n->user = user;
    }
}

VL_API void *vlNodeUser(vl_handle node)
{
    auto n = nodeOf(node);
    return n ? n->user.load() : nullptr;
}

VL_API void vlCompBeginEdit(vl_handle comp)
{
    if (auto c = compositionOf(comp))
        c->beginEdit();
}

VL_API void vlCompEndEdit(vl_handle comp)
{
    if (auto c = compositionOf(comp))
        c->endEdit();
}

VL_API void vlCompSetRenderHook(vl_handle comp, vl_render_hook fn, void *user)
{
    if (auto c = compositionOf(comp)) {
        // The function and its user pointer change under one lock, so a reader holding the
        // structure lock cannot pair a new hook with the old pointer.
        std::lock_guard lk(c->structure);
        c->hook = fn;
        c->hookUser = user;
    }
}

VL_API int vlCompLinkSources(vl_handle comp, vl_handle video, vl_handle audio, int, int, int, int, int)
{
    auto c = compositionOf(comp);
    if (!c)
        return 0;
    // A null handle means "no source on this side" and is kept apart from a handle that fails to
    // resolve, since the result below counts only the second as a failure.
    auto v = video ? sourceOf(video) : nullptr;
    auto a = audio ? sourceOf(audio) : nullptr;
    std::lock_guard lk(c->structure);
    // Each side is judged alone. A video handle of the wrong kind empties background, yet a valid
    // audio source passed in the same call still takes effect.
    c->background = v && v->sourceKind == VL_SOURCE_VIDEO ? v : nullptr;
    c->silence = a && a->sourceKind == VL_SOURCE_AUDIO ? a : nullptr;
    if (c->silence) {
        // The source lock is taken inside the structure lock; code that needs both must keep this
        // order. The sound format follows the audio source within the limits of
        // vlCompSetSoundFormat, so a rate of 4000 becomes 8000. Without an audio source the format
        // set before stays.
        std::lock_guard sl(c->silence->lock);
        c->soundRate = std::clamp(c->silence->rate, 8000, 192000);
        c->soundChannels = std::clamp(c->silence->channels, 1, 8);
    }
    // Success means that each handle that was given found its place, so two null handles clear
    // both sides and still return 1.
    return (!video || c->background) && (!audio || c->silence) ? 1 : 0;
}

VL_API void vlCompSetFrameRate(vl_handle comp, int num, int den)
{
    if (auto c = compositionOf(comp)) {
        // The whole call is ignored unless both numbers are positive, so the old pair stays
        // together. The numerator is later a divisor when a rendered frame gets its duration.
        if (num <= 0 || den <= 0)
            return;
        std::lock_guard lk(c->structure);
        c->rateNum = num;
        c->rateDen = den;
    }
}

// The slot is used as an index without a check. The setters below and vlCompSetFlags pass the
// constants 0 to 6, so a new setter needs a slot of its own and a flags array that has room for
// it.
static void storeFlag(vl_handle comp, int slot, int value)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        c->flags[slot] = value;
    }
}

VL_API void vlCompSetFrameRateFlag(vl_handle comp, int flag) { storeFlag(comp, 0, flag); }
VL_API void vlCompSetPadDropFlag(vl_handle comp, int flag) { storeFlag(comp, 1, flag); }
VL_API void vlCompSetup(vl_handle comp, int value) { storeFlag(comp, 2, value); }
VL_API void vlCompSetOutputSwitch(vl_handle comp, int value) { storeFlag(comp, 3, value); }
VL_API void vlCompSetOverlayOption(vl_handle comp, int value) { storeFlag(comp, 4, value); }
VL_API void vlCompSetQualityChange(vl_handle comp, int value) { storeFlag(comp, 5, value); }

VL_API vl_handle vlCompSetFlags(vl_handle comp, int flags)
{
    storeFlag(comp, 6, flags);
    // The composition's video output is the composition itself. No reference is added: the caller
    // that keeps the result takes its own with entry 32, the others ignore it.
    return compositionOf(comp) ? comp : nullptr;
}

VL_API void vlCompRedraw(vl_handle comp)
{
    // A paused preview shows the changed picture; a playing one shows it with its next frame.
    if (auto c = compositionOf(comp); c && !c->isPlaying())
        c->redraw();
}

VL_API void vlCompSetStillsInBackground(vl_handle comp, int on, vl_still_ready ready, void *user)
{
    if (auto c = compositionOf(comp)) {
        // The callback is in place before background work is switched on, so the first picture
        // finished there already finds it. Switching off passes a null callback, whatever the
        // caller gave.
        c->setStillReadyCallback(on ? ready : nullptr, user);
        c->setStillsInBackground(on != 0);
    }
}

VL_API int64_t vlEngineDecodedVideoPackets(void)
{
    // Relaxed order is enough for a plain counter: the value is current, but it says nothing about
    // other memory written by the decoding threads.
    return decodedVideoPackets().load(std::memory_order_relaxed);
}

VL_API void vlCompSetCanvas(vl_handle comp, int width, int height)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        // Negative sizes become 0, and 0 itself is accepted, so the stored size can be empty.
        c->canvas[0] = std::clamp(width, 0, kMaxDimension);
        c->canvas[1] = std::clamp(height, 0, kMaxDimension);
    }
}

VL_API void vlCompSetSoundFormat(vl_handle comp, int rate, int channels)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        // This writes the same two fields as vlCompLinkSources, so the later call decides. The
        // lower limit matters because vlCompRenderSound divides by the rate.
        c->soundRate = std::clamp(rate, 8000, 192000);
        c->soundChannels = std::clamp(channels, 1, 8);
    }
}

} // extern "C"

namespace {

// The canvas into straight-alpha rows: opaque rows are copied whole.
void unpremultiply(const Image &img, uint8_t *out, int stride)
{
    // Each band of rows writes only its own rows of the output, so bands need no lock between
    // them. The caller's stride must hold at least four bytes for each pixel of a row.
    forBands(0, img.h, img.w, [&](int ya, int yb) {
        const int n = img.w;
        for (int y = ya; y < yb; ++y) {
            const uint8_t *s = img.row(y);
            uint8_t *d = out + size_t(y) * stride;
            int all = 255;
            // ANDing the alpha bytes gives 255 only if each of them is 255, since one lower value
            // clears at least one bit for good. Such a row needs no division.
            for (int x = 0; x < n; ++x)
                all &= s[x * 4 + 3];
            if (all == 255) {
                std::memcpy(d, s, size_t(n) * 4);
                continue;
            }
            for (int x = 0; x < n * 4; x += 4) {
                const int a = s[x + 3];
                // Zero alpha has to leave here, as it would be the divisor below; full alpha would
                // give the same colour back.
                if (a == 255 || a == 0) {
                    std::memcpy(d + x, s + x, 4);
                } else {
                    // Half the alpha is added so that the division rounds to nearest. Colour 64 at
                    // alpha 128 gives (16320 + 64) / 128 = 128. A colour above its alpha would
                    // pass 255, such as 130 at alpha 128 giving 259, hence the limit before the
                    // cast to a byte.
                    for (int k = 0; k < 3; ++k)
                        d[x + k] = uint8_t(std::min(255, (s[x + k] * 255 + a / 2) / a));
                    d[x + 3] = uint8_t(a);
                }
            }
        }
    });
}

// The same in place: only pixels with partial alpha change, so an opaque canvas is only read.
void unpremultiplyInPlace(Image &img)
{
    forBands(0, img.h, img.w, [&](int ya, int yb) {
        const int n = img.w;
        for (int y = ya; y < yb; ++y) {
            uint8_t *p = img.row(y);
            // Whole pixels ANDed together: a loop the compiler widens, unlike one over every fourth byte.
            uint32_t all = 0xffffffffu;
            for (int x = 0; x < n; ++x) {
                uint32_t v;
                // memcpy reads the pixel as one number without breaking alignment or aliasing
                // rules. On a little-endian machine the fourth byte, alpha, ends up in the top
                // eight bits, which the test after the loop relies on.
                std::memcpy(&v, p + x * 4, 4);
                all &= v;
            }
            if ((all >> 24) == 255)
                continue;
            for (int x = 0; x < n * 4; x += 4) {
                const int a = p[x + 3];
                if (a != 255 && a != 0) {
                    for (int k = 0; k < 3; ++k)
                        p[x + k] = uint8_t(std::min(255, (p[x + k] * 255 + a / 2) / a));
                }
            }
        }
    });
}

// Canvases lent to the frames they become: the frame's picture is the canvas itself, so a rendered
// frame is not copied once more, and a released frame gives its canvas back to the next render,
// whose pages are then already mapped. A few spare canvases are kept; more are freed.
struct CanvasPool {
    // Guards the spare list: frames may be released on another thread than the one that renders.
    std::mutex lock;
    std::vector<std::unique_ptr<Image>> spare;
};

CanvasPool &canvasPool()
{
    // Never destroyed: a frame may be released while the process exits.
    static CanvasPool *pool = new CanvasPool;
    return *pool;
}

std::unique_ptr<Image> takeCanvas()
{
    // The canvas given back last is taken first. It still carries the size and pixels of its old
    // frame, so the caller has to reset what it depends on.
    CanvasPool &pool = canvasPool();
    std::lock_guard lk(pool.lock);
    if (pool.spare.empty())
        return std::make_unique<Image>();
    std::unique_ptr<Image> img = std::move(pool.spare.back());
    pool.spare.pop_back();
    return img;
}

// Has the signature of an AVBuffer free callback. The canvas arrives as the opaque pointer, and
// the data pointer is ignored because the pixels belong to the canvas. It is also called directly
// on the failure paths of vlCompRenderFrame.
void giveCanvasBack(void *opaque, uint8_t *)
{
    // Owned from the first line and declared before the lock guard, so a canvas that finds the
    // pool full is freed after the lock is released.
    std::unique_ptr<Image> img(static_cast<Image *>(opaque));
    constexpr size_t kKept = 3;
    CanvasPool &pool = canvasPool();
    std::lock_guard lk(pool.lock);
    if (pool.spare.size() < kKept)
        pool.spare.push_back(std::move(img));
}

} // namespace

extern "C" {

// Renders into a pooled canvas and wraps that memory, without copying, in a frame added to the
// registry. Ownership of the canvas passes from the unique_ptr to the AVBuffer and, once the last
// reference to the buffer goes, back to the pool. Each early return before that handover has to
// give the canvas back itself.
VL_API vl_handle vlCompRenderFrame(vl_handle comp, int64_t t_us)
{
    auto c = compositionOf(comp);
    if (!c)
        return nullptr;
    // A render started from inside another (a hook drawing a second composition) takes a canvas of
    // its own from the pool as well.
    std::unique_ptr<Image> img = takeCanvas();
    img->w = img->h = 0; // a render that draws nothing (a composition inside itself) leaves it empty
    c->render(t_us, *img);
    if (img->w <= 0 || img->h <= 0) {
        giveCanvasBack(img.release(), nullptr);
        return nullptr;
    }
    AVFrame *f = av_frame_alloc();
    if (!f) {
        giveCanvasBack(img.release(), nullptr);
        return nullptr;
    }
    // Straight alpha for callers (the canvas is opaque under the background, so mostly a read).
    unpremultiplyInPlace(*img);
    // An AVFrame filled by hand needs size and format set before use. BGRA in memory is what the
    // engine calls VL_PIX_RGB32 when the picture is adopted below.
    f->width = img->w;
    f->height = img->h;
    f->format = AV_PIX_FMT_BGRA;
    const int stride = img->w * 4;
    uint8_t *data = img->px.data();
    // The buffer covers the canvas pixels and carries the canvas as its opaque pointer. Nothing
    // may resize the canvas from here on, as the frame points straight into its storage.
    f->buf[0] = av_buffer_create(data, size_t(stride) * img->h, giveCanvasBack, img.get(), 0);
    if (!f->buf[0]) {
        // A failed av_buffer_create takes no ownership and never calls the callback, so the canvas
        // is still ours to return. The frame has no buffer yet, and freeing it leaves the pixels
        // alone.
        giveCanvasBack(img.release(), nullptr);
        av_frame_free(&f);
        return nullptr;
    }
    img.release(); // the buffer owns it now
    f->data[0] = data;
    f->linesize[0] = stride;
    auto frame = std::make_shared<Frame>();
    frame->adoptPicture(f, VL_PIX_RGB32);
    frame->time = t_us;
    // One frame period in microseconds, rounded down: 30000/1001 gives 1001 * 1000000 / 30000 =
    // 33366. The 64-bit cast comes first because the product would overflow an int.
    frame->duration = c->rateNum > 0 ? int64_t(c->rateDen) * 1000000 / c->rateNum : 0;
    return Registry::instance().add(frame);
}

// Writes the picture into the caller's memory instead of a new frame. The size must equal the
// canvas exactly, as nothing is scaled here; the stride may be larger than a row to leave padding.
// A canvas 1920 wide needs a stride of at least 7680.
VL_API int vlCompRenderInto(vl_handle comp, int64_t t_us, void *bgra, int stride, int width, int height)
{
    auto c = compositionOf(comp);
    if (!c || !bgra)
        return 0;
    int w, h;
    c->canvasSize(w, h);
    if (width != w || height != h || stride < w * 4)
        return 0;
    thread_local Image canvas; // reused frame after frame by the thread that renders
    Image &img = canvas;
    // Frames rendered one after another into the caller's memory: drawn as playback draws them.
    MovingRender moving(true);
    c->render(t_us, img);
    // Unlike vlCompRenderFrame, the canvas stays with this thread for the next call, so the
    // conversion writes to the caller's rows and leaves the canvas as it was drawn.
    unpremultiply(img, static_cast<uint8_t *>(bgra), stride);
    return 1;
}

// Returns count sample frames of interleaved float sound from t_us on. The upper limit is 1920000,
// ten seconds at the highest rate the setters allow, and bounds the allocation below.
VL_API vl_handle vlCompRenderSound(vl_handle comp, int64_t t_us, int count)
{
    auto c = compositionOf(comp);
    if (!c || count <= 0 || count > 10 * 192000)
        return nullptr;
    int rate, channels;
    {
        // Rate and channel count are copied together, so the buffer size, the mix and the frame's
        // description agree even if the format is changed meanwhile.
        std::lock_guard lk(c->structure);
        rate = c->soundRate;
        channels = c->soundChannels;
    }
    // Room for each channel of each sample: 1024 samples in stereo take 1024 * 2 * 4 = 8192 bytes.
    // The vector is moved into the frame afterwards, so the samples are not copied again.
    std::vector<uint8_t> bytes(size_t(count) * channels * sizeof(float));
    c->mix(t_us, count, reinterpret_cast<float *>(bytes.data()), channels);
    auto frame = std::make_shared<Frame>();
    frame->adoptSamples(std::move(bytes), VL_SAMPLE_FLOAT, channels, rate, count);
    frame->time = t_us;
    // 1024 samples at 48000 give 21333 microseconds, rounded down.
    frame->duration = int64_t(count) * 1000000 / rate;
    return Registry::instance().add(frame);
}

VL_API int64_t vlCompDuration(vl_handle comp)
{
    auto c = compositionOf(comp);
    return c ? c->duration() : 0;
}

// ---- video nodes: sources and time ----

VL_API void vlNodeSetWindow(vl_handle h, int64_t start, int64_t length)
{
    withVideo(h, [&](Node &n) {
        n.winStart = start;
        n.winLength = length;
    });
}

VL_API void vlNodeSetSecondWindow(vl_handle h, int64_t start, int64_t length) { vlNodeSetWindow(h, start, length); }

VL_API void vlNodeSetSourceWindow(vl_handle h, int64_t start, int64_t length)
{
    withVideo(h, [&](Node &n) {
        // Negative values become 0 here, while vlNodeSetWindow stores its start and length as
        // given.
        n.srcStart = std::max<int64_t>(0, start);
        n.srcLength = std::max<int64_t>(0, length);
    });
}

// Mode 2 alone turns looping on; any other mode turns it off.
VL_API void vlNodeSetLoop(vl_handle h, int mode, int) { withVideo(h, [&](Node &n) { n.loop = mode == 2; }); }

VL_API void vlNodeSetSpeedMap(vl_handle h, const int64_t *times, const int32_t *nums, int scale, int count)
{
    // The map is built before the node is entered, so the work on the caller's arrays is not done
    // inside the callback, which only assigns the result.
    auto map = makeSpeed(times, nums, scale, count);
    withVideo(h, [&](Node &n) { n.speed = map; });
}

// Replaces whatever fed the node: a nested composition, a frame source or an earlier stream. The
// old input is gone even if the new stream fails to open, in which case 0 is returned. A null
// stream is a request to clear and counts as success. ok stays 0 if the callback is not run.
static int bindVideoStream(vl_handle h, std::shared_ptr<Stream> s, bool reverse)
{
    int ok = 0;
    withVideoCursor(h, [&](Node &n) {
        n.sub.reset();
        n.frameSource.reset();
        n.stream = s;
        n.reverse = reverse;
        n.video.close();
        ok = s && n.video.open(s) ? 1 : 0;
        if (!s)
            ok = 1;
    });
    return ok;
}

VL_API int vlNodeSetSource(vl_handle h, vl_handle stream)
{
    auto s = stream ? streamOf(stream) : nullptr;
    // A handle that names no stream is refused before the node is touched; without this test it
    // would look like the null handle that clears the source.
    if (stream && !s)
        return 0;
    return bindVideoStream(h, s, false);
}

VL_API int vlNodeSetImageFile(vl_handle h, const char *utf8Path)
{
    // A null or empty path clears the node, while a path that cannot be opened returns 0 and
    // leaves the present source in place.
    if (!utf8Path || !*utf8Path)
        return bindVideoStream(h, nullptr, false);
    auto s = FileStream::open(utf8Path, false);
    return s ? bindVideoStream(h, s, false) : 0;
}

VL_API int vlNodeSetReverseSource(vl_handle h, vl_handle stream, int, int)
{
    auto s = streamOf(stream);
    // There is no clearing form here: without a stream the call fails and the node keeps its
    // source and direction.
    return s ? bindVideoStream(h, s, true) : 0;
}

VL_API int vlNodeSetComposition(vl_handle h, vl_handle comp)
{
    auto c = compositionOf(comp);
    if (!c)
        return 0;
    int ok = 0;
    auto attach = [&](Node &n) {
        // Leaves ok at 0 and the node's present source untouched. The test covers the composition
        // that owns the node.
        if (n.owner == c.get())
            return; // a composition drawn inside itself
        n.video.close();
        n.sound.close();
        n.stream.reset();
        n.frameSource.reset();
        n.sub = c;
        ok = 1;
    };
    if (auto n = nodeOf(h)) {
        // decodeLock comes before lock in both branches. Taking them in the other order anywhere
        // could deadlock against this call.
        std::lock_guard dl(n->decodeLock);
        std::lock_guard lk(n->lock);
        attach(*n);
    } else if (auto owner = compositionOf(h)) {
        // On a composition itself (a split preview's overlay): its selected node, else node 0.
        auto n = target(h, false);
        if (!n) {
            // An empty composition gets its first node here, so an overlay can be attached before
            // any node count was set.
            if (owner->nodeAt(false, 0) == nullptr)
                owner->setCount(false, 1);
            n = owner->nodeAt(false, 0);
        }
        std::lock_guard dl(n->decodeLock);
        std::lock_guard lk(n->lock);
        attach(*n);
    }
    return ok;
}

VL_API int vlNodeSetFrameSource(vl_handle h, vl_handle source)
{
    auto s = sourceOf(source);
    // A handle must resolve to a video source, and a wrong one is refused before the node loses
    // its present input. A null handle skips this test.
    if (source && (!s || s->sourceKind != VL_SOURCE_VIDEO))
        return 0;
    int ok = 0;
    withVideoCursor(h, [&](Node &n) {
        n.video.close();
        n.stream.reset();
        n.sub.reset();
        n.frameSource = s;
        ok = 1;
    });
    return ok;
}

VL_API void vlNodeSetHidden(vl_handle h, int hidden) { withVideo(h, [&](Node &n) { n.hidden = hidden != 0; }); }
VL_API void vlNodeSetHideFlag(vl_handle h, int flag) { withVideo(h, [&](Node &n) { n.hideFlag = flag; }); }

VL_API void vlNodeSetEdges(vl_handle h, int64_t a, int64_t b)
{
    withVideo(h, [&](Node &n) {
        n.edges[0] = a;
        n.edges[1] = b;
    });
}

VL_API void vlNodeSetMaxSize(vl_handle h, int w, int hh)
{
    withVideo(h, [&](Node &n) {
        n.maxW = std::clamp(w, 0, kMaxDimension);
        n.maxH = std::clamp(hh, 0, kMaxDimension);
    });
}

// ---- geometry ----

VL_API void vlNodeSetCrop(vl_handle h, double l, double t, double w, double hh)
{
    withVideo(h, [&](Node &n) {
        // While an area tool is being set up, the same call fills the rectangle of the selected
        // stage and leaves the node's own crop alone. Stages count from 1 and the array from 0, so
        // stage 2 writes stageRect[1]. With stage 0 the values go to the crop as usual.
        if (n.filterItem && n.stage >= 1 && n.stage <= 3) {
            double *r = n.stageRect[n.stage - 1];
            r[0] = l;
            r[1] = t;
            r[2] = w;
            r[3] = hh;
            return;
        }
        n.crop[0] = l;
        n.crop[1] = t;
        n.crop[2] = w;
        n.crop[3] = hh;
    });
}

VL_API void vlNodeSetSize(vl_handle h, double w, double hh)
{
    withVideo(h, [&](Node &n) {
        n.size[0] = std::clamp(w, 0.0, 64.0);
        n.size[1] = std::clamp(hh, 0.0, 64.0);
    });
}

VL_API void vlNodeSetScale(vl_handle h, int sx, int sy)
{
    withVideo(h, [&](Node &n) {
        // The lower limit is 1, so neither axis can be scaled to nothing or to a negative size.
        n.scale[0] = std::clamp(sx, 1, 10000);
        n.scale[1] = std::clamp(sy, 1, 10000);
    });
}

VL_API void vlNodeSetPosition(vl_handle h, double x, double y)
{
    withVideo(h, [&](Node &n) {
        n.pos[0] = x;
        n.pos[1] = y;
    });
}

VL_API void vlNodeSetAlign(vl_handle h, int align) { withVideo(h, [&](Node &n) { n.align = align & 15; }); }
VL_API void vlNodeSetMarginH(vl_handle h, double m) { withVideo(h, [&](Node &n) { n.margin[0] = m; }); }
VL_API void vlNodeSetMarginV(vl_handle h, double m) { withVideo(h, [&](Node &n) { n.margin[1] = m; }); }
// fmod keeps the sign, so -450 is stored as -90 and not as 270; readers must accept values on both
// sides of zero.
VL_API void vlNodeSetRotation(vl_handle h, double d) { withVideo(h, [&](Node &n) { n.rotation = std::fmod(d, 360.0); }); }
// Only the two low bits are kept, so 5 is stored as 1.
VL_API void vlNodeSetMirror(vl_handle h, int m) { withVideo(h, [&](Node &n) { n.mirror = m & 3; }); }
VL_API void vlNodeSetOpacity(vl_handle h, int a) { withVideo(h, [&](Node &n) { n.opacity = std::clamp(a, 0, 255); }); }
// An unknown mode falls back to 0 instead of being clamped to the nearest one, which would pick an
// unrelated blend.
VL_API void vlNodeSetBlendMode(vl_handle h, int m) { withVideo(h, [&](Node &n) { n.blend = m >= 0 && m <= 7 ? m : 0; }); }

VL_API int vlNodeSetMaskFile(vl_handle h, const char *utf8Path)
{
    int ok = 0;
    withVideo(h, [&](Node &n) {
        n.maskPath = utf8Path ? utf8Path : "";
        n.secondPicture.reset(); // one slot: the later of the path and the picture handle holds
        n.mask = Image();
        n.layerKey = Node::LayerKey(); // the same path may now hold another picture
        // An empty path succeeds and just leaves the mask cleared. If loading fails the path is
        // forgotten as well, so the node does not name a picture it could not load, and the caller
        // gets 0.
        ok = n.maskPath.empty() || loadPictureFile(n.maskPath, n.mask) ? 1 : 0;
        if (!ok)
            n.maskPath.clear();
    });
    return ok;
}

VL_API void vlNodeSetMaskMaxSize(vl_handle h, int w, int hh)
{
    withVideo(h, [&](Node &n) {
        n.maskMax[0] = w;
        n.maskMax[1] = hh;
    });
}

VL_API void vlNodeSetMaskSmall(vl_handle h, int f)
{
    withVideo(h, [&](Node &n) {
        if (n.maskSmall != f)
            n.layerKey = Node::LayerKey(); // a kept picture may carry the mask the other way
        n.maskSmall = f;
    });
}
VL_API void vlNodeSetAppend(vl_handle h, int f) { withVideo(h, [&](Node &n) { n.append = f; }); }

VL_API void vlNodeSetSecondPicture(vl_handle h, vl_handle info)
{
    // A handle that names no stream ends up as null and so acts like a request to clear.
    auto s = info ? streamOf(info) : nullptr;
    withVideo(h, [&](Node &n) {
        if (!s && !n.secondPicture)
            return; // clearing a slot that holds a path leaves the path
        // The picture is the second picture of the path form: its grey level cuts the node.
        n.secondPicture = s;
        n.maskPath.clear();
        n.mask = Image();
        n.layerKey = Node::LayerKey();
        // The path was already dropped above, so a picture that fails to load leaves the node with
        // neither form of mask.
        if (s && !loadPictureStream(s, n.mask))
            n.secondPicture.reset();
    });
}

// ---- colour ----

VL_API void vlNodeSetBrightness(vl_handle h, int v)
{
    withVideo(h, [&](Node &n) {
        ColorOps &o = n.colourOps();
        // The marker is compared with the raw value, since clamping could turn it into an ordinary
        // brightness. It switches inversion on with a neutral brightness of 0, and any other value
        // switches inversion off again.
        o.invertY = v == VL_INVERT_MARKER;
        o.brightness = o.invertY ? 0 : std::clamp(v, -255, 255);
    });
}
VL_API void vlNodeSetContrast(vl_handle h, int v) { withVideo(h, [&](Node &n) { n.colourOps().contrast = std::clamp(v, -255, 255); }); }
VL_API void vlNodeSetSaturation(vl_handle h, int v) { withVideo(h, [&](Node &n) { n.colourOps().saturation = std::clamp(v, -255, 255); }); }
VL_API void vlNodeSetHue(vl_handle h, int v) { withVideo(h, [&](Node &n) { n.colourOps().hue = v % 360; }); }
// Written to n.ops directly and not through colourOps(), as are the chroma key, denoise, tint and
// border values below.
VL_API void vlNodeSetBrightnessFactor(vl_handle h, int v) { withVideo(h, [&](Node &n) { n.ops.factor = std::clamp(v, 0, 1000); }); }

VL_API void vlNodeSetColorBalance(vl_handle h, int u, int v)
{
    withVideo(h, [&](Node &n) {
        ColorOps &o = n.colourOps();
        // The two axes are independent. With the marker for u and 200 for v, U is inverted with
        // balance 0 while V gets balance 127, the top of its range.
        o.invertU = u == VL_INVERT_MARKER;
        o.invertV = v == VL_INVERT_MARKER;
        o.balanceU = o.invertU ? 0 : std::clamp(u, -128, 127);
        o.balanceV = o.invertV ? 0 : std::clamp(v, -128, 127);
    });
}

VL_API void vlNodeSetChromaKey(vl_handle h, int mode, uint32_t key, int threshold, int range)
{
    withVideo(h, [&](Node &n) {
        n.ops.keyMode = mode >= 0 && mode <= 4 ? mode : 0;
        // The top byte is dropped, so a key passed with alpha, such as 0xFF00FF00, is stored as
        // 0x00FF00.
        n.ops.key = key & 0xFFFFFFu;
        n.ops.keyThreshold = std::clamp(threshold, 0, 255);
        n.ops.keyRange = std::clamp(range, 0, 255);
    });
}

VL_API void vlNodeSetBlur(vl_handle h, double v) { withVideo(h, [&](Node &n) { n.detailOps().blur = std::clamp(v, 0.0, 400.0); }); }
VL_API void vlNodeSetSharpen(vl_handle h, double v) { withVideo(h, [&](Node &n) { n.detailOps().sharpen = std::clamp(v, -1.0, 5.0); }); }

VL_API void vlNodeSetDenoise(vl_handle h, int radius, int strength)
{
    withVideo(h, [&](Node &n) {
        n.ops.denoiseRadius = std::clamp(radius, 0, 8);
        n.ops.denoiseStrength = std::clamp(strength, 0, 255);
    });
}

VL_API void vlNodeSetTint(vl_handle h, uint32_t argb) { withVideo(h, [&](Node &n) { n.ops.tint = argb; }); }
VL_API void vlNodeSetBorder(vl_handle h, int w) { withVideo(h, [&](Node &n) { n.ops.border = std::clamp(w, 0, 256); }); }

// ---- area tools ----

VL_API void vlFilterBeginUpdate(vl_handle h, int)
{
    withVideo(h, [&](Node &n) {
        // Marks the node as an area tool and returns to stage 0, so a crop set next goes to the
        // node itself until a stage is selected.
        n.filterItem = true;
        n.stage = 0;
    });
}

VL_API void vlFilterSelectStage(vl_handle h, int stage)
{
    withVideo(h, [&](Node &n) {
        n.filterItem = true;
        // Out-of-range stages become 0, which keeps the index used by vlNodeSetCrop within its
        // three rectangles.
        n.stage = stage >= 1 && stage <= 3 ? stage : 0;
    });
}

// clamp lets a NaN through, so the value is tested first; infinity also becomes 0, not 1.
VL_API void vlFilterSetMosaic(vl_handle h, double size) { withVideo(h, [&](Node &n) { n.mosaic = std::isfinite(size) ? std::clamp(size, 0.0, 1.0) : 0.0; }); }

VL_API void vlFilterSetEffect(vl_handle h, const char *, const void *data, int size)
{
    Image img;
    // Decoded before the node is entered, so decoding a large picture does not happen inside the
    // callback. If it fails, the node's previous effect is replaced by an empty image and does not
    // stay.
    const bool ok = loadPictureBytes(data, size, img);
    withVideo(h, [&](Node &n) { n.effect = ok ? std::move(img) : Image(); });
}

VL_API void vlFilterSetMagnifierOffset(vl_handle h, double ox, double oy)
{
    withVideo(h, [&](Node &n) {
        n.magOffset[0] = std::clamp(ox, -64.0, 64.0);
        n.magOffset[1] = std::clamp(oy, -64.0, 64.0);
    });
}

VL_API void vlFilterSetMagnification(vl_handle h, int sw, int sh)
{
    withVideo(h, [&](Node &n) {
        // Below 100 % the picture shrinks into the area; 0 or absurd values switch the magnifier off.
        n.magnify[0] = sw > 0 && sw <= 10000 ? sw : 100;
        n.magnify[1] = sh > 0 && sh <= 10000 ? sh : 100;
    });
}

} // extern "C"
