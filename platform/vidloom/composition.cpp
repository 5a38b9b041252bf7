// Composition players: node tree, addressing, frame sources, the per-frame render driver and the
// flat entry points of the composition section of vidloom.h.
#include "platform/vidloom/composition.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vl {

namespace {

constexpr int kMaxNodes = 4096;
constexpr int kMaxSpeedSegments = 256;
constexpr size_t kSpareDecoders = 2; // open decoders kept for nodes off screen

// Compositions being rendered on this thread: a composition drawn inside itself is skipped.
thread_local std::vector<const Composition *> t_rendering;

void unlink(Node *n)
{
    if (Node *p = n->parent) {
        auto drop = [n](std::vector<Node *> &v) { v.erase(std::remove(v.begin(), v.end(), n), v.end()); };
        drop(p->clips);
        drop(p->subnodes);
    }
    n->parent = nullptr;
}

bool isAncestorOrSelf(const Node *a, const Node *n)
{
    for (const Node *p = n; p; p = p->parent)
        if (p == a)
            return true;
    return false;
}

} // namespace

int64_t mapSpeed(const std::vector<SpeedSeg> &map, int64_t local)
{
    if (map.empty())
        return local;
    double src = 0;
    int64_t at = 0;
    double rate = 1.0;
    for (const auto &s : map) {
        if (s.t >= local)
            break;
        if (s.t > at) {
            src += double(s.t - at) * rate;
            at = s.t;
        }
        rate = s.rate;
    }
    src += double(local - at) * rate;
    return int64_t(std::llround(src));
}

Node::~Node() = default;

OverlayLayer &Node::selected()
{
    if (layers.size() <= size_t(selectedLayer))
        layers.resize(size_t(selectedLayer) + 1);
    return layers[size_t(selectedLayer)];
}

bool Node::sourceTime(int64_t t, int64_t &src) const
{
    if (t < winStart || (winLength > 0 && t >= winStart + winLength))
        return false;
    int64_t s = mapSpeed(speed, t - winStart);
    const int64_t whole = video.isOpen() ? video.duration()
                          : sound.isOpen() ? sound.durationSamples() * 1000000 / std::max(1, soundRate)
                                           : 0;
    if (loop) {
        const int64_t len = srcLength > 0 ? srcLength : whole - srcStart;
        if (len > 0)
            s %= len;
    } else if (srcLength > 0) {
        s = std::min(s, srcLength - 1);
    }
    src = std::max<int64_t>(0, srcStart + s);
    if (reverse && whole > 0 && !audio)
        src = std::max<int64_t>(0, whole - 1 - src);
    return true;
}

// ---- frame sources -------------------------------------------------------------------------------

const Source::Pushed *Source::covering(int64_t t) const
{
    const Pushed *best = nullptr;
    const Pushed *after = nullptr;
    for (const auto &p : queue) {
        if (p.t <= t && !p.end && (!best || p.t >= best->t))
            best = &p;
    }
    if (!best)
        return nullptr;
    for (const auto &p : queue)
        if (&p != best && p.t > best->t && (!after || p.t < after->t))
            after = &p;
    // Held until the next stamp; after the end marker nothing is held past its time.
    if (after && after->end && t > after->t)
        return nullptr;
    if (!after) {
        const bool ended = std::any_of(queue.begin(), queue.end(), [&](const Pushed &p) { return p.end; });
        if (ended && t > best->t)
            return nullptr;
    }
    return best;
}

const Image *Source::pictureAt(int64_t t, std::unique_lock<std::mutex> &held, bool *opaque)
{
    const Pushed *p = covering(t);
    if (!p && request && !inRequest) {
        // The callback re-enters the engine (reset, push) on this source: no lock across it.
        auto fn = request;
        void *user = requestUser;
        const int64_t b = length > t ? length : t + 2000000;
        ++inRequest;
        held.unlock();
        fn(user, t, b);
        held.lock();
        --inRequest;
        p = covering(t);
    }
    if (opaque)
        *opaque = p && p->opaque;
    return p && !p->pic.empty() ? &p->pic : nullptr;
}

// ---- composition ---------------------------------------------------------------------------------

Composition::Composition(int mode) : Player(mode) { m_target = std::make_shared<Frame>(); }

Composition::~Composition()
{
    // Handles were dropped at the last release or close; the registry may itself be going away
    // (a composition leaked until the process ends), so it is not called from here.
    stopThreads();
    for (auto *list : {&videoNodes, &audioNodes})
        for (auto &n : *list) {
            n->parent = nullptr;
            n->clips.clear();
            n->subnodes.clear();
        }
}

void Composition::onLastRelease()
{
    stopThreads();
    std::vector<uintptr_t> handles;
    {
        std::lock_guard lk(structure);
        for (auto *list : {&videoNodes, &audioNodes})
            for (auto &n : *list)
                handles.push_back(n->handle);
        hook = nullptr;
        hookUser = nullptr;
    }
    for (uintptr_t h : handles)
        Registry::instance().drop(toHandle(h));
    std::lock_guard rl(m_renderLock);
    if (m_targetHandle) {
        Registry::instance().drop(m_targetHandle);
        m_targetHandle = nullptr;
    }
}

void Composition::close()
{
    stopThreads();
    std::vector<std::shared_ptr<Node>> gone;
    {
        std::lock_guard lk(structure);
        for (auto *list : {&videoNodes, &audioNodes})
            for (auto &n : *list) {
                n->parent = nullptr;
                n->clips.clear();
                n->subnodes.clear();
                gone.push_back(n);
            }
        videoNodes.clear();
        audioNodes.clear();
        background.reset();
        silence.reset();
        hook = nullptr;
        hookUser = nullptr;
    }
    for (auto &n : gone)
        Registry::instance().drop(toHandle(n->handle));
    std::lock_guard rl(m_renderLock);
    if (m_targetHandle) {
        Registry::instance().drop(m_targetHandle);
        m_targetHandle = nullptr;
    }
}

bool Composition::open(std::shared_ptr<Stream> stream, int width, int height, int)
{
    // Single-file use: the media becomes the one node, fitted into the canvas.
    if (!stream)
        return false;
    std::lock_guard lk(structure);
    if (videoNodes.empty())
        setCount(false, 1);
    if (audioNodes.empty())
        setCount(true, 1);
    auto v = videoNodes.front();
    auto a = audioNodes.front();
    bool ok = false;
    {
        std::lock_guard nl(v->lock);
        v->stream = stream;
        ok = v->video.open(stream);
        if (ok && canvas[0] <= 0 && !background) {
            int fw, fh;
            shownSize(v->video.at(0), v->video.rotation(), fw, fh);
            canvas[0] = width > 0 ? width : fw;
            canvas[1] = height > 0 ? height : fh;
        }
    }
    {
        std::lock_guard nl(a->lock);
        a->stream = stream;
        a->soundRate = soundRate;
        a->soundChannels = soundChannels;
        ok = a->sound.open(stream, soundRate, soundChannels) || ok;
    }
    return ok;
}

int64_t Composition::duration()
{
    std::lock_guard lk(structure);
    int64_t end = 0;
    for (auto *list : {&videoNodes, &audioNodes})
        for (auto &n : *list) {
            std::lock_guard nl(n->lock);
            int64_t len = n->winLength;
            if (len <= 0) {
                if (n->video.isOpen() && n->video.duration() > 0)
                    len = n->video.duration();
                else if (n->sound.isOpen())
                    len = n->sound.durationSamples() * 1000000 / std::max(1, soundRate);
            }
            end = std::max(end, n->winStart + std::max<int64_t>(0, len));
        }
    return end;
}

bool Composition::hasAudio()
{
    std::lock_guard lk(structure);
    return !audioNodes.empty() || silence;
}

bool Composition::hasVideo()
{
    std::lock_guard lk(structure);
    return !videoNodes.empty() || background;
}

void Composition::canvasSize(int &w, int &h)
{
    std::lock_guard lk(structure);
    w = canvas[0];
    h = canvas[1];
    if (background) {
        std::lock_guard sl(background->lock);
        if (background->width > 0 && background->height > 0) {
            w = background->width;
            h = background->height;
        }
    }
    if (w <= 0 || h <= 0) {
        w = 640;
        h = 360;
    }
    w = std::clamp(w, 2, kMaxDimension);
    h = std::clamp(h, 2, kMaxDimension);
}

int Composition::codedWidth()
{
    int w, h;
    canvasSize(w, h);
    return w;
}

int Composition::codedHeight()
{
    int w, h;
    canvasSize(w, h);
    return h;
}

std::shared_ptr<Picture> Composition::takePicture(int width, int height, bool encoded)
{
    Image img;
    render(position, img);
    AVFrame *f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->width = img.w;
    f->height = img.h;
    f->format = AV_PIX_FMT_BGRA;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    for (int y = 0; y < img.h; ++y)
        std::memcpy(f->data[0] + size_t(y) * f->linesize[0], img.row(y), size_t(img.w) * 4);
    auto pic = makePicture(f, width > 0 ? width : img.w, height > 0 ? height : img.h, encoded, 0, 0);
    av_frame_free(&f);
    return pic;
}

void Composition::setCount(bool audio, int count)
{
    count = std::clamp(count, 0, kMaxNodes);
    std::vector<std::shared_ptr<Node>> gone;
    {
        std::lock_guard lk(structure);
        auto &list = audio ? audioNodes : videoNodes;
        while (int(list.size()) < count) {
            auto n = std::make_shared<Node>(this, audio);
            n->self = n;
            if (!Registry::instance().add(n))
                break;
            list.push_back(n);
        }
        while (int(list.size()) > count) {
            // The nodes detached last go first: callers detach a node, then lower the count.
            auto it = std::find_if(list.rbegin(), list.rend(), [](const auto &n) { return n->detached; });
            auto pos = it != list.rend() ? std::next(it).base() : std::prev(list.end());
            Node *n = pos->get();
            unlink(n);
            for (auto *kids : {&n->clips, &n->subnodes})
                for (Node *k : *kids)
                    k->parent = nullptr;
            n->clips.clear();
            n->subnodes.clear();
            gone.push_back(*pos);
            list.erase(pos);
        }
    }
    for (auto &n : gone)
        Registry::instance().drop(toHandle(n->handle));
}

std::shared_ptr<Node> Composition::nodeAt(bool audio, int index)
{
    std::lock_guard lk(structure);
    auto &list = audio ? audioNodes : videoNodes;
    if (index < 0 || index >= int(list.size()))
        return nullptr;
    return list[size_t(index)];
}

