// effects_bench motion [FRAMES]: a 1080p sticker (480 x 324) with 1, 4 and 16 simultaneous motions
// (swing, jump, roll, fall, in turn), in microseconds per frame:
//   combiner: the motion combiner alone working out the overlay's state;
//   composed: the whole frame drawn by the engine through the clip's watermark-motion manager;
//   ffmpeg:   libavfilter's overlay filter putting the same picture on a 1080p frame at the same
//             position each frame (moved by command), as the peer. The ratio is composed over ffmpeg.
#include "bench/LoadAverage.h"
#include "bench/effects_bench/motion_bench.h"

#include "attributes/QMediaGeometryController.h"
#include "effects/CWKMotionerManager.h"
#include "effects/WMMotionCombiner.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "library/data/QGMTMConfigExData.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Three measurements share one scene here: a sticker a quarter of the canvas wide, moved by up to
// sixteen presets. combinerMicros evaluates the motions without drawing and records where the
// sticker goes; ffmpegMicros replays that path through libavfilter, so it has to run after it.
// composedMicros builds a one-node composition with the same presets, size and timing and times
// its rendering. runMotionBench prepares what they depend on first: the Qt application, the media
// engine, the canvas size held by the shared geometry controller, and the sticker on disk. It then
// repeats the set three times and judges by the median ratio.
constexpr int kW = 1920, kH = 1080;
// Both are in microseconds: a 4 s clip stepped by 40 ms, which is 25 frames a second. The default
// 100 frames just fill the clip, and a larger count asks for times past its end.
constexpr qint64 kClip = 4000000, kStep = 40000;
// Picked by index modulo 4 in both the combiner and the composed run, so 4 motions use each preset
// once and 16 use each four times. The two places must agree, or the path given to ffmpeg belongs
// to other motions than the ones drawn.
const char *const kPresets[] = {"Swing", "Jump", "Roll Right", "Down 1"};

using Clock = std::chrono::steady_clock;
double micros(Clock::time_point start) { return std::chrono::duration<double, std::micro>(Clock::now() - start).count(); }

// Makes a motion last as long as the clip, so that no frame within the clip falls outside it; the
// remaining settings keep their defaults.
QMotionSettingData wholeClip()
{
    QMotionSettingData r;
    r.duration = kClip;
    return r;
}

// The combiner alone: the state of each frame, and the path it takes in pixels.
double combinerMicros(int motions, int frames, std::vector<QPoint> &path)
{
    // The combiner is given plain pointers, so this list remembers what has to go back to the
    // manager at the end.
    std::vector<CWatermarkMotioner *> owned;
    WMMotionCombiner combiner;
    combiner.setClipTiming(0, kClip, 0, 0);
    for (int i = 0; i < motions; ++i) {
        CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner(kPresets[i % 4]);
        m->setSettings(wholeClip());
        combiner.addMotioner(m);
        owned.push_back(m);
    }
    OverlayState base;
    // The top left corner of a centred sticker, as fractions of the canvas: (1 - 0.25) / 2 = 0.375
    // and (1 - 0.3) / 2 = 0.35, which is pixel 720, 378. The size comes to 480 x 324, the
    // sticker's own size, and must match the one set in composedMicros.
    base.x = 0.375;
    base.y = 0.35;
    base.width = 0.25;
    base.height = 0.3;
    base.frameWidth = kW;
    base.frameHeight = kH;
    path.clear();
    double total = 0;
    for (int i = 0; i < frames; ++i) {
        // evaluate writes its result into the state, so each frame starts from a fresh copy;
        // otherwise one frame's displacement would be the starting point of the next.
        OverlayState s = base;
        const Clock::time_point start = Clock::now();
        combiner.evaluate(&s, nullptr, nullptr, qint64(i) * kStep, kStep);
        total += micros(start);
        // Only the position is kept for the peer, cut to whole pixels: x = 0.3754 gives 720.768
        // and so 720. This stands outside the timed span.
        path.emplace_back(int(s.x * kW), int(s.y * kH));
    }
    // The motioners go back after the last evaluate, because the combiner works through these
    // pointers until then.
    for (CWatermarkMotioner *m : owned)
        CWKMotionerManager::instance()->releaseMotioner(m);
    return total / frames;
}

