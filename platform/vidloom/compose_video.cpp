// Picture work of the compositor: conversion into the working format, colour operations,
// transformed premultiplied blending, and sequential decoding of node sources.
#include "platform/vidloom/composition.h"
#include "platform/vidloom/pixels.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include <sched.h>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace vl {

// Turns decoded frames and raw planes into BGRA images, alters their colours, and blends them onto
// a destination at a given place, size, angle and opacity. A cursor opens a stream cheaply, builds
// its demuxer and decoder on the first request, and reads forward to the frame for a time, which
// the conversion functions then crop, scale and turn. Conversion into an Image multiplies colour
// by alpha, and blending relies on colour not exceeding alpha. Drawing and YUV conversion split
// their rows over one shared pool of workers. The scaler and cursor methods take no lock, so one
// object must not be used by two threads at once.
int renderThreads()
{
    // One per core up to eight: a 1080p preview frame is cut in bands and scaled on all of them.
    // The decoders' and an encoder's own threads share the cores; the bands are short, so
    // oversubscribing them costs little.
    // Counted over the cores this process may run on: more bands than those only wait for each other.
    static const int n = [] {
        // hardware_concurrency may return 0 when the count is unknown, which the clamp below turns
        // into 1. Where the affinity call succeeds its count wins: a process bound to 2 cores of a
        // 16-core machine gets 2.
        int cores = int(std::thread::hardware_concurrency());
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            cores = CPU_COUNT(&set);
        return std::clamp(cores, 1, 8);
    }();
    return n;
}

namespace {

// Set while this thread runs a band: a band that splits its own work does it alone.
thread_local bool t_inBand = false;

// Long-lived workers for forBands; one job at a time.
class BandPool {
public:
    // One worker fewer than renderThreads(), because the thread that submits a job takes bands
    // too. The function-local static makes the first call construct the pool exactly once, even
    // when several threads arrive together.
    static BandPool &instance()
    {
        // Never destroyed: workers may still wait on it while the process exits.
        static BandPool *pool = new BandPool(renderThreads() - 1);
        return *pool;
    }

    // Runs fn over [begin, end) in bands and returns true once all of them have finished. False
    // means that nothing was run and the caller has to do the work itself, as forBands does.
    bool tryRun(int begin, int end, int bands, const std::function<void(int, int)> &fn)
    {
        // Held until the job is over, so the job fields below describe one job at a time. A second
        // submitter does not queue behind it: it gets false at once and works on its own thread.
        std::unique_lock submit(m_submit, std::try_to_lock);
        if (!submit.owns_lock() || m_workers.empty())
            return false;
        uint64_t serial;
        {
            std::lock_guard lk(m_lock);
            // Only the address is kept. That holds because this method does not return before
            // m_left reaches 0, so fn outlives the last call made through the pointer.
            m_fn = &fn;
            m_begin = begin;
            m_end = end;
            m_bands = bands;
            m_next = 0;
            m_left = bands;
            // The new serial is published under the same lock as the fields it belongs to. A
            // worker that wakes late with an older serial fails the test in work() and cannot take
            // bands of a job it did not wake for.
            serial = ++m_serial;
        }
        m_wake.notify_all();
        work(serial);
        std::unique_lock lk(m_lock);
        // m_next running out only means that all bands were handed out. Workers may still be
        // inside theirs, so the wait is on the count of finished bands.
        m_done.wait(lk, [&] { return m_left == 0; });
        m_fn = nullptr;
        return true;
    }

private:
    // All members are constructed before this body runs, so a worker may lock and wait as soon as
    // it starts. The vector stays filled with the detached thread objects, which is how tryRun
    // tells that there are workers.
    explicit BandPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { loop(); });
        for (auto &t : m_workers)
            t.detach();
    }

    // The serial is compared under the lock, so a job posted while this worker was still busy is
    // noticed without a further wake-up. A worker that slept through several jobs joins the latest
    // one only.
    void loop()
    {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lk(m_lock);
                m_wake.wait(lk, [&] { return m_serial != seen; });
                seen = m_serial;
            }
            work(seen);
        }
    }

    // Takes bands of the job `serial` until none is left.
    void work(uint64_t serial)
    {
        for (;;) {
            int i, begin, end, bands;
            const std::function<void(int, int)> *fn;
            {
                std::lock_guard lk(m_lock);
                if (m_serial != serial || m_next >= m_bands)
                    return;
                // Bands are claimed one by one instead of being dealt out in advance, so a thread
                // that finishes early takes another. The job's fields are copied here because fn
                // runs without the lock.
                i = m_next++;
                begin = m_begin;
                end = m_end;
                bands = m_bands;
                fn = m_fn;
            }
            // Cuts are proportional and neighbouring bands share their border, so nothing is
            // skipped or done twice: 1080 rows in 16 bands give 0 to 67, 67 to 135 and so on. The
            // 64-bit span keeps span * i from overflowing.
            const int64_t span = end - begin;
            // Makes a forBands call inside fn run serially. The submitting thread still holds
            // m_submit here, and a std::mutex must not be tried again by the thread that owns it.
            t_inBand = true;
            (*fn)(begin + int(span * i / bands), begin + int(span * (i + 1) / bands));
            t_inBand = false;
            std::lock_guard lk(m_lock);
            if (--m_left == 0)
                m_done.notify_all();
        }
    }

    std::vector<std::thread> m_workers;
    std::mutex m_submit;
    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    const std::function<void(int, int)> *m_fn = nullptr;
    int m_begin = 0, m_end = 0, m_bands = 0, m_next = 0, m_left = 0;
    uint64_t m_serial = 0;
};

// Release callback for av_buffer_create over borrowed memory: dropping the last reference leaves
// the pixels alone.
void noFree(void *, uint8_t *) {}

} // namespace

// Calls fn on disjoint ranges that together cover [begin, end), and returns when all are done; an
// empty range calls nothing. fn may run on several threads at once, so it must write only what
// belongs to its own range. costPerItem is a rough weight of one item, used just to decide whether
// splitting pays.
void forBands(int begin, int end, int64_t costPerItem, const std::function<void(int, int)> &fn)
{
    if (end <= begin)
        return;
    const int64_t cost = int64_t(end - begin) * std::max<int64_t>(1, costPerItem);
    const int threads = renderThreads();
    // At weight 1 per pixel, 400 rows of 400 pixels cost 160000 and stay on the calling thread,
    // while 1080 rows of 1920 cost about two million and are split. Fewer than two items per
    // thread also stay whole.
    if (threads > 1 && cost >= 200000 && end - begin >= 2 * threads && !t_inBand) {
        // Twice as many bands as threads evens out bands of unequal cost (a turned picture).
        const int bands = std::min(end - begin, threads * 2);
        if (BandPool::instance().tryRun(begin, end, bands, fn))
            return;
    }
    fn(begin, end);
}

Scaler::~Scaler() { sws_freeContext(m_ctx); }

// Drops the context. Clearing m_threaded goes with it, as the flag describes the context that was
// just freed.
void Scaler::reset()
{
    sws_freeContext(m_ctx);
    m_ctx = nullptr;
    m_threaded = false;
}

