// effects_bench mask [FRAMES] [PRESET]: every mask transition painting a 1080p mask, in milliseconds per
// frame over the whole transition (FRAMES frames from its start to its end, entering), against
// libavfilter's xfade filter running its nearest transition over two 1080p grey clips for as many
// frames on one thread. The ratio is the preset's time over xfade's.
#include "bench/effects_bench/mask_bench.h"

#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

#include <QByteArray>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr qint64 kDuration = 1000000;

using Clock = std::chrono::steady_clock;
// The steady clock does not jump when the system time is set, so a difference cannot come out
// negative.
double millis(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Each mask transition and the xfade transition that does most nearly the same.
struct Peer
{
    // The preset's name as the descriptor table spells it, and the value given to xfade's
    // transition option.
    const char *preset, *xfade;
};
// Searched from the top by exact name; several presets may share one xfade transition.
const Peer kPeers[] = {
    {"Alpha", "fade"},
    {"Pull Down", "wipedown"},
    {"Col Split", "vertopen"},
    {"Col Merge", "vertclose"},
    {"Row Split", "horzopen"},
    {"Row Merge", "horzclose"},
    {"Grid Zoom In", "rectcrop"},
    {"Grid Zoom Out", "rectcrop"},
    {"Horizontal Shutter", "vdslice"},
    {"Vertical Shutter", "hrslice"},
    {"Erase Left", "wiperight"},
    {"Erase Right", "wipeleft"},
    {"Erase Up", "wipeup"},
    {"Erase Down", "wipedown"},
    {"Linear Wipe", "diagbr"},
    {"Insert", "wipebr"},
    {"Round Zoom In", "circleopen"},
    {"Round Zoom Out", "circleclose"},
    {"Sweep", "radial"},
    {"Storage", "squeezev"},
    {"Insert Center", "rectcrop"},
    {"Oblique Row Split", "horzopen"},
    {"Insert Left", "slideright"},
    {"Insert Right", "slideleft"},
    {"Insert Up", "slideup"},
    {"Insert Down", "slidedown"},
    {"Triangle Erase", "wiperight"},
    {"Row Through", "hrslice"},
    {"Col Through", "vdslice"},
    {"Cross Split", "vertopen"},
    {"Cross Merge", "vertclose"},
    {"X Cross Split", "diagtl"},
    {"Staircase", "diagtl"},
    {"Pile Up", "slidedown"},
    {"Diamond Out", "circleopen"},
    {"Diamond In", "circleclose"},
    {"Sector Clockwise", "radial"},
    {"Sector AntiClockwise", "radial"},
    {"Cross Grating", "hlslice"},
    {"Erase Left 1", "smoothright"},
    {"Erase Right 1", "smoothleft"},
    {"Erase Up 1", "smoothup"},
    {"Erase Down 1", "smoothdown"},
    {"Scan", "radial"},
    {"Scan Clockwise", "radial"},
    {"Block Random Appear", "dissolve"},
    {"Block Random Zoom In", "pixelize"},
    {"Block Random Zoom Out", "pixelize"},
    {"Block Slope Appear", "diagbr"},
    {"Block Slope Zoom In", "diagbr"},
    {"Block Slope Zoom Out", "diagbr"},
    {"LInsertUpREraseRight", "wiperight"},
    {"Arround Zoom In", "rectcrop"},
    {"Fade Gray", "fadegrays"},
    {"Block Slope Appear 1", "diagbl"},
    {"Block Slope Zoom In 1", "diagbl"},
    {"Block Slope Zoom Out 1", "diagbl"},
    {"Insert Center 1", "rectcrop"},
    {"Evaporate", "dissolve"},
    {"Heart", "circleopen"},
    {"Test", "fade"},
    {"Test1", "smoothright"},
    {"Test2", "smoothright"},
    {"Ripple", "fade"},
    {"Test Transform Filter", "fade"},
};

// An unlisted preset is measured against a plain fade, so it still gets a ratio.
const char *peerOf(const char *preset)
{
    for (const Peer &p : kPeers)
        if (std::strcmp(p.preset, preset) == 0)
            return p.xfade;
    return "fade";
}

// A soft grey field for the presets that reveal through an alpha map.
std::vector<quint8> alphaMap(int w, int h)
{
    // A fixed formula, so each run reveals through the same map. At x = 100, y = 50 it gives 700 +
    // 650 + 5000 % 97 = 1403, and the low eight bits leave 123.
    std::vector<quint8> map(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map[size_t(y) * size_t(w) + size_t(x)] = quint8((x * 7 + y * 13 + (x * y) % 97) & 255);
    return map;
}

// The preset painting the mask of each frame, entering, from the start of the transition to its end;
// the buffer is made opaque again before each frame as the clip's manager does, outside the timing.
double presetMillis(const char *name, int frames, const std::vector<quint8> &map)
{
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner(name);
    // A name the manager cannot make gives 0, which the table prints as the preset's time.
    if (!m)
        return 0;
    QMotionSettingData st;
    st.flag1 = true;
    st.flag2 = true;
    st.duration = kDuration;
    // Must match the size runMaskBench passes to alphaMap; the rows have no padding, so the stride
    // equals the width.
    st.alphaMapWidth = 480;
    st.alphaMapHeight = 270;
    // A bare pointer into the caller's vector, which has to stay alive and keep its size while the
    // motioner is in use.
    st.alphaMapPixels = map.data();
    st.alphaMapStride = 480;
    m->setSettings(st);
    // Rounds the row length up to a multiple of 64. 1920 is one already and stays; a width of 1930
    // would give 1984.
    const int stride = (kW + 63) / 64 * 64;
    std::vector<quint8> mask(size_t(stride) * kH);
    OverlayState s;
    s.width = s.height = 1.0;
    s.frameWidth = kW;
    s.frameHeight = kH;
    s.mask = mask.data();
    s.maskSize = int(mask.size());
    s.maskStride = stride;
    double total = 0;
    for (int i = 0; i < frames; ++i) {
        std::memset(mask.data(), 255, mask.size());
        MotionFrame f;
        // Base and running start from the same state and point at the same mask, and a new
        // MotionFrame each time keeps results of one frame out of the next.
        f.base = f.running = s;
        // Dividing by frames - 1 puts the last frame exactly on the end: with 50 frames, turn 0 is
        // at 0 and turn 49 at 1000000. The lower bound of 1 avoids a division by zero for a single
        // frame.
        f.localTime = qint64(i) * kDuration / std::max(1, frames - 1);
        f.frameStep = 40000;
        const Clock::time_point start = Clock::now();
        m->evaluate(&f);
        total += millis(start);
        // A picture the preset handed back comes with its own release function. It is freed after
        // the time has been added, so the release is not counted.
        if (f.running.extraPicture && f.running.extraFree)
            f.running.extraFree(f.running.extraPicture);
    }
    CWKMotionerManager::instance()->releaseMotioner(m);
    return total / frames;
}

// One grey level over the whole frame. The rows are filled one by one because linesize may be
// larger than the width. The caller frees the frame.
AVFrame *greyFrame(int level)
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_PIX_FMT_GRAY8;
    f->width = kW;
    f->height = kH;
    av_frame_get_buffer(f, 0);
    for (int y = 0; y < kH; ++y)
        std::memset(f->data[0] + y * f->linesize[0], level, size_t(kW));
    return f;
}

// xfade over two grey clips, one thread, the transition lasting exactly the frames timed.
double xfadeMillis(const char *transition, int frames)
{
    AVFilterGraph *graph = avfilter_graph_alloc();
    // Keeps the filter to one thread, as the printed heading states for the figures.
    graph->nb_threads = 1;
    AVFilterContext *a = nullptr, *b = nullptr, *xfade = nullptr, *sink = nullptr;
    char args[256];
    // With a time base of 1/25 and 25 frames a second, a pts of i is simply frame i.
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:frame_rate=25/1:pixel_aspect=1/1", kW, kH,
                  int(AV_PIX_FMT_GRAY8));
    avfilter_graph_create_filter(&a, avfilter_get_by_name("buffer"), "a", args, nullptr, graph);
    avfilter_graph_create_filter(&b, avfilter_get_by_name("buffer"), "b", args, nullptr, graph);
    // The transition starts at the first frame and lasts as long as the clip: 50 frames give 50 /
    // 25.0 = 2 seconds.
    std::snprintf(args, sizeof args, "transition=%s:duration=%g:offset=0", transition, frames / 25.0);
    avfilter_graph_create_filter(&xfade, avfilter_get_by_name("xfade"), "xfade", args, nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "sink", nullptr, nullptr, graph);
    // A filter or transition name that libavfilter does not know leaves its context null. Freeing
    // the graph frees the contexts made so far, and the result 0 marks that there is no figure.
    if (!a || !b || !xfade || !sink || avfilter_link(a, 0, xfade, 0) < 0 || avfilter_link(b, 0, xfade, 1) < 0
        || avfilter_link(xfade, 0, sink, 0) < 0 || avfilter_graph_config(graph, nullptr) < 0) {
        avfilter_graph_free(&graph);
        return 0;
    }
    // Two unlike levels; both frames are made once, outside the timing, and sent again on every
    // turn.
    AVFrame *dark = greyFrame(16), *light = greyFrame(235);
    AVFrame *out = av_frame_alloc();
    double total = 0;
    int done = 0;
    for (int i = 0; i < frames; ++i) {
        dark->pts = light->pts = i;
        const Clock::time_point start = Clock::now();
        // KEEP_REF leaves the frame with this function; without it the first send would take its
        // contents and leave nothing to send on the next turn.
        av_buffersrc_add_frame_flags(a, dark, AV_BUFFERSRC_FLAG_KEEP_REF);
        av_buffersrc_add_frame_flags(b, light, AV_BUFFERSRC_FLAG_KEEP_REF);
        // Takes whatever is ready, which may be nothing on a given turn, until the sink reports
        // that it needs more input or has ended.
        while (av_buffersink_get_frame(sink, out) >= 0) {
            av_frame_unref(out);
            ++done;
        }
        total += millis(start);
    }
    av_frame_free(&out);
    av_frame_free(&dark);
    av_frame_free(&light);
    avfilter_graph_free(&graph);
    // Averages over the frames that came out, not those sent; 0 when none did.
    return done ? total / done : 0;
}

} // namespace

