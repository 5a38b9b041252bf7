// Saves and opens generated projects of 1,000 and 5,000 clips on 10 tracks, the way the editor does: the save on
// the calling thread, the open on the project's reading thread until its finish, into a fresh editor. The clips
// are videos, sounds and pictures made from library resources over real files (made with the ffmpeg command),
// with keyframes, markers, speed changes, groups and edited settings on some of them. The save is timed best of
// three; each open runs three times, each time in a process of its own (this program with --open FILE), which
// also reports its peak resident memory and the processor time of all its threads during the open. Prints each
// round with the load average, then min / median / max beside the save time and the goals, and the 5k / 1k
// ratios.
// With --make, only saves one such project (and its media) into a folder that stays, for other benches to open in
// the editor (idle_bench --project): clips, and optionally the canvas size of the project.
// Usage: project_bench [small clips] [large clips] [tracks] | project_bench --open FILE
//        project_bench --make FOLDER [clips] [canvas width] [canvas height]

#include "bench/LoadAverage.h"
#include "tests/project/LargeProject.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/QGMTMMediaData.h"
#include "platform/vidloom/vidloom.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileManager.h"
#include "project/QTrackBlockFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

using projecttest::Editor;
using projecttest::Media;
using projecttest::useProgramFormat;

using bench::loadAverage;

// The most memory this process has held resident, in KiB.
long peakResidentKiB()
{
    long kib = -1;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld", &kib) == 1)
                break;
        std::fclose(f);
    }
    return kib;
}

// Processor time of every thread of this process so far, in ms: on a loaded machine the wall clock also counts
// the waits for a core, which this does not.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Child mode: opens one project into a fresh editor, the first thing this process does, and prints the
// time to the finish, the clips opened and the peak resident memory.
int openOnce(const QString &path)
{
    Editor opened;
    useProgramFormat(opened);
    opened.manager.setFilePath(path);
    QEventLoop loop;
    QObject::connect(&opened.manager, &QProjectFileManager::emitRestoreFinish, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    const double cpuBefore = processCpuMs();
    clock.start();
    if (!opened.manager.open()) {
        std::fprintf(stderr, "open refused\n");
        return 1;
    }
    loop.exec();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!opened.manager.lastReadSucceeded()) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(opened.manager.lastReadError()));
        return 1;
    }
    std::printf("open %.1f clips %d rss %ld cpu %.1f\n", ms, opened.timeline->trackManager(false)->totalBlockCount(),
                peakResidentKiB(), processCpuMs() - cpuBefore);
    return 0;
}

struct Round
{
    double open = -1;
    double cpu = -1;
    long rssKiB = -1;
    int opened = 0;
};

// One open in a process of its own, so that neither the source editor nor an earlier open counts.
Round openInChild(const QString &path)
{
    Round r;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "open in a child failed: %s\n", child.readAllStandardError().constData());
        return r;
    }
    const QByteArray out = child.readAllStandardOutput();
    if (std::sscanf(out.constData(), "open %lf clips %d rss %ld cpu %lf", &r.open, &r.opened, &r.rssKiB, &r.cpu) != 4)
        r.open = -1;
    return r;
}

struct Project
{
    int clips = 0;
    qint64 bytes = 0;
    double save = 1e300; // best of three
    QString path;
};

