// Tintvane: pictures decoded with FFmpeg, layer lists from folders, and our own effect pictures.
#include "platform/tintvane/tintvane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// decodePicture() gives nothing for a picture wider or higher than this.
constexpr int kMaxSide = 8192;
constexpr int kEffectSide = 256;
constexpr int kMaxLayers = 64;

// Guards g_live, which callers on different threads may change at the same time.
std::mutex g_lock;
std::unordered_set<const void *> g_live; // images and lists handed out

// Owns all that a layer list points to: the entries in layers refer to the strings in names and
// the pictures in data. The vectors must not grow once those pointers are taken. list stays the
// first member, because tvReleaseLayers() gets back from it to the store.
struct ListStore {
    tv_layer_list list{};
    std::vector<tv_layer> layers;
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> data;
};

// Makes a fully transparent picture: the mark "TVIM", then width, height and bytes per row as
// 32-bit integers, then from byte 16 the pixels, four bytes each (blue, green, red, alpha). A 2 x
// 1 picture takes 16 + 8 = 24 bytes. Those who fill it write from byte 16 on.
std::vector<uint8_t> newPicture(int w, int h)
{
    std::vector<uint8_t> d(16 + size_t(w) * h * 4, 0);
    std::memcpy(d.data(), "TVIM", 4);
    const int32_t hdr[3] = {w, h, w * 4};
    std::memcpy(d.data() + 4, hdr, sizeof hdr);
    return d;
}

