/*
 * Finds the Vorbis comment packet of an Ogg stream, fills the field list from it and writes the
 * list back as a new packet. parse() records the stream's serial number and the pages and lacing
 * range that hold the packet, and save() works from these positions. save() builds the new pages
 * in memory, resizes the old region, renumbers the stream's later pages and writes the new ones
 * last. It ends with reload(), because the stored positions no longer fit the changed file. A
 * comment length of 0 makes save() insert the packet behind the identification page instead.
 */
#include "recorder/playback/tags/OggVorbisTag.h"

#include "recorder/playback/tags/FlacTag.h"
#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tagbytes;

namespace {

// parse() gives up once the packet it collects passes 33554432 bytes, so a long run of 255 lacing
// values cannot fill memory without limit.
constexpr size_t kMaxHeaderPacket = 32u << 20;
constexpr uint64_t kNoGranule = ~uint64_t(0);

// An Ogg CRC covers header and body with its own four bytes, 22 to 25, taken as zero. Any later
// change to the header makes the stored value stale, so this has to be the last step on a page.
void setChecksum(std::vector<uint8_t> &header, const uint8_t *body, size_t bodyLength)
{
    ogg_page page;
    header[22] = header[23] = header[24] = header[25] = 0;
    page.header = header.data();
    page.header_len = long(header.size());
    page.body = const_cast<uint8_t *>(body);
    page.body_len = long(bodyLength);
    ogg_page_checksum_set(&page);
}

// A value below 255 ends the packet, so one is appended even when the remainder is 0: 600 bytes
// give 255, 255, 90 and 510 bytes give 255, 255, 0. An empty packet still gets one value, 0.
std::vector<uint8_t> lacingOf(size_t length)
{
    std::vector<uint8_t> lacing(length / 255, 255);
    lacing.push_back(uint8_t(length % 255));
    return lacing;
}

// A Vorbis header packet starts with a type byte, 1 for identification and 3 for comments,
// followed by "vorbis". The length test comes first so that all seven bytes can be read.
bool isVorbisHeader(const uint8_t *p, size_t n, uint8_t type)
{
    return n > 6 && p[0] == type && std::memcmp(p + 1, "vorbis", 6) == 0;
}

} // namespace

// These accessors index the fixed 27-byte header directly, so they may be called only on a page
// that readOggPage() has filled; a default OggPage has an empty header.
uint64_t OggPage::granule() const { return le64(&header[6]); }
uint32_t OggPage::serial() const { return le32(&header[14]); }
uint32_t OggPage::sequence() const { return le32(&header[18]); }

// The lacing values and the body are read on from where readAt() left the stream, so the order of
// the reads matters. When -1 is returned, *page may already be partly overwritten.
int readOggPage(ITagStream *stream, int64_t position, OggPage *page)
{
    page->offset = position;
    page->header.resize(27);
    if (!readAt(stream, position, page->header.data(), 27) || std::memcmp(page->header.data(), "OggS", 4) != 0
        || page->header[4] != 0)
        return -1;
    const int segments = page->header[26];
    page->header.resize(27 + size_t(segments));
    if (segments > 0 && stream->read(&page->header[27], segments) != segments)
        return -1;
    size_t bodyLength = 0;
    for (int i = 0; i < segments; ++i)
        bodyLength += page->header[27 + size_t(i)];
    // At most 255 segments of 255 bytes, 65025 in all, so the length fits the 32-bit read below.
    page->body.resize(bodyLength);
    if (bodyLength > 0 && stream->read(page->body.data(), int32_t(bodyLength)) != int32_t(bodyLength))
        return -1;
    // The checksum is computed on a copy, which leaves page->header exactly as the file has it for
    // the comparison and for callers that write it out again.
    std::vector<uint8_t> check = page->header;
    setChecksum(check, page->body.data(), page->body.size());
    return std::memcmp(&check[22], &page->header[22], 4) == 0 ? 0 : -1;
}

