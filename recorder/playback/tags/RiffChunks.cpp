/*
 * Walks the chunks from byte 12 on and records where each lies and how much of it the file really
 * holds. Each step depends on the length worked out for the chunk before, and the end position
 * tells callers where the walk stopped.
 */
#include "recorder/playback/tags/RiffChunks.h"

#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagField.h"
#include "recorder/playback/tags/TagStream.h"

#include <cstring>

namespace {

bool isChunkId(const uint8_t *id)
{
    for (int i = 0; i < 4; ++i) {
        if (id[i] < 0x20 || id[i] > 0x7E)
            return false;
    }
    return true;
}

// Requires room for a whole 8-byte header, so a few printable bytes at the file end do not count
// as a chunk.
bool chunkIdAt(ITagStream *stream, int64_t position, int64_t fileSize)
{
    uint8_t id[4];
    return position + 8 <= fileSize && readAt(stream, position, id, 4) && isChunkId(id);
}

} // namespace

RiffLayout walkRiffChunks(ITagStream *inner)
{
    RiffLayout layout;
    CTagReadBuffer stream(inner);
    uint8_t h[12];
    if (!readAt(&stream, 0, h, 12) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0)
        return layout;
    layout.valid = true;
    const int64_t fileSize = stream.size();
    int64_t pos = 12;
    while (pos + 8 <= fileSize && layout.chunks.size() < 100000) {
        uint8_t c[8];
        if (!readAt(&stream, pos, c, 8) || !isChunkId(c))
            break;
        RiffChunk chunk;
        std::memcpy(chunk.id, c, 4);
        chunk.offset = pos;
        const int64_t declared = tagbytes::le32(c + 4);
        const int64_t contentEnd = pos + 8 + declared;
        if (contentEnd > fileSize) {
            chunk.size = fileSize - pos - 8;
            chunk.length = fileSize - pos;
            chunk.cut = true;
            layout.chunks.push_back(chunk);
            layout.cut = true;
            pos = fileSize;
            break;
        }
        chunk.size = declared;
        int64_t next = contentEnd;
        // A chunk at 12 with size 5 ends at 25. The next one is taken to start at 26, unless an id
        // can be read at 25 and none at 26.
        if (declared & 1) {
            // The pad byte is there unless the file ends or the next chunk begins without it.
            if (next + 1 <= fileSize && !(chunkIdAt(&stream, next, fileSize) && !chunkIdAt(&stream, next + 1, fileSize)))
                ++next;
        }
        chunk.length = next - pos;
        layout.chunks.push_back(chunk);
        pos = next;
    }
    layout.end = pos;
    return layout;
}
