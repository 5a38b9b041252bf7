// effects_bench MODE [args]: the effect engines timed at 1080p.
//   text [FRAMES] [EFFECT]   each subtitle effect: generation plus engine render per frame, in frames per
//                            second, and the ratio to ffmpeg's ass filter drawing the same script
#include "bench/effects_bench/text_bench.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "text") == 0)
        return runTextBench(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: %s text [FRAMES] [EFFECT]\n", argv[0]);
    return 2;
}