bool Composition::hang(Node *node, Node *parent, bool clip)
{
    std::lock_guard lk(structure);
    if (!node || node->owner != this || (parent && (parent->owner != this || parent->audio != node->audio)))
        return false;
    if (!parent) {
        unlink(node);
        node->detached = true;
        return true;
    }
    // A transition pair: two clips of one track; the left one is drawn first.
    if (clip && parent->parent && node->parent == parent->parent) {
        auto &v = parent->parent->clips;
        auto a = std::find(v.begin(), v.end(), node), b = std::find(v.begin(), v.end(), parent);
        if (a != v.end() && b != v.end()) {
            if (a > b) {
                v.erase(a);
                v.insert(std::find(v.begin(), v.end(), parent), node);
            }
            return true;
        }
    }
    if (isAncestorOrSelf(node, parent))
        return false; // would make a loop
    unlink(node);
    node->parent = parent;
    node->detached = false;
    (clip ? parent->clips : parent->subnodes).push_back(node);
    return true;
}

void Composition::collect(Node *n, std::vector<std::shared_ptr<Node>> &out)
{
    if (auto keep = n->self.lock())
        out.push_back(std::move(keep));
    for (Node *c : n->clips)
        collect(c, out);
    for (Node *c : n->subnodes)
        collect(c, out);
}

void Composition::beginEdit()
{
    std::lock_guard lk(m_batchLock);
    if (m_batchDepth++ == 0)
        m_batchThread = std::this_thread::get_id();
}

void Composition::endEdit()
{
    std::lock_guard lk(m_batchLock);
    if (m_batchDepth > 0 && --m_batchDepth == 0)
        m_batchDone.notify_all();
}

void Composition::render(int64_t t, Image &out, const HookOverride *hookOverride, bool transparent)
{
    if (std::find(t_rendering.begin(), t_rendering.end(), this) != t_rendering.end())
        return;
    {
        // An edit batch on another thread shows only when complete (bounded wait: a caller that
        // forgets to end its batch slows the preview, it does not freeze it).
        std::unique_lock bl(m_batchLock);
        m_batchDone.wait_for(bl, std::chrono::milliseconds(500), [&] {
            return m_batchDepth == 0 || m_batchThread == std::this_thread::get_id();
        });
    }
    std::lock_guard rl(m_renderLock);
    if (!m_targetHandle) // the frame the render hook reads, registered while the composition is used
        m_targetHandle = Registry::instance().add(m_target);
    t_rendering.push_back(this);
    const uint64_t frame = ++m_frameNumber;
    int W, H;
    canvasSize(W, H);
    out.resize(W, H);
    std::shared_ptr<Source> bg;
    vl_render_hook fn;
    void *user;
    {
        std::lock_guard lk(structure);
        m_order.clear();
        for (auto &n : videoNodes)
            if (!n->parent && !n->detached)
                collect(n.get(), m_order);
        bg = background;
        m_overlayOption = flags[4] == 1;
        fn = hookOverride ? hookOverride->fn : hook;
        user = hookOverride ? hookOverride->user : hookUser;
    }
    // Texts marked topmost are drawn over every other node, in their own order (both lists keep
    // their room from frame to frame).
    m_topmost.clear();
    size_t kept = 0;
    for (auto &n : m_order) {
        bool top;
        {
            std::lock_guard nl(n->lock);
            top = n->isText && n->text.topmost;
        }
        if (top)
            m_topmost.push_back(std::move(n));
        else
            m_order[kept++] = std::move(n);
    }
    m_order.resize(kept);
    for (auto &n : m_topmost)
        m_order.push_back(std::move(n));
    // Opaque black under everything (clear for an overlay), then the background source's picture. An opaque
    // background of the canvas's size is copied as it is: nothing under it shows.
    std::unique_lock<std::mutex> held;
    const Image *bgPic = nullptr;
    bool bgOpaque = false;
    if (bg) {
        held = std::unique_lock(bg->lock);
        bgPic = bg->pictureAt(t, held, &bgOpaque);
    }
    if (bgPic && bgOpaque && bgPic->w == W && bgPic->h == H) {
        forBands(0, H, W / 4, [&](int ya, int yb) {
            std::memcpy(out.row(ya), bgPic->row(ya), size_t(yb - ya) * W * 4);
        });
    } else {
        forBands(0, H, W / 4, [&](int ya, int yb) {
            static const uint8_t black[4] = {0, 0, 0, 255};
            static const uint8_t clear[4] = {0, 0, 0, 0};
            // One row pixel by pixel, the others copied from it.
            uint8_t *p = out.row(ya);
            for (int i = 0; i < W; ++i)
                std::memcpy(p + size_t(i) * 4, transparent ? clear : black, 4);
            for (int y = ya + 1; y < yb; ++y)
                std::memcpy(out.row(y), p, size_t(W) * 4);
        });
        if (bgPic) {
            Placement p;
            p.w = W;
            p.h = H;
            drawImage(out, *bgPic, p);
        }
    }
    if (held.owns_lock())
        held.unlock();
    {
        std::lock_guard fl(m_target->lock);
        m_target->width = W;
        m_target->height = H;
        m_target->pixelFormat = VL_PIX_RGB32;
        m_target->plane[0] = out.px.data();
        m_target->stride[0] = W * 4;
        m_target->time = t;
        m_target->duration = rateNum > 0 ? int64_t(rateDen) * 1000000 / rateNum : 0;
    }
    for (auto &np : m_order) {
        Node &n = *np;
        int64_t src;
        {
            std::lock_guard nl(n.lock);
            if (n.hidden || !n.sourceTime(t, src))
                continue;
            n.selectCalls = 0;
            n.overlayPlaced = false;
        }
        // Once per overlay node per frame, before the node is drawn, with no lock held.
        if (fn && n.user.load())
            fn(user, toHandle(n.handle), nullptr, m_targetHandle);
        drawNode(n, t, out);
        m_drawnNow.push_back(np);
        std::lock_guard nl(n.lock);
        n.selectCalls = 0;
        n.selectedLayer = 0;
        n.overlayPlaced = false;
        n.drawnFrame = frame;
    }
    // Decoders of nodes not drawn in this frame: the few drawn most recently stay open (a cut back
    // and forth), the others are parked and reopen when drawn again.
    m_openDecoders.clear();
    for (auto &np : m_order) {
        std::lock_guard nl(np->lock);
        if (np->drawnFrame != frame && np->video.isOpen() && !np->video.parked())
            m_openDecoders.emplace_back(np->drawnFrame, np.get());
    }
    if (m_openDecoders.size() > kSpareDecoders) {
        std::sort(m_openDecoders.begin(), m_openDecoders.end(),
                  [](const auto &a, const auto &b) { return a.first > b.first; });
        for (size_t i = kSpareDecoders; i < m_openDecoders.size(); ++i) {
            std::lock_guard nl(m_openDecoders[i].second->lock);
            m_openDecoders[i].second->video.park();
        }
    }
    m_openDecoders.clear();
    for (auto &w : m_drawn) {
        const std::shared_ptr<Node> n = w.lock();
        if (!n || std::any_of(m_drawnNow.begin(), m_drawnNow.end(),
                              [&](const std::weak_ptr<Node> &d) { return !d.owner_before(w) && !w.owner_before(d); }))
            continue;
        std::lock_guard nl(n->lock);
        n->sws.reset();
        n->layer = Image();
        n->unturned = Image();
        n->layerKey = Node::LayerKey();
    }
    m_drawn.swap(m_drawnNow);
    m_drawnNow.clear();
    {
        std::lock_guard fl(m_target->lock);
        m_target->plane[0] = nullptr;
    }
    position = t;
    t_rendering.pop_back();
}

namespace {

// Scales (and crops, in source pixels) a premultiplied picture into out of w x h.
void scaleImage(const Image &src, double cx, double cy, double cw, double ch, int w, int h, Image &out)
{
    out.resize(w, h);
    std::fill(out.px.begin(), out.px.end(), 0);
    if (cw <= 0 || ch <= 0)
        return;
    Placement p;
    p.w = src.w * w / cw;
    p.h = src.h * h / ch;
    p.x = -cx * w / cw;
    p.y = -cy * h / ch;
    drawImage(out, src, p);
}

void multiplyMask(Image &img, const Image &mask)
{
    if (mask.empty() || img.empty())
        return;
    for (int y = 0; y < img.h; ++y) {
        const uint8_t *m = mask.row(std::min(mask.h - 1, y * mask.h / img.h));
        uint8_t *p = img.row(y);
        for (int x = 0; x < img.w; ++x) {
            const int k = m[std::min(mask.w - 1, x * mask.w / img.w) * 4 + 1]; // grey: any channel
            for (int c = 0; c < 4; ++c)
                p[x * 4 + c] = uint8_t((p[x * 4 + c] * k + 127) / 255);
        }
    }
}

// Multiplies a canvas-sized picture by a mask laid on the canvas at place (left, top, width,
// height as fractions of it). Pixels outside the mask stay: an unpainted mask is opaque.
void multiplyPlacedMask(Image &img, const Image &mask, const double place[4])
{
    if (mask.empty() || img.empty() || !(place[2] > 0) || !(place[3] > 0))
        return;
    const double left = place[0] * img.w, top = place[1] * img.h;
    const double kx = mask.w / (place[2] * img.w), ky = mask.h / (place[3] * img.h);
    const int x0 = int(std::clamp(std::ceil(left - 0.5), 0.0, double(img.w)));
    const int x1 = int(std::clamp(std::ceil(left + place[2] * img.w - 0.5), 0.0, double(img.w)));
    const int y0 = int(std::clamp(std::ceil(top - 0.5), 0.0, double(img.h)));
    const int y1 = int(std::clamp(std::ceil(top + place[3] * img.h - 0.5), 0.0, double(img.h)));
    if (x1 <= x0)
        return;
    forBands(y0, y1, x1 - x0, [&](int ya, int yb) {
        for (int y = ya; y < yb; ++y) {
            const int my = std::clamp(int((y + 0.5 - top) * ky), 0, mask.h - 1);
            const uint8_t *m = mask.row(my);
            uint8_t *p = img.row(y);
            for (int x = x0; x < x1; ++x) {
                const int mx = std::clamp(int((x + 0.5 - left) * kx), 0, mask.w - 1);
                const int k = m[mx * 4 + 1]; // grey: any channel
                if (k == 255)
                    continue;
                for (int c = 0; c < 4; ++c)
                    p[x * 4 + c] = uint8_t((p[x * 4 + c] * k + 127) / 255);
            }
        }
    });
}

// Cuts a canvas-sized overlay by its mask and lays it on the canvas.
void layMasked(Image &canvas, Image &overlay, const Image &mask, const double place[4])
{
    multiplyPlacedMask(overlay, mask, place);
    Placement p;
    p.w = overlay.w;
    p.h = overlay.h;
    drawImage(canvas, overlay, p);
}

bool loadPictureStream(std::shared_ptr<Stream> s, Image &out)
{
    if (!s)
        return false;
    VideoCursor c;
    if (!c.open(s))
        return false;
    const AVFrame *f = c.at(0);
    Scaler sws;
    Image unturned;
    int w, h;
    shownSize(f, c.rotation(), w, h);
    return f && convertTurned(sws, f, c.rotation(), c.mirror(), 0, 0, 0, 0, w, h, out, unturned);
}

bool loadPictureFile(const std::string &path, Image &out) { return loadPictureStream(FileStream::open(path, false), out); }

// Picture bytes of entry 128: a raw "TVIM" picture (Tintvane) or an encoded image.
bool loadPictureBytes(const void *data, int size, Image &out)
{
    if (!data || size <= 0)
        return false;
    const auto *b = static_cast<const uint8_t *>(data);
    if (size >= 16 && std::memcmp(b, "TVIM", 4) == 0) {
        int32_t w, h, stride;
        std::memcpy(&w, b + 4, 4);
        std::memcpy(&h, b + 8, 4);
        std::memcpy(&stride, b + 12, 4);
        if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension || stride < w * 4 ||
            int64_t(stride) * h + 16 > size)
            return false;
        out.resize(w, h);
        for (int y = 0; y < h; ++y)
            std::memcpy(out.row(y), b + 16 + size_t(y) * stride, size_t(w) * 4);
        for (size_t i = 0; i < out.px.size(); i += 4) {
            const int a = out.px[i + 3];
            for (int c = 0; c < 3; ++c)
                out.px[i + c] = uint8_t((out.px[i + c] * a + 127) / 255);
        }
        return true;
    }
    auto s = std::make_shared<MemoryStream>(std::vector<uint8_t>(b, b + size));
    VideoCursor c;
    if (!c.open(s))
        return false;
    const AVFrame *f = c.at(0);
    Scaler sws;
    Image unturned;
    int w, h;
    shownSize(f, c.rotation(), w, h);
    return f && convertTurned(sws, f, c.rotation(), c.mirror(), 0, 0, 0, 0, w, h, out, unturned);
}

