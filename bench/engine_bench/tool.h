// Running the reference tools (ffmpeg, ffprobe) the benchmarks compare against.
#pragma once

#include <string>
#include <vector>

// Runs a tool without a shell (file names reach it untouched); true when it exits with 0.
bool runTool(const std::vector<std::string> &args);
