// The machine's load, printed beside every figure so that a figure taken on a busy machine shows as one.
#pragma once

#include <cstdio>

namespace bench {

// The load average over the last minute, or -1 when the system does not tell.
inline double loadAverage()
{
    double one = -1;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1)
            one = -1;
        std::fclose(f);
    }
    return one;
}

} // namespace bench
