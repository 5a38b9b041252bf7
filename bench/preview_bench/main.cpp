// preview_bench --time play | export | rebuild
//   play:    the engine benchmark's sample built as timeline clips (three pictures with transforms, a
//            text, two tones on three tracks of a 1080p timeline); 300 frames composed through the
//            play manager's player as fast as they come, then ten seconds of real playback (frames
//            shown and dropped), against ffmpeg running the sample's graph.
//   export:  the same timeline through the export thread (10 s 1080p30 H.264 baseline 6000k, AAC
//            192k), against ffmpeg encoding the sample's graph with the same settings; both runs' CPU
//            time and the PSNR of ours against ffmpeg's output are printed.
//            --seconds N  a sample N seconds long (60 for the long sample)
//            --rounds N   ours and ffmpeg's in turn N times (3), their medians compared
//            --keep FILE  our export copied to FILE (a reference made with another build: run this
//                         benchmark with LD_LIBRARY_PATH naming that build's platform/vidloom)
//            --reference FILE  the PSNR of our export against FILE (the reference kept) printed
//   rebuild: reloadRefresh of 1 000 and 10 000 clips on 10 tracks, and how the time grows.
#include "bench/engine_bench/compose.h"
#include "bench/engine_bench/tool.h"
#include "bench/preview_bench/sample_clips.h"
#include "engine/QPresetMediaDelegate.h"
#include "engine/QTLConverterManager.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <sys/resource.h>

namespace {

constexpr qint64 kSecond = 1000000;
constexpr qint64 kLength = 10 * kSecond;
constexpr int kW = 1920, kH = 1080;

struct Bench
{
    QGMTimeLineWgt timeline;
    QTrackMediaDelegate *delegate = new QTrackMediaDelegate;
    std::unique_ptr<QTLPlayManager> manager;
    QTrackManager *tracks = nullptr;

    Bench()
    {
        tracks = timeline.trackManager(false);
        manager = std::make_unique<QTLPlayManager>(&timeline);
        manager->setTrackMediaDelegate(delegate);
        QMediaFormatInfo f;
        f.width = kW;
        f.height = kH;
        f.frameRateNum = 30;
        f.sampleRate = 48000;
        manager->setMediaFormatInfo(f);
        manager->setPlayType(2, false);
    }
    ~Bench()
    {
        manager.reset();
        delegate->release();
    }
    QTrackItemChunk *addTrack()
    {
        QTrackItemChunk *t = tracks->createTrack();
        tracks->insertTrack(t, tracks->trackCount());
        return t;
    }
    QMediaBlockChunk *add(QTrackItemChunk *track, const QBaseMediaInfo &info, int type, qint64 start, qint64 length)
    {
        return addBenchClip(tracks, track, info, type, start, length, kLength);
    }
};

// Other work on the machine skews every figure: the load average goes with them.
void printLoad()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f on %d cores\n", load[0], load[1], load[2], QThread::idealThreadCount());
}

double theirsSeconds(const SampleInputs &in, const std::vector<std::string> &tail)
{
    std::vector<std::string> tool = {"ffmpeg", "-v", "error", "-y", "-i", in.a, "-i", in.b, "-i", in.c,
                                     "-i", in.toneA, "-i", in.toneB, "-filter_complex", sampleFilterGraph(),
                                     "-map", "[v]", "-map", "[a]"};
    tool.insert(tool.end(), tail.begin(), tail.end());
    QElapsedTimer t;
    t.start();
    if (!runTool(tool))
        return -1;
    return t.elapsed() / 1000.0;
}

