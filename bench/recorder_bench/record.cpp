// The record mode: the recording session records the whole screen in the default format (the same path the
// recorder takes: capturer, pipeline, engine recorder, packed file), then ffmpeg's x11grab encodes the same
// display with the same size, rate and encoder settings. Prints the pictures the finished file holds, the missed
// slots (the slots of the recorded time that hold no picture in the file), the cores used against the goal of half
// a core, the CPU per picture of each and their ratio, against the goal for the size (0.8 up to 1920 x 1080, 0.9
// above), and whether the two files' x264 settings are the same. Three rounds of both in turn; the ratio is of
// their medians.

#include "BenchDisplay.h"

#include "platform/vidloom/vidloom.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The engine's constant-quality scale (1 worst .. 100 best) on x264's CRF, as the engine maps it.
int crfOfQuality(int quality)
{
    return int(std::lround(51 - quality * 50 / 100.0 * 0.8));
}

// The slot of every video packet in a file (its time x rate, to the nearest), in order; empty when it cannot be read.
QVector<qint64> pictureSlots(const QString &path, const QStringList &input, int rate)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + input
                                               + QStringList{"-i", path, "-select_streams", "v", "-show_entries",
                                                             "packet=pts_time", "-of", "csv=p=0"});
    QVector<qint64> taken;
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0)
        return taken;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok)
            taken << qint64(std::llround(t * rate));
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

// The options x264 writes into its stream ("options: ..."), or empty.
QByteArray x264Options(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray head = file.read(1 << 20);
    const int at = head.indexOf("options: ");
    if (at < 0)
        return QByteArray();
    const int end = head.indexOf('\0', at);
    return head.mid(at, end < 0 ? -1 : end - at);
}

} // namespace

