// watermark_bench [FRAMES]: the recorder's image watermark on 1080p frames, in frames per second.
//   tiled:   a semi-transparent 240 x 160 picture tiled over the whole frame
//   rotated: a semi-transparent 800 x 600 picture rotated by 30 degrees, centred
// For each: the painter as the recording session calls it (prepared cache, 4 slices), the same blending on
// 1 and 4 slices, and ffmpeg's overlay filter (libavfilter, packed RGB blending) putting the same pixels on
// the same frame, as the peer. The ratio is our 4-slice figure over ffmpeg's.

#include "recorder/watermark/CParallelTask.h"
#include "recorder/watermark/QWatermarkPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QImage frameImage()
{
    QImage image(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kW; ++x)
            line[x] = qRgb((x * 255) / kW, (y * 255) / kH, (x ^ y) & 255);
    }
    return image;
}

// Colours with alpha rising from left to right.
QImage markImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 3) & 255, (y * 5) & 255, 180, 40 + (200 * x) / width));
    return image;
}

struct Case
{
    const char *name;
    ImageWatermarkSettings item;
    std::vector<QPoint> places; // top-left of each blend run
    QImage prepared;            // the picture as the painter blends it
    QImage peerOverlay;         // the same pixels as one picture for ffmpeg
    QPoint peerAt;
};


double painterFps(const Case &c, int frames)
{
    QImage target = frameImage();
    ImageWatermarkSettings item = c.item;
    QWatermarkPainter painter;
    painter.setImageItem(&item);
    painter.setTargetImage(&target);
    painter.prepareImageCache();
    painter.OnDrawWatermarkEx(); // starts the workers
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i)
        painter.OnDrawWatermarkEx();
    return frames / seconds(start);
}

double blendFps(const Case &c, int slices, int frames)
{
    QImage target = frameImage();
    CParallelTask pool(slices, 0);
    pool.setKeepRunning(true);
    std::vector<BlendJob> jobs;
    for (const QPoint &at : c.places)
        jobs.push_back(makeBlendJob(c.prepared, target, at.x(), at.y(), true, 255));
    // As the painter does it: the tiles of a frame in one run (their rows do not overlap here).
    BlendBatch batch{jobs.data(), int(jobs.size())};
    pool.run(blendBatchRows, &batch);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i)
        pool.run(blendBatchRows, &batch);
    return frames / seconds(start);
}

// ffmpeg's overlay filter putting the peer picture on the frame, the frame blended in place as ours is.
double ffmpegFps(const Case &c, int threads, int frames)
{
    AVFilterGraph *graph = avfilter_graph_alloc();
    graph->nb_threads = threads;
    AVFilterContext *mainSource = nullptr, *markSource = nullptr, *overlay = nullptr, *sink = nullptr;
    char args[256];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/30:pixel_aspect=1/1", kW, kH,
                  int(AV_PIX_FMT_BGRA));
    avfilter_graph_create_filter(&mainSource, avfilter_get_by_name("buffer"), "main", args, nullptr, graph);
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/30:pixel_aspect=1/1",
                  c.peerOverlay.width(), c.peerOverlay.height(), int(AV_PIX_FMT_BGRA));
    avfilter_graph_create_filter(&markSource, avfilter_get_by_name("buffer"), "mark", args, nullptr, graph);
    std::snprintf(args, sizeof args, "x=%d:y=%d:format=rgb:eof_action=repeat", c.peerAt.x(), c.peerAt.y());
    avfilter_graph_create_filter(&overlay, avfilter_get_by_name("overlay"), "overlay", args, nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "sink", nullptr, nullptr, graph);
    if (!mainSource || !markSource || !overlay || !sink || avfilter_link(mainSource, 0, overlay, 0) < 0 ||
        avfilter_link(markSource, 0, overlay, 1) < 0 || avfilter_link(overlay, 0, sink, 0) < 0 ||
        avfilter_graph_config(graph, nullptr) < 0) {
        avfilter_graph_free(&graph);
        return 0;
    }
    const auto fill = [](AVFrame *frame, const QImage &image) {
        frame->format = AV_PIX_FMT_BGRA;
        frame->width = image.width();
        frame->height = image.height();
        av_frame_get_buffer(frame, 0);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(frame->data[0] + y * frame->linesize[0], image.constScanLine(y), size_t(image.width()) * 4);
    };
    AVFrame *mark = av_frame_alloc();
    fill(mark, c.peerOverlay);
    mark->pts = 0;
    const bool markSent = av_buffersrc_add_frame(markSource, mark) >= 0 && av_buffersrc_add_frame(markSource, nullptr) >= 0;
    av_frame_free(&mark);
    if (!markSent) {
        avfilter_graph_free(&graph);
        return 0;
    }

    AVFrame *frame = av_frame_alloc();
    fill(frame, frameImage());
    double elapsed = 0;
    int done = 0;
    for (int i = 0; i <= frames; ++i) {
        // The first frame warms the graph up; the frame that comes back is handed in again, so the filter
        // blends in place without a copy.
        const Clock::time_point start = Clock::now();
        frame->pts = i;
        if (av_buffersrc_add_frame_flags(mainSource, frame, 0) < 0)
            break;
        if (av_buffersink_get_frame(sink, frame) < 0)
            break;
        if (i > 0) {
            elapsed += seconds(start);
            ++done;
        }
    }
    av_frame_free(&frame);
    avfilter_graph_free(&graph);
    return done > 0 ? done / elapsed : 0;
}