int timePlay(const SampleInputs &in)
{
    Bench b;
    addSampleClips(b.tracks, in, kLength);
    vl_handle player = b.manager->player();
    std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
    vlCompRenderInto(player, 0, pixels.data(), kW * 4, kW, kH); // opens the decoders
    constexpr int kFrames = 300;
    QElapsedTimer t;
    t.start();
    int drawn = 0;
    for (int i = 0; i < kFrames; ++i)
        drawn += vlCompRenderInto(player, qint64(i) * kSecond / 30, pixels.data(), kW * 4, kW, kH);
    const double ours = t.elapsed() / 1000.0;
    std::printf("play: %d cores; %d of %d frames of %dx%d composed through the play manager in %.2f s = %.1f fps "
                "(goal: at least 60)\n",
                QThread::idealThreadCount(), drawn, kFrames, kW, kH, ours, kFrames / ours);
    std::fflush(stdout);

    // Real playback: the player's own clock and render thread for ten seconds; a frame slot of the
    // clock that passed without its picture was dropped.
    struct Shown
    {
        std::atomic<int> count{0};
        std::atomic<int64_t> first{-1}, last{-1};
    } shown;
    vlPlayerSetFrameCallback(
        player,
        [](void *context, vl_handle frame) {
            auto *s = static_cast<Shown *>(context);
            const int64_t ft = vlFrameTime(frame);
            int64_t unset = -1;
            s->first.compare_exchange_strong(unset, ft);
            s->last = ft;
            ++s->count;
        },
        &shown);
    vlPlayerSeek(player, 0);
    QElapsedTimer played;
    played.start();
    vlPlayerPlay(player);
    QThread::msleep(kLength / 1000);
    vlPlayerPause(player);
    const double playedSeconds = played.elapsed() / 1000.0;
    vlPlayerSetFrameCallback(player, nullptr, nullptr);
    const int count = shown.count;
    const int64_t period = kSecond / 30;
    const int64_t frameSlots = shown.first >= 0 ? (shown.last - shown.first) / period + 1 : 0;
    std::printf("play: real playback %.1f s at 30 fps: %d frames shown, %lld dropped (%.1f%%)\n", playedSeconds, count,
                static_cast<long long>(std::max<int64_t>(0, frameSlots - count)),
                frameSlots > 0 ? 100.0 * std::max<int64_t>(0, frameSlots - count) / frameSlots : 0.0);
    std::fflush(stdout);

    const double theirs = theirsSeconds(in, {"-frames:v", "300", "-t", "10", "-f", "null", "-"});
    std::printf("play: ffmpeg running the sample's graph %.2f s, ratio %.3f (ours / theirs)\n", theirs, ours / theirs);
    printLoad();
    return drawn == kFrames && count > 0 ? 0 : 1;
}

double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The mean PSNR over all planes and frames of a against b, as ffmpeg's psnr filter gives it; -1 when it fails.
double psnr(const QString &a, const QString &b)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "info", "-nostats", "-i", a, "-i", b, "-lavfi", "[0:v][1:v]psnr", "-f", "null", "-"});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    const QRegularExpressionMatch m = QRegularExpression("average:([0-9.]+|inf)").match(err);
    if (!m.hasMatch())
        return -1;
    return m.captured(1) == "inf" ? 1000 : m.captured(1).toDouble();
}

int timeExport(const SampleInputs &in, const QString &folder, int seconds, int rounds, const QString &keep,
               const QString &reference)
{
    const qint64 length = seconds * kSecond;
    Bench b;
    addSampleClips(b.tracks, in, length);
    QTLConverterInfo info;
    info.outputPath = folder + "/ours.mp4";
    info.trackMediaDelegate = b.delegate;
    info.trackManager = b.tracks;
    info.presetDelegate = b.manager->presetMediaDelegate();
    info.format = b.manager->mediaFormatInfo();
    info.extraText = "mp4";
    QTLEncoderParams &e = info.encoder;
    e.videoEncoder = VL_CODEC_H264;
    e.width = kW;
    e.height = kH;
    e.frameRate100 = 3000;
    e.videoBitRate = 6000000;
    e.videoOption2 = 66; // baseline
    e.audioEncoder = VL_CODEC_AAC;
    e.sampleRate = 48000;
    e.channels = 2;
    e.audioBitRate = 192000;
    // Ours and ffmpeg's in turn, rounds times: on a shared machine the load moves between two runs, and the
    // medians of runs taken in turn are compared rather than one run of each at different moments.
    std::vector<double> oursWall, oursCpu, theirsWall, theirsCpu;
    int state = 0;
    const QString theirsFile = folder + "/theirs.mp4";
    for (int round = 1; round <= rounds; ++round) {
        QTLConverterManager converter;
        state = 0;
        QObject::connect(&converter, &QTLConverterManager::emitConvertState, [&](int s) { state = s; });
        QElapsedTimer t;
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        t.start();
        if (!converter.startConvert(info))
            return 1;
        while (state != 1 && state != 2 && state != 4) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        oursWall.push_back(t.elapsed() / 1000.0);
        oursCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpuBefore);
        if (state != 2)
            break;
        const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
        theirsWall.push_back(theirsSeconds(in, {"-r", "30", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-profile:v",
                                                "baseline", "-b:v", "6000k", "-c:a", "aac", "-b:a", "192k", "-ar",
                                                "48000", "-ac", "2", "-t", std::to_string(seconds),
                                                theirsFile.toStdString()}));
        theirsCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - childBefore);
        std::printf("export round %d: ours %.2f s, %.2f s CPU; ffmpeg %.2f s, %.2f s CPU; ratio %.3f\n", round,
                    oursWall.back(), oursCpu.back(), theirsWall.back(), theirsCpu.back(),
                    oursWall.back() / theirsWall.back());
    }
    if (state != 2 || theirsWall.empty()) {
        std::printf("export: ended in state %d\n", state);
        return 1;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    const double ours = median(oursWall), theirs = median(theirsWall);
    std::printf("export: %d s of 1080p30 H.264 baseline 6000k, AAC 192k through the export thread: %.2f s, %.2f s CPU "
                "(median of %d)\n",
                seconds, ours, median(oursCpu), int(oursWall.size()));
    std::printf("export: ffmpeg %.2f s, %.2f s CPU; ratio %.3f (goal: at most 0.9 on two cores, 0.7 on eight), CPU "
                "ratio %.3f\n",
                theirs, median(theirsCpu), ours / theirs, median(oursCpu) / median(theirsCpu));
    const double oursAgainstTheirs = psnr(info.outputPath, theirsFile);
    std::printf("export: PSNR against ffmpeg's output %.2f dB\n", oursAgainstTheirs);
    if (!reference.isEmpty()) {
        const double referenceAgainstTheirs = psnr(reference, theirsFile);
        std::printf("export: the reference %s against ffmpeg's output %.2f dB: ours %+.2f dB (goal: within 0.5); "
                    "ours against the reference %.2f dB\n",
                    qPrintable(reference), referenceAgainstTheirs, oursAgainstTheirs - referenceAgainstTheirs,
                    psnr(info.outputPath, reference));
    }
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        if (!QFile::copy(info.outputPath, keep))
            std::fprintf(stderr, "could not keep the export as %s\n", qPrintable(keep));
    }
    printLoad();
    return state == 2 ? 0 : 1;
}

