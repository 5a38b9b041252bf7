// The compositor's benchmark subcommands.
#pragma once

int composeToFolder(const char *outDir);
int timeCompose();

#include "platform/vidloom/vidloom.h"

#include <string>
#include <vector>

// For the export benchmark: the sample composition with its inputs generated in dir (0 on failure),
// and the ffmpeg arguments (inputs, filter graph, maps to [v] and [a]) that compose the same.
vl_handle makeSampleComposition(const std::string &dir, std::vector<std::string> &ffmpegArgs);