// Returns a context for this geometry, or null on failure. The Scaler keeps ownership, and the
// pointer lasts until a later get() rebuilds the context or reset() frees it.
SwsContext *Scaler::get(int srcW, int srcH, int srcFormat, int dstW, int dstH, int dstFormat, int flags)
{
    const int key[7] = {srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags};
    // The pointer is tested as well as the key: after a failed build m_key still holds the
    // geometry of an earlier context that no longer exists.
    const bool same = m_ctx && std::equal(key, key + 7, m_key);
    // Threads only pay off on pictures of some size, and only once the geometry holds: a size
    // animated frame by frame gets a plain context each time, not new threads each time.
    const bool large = int64_t(dstW) * dstH >= 256 * 256 && renderThreads() > 1;
    if (same && (m_threaded || !large))
        return m_ctx;
    // For a large size the first call builds a plain context, the second call with the same key
    // rebuilds it with threads, and the third finds m_threaded set and reuses it. Small sizes keep
    // their plain context from the start.
    const int threads = same ? renderThreads() : 1;
    sws_freeContext(m_ctx);
    m_ctx = sws_alloc_context();
    if (!m_ctx)
        return nullptr;
    av_opt_set_int(m_ctx, "srcw", srcW, 0);
    av_opt_set_int(m_ctx, "srch", srcH, 0);
    av_opt_set_int(m_ctx, "src_format", srcFormat, 0);
    av_opt_set_int(m_ctx, "dstw", dstW, 0);
    av_opt_set_int(m_ctx, "dsth", dstH, 0);
    av_opt_set_int(m_ctx, "dst_format", dstFormat, 0);
    av_opt_set_int(m_ctx, "sws_flags", flags, 0);
    av_opt_set_int(m_ctx, "threads", threads, 0);
    if (sws_init_context(m_ctx, nullptr, nullptr) < 0) {
        sws_freeContext(m_ctx);
        m_ctx = nullptr;
        return nullptr;
    }
    // Stored only after the context was initialised, so a key is not recorded for a failed build.
    std::copy(key, key + 7, m_key);
    m_threaded = threads > 1;
    return m_ctx;
}

namespace {

// a * b / 255 rounded to nearest, without a division, for values of 0 to 255. 200 * 128 gives
// 25600, plus 128 is 25728; adding its high part 100 and shifting by 8 gives 100, as 100.39 rounds
// to. Multiplying by 255 returns the other value unchanged.
inline int mul255(int a, int b)
{
    int v = a * b + 128;
    return (v + (v >> 8)) >> 8;
}

inline uint8_t clamp8(double v) { return uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : std::lround(v)); }
inline uint8_t clamp8i(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Scales the three colour bytes by alpha, in place. Running it twice on the same picture would
// darken translucent pixels twice. A fully clear pixel ends with colour 0, so whatever colour it
// carried cannot leak into blurs or interpolation.
void premultiply(Image &img)
{
    for (size_t i = 0; i < img.px.size(); i += 4) {
        uint8_t *p = &img.px[i];
        const int a = p[3];
        if (a == 255)
            continue;
        p[0] = uint8_t(mul255(p[0], a));
        p[1] = uint8_t(mul255(p[1], a));
        p[2] = uint8_t(mul255(p[2], a));
    }
}

// Blend of one premultiplied pixel s (alpha already scaled by the opacity) over d.
inline void blendNormal(uint8_t *d, const uint8_t *s, int op)
{
    const int sa = op == 255 ? s[3] : mul255(s[3], op);
    if (sa == 0)
        return;
    const int inv = 255 - sa;
    // At full opacity no clamp is needed: premultiplied colour is at most sa, and the scaled
    // destination is at most 255 - sa. With an opacity, the colour and the alpha are scaled
    // separately, and the min guards the sum.
    if (op == 255) {
        d[0] = uint8_t(s[0] + mul255(d[0], inv));
        d[1] = uint8_t(s[1] + mul255(d[1], inv));
        d[2] = uint8_t(s[2] + mul255(d[2], inv));
    } else {
        d[0] = uint8_t(std::min(255, mul255(s[0], op) + mul255(d[0], inv)));
        d[1] = uint8_t(std::min(255, mul255(s[1], op) + mul255(d[1], inv)));
        d[2] = uint8_t(std::min(255, mul255(s[2], op) + mul255(d[2], inv)));
    }
    d[3] = uint8_t(sa + mul255(d[3], inv));
}

#ifdef __SSE2__
// blendNormal over n pixels, four at a time: the same rounded products in 16-bit lanes (a * b + 128 stays
// below 2^16), the sum saturated as the min does.
void blendNormalRow(uint8_t *d, const uint8_t *s, int n, int op)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255), vop = _mm_set1_epi16(short(op));
    auto mul = [&](__m128i a, __m128i b) {
        // The largest product is 255 * 255 + 128 = 65153, and adding its high byte gives 65407, so
        // the unsigned 16-bit lanes do not wrap.
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(a, b), c128);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    auto half = [&](__m128i s16, __m128i d16) {
        const __m128i so = mul(s16, vop);
        // Copies lane 3, the scaled alpha, over all four lanes of each pixel, so one subtraction
        // yields the destination's weight for every channel.
        const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(so, 0xFF), 0xFF);
        const __m128i out = _mm_add_epi16(so, mul(d16, _mm_sub_epi16(c255, sa)));
        // Where the sample is clear the pixel stays as it was.
        const __m128i clear = _mm_cmpeq_epi16(sa, zero);
        return _mm_or_si128(_mm_and_si128(clear, d16), _mm_andnot_si128(clear, out));
    };
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + k * 4));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + k * 4));
        const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + k * 4), _mm_packus_epi16(lo, hi));
    }
    // The last one to three pixels go through the scalar version, which computes the same values,
    // so no seam shows where the vector part ends.
    for (; k < n; ++k)
        blendNormal(d + k * 4, s + k * 4, op);
}
#endif

// Works on plain colour from 0 to 1, not premultiplied; s is the upper layer and d the lower one.
// An unknown mode returns s, which acts as normal blending.
inline double modeChannel(int mode, double s, double d)
{
    switch (mode) {
    case VL_BLEND_ADD: return std::min(1.0, s + d);
    case VL_BLEND_MULTIPLY: return s * d;
    case VL_BLEND_SCREEN: return s + d - s * d;
    case VL_BLEND_OVERLAY: return d < 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
    case VL_BLEND_DARKEN: return std::min(s, d);
    case VL_BLEND_LIGHTEN: return std::max(s, d);
    case VL_BLEND_DIFFERENCE: return std::fabs(s - d);
    default: return s;
    }
}

// Separable blend formula on premultiplied values: the mode applies where both are present.
inline void blendMode(uint8_t *d, const uint8_t *s, int op, int mode)
{
    const double sa = s[3] / 255.0 * op / 255.0;
    if (sa <= 0)
        return;
    const double da = d[3] / 255.0;
    const double k = op / 255.0;
    for (int c = 0; c < 3; ++c) {
        const double sc = s[c] / 255.0 * k; // premultiplied
        const double dc = d[c] / 255.0;
        // The mode formula needs colour free of alpha, so both sides are divided by their own
        // alpha; an empty destination would divide by zero and uses 0.
        const double su = sc / sa, du = da > 0 ? dc / da : 0;
        // Three areas are added: source alone, destination alone, and the overlap where the mode
        // applies. Over an empty destination (da 0) the result is just sc; with both opaque it is
        // the mode's value alone.
        const double r = sc * (1 - da) + dc * (1 - sa) + sa * da * modeChannel(mode, su, du);
        d[c] = clamp8(r * 255);
    }
    d[3] = clamp8((sa + da - sa * da) * 255);
}

AVPixelFormat workFormatOf(const AVFrame *f) { return AVPixelFormat(f->format); }

// The scaler's output into memory the caller owns, wrapped so that the scaler neither allocates nor
// frees it.
bool scaleFrame(SwsContext *sws, const AVFrame *src, uint8_t *dst, int stride, int w, int h, AVPixelFormat format)
{
    AVFrame *d = av_frame_alloc();
    if (!d)
        return false;
    d->format = format;
    d->width = w;
    d->height = h;
    d->data[0] = dst;
    d->linesize[0] = stride;
    d->buf[0] = av_buffer_create(dst, size_t(stride) * h, noFree, nullptr, 0);
    const bool ok = d->buf[0] && sws_scale_frame(sws, d, src) >= 0;
    // Also drops the wrapping buffer, whose release callback is noFree, so the picture written to
    // dst stays.
    av_frame_free(&d);
    return ok;
}

} // namespace

