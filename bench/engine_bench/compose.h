// The compositor's benchmark subcommands.
#pragma once

int composeToFolder(const char *outDir);
int timeCompose();

#include "platform/vidloom/vidloom.h"

#include <string>
#include <vector>

// The sample's inputs (three pictures of 1920x1080, 1280x720 and 640x360 at 30 fps, two tones, all
// `seconds` long), made in dir; and the ffmpeg filter graph that composes them (inputs a, b, c, tone
// a, tone b; outputs [v] and [a]). The preview benchmark builds the same sample as timeline clips.
struct SampleInputs {
    std::string a, b, c, toneA, toneB;
};
bool makeSampleInputs(const std::string &dir, SampleInputs &in, int seconds = 10);
std::string sampleFilterGraph();
// The sample's text and its font.
extern const char *const kSampleText;
extern const char *const kSampleFont;

// For the export benchmark: the sample composition with its inputs generated in dir (0 on failure),
// and the ffmpeg arguments (inputs, filter graph, maps to [v] and [a]) that compose the same.
vl_handle makeSampleComposition(const std::string &dir, std::vector<std::string> &ffmpegArgs);