bool maskFromFrame(vl_handle h, Image &out)
{
    auto f = Registry::instance().get<Frame>(h, VL_KIND_FRAME);
    if (!f)
        return false;
    std::lock_guard lk(f->lock);
    if (!f->plane[0] || f->width <= 0 || f->height <= 0)
        return false;
    // An 8-bit mask: the index is the level (a grey palette is what callers attach).
    if (f->pixelFormat == VL_PIX_PAL8) {
        out.resize(f->width, f->height);
        for (int y = 0; y < f->height; ++y) {
            const uint8_t *s = f->plane[0] + size_t(y) * f->stride[0];
            uint8_t *d = out.row(y);
            for (int x = 0; x < f->width; ++x)
                std::memset(d + x * 4, s[x], 4);
        }
        return true;
    }
    return convertPlanes(f->plane, f->stride, f->pixelFormat, f->width, f->height, out);
}

// Canvas pixels of a rectangle given in canvas fractions; false when nothing of it is visible.
bool areaOf(const double r[4], int W, int H, int &x, int &y, int &w, int &h)
{
    if (r[2] <= 0 || r[3] <= 0)
        return false;
    const int x0 = std::clamp(int(std::lround(r[0] * W)), 0, W), y0 = std::clamp(int(std::lround(r[1] * H)), 0, H);
    const int x1 = std::clamp(int(std::lround((r[0] + r[2]) * W)), 0, W), y1 = std::clamp(int(std::lround((r[1] + r[3]) * H)), 0, H);
    x = x0;
    y = y0;
    w = x1 - x0;
    h = y1 - y0;
    return w > 0 && h > 0;
}

void copyOut(const Image &canvas, int x, int y, int w, int h, Image &out)
{
    out.resize(w, h);
    for (int r = 0; r < h; ++r)
        std::memcpy(out.row(r), canvas.row(y + r) + size_t(x) * 4, size_t(w) * 4);
}

void copyIn(Image &canvas, int x, int y, const Image &in)
{
    for (int r = 0; r < in.h; ++r)
        std::memcpy(canvas.row(y + r) + size_t(x) * 4, in.row(r), size_t(in.w) * 4);
}

void mosaicOf(Image &img, int block)
{
    for (int by = 0; by < img.h; by += block)
        for (int bx = 0; bx < img.w; bx += block) {
            const int ex = std::min(img.w, bx + block), ey = std::min(img.h, by + block);
            int64_t sum[4] = {0, 0, 0, 0};
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += img.row(y)[x * 4 + c];
            const int64_t n = int64_t(ex - bx) * (ey - by);
            uint8_t avg[4];
            for (int c = 0; c < 4; ++c)
                avg[c] = uint8_t((sum[c] + n / 2) / n);
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    std::memcpy(img.row(y) + x * 4, avg, 4);
        }
}

// The three stages of an area tool work on the picture drawn so far: 1 blur / sharpen, 2 mosaic,
// 3 colour, the effect picture and the magnifier.
void applyArea(Node &n, Image &canvas)
{
    const int W = canvas.w, H = canvas.h;
    int x, y, w, h;
    if (areaOf(n.stageRect[0], W, H, x, y, w, h) && (n.stageOps[0].blur > 0 || n.stageOps[0].sharpen != 0)) {
        copyOut(canvas, x, y, w, h, n.layer);
        ColorOps o;
        o.blur = n.stageOps[0].blur;
        o.sharpen = n.stageOps[0].sharpen;
        applyColorOps(n.layer, o, n.scratch);
        copyIn(canvas, x, y, n.layer);
    }
    const int block = int(std::lround(n.mosaic * W));
    if (areaOf(n.stageRect[1], W, H, x, y, w, h) && block >= 2) {
        copyOut(canvas, x, y, w, h, n.layer);
        mosaicOf(n.layer, block);
        copyIn(canvas, x, y, n.layer);
    }
    if (areaOf(n.stageRect[2], W, H, x, y, w, h)) {
        copyOut(canvas, x, y, w, h, n.layer);
        ColorOps o = n.stageOps[2];
        o.blur = 0;
        o.sharpen = 0;
        applyColorOps(n.layer, o, n.scratch);
        if (!n.effect.empty()) {
            Placement p;
            p.w = w;
            p.h = h;
            drawImage(n.layer, n.effect, p);
        }
        if (n.magnify[0] != 100 || n.magnify[1] != 100) {
            // The area shown larger about its centre, moved by the offset.
            Placement p;
            p.w = w * n.magnify[0] / 100.0;
            p.h = h * n.magnify[1] / 100.0;
            p.x = x + w / 2.0 - p.w / 2 + n.magOffset[0] * W;
            p.y = y + h / 2.0 - p.h / 2 + n.magOffset[1] * H;
            drawImage(canvas, n.layer, p);
        } else {
            copyIn(canvas, x, y, n.layer);
        }
    }
}

} // namespace

// The \an point of a line that an anchor code puts at the position: start, end or centre, at mid-height.
static int textAnchorFor(int code) { return code == 35 ? 4 : code == 36 ? 6 : 5; }