// The engine drawing the sticker with its motions, frame after frame.
double composedMicros(const QString &picture, int motions, int frames)
{
    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(comp, kW, kH);
    vlCompSetVideoNodeCount(comp, 1);
    vl_handle node = vlCompVideoNode(comp, 0);
    QMediaBlockChunk clip;
    QTLImageSetting settings;
    settings.setAgileSettings(QMediaGeometryController::instance());
    settings.setCanvasSize(kW, kH);
    // Clip and settings refer to each other: the settings learn their clip here, and the clip
    // learns its settings on the next line. Both are locals, which is why the link is undone
    // before returning.
    settings.setBlockChunk(&clip);
    clip.setMediaSettings(&settings);
    QBaseMediaInfo info;
    info.mType = 3;
    QVideoSettingData v;
    v.width = 0.25;
    v.height = 0.3;
    v.source_path = picture;
    info.setVideoData(v);
    settings.initFromMediaInfo(info);
    settings.openVideoSource(node);
    vlNodeBindUser(node, &clip);
    int hookUser = 1;
    // The composition receives the address of a local here, as the node did with the clip above,
    // so both must stay alive until the composition is released.
    vlCompSetRenderHook(comp, &renderClipOverlay, &hookUser);
    QWatermarkMotionManager *manager = settings.watermarkMotionManager();
    // The same four timing values as the combiner's setClipTiming, so that both runs put the
    // motions at the same times.
    manager->setBlockTimes(0, kClip, 0, 0);
    for (int i = 0; i < motions; ++i) {
        QBaseMediaInfo m;
        m.mType = 11;
        m.mSubType = 4;
        m.mMotionEffectName = QString::fromUtf8(kPresets[i % 4]);
        m.setMotionData(wholeClip());
        if (QVideoMotionSetting *s = manager->addMotion(m))
            s->applyMotion();
    }
    double total = 0;
    int done = 0;
    // Runs one frame more than asked, since frame 0 is drawn but not counted: 100 frames mean 101
    // renders and 100 timings.
    for (int i = 0; i <= frames; ++i) {
        const Clock::time_point start = Clock::now();
        vl_handle f = vlCompRenderFrame(comp, qint64(i) * kStep);
        const double us = micros(start);
        // A missing frame ends the run early; the mean is then taken over the frames timed so far,
        // and is 0 if there were none.
        if (!f)
            break;
        vlFrameRelease(f);
        if (i > 0) { // the first frame opens the picture
            total += us;
            ++done;
        }
    }
    // Released while the clip, the settings and the hook's argument still exist, as the
    // composition was given pointers to them.
    vlPlayerRelease(comp);
    // Locals are destroyed in reverse order, so settings goes before clip; clearing the pointer
    // keeps the clip from holding a destroyed object.
    clip.setMediaSettings(nullptr);
    return done ? total / done : 0;
}

// Copies a 32-bit image into a newly allocated frame. On a little-endian machine Qt's ARGB32 and
// RGB32 pixels lie in memory as B, G, R, A, so the bytes need no conversion; an image of another
// depth would not fit the 4 bytes per pixel.
void fill(AVFrame *frame, const QImage &image)
{
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = image.width();
    frame->height = image.height();
    // Needs the format and size set above to work out the buffer.
    av_frame_get_buffer(frame, 0);
    // Row by row, because linesize may include padding and so be larger than width * 4.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame->data[0] + y * frame->linesize[0], image.constScanLine(y), size_t(image.width()) * 4);
}

// The overlay filter with the picture moved to each point of the path before its frame.
double ffmpegMicros(const QImage &sticker, const std::vector<QPoint> &path)
{
    AVFilterGraph *graph = avfilter_graph_alloc();
    // Null from the start, so that one check after the four creations catches a filter that could
    // not be made.
    AVFilterContext *mainSource = nullptr, *markSource = nullptr, *overlay = nullptr, *sink = nullptr;
    char args[256];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", kW, kH, int(AV_PIX_FMT_BGRA));
    avfilter_graph_create_filter(&mainSource, avfilter_get_by_name("buffer"), "main", args, nullptr, graph);
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", sticker.width(),
                  sticker.height(), int(AV_PIX_FMT_BGRA));
    avfilter_graph_create_filter(&markSource, avfilter_get_by_name("buffer"), "mark", args, nullptr, graph);
    // The mark input gets a single frame and then ends; eof_action=repeat keeps that frame on
    // screen for the rest of the run. format=rgb lets the filter blend in RGB, without a trip
    // through YUV.
    avfilter_graph_create_filter(&overlay, avfilter_get_by_name("overlay"), "overlay", "x=0:y=0:format=rgb:eof_action=repeat",
                                 nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "sink", nullptr, nullptr, graph);
    if (!mainSource || !markSource || !overlay || !sink || avfilter_link(mainSource, 0, overlay, 0) < 0
        || avfilter_link(markSource, 0, overlay, 1) < 0 || avfilter_link(overlay, 0, sink, 0) < 0
        || avfilter_graph_config(graph, nullptr) < 0) {
        avfilter_graph_free(&graph);
        return 0;
    }
    AVFrame *mark = av_frame_alloc();
    fill(mark, sticker);
    mark->pts = 0;
    av_buffersrc_add_frame(markSource, mark);
    // A null frame marks the end of this input. Without it the overlay would wait for a further
    // sticker frame before giving out a picture.
    av_buffersrc_add_frame(markSource, nullptr);
    av_frame_free(&mark);

    QImage ground(kW, kH, QImage::Format_RGB32);
    ground.fill(Qt::black);
    AVFrame *frame = av_frame_alloc();
    fill(frame, ground);
    double total = 0;
    int done = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const Clock::time_point start = Clock::now();
        char value[32];
        std::snprintf(value, sizeof value, "%d", path[i].x());
        // Sent before the frame is pushed, so the new position already holds for this frame.
        avfilter_graph_send_command(graph, "overlay", "x", value, nullptr, 0, 0);
        std::snprintf(value, sizeof value, "%d", path[i].y());
        avfilter_graph_send_command(graph, "overlay", "y", value, nullptr, 0, 0);
        frame->pts = qint64(i);
        // KEEP_REF makes the source take its own reference, leaving the black frame intact for the
        // next turn; without the flag the frame would be emptied by the first push.
        if (av_buffersrc_add_frame_flags(mainSource, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
            break;
        AVFrame *out = av_frame_alloc();
        const bool got = av_buffersink_get_frame(sink, out) >= 0;
        av_frame_free(&out);
        if (!got)
            break;
        // The first frame is left out as in the composed run, but no extra one is added: a path of
        // 100 points gives 99 timings.
        if (i > 0) {
            total += micros(start);
            ++done;
        }
    }
    av_frame_free(&frame);
    avfilter_graph_free(&graph);
    return done ? total / done : 0;
}