// Crops and scales src into out, which is resized to w by h, and multiplies by alpha when the
// source format has one. The content of out is unspecified for the caller after a false return, as
// it may already have been resized.
bool convertFrame(Scaler &scaler, const AVFrame *src, int cx, int cy, int cw, int ch, int w, int h, Image &out,
                  bool exact)
{
    if (!src || w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels)
        return false;
    out.resize(w, h);
    if (!convertFrameTo(scaler, src, cx, cy, cw, ch, w, h, out.px.data(), w * 4, exact))
        return false;
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(src->format));
    if (desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA))
        premultiply(out);
    return true;
}

// Like convertFrame but into memory of the caller, which must hold h rows of stride bytes. Alpha
// is left as the scaler delivers it, so a source with alpha comes out with colour not yet
// premultiplied.
bool convertFrameTo(Scaler &scaler, const AVFrame *src, int cx, int cy, int cw, int ch, int w, int h, uint8_t *dst,
                    int stride, bool exact)
{
    if (!src || w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels)
        return false;
    cx = std::clamp(cx, 0, src->width - 1);
    cy = std::clamp(cy, 0, src->height - 1);
    // A width or height of 0 or less selects the whole picture, and the rest is cut to what lies
    // right of or below the corner: in a 1920 wide frame, cx 1900 with cw 100 leaves 20. At least
    // one pixel always remains.
    cw = std::clamp(cw <= 0 ? src->width : cw, 1, src->width - cx);
    ch = std::clamp(ch <= 0 ? src->height : ch, 1, src->height - cy);
    // A reference whose pointers cropping may move (the threaded scaler takes counted frames).
    AVFrame *view = av_frame_alloc();
    if (!view || av_frame_ref(view, src) < 0) {
        av_frame_free(&view);
        return false;
    }
    view->crop_left = size_t(cx);
    view->crop_top = size_t(cy);
    view->crop_right = size_t(src->width - cx - cw);
    view->crop_bottom = size_t(src->height - cy - ch);
    // Without a crop the pointers stay untouched. Otherwise applying the crop moves them and
    // shrinks view's width and height, which is why the scaler below is asked for the view's size
    // and not for the source's.
    bool ok = !(cx || cy || cw != src->width || ch != src->height) ||
              av_frame_apply_cropping(view, AV_FRAME_CROP_UNALIGNED) >= 0;
    // The exact flags cost about three times the fast paths' time, which a moving picture does not show.
    const int flags = exact ? SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_BILINEAR;
    SwsContext *sws = ok ? scaler.get(view->width, view->height, workFormatOf(src), w, h, AV_PIX_FMT_BGRA, flags)
                         : nullptr;
    ok = sws != nullptr && scaleFrame(sws, view, dst, stride, w, h, AV_PIX_FMT_BGRA);
    av_frame_free(&view);
    return ok;
}

// Scales a packed BGRA picture into dst, whose width, height and format must be set beforehand, as
// they choose the context. The const_cast only satisfies the frame's field type; the buffer is
// flagged read-only.
bool scaleInto(Scaler &scaler, const uint8_t *bgra, int w, int h, AVFrame *dst, int flags)
{
    SwsContext *sws = scaler.get(w, h, AV_PIX_FMT_BGRA, dst->width, dst->height, dst->format, flags);
    AVFrame *src = av_frame_alloc();
    if (!sws || !src) {
        av_frame_free(&src);
        return false;
    }
    src->format = AV_PIX_FMT_BGRA;
    src->width = w;
    src->height = h;
    src->data[0] = const_cast<uint8_t *>(bgra);
    src->linesize[0] = w * 4;
    src->buf[0] = av_buffer_create(src->data[0], size_t(w) * h * 4, noFree, nullptr, AV_BUFFER_FLAG_READONLY);
    const bool ok = src->buf[0] && sws_scale_frame(sws, dst, src) >= 0;
    av_frame_free(&src);
    return ok;
}

// Converts without scaling, so it refuses a frame of another size or format and leaves the caller
// to choose another route.
bool opaqueToYuv420(const Image &img, AVFrame *dst)
{
    if (img.empty() || dst->format != AV_PIX_FMT_YUV420P || dst->width != img.w || dst->height != img.h)
        return false;
    uint8_t *const planes[3] = {dst->data[0], dst->data[1], dst->data[2]};
    const int strides[3] = {dst->linesize[0], dst->linesize[1], dst->linesize[2]};
    // The unit of work is a pair of picture rows, because one 4:2:0 chroma row serves two of them.
    // An odd height rounds up: 1081 rows make 541 units, the last covering a single row.
    forBands(0, (img.h + 1) / 2, int64_t(img.w) * 4, [&](int ra, int rb) {
        bgrxToYuv420pRows(img.row(0), img.w * 4, img.w, img.h, ra, rb, planes, strides);
    });
    return true;
}