void Composition::drawNode(Node &n, int64_t t, Image &canvas)
{
    std::lock_guard nl(n.lock);
    int64_t src = 0;
    if (n.hidden || !n.sourceTime(t, src))
        return;
    const int W = canvas.w, H = canvas.h;
    // The node's picture: decoded media, a sub-composition, or a frame source.
    const AVFrame *frame = nullptr;
    const Image *image = nullptr;
    std::unique_lock<std::mutex> sourceHeld;
    if (n.video.isOpen()) {
        frame = n.video.at(src);
    } else if (n.sub) {
        n.sub->render(src, n.subCanvas, nullptr, m_overlayOption);
        image = n.subCanvas.empty() ? nullptr : &n.subCanvas;
    } else if (n.frameSource) {
        sourceHeld = std::unique_lock(n.frameSource->lock);
        image = n.frameSource->pictureAt(src, sourceHeld);
    }
    int sw = image ? image->w : 0, sh = image ? image->h : 0;
    if (frame)
        shownSize(frame, n.video.rotation(), sw, sh);
    if (sw > 0 && sh > 0) {
        double cx = 0, cy = 0, cw = sw, ch = sh;
        if (n.crop[2] > 0 && n.crop[3] > 0) {
            cx = std::clamp(n.crop[0], 0.0, 1.0) * sw;
            cy = std::clamp(n.crop[1], 0.0, 1.0) * sh;
            cw = std::clamp(n.crop[2], 0.0, 1.0) * sw;
            ch = std::clamp(n.crop[3], 0.0, 1.0) * sh;
        }
        double bw, bh;
        if (n.size[0] > 0 && n.size[1] > 0) {
            bw = n.size[0] * W;
            bh = n.size[1] * H;
        } else {
            // Fitted into the canvas (or the node's largest size), keeping the aspect.
            double fw = W, fh = H;
            if (n.maxW > 0 && n.maxH > 0 && (n.maxW != W || n.maxH != H)) {
                fw = std::min<double>(fw, n.maxW);
                fh = std::min<double>(fh, n.maxH);
            }
            const double k = std::min(fw / cw, fh / ch);
            bw = cw * k;
            bh = ch * k;
        }
        const bool placed = n.overlayPlaced && !n.layers.empty() && !n.layers[0].hasPic;
        const OverlayLayer *main = placed ? &n.layers[0] : nullptr;
        if (main && main->w > 0 && main->h > 0) {
            bw = main->w * W;
            bh = main->h * H;
        }
        bw *= n.scale[0] / 100.0;
        bh *= n.scale[1] / 100.0;
        const int iw = std::clamp(int(std::lround(bw)), 1, kMaxDimension);
        const int ih = std::clamp(int(std::lround(bh)), 1, kMaxDimension);
        double x, y;
        if (n.align) {
            x = (n.align & VL_ALIGN_LEFT) ? n.margin[0] * W : (n.align & VL_ALIGN_RIGHT) ? W - iw - n.margin[0] * W : (W - iw) / 2.0;
            y = (n.align & VL_ALIGN_TOP) ? n.margin[1] * H : (n.align & VL_ALIGN_BOTTOM) ? H - ih - n.margin[1] * H : (H - ih) / 2.0;
        } else if (n.size[0] > 0 || n.pos[0] != 0 || n.pos[1] != 0) {
            x = n.pos[0] * W;
            y = n.pos[1] * H;
        } else {
            x = (W - iw) / 2.0;
            y = (H - ih) / 2.0;
        }
        if (main && !n.align) {
            x = main->x * W;
            y = main->y * H;
        }
        // A placed main layer carries the clip's own blur with the keyframe's added: it replaces the node's.
        ColorOps ops = n.ops;
        if (main)
            ops.blur = main->blur;
        bool ok;
        // The area tool uses layer as scratch, so only a plain node keeps its converted picture.
        Node::LayerKey key;
        if (frame && !n.filterItem) {
            key.serial = n.video.serial();
            key.crop[0] = int(cx);
            key.crop[1] = int(cy);
            key.crop[2] = int(cw);
            key.crop[3] = int(ch);
            key.w = iw;
            key.h = ih;
            key.ops = ops;
            key.maskPath = n.maskPath;
        }
        const bool kept = key.serial != 0 && key == n.layerKey && !n.layer.empty();
        if (kept)
            ok = true;
        else if (frame)
            ok = convertTurned(n.sws, frame, n.video.rotation(), n.video.mirror(), int(cx), int(cy), int(cw),
                               int(ch), iw, ih, n.layer, n.unturned);
        else {
            scaleImage(*image, cx, cy, cw, ch, iw, ih, n.layer);
            ok = true;
        }
        if (sourceHeld.owns_lock())
            sourceHeld.unlock();
        if (!ok)
            n.layerKey = Node::LayerKey();
        if (ok) {
            const bool masked = !n.maskPath.empty() || n.secondPicture;
            if (masked && n.mask.empty()) {
                if (n.secondPicture)
                    loadPictureStream(n.secondPicture, n.mask);
                else
                    loadPictureFile(n.maskPath, n.mask);
            }
            // mask_small: the mask lies on the whole canvas and cuts the placed picture where it lands
            // (a split-screen cell); otherwise it is stretched over the node's own picture.
            const bool canvasMask = masked && n.maskSmall && !n.mask.empty();
            if (!kept) {
                if (masked && !canvasMask && !n.mask.empty())
                    multiplyMask(n.layer, n.mask);
                applyColorOps(n.layer, ops, n.scratch);
                n.layerKey = key; // serial 0 when this picture is not to be kept
            }
            Placement p;
            p.x = std::round(x);
            p.y = std::round(y);
            p.w = iw;
            p.h = ih;
            p.angle = n.rotation;
            p.mirror = n.mirror;
            p.opacity = n.opacity;
            p.blend = n.blend;
            if (main) {
                p.angle = main->angle;
                p.opacity = main->opacity;
            }
            const bool overlayMasked = main && !n.overlayMask.empty();
            if (main && n.overlayHidden) {
                // hidden by the hook for this frame
            } else if (overlayMasked) {
                n.maskedLayer.resize(W, H);
                std::fill(n.maskedLayer.px.begin(), n.maskedLayer.px.end(), 0);
                drawImage(n.maskedLayer, n.layer, p);
                layMasked(canvas, n.maskedLayer, n.overlayMask, n.maskPlace);
            } else if (canvasMask) {
                n.maskedLayer.resize(W, H);
                std::fill(n.maskedLayer.px.begin(), n.maskedLayer.px.end(), 0);
                drawImage(n.maskedLayer, n.layer, p);
                static const double whole[4] = {0.0, 0.0, 1.0, 1.0};
                layMasked(canvas, n.maskedLayer, n.mask, whole);
            } else {
                drawImage(canvas, n.layer, p);
            }
        }
    }
    if (sourceHeld.owns_lock())
        sourceHeld.unlock();
    if (n.filterItem)
        applyArea(n, canvas);
    // Overlay pictures set by the render hook: the main layer, then the sub-layers. The mask lies
    // on the canvas, so a masked overlay is drawn alone first, cut, then laid on the canvas.
    const bool pictureMasked = !n.overlayMask.empty() && std::any_of(n.layers.begin(), n.layers.end(), [](const OverlayLayer &l) {
        return l.hasPic && !l.pic.empty();
    });
    if (pictureMasked) {
        n.maskedLayer.resize(W, H);
        std::fill(n.maskedLayer.px.begin(), n.maskedLayer.px.end(), 0);
    }
    Image &overlayTarget = pictureMasked ? n.maskedLayer : canvas;
    for (size_t i = 0; i < n.layers.size(); ++i) {
        OverlayLayer &l = n.layers[i];
        if (!l.hasPic || l.pic.empty() || (i == 0 && n.overlayHidden))
            continue;
        ColorOps o;
        o.saturation = vlColourPercentToLevel(l.saturation);
        o.contrast = vlColourPercentToLevel(l.contrast);
        o.hue = l.hue;
        o.blur = l.blur;
        const double bw = l.w > 0 ? l.w * W : l.pic.w, bh = l.h > 0 ? l.h * H : l.pic.h;
        const int iw = std::clamp(int(std::lround(bw)), 1, kMaxDimension);
        const int ih = std::clamp(int(std::lround(bh)), 1, kMaxDimension);
        scaleImage(l.pic, 0, 0, l.pic.w, l.pic.h, iw, ih, n.subCanvas);
        applyColorOps(n.subCanvas, o, n.scratch);
        Placement p;
        p.x = std::round(l.x * W);
        p.y = std::round(l.y * H);
        p.w = iw;
        p.h = ih;
        p.angle = l.angle;
        p.opacity = l.opacity;
        drawImage(overlayTarget, n.subCanvas, p);
    }
    if (pictureMasked)
        layMasked(canvas, n.maskedLayer, n.overlayMask, n.maskPlace);
    if (n.isText && !n.text.text.empty()) {
        if (!n.textRenderer)
            n.textRenderer = std::make_unique<TextRenderer>();
        // A plain text hangs from the point its type names, like the overlay text: the line's start
        // (35), end (36) or centre (any other code), at mid-height. Scripts (1) keep their own frame.
        n.text.anchor = n.text.type == 1 ? 7 : textAnchorFor(n.text.type);
        // Tag times of an effect's text count from the effect's start, else from the window's.
        n.textTime = t - (n.text.hasEffectStart ? n.text.effectStart : n.winStart);
        n.textRenderer->draw(canvas, n.text, n.textTime, n.textBox);
        n.textMeasured = n.textBox[2] > 0 && n.textBox[3] > 0;
        n.textBoxProps = n.text;
    }
    if (!n.ovlText.empty() && !n.overlayHidden) {
        if (!n.textRenderer)
            n.textRenderer = std::make_unique<TextRenderer>();
        TextProps tp = n.text;
        tp.text = n.ovlText;
        tp.opacity = n.ovlTextOpacity;
        tp.angle = int(std::lround(n.ovlTextAngle));
        tp.scaleX = n.ovlTextScale[0];
        tp.scaleY = n.ovlTextScale[1];
        tp.x = n.ovlTextPos[0];
        tp.y = n.ovlTextPos[1];
        tp.align = 0;
        // The line's start (35), end (36) or centre (any other code) sits at the point, at mid-height
        // like the effect scripts' anchors, so a title that turns into a script does not move.
        tp.anchor = textAnchorFor(n.ovlAnchor);
        // The overlay's scale counts against its own script frame, whatever the node's text had.
        tp.scriptW = n.ovlScriptSize[0];
        tp.scriptH = n.ovlScriptSize[1];
        // A motion's generated script: its positions are in its own frame, not the canvas's.
        if (n.ovlAnchor == 1)
            tp.type = 1;
        double box[4];
        if (n.overlayTextMask.empty()) {
            n.textRenderer->draw(canvas, tp, t - n.winStart, box);
        } else {
            n.maskedLayer.resize(W, H);
            std::fill(n.maskedLayer.px.begin(), n.maskedLayer.px.end(), 0);
            n.textRenderer->draw(n.maskedLayer, tp, t - n.winStart, box);
            layMasked(canvas, n.maskedLayer, n.overlayTextMask, n.textMaskPlace);
        }
    }
}

vl_handle createCompositionPlayer(int mode)
{
    switch (mode) {
    case VL_PLAYER_TIMELINE_PREVIEW:
    case VL_PLAYER_SPLIT_PREVIEW:
    case VL_PLAYER_VIDEO_COMPOSITION:
    case VL_PLAYER_AUDIO_COMPOSITION:
    case VL_PLAYER_SEQUENCE:
    case VL_PLAYER_ELEMENT_ANIMATION:
        return Registry::instance().add(std::make_shared<Composition>(mode));
    default:
        return nullptr;
    }
}

std::shared_ptr<Composition> compositionOf(vl_handle h)
{
    return std::dynamic_pointer_cast<Composition>(Registry::instance().get(h, VL_KIND_PLAYER));
}

} // namespace vl

using namespace vl;

namespace {

std::shared_ptr<Node> nodeOf(vl_handle h) { return Registry::instance().get<Node>(h, VL_KIND_NODE); }

// A node handle addresses itself; a composition handle its selected node of that kind.
std::shared_ptr<Node> target(vl_handle h, bool audio)
{
    if (auto n = nodeOf(h))
        return n->audio == audio ? n : nullptr;
    if (auto c = compositionOf(h)) {
        std::lock_guard lk(c->structure);
        return (audio ? c->selectedAudio : c->selectedVideo).lock();
    }
    return nullptr;
}

std::shared_ptr<Source> sourceOf(vl_handle h) { return Registry::instance().get<Source>(h, VL_KIND_SOURCE); }

std::shared_ptr<Stream> streamOf(vl_handle h) { return Registry::instance().get<Stream>(h, VL_KIND_STREAM); }

template <class F>
void withVideo(vl_handle h, F f)
{
    if (auto n = target(h, false)) {
        std::lock_guard lk(n->lock);
        f(*n);
    }
}

template <class F>
void withAudio(vl_handle h, F f)
{
    if (auto n = target(h, true)) {
        std::lock_guard lk(n->lock);
        f(*n);
    }
}

template <class F>
void withText(vl_handle h, F f)
{
    withVideo(h, [&](Node &n) {
        f(n.text);
        n.isText = !n.text.text.empty();
    });
}

template <class F>
void withOverlay(vl_handle h, F f)
{
    if (auto n = nodeOf(h)) {
        std::lock_guard lk(n->lock);
        f(*n);
    }
}

template <class F>
void withSource(vl_handle h, F f)
{
    if (auto s = sourceOf(h)) {
        std::lock_guard lk(s->lock);
        f(*s);
    }
}

void storeValues(vl_handle comp, int entry, std::initializer_list<double> values)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        c->mainPlay[entry].assign(values.begin(), values.end());
    }
}

void storeText(vl_handle comp, int entry, const char *text)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        if (text)
            c->mainPlayText[entry] = text;
        else
            c->mainPlayText.erase(entry);
    }
}

std::vector<SpeedSeg> makeSpeed(const int64_t *times, const int32_t *nums, int scale, int count)
{
    std::vector<SpeedSeg> map;
    if (!times || !nums || count <= 0 || scale <= 0)
        return map;
    count = std::min(count, kMaxSpeedSegments);
    for (int i = 0; i < count; ++i)
        map.push_back({std::max<int64_t>(0, times[i]), std::clamp(double(nums[i]) / scale, 0.0, 100.0)});
    std::stable_sort(map.begin(), map.end(), [](const SpeedSeg &a, const SpeedSeg &b) { return a.t < b.t; });
    return map;
}

} // namespace

