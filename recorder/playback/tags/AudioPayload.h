// The audio a file holds apart from its tags: what a tag write must never change.
//
// For each container the digest covers the bytes a decoder reads: WAV "fmt " and "data" chunks,
// MPEG/ADTS/APE frames between the leading ID3v2 tags and the trailing APE/ID3v1 tags, FLAC
// stream information and frames, the packets of every Ogg stream but its comment packets, the
// MP4 samples where the sample tables now place them, the ASF data object.
#pragma once

#include <cstdint>

class ITagStream;

// False when the layout cannot be followed; the digest is then meaningless.
bool audioPayloadDigest(ITagStream *stream, int fileType, uint64_t *digest);