// Converts planes in one of the engine's pixel formats at their own size. The context is made for
// this one call and freed again, so no Scaler is needed.
bool convertPlanes(const uint8_t *const planes[4], const int strides[4], int enginePixelFormat, int w, int h,
                   Image &out)
{
    const AVPixelFormat f = pixelFormatFromEngine(enginePixelFormat);
    if (f == AV_PIX_FMT_NONE || !planes[0] || w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels)
        return false;
    // For a palette format planes[1] is the colour table, without which the indices cannot be
    // looked up.
    if (f == AV_PIX_FMT_PAL8 && !planes[1])
        return false;
    SwsContext *sws = sws_getContext(w, h, f, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    out.resize(w, h);
    const uint8_t *src[4] = {planes[0], planes[1], planes[2], planes[3]};
    int srcStride[4] = {strides[0], strides[1], strides[2], strides[3]};
    // The scaler writes whole vector blocks: a row that is not a multiple of 64 bytes (a picture only a few
    // pixels wide) is written past its end, so such pictures go through a padded buffer.
    if ((w * 4) % 64 == 0) {
        uint8_t *dst[4] = {out.px.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {w * 4, 0, 0, 0};
        sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
    } else {
        // Rounds the row up to the next multiple of 64: 10 pixels are 40 bytes and get 64. The
        // spare row in scratch leaves room behind the last one, and only the real w * 4 bytes of
        // each row are copied out.
        const int padded = (w * 4 + 63) / 64 * 64;
        std::vector<uint8_t> scratch(size_t(padded) * (h + 1));
        uint8_t *dst[4] = {scratch.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {padded, 0, 0, 0};
        sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
        for (int y = 0; y < h; ++y)
            std::memcpy(out.row(y), scratch.data() + size_t(y) * padded, size_t(w) * 4);
    }
    sws_freeContext(sws);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(f);
    if (f == AV_PIX_FMT_PAL8 || (desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA)))
        premultiply(out);
    return true;
}

// Blends src over dst within the box of p, after mirroring it (bit 1 left to right, bit 2 top to
// bottom) and turning it about the box's centre. An unturned box of the source's size at whole
// coordinates is drawn pixel for pixel; everything else is sampled. Parts outside dst are clipped.
void drawImage(Image &dst, const Image &src, const Placement &p)
{
    if (src.empty() || dst.empty() || p.w <= 0 || p.h <= 0 || p.opacity <= 0)
        return;
    const int op = std::min(p.opacity, 255);
    const double a = std::fmod(p.angle, 360.0);
    const bool turned = std::fabs(a) > 1e-9;
    const bool same = std::fabs(p.w - src.w) < 1e-6 && std::fabs(p.h - src.h) < 1e-6 &&
                      std::fabs(p.x - std::round(p.x)) < 1e-6 && std::fabs(p.y - std::round(p.y)) < 1e-6;
    if (!turned && same) {
        // One-to-one copy: the common case once a source was converted at its final size.
        const int ox = int(std::lround(p.x)), oy = int(std::lround(p.y));
        const int x0 = std::max(0, ox), x1 = std::min(dst.w, ox + src.w);
        const int y0 = std::max(0, oy), y1 = std::min(dst.h, oy + src.h);
        // Only the columns are tested here; an empty range of rows is dropped by forBands itself.
        if (x1 <= x0)
            return;
        const bool plain = p.blend == VL_BLEND_NORMAL && op == 255 && !(p.mirror & 1);
        auto blendRow = [&](const uint8_t *srow, uint8_t *drow, auto blend) {
            for (int x = x0; x < x1; ++x) {
                int sx = x - ox;
                if (p.mirror & 1)
                    sx = src.w - 1 - sx;
                blend(drow + x * 4, srow + sx * 4);
            }
        };
        // A blended pixel costs a few copies.
        forBands(y0, y1, int64_t(x1 - x0) * (plain ? 1 : 4), [&](int ya, int yb) {
            for (int y = ya; y < yb; ++y) {
                int sy = y - oy;
                if (p.mirror & 2)
                    sy = src.h - 1 - sy;
                const uint8_t *srow = src.row(sy);
                uint8_t *drow = dst.row(y);
                if (plain) {
                    const uint8_t *s = srow + (x0 - ox) * 4;
                    uint8_t *d = drow + x0 * 4;
                    const int n = x1 - x0;
                    // An opaque row is one copy; otherwise opaque pixels are copied and only the
                    // ones with partial alpha blended.
                    int all = 255;
                    // ANDing the alphas gives 255 only when all of them are 255, so one test
                    // afterwards decides for the whole row.
                    for (int k = 0; k < n; ++k)
                        all &= s[k * 4 + 3];
                    if (all == 255) {
                        std::memcpy(d, s, size_t(n) * 4);
                        continue;
                    }
                    for (int k = 0; k < n; ++k, s += 4, d += 4) {
                        if (s[3] == 255)
                            std::memcpy(d, s, 4);
                        else if (s[3])
                            blendNormal(d, s, 255);
                    }
                    continue;
                }
#ifdef __SSE2__
                // A left-to-right mirror reads the source backwards, which the row blend cannot
                // do, so that case falls through to the pixel loop. A vertical mirror has already
                // been handled by the choice of srow.
                if (p.blend == VL_BLEND_NORMAL && !(p.mirror & 1)) {
                    blendNormalRow(drow + x0 * 4, srow + (x0 - ox) * 4, x1 - x0, op);
                    continue;
                }
#endif
                if (p.blend == VL_BLEND_NORMAL)
                    blendRow(srow, drow, [op](uint8_t *d, const uint8_t *s) { blendNormal(d, s, op); });
                else
                    blendRow(srow, drow, [&](uint8_t *d, const uint8_t *s) { blendMode(d, s, op, p.blend); });
            }
        });
        return;
    }
    // Inverse mapping with bilinear sampling over the turned box's bounds.
    const double rad = a * M_PI / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    const double cx = p.x + p.w / 2, cy = p.y + p.h / 2;
    const double hw = p.w / 2, hh = p.h / 2;
    // Half the size of the upright rectangle around the turned box. A 200 by 100 box turned by 90
    // degrees gives ex 50 and ey 100.
    const double ex = std::fabs(hw * cs) + std::fabs(hh * sn), ey = std::fabs(hw * sn) + std::fabs(hh * cs);
    const int x0 = std::max(0, int(std::floor(cx - ex))), x1 = std::min(dst.w, int(std::ceil(cx + ex)));
    const int y0 = std::max(0, int(std::floor(cy - ey))), y1 = std::min(dst.h, int(std::ceil(cy + ey)));
    if (x1 <= x0)
        return;
    const double kx = src.w / p.w, ky = src.h / p.h;
    // Source positions count pixel centres as whole numbers, so the picture reaches from -0.5 to
    // its size minus 0.5.
    const double uMax = src.w - 0.5, vMax = src.h - 0.5;
    // Plain blending at full opacity: an opaque sample is a copy.
    const bool opaqueCopy = p.blend == VL_BLEND_NORMAL && op == 255;
    // Conditions for the fast path that hold for the whole picture. The limits below stop one
    // short of the last column and row, so that the neighbours at iu + 1 and iv + 1 exist.
    const bool inner = opaqueCopy && !p.mirror && src.w > 1 && src.h > 1;
    const int64_t innerUf = int64_t(src.w - 1) << 32, innerVf = int64_t(src.h - 1) << 32;
    auto sampleRows = [&](int ya, int yb, auto blend) {
        uint8_t px[4];
        for (int y = ya; y < yb; ++y) {
            uint8_t *drow = dst.row(y);
            const double dy = y + 0.5 - cy;
            const double dySn = dy * sn, dyCs = dy * cs;
            // The columns where the source can land on this row, widened by one: the exact test
            // stays per pixel, this only skips the empty corners of the bounds.
            int xa = x0, xb = x1;
            auto narrow = [&](double base, double slope, double lo, double hi) {
                // base + slope * (x + 0.5 - cx) within [lo, hi]
                if (std::fabs(slope) < 1e-12) {
                    // The coordinate hardly changes along this row, as in a turn by 90 degrees, so
                    // it cannot be divided by. The row is then either entirely inside for this
                    // axis or emptied.
                    if (base < lo - 1e-9 || base > hi + 1e-9)
                        xb = xa;
                    return;
                }
                double ta = (lo - base) / slope + cx - 0.5, tb = (hi - base) / slope + cx - 0.5;
                if (ta > tb)
                    std::swap(ta, tb);
                // A tiny slope can put the crossing millions of pixels away, and converting such a
                // double to int would be undefined. Clamping to just outside the picture keeps the
                // same columns.
                const double lim = dst.w + 2.0; // keeps the conversions in range
                xa = std::max(xa, int(std::floor(std::clamp(ta, -2.0, lim))) - 1);
                xb = std::min(xb, int(std::ceil(std::clamp(tb, -2.0, lim))) + 2);
            };
            narrow((dySn + hw) * kx - 0.5, cs * kx, -0.5, uMax);
            narrow((dyCs + hh) * ky - 0.5, -sn * ky, -0.5, vMax);
            // Undoing the clockwise turn makes the source position linear in x along a row.
            const double du = cs * kx, dv = -sn * ky;
            // Source position for column 0 of this row; column x lies x * du and x * dv further.
            // The half pixels appear because destination pixels are sampled at their centres and
            // source centres are whole numbers.
            const double uRow = (dySn + hw + (0.5 - cx) * cs) * kx - 0.5;
            const double vRow = (dyCs + hh - (0.5 - cx) * sn) * ky - 0.5;
            // Inside the picture the position is stepped in 32.32 fixed point: no conversion per pixel.
            constexpr double kOne = 4294967296.0;
            int64_t uf = 0, vf = 0, duf = 0, dvf = 0;
            if (inner && xa < xb) {
                // Starting anew on each row keeps the rounding of the steps from adding up: a step
                // is off by at most half a unit of 2^-32, so even 4096 columns drift by less than
                // a millionth of a source pixel.
                uf = std::llround((uRow + xa * du) * kOne);
                vf = std::llround((vRow + xa * dv) * kOne);
                duf = std::llround(du * kOne);
                dvf = std::llround(dv * kOne);
            }
            for (int x = xa; x < xb; ++x, uf += duf, vf += dvf) {
                if (inner && uf >= 0 && vf >= 0 && uf < innerUf && vf < innerVf) {
                    // Inside the picture, unmirrored: its four neighbours need no clamping.
                    const int iu = int(uf >> 32), iv = int(vf >> 32);
                    // The top eight bits of the fraction serve as the weight of the right or lower
                    // neighbour, in 256ths; the other neighbour gets 256 minus that.
                    const int fu = int(uf >> 24) & 255, fv = int(vf >> 24) & 255;
                    const uint8_t *a00 = src.row(iv) + iu * 4, *a10 = src.row(iv + 1) + iu * 4;
                    const uint8_t *a01 = a00 + 4, *a11 = a10 + 4;
                    if ((a00[3] & a01[3] & a10[3] & a11[3]) == 255) {
                        uint8_t *d = drow + x * 4;
#ifdef __SSE2__
                        // The same sums four channels at a time; the second weighting in floats, exact below 2^24.
                        const __m128i zero = _mm_setzero_si128();
                        const __m128i r0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a00));
                        const __m128i r1 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a10));
                        // Each channel of the left and right neighbours side by side, top row then bottom.
                        const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi8(r0, _mm_srli_si128(r0, 4)),
                                                                 _mm_unpacklo_epi8(r1, _mm_srli_si128(r1, 4)));
                        // The low half of each 32-bit lane weighs the left neighbour and the high
                        // half the right one. The multiply-add then yields left * (256 - fu) +
                        // right * fu per channel.
                        const __m128i wu = _mm_set1_epi32((fu << 16) | (256 - fu));
                        const __m128 top = _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), wu));
                        const __m128 bot = _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), wu));
                        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(top, _mm_set1_ps(float(256 - fv))),
                                                                 _mm_mul_ps(bot, _mm_set1_ps(float(fv)))),
                                                      _mm_set1_ps(32768.0f));
                        // The sum reaches at most 255 * 65536 + 32768 = 16744448, still below
                        // 2^24, so the floats hold it exactly. Truncating after the added half
                        // rounds to nearest as the integer version does.
                        const __m128i q = _mm_cvttps_epi32(_mm_mul_ps(sum, _mm_set1_ps(1.0f / 65536)));
                        const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, zero), zero));
                        std::memcpy(d, &packed, 4);