// Frame `index` (modulo the frames there are) of a picture file, as TVIM data; empty on failure.
std::vector<uint8_t> decodePicture(const char *path, int index)
{
    std::vector<uint8_t> out;
    AVFormatContext *fmt = nullptr;
    // On failure FFmpeg has freed the context itself, so there is nothing to clean up yet.
    if (avformat_open_input(&fmt, path, nullptr, nullptr) < 0)
        return out;
    AVCodecContext *ctx = nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    AVFrame *keep = av_frame_alloc();
    int got = 0;
    const int st = avformat_find_stream_info(fmt, nullptr) >= 0
                       ? av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                       : -1;
    const AVCodec *codec = st >= 0 ? avcodec_find_decoder(fmt->streams[st]->codecpar->codec_id) : nullptr;
    // Evaluated left to right, so each step runs only when the one before it worked. After a
    // failure got stays 0 and the code falls through to the common clean-up.
    if (codec && pkt && frame && keep && (ctx = avcodec_alloc_context3(codec)) &&
        avcodec_parameters_to_context(ctx, fmt->streams[st]->codecpar) >= 0 && avcodec_open2(ctx, codec, nullptr) >= 0) {
        // Walk the frames; a wanted index past the end wraps by the count found.
        index = std::max(0, index);
        bool flushing = false;
        for (int guard = 0; guard < 100000; ++guard) {
            // Frames are taken out before more data goes in: EAGAIN means that the decoder wants
            // another packet, so the send below finds room.
            const int r = avcodec_receive_frame(ctx, frame);
            if (r == 0) {
                // keep holds the newest frame, so a file with a single frame gives that frame for
                // any index.
                av_frame_unref(keep);
                av_frame_move_ref(keep, frame);
                // Index 2 stops at the third frame, with got at 3.
                if (got++ == index)
                    break;
                continue;
            }
            if (r == AVERROR_EOF || (r != AVERROR(EAGAIN)))
                break;
            // Still no frame after the end was signalled: nothing more will come.
            if (flushing)
                break;
            if (av_read_frame(fmt, pkt) < 0) {
                flushing = true;
                // A null packet tells the decoder that the input has ended, so that it hands out
                // the frames it held back.
                avcodec_send_packet(ctx, nullptr);
                continue;
            }
            if (pkt->stream_index == st)
                avcodec_send_packet(ctx, pkt);
            av_packet_unref(pkt);
        }
        // Index 7 in a file of 3 frames ends with got at 3, so the file is decoded anew for frame
        // 7 % 3 = 1. That index is below the count, so the second pass reaches it. All is released
        // first, since the second call opens its own set.
        if (got > 0 && index >= got && got > 1) {
            // Wrapped: decode again up to index % got.
            avcodec_free_context(&ctx);
            av_frame_free(&frame);
            av_frame_free(&keep);
            av_packet_free(&pkt);
            avformat_close_input(&fmt);
            return decodePicture(path, index % got);
        }
    }
    // got above 0 also proves that keep was allocated. The scaler keeps the size and only converts
    // the pixel format.
    if (got > 0 && keep->width > 0 && keep->height > 0 && keep->width <= kMaxSide && keep->height <= kMaxSide) {
        SwsContext *sws = sws_getContext(keep->width, keep->height, AVPixelFormat(keep->format), keep->width,
                                         keep->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (sws) {
            out = newPicture(keep->width, keep->height);
            uint8_t *dst[4] = {out.data() + 16, nullptr, nullptr, nullptr};
            int stride[4] = {keep->width * 4, 0, 0, 0};
            sws_scale(sws, keep->data, keep->linesize, 0, keep->height, dst, stride);
            sws_freeContext(sws);
        }
    }
    // These calls accept null pointers, so this serves every way of getting here.
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_frame_free(&keep);
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return out;
}

// The image filters that motions ask for, drawn as light laid over the overlay's box: streaks running out from
// the middle for the zoom blurs (from the middle of each tile for the tile variants), a sheen rolling in from one
// side for the flip rolls, soft bands for the blurry rolls and crosses, rings for the ripple. Empty for another
// name.
std::vector<uint8_t> motionFilterPicture(const std::string &name, double k)
{
    enum Kind { None, Zoom, Sheen, Bands, Rings } kind = None;
    int tiles = 1;
    double dirX = 0, dirY = 0; // where the light comes from (sheen) or the bands run across (bands)
    if (name == "Zoom Blur") {
        kind = Zoom;
    } else if (name == "Tile Zoom Blur") {
        kind = Zoom;
        tiles = 3;
    } else if (name == "Tile Zoom Blur 1") {
        kind = Zoom;
        tiles = 2;
    } else if (name == "Flip Roll Up") {
        kind = Sheen;
        dirY = -1;
    } else if (name == "Flip Roll Down") {
        kind = Sheen;
        dirY = 1;
    } else if (name == "Flip Roll Left") {
        kind = Sheen;
        dirX = -1;
    } else if (name == "Flip Roll Right") {
        kind = Sheen;
        dirX = 1;
    } else if (name == "Blurry Roll Down") {
        kind = Bands;
        dirY = 1;
    } else if (name == "Blurry Roll Left") {
        kind = Bands;
        dirX = 1;
    } else if (name == "Blurry Cross Right Up") {
        kind = Bands;
        // About 1/√2 each, so the direction has length 1 and the slanted bands lie as close
        // together as the straight ones.
        dirX = dirY = 0.70710678;
    } else if (name == "Ripple") {
        kind = Rings;
    }
    if (kind == None)
        return {};
    const int n = kEffectSide;
    std::vector<uint8_t> d = newPicture(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured at pixel centres, so u and v stay strictly between 0 and 1.
            const double u = (x + 0.5) / n, v = (y + 0.5) / n;
            double a = 0;
            switch (kind) {
            case Zoom: {
                // Position within the tile, from -0.5 to 0.5. With 3 tiles, u = 0.5 gives 1.5 - 1
                // - 0.5 = 0, the middle of the second tile. r then runs from 0 there to 1 at the
                // tile's corners.
                const double tu = u * tiles - std::floor(u * tiles) - 0.5, tv = v * tiles - std::floor(v * tiles) - 0.5;
                const double r = std::sqrt(tu * tu + tv * tv) / std::sqrt(0.5);
                // Twelve streaks around the middle. The factor must be a whole number, or a seam
                // shows where atan2() jumps from π to -π.
                a = 0.6 * r * (0.5 + 0.5 * std::sin(std::atan2(tv, tu) * 12));
                break;
            }
            case Sheen: {
                // 1 at the side the roll comes from, 0 at the other.
                const double t = dirX != 0 ? (dirX > 0 ? 1 - u : u) : (dirY > 0 ? 1 - v : v);
                // The square makes the light fall off quickly: 0.6 at the bright side, 0.15
                // halfway.
                a = 0.6 * t * t;
                break;
            }
            case Bands:
                // Four bands over a distance equal to the box's side.
                a = 0.45 * (0.5 + 0.5 * std::sin((u * dirX + v * dirY) * 2 * 3.14159265358979 * 4));
                break;
            case Rings: {
                const double du = u - 0.5, dv = v - 0.5;
                a = 0.5 * (0.5 + 0.5 * std::sin(std::sqrt(du * du + dv * dv) * 60));
                break;
            }
            case None: break;
            }
            uint8_t *p = d.data() + 16 + (size_t(y) * n + x) * 4;
            // Plain white throughout; the shape is in the alpha alone, and the colour is not
            // multiplied by it. At full strength a band peaks at 0.45 * 255, rounded to 115.
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::clamp(int(std::lround(a * k * 255)), 0, 255));
        }
    return d;
}

