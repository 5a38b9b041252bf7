// Composition players: node tree, addressing, frame sources and the per-frame render driver. The
// flat entry points of the composition section of vidloom.h are in composition_*.cpp.
#include "platform/vidloom/composition.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vl {

namespace {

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
        t_callerDrew = true;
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
        std::lock_guard dl(v->decodeLock);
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
        try {
            while (int(list.size()) < count) {
                auto n = std::make_shared<Node>(this, audio);
                n->self = n;
                if (!Registry::instance().add(n))
                    break;
                list.push_back(n);
            }
        } catch (const std::bad_alloc &) {
            // Out of memory: the nodes made so far stay, the caller finds no node past them.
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
        // Once per overlay node per frame, before the node is drawn, with no lock held but the hook's own.
        if (fn && n.user.load()) {
            std::lock_guard hl(n.hookLock);
            if (n.user.load() && fn(user, toHandle(n.handle), nullptr, m_targetHandle) != 0)
                t_callerDrew = true;
        }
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
            // One the render thread decodes is in use, not spare.
            std::unique_lock dl(m_openDecoders[i].second->decodeLock, std::try_to_lock);
            if (!dl.owns_lock())
                continue;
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

// Lays light on a picture where the picture is, keeping its cover (both premultiplied, the same size):
// the light in the picture's alpha over the picture.
void layAtop(Image &picture, const Image &light)
{
    if (picture.w != light.w || picture.h != light.h)
        return;
    forBands(0, picture.h, int64_t(picture.w) * 2, [&](int ya, int yb) {
        for (int y = ya; y < yb; ++y) {
            uint8_t *d = picture.row(y);
            const uint8_t *l = light.row(y);
            for (int x = 0; x < picture.w; ++x, d += 4, l += 4) {
                const int la = l[3], pa = d[3];
                if (la == 0 || pa == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    d[c] = uint8_t(std::min(255, (l[c] * pa + d[c] * (255 - la) + 127) / 255));
            }
        }
    });
}

} // namespace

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

namespace {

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

void Composition::drawNode(Node &n, int64_t t, Image &canvas)
{
    // A delivery of pictures already decoded never waits for a decode in progress.
    std::unique_lock dl(n.decodeLock, std::defer_lock);
    if (!t_readyOnly)
        dl.lock();
    else if (!dl.try_lock()) {
        t_notReady = true;
        return;
    }
    std::unique_lock nl(n.lock);
    int64_t src = 0;
    if (n.hidden || !n.sourceTime(t, src))
        return;
    if (t_readyOnly && n.video.isOpen() && !n.video.ready(src)) {
        t_notReady = true;
        return;
    }
    const int W = canvas.w, H = canvas.h;
    // The node's picture: decoded media, a sub-composition, or a frame source.
    const AVFrame *frame = nullptr;
    const Image *image = nullptr;
    std::unique_lock<std::mutex> sourceHeld;
    if (n.video.isOpen()) {
        // Decoded without the node's lock: a picture far from the last one may take a while, and the window's
        // thread may read or change the node's settings meanwhile (they apply from the next picture).
        nl.unlock();
        frame = n.video.at(src);
        nl.lock();
    } else if (n.sub) {
        // Its pictures decode here: the render thread decodes only this composition's own.
        const bool readyOnly = t_readyOnly;
        t_readyOnly = false;
        n.sub->render(src, n.subCanvas, nullptr, m_overlayOption);
        t_readyOnly = readyOnly;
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
        key.exact = !t_moving;
        const bool kept = key.serial != 0 && n.layerKey.serves(key) && !n.layer.empty();
        // A moving opaque picture laid plainly over whole canvas rows is converted straight into them: the copy
        // from its own picture is saved, and nothing of it is kept (the next frame brings another).
        const int px = int(std::round(x)), py = int(std::round(y));
        const double angle = main ? main->angle : n.rotation;
        const AVPixFmtDescriptor *desc = frame ? av_pix_fmt_desc_get(AVPixelFormat(frame->format)) : nullptr;
        const bool direct = t_moving && !kept && key.serial != 0 && desc && !(desc->flags & AV_PIX_FMT_FLAG_ALPHA) &&
                            n.video.rotation() == 0 && !n.video.mirror() && !n.mirror && std::fmod(angle, 360.0) == 0 &&
                            (main ? main->opacity : n.opacity) >= 255 && n.blend == VL_BLEND_NORMAL &&
                            n.maskPath.empty() && !n.secondPicture && !ops.any() && !(main && n.overlayHidden) &&
                            !(main && !n.overlayMask.empty()) && px == 0 && iw == W && (W * 4) % 64 == 0 &&
                            py >= 0 && py + ih <= H &&
                            convertFrameTo(n.sws, frame, int(cx), int(cy), int(cw), int(ch), iw, ih, canvas.row(py),
                                           W * 4, false);
        if (direct) {
            n.layerKey = Node::LayerKey();
            ok = false;
        } else if (kept)
            ok = true;
        else if (frame)
            ok = convertTurned(n.sws, frame, n.video.rotation(), n.video.mirror(), int(cx), int(cy), int(cw),
                               int(ch), iw, ih, n.layer, n.unturned, key.exact);
        else {
            scaleImage(*image, cx, cy, cw, ch, iw, ih, n.layer);
            ok = true;
        }
        if (sourceHeld.owns_lock())
            sourceHeld.unlock();
        if (!ok && !direct)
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
    // Over an overlay text the sub-layers light its glyphs, not the box around them: they are drawn with the
    // text below.
    const bool textShown = !n.ovlText.empty() && !n.overlayHidden;
    const bool textLit = textShown && std::any_of(n.layers.begin() + std::min<size_t>(1, n.layers.size()), n.layers.end(),
                                                  [](const OverlayLayer &l) { return l.hasPic && !l.pic.empty(); });
    auto drawLayer = [&](OverlayLayer &l, Image &target) {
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
        drawImage(target, n.subCanvas, p);
    };
    for (size_t i = 0; i < n.layers.size(); ++i) {
        OverlayLayer &l = n.layers[i];
        if (!l.hasPic || l.pic.empty() || (i == 0 && n.overlayHidden) || (i > 0 && textLit))
            continue;
        drawLayer(l, overlayTarget);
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
    if (textShown) {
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
        if (textLit) {
            // The text alone, its light laid atop it (the glyphs keep their cover), then the two on the canvas.
            n.maskedLayer.resize(W, H);
            std::fill(n.maskedLayer.px.begin(), n.maskedLayer.px.end(), 0);
            n.textRenderer->draw(n.maskedLayer, tp, t - n.winStart, box);
            n.textLight.resize(W, H);
            std::fill(n.textLight.px.begin(), n.textLight.px.end(), 0);
            for (size_t i = 1; i < n.layers.size(); ++i)
                if (n.layers[i].hasPic && !n.layers[i].pic.empty())
                    drawLayer(n.layers[i], n.textLight);
            layAtop(n.maskedLayer, n.textLight);
            if (n.overlayTextMask.empty()) {
                Placement whole;
                whole.w = W;
                whole.h = H;
                drawImage(canvas, n.maskedLayer, whole);
            } else {
                layMasked(canvas, n.maskedLayer, n.overlayTextMask, n.textMaskPlace);
            }
        } else if (n.overlayTextMask.empty()) {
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