#else
                        for (int c = 0; c < 3; ++c) {
                            const int top = a00[c] * (256 - fu) + a01[c] * fu;
                            const int bot = a10[c] * (256 - fu) + a11[c] * fu;
                            d[c] = uint8_t((top * (256 - fv) + bot * fv + (1 << 15)) >> 16);
                        }
                        d[3] = 255;
#endif
                        continue;
                    }
                }
                // Computed from the column instead of stepped, so this path does not depend on the
                // fixed-point values, which stay 0 when inner is false.
                double u = uRow + x * du, v = vRow + x * dv;
                if (u < -0.5 || v < -0.5 || u > uMax || v > vMax)
                    continue;
                if (p.mirror & 1)
                    u = src.w - 1 - u;
                if (p.mirror & 2)
                    v = src.h - 1 - v;
                // With u at -0.25 truncation gives 0 and the correction makes it -1, so fu becomes
                // 192 and not a negative weight. Clamping then maps both columns to 0, which
                // repeats the edge pixel.
                int iu = int(u), iv = int(v); // floor: truncation, one down below zero
                iu -= u < iu;
                iv -= v < iv;
                const int fu = int((u - iu) * 256), fv = int((v - iv) * 256);
                const int u0 = std::clamp(iu, 0, src.w - 1), u1 = std::clamp(iu + 1, 0, src.w - 1);
                const int v0 = std::clamp(iv, 0, src.h - 1), v1 = std::clamp(iv + 1, 0, src.h - 1);
                const uint8_t *r0 = src.row(v0), *r1 = src.row(v1);
                const uint8_t *a00 = r0 + u0 * 4, *a01 = r0 + u1 * 4;
                const uint8_t *a10 = r1 + u0 * 4, *a11 = r1 + u1 * 4;
                if (opaqueCopy && (a00[3] & a01[3] & a10[3] & a11[3]) == 255) {
                    // Four opaque neighbours give an opaque sample: it replaces what lies under it.
                    uint8_t *d = drow + x * 4;
                    for (int c = 0; c < 3; ++c) {
                        const int top = a00[c] * (256 - fu) + a01[c] * fu;
                        const int bot = a10[c] * (256 - fu) + a11[c] * fu;
                        d[c] = uint8_t((top * (256 - fv) + bot * fv + (1 << 15)) >> 16);
                    }
                    d[3] = 255;
                    continue;
                }
                // Alpha is interpolated with the same weights as the colour. As the source is
                // premultiplied, clear neighbours add no colour of their own and the sample stays
                // valid for the blend functions.
                for (int c = 0; c < 4; ++c) {
                    const int top = a00[c] * (256 - fu) + a01[c] * fu;
                    const int bot = a10[c] * (256 - fu) + a11[c] * fu;
                    px[c] = uint8_t((top * (256 - fv) + bot * fv + (1 << 15)) >> 16);
                }
                blend(drow + x * 4, px);
            }
        }
    };
    // Per pixel work of a sample is several times a copy's.
    forBands(y0, y1, int64_t(x1 - x0) * 6, [&](int ya, int yb) {
        if (p.blend == VL_BLEND_NORMAL)
            sampleRows(ya, yb, [op](uint8_t *d, const uint8_t *s) { blendNormal(d, s, op); });
        else
            sampleRows(ya, yb, [&](uint8_t *d, const uint8_t *s) { blendMode(d, s, op, p.blend); });
    });
}

// Tells whether applyColorOps has anything to do. An operation added there must be named here too,
// or it is skipped when used alone. Tint counts by its alpha byte, and denoising needs both a
// radius and a strength.
bool ColorOps::any() const
{
    return brightness || contrast || saturation || hue || factor != 100 || balanceU || balanceV || invertY ||
           invertU || invertV || keyMode ||
           blur > 0 || sharpen != 0 || (denoiseRadius > 0 && denoiseStrength > 0) || (tint >> 24) || border > 0;
}

// Blurs all four channels alike, which keeps premultiplied colour at or below alpha. Pixels beyond
// an edge repeat the edge pixel. scratch is resized here and must not be the picture's own
// storage.
void boxBlur(Image &img, double variance, std::vector<uint8_t> &scratch)
{
    if (variance <= 0 || img.empty())
        return;
    // Three box passes approximate a Gaussian of that variance.
    const double sigma = std::sqrt(variance);
    // A box of radius r has variance r * (r + 1) / 3, so three passes give r * (r + 1), and this
    // solves for r. Variance 6 gives (5 - 1) / 2 = 2. The radius is at least 1, so a very small
    // variance still blurs.
    const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    scratch.resize(img.px.size());
    for (int pass = 0; pass < 3; ++pass) {
        // Horizontal into scratch, vertical back.
        for (int y = 0; y < img.h; ++y) {
            const uint8_t *s = img.row(y);
            uint8_t *d = scratch.data() + size_t(y) * img.w * 4;
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += s[std::clamp(k, 0, img.w - 1) * 4 + c];
                for (int x = 0; x < img.w; ++x) {
                    d[x * 4 + c] = uint8_t(sum / (2 * r + 1));
                    // The window slides by adding the pixel that enters and taking off the one
                    // that leaves, so the cost per pixel does not grow with the radius. Both
                    // indexes are clamped as in the first sum, which keeps the running sum equal
                    // to a full one.
                    sum += s[std::min(x + r + 1, img.w - 1) * 4 + c] - s[std::max(x - r, 0) * 4 + c];
                }
            }
        }
        const size_t stride = size_t(img.w) * 4;
        for (int x = 0; x < img.w; ++x) {
            for (int c = 0; c < 4; ++c) {
                const uint8_t *s = scratch.data() + x * 4 + c;
                uint8_t *d = img.px.data() + x * 4 + c;
                int sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += s[std::clamp(k, 0, img.h - 1) * stride];
                for (int y = 0; y < img.h; ++y) {
                    d[y * stride] = uint8_t(sum / (2 * r + 1));
                    sum += s[std::min(y + r + 1, img.h - 1) * stride] - s[std::max(y - r, 0) * stride];
                }
            }
        }
    }
}