int runRecord(const QString &program, int seconds, const QSize &size)
{
    BenchDisplay display;
    if (!display.start(program, size)) {
        std::fprintf(stderr, "recorder_bench: no private X server (Xvfb) or the pattern window did not come up\n");
        return 1;
    }
    // The recorder's files (settings, history, thumbnails) go to a home of their own.
    QTemporaryDir home;
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path()));
    int argc = 1;
    char name[] = "recorder_bench";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    vlEngineInit(-1);

    RecorderSettings *settings = RecorderSettings::getInstance();
    const OutputFormatInfo *format = currentOutputFormat();
    if (!format) {
        std::fprintf(stderr, "recorder_bench: no output format (is %s/recorder_res installed?)\n", CB_INSTALL_DIR);
        return 1;
    }
    settings->areaInfo->setAudioSourceOn(QRecordAreaInfo::SystemSound, false);
    settings->areaInfo->setAudioSourceOn(QRecordAreaInfo::Microphone, false);
    setCurrentScreenRect(QRect(QPoint(0, 0), size));
    setPrimaryScreenRect(QRect(QPoint(0, 0), size));
    settings->areaInfo->setAreaPos(0, 0);
    settings->areaInfo->setAreaSize(size.width(), size.height());
    const int rate = format->frameRateNum > 0 ? format->frameRateNum / qMax(1, format->frameRateDen) : 30;
    std::printf("record %dx%d at %d frames/s for %d s on %s: %s, %s, quality %d\n", size.width(), size.height(), rate,
                seconds, display.display().constData(), qPrintable(format->muxer), qPrintable(format->videoEncoder),
                format->quality);

    const QString peerPath = QDir(home.path()).filePath(QStringLiteral("ffmpeg.mp4"));
    const QStringList peerArguments{
        "-f", "x11grab", "-draw_mouse", "0", "-framerate", QString::number(rate), "-video_size",
        QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-i",
        QString::fromLatin1(display.display()) + QStringLiteral("+0,0"), "-t", QString::number(seconds), "-c:v",
        "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-profile:v", "baseline", "-crf",
        QString::number(crfOfQuality(format->quality)), "-g", QString::number(rate), "-pix_fmt", "yuv420p", "-f",
        "mp4", "-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-y", peerPath};
    // Ours and ffmpeg's in turn, kRounds times: the load of a shared machine moves between two runs, so the
    // medians of runs taken in turn are compared, and every round's missed slots are counted.
    constexpr int kRounds = 3;
    std::vector<double> oursPerPicture, peerPerFrame, peerPerGrabbed;
    qint64 missedInAll = 0;
    QByteArray ourOptions, peerOptions;
    for (int round = 1; round <= kRounds; ++round) {
        QRecordObject recording;
        recording.setRecordMode(QRecordObject::AreaMode);
        recording.prepareCapture();
        const QString path = QDir(home.path()).filePath(QStringLiteral("REC_bench.%1").arg(format->extension));
        QFile::remove(path);
        const double cpuBefore = selfCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        if (!recording.startRecord(path, 100.0f, true)) {
            std::fprintf(stderr, "recorder_bench: the recording did not start\n");
            return 1;
        }
        // The application's own event loop runs the recording, as in the recorder; a look every 50 ms ends it.
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (vlRecorderRecordedTime(recording.recorder()) >= quint64(seconds) * 1000000
                || wall.elapsed() >= (seconds + 60) * 1000)
                app.quit();
        });
        check.start(50);
        app.exec();
        check.stop();
        // No picture is taken after this: the event loop that takes them has ended.
        const quint64 recorded = vlRecorderRecordedTime(recording.recorder());
        // The stop hands the encoder's queue on to the file: pictures taken before it are counted, and so is the
        // CPU their encoding costs after it. (Counted before the stop, a picture still queued for the encoder
        // looked missed while its encoding's CPU was charged to the others.)
        recording.stop();
        const double ourWall = wall.elapsed() / 1000.0;
        const double ourCpu = selfCpuSeconds() - cpuBefore;
        const qint64 dropped = vlRecorderFramesDropped(recording.recorder());
        const QVector<qint64> taken = pictureSlots(
            path, {"-skip_initial_bytes", QString::number(VL_PACKED_HEADER_SIZE), "-f", format->muxer}, rate);
        if (taken.isEmpty()) {
            std::fprintf(stderr, "recorder_bench: the recording %s could not be read\n", qPrintable(path));
            return 1;
        }
        const qint64 written = taken.size();
        // The slots wholly within the recorded time; a picture in the last, partly recorded slot is not owed.
        const qint64 slotCount = qint64(double(recorded) * rate / 1e6);
        qint64 missed = 0;
        for (qint64 slot = 0, i = 0; slot < slotCount; ++slot) {
            while (i < taken.size() && taken[int(i)] < slot)
                ++i;
            if (i >= taken.size() || taken[int(i)] != slot)
                ++missed;
        }
        missedInAll += missed;
        ourOptions = x264Options(path);
        std::printf("round %d\n%-16s pictures %5lld  missed slots %lld of %lld  dropped %lld  CPU %6.2f s = %.3f cores "
                    "(goal 0.5)  %.2f ms a picture\n",
                    round, "ours", static_cast<long long>(written), static_cast<long long>(missed),
                    static_cast<long long>(slotCount), static_cast<long long>(dropped), ourCpu, ourCpu / ourWall,
                    1000.0 * ourCpu / qMax<qint64>(1, written));

        const PeerRun peer = runFfmpeg(peerArguments, seconds + 120);
        if (!peer.ok || peer.frames <= 0 || peer.cpuSeconds <= 0) {
            std::fprintf(stderr, "recorder_bench: ffmpeg x11grab did not run\n");
            return 1;
        }
        peerOptions = x264Options(peerPath);
        std::printf("%-16s pictures %5ld (%ld repeated)  CPU %6.2f s = %.3f cores  %.2f ms a picture\n",
                    "ffmpeg x11grab", peer.frames, peer.duplicated, peer.cpuSeconds,
                    peer.cpuSeconds / peer.wallSeconds, 1000.0 * peer.cpuSeconds / qMax(1L, peer.frames));
        oursPerPicture.push_back(ourCpu / double(qMax<qint64>(1, written)));
        peerPerFrame.push_back(peer.cpuSeconds / double(peer.frames));
        // A machine too slow for the size makes ffmpeg grab less and repeat frames, which cost it next to
        // nothing, while the recorder leaves a slot it cannot fill empty: per picture grabbed the two do the same
        // work.
        const long grabbed = peer.frames - peer.duplicated;
        peerPerGrabbed.push_back(peer.cpuSeconds / double(qMax(1L, grabbed)));
    }
    // An equal encoder costs equal CPU: the same settings in both files, as x264 wrote them.
    if (!ourOptions.isEmpty() && ourOptions == peerOptions) {
        std::printf("x264 settings: the same in both (%s)\n", ourOptions.constData());
    } else {
        std::printf("x264 settings differ:\n  ours:   %s\n  ffmpeg: %s\n", ourOptions.constData(),
                    peerOptions.constData());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    const double goal = qint64(size.width()) * size.height() > 1920 * 1080 ? 0.9 : 0.8;
    std::printf("%dx%d CPU a picture (ours / ffmpeg, medians of %d rounds): %.2f (goal at most %.1f), missed slots "
                "%lld in all rounds (goal 0)\n",
                size.width(), size.height(), kRounds, median(oursPerPicture) / median(peerPerFrame), goal,
                static_cast<long long>(missedInAll));
    std::printf("%dx%d CPU a picture grabbed (ours / ffmpeg, medians): %.2f\n", size.width(), size.height(),
                median(oursPerPicture) / median(peerPerGrabbed));
    return 0;
}