extern "C" {

// ---- structure ----

VL_API void vlCompSetVideoNodeCount(vl_handle comp, int count)
{
    if (auto c = compositionOf(comp))
        c->setCount(false, count);
}

VL_API void vlCompSetAudioNodeCount(vl_handle comp, int count)
{
    if (auto c = compositionOf(comp))
        c->setCount(true, count);
}

VL_API vl_handle vlCompVideoNode(vl_handle comp, int index)
{
    auto c = compositionOf(comp);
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
    if (!c || index < 0 || index >= kMaxNodes)
        return;
    std::lock_guard lk(c->structure);
    if (int(c->audioNodes.size()) <= index)
        c->setCount(true, index + 1);
}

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
    c->selectedVideo = n && !n->audio && n->owner == c.get() ? n : nullptr;
}

VL_API void vlCompSelectAudioNode(vl_handle comp, vl_handle node)
{
    auto c = compositionOf(comp);
    auto n = nodeOf(node);
    if (!c)
        return;
    std::lock_guard lk(c->structure);
    c->selectedAudio = n && n->audio && n->owner == c.get() ? n : nullptr;
}

VL_API void vlNodeBindUser(vl_handle nodeOrComp, void *user)
{
    if (auto n = target(nodeOrComp, false))
        n->user = user;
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
    auto v = video ? sourceOf(video) : nullptr;
    auto a = audio ? sourceOf(audio) : nullptr;
    std::lock_guard lk(c->structure);
    c->background = v && v->sourceKind == VL_SOURCE_VIDEO ? v : nullptr;
    c->silence = a && a->sourceKind == VL_SOURCE_AUDIO ? a : nullptr;
    if (c->silence) {
        std::lock_guard sl(c->silence->lock);
        c->soundRate = std::clamp(c->silence->rate, 8000, 192000);
        c->soundChannels = std::clamp(c->silence->channels, 1, 8);
    }
    return (!video || c->background) && (!audio || c->silence) ? 1 : 0;
}

VL_API void vlCompSetFrameRate(vl_handle comp, int num, int den)
{
    if (auto c = compositionOf(comp)) {
        if (num <= 0 || den <= 0)
            return;
        std::lock_guard lk(c->structure);
        c->rateNum = num;
        c->rateDen = den;
    }
}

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

VL_API void vlCompSetCanvas(vl_handle comp, int width, int height)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        c->canvas[0] = std::clamp(width, 0, kMaxDimension);
        c->canvas[1] = std::clamp(height, 0, kMaxDimension);
    }
}

VL_API void vlCompSetSoundFormat(vl_handle comp, int rate, int channels)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        c->soundRate = std::clamp(rate, 8000, 192000);
        c->soundChannels = std::clamp(channels, 1, 8);
    }
}

namespace {

// The canvas into straight-alpha rows: opaque rows are copied whole.
void unpremultiply(const Image &img, uint8_t *out, int stride)
{
    forBands(0, img.h, img.w, [&](int ya, int yb) {
        const int n = img.w;
        for (int y = ya; y < yb; ++y) {
            const uint8_t *s = img.row(y);
            uint8_t *d = out + size_t(y) * stride;
            int all = 255;
            for (int x = 0; x < n; ++x)
                all &= s[x * 4 + 3];
            if (all == 255) {
                std::memcpy(d, s, size_t(n) * 4);
                continue;
            }
            for (int x = 0; x < n * 4; x += 4) {
                const int a = s[x + 3];
                if (a == 255 || a == 0) {
                    std::memcpy(d + x, s + x, 4);
                } else {
                    for (int k = 0; k < 3; ++k)
                        d[x + k] = uint8_t(std::min(255, (s[x + k] * 255 + a / 2) / a));
                    d[x + 3] = uint8_t(a);
                }
            }
        }
    });
}

// Pictures of one size come from a pool: a fresh 1080p buffer every frame costs its page faults, more
// than the drawing of a small overlay. The few sizes used last keep a pool; a dropped pool goes once
// its last picture is released.
AVBufferRef *pooledPicture(int size)
{
    struct Pools {
        std::mutex lock;
        std::vector<std::pair<int, AVBufferPool *>> recent; // most recently used last
        ~Pools()
        {
            for (auto &entry : recent)
                av_buffer_pool_uninit(&entry.second);
        }
    };
    static Pools pools;
    constexpr size_t kKept = 3;
    std::lock_guard lk(pools.lock);
    auto &v = pools.recent;
    auto it = std::find_if(v.begin(), v.end(), [size](const auto &e) { return e.first == size; });
    std::pair<int, AVBufferPool *> entry{size, nullptr};
    if (it != v.end()) {
        entry = *it;
        v.erase(it);
    } else {
        entry.second = av_buffer_pool_init(size_t(size), nullptr);
        if (!entry.second)
            return nullptr;
        if (v.size() >= kKept) {
            av_buffer_pool_uninit(&v.front().second);
            v.erase(v.begin());
        }
    }
    v.push_back(entry);
    return av_buffer_pool_get(entry.second);
}

} // namespace

VL_API vl_handle vlCompRenderFrame(vl_handle comp, int64_t t_us)
{
    auto c = compositionOf(comp);
    if (!c)
        return nullptr;
    // The canvas is reused frame after frame by the thread that renders; a render started from inside
    // another (a hook drawing a second composition) draws into a canvas of its own.
    thread_local Image canvas;
    thread_local bool canvasBusy = false;
    Image own;
    const bool reuse = !canvasBusy;
    Image &img = reuse ? canvas : own;
    canvasBusy = true;
    img.w = img.h = 0; // a render that draws nothing (a composition inside itself) leaves it empty
    c->render(t_us, img);
    if (reuse)
        canvasBusy = false;
    AVFrame *f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->width = img.w;
    f->height = img.h;
    f->format = AV_PIX_FMT_BGRA;
    const int stride = img.w * 4;
    f->buf[0] = img.w > 0 && img.h > 0 ? pooledPicture(stride * img.h) : nullptr;
    if (!f->buf[0]) {
        av_frame_free(&f);
        return nullptr;
    }
    f->data[0] = f->buf[0]->data;
    f->linesize[0] = stride;
    // Straight alpha for callers (the canvas is opaque under the background, so mostly a copy).
    unpremultiply(img, f->data[0], f->linesize[0]);
    auto frame = std::make_shared<Frame>();
    frame->adoptPicture(f, VL_PIX_RGB32);
    frame->time = t_us;
    frame->duration = c->rateNum > 0 ? int64_t(c->rateDen) * 1000000 / c->rateNum : 0;
    return Registry::instance().add(frame);
}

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
    c->render(t_us, img);
    unpremultiply(img, static_cast<uint8_t *>(bgra), stride);
    return 1;
}

VL_API vl_handle vlCompRenderSound(vl_handle comp, int64_t t_us, int count)
{
    auto c = compositionOf(comp);
    if (!c || count <= 0 || count > 10 * 192000)
        return nullptr;
    int rate, channels;
    {
        std::lock_guard lk(c->structure);
        rate = c->soundRate;
        channels = c->soundChannels;
    }
    std::vector<uint8_t> bytes(size_t(count) * channels * sizeof(float));
    c->mix(t_us, count, reinterpret_cast<float *>(bytes.data()), channels);
    auto frame = std::make_shared<Frame>();
    frame->adoptSamples(std::move(bytes), VL_SAMPLE_FLOAT, channels, rate, count);
    frame->time = t_us;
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
        n.srcStart = std::max<int64_t>(0, start);
        n.srcLength = std::max<int64_t>(0, length);
    });
}

VL_API void vlNodeSetLoop(vl_handle h, int mode, int) { withVideo(h, [&](Node &n) { n.loop = mode == 2; }); }

VL_API void vlNodeSetSpeedMap(vl_handle h, const int64_t *times, const int32_t *nums, int scale, int count)
{
    auto map = makeSpeed(times, nums, scale, count);
    withVideo(h, [&](Node &n) { n.speed = map; });
}