namespace {

// With a pixel of 100 whose blur is 80, amount 0.5 gives 110 and -0.5 gives 90; from -1 downwards
// the blur itself remains. Alpha is not changed.
void sharpen(Image &img, double amount, std::vector<uint8_t> &scratch)
{
    // Unsharp mask against a blur of variance 1; a negative amount mixes toward the blur.
    static thread_local std::vector<uint8_t> blurScratch;
    scratch.assign(img.px.begin(), img.px.end());
    Image blurred;
    blurred.w = img.w;
    blurred.h = img.h;
    // The copy moves into blurred without a second allocation, and the swap at the end hands the
    // storage back for later calls. boxBlur gets a buffer of its own, since scratch and the
    // picture change places here.
    blurred.px.swap(scratch);
    boxBlur(blurred, 1.0, blurScratch);
    for (size_t i = 0; i < img.px.size(); i += 4) {
        const int a = img.px[i + 3];
        for (int c = 0; c < 3; ++c) {
            const double s = img.px[i + c], b = blurred.px[i + c];
            const double v = amount > 0 ? s + amount * (s - b) : s + std::min(1.0, -amount) * (b - s);
            // The upper limit is the pixel's alpha and not 255: an overshoot above alpha would
            // break the premultiplied form that blending relies on.
            img.px[i + c] = uint8_t(std::clamp(v, 0.0, double(a)) + 0.5);
        }
    }
    scratch.swap(blurred.px);
}

void denoise(Image &img, int radius, int strength, std::vector<uint8_t> &scratch)
{
    // Edge-keeping mean: only neighbours whose colour lies within the strength join the average.
    radius = std::min(radius, 8);
    // Reads come from this copy, so pixels already smoothed do not feed into the ones after them.
    scratch.assign(img.px.begin(), img.px.end());
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            const uint8_t *c0 = scratch.data() + (size_t(y) * img.w + x) * 4;
            int sum[4] = {0, 0, 0, 0}, n = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= img.h)
                    continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= img.w)
                        continue;
                    const uint8_t *c = scratch.data() + (size_t(yy) * img.w + xx) * 4;
                    if (std::abs(c[0] - c0[0]) > strength || std::abs(c[1] - c0[1]) > strength ||
                        std::abs(c[2] - c0[2]) > strength)
                        continue;
                    // The centre differs from itself by 0 and always joins, given the positive
                    // strength the caller checks for, so n is at least 1 at the division.
                    // Neighbours outside the picture are left out instead of repeated.
                    for (int k = 0; k < 4; ++k)
                        sum[k] += c[k];
                    ++n;
                }
            }
            uint8_t *d = img.row(y) + x * 4;
            for (int k = 0; k < 4; ++k)
                d[k] = uint8_t(sum[k] / n);
        }
    }
}

} // namespace

// Applies the set operations in a fixed order: per pixel the tone curve, saturation, hue, YUV
// changes, key and tint, then denoise, blur, sharpen and border over the whole picture. The input
// and the result are premultiplied.
void applyColorOps(Image &img, const ColorOps &o, std::vector<uint8_t> &scratch)
{
    if (img.empty() || !o.any())
        return;
    // Per-channel tone curve: level, contrast around mid-grey, then the factor.
    uint8_t lut[256];
    for (int v = 0; v < 256; ++v) {
        double x = v + o.brightness;
        // A contrast of 51 scales distances from 128 by 306 / 255 = 1.2, so level 160 becomes 166.
        // A contrast of -255 flattens everything to 128.
        x = (x - 128.0) * (255.0 + o.contrast) / 255.0 + 128.0;
        x = x * o.factor / 100.0;
        lut[v] = clamp8(x);
    }
    const bool tone = o.brightness || o.contrast || o.factor != 100;
    const double sat = (255.0 + o.saturation) / 255.0;
    const double hr = o.hue * M_PI / 180.0, hc = std::cos(hr), hs = std::sin(hr);
    // Luminance-keeping turn about the grey axis.
    const double m[9] = {0.213 + hc * 0.787 - hs * 0.213, 0.715 - hc * 0.715 - hs * 0.715, 0.072 - hc * 0.072 + hs * 0.928,
                         0.213 - hc * 0.213 + hs * 0.143, 0.715 + hc * 0.285 + hs * 0.140, 0.072 - hc * 0.072 - hs * 0.283,
                         0.213 - hc * 0.213 - hs * 0.787, 0.715 - hc * 0.715 + hs * 0.715, 0.072 + hc * 0.928 + hs * 0.072};
    uint8_t key[3] = {uint8_t(o.key >> 16), uint8_t(o.key >> 8), uint8_t(o.key)};
    // These modes take the key colour from the top left pixel, converted back to plain colour, in
    // the order red, green, blue. It has to be read before the loop alters that pixel. When the
    // pixel is fully clear, the colour given in o.key stays in use.
    if (o.keyMode == 1 || o.keyMode == 3) {
        const uint8_t *p = img.px.data();
        if (p[3]) {
            key[0] = uint8_t(std::min(255, p[2] * 255 / p[3]));
            key[1] = uint8_t(std::min(255, p[1] * 255 / p[3]));
            key[2] = uint8_t(std::min(255, p[0] * 255 / p[3]));
        }
    }
    const int ta = int(o.tint >> 24);
    const int tr = int((o.tint >> 16) & 255), tg = int((o.tint >> 8) & 255), tb = int(o.tint & 255);
    const bool yuv = o.balanceU || o.balanceV || o.invertY || o.invertU || o.invertV;
    const bool perPixel = tone || o.saturation || o.hue || yuv || o.keyMode || ta;
    if (perPixel) {
        for (size_t i = 0; i < img.px.size(); i += 4) {
            uint8_t *p = &img.px[i];
            int a = p[3];
            if (a == 0)
                continue;
            double b = p[0], g = p[1], r = p[2];
            // The operations are meant for plain colour, so the alpha is divided out here and
            // multiplied back at the end. Clear pixels were skipped above, which also avoids a
            // division by zero.
            if (a < 255) {
                b = b * 255 / a;
                g = g * 255 / a;
                r = r * 255 / a;
            }
            if (tone) {
                r = lut[clamp8(r)];
                g = lut[clamp8(g)];
                b = lut[clamp8(b)];
            }
            if (o.saturation) {
                const double grey = 0.299 * r + 0.587 * g + 0.114 * b;
                r = grey + (r - grey) * sat;
                g = grey + (g - grey) * sat;
                b = grey + (b - grey) * sat;
            }
            if (o.hue) {
                // Each row of the matrix adds up to 1 at any angle, so a grey pixel keeps its
                // value. New values go to temporaries because all three lines need the old ones.
                const double nr = m[0] * r + m[1] * g + m[2] * b;
                const double ng = m[3] * r + m[4] * g + m[5] * b;
                const double nb = m[6] * r + m[7] * g + m[8] * b;
                r = nr;
                g = ng;
                b = nb;
            }
            if (yuv) {
                double y = 0.299 * r + 0.587 * g + 0.114 * b;
                // u and v are centred on 0 here, so inverting one is a change of sign. An inverted
                // channel ignores its balance.
                double u = -0.168736 * r - 0.331264 * g + 0.5 * b;
                double v = 0.5 * r - 0.418688 * g - 0.081312 * b;
                y = o.invertY ? 255.0 - y : y;
                u = o.invertU ? -u : u + o.balanceU;
                v = o.invertV ? -v : v + o.balanceV;
                r = y + 1.402 * v;
                g = y - 0.344136 * u - 0.714136 * v;
                b = y + 1.772 * u;
            }
            if (o.keyMode) {
                const double dr = r - key[0], dg = g - key[1], db = b - key[2];
                // Root mean square distance to the key colour, from 0 to 255. With threshold 30
                // and range 20, a distance of 40 keeps half of the alpha, 30 or less removes the
                // pixel, and 50 or more leaves it whole.
                const double d = std::sqrt((dr * dr + dg * dg + db * db) / 3.0);
                double k = 1.0;
                if (d <= o.keyThreshold)
                    k = 0.0;
                else if (o.keyRange > 0 && d < o.keyThreshold + o.keyRange)
                    k = (d - o.keyThreshold) / o.keyRange;
                a = int(std::lround(a * k));
            }
            if (ta) {
                // Moves the colour toward the tint by the tint's alpha: 0 leaves it, 255 replaces
                // it. It comes after the key, so tinting does not affect which pixels are removed.
                r += (tr - r) * ta / 255.0;
                g += (tg - g) * ta / 255.0;
                b += (tb - b) * ta / 255.0;
            }
            // Uses the alpha left by the key, so a removed pixel gets colour 0 along with alpha 0.
            const double f = a / 255.0;
            p[0] = clamp8(std::clamp(b, 0.0, 255.0) * f);
            p[1] = clamp8(std::clamp(g, 0.0, 255.0) * f);
            p[2] = clamp8(std::clamp(r, 0.0, 255.0) * f);
            p[3] = uint8_t(a);
        }
    }
    if (o.denoiseRadius > 0 && o.denoiseStrength > 0)
        denoise(img, o.denoiseRadius, o.denoiseStrength, scratch);
    if (o.blur > 0)
        boxBlur(img, o.blur, scratch);
    if (o.sharpen != 0)
        sharpen(img, o.sharpen, scratch);
    // Drawn last so that blur and sharpening do not touch it. All four bytes are 255, an opaque
    // white frame laid over the picture's outer pixels.
    if (o.border > 0) {
        const int b = std::min({o.border, img.w, img.h});
        for (int y = 0; y < img.h; ++y) {
            uint8_t *row = img.row(y);
            const bool edgeRow = y < b || y >= img.h - b;
            for (int x = 0; x < img.w; ++x)
                if (edgeRow || x < b || x >= img.w - b)
                    std::memset(row + x * 4, 255, 4);
        }
    }
}