// The caller keeps lacing to at most 255 values, since their count goes into one byte, and makes
// their sum equal bodyLength; neither is checked here.
std::string buildOggPage(uint8_t flags, uint64_t granule, uint32_t serial, uint32_t sequence,
                         const std::vector<uint8_t> &lacing, const uint8_t *body, size_t bodyLength)
{
    std::vector<uint8_t> header(27 + lacing.size());
    std::memcpy(header.data(), "OggS", 4);
    header[4] = 0;
    header[5] = flags;
    putLe64(&header[6], granule);
    putLe32(&header[14], serial);
    putLe32(&header[18], sequence);
    header[26] = uint8_t(lacing.size());
    if (!lacing.empty())
        std::memcpy(&header[27], lacing.data(), lacing.size());
    setChecksum(header, body, bodyLength);
    std::string page(reinterpret_cast<const char *>(header.data()), header.size());
    page.append(reinterpret_cast<const char *>(body), bodyLength);
    return page;
}

std::string writeOggPacketPages(const std::string &packet, uint32_t serial, uint32_t firstSequence,
                                uint64_t lastGranule, bool lastPageFlag, int *pageCount)
{
    // A packet whose length is a multiple of 255 ends with a 0 lacing value; when that value does
    // not fit on a full page it opens a page of its own.
    const std::vector<uint8_t> lacing = lacingOf(packet.size());
    std::string out;
    size_t seg = 0, byte = 0;
    int pages = 0;
    // Each round fills one page with up to 255 lacing values. A packet of 70000 bytes has 275
    // values: the first page takes 255 of them (65025 bytes), the second the other 20 (4975
    // bytes). A packet of exactly 65025 bytes has 256, so its second page holds a single 0 and no
    // body.
    while (seg < lacing.size()) {
        const size_t count = std::min<size_t>(255, lacing.size() - seg);
        std::vector<uint8_t> pageLacing(lacing.begin() + long(seg), lacing.begin() + long(seg + count));
        size_t bodyLength = 0;
        for (uint8_t v : pageLacing)
            bodyLength += v;
        const bool last = seg + count == lacing.size();
        // Flag 1 marks a page that continues a packet, so the first page goes without it; flag 4
        // marks the end of the stream and can only go on the last page.
        uint8_t flags = pages > 0 ? 1 : 0;
        if (last && lastPageFlag)
            flags |= 4;
        out += buildOggPage(flags, last ? lastGranule : kNoGranule, serial, firstSequence + uint32_t(pages),
                            pageLacing, reinterpret_cast<const uint8_t *>(packet.data()) + byte, bodyLength);
        seg += count;
        byte += bodyLength;
        ++pages;
    }
    *pageCount = pages;
    return out;
}

// The packet is type byte 3 with "vorbis", then the comments, then the framing byte 1 that Vorbis
// requires at the end. The length 7 is the type byte and the six letters.
std::string buildVorbisCommentPacket(const std::string &vendor, const CTagFieldList *list)
{
    std::string packet("\x03vorbis", 7);
    packet += writeVorbisComments(list, kVorbisCallerOgg, vendor);
    packet.push_back('\x01');
    return packet;
}

// Walks page by page from offset, which must be the exact start of a page or the file end. Pages
// of other streams are stepped over unchanged but still have to pass the checksum.
int renumberOggPages(ITagStream *inner, int64_t offset, uint32_t serial, int32_t delta)
{
    if (delta == 0)
        return 0;
    CTagReadBuffer reader(inner);
    const int64_t size = inner->size();
    OggPage page;
    for (int64_t pos = offset; pos < size;) {
        if (readOggPage(&reader, pos, &page) != 0)
            return -1; // never rewrite what does not check out as a page
        if (page.serial() == serial) {
            // A negative delta works through unsigned wraparound: sequence 5 with delta -2 becomes
            // 3. The checksum covers this field and is set again before the header is written.
            putLe32(&page.header[18], page.sequence() + uint32_t(delta));
            setChecksum(page.header, page.body.data(), page.body.size());
            if (!writeAt(inner, pos, page.header.data(), page.header.size()))
                return -1;
            reader.seek(pos + page.totalLength()); // drop what the buffer held of the old header
        }
        pos += page.totalLength();
    }
    return 0;
}