// The library's effect pictures: colour washes and masks laid over an area at a strength.
std::vector<uint8_t> effectPicture(const std::string &name, int strength)
{
    // Motion filters are tried first; an empty result means that the name is not one of them. A
    // strength outside 0 to 100 is clamped, so 150 acts as 100.
    if (std::vector<uint8_t> motion = motionFilterPicture(name, std::clamp(strength, 0, 100) / 100.0); !motion.empty())
        return motion;
    const double k = std::clamp(strength, 0, 100) / 100.0;
    const int n = kEffectSide;
    std::vector<uint8_t> d = newPicture(n, n);
    // Takes red, green, blue but stores blue first, as the picture format wants.
    auto put = [&](int x, int y, int r, int g, int b, double a) {
        uint8_t *p = d.data() + 16 + (size_t(y) * n + x) * 4;
        p[0] = uint8_t(std::clamp(b, 0, 255));
        p[1] = uint8_t(std::clamp(g, 0, 255));
        p[2] = uint8_t(std::clamp(r, 0, 255));
        p[3] = uint8_t(std::clamp(int(std::lround(a * 255)), 0, 255));
    };
    // A fixed start, so the grain is the same on each call.
    uint32_t seed = 12345;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = (x + 0.5) / n - 0.5, dy = (y + 0.5) / n - 0.5;
            // 0 in the middle, nearly 1 in the corners. At the middle of an edge it is about 0.71,
            // which the vignette squares to half its strength.
            const double rr = std::sqrt(dx * dx + dy * dy) / std::sqrt(0.5);
            if (name == "vignette")
                put(x, y, 0, 0, 0, k * std::pow(rr, 2.0));
            else if (name == "warm")
                put(x, y, 255, 140, 40, 0.35 * k);
            else if (name == "cool")
                put(x, y, 40, 110, 255, 0.35 * k);
            else if (name == "sepia")
                put(x, y, 112, 66, 20, 0.5 * k);
            else if (name == "fade")
                put(x, y, 255, 255, 255, 0.4 * k);
            else if (name == "grain") {
                seed = seed * 1664525u + 1013904223u;
                // Uses the top eight bits, because the low bits of such a generator repeat after
                // short periods.
                const int v = int(seed >> 24);
                put(x, y, v, v, v, 0.25 * k);
            } else
                return {};
        }
    return d;
}

// Copies the picture into malloc() memory, which tvReleaseImage() gives back with free(), and
// enters it in g_live. Empty data or a failed allocation gives null and size 0. The largest
// decoded picture, 8192 x 8192, takes 268435472 bytes and still fits an int.
void *keepImage(std::vector<uint8_t> data, int *size)
{
    if (data.empty()) {
        if (size)
            *size = 0;
        return nullptr;
    }
    void *mem = std::malloc(data.size());
    if (!mem) {
        if (size)
            *size = 0;
        return nullptr;
    }
    std::memcpy(mem, data.data(), data.size());
    if (size)
        *size = int(data.size());
    std::lock_guard lk(g_lock);
    g_live.insert(mem);
    return mem;
}

bool isPictureFile(const std::string &name)
{
    static const char *const ext[] = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".tif", ".tiff", ".apng"};
    std::string lower = name;
    // tolower() is undefined for negative values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char *e : ext) {
        const size_t n = std::strlen(e);
        // The name must be longer than the extension: "A.PNG" passes, a bare ".png" does not.
        if (lower.size() > n && lower.compare(lower.size() - n, n, e) == 0)
            return true;
    }
    return false;
}

} // namespace

