// effects_bench MODE [args]: the effect engines timed at 1080p.
//   text [FRAMES] [EFFECT]   each subtitle effect: generation plus engine render per frame, in frames per
//                            second, and the ratio to ffmpeg's ass filter drawing the same script
//   motion [FRAMES]          a sticker with 1, 4 and 16 motions: the combiner alone and the composed frame
//                            in microseconds per frame, and the ratio to ffmpeg's overlay on the same path
//   mask [FRAMES] [PRESET]   each mask transition painting a 1080p mask, in milliseconds per frame, and
//                            the ratio to ffmpeg's xfade running its nearest transition
#include "bench/effects_bench/mask_bench.h"
#include "bench/effects_bench/motion_bench.h"
#include "bench/effects_bench/text_bench.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "text") == 0)
        return runTextBench(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "motion") == 0)
        return runMotionBench(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "mask") == 0)
        return runMaskBench(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: %s text [FRAMES] [EFFECT] | motion [FRAMES] | mask [FRAMES] [PRESET]\n", argv[0]);
    return 2;
}