// ---- COggVorbisTag

COggVorbisTag::COggVorbisTag(ITagStream *stream) : CTagHandlerBase(stream)
{
    m_parseResult = parse();
}

// Everything is reset first because parse() can return before it sets the comment fields; an old
// m_commentLength would then send save() to positions that no longer hold the packet.
int COggVorbisTag::reload()
{
    clearTagFields(m_list.get());
    m_vendor.clear();
    m_serial = m_identSequence = 0;
    m_identEnd = m_commentStart = m_commentEndPage = 0;
    m_firstSegment = m_endSegment = 0;
    m_commentLength = 0;
    return m_parseResult = parse();
}

int COggVorbisTag::parse()
{
    if (!m_stream)
        return -1;
    CTagReadBuffer stream(m_stream);
    const int64_t base = id3v2TagSize(&stream);
    int64_t start = -1;
    {
        // The three extra bytes let a capture pattern that starts at the last searched offset,
        // 4095, be compared in full, as it reaches to byte 4098.
        std::vector<uint8_t> window(4096 + 3);
        if (stream.seek(base) != base)
            return -1;
        const int32_t got = stream.read(window.data(), int32_t(window.size()));
        for (int32_t i = 0; i + 4 <= got && i < 4096; ++i) {
            if (std::memcmp(&window[size_t(i)], "OggS", 4) == 0) {
                start = base + i;
                break;
            }
        }
    }
    if (start < 0)
        return -1;
    const int64_t size = stream.size();
    OggPage page;
    int64_t pos = start;
    // Beginning-of-stream pages come first; the Vorbis one fixes the stream.
    bool found = false;
    for (;;) {
        // A page without flag 2 ends the run of beginning-of-stream pages, so reaching one before
        // a Vorbis identification header means failure.
        if (readOggPage(&stream, pos, &page) != 0 || !(page.flags() & 2))
            return -1;
        if (page.body.size() <= 6)
            return -1;
        // Only the first segment is tested, so the match cannot run into bytes of a following
        // packet.
        if (page.segments() > 0 && isVorbisHeader(page.body.data(), std::min<size_t>(page.header[27], page.body.size()), 1)) {
            found = true;
            break;
        }
        pos += page.totalLength();
    }
    if (!found)
        return -1;
    m_serial = page.serial();
    m_identSequence = page.sequence();
    m_identEnd = pos + page.totalLength();
    pos = m_identEnd;

    // Assemble the following packets of that stream by lacing values.
    std::string packet;
    // Index 0 was the identification packet. The counter and the packet being collected live
    // outside the page loop, because a packet may continue over several pages with pages of other
    // streams between them.
    int packetIndex = 1;
    int64_t packetStart = pos;
    int packetFirstSegment = 0;
    bool open = false;
    while (pos < size && packetIndex <= 3) {
        if (readOggPage(&stream, pos, &page) != 0)
            return 0; // a damaged page ends reading: no comment header is known
        if (page.serial() != m_serial) {
            pos += page.totalLength();
            continue;
        }
        size_t bodyPos = 0;
        for (int s = 0; s < page.segments(); ++s) {
            const uint8_t lace = page.header[27 + size_t(s)];
            // Start page and start segment are noted when the first lacing value of a packet is
            // met, not when it ends, since by then pos may have moved to a later page.
            if (!open) {
                packetStart = pos;
                packetFirstSegment = s;
                packet.clear();
                open = true;
            }
            packet.append(reinterpret_cast<const char *>(page.body.data()) + bodyPos, lace);
            bodyPos += lace;
            if (packet.size() > kMaxHeaderPacket)
                return 0;
            // A value of 255 means that the packet goes on, in the next segment or on this
            // stream's next page. Any smaller value, 0 included, completes it.
            if (lace == 255)
                continue;
            open = false;
            const auto *p = reinterpret_cast<const uint8_t *>(packet.data());
            if (isVorbisHeader(p, packet.size(), 3)) {
                if (packet.size() >= 11) {
                    const uint32_t vendorLength = le32(p + 7);
                    // The vendor length sits at byte 7 and the text at byte 11. The copy is
                    // limited to 60 bytes and to what the packet holds, so a wrong length field
                    // cannot read past its end.
                    m_vendor.assign(packet.data() + 11, std::min<size_t>({vendorLength, 60, packet.size() - 11}));
                    readVorbisCommentsFromPacket(p + 7, m_list.get(), packet.size() - 7);
                }
                m_commentStart = packetStart;
                m_commentEndPage = pos;
                m_firstSegment = packetFirstSegment;
                m_endSegment = s + 1;
                m_commentLength = uint32_t(packet.size());
                return 0;
            }
            // The comment header is looked for up to the fourth packet of the stream.
            if (++packetIndex > 3)
                return 0;
        }
        pos += page.totalLength();
    }
    return 0;
}