Project saveProject(int clips, int tracks, const Media &media, const QString &folder, QSize canvas = QSize())
{
    Project p;
    p.path = folder + QStringLiteral("/bench-%1.qvproj").arg(clips);
    Editor source;
    useProgramFormat(source);
    if (!canvas.isEmpty()) {
        QMediaFormatInfo format = source.play->mediaFormatInfo();
        format.width = canvas.width();
        format.height = canvas.height();
        source.play->setMediaFormatInfo(format);
    }
    p.clips = projecttest::buildLargeProject(source, clips, tracks, media);
    for (int run = 0; run < 3; ++run) {
        source.project.setContext(source.timeline.get(), nullptr, source.play.get());
        QElapsedTimer clock;
        clock.start();
        if (!source.manager.save(p.path)) {
            std::fprintf(stderr, "save failed\n");
            p.clips = 0;
            return p;
        }
        p.save = std::min(p.save, clock.nsecsElapsed() / 1e6);
    }
    p.bytes = QFileInfo(p.path).size();
    return p;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    vlEngineInit(0);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openOnce(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--make") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        const int clips = argc > 3 ? std::atoi(argv[3]) : 5000;
        const QSize canvas = argc > 5 ? QSize(std::atoi(argv[4]), std::atoi(argv[5])) : QSize();
        Media media;
        if (!QDir().mkpath(folder) || !projecttest::makeLargeProjectMedia(folder, media)) {
            std::fprintf(stderr, "ffmpeg could not make the media\n");
            return 1;
        }
        const Project p = saveProject(clips, 10, media, folder, canvas);
        if (p.clips != clips)
            return 1;
        std::printf("%s\n", qPrintable(p.path));
        return 0;
    }
    const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int tracks = argc > 3 ? std::atoi(argv[3]) : 10;

    QTemporaryDir dir;
    Media media;
    if (!projecttest::makeLargeProjectMedia(dir.path(), media)) {
        std::fprintf(stderr, "ffmpeg could not make the media\n");
        return 1;
    }

    const Project projects[2] = {saveProject(small, tracks, media, dir.path()),
                                 saveProject(large, tracks, media, dir.path())};
    // The goals: 1,000 clips under 0.3 s, 5,000 under 1.5 s (0.3 ms a clip), and 5,000 under 1 GiB resident.
    const double goalMs[2] = {0.3 * small, 0.3 * large};
    const long goalRssKiB = 1024L * 1024L;
    std::vector<double> opens[2], cpus[2];
    long worstRss[2] = {0, 0};
    bool complete = projects[0].clips == small && projects[1].clips == large;
    std::printf("%6s %8s %8s %10s %10s %10s %10s %10s %8s\n", "round", "clips", "opened", "bytes", "save ms", "open ms",
                "open cpu", "peak MiB", "load");
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 2; ++k) {
            const Round r = openInChild(projects[k].path);
            complete = complete && r.open >= 0 && r.opened == projects[k].clips;
            opens[k].push_back(r.open);
            cpus[k].push_back(r.cpu);
            worstRss[k] = std::max(worstRss[k], r.rssKiB);
            std::printf("%6d %8d %8d %10lld %10.1f %10.1f %10.1f %10.1f %8.2f\n", round + 1, projects[k].clips, r.opened,
                        projects[k].bytes, projects[k].save, r.open, r.cpu, r.rssKiB / 1024.0, loadAverage());
            std::fflush(stdout);
        }
    }
    for (int k = 0; k < 2; ++k) {
        const auto [lo, hi] = std::minmax_element(opens[k].begin(), opens[k].end());
        std::printf("%d clips: open ms min %.1f median %.1f max %.1f beside save %.1f; goal < %.0f ms: %s; peak %.1f MiB\n",
                    projects[k].clips, *lo, median(opens[k]), *hi, projects[k].save, goalMs[k],
                    median(opens[k]) < goalMs[k] ? "met" : "missed", worstRss[k] / 1024.0);
        const auto [cpuLo, cpuHi] = std::minmax_element(cpus[k].begin(), cpus[k].end());
        std::printf("%d clips: open processor time (all threads) ms min %.1f median %.1f max %.1f\n", projects[k].clips,
                    *cpuLo, median(cpus[k]), *cpuHi);
    }
    std::printf("%d clips: peak resident %.1f MiB, goal < %ld MiB: %s\n", large, worstRss[1] / 1024.0,
                goalRssKiB / 1024, worstRss[1] > 0 && worstRss[1] < goalRssKiB ? "met" : "missed");
    const double clipRatio = double(projects[1].clips) / std::max(1, projects[0].clips);
    std::printf("ratio %d / %d clips (%.1fx): save %.2f, open %.2f (linear: %.1f)\n", large, small, clipRatio,
                projects[1].save / projects[0].save, median(opens[1]) / std::max(1e-9, median(opens[0])), clipRatio);
    return complete ? 0 : 1;
}
