// How an engine conversion job receives the audio block and the tags of an edit configuration.
//
// The conversion object calls these on the job handle before it opens the job: the engine takes
// values given to the job handle itself when the job opens. None of them looks at the engine's
// results.
#pragma once

#include "recorder/playback/VEEditConfig.h"

#include "platform/vidloom/vidloom.h"

#include <cstdint>
#include <memory>

// Volume, the third and the second percentage, then the point arrays with their count.
void applyAudioBlockToJob(vl_handle job, VEAudioSettings audio);
// Hands both point arrays and their count to the job (nothing with a null job); the arrays are
// freed in every case.
void passAudioPoints(vl_handle job, std::unique_ptr<uint64_t[]> first, std::unique_ptr<uint64_t[]> second,
                     int32_t count);
// The thirteen text tags in their fixed order, empty ones included, then the cover when there is one.
void writeTagsToJob(vl_handle job, VEAudioTagInfo tags);

// The engine's metadata keys of the text tags, in the order the job receives them.
extern const char *const kJobTagKeys[13];
// The tag of a record under one of those keys (empty for any other key).
const std::string &jobTagValue(const VEAudioTagInfo &tags, int keyIndex);