void prepare(Case &c, const QString &path)
{
    // As the painter prepares it: scaled (here 1:1), rotated smoothly, straight alpha.
    QImage source(path);
    QTransform rotation;
    rotation.rotate(c.item.angle);
    c.prepared = source.transformed(rotation, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    const int hiw = c.prepared.width() / 2, hih = c.prepared.height() / 2;
    if (c.item.tiled) {
        const int cw = source.width() + 2 * c.item.space, ch = source.height() + 2 * c.item.space;
        for (const QPoint &centre : watermarkTileCentres(kW, kH, cw, ch, c.item.staggered))
            c.places.push_back(centre - QPoint(hiw, hih));
        // The tiles do not overlap: one transparent full frame holding them all.
        c.peerOverlay = QImage(kW, kH, QImage::Format_ARGB32);
        c.peerOverlay.fill(Qt::transparent);
        QPainter painter(&c.peerOverlay);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QPoint &at : c.places)
            painter.drawImage(at, c.prepared);
        c.peerAt = QPoint(0, 0);
    } else {
        const QPoint at = watermarkAnchor(4, kW, kH, source.width() / 2, source.height() / 2) - QPoint(hiw, hih);
        c.places.push_back(at);
        c.peerOverlay = c.prepared;
        c.peerAt = at;
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString tilePath = dir.filePath(QStringLiteral("tile.png"));
    const QString bigPath = dir.filePath(QStringLiteral("big.png"));
    markImage(240, 160).save(tilePath);
    markImage(800, 600).save(bigPath);

    Case tiled{"tiled", {}, {}, {}, {}, {}};
    tiled.item.imagePath = tilePath;
    tiled.item.tiled = true;
    tiled.item.space = 20;
    tiled.item.staggered = 10;
    prepare(tiled, tilePath);
    Case rotated{"rotated", {}, {}, {}, {}, {}};
    rotated.item.imagePath = bigPath;
    rotated.item.angle = 30;
    prepare(rotated, bigPath);

    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("watermark_bench: 1920x1080, %d frames, %u cores\n", frames, cores);
    std::printf("%-8s %10s %10s %10s %8s %12s %12s %10s\n", "case", "painter", "1 slice", "4 slices", "speedup",
                "ffmpeg auto", "ffmpeg 1 thr", "ratio");
    // Best of five rounds each: the figures are meant to show the work, not the other load on the machine.
    const auto best = [](const std::function<double()> &measure) {
        double top = 0;
        for (int round = 0; round < 5; ++round)
            top = std::max(top, measure());
        return top;
    };
    for (Case *c : {&tiled, &rotated}) {
        const double painter = best([&] { return painterFps(*c, frames); });
        const double one = best([&] { return blendFps(*c, 1, frames); });
        const double four = best([&] { return blendFps(*c, 4, frames); });
        const double peer = best([&] { return ffmpegFps(*c, 0, frames); });
        const double peerSingle = best([&] { return ffmpegFps(*c, 1, frames); });
        std::printf("%-8s %10.1f %10.1f %10.1f %7.2fx %12.1f %12.1f %9.2fx\n", c->name, painter, one, four,
                    four / one, peer, peerSingle, peer > 0 ? four / peer : 0.0);
    }
    std::printf("(frames per second, best of 5 rounds; ratio = 4 slices over ffmpeg's overlay with its own thread count)\n");
    return 0;
}