extern "C" {

TV_API void tvReleaseImage(void *image)
{
    if (!image)
        return;
    {
        std::lock_guard lk(g_lock);
        // Only a pointer found in g_live is freed, and the erase settles which of two callers
        // frees it. Null, or a handle already released, does nothing.
        if (!g_live.erase(image))
            return;
    }
    std::free(image);
}

// Frees the whole store, so the layers' names and pictures go with the list. They are not handles
// of their own and must not be used afterwards.
TV_API void tvReleaseLayers(tv_layer_list *list)
{
    if (!list)
        return;
    {
        std::lock_guard lk(g_lock);
        if (!g_live.erase(list))
            return;
    }
    // The record is the first member of its store.
    delete reinterpret_cast<ListStore *>(list);
}

TV_API void tvLoadImage(const char *pathOrEffect, int indexOrStrength, void **image, int *size)
{
    if (size)
        *size = 0;
    if (!image)
        return;
    // *image is read before it is written: it must hold null or an image from an earlier call,
    // which is released here.
    tvReleaseImage(*image);
    *image = nullptr;
    if (!pathOrEffect || !*pathOrEffect)
        return;
    struct stat st {};
    std::vector<uint8_t> data;
    // For a regular file the number is a frame index; any other text is taken as an effect name
    // and the number as its strength. A missing file thus ends as an unknown effect: null, size 0.
    if (::stat(pathOrEffect, &st) == 0 && S_ISREG(st.st_mode))
        data = decodePicture(pathOrEffect, indexOrStrength);
    else
        data = effectPicture(pathOrEffect, indexOrStrength);
    *image = keepImage(std::move(data), size);
}

TV_API void tvLoadLayers(const char *path, int index, tv_layer_list **list)
{
    if (!list)
        return;
    tvReleaseLayers(*list);
    // A list is handed out even when path is no folder or holds no pictures: its count is 0 and
    // its layers pointer null. It needs releasing all the same.
    auto *store = new ListStore;
    static_assert(offsetof(ListStore, list) == 0, "the record leads its store");
    store->list.version = 1;
    struct stat st {};
    if (path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::vector<std::string> files;
        if (DIR *dir = ::opendir(path)) {
            while (dirent *e = ::readdir(dir))
                if (e->d_name[0] != '.' && isPictureFile(e->d_name))
                    files.emplace_back(e->d_name);
            ::closedir(dir);
        }
        // readdir() gives no order. Names sort by bytes, so "10.png" comes before "2.png".
        std::sort(files.begin(), files.end());
        // Cut before decoding, so files that turn out unreadable count towards the 64 too.
        if (files.size() > size_t(kMaxLayers))
            files.resize(kMaxLayers);
        for (const auto &f : files) {
            // The index wraps for each file by its own number of frames.
            auto data = decodePicture((std::string(path) + "/" + f).c_str(), index);
            if (data.empty())
                continue;
            // Added together with its picture, so that names[i] belongs to data[i]. Only the last
            // extension goes: "a.b.png" becomes "a.b".
            store->names.push_back(f.substr(0, f.rfind('.')));
            store->data.push_back(std::move(data));
        }
        // A separate pass, after names and data have stopped growing: a growing vector moves its
        // strings, and the c_str() of a short one would then dangle.
        for (size_t i = 0; i < store->data.size(); ++i) {
            tv_layer l{};
            l.name = store->names[i].c_str();
            l.data = store->data[i].data();
            l.size = int32_t(store->data[i].size());
            l.value24 = l.saturation = l.contrast = 100;
            l.values56[0] = l.values56[1] = 100;
            store->layers.push_back(l);
        }
    }
    store->list.count = int32_t(store->layers.size());
    store->list.layers = store->layers.empty() ? nullptr : store->layers.data();
    {
        std::lock_guard lk(g_lock);
        g_live.insert(&store->list);
    }
    *list = &store->list;
}

// Images and lists count together; a list is one handle however many layers it has.
TV_API int tvLiveHandles(void)
{
    std::lock_guard lk(g_lock);
    return int(g_live.size());
}

} // extern "C"