static int bindVideoStream(vl_handle h, std::shared_ptr<Stream> s, bool reverse)
{
    int ok = 0;
    withVideo(h, [&](Node &n) {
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
    if (stream && !s)
        return 0;
    return bindVideoStream(h, s, false);
}

VL_API int vlNodeSetImageFile(vl_handle h, const char *utf8Path)
{
    if (!utf8Path || !*utf8Path)
        return bindVideoStream(h, nullptr, false);
    auto s = FileStream::open(utf8Path, false);
    return s ? bindVideoStream(h, s, false) : 0;
}

VL_API int vlNodeSetReverseSource(vl_handle h, vl_handle stream, int, int)
{
    auto s = streamOf(stream);
    return s ? bindVideoStream(h, s, true) : 0;
}

VL_API int vlNodeSetComposition(vl_handle h, vl_handle comp)
{
    auto c = compositionOf(comp);
    if (!c)
        return 0;
    int ok = 0;
    auto attach = [&](Node &n) {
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
        std::lock_guard lk(n->lock);
        attach(*n);
    } else if (auto owner = compositionOf(h)) {
        // On a composition itself (a split preview's overlay): its selected node, else node 0.
        auto n = target(h, false);
        if (!n) {
            if (owner->nodeAt(false, 0) == nullptr)
                owner->setCount(false, 1);
            n = owner->nodeAt(false, 0);
        }
        std::lock_guard lk(n->lock);
        attach(*n);
    }
    return ok;
}

VL_API int vlNodeSetFrameSource(vl_handle h, vl_handle source)
{
    auto s = sourceOf(source);
    if (source && (!s || s->sourceKind != VL_SOURCE_VIDEO))
        return 0;
    int ok = 0;
    withVideo(h, [&](Node &n) {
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
VL_API void vlNodeSetRotation(vl_handle h, double d) { withVideo(h, [&](Node &n) { n.rotation = std::fmod(d, 360.0); }); }
VL_API void vlNodeSetMirror(vl_handle h, int m) { withVideo(h, [&](Node &n) { n.mirror = m & 3; }); }
VL_API void vlNodeSetOpacity(vl_handle h, int a) { withVideo(h, [&](Node &n) { n.opacity = std::clamp(a, 0, 255); }); }
VL_API void vlNodeSetBlendMode(vl_handle h, int m) { withVideo(h, [&](Node &n) { n.blend = m >= 0 && m <= 7 ? m : 0; }); }

VL_API int vlNodeSetMaskFile(vl_handle h, const char *utf8Path)
{
    int ok = 0;
    withVideo(h, [&](Node &n) {
        n.maskPath = utf8Path ? utf8Path : "";
        n.secondPicture.reset(); // one slot: the later of the path and the picture handle holds
        n.mask = Image();
        n.layerKey = Node::LayerKey(); // the same path may now hold another picture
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
    auto s = info ? streamOf(info) : nullptr;
    withVideo(h, [&](Node &n) {
        if (!s && !n.secondPicture)
            return; // clearing a slot that holds a path leaves the path
        // The picture is the second picture of the path form: its grey level cuts the node.
        n.secondPicture = s;
        n.maskPath.clear();
        n.mask = Image();
        n.layerKey = Node::LayerKey();
        if (s && !loadPictureStream(s, n.mask))
            n.secondPicture.reset();
    });
}

// ---- colour ----

VL_API void vlNodeSetBrightness(vl_handle h, int v)
{
    withVideo(h, [&](Node &n) {
        ColorOps &o = n.colourOps();
        o.invertY = v == VL_INVERT_MARKER;
        o.brightness = o.invertY ? 0 : std::clamp(v, -255, 255);
    });
}
VL_API void vlNodeSetContrast(vl_handle h, int v) { withVideo(h, [&](Node &n) { n.colourOps().contrast = std::clamp(v, -255, 255); }); }
VL_API void vlNodeSetSaturation(vl_handle h, int v) { withVideo(h, [&](Node &n) { n.colourOps().saturation = std::clamp(v, -255, 255); }); }
VL_API void vlNodeSetHue(vl_handle h, int v) { withVideo(h, [&](Node &n) { n.colourOps().hue = v % 360; }); }
VL_API void vlNodeSetBrightnessFactor(vl_handle h, int v) { withVideo(h, [&](Node &n) { n.ops.factor = std::clamp(v, 0, 1000); }); }

VL_API void vlNodeSetColorBalance(vl_handle h, int u, int v)
{
    withVideo(h, [&](Node &n) {
        ColorOps &o = n.colourOps();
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
        n.filterItem = true;
        n.stage = 0;
    });
}

VL_API void vlFilterSelectStage(vl_handle h, int stage)
{
    withVideo(h, [&](Node &n) {
        n.filterItem = true;
        n.stage = stage >= 1 && stage <= 3 ? stage : 0;
    });
}

VL_API void vlFilterSetMosaic(vl_handle h, double size) { withVideo(h, [&](Node &n) { n.mosaic = std::isfinite(size) ? std::clamp(size, 0.0, 1.0) : 0.0; }); }

VL_API void vlFilterSetEffect(vl_handle h, const char *, const void *data, int size)
{
    Image img;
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

// ---- text ----

VL_API void vlTextSetText(vl_handle h, const char *utf8, const char *)
{
    withText(h, [&](TextProps &t) { t.text = utf8 ? utf8 : ""; });
}

VL_API void vlTextSetType(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.type = v; }); }

VL_API void vlTextSetScriptSize(vl_handle h, int w, int ht)
{
    withText(h, [&](TextProps &t) {
        t.scriptW = std::clamp(w, 0, 65536);
        t.scriptH = std::clamp(ht, 0, 65536);
    });
}

VL_API int vlTextSetFontFamily(vl_handle h, const char *family)
{
    int ok = 0;
    withText(h, [&](TextProps &t) {
        t.family = family && *family ? family : "DejaVu Sans";
        ok = 1;
    });
    return ok;
}

VL_API int vlTextSetFontFile(vl_handle h, const char *path)
{
    int ok = 0;
    withText(h, [&](TextProps &t) {
        t.fontFile = path ? path : "";
        ok = 1;
    });
    return ok;
}

VL_API void vlTextSetSize(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.size = std::clamp(v, 1, 2000); }); }
VL_API void vlTextSetBold(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.bold = v != 0; }); }
VL_API void vlTextSetItalic(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.italic = v != 0; }); }
VL_API void vlTextSetUnderline(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.underline = v != 0; }); }
VL_API void vlTextSetStrikeout(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.strikeout = v != 0; }); }
VL_API void vlTextSetColor(vl_handle h, uint32_t c) { withText(h, [&](TextProps &t) { t.color = c; }); }
VL_API void vlTextSetOutlineColor(vl_handle h, uint32_t c) { withText(h, [&](TextProps &t) { t.outlineColor = c; }); }
VL_API void vlTextSetShadowColor(vl_handle h, uint32_t c) { withText(h, [&](TextProps &t) { t.shadowColor = c; }); }
VL_API void vlTextSetOpacity(vl_handle h, int a) { withText(h, [&](TextProps &t) { t.opacity = std::clamp(a, 0, 255); }); }
VL_API void vlTextSetOutline(vl_handle h, double v) { withText(h, [&](TextProps &t) { t.outline = std::clamp(v, 0.0, 100.0); }); }
VL_API void vlTextSetShadowOffset(vl_handle h, double v) { withText(h, [&](TextProps &t) { t.shadowOffset = std::clamp(v, -100.0, 100.0); }); }
VL_API void vlTextSetShadowAngle(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.shadowAngle = v; }); }
VL_API void vlTextSetShadowBlur(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.shadowBlur = std::clamp(v / 5.0, 0.0, 50.0); }); }
VL_API void vlTextSetOutlineBlur(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.outlineBlur = std::clamp(v / 5.0, 0.0, 50.0); }); }
VL_API void vlTextSetSpacing(vl_handle h, double v) { withText(h, [&](TextProps &t) { t.spacing = std::clamp(v, -100.0, 500.0); }); }
VL_API void vlTextSetLineSpacing(vl_handle h, double v) { withText(h, [&](TextProps &t) { t.lineSpacing = std::clamp(v, -100.0, 500.0); }); }

VL_API void vlTextSetScale(vl_handle h, int sx, int sy)
{
    withText(h, [&](TextProps &t) {
        t.scaleX = std::clamp(sx, 1, 10000);
        t.scaleY = std::clamp(sy, 1, 10000);
    });
}

VL_API void vlTextSetAngle(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.angle = v % 360; }); }

VL_API void vlTextSetPosition(vl_handle h, double x, double y)
{
    withText(h, [&](TextProps &t) {
        t.x = x;
        t.y = y;
    });
}

VL_API void vlTextSetAlign(vl_handle h, int an) { withText(h, [&](TextProps &t) { t.align = an >= 1 && an <= 9 ? an : 0; }); }
VL_API void vlTextSetMarginH(vl_handle h, double m) { withText(h, [&](TextProps &t) { t.marginH = m; }); }
VL_API void vlTextSetMarginV(vl_handle h, double m) { withText(h, [&](TextProps &t) { t.marginV = m; }); }
VL_API void vlTextSetTopmost(vl_handle h, int v) { withText(h, [&](TextProps &t) { t.topmost = v; }); }
VL_API void vlTextSetEffectStart(vl_handle h, int, int64_t start)
{
    withText(h, [&](TextProps &t) {
        t.effectStart = start;
        t.hasEffectStart = true;
    });
}

// Measures the node's text as now set (the node locked). A free-standing line is laid out in a frame
// three canvases wide and high with the canvas in its middle, so a text at or over the canvas edge
// (the client measures at the corner) is measured whole; aligned texts and scripts keep the canvas.
static void measureText(Node &n, const TextProps &p, int W, int H)
{
    if (!n.textRenderer)
        n.textRenderer = std::make_unique<TextRenderer>();
    double b[4] = {0, 0, 0, 0};
    bool ok;
    if (p.type != 1 && p.align == 0) {
        TextProps wide = p;
        wide.x = (p.x * W + W) / (3.0 * W);
        wide.y = (p.y * H + H) / (3.0 * H);
        // The script frame grows with the canvas, so the text keeps its size in the wider frame.
        wide.scriptW = 3 * p.scriptW;
        wide.scriptH = 3 * p.scriptH;
        ok = n.textRenderer->measure(wide, 3 * W, 3 * H, n.textTime, b);
        b[0] -= W;
        b[1] -= H;
    } else {
        ok = n.textRenderer->measure(p, W, H, n.textTime, b);
    }
    std::copy(b, b + 4, n.textBox);
    n.textMeasured = ok && b[2] > 0 && b[3] > 0;
    n.textBoxProps = p;
}

static bool renderedBox(vl_handle h, double box[4])
{
    bool measured = false;
    auto n = target(h, false);
    if (!n)
        return false;
    // The owner's canvas size turns pixels into fractions.
    int W, H;
    n->owner->canvasSize(W, H);
    std::lock_guard lk(n->lock);
    // A text set since it was last drawn is laid out now: whoever sets a text and asks for its box
    // gets the box of that text, not of the one the last frame showed.
    if (n->isText && !n->text.text.empty() && W > 0 && H > 0) {
        TextProps p = n->text;
        p.anchor = p.type == 1 ? 7 : textAnchorFor(p.type);
        if (!n->textMeasured || !sameTextLayout(p, n->textBoxProps))
            measureText(*n, p, W, H);
    }
    if (n->textMeasured) {
        box[0] = n->textBox[0] / W;
        box[1] = n->textBox[1] / H;
        box[2] = n->textBox[2] / W;
        box[3] = n->textBox[3] / H;
        measured = true;
    }
    return measured;
}

VL_API int vlTextRenderedCorners(vl_handle h, double *xs, double *ys)
{
    double b[4] = {0, 0, 0, 0};
    const bool ok = renderedBox(h, b);
    if (xs) {
        xs[0] = b[0];
        xs[1] = b[0] + b[2];
        xs[2] = b[0];
    }
    if (ys) {
        ys[0] = b[1];
        ys[1] = b[1];
        ys[2] = b[1] + b[3];
    }
    return ok ? 1 : 0;
}

VL_API void vlTextRenderedBox(vl_handle h, double *x, double *y, double *w, double *hh)
{
    double b[4] = {0, 0, 0, 0};
    renderedBox(h, b);
    if (x)
        *x = b[0];
    if (y)
        *y = b[1];
    if (w)
        *w = b[2];
    if (hh)
        *hh = b[3];
}

// ---- overlay items ----

VL_API void vlOverlaySetVisibleOrSelect(vl_handle item, int value)
{
    withOverlay(item, [&](Node &n) {
        if (n.selectCalls++ == 0) {
            n.overlayHidden = value == 0;
        } else {
            n.selectedLayer = std::clamp(value, 0, 64);
        }
    });
}

VL_API void vlOverlaySetPicture(vl_handle item, const char *, const void *data, int size)
{
    withOverlay(item, [&](Node &n) {
        OverlayLayer &l = n.selected();
        l.hasPic = loadPictureBytes(data, size, l.pic);
    });
}

VL_API void vlOverlaySetOpacity(vl_handle item, int a) { withOverlay(item, [&](Node &n) { n.selected().opacity = std::clamp(a, 0, 255); }); }

VL_API void vlOverlaySetPosition(vl_handle item, double x, double y)
{
    withOverlay(item, [&](Node &n) {
        if (n.selectedLayer == 0)
            n.overlayPlaced = true;
        n.selected().x = x;
        n.selected().y = y;
    });
}

VL_API void vlOverlaySetSize(vl_handle item, double w, double h)
{
    withOverlay(item, [&](Node &n) {
        n.selected().w = std::clamp(w, 0.0, 64.0);
        n.selected().h = std::clamp(h, 0.0, 64.0);
    });
}

