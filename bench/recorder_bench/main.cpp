// recorder_bench MODE [ARGS]: the recorder's capture on a private 1920 x 1080 X server with a moving
// full-screen pattern, against ffmpeg's x11grab on the same display in the same run.
//   capture [SECONDS]  the screen capturer at 30 frames/s (frames, CPU) and flat out (peak frames/s),
//                      the window capturer at 30 frames/s, then ffmpeg -f x11grab at 30 frames/s; prints the
//                      CPU ratio (ours over ffmpeg's). Default 10 seconds.
//   record [SECONDS]   the recording session records the screen in the default format (pictures, missed
//                      slots, cores used), then ffmpeg x11grab with the same size, rate and encoder settings;
//                      prints the CPU ratio (ours over ffmpeg's). Default 20 seconds.

#include "BenchDisplay.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>

int runCapture(const QString &program, int seconds);
int runRecord(const QString &program, int seconds);

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "pattern") == 0)
        return runPattern(argc, argv);
    if (std::strcmp(mode, "capture") == 0) {
        const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
        return runCapture(QString::fromLocal8Bit(argv[0]), seconds);
    }
    if (std::strcmp(mode, "record") == 0) {
        const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
        return runRecord(QString::fromLocal8Bit(argv[0]), seconds);
    }
    std::fprintf(stderr, "usage: recorder_bench capture|record [SECONDS]\n");
    return 2;
}