// ---- sequential picture decoding -----------------------------------------------------------------

std::atomic<int64_t> &decodedVideoPackets()
{
    static std::atomic<int64_t> count{0};
    return count;
}

VideoCursor::~VideoCursor() { close(); }

// Gives the cursor a new number whenever its current frame may have changed. The counter is shared
// by all cursors and atomic, so two cursors do not end up with the same number and an old number
// does not return.
void VideoCursor::bump()
{
    static std::atomic<uint64_t> serials{0};
    m_serial = ++serials;
}

// Brings the cursor back to its unopened state; it may run on one that is closed already, as
// open() and the destructor do. The decoder is dropped before the demuxer whose stream it was
// opened from.
void VideoCursor::close()
{
    bump();
    av_frame_free(&m_cur);
    av_frame_free(&m_next);
    av_packet_free(&m_packet);
    m_decoder.reset();
    m_demuxer.reset();
    m_stream.reset();
    m_hasCur = m_hasNext = m_eof = m_still = m_parked = m_parkedTouched = false;
    m_open = false;
    m_duration = 0;
    m_rotation = m_mirror = 0;
}

// Builds what decoding needs from m_stream. On failure some members may already be set, so the
// caller has to close(), as at() does.
bool VideoCursor::openDecoding()
{
    m_demuxer = Demuxer::open(m_stream, nullptr);
    if (!m_demuxer || !m_demuxer->videoStream()) {
        m_demuxer.reset();
        return false;
    }
    m_decoder = Decoder::open(m_demuxer->videoStream(), 0);
    m_packet = av_packet_alloc();
    m_cur = av_frame_alloc();
    m_next = av_frame_alloc();
    return m_decoder && m_packet && m_cur && m_next;
}

namespace {

// What opening a cursor learns of a media's pictures.
struct PictureFacts {
    int64_t duration = 0;
    bool still = false;
    int rotation = 0, mirror = 0;
};

// Facts of media already probed, by the identity of their bytes: a timeline holds many clips of one
// file, and probing is the costly part of binding each.
class FactsCache {
public:
    bool find(const std::string &id, PictureFacts &out)
    {
        // Media without an identity are neither found nor stored, since they would otherwise all
        // share one entry and its facts.
        if (id.empty())
            return false;
        std::lock_guard lk(m_lock);
        auto it = m_facts.find(id);
        if (it == m_facts.end())
            return false;
        out = it->second;
        return true;
    }
    void put(const std::string &id, const PictureFacts &f)
    {
        if (id.empty())
            return;
        std::lock_guard lk(m_lock);
        if (m_facts.size() >= 4096)
            m_facts.clear(); // a bound, not a policy: probing again is only slower
        m_facts[id] = f;
    }

private:
    std::mutex m_lock;
    std::map<std::string, PictureFacts> m_facts;
};

FactsCache &factsCache()
{
    static FactsCache *cache = new FactsCache; // outlives cursors closed at exit
    return *cache;
}

// Probes the media for its pictures without opening a decoder; false when it has none the engine
// can decode.
bool probePictures(const std::shared_ptr<Stream> &stream, PictureFacts &f)
{
    const std::string id = stream->identity();
    // The lock is not held while probing. Two threads may therefore probe the same media at the
    // same time; both store the same kind of entry and the later one simply replaces the first.
    if (factsCache().find(id, f))
        return true;
    std::unique_ptr<Demuxer> d = Demuxer::open(stream, nullptr);
    AVStream *st = d ? d->videoStream() : nullptr;
    if (!st || !avcodec_find_decoder(st->codecpar->codec_id))
        return false;
    f.duration = std::max<int64_t>(0, d->durationUs());
    // Cover art counts as a single picture, and so does a stream without a known positive
    // duration. at() then decodes one frame and returns it for every time.
    f.still = d->videoIsCover() || f.duration <= 0;
    displayTurn(st, f.rotation, f.mirror);
    factsCache().put(id, f);
    return true;
}

} // namespace

// Replaces whatever was open before, even when it then fails. Success means that a decoder exists
// for the media, not that one could be started: that is found out by the first at(), which returns
// null and closes the cursor if it fails.
bool VideoCursor::open(std::shared_ptr<Stream> stream)
{
    close();
    if (!stream)
        return false;
    PictureFacts f;
    if (!probePictures(stream, f))
        return false;
    m_stream = std::move(stream);
    m_duration = f.duration;
    m_still = f.still;
    m_rotation = f.rotation;
    m_mirror = f.mirror;
    // The demuxer and decoder (with its threads) open on the first picture asked for: a clip bound
    // but never shown costs neither.
    m_parked = true;
    m_parkedTouched = false;
    m_open = true;
    return true;
}

