// The chunks of a RIFF/WAVE file as the file holds them.
//
// Size fields are not trusted alone: the walk is bounded by the real file size, the RIFF size
// field is ignored (writers leave it too small or too large), and a chunk of odd size whose pad
// byte is missing is still followed. The walk stops at the first bytes that are no chunk.
#pragma once

#include <cstdint>
#include <vector>

class ITagStream;

struct RiffChunk
{
    char id[5] = {};
    int64_t offset = 0;      // of the chunk header
    int64_t size = 0;        // of the content, as the file holds it (cut at the file end)
    int64_t length = 0;      // header, content and the pad byte when the file has it
    bool cut = false;        // the size field reaches past the end of the file
};

struct RiffLayout
{
    bool valid = false;      // "RIFF" … "WAVE"
    std::vector<RiffChunk> chunks;
    int64_t end = 12;        // behind the last chunk that was followed
    bool cut = false;        // the last chunk reaches past the end of the file
};

RiffLayout walkRiffChunks(ITagStream *stream);
