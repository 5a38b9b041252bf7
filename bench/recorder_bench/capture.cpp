// The capture mode: our screen and window capturers against ffmpeg's x11grab, same display, size and rate.

#include "BenchDisplay.h"

#include "recorder/capture/screen/QAutoCapturer.h"
#include "recorder/capture/screen/QBaseCapturer.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct OurRun
{
    long frames = 0;
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
};

// Captures at the rate (0: as fast as it goes) for the time; CPU is this process's.
OurRun captureFor(QAutoCapturer &capturer, double rate, double seconds)
{
    OurRun run;
    const double cpuBefore = selfCpuSeconds();
    const Clock::time_point start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    // Slots are timed from the start, not from the previous capture, so delays do not add up: at
    // 30 frames/s slot 45 is due at 1.5 s. When a capture overruns, the overdue slots follow
    // without sleeping until the schedule is caught up. The end is tested after the sleep, so 10 s
    // at that rate gives at most 300 captures, slots 0 to 299.
    for (long slot = 0;; ++slot) {
        if (rate > 0)
            std::this_thread::sleep_until(start + std::chrono::duration<double>(slot / rate));
        if (Clock::now() >= end)
            break;
        // A null picture is not counted as a frame, though the time spent on it stays in the CPU
        // figure.
        if (!capturer.capture().isNull())
            ++run.frames;
    }
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = selfCpuSeconds() - cpuBefore;
    return run;
}

void print(const char *name, long frames, double cpu, double wall)
{
    // Cores are CPU seconds over wall seconds: 3 s used during a 10 s run is 0.300.
    std::printf("%-26s frames %5ld (%6.1f/s)  CPU %6.2f s = %.3f cores\n", name, frames, frames / wall, cpu,
                cpu / wall);
}

} // namespace

int runCapture(const QString &program, int seconds, const QSize &size)
{
    BenchDisplay display;
    // This has to precede the QGuiApplication, which connects to the display named in the
    // environment when it is constructed.
    if (!display.start(program, size)) {
        std::fprintf(stderr, "recorder_bench: no private X server (Xvfb) or the pattern window did not come up\n");
        return 1;
    }
    int argc = 1;
    char name[] = "recorder_bench";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const double rate = 30.0;
    std::printf("capture %dx%d at %.0f frames/s for %d s on %s\n", size.width(), size.height(), rate, seconds,
                display.display().constData());

    QAutoCapturer capturer;
    if (!capturer.setCaptureTarget(0, QRect(QPoint(0, 0), size))) {
        std::fprintf(stderr, "recorder_bench: no capturer serves the screen\n");
        return 1;
    }
    const OurRun paced = captureFor(capturer, rate, seconds);
    print("ours, screen (plain)", paced.frames, paced.cpuSeconds, paced.wallSeconds);
    const OurRun peak = captureFor(capturer, 0, 2.0);
    std::printf("%-26s %.1f frames/s\n", "ours, screen flat out", peak.frames / peak.wallSeconds);

    // The window run is optional: if no capturer takes the target, its row is left out and the
    // comparison goes on.
    if (capturer.setCaptureTarget(display.patternWindow(), QRect(QPoint(0, 0), size))) {
        const OurRun window = captureFor(capturer, rate, seconds);
        print("ours, window (composite)", window.frames, window.cpuSeconds, window.wallSeconds);
    }

    // Passthrough keeps ffmpeg from repeating or dropping frames to hold a rate, and the null
    // output writes no file. The limit leaves 60 s beyond the capture time.
    const PeerRun peer = runFfmpeg({"-f", "x11grab", "-draw_mouse", "0", "-framerate", "30", "-video_size",
                                    QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-i",
                                    QString::fromLatin1(display.display()) + QStringLiteral("+0,0"), "-t",
                                    QString::number(seconds), "-fps_mode", "passthrough", "-f", "null", "-"},
                                   seconds + 60);
    if (!peer.ok) {
        std::fprintf(stderr, "recorder_bench: ffmpeg x11grab did not run\n");
        return 1;
    }
    print("ffmpeg x11grab", peer.frames, peer.cpuSeconds, peer.wallSeconds);
    // The ratio uses the paced screen run, not the flat out or window one; 0.5 would mean half of
    // ffmpeg's CPU time.
    if (peer.cpuSeconds > 0)
        std::printf("CPU ratio, screen (ours / ffmpeg): %.2f\n", paced.cpuSeconds / peer.cpuSeconds);
    return 0;
}
