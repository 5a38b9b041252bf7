// Vorbis comment header of an Ogg Vorbis stream, rewritten by re-paginating only the pages that
// carry it. Pages are always walked by their header and lacing values, and every page is checked
// against its CRC before it is used or rewritten; a page that fails is never rewritten.
#pragma once

#include "recorder/playback/tags/TagHandlerBase.h"

#include <string>
#include <vector>

struct OggPage
{
    int64_t offset = 0;
    std::vector<uint8_t> header; // 27 bytes and the lacing values
    std::vector<uint8_t> body;
    uint8_t flags() const { return header[5]; }
    uint64_t granule() const;
    uint32_t serial() const;
    uint32_t sequence() const;
    int segments() const { return header[26]; }
    int64_t totalLength() const { return int64_t(header.size() + body.size()); }
};

// Reads the page at position: "OggS", version 0, lacing and body, with the checksum verified.
// 0, or -1 for anything else (no page there, truncated, bad checksum).
int readOggPage(ITagStream *stream, int64_t position, OggPage *page);
// Header and body of a page with its checksum computed.
std::string buildOggPage(uint8_t flags, uint64_t granule, uint32_t serial, uint32_t sequence,
                         const std::vector<uint8_t> &lacing, const uint8_t *body, size_t bodyLength);
// The pages of one packet, numbered from firstSequence; pages on which it does not end get
// granule position -1. Returns the number of pages through pageCount.
std::string writeOggPacketPages(const std::string &packet, uint32_t serial, uint32_t firstSequence,
                                uint64_t lastGranule, bool lastPageFlag, int *pageCount);
std::string buildVorbisCommentPacket(const std::string &vendor, const CTagFieldList *list);
// Adds delta to the sequence numbers of the pages of a stream from offset to the end of the file.
int renumberOggPages(ITagStream *stream, int64_t offset, uint32_t serial, int32_t delta);

class COggVorbisTag : public CTagHandlerBase
{
public:
    explicit COggVorbisTag(ITagStream *stream);
    int reload() override;
    int save() override;
    int64_t commentStart() const { return m_commentStart; }
    int64_t commentEndPage() const { return m_commentEndPage; }
    uint32_t commentLength() const { return m_commentLength; }

private:
    int parse();
    std::string m_vendor;
    uint32_t m_serial = 0;
    uint32_t m_identSequence = 0;
    int64_t m_identEnd = 0;        // offset right after the identification page
    int64_t m_commentStart = 0;    // page on which the comment packet begins
    int64_t m_commentEndPage = 0;  // page on which it ends
    int m_firstSegment = 0;        // its first lacing value on the first page
    int m_endSegment = 0;          // one past its last lacing value on the last page
    uint32_t m_commentLength = 0;
};
