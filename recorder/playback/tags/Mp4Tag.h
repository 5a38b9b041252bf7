// Item list of M4A files ("moov"/"udta"/"meta"/"ilst"), written as a new "udta" with the chunk
// offsets of every track corrected when the media data lies behind "moov".
#pragma once

#include "recorder/playback/tags/TagHandlerBase.h"

// Adds delta to every chunk offset above start in the "stco"/"co64" tables of the tracks found in
// [start, start + length). -1 when a 32-bit offset would overflow (nothing is changed then).
int shiftMp4ChunkOffsets(ITagStream *stream, int64_t start, int64_t length, int64_t delta);

class CMp4Tag : public CTagHandlerBase
{
public:
    explicit CMp4Tag(ITagStream *stream);
    int reload() override;
    int save() override;
    int64_t moovOffset() const { return m_moovOffset; }
    int64_t moovSize() const { return m_moovSize; }
    int64_t udtaOffset() const { return m_udtaOffset; }
    int64_t udtaSize() const { return m_udtaSize; }

private:
    int parse();
    int writeMoovSize(int64_t size);
    int64_t m_moovOffset = 0;
    int64_t m_moovSize = 0;
    int m_moovExtension = 0; // 8 when "moov" carries a 64-bit size
    int64_t m_udtaOffset = 0;
    int64_t m_udtaSize = 0;
};
