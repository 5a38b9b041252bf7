// ID3v1 (last 128 bytes) and ID3v2 (start of the file; read v2.2 to v2.4, written as v2.3).
#pragma once

#include "recorder/playback/tags/TagHandlerBase.h"

class CID3v1Tag : public CTagHandlerBase
{
public:
    explicit CID3v1Tag(ITagStream *stream);
    int reload() override;
    int save() override;

private:
    int parse();
};

class CID3v2Tag : public CTagHandlerBase
{
public:
    explicit CID3v2Tag(ITagStream *stream);
    int reload() override;
    int save() override;
    int64_t tagSize() const { return m_tagSize; }
    // Parses a tag at position 0 of the stream, adding its fields with the given family.
    static void parseInto(ITagStream *stream, CTagFieldList *list, int32_t family, int64_t *tagSize);

private:
    int parse();
    int64_t m_tagSize = 0;
};