VL_API void vlOverlaySetAngle(vl_handle item, double d) { withOverlay(item, [&](Node &n) { n.selected().angle = d; }); }
VL_API void vlOverlaySetBlur(vl_handle item, double b) { withOverlay(item, [&](Node &n) { n.selected().blur = std::clamp(b, 0.0, 400.0); }); }
VL_API void vlOverlaySetSaturation(vl_handle item, int v) { withOverlay(item, [&](Node &n) { n.selected().saturation = v; }); }
VL_API void vlOverlaySetContrast(vl_handle item, int v) { withOverlay(item, [&](Node &n) { n.selected().contrast = v; }); }
VL_API void vlOverlaySetHue(vl_handle item, int v) { withOverlay(item, [&](Node &n) { n.selected().hue = v % 360; }); }
VL_API void vlOverlaySetValue24(vl_handle item, int v) { withOverlay(item, [&](Node &n) { n.selected().value24 = v; }); }

VL_API void vlOverlaySetValues40(vl_handle item, double a, double b)
{
    withOverlay(item, [&](Node &n) {
        n.selected().values40[0] = a;
        n.selected().values40[1] = b;
    });
}

VL_API void vlOverlaySetValues56(vl_handle item, int a, int b)
{
    withOverlay(item, [&](Node &n) {
        n.selected().values56[0] = a;
        n.selected().values56[1] = b;
    });
}

VL_API void vlOverlaySetMask(vl_handle item, vl_handle mask)
{
    Image m;
    const bool ok = mask && maskFromFrame(mask, m);
    withOverlay(item, [&](Node &n) { n.overlayMask = ok ? std::move(m) : Image(); });
}

VL_API void vlOverlaySetTextMask(vl_handle item, vl_handle mask)
{
    Image m;
    const bool ok = mask && maskFromFrame(mask, m);
    withOverlay(item, [&](Node &n) { n.overlayTextMask = ok ? std::move(m) : Image(); });
}

VL_API void vlOverlaySetMaskPlacement(vl_handle item, int text, int scale, double a, double b)
{
    withOverlay(item, [&](Node &n) {
        double *place = text ? n.textMaskPlace : n.maskPlace;
        place[scale ? 2 : 0] = a;
        place[scale ? 3 : 1] = b;
    });
}

VL_API void vlOverlaySetText(vl_handle item, const char *text) { withOverlay(item, [&](Node &n) { n.ovlText = text ? text : ""; }); }
VL_API void vlOverlaySetTextAnchor(vl_handle item, int a) { withOverlay(item, [&](Node &n) { n.ovlAnchor = a; }); }
VL_API void vlOverlaySetTextOpacity(vl_handle item, int a) { withOverlay(item, [&](Node &n) { n.ovlTextOpacity = std::clamp(a, 0, 255); }); }
VL_API void vlOverlaySetTextAngle(vl_handle item, double d) { withOverlay(item, [&](Node &n) { n.ovlTextAngle = d; }); }

VL_API void vlOverlaySetTextScale(vl_handle item, int w, int h)
{
    withOverlay(item, [&](Node &n) {
        n.ovlTextScale[0] = std::clamp(w, 1, 10000);
        n.ovlTextScale[1] = std::clamp(h, 1, 10000);
    });
}

VL_API void vlOverlaySetTextPosition(vl_handle item, double x, double y)
{
    withOverlay(item, [&](Node &n) {
        n.ovlTextPos[0] = x;
        n.ovlTextPos[1] = y;
    });
}

VL_API void vlOverlaySetTextScriptSize(vl_handle item, int w, int h)
{
    withOverlay(item, [&](Node &n) {
        n.ovlScriptSize[0] = std::clamp(w, 0, 65536);
        n.ovlScriptSize[1] = std::clamp(h, 0, 65536);
    });
}

// ---- audio nodes ----

VL_API void vlAudioSetWindow(vl_handle h, int64_t start, int64_t length)
{
    withAudio(h, [&](Node &n) {
        n.winStart = start;
        n.winLength = length;
    });
}

VL_API void vlAudioSetSourceWindow(vl_handle h, int64_t start, int64_t length)
{
    withAudio(h, [&](Node &n) {
        n.srcStart = std::max<int64_t>(0, start);
        n.srcLength = std::max<int64_t>(0, length);
    });
}

VL_API void vlAudioSetLoop(vl_handle h, int mode, int) { withAudio(h, [&](Node &n) { n.loop = mode == 2; }); }

VL_API void vlAudioSetSpeedMap(vl_handle h, const int64_t *times, const int32_t *, const int32_t *nums, int scale,
                               int count)
{
    auto map = makeSpeed(times, nums, scale, count);
    withAudio(h, [&](Node &n) { n.speed = map; });
}

VL_API void vlAudioSetMuted(vl_handle h, int muted) { withAudio(h, [&](Node &n) { n.muted = muted != 0; }); }

VL_API int vlAudioSetComposition(vl_handle h, vl_handle comp)
{
    auto c = compositionOf(comp);
    auto n = target(h, true);
    if (!c || !n || n->owner == c.get())
        return 0;
    std::lock_guard lk(n->lock);
    n->sound.close();
    n->stream.reset();
    n->sub = c;
    return 1;
}

static int bindSound(vl_handle h, std::shared_ptr<Stream> s, bool reverse = false)
{
    auto n = target(h, true);
    if (!n)
        return 0;
    int rate, channels;
    {
        std::lock_guard lk(n->owner->structure);
        rate = n->owner->soundRate;
        channels = n->owner->soundChannels;
    }
    std::lock_guard lk(n->lock);
    n->sub.reset();
    n->stream = s;
    n->soundRate = rate;
    n->soundChannels = channels;
    n->sound.close();
    n->eqState.clear();
    n->reverse = reverse;
    return !s || n->sound.open(s, rate, channels) ? 1 : 0;
}

VL_API int vlAudioSetSource(vl_handle h, vl_handle stream)
{
    auto s = stream ? streamOf(stream) : nullptr;
    if (stream && !s) {
        // The path form some callers use.
        return vlAudioSetSoundFile(h, reinterpret_cast<const char *>(stream));
    }
    return bindSound(h, s);
}

VL_API int vlAudioSetReverseSource(vl_handle h, vl_handle stream, int, int)
{
    auto s = streamOf(stream);
    return s ? bindSound(h, s, true) : 0;
}

VL_API int vlAudioSetSoundFile(vl_handle h, const char *utf8Path)
{
    if (!utf8Path || !*utf8Path)
        return bindSound(h, nullptr);
    auto s = FileStream::open(utf8Path, false);
    return s ? bindSound(h, s) : 0;
}

VL_API void vlAudioSetRate(vl_handle h, int p) { withAudio(h, [&](Node &n) { n.rate = std::clamp(p, 1, 1600); }); }

VL_API void vlAudioSetEqualizer(vl_handle h, const double *hz, const double *db, int count)
{
    std::vector<std::pair<double, double>> bands;
    if (hz && db)
        for (int i = 0; i < std::min(count, 64); ++i)
            bands.emplace_back(hz[i], std::clamp(db[i], -40.0, 40.0));
    withAudio(h, [&](Node &n) {
        n.eq = bands;
        n.eqState.clear();
    });
}

VL_API void vlAudioPrepareEnvelope(vl_handle h, int v) { withAudio(h, [&](Node &n) { n.envelopePrep = v; }); }

