// recorder_bench MODE [ARGS]: the recorder's capture on a private X server (1920 x 1080 unless a size is given)
// with a moving full-screen pattern, against ffmpeg's x11grab on the same display in the same run.
//   capture [SECONDS [WxH]]   the screen capturer at 30 frames/s (frames, CPU) and flat out (peak frames/s),
//                             the window capturer at 30 frames/s, then ffmpeg -f x11grab at 30 frames/s; prints
//                             the CPU ratio (ours over ffmpeg's). Default 10 seconds.
//   record [SECONDS [WxH...]] the recording session records the screen in the default format (pictures, missed
//                             slots, cores used), then ffmpeg x11grab with the same size, rate and encoder
//                             settings; prints the CPU per picture of each and their ratio (ours over ffmpeg's).
//                             Default 20 seconds (600 slots at 30 frames/s). Several sizes run one after another,
//                             each on its own display in a process of its own.

#include "BenchDisplay.h"

#include <QByteArray>
#include <QProcess>

#include <cstdio>
#include <cstring>

int runCapture(const QString &program, int seconds, const QSize &size);
int runRecord(const QString &program, int seconds, const QSize &size);

namespace {

// The sizes named from argument first on; the default size when none is.
bool sizesFrom(int argc, char **argv, int first, QList<QSize> &sizes)
{
    for (int i = first; i < argc; ++i) {
        const QSize size = parseBenchSize(argv[i]);
        if (!size.isValid()) {
            std::fprintf(stderr, "recorder_bench: %s is no WIDTHxHEIGHT\n", argv[i]);
            return false;
        }
        sizes << size;
    }
    if (sizes.isEmpty())
        sizes << BenchSize;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "";
    const QString program = QString::fromLocal8Bit(argv[0]);
    QList<QSize> sizes;
    if (std::strcmp(mode, "pattern") == 0)
        return runPattern(argc, argv);
    if (std::strcmp(mode, "capture") == 0) {
        const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
        if (!sizesFrom(argc, argv, 3, sizes) || sizes.size() != 1)
            return 2;
        return runCapture(program, seconds, sizes.first());
    }
    if (std::strcmp(mode, "record") == 0) {
        const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
        if (!sizesFrom(argc, argv, 3, sizes))
            return 2;
        if (sizes.size() == 1)
            return runRecord(program, seconds, sizes.first());
        // The recorder keeps its display connection for the life of the process: one process per display.
        int status = 0;
        for (const QSize &size : sizes) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedChannels);
            one.start(program, {QStringLiteral("record"), QString::number(seconds),
                                QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
            if (!one.waitForFinished(-1) || one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0)
                status = 1;
        }
        return status;
    }
    std::fprintf(stderr, "usage: recorder_bench capture [SECONDS [WxH]] | record [SECONDS [WxH...]]\n");
    return 2;
}
