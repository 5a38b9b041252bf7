// Preloaded into the program (LD_PRELOAD): each packet of a picture sent to a decoder on the window's thread (the
// process's first thread) is written down in CB_DECODEWATCH_FILE as "decode <ms since the epoch> <process id>" (the
// processes the program starts inherit the preload); "watching <process id>" comes first, once loaded. A picture
// decoded
// there holds the window up however fast the machine; where the decode runs is what a busy machine cannot change.
// It does not link the decoder library: the program's own is called on.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void writeLine(const char *line, int length)
{
    static const int file = [] {
        const char *path = std::getenv("CB_DECODEWATCH_FILE");
        return path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    if (file >= 0 && length > 0)
        (void)!::write(file, line, size_t(length));
}

void note()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char line[64];
    writeLine(line, std::snprintf(line, sizeof line, "decode %lld %d\n",
                                  static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000, int(::getpid())));
}

__attribute__((constructor)) void announce()
{
    char line[32];
    writeLine(line, std::snprintf(line, sizeof line, "watching %d\n", int(::getpid())));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int avcodec_send_packet(AVCodecContext *context,
                                                                          const AVPacket *packet)
{
    using Send = int (*)(AVCodecContext *, const AVPacket *);
    static const Send send = reinterpret_cast<Send>(::dlsym(RTLD_NEXT, "avcodec_send_packet"));
    if (!send)
        return AVERROR(ENOSYS);
    if (context && context->codec_type == AVMEDIA_TYPE_VIDEO && pid_t(::syscall(SYS_gettid)) == ::getpid())
        note();
    return send(context, packet);
}