int runMaskBench(int argc, char **argv)
{
    // At least 2 frames, so that both the start and the end of the transition are painted; 50
    // without an argument.
    const int frames = argc > 0 ? std::max(2, std::atoi(argv[0])) : 50;
    const char *only = argc > 1 ? argv[1] : nullptr;
    const std::vector<quint8> map = alphaMap(480, 270);
    CWKMotionerManager *manager = CWKMotionerManager::instance();
    std::printf("mask, 1920 x 1080, %d frames over the transition, milliseconds per frame (one thread)\n", frames);
    std::printf("%-24s %10s %-12s %10s %10s\n", "preset", "preset", "xfade", "xfade", "ratio");
    // The manager's count is used as the length of g_motionDescriptors.
    for (int i = 0; i < manager->motionCount(); ++i) {
        const MotionDescriptor &row = g_motionDescriptors[i];
        // Keeps transitions that paint a mask and, when a name was given, only the row that
        // matches it exactly. A name that matches nothing prints the headings alone.
        if (row.group != MotionGroupTransition || !row.paintsMask || (only && std::strcmp(only, row.name) != 0))
            continue;
        presetMillis(row.name, 2, map); // first touch of the code and the buffers, untimed
        const double ours = presetMillis(row.name, frames, map);
        const char *peer = peerOf(row.name);
        const double theirs = xfadeMillis(peer, frames);
        // The last column is the preset's time over xfade's: 3 ms against 2 ms prints 1.500, so
        // above 1 the preset is slower. It is 0 when xfade gave no figure.
        std::printf("%-24s %10.3f %-12s %10.3f %10.3f\n", row.name, ours, peer, theirs, theirs > 0 ? ours / theirs : 0.0);
    }
    return 0;
}