int COggVorbisTag::save()
{
    if (!m_stream)
        return -1;
    normalizeTagFieldsUpTo(m_list.get(), TagPicture);
    // Returns 1 when there is nothing to write and no header to replace. An existing header is
    // still rewritten when the list is empty, as a packet without fields.
    if (m_list->count() == 0 && m_commentLength == 0)
        return 1;
    const std::string packet = buildVorbisCommentPacket(m_vendor, m_list.get());
    const std::vector<uint8_t> newLacing = lacingOf(packet.size());

    if (m_commentLength == 0) {
        // No comment header: new pages right after the identification page.
        int count = 0;
        const std::string pages = writeOggPacketPages(packet, m_serial, m_identSequence + 1, 0, false, &count);
        // The gap is opened first, so that the pages to renumber already stand at their final
        // offsets. They move up by the number of pages inserted.
        if (pages.size() > 0xFFFFFFFFu || resizeFileRegion(uint32_t(pages.size()), m_stream, m_identEnd, 0) != 0)
            return -1;
        if (renumberOggPages(m_stream, m_identEnd + int64_t(pages.size()), m_serial, count) != 0
            || !writeAt(m_stream, m_identEnd, pages.data(), pages.size()))
            return -1;
        return reload() < 0 ? -1 : 0;
    }

    // Re-read the pages from the first to the last page of the old packet.
    std::vector<OggPage> pages;
    // Collects every page in the range, including pages of other streams that lie between those of
    // the comment packet.
    for (int64_t pos = m_commentStart;;) {
        OggPage page;
        if (readOggPage(m_stream, pos, &page) != 0)
            return -1;
        pages.push_back(page);
        if (pos >= m_commentEndPage)
            break;
        pos += page.totalLength();
    }
    // These references are taken only now that the vector is complete, as push_back() could move
    // its elements. With a single page both name the same one.
    const OggPage &first = pages.front();
    const OggPage &last = pages.back();
    if (first.serial() != m_serial || last.serial() != m_serial || m_firstSegment > first.segments()
        || m_endSegment > last.segments())
        return -1;
    // Gives the byte range in the body that segments from to to - 1 cover. With lacing 30, 255,
    // 255, 90 and the range 1 to 4 it returns 30 and 630.
    auto segmentBytes = [](const OggPage &p, int from, int to) {
        size_t begin = 0;
        for (int s = 0; s < from; ++s)
            begin += p.header[27 + size_t(s)];
        size_t end = begin;
        for (int s = from; s < to; ++s)
            end += p.header[27 + size_t(s)];
        return std::make_pair(begin, end);
    };
    // The first page may begin with the end of earlier packets, and the last may go on with the
    // start of later ones. Both parts are cut out here by lacing values and must come back
    // unchanged.
    const std::vector<uint8_t> beforeLacing(first.header.begin() + 27, first.header.begin() + 27 + m_firstSegment);
    const auto before = segmentBytes(first, 0, m_firstSegment);
    const std::vector<uint8_t> afterLacing(last.header.begin() + 27 + m_endSegment, last.header.end());
    const auto after = segmentBytes(last, m_endSegment, last.segments());
    const int64_t regionStart = first.offset;
    const int64_t regionEnd = last.offset + last.totalLength();

    std::string region;
    int32_t delta = 0;
    if (pages.size() == 1 && beforeLacing.size() + newLacing.size() + afterLacing.size() <= 255) {
        // The page can hold the new packet: rebuild it and nothing else changes.
        std::vector<uint8_t> lacing = beforeLacing;
        lacing.insert(lacing.end(), newLacing.begin(), newLacing.end());
        lacing.insert(lacing.end(), afterLacing.begin(), afterLacing.end());
        std::string body(reinterpret_cast<const char *>(first.body.data()) + before.first, before.second - before.first);
        body += packet;
        body.append(reinterpret_cast<const char *>(first.body.data()) + after.first, after.second - after.first);
        // Flags, granule position and sequence number are kept and delta stays 0, so
        // renumberOggPages() returns at once even if the page has changed its length.
        region = buildOggPage(first.flags(), first.granule(), m_serial, first.sequence(), lacing,
                              reinterpret_cast<const uint8_t *>(body.data()), body.size());
    } else {
        uint32_t sequence = first.sequence();
        int oldStreamPages = 0;
        for (const OggPage &p : pages)
            if (p.serial() == m_serial)
                ++oldStreamPages;
        int newStreamPages = 0;
        if (!beforeLacing.empty()) {
            // More pages of this stream follow now, so the end-of-stream flag is removed here.
            region += buildOggPage(uint8_t(first.flags() & ~4), first.granule(), m_serial, sequence++, beforeLacing,
                                   first.body.data() + before.first, before.second - before.first);
            ++newStreamPages;
        }
        // Pages of other streams from the middle of the range are copied as they are and end up in
        // front of the new comment pages; this stream's own middle pages held only the old packet
        // and are dropped.
        for (size_t i = 1; i + 1 < pages.size(); ++i) {
            if (pages[i].serial() == m_serial)
                continue;
            region.append(reinterpret_cast<const char *>(pages[i].header.data()), pages[i].header.size());
            region.append(reinterpret_cast<const char *>(pages[i].body.data()), pages[i].body.size());
        }
        const bool trailing = !afterLacing.empty();
        int count = 0;
        // When nothing follows the packet, its last page takes over the granule position and
        // end-of-stream flag of the old last page; otherwise the trailing page built below gets
        // them.
        region += writeOggPacketPages(packet, m_serial, sequence, trailing ? 0 : last.granule(),
                                      !trailing && (last.flags() & 4), &count);
        sequence += uint32_t(count);
        newStreamPages += count;
        if (trailing) {
            // Only flag 4 is carried over. The first segment here follows the end of the comment
            // packet and so starts a new packet, which rules out the continuation flag.
            region += buildOggPage(uint8_t(last.flags() & 4), last.granule(), m_serial, sequence++, afterLacing,
                                   last.body.data() + after.first, after.second - after.first);
            ++newStreamPages;
        }
        // If one old page held the comment and later segments, and the comment now needs two
        // pages, there are three with the trailing one: delta is 2, and the page once numbered 2
        // becomes 4 behind pages 1 to 3.
        delta = newStreamPages - oldStreamPages;
    }
    if (region.size() > 0xFFFFFFFFu || regionEnd - regionStart > 0xFFFFFFFFLL)
        return -1;
    if (resizeFileRegion(uint32_t(region.size()), m_stream, regionStart, uint32_t(regionEnd - regionStart)) != 0
        || renumberOggPages(m_stream, regionStart + int64_t(region.size()), m_serial, delta) != 0
        || !writeAt(m_stream, regionStart, region.data(), region.size()))
        return -1;
    // Find the new packet's pages again from the rewritten file.
    return reload() < 0 ? -1 : 0;
}