using bench::loadAverage;

} // namespace

int runMotionBench(int argc, char **argv)
{
    // At least 2, because ffmpegMicros does not count its first frame and one alone would leave
    // nothing to average. Text that is not a number reads as 0 and so becomes 2 as well.
    const int frames = argc > 0 ? std::max(2, std::atoi(argv[0])) : 100;
    // Has to come before the application object, which chooses its platform plugin when
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to this count and array, so they are locals that outlive it.
    int appArgc = 1;
    char appName[] = "effects_bench";
    char *appArgv[] = {appName, nullptr};
    QGuiApplication app(appArgc, appArgv);
    vlEngineInit(-1);
    registerMediaInfoType();
    QTLPlayManager format(nullptr);
    QMediaFormatInfo f;
    f.width = kW;
    f.height = kH;
    format.setMediaFormatInfo(f);
    QMediaGeometryController::instance()->setPlayManager(&format);

    QTemporaryDir dir;
    QImage sticker(480, 324, QImage::Format_ARGB32);
    // An opaque pattern whose red and green repeat every 256 pixels: column 300 has red 44.
    for (int y = 0; y < sticker.height(); ++y)
        for (int x = 0; x < sticker.width(); ++x)
            sticker.setPixel(x, y, qRgba(x & 255, y & 255, 160, 255));
    const QString picture = dir.filePath("sticker.png");
    if (!dir.isValid() || !sticker.save(picture)) {
        std::fprintf(stderr, "could not write the sticker\n");
        return 1;
    }

    // One untimed round first: the engine's first frames and the first motioners pay for set-up.
    {
        std::vector<QPoint> path;
        combinerMicros(16, frames, path);
        composedMicros(picture, 1, 10);
    }
    // Three rounds, each with the load it ran under; then per motion count the spread of the ratios
    // beside the goal (the composed frame at most what ffmpeg's overlay costs).
    constexpr int Rounds = 3;
    constexpr double Goal = 1.0;
    const int counts[] = {1, 4, 16};
    std::vector<double> ratios[3];
    std::printf("motion, 1080p sticker 480 x 324, %d frames, microseconds per frame\n", frames);
    for (int round = 0; round < Rounds; ++round) {
        std::printf("round %d, load average %.2f\n", round + 1, loadAverage());
        std::printf("%8s %12s %12s %12s %10s\n", "motions", "combiner", "composed", "ffmpeg", "ratio");
        for (int k = 0; k < 3; ++k) {
            const int motions = counts[k];
            std::vector<QPoint> path;
            // Must come first in the round, since it fills the path that ffmpegMicros follows.
            const double combiner = combinerMicros(motions, frames, path);
            const double composed = composedMicros(picture, motions, frames);
            const double peer = ffmpegMicros(sticker, path);
            const double ratio = peer > 0 ? composed / peer : 0.0;
            ratios[k].push_back(ratio);
            std::printf("%8d %12.2f %12.1f %12.1f %10.3f\n", motions, combiner, composed, peer, ratio);
        }
        std::fflush(stdout);
    }
    for (int k = 0; k < 3; ++k) {
        std::vector<double> &r = ratios[k];
        // Sorting puts the smallest and largest ratio at the ends and the median of the three at
        // index 1; the verdict uses that median, so one disturbed round does not decide it.
        std::sort(r.begin(), r.end());
        std::printf("%2d motions: ratio min %.3f median %.3f max %.3f, goal <= %.2f: %s\n", counts[k], r.front(),
                    r[r.size() / 2], r.back(), Goal, r[r.size() / 2] <= Goal ? "met" : "missed");
    }
    // The play manager is a local of this function, so the shared controller must let go of it
    // before it is destroyed.
    QMediaGeometryController::instance()->setPlayManager(nullptr);
    return 0;
}
