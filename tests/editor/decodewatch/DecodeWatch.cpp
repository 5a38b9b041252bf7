// Preloaded into the program (LD_PRELOAD): each packet of a picture sent to a decoder on the window's thread (the
// process's first thread) is written down in CB_DECODEWATCH_FILE as "decode <ms since the epoch>". A picture decoded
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

void note()
{
    static const int file = [] {
        const char *path = std::getenv("CB_DECODEWATCH_FILE");
        return path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    if (file < 0)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "decode %lld\n",
                                static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    if (n > 0)
        (void)!::write(file, line, size_t(n));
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
