#pragma once

// Every mask transition painting a 1080p mask against ffmpeg's xfade filter running its nearest
// transition; args: [FRAMES] [PRESET]. Returns the exit code.
int runMaskBench(int argc, char **argv);
