// The engine benchmark's sample (bench/engine_bench/compose.cpp) as timeline clips: three pictures with their
// transforms on three tracks, a text over them and two tones, all `length` long. Shared by the benchmarks that
// run the sample through the editor's timeline.
#pragma once

#include "bench/engine_bench/compose.h"

#include "engine/records/QBaseMediaInfo.h"

#include <QtGlobal>

class QMediaBlockChunk;
class QTrackItemChunk;
class QTrackManager;

// A picture clip's description: position and size as canvas fractions, angle in degrees, alpha 0..255, the same
// crop fraction on every side.
QBaseMediaInfo samplePicture(const std::string &path, double x, double y, double w, double h, int angle, int alpha,
                             double crop);

void addSampleClips(QTrackManager *tracks, const SampleInputs &in, qint64 length);
// One clip of a description on a track; its source is fileLength long.
QMediaBlockChunk *addBenchClip(QTrackManager *tracks, QTrackItemChunk *track, const QBaseMediaInfo &info, int type,
                               qint64 start, qint64 length, qint64 fileLength);