VL_API void vlAudioSetEnvelope(vl_handle h, const int64_t *times, const int *levels, int count)
{
    std::vector<std::pair<int64_t, int>> env;
    if (times && levels)
        for (int i = 0; i < std::min(count, 256); ++i)
            env.emplace_back(times[i], std::clamp(levels[i], 0, 1000));
    std::stable_sort(env.begin(), env.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    withAudio(h, [&](Node &n) { n.envelope = env; });
}

VL_API void vlAudioSetVolume(vl_handle h, int p) { withAudio(h, [&](Node &n) { n.volume = std::clamp(p, 0, 1000); }); }
VL_API void vlAudioSetWeight(vl_handle h, int p) { withAudio(h, [&](Node &n) { n.weight = std::clamp(p, 0, 1000); }); }

VL_API void vlAudioSetDenoise(vl_handle h, int m, int p)
{
    withAudio(h, [&](Node &n) {
        n.denoise[0] = m;
        n.denoise[1] = p;
    });
}

VL_API void vlAudioSetVoice(vl_handle h, int m, int p)
{
    withAudio(h, [&](Node &n) {
        n.voice[0] = m;
        n.voice[1] = p;
    });
}

VL_API void vlAudioSetAuxiliary(vl_handle h, int m, int p)
{
    withAudio(h, [&](Node &n) {
        n.aux[0] = m;
        n.aux[1] = p;
    });
}

VL_API void vlAudioSetMode(vl_handle h, int m) { withAudio(h, [&](Node &n) { n.mode = m; }); }

// ---- main-play record ----

VL_API void vlMainPlaySetBlock1Int2(vl_handle comp, int value)
{
    storeValues(comp, 38, {double(value)});
}

VL_API void vlMainPlaySetBlock4Flag(vl_handle comp, int value)
{
    storeValues(comp, 63, {double(value)});
}

VL_API void vlMainPlaySetBlock1Percent3(vl_handle comp, int value)
{
    storeValues(comp, 79, {double(value)});
}

VL_API void vlMainPlaySetStrikeout(vl_handle comp, int value)
{
    storeValues(comp, 101, {double(value)});
}

VL_API void vlMainPlaySetOutlineColor(vl_handle comp, uint32_t argb)
{
    storeValues(comp, 136, {double(argb)});
}

VL_API void vlMainPlaySetBlock1Text(vl_handle comp, const char *text)
{
    storeText(comp, 140, text);
}

VL_API void vlMainPlaySetBlock2Int4(vl_handle comp, int value)
{
    storeValues(comp, 174, {double(value)});
}

VL_API void vlMainPlaySetItalic(vl_handle comp, int value)
{
    storeValues(comp, 194, {double(value)});
}

VL_API void vlMainPlaySetTextAngle(vl_handle comp, int value)
{
    storeValues(comp, 207, {double(value)});
}

VL_API void vlMainPlaySetBlock1Percent2(vl_handle comp, int value)
{
    storeValues(comp, 217, {double(value)});
}

VL_API void vlMainPlaySetBlock2Ints13(vl_handle comp, int a, int b, int c)
{
    storeValues(comp, 272, {double(a), double(b), double(c)});
}

VL_API void vlMainPlaySetTextColor(vl_handle comp, uint32_t argb)
{
    storeValues(comp, 280, {double(argb)});
}

VL_API void vlMainPlaySetShadowColor(vl_handle comp, uint32_t argb)
{
    storeValues(comp, 291, {double(argb)});
}

VL_API void vlMainPlaySetSelectRect(vl_handle comp, int value)
{
    storeValues(comp, 309, {double(value)});
}

VL_API void vlMainPlaySetBlock1Double2(vl_handle comp, double value)
{
    storeValues(comp, 360, {value});
}

VL_API void vlMainPlaySetBlock2Int6(vl_handle comp, int value)
{
    storeValues(comp, 379, {double(value)});
}

VL_API void vlMainPlaySetBlock3Percents(vl_handle comp, int a, int b)
{
    storeValues(comp, 400, {double(a), double(b)});
}

VL_API void vlMainPlaySetFontAlias(vl_handle comp, const char *text)
{
    storeText(comp, 418, text);
}

VL_API void vlMainPlaySetBlock2Ints9(vl_handle comp, int a, int b)
{
    storeValues(comp, 429, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock3DoubleA(vl_handle comp, double value)
{
    storeValues(comp, 451, {value});
}

VL_API void vlMainPlaySetBlock3DoubleB(vl_handle comp, double value)
{
    storeValues(comp, 465, {value});
}

VL_API void vlMainPlaySetBrightness(vl_handle comp, int value)
{
    storeValues(comp, 549, {double(value)});
}

VL_API void vlMainPlaySetBlock3Int(vl_handle comp, int value)
{
    storeValues(comp, 567, {double(value)});
}

VL_API void vlMainPlaySetBlock1Percent(vl_handle comp, int value)
{
    storeValues(comp, 576, {double(value)});
}

VL_API void vlMainPlaySetBlock1Ints5(vl_handle comp, int a, int b)
{
    storeValues(comp, 583, {double(a), double(b)});
}

VL_API void vlMainPlaySetFont(vl_handle comp, const char *text)
{
    storeText(comp, 585, text);
}

VL_API void vlMainPlaySetBlock3Percent1(vl_handle comp, int value)
{
    storeValues(comp, 601, {double(value)});
}

VL_API void vlMainPlaySetBlock2Ints11(vl_handle comp, int a, int b)
{
    storeValues(comp, 611, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock1Int3(vl_handle comp, int value)
{
    storeValues(comp, 640, {double(value)});
}

VL_API void vlMainPlaySetBold(vl_handle comp, int value)
{
    storeValues(comp, 680, {double(value)});
}

VL_API void vlMainPlaySetBlock2Int5(vl_handle comp, int value)
{
    storeValues(comp, 699, {double(value)});
}

VL_API void vlMainPlaySetBlock3DoubleC(vl_handle comp, double value)
{
    storeValues(comp, 718, {value});
}

VL_API void vlMainPlaySetBlock2Ints2(vl_handle comp, int a, int b)
{
    storeValues(comp, 724, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock1Int(vl_handle comp, int value)
{
    storeValues(comp, 739, {double(value)});
}

VL_API void vlMainPlaySetBlock3DoubleD(vl_handle comp, double value)
{
    storeValues(comp, 740, {value});
}

VL_API void vlMainPlaySetK3(vl_handle comp, int value)
{
    storeValues(comp, 758, {double(value)});
}

VL_API void vlMainPlaySetBlock3Ints(vl_handle comp, int a, int b)
{
    storeValues(comp, 836, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock3DoubleE(vl_handle comp, double value)
{
    storeValues(comp, 964, {value});
}

VL_API void vlMainPlaySetBlock1Double1(vl_handle comp, double value)
{
    storeValues(comp, 1075, {value});
}

VL_API void vlMainPlaySetBlock1Ints(vl_handle comp, int a, int b)
{
    storeValues(comp, 1080, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock1Flag(vl_handle comp, int value)
{
    storeValues(comp, 1107, {double(value)});
}

VL_API void vlMainPlaySetBlock1ColorFlag(vl_handle comp, int value)
{
    storeValues(comp, 1135, {double(value)});
}

VL_API void vlMainPlaySetK4(vl_handle comp, int value)
{
    storeValues(comp, 1148, {double(value)});
}

VL_API void vlMainPlaySetBlock3DoubleF(vl_handle comp, double value)
{
    storeValues(comp, 1198, {value});
}

VL_API void vlMainPlaySetBlock3DoubleG(vl_handle comp, double value)
{
    storeValues(comp, 1213, {value});
}

VL_API void vlMainPlaySetFontSize(vl_handle comp, int value)
{
    storeValues(comp, 1220, {double(value)});
}

VL_API void vlMainPlaySetUnderline(vl_handle comp, int value)
{
    storeValues(comp, 1229, {double(value)});
}

VL_API void vlMainPlaySetBlock2Text(vl_handle comp, const char *text)
{
    storeText(comp, 1266, text);
}

VL_API int vlMainPlayValues(vl_handle comp, int entry, double *values, int max)
{
    auto c = compositionOf(comp);
    if (!c)
        return 0;
    std::lock_guard lk(c->structure);
    auto it = c->mainPlay.find(entry);
    if (it == c->mainPlay.end())
        return 0;
    const int n = int(it->second.size());
    for (int i = 0; values && i < std::min(n, max); ++i)
        values[i] = it->second[size_t(i)];
    return n;
}

VL_API const char *vlMainPlayText(vl_handle comp, int entry)
{
    auto c = compositionOf(comp);
    if (!c)
        return nullptr;
    std::lock_guard lk(c->structure);
    auto it = c->mainPlayText.find(entry);
    return it == c->mainPlayText.end() ? nullptr : it->second.c_str();
}

// ---- frame sources ----

VL_API vl_handle vlSourceCreate(int kind)
{
    if (kind != VL_SOURCE_VIDEO && kind != VL_SOURCE_AUDIO && kind != VL_SOURCE_SUBTITLE)
        return nullptr;
    return Registry::instance().add(std::make_shared<Source>(kind));
}

VL_API void vlSourceRelease(vl_handle source) { Registry::instance().release(source, VL_KIND_SOURCE); }

VL_API void vlSourceSetMediaType(vl_handle h, uint32_t tag) { withSource(h, [&](Source &s) { s.tag = tag; }); }

VL_API void vlSourceSetSize(vl_handle h, int w, int hh)
{
    withSource(h, [&](Source &s) {
        s.width = std::clamp(w, 0, kMaxDimension);
        s.height = std::clamp(hh, 0, kMaxDimension);
    });
}

VL_API void vlSourceSetFormat(vl_handle h, int f) { withSource(h, [&](Source &s) { s.format = f; }); }
VL_API void vlSourceSetSampleRate(vl_handle h, int r) { withSource(h, [&](Source &s) { s.rate = std::clamp(r, 8000, 192000); }); }
VL_API void vlSourceSetChannels(vl_handle h, int c) { withSource(h, [&](Source &s) { s.channels = std::clamp(c, 1, 8); }); }
VL_API void vlSourceSetLength(vl_handle h, int64_t l) { withSource(h, [&](Source &s) { s.length = l; }); }
VL_API void vlSourceSetOption(vl_handle h, int v) { withSource(h, [&](Source &s) { s.option = v; }); }
VL_API void vlSourceSetOption2(vl_handle h, int v) { withSource(h, [&](Source &s) { s.option2 = v; }); }
VL_API void vlSourceSetBits(vl_handle h, int v) { withSource(h, [&](Source &s) { s.bits = v; }); }

VL_API void vlSourceSetDataRequest(vl_handle h, vl_data_request fn, void *user)
{
    withSource(h, [&](Source &s) {
        s.request = fn;
        s.requestUser = user;
    });
}

VL_API void vlSourceReset(vl_handle h)
{
    withSource(h, [&](Source &s) {
        for (auto &p : s.queue)
            if (!p.pic.px.empty() && s.spare.size() < 4)
                s.spare.push_back(std::move(p));
        s.queue.clear();
    });
}

VL_API int vlSourcePush(vl_handle h, vl_handle frame)
{
    auto s = sourceOf(h);
    auto f = Registry::instance().get<Frame>(frame, VL_KIND_FRAME);
    if (!s || !f)
        return 0;
    Source::Pushed p;
    {
        std::lock_guard sl(s->lock);
        if (!s->spare.empty()) {
            p = std::move(s->spare.back());
            s->spare.pop_back();
        }
    }
    p.end = false;
    p.opaque = false;
    p.sound.clear();
    std::lock_guard fl(f->lock);
    p.t = f->time == VL_TIME_UNKNOWN ? 0 : f->time;
    if (s->sourceKind == VL_SOURCE_AUDIO) {
        const int ch = f->channels > 0 ? f->channels : s->channels;
        const int fmt = f->sampleFormat >= 0 ? f->sampleFormat : s->format;
        if (!f->samples || f->sampleCount <= 0 || ch <= 0 || bytesPerSample(fmt) <= 0) {
            p.end = true;
        } else {
            const int64_t n = std::min<int64_t>(int64_t(f->sampleCount) * ch, 192000LL * 8 * 60);
            p.sound.resize(size_t(n));
            for (int64_t i = 0; i < n; ++i)
                p.sound[size_t(i)] = float(sampleValue(f->samples, fmt, i));
            p.rate = f->sampleRate > 0 ? f->sampleRate : s->rate;
            p.channels = ch;
        }
    } else {
        const int fmt = f->pixelFormat >= 0 ? f->pixelFormat : s->format;
        if (!f->plane[0] || f->width <= 0 || f->height <= 0)
            p.end = true;
        else if (!convertPlanes(f->plane, f->stride, fmt, f->width, f->height, p.pic))
            return 0;
        // Known once here, so that a background that covers the canvas needs nothing under it.
        p.opaque = !p.end;
        for (size_t i = 3, n = size_t(p.pic.w) * p.pic.h * 4; p.opaque && i < n; i += 4)
            p.opaque = p.pic.px[i] == 255;
    }
    std::lock_guard sl(s->lock);
    // A long feed keeps its latest frames only.
    if (s->queue.size() >= 256)
        s->queue.erase(s->queue.begin());
    s->queue.push_back(std::move(p));
    return 1;
}

// ---- colour helper ----

VL_API uint32_t vlColorToYuv(uint32_t argb, int space, int)
{
    const double r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    const bool bt601 = space == 5;
    const double kr = bt601 ? 0.299 : 0.2126, kb = bt601 ? 0.114 : 0.0722, kg = 1 - kr - kb;
    const double y = kr * r + kg * g + kb * b;
    const double Y = 16 + y * 219.0 / 255.0;
    const double U = 128 + (b - y) / (2 * (1 - kb)) * 224.0 / 255.0;
    const double V = 128 + (r - y) / (2 * (1 - kr)) * 224.0 / 255.0;
    auto c8 = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return c8(Y) | c8(U) << 8 | c8(V) << 16 | (argb & 0xFF000000u);
}

VL_API int vlColorY(uint32_t yuv) { return int(yuv & 255); }
VL_API int vlColorU(uint32_t yuv) { return int((yuv >> 8) & 255); }
VL_API int vlColorV(uint32_t yuv) { return int((yuv >> 16) & 255); }

VL_API int vlColourPercentToLevel(int percent)
{
    return int(std::clamp<int64_t>((int64_t(percent) - 100) * 255 / 100, -255, 255));
}

} // extern "C"