// Frees the decoder, demuxer and frames but keeps the stream and the probed facts, so the next
// at() can reopen. Frame pointers handed out earlier become invalid. A cursor that holds no
// demuxer is left as it is.
void VideoCursor::park()
{
    if (!m_demuxer)
        return;
    bump();
    m_parkedTouched = m_demuxer->touched;
    av_frame_free(&m_cur);
    av_frame_free(&m_next);
    av_packet_free(&m_packet);
    m_decoder.reset();
    m_demuxer.reset();
    m_hasCur = m_hasNext = m_eof = false;
    m_parked = true;
}

void shownSize(const AVFrame *f, int rotation, int &w, int &h)
{
    const bool swap = rotation == 90 || rotation == 270;
    w = f ? (swap ? f->height : f->width) : 0;
    h = f ? (swap ? f->width : f->height) : 0;
}

// Converts the part of src given by cx, cy, cw and ch, measured in the picture as shown, into w by
// h pixels of out. The scaler works on the stored orientation into scratch, and the turn is done
// afterwards on the already scaled pixels. out and scratch must be different images.
bool convertTurned(Scaler &sws, const AVFrame *src, int rotation, int mirror, int cx, int cy, int cw, int ch, int w,
                   int h, Image &out, Image &scratch, bool exact)
{
    if (!src)
        return false;
    if (rotation == 0 && !mirror)
        return convertFrame(sws, src, cx, cy, cw, ch, w, h, out, exact);
    // The crop corners taken back through the turn and the mirror into stored pixels.
    const int sw = src->width, sh = src->height;
    if (cw <= 0 || ch <= 0) {
        cx = cy = 0;
        shownSize(src, rotation, cw, ch);
    }
    // For a 1920 by 1080 frame with rotation 90, the shown crop at (100, 200) of 300 by 400 has
    // corners that map to (200, 980) and (600, 680). Corners may change sides this way, so the
    // minimum and the absolute difference below form the stored box: (200, 680), 400 by 300.
    auto back = [&](int X, int Y, int &x, int &y) {
        switch (rotation) {
        case 90: x = Y; y = sh - X; break;
        case 180: x = sw - X; y = sh - Y; break;
        case 270: x = sw - Y; y = X; break;
        default: x = X; y = Y; break;
        }
        if (mirror)
            x = sw - x;
    };
    int x0, y0, x1, y1;
    back(cx, cy, x0, y0);
    back(cx + cw, cy + ch, x1, y1);
    const bool swap = rotation == 90 || rotation == 270;
    if (!convertFrame(sws, src, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0),
                      swap ? h : w, swap ? w : h, scratch, exact))
        return false;
    out.resize(w, h);
    turnPixels(scratch.px.data(), scratch.w * 4, scratch.w, scratch.h, rotation, mirror, out.px.data(), w * 4);
    return true;
}

// Fetches the next frame in output order into `into` and its time in microseconds. False means the
// end or a failure. The demuxer and decoder must be open.
bool VideoCursor::decodeNext(AVFrame *into, int64_t &time)
{
    AVCodecContext *ctx = m_decoder->ctx;
    AVStream *st = m_demuxer->videoStream();
    if (m_demuxer->videoIsCover()) {
        // A cover is one packet kept with the stream, so there is one frame to give. m_eof marks
        // it as used up, and the empty packet makes the decoder release the frame instead of
        // waiting for more input.
        if (m_eof)
            return false;
        m_eof = true;
        if (avcodec_send_packet(ctx, &st->attached_pic) < 0)
            return false;
        avcodec_send_packet(ctx, nullptr);
        if (avcodec_receive_frame(ctx, into) < 0)
            return false;
        time = 0;
        return true;
    }
    for (int guard = 0; guard < 100000; ++guard) {
        const int r = avcodec_receive_frame(ctx, into);
        if (r == 0) {
            const int64_t t = m_demuxer->toMicros(into->best_effort_timestamp, m_demuxer->video);
            // A frame without a timestamp is placed one microsecond after the current one, so
            // times keep rising and at() still moves on.
            time = t == VL_TIME_UNKNOWN ? (m_hasCur ? m_curT + 1 : 0) : t;
            return true;
        }
        if (r == AVERROR_EOF)
            return false;
        if (m_eof)
            return false;
        const int rr = av_read_frame(m_demuxer->fmt, m_packet);
        if (rr < 0) {
            m_eof = true;
            // The empty packet starts draining: frames the decoder held back for reordering still
            // come out of the following rounds, until it reports the end.
            avcodec_send_packet(ctx, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_demuxer->video) {
            decodedVideoPackets().fetch_add(1, std::memory_order_relaxed);
            avcodec_send_packet(ctx, m_packet);
        }
        av_packet_unref(m_packet);
    }
    return false;
}

// Tells whether at(t) would return its frame without decoding or seeking. The tests mirror those
// in at() and have to change together with them.
bool VideoCursor::ready(int64_t t) const
{
    if (m_parked || !m_demuxer || !m_hasCur)
        return false;
    if (m_still)
        return true;
    if (t < m_curT)
        return false;
    // With a next frame known, the current one is right until that frame's time. At the end of the
    // stream the last picture stands for up to two seconds more; beyond that at() would treat t as
    // a jump and seek.
    return m_hasNext ? m_nextT > t : m_eof && t <= m_curT + 2000000;
}

// Returns the frame shown at t, the last one whose time is not after t, or null when nothing could
// be decoded. The frame belongs to the cursor and may be replaced by the next at(), park() or
// close().
const AVFrame *VideoCursor::at(int64_t t)
{
    if (m_parked) {
        m_parked = false;
        if (!openDecoding()) {
            close();
            return nullptr;
        }
        // A cursor that had read seeks to t, as it would have on a jump.
        m_demuxer->touched = m_parkedTouched;
    }
    if (!m_demuxer)
        return nullptr;
    if (m_still) {
        if (!m_hasCur) {
            int64_t ft = 0;
            bump();
            m_hasCur = decodeNext(m_cur, ft);
            m_curT = 0;
        }
        return m_hasCur ? m_cur : nullptr;
    }
    const bool behind = m_hasCur && t < m_curT;
    // Short steps forward are decoded through, longer ones seek. With the current frame at 1.0 s
    // and the next at 1.04 s, a request for 2.9 s reads on, while one for 4 s seeks.
    const bool farAhead = m_hasCur && t > m_curT + 2000000 && (!m_hasNext || t > m_nextT + 2000000);
    // A fresh cursor seeks too unless it starts near the beginning: reading from the start to a
    // picture near the end of a long file decodes all of it.
    const bool fresh = !m_hasCur && (m_demuxer->touched || t > 2000000);
    if (behind || farAhead || fresh) {
        m_demuxer->seek(std::max<int64_t>(0, t));
        // The decoder still holds frames and references from the old position, which would
        // otherwise come out after the jump. m_eof is cleared too, because reading goes on from
        // the new place.
        avcodec_flush_buffers(m_decoder->ctx);
        m_hasCur = m_hasNext = m_eof = false;
        bump();
    }
    m_demuxer->touched = true;
    for (;;) {
        if (m_hasNext) {
            // Staying on the current frame needs proof that the next one is later than t, hence
            // the look one frame ahead. The next frame is kept for the following call.
            if (m_nextT > t && m_hasCur)
                return m_cur;
            // Swapping the pointers makes the next frame current without copying; the old current
            // frame is released by the unref before the next decode.
            std::swap(m_cur, m_next);
            bump();
            m_curT = m_nextT;
            m_hasCur = true;
            m_hasNext = false;
            if (m_curT > t)
                return m_cur; // the first frame lies after t: nearest one
        }
        int64_t ft = 0;
        av_frame_unref(m_next);
        if (!decodeNext(m_next, ft))
            return m_hasCur ? m_cur : nullptr; // the last picture stays after the end
        m_nextT = ft;
        m_hasNext = true;
    }
}

} // namespace vl