// CPU time of the calling thread: on a busy machine the wall clock mostly measures the wait for a core.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

struct RebuildTime
{
    double wall = 0, cpu = 0;
};

RebuildTime rebuildTime(int clips, const std::string &source)
{
    Bench b;
    QList<QTrackItemChunk *> tracks;
    for (int i = 0; i < 10; ++i)
        tracks << b.addTrack();
    const int perTrack = clips / 10;
    for (QTrackItemChunk *track : tracks)
        for (int k = 0; k < perTrack; ++k)
            b.add(track, samplePicture(source, 0, 0, 1, 1, 0, 255, 0), TLMediaVideo, qint64(k) * kSecond, kSecond);
    QElapsedTimer t;
    const double cpu = threadCpuSeconds();
    t.start();
    b.manager->reloadRefresh();
    return {t.elapsed() / 1000.0, threadCpuSeconds() - cpu};
}

int timeRebuild(const SampleInputs &in)
{
    const RebuildTime small = rebuildTime(1000, in.c);
    const RebuildTime large = rebuildTime(10000, in.c);
    std::printf("rebuild: reloadRefresh of 1000 clips on 10 tracks %.3f s (%.3f s CPU), of 10000 clips %.3f s "
                "(%.3f s CPU); ratio %.2f (CPU %.2f) for 10 x the clips (near-linear: about 10)\n",
                small.wall, small.cpu, large.wall, large.cpu, large.wall / small.wall, large.cpu / small.cpu);
    printLoad();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    vlEngineInit(-1);
    registerMediaInfoType();
    const QStringList args = app.arguments();
    const int at = args.indexOf("--time");
    const QString mode = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    if (mode != "play" && mode != "export" && mode != "rebuild") {
        std::fprintf(stderr, "usage: preview_bench --time play|export|rebuild [--seconds N] [--rounds N] [--keep FILE] [--reference FILE]\n");
        return 2;
    }
    auto option = [&](const char *name) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const int seconds = mode == "export" && !option("--seconds").isEmpty() ? option("--seconds").toInt() : 10;
    if (seconds <= 0) {
        std::fprintf(stderr, "--seconds wants a whole number of seconds\n");
        return 2;
    }
    QTemporaryDir dir;
    SampleInputs in;
    if (!dir.isValid() || !makeSampleInputs(dir.path().toStdString(), in, seconds)) {
        std::fprintf(stderr, "could not make the sample inputs\n");
        return 1;
    }
    if (mode == "play")
        return timePlay(in);
    if (mode == "export")
        return timeExport(in, dir.path(), seconds, option("--rounds").isEmpty() ? 3 : qMax(1, option("--rounds").toInt()),
                          option("--keep"), option("--reference"));
    return timeRebuild(in);
}
