#pragma once

// The motion combiner and the composed 1080p frame with 1, 4 and 16 motions, against ffmpeg's overlay
// filter moving the same picture along the same path; args: [FRAMES]. Returns the exit code.
int runMotionBench(int argc, char **argv);
