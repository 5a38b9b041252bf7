/*
 * Reduces the audio of a file to one 64-bit digest, so that a caller can compare it before and
 * after tags are written. audioPayloadDigest() picks one walker per file type; the walker finds
 * the audio from the container's own structure and feeds it to a CTagHasher through hashRange()
 * and hashNumber(). File positions are not hashed, so audio that a longer tag merely shifted keeps
 * its digest. A walker gives up with false as soon as the structure stops making sense.
 */
#include "recorder/playback/tags/AudioPayload.h"

#include "recorder/playback/tags/AudioTagEditor.h"
#include "recorder/playback/tags/RiffChunks.h"
#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagField.h"
#include "recorder/playback/tags/TagStream.h"

#include <cstring>
#include <functional>
#include <map>
#include <vector>

using namespace tagbytes;

namespace {

// Feeds the range in blocks of at most 64 KiB, so memory use does not grow with the file: 150000
// bytes go in as 65536, 65536 and 18928. A zero length succeeds without hashing; a negative
// length, failed seek or short read fails.
bool hashRange(ITagStream *stream, int64_t offset, int64_t length, CTagHasher *hasher)
{
    uint8_t block[65536];
    if (length < 0 || stream->seek(offset) != offset)
        return false;
    while (length > 0) {
        const int32_t want = int32_t(length < int64_t(sizeof block) ? length : int64_t(sizeof block));
        if (stream->read(block, want) != want)
            return false;
        hasher->update(block, size_t(want));
        length -= want;
    }
    return true;
}

// Eight little-endian bytes whatever the machine, so equal numbers hash equally everywhere.
void hashNumber(CTagHasher *hasher, uint64_t value)
{
    uint8_t b[8];
    putLe64(b, value);
    hasher->update(b, 8);
}

// ---- WAV

bool riffDigest(ITagStream *stream, CTagHasher *hasher)
{
    const RiffLayout layout = walkRiffChunks(stream);
    if (!layout.valid)
        return false;
    bool format = false;
    for (const RiffChunk &chunk : layout.chunks) {
        // Other chunks are passed over, so a LIST chunk may grow, move or vanish without changing
        // the digest.
        const bool isFormat = std::memcmp(chunk.id, "fmt ", 4) == 0;
        if (!isFormat && std::memcmp(chunk.id, "data", 4) != 0)
            continue;
        format |= isFormat;
        // Id and size go in ahead of the body, so the boundary between two chunks is part of the
        // digest too.
        hasher->update(reinterpret_cast<const uint8_t *>(chunk.id), 4);
        hashNumber(hasher, uint64_t(chunk.size));
        if (!hashRange(stream, chunk.offset + 8, chunk.size, hasher))
            return false;
    }
    return format;
}

// ---- frames between leading and trailing tags (MPEG, ADTS, APE)

// Start of the APE tag and ID3v1 tag at the end of the file, whichever comes first.
int64_t trailingTagsStart(ITagStream *stream, int64_t begin)
{
    int64_t end = stream->size();
    uint8_t t[32];
    // ID3v1 is cut off first because an APE tag sits in front of it: only then is the APE footer
    // found at end - 32.
    if (end - begin >= 128 && readAt(stream, end - 128, t, 3) && std::memcmp(t, "TAG", 3) == 0)
        end -= 128;
    if (end - begin >= 32 && readAt(stream, end - 32, t, 32) && std::memcmp(t, "APETAGEX", 8) == 0) {
        // The size counts items and the 32-byte footer but not the optional header, which bit 31
        // of the flags announces. Size 232 with a header therefore takes 264 bytes off the end.
        const int64_t size = le32(t + 12);
        const bool header = le32(t + 20) & 0x80000000u;
        const int64_t total = size + (header ? 32 : 0);
        // A size below the footer's own 32 bytes, or one reaching back before begin, is ignored
        // and end stays where it was.
        if (size >= 32 && end - total >= begin)
            end -= total;
    }
    return end;
}

bool framesDigest(ITagStream *stream, CTagHasher *hasher)
{
    const int64_t begin = id3v2TagSize(stream);
    const int64_t end = trailingTagsStart(stream, begin);
    // end lies below begin only when the leading tag claims more than the file holds.
    return end >= begin && hashRange(stream, begin, end - begin, hasher);
}

// ---- FLAC

bool flacDigest(ITagStream *stream, CTagHasher *hasher)
{
    int64_t pos = id3v2TagSize(stream);
    uint8_t h[12];
    // Zero padding and the old "FLAC" container header may stand in front of the marker.
    for (int guard = 0; guard < 4096 && readAt(stream, pos, h, 1) && h[0] == 0; ++guard)
        ++pos;
    // The old container header is 8 bytes long, so the real marker is looked for 8 bytes further
    // on.
    if (readAt(stream, pos, h, 12) && std::memcmp(h, "FLAC", 4) == 0 && std::memcmp(h + 8, "fLaC", 4) == 0)
        pos += 8;
    if (!readAt(stream, pos, h, 4) || std::memcmp(h, "fLaC", 4) != 0)
        return false;
    pos += 4;
    const int64_t fileSize = stream->size();
    for (;;) {
        if (!readAt(stream, pos, h, 4))
            return false;
        // The low seven bits are the block type and the top bit marks the last metadata block; the
        // 24-bit length excludes this 4-byte header.
        const int type = h[0] & 0x7F;
        const int64_t length = be24(h + 1);
        if (pos + 4 + length > fileSize)
            return false;
        // Type 0 is the stream information. Other blocks, such as comments, pictures and padding,
        // are stepped over unhashed.
        if (type == 0 && !hashRange(stream, pos + 4, length, hasher))
            return false;
        pos += 4 + length;
        if (h[0] & 0x80)
            break;
    }
    // pos now stands on the first audio frame and, by the check in the loop, not beyond the end of
    // the file.
    const int64_t end = trailingTagsStart(stream, pos);
    return hashRange(stream, pos, end - pos, hasher);
}

// ---- Ogg

struct OggLogicalStream
{
    // Each logical stream has its own hasher, because pages of several streams interleave and a
    // rewrite may interleave them differently.
    CTagHasher hasher;
    // Bytes of the packet being assembled; kept between pages, since a packet may continue on the
    // next page of its stream.
    std::vector<uint8_t> packet;
    int packetIndex = 0;
    enum Kind { Unknown, Vorbis, Opus, Flac } kind = Unknown;
};

// Comment packets are what tag writers change; padding blocks of Ogg FLAC come and go with them.
bool isTagPacket(OggLogicalStream &s)
{
    const std::vector<uint8_t> &p = s.packet;
    if (s.packetIndex == 0) {
        if (p.size() >= 7 && p[0] == 1 && std::memcmp(&p[1], "vorbis", 6) == 0)
            s.kind = OggLogicalStream::Vorbis;
        else if (p.size() >= 8 && std::memcmp(p.data(), "OpusHead", 8) == 0)
            s.kind = OggLogicalStream::Opus;
        else if (p.size() >= 5 && std::memcmp(p.data(), "\x7F" "FLAC", 5) == 0)
            s.kind = OggLogicalStream::Flac;
        // The first packet only identifies the codec and is hashed, never skipped.
        return false;
    }
    switch (s.kind) {
    case OggLogicalStream::Vorbis:
        return p.size() >= 7 && p[0] == 3 && std::memcmp(&p[1], "vorbis", 6) == 0;
    case OggLogicalStream::Opus:
        return p.size() >= 8 && std::memcmp(p.data(), "OpusTags", 8) == 0;
    case OggLogicalStream::Flac:
        // Metadata blocks follow the first packet until the audio frames (sync code 0xFFF8).
        return !p.empty() && p[0] != 0xFF && ((p[0] & 0x7F) == 4 || (p[0] & 0x7F) == 1);
    default:
        return false;
    }
}

void endPacket(OggLogicalStream &s)
{
    // This call must come first: for packet 0 it also sets s.kind, which the FLAC case below
    // reads.
    if (!isTagPacket(s)) {
        // The first Ogg FLAC packet also counts the header packets, which change with the
        // comments: only its stream information is audio.
        size_t from = 0, to = s.packet.size();
        // Bytes 0 to 16 are the mapping header, the "fLaC" marker and a block header; the 34 bytes
        // of stream information follow, hence 17 to 51.
        if (s.packetIndex == 0 && s.kind == OggLogicalStream::Flac && to >= 51) {
            from = 17;
            to = 51;
        }
        // The length goes in first so that packet boundaries count: 3 + 5 bytes hash differently
        // from 4 + 4. Page boundaries are not hashed, so repaginating is harmless.
        hashNumber(&s.hasher, to - from);
        s.hasher.update(s.packet.data() + from, to - from);
    }
    s.packet.clear();
    ++s.packetIndex;
}

bool oggDigest(ITagStream *inner, CTagHasher *hasher)
{
    CTagReadBuffer stream(inner);
    int64_t pos = id3v2TagSize(&stream);
    const int64_t fileSize = stream.size();
    std::map<uint32_t, OggLogicalStream> streams;
    int pages = 0;
    while (pos < fileSize) {
        // 27 fixed bytes plus a lacing table of at most 255 entries, the largest count h[26] can
        // hold.
        uint8_t h[27 + 255];
        if (!readAt(&stream, pos, h, 27) || std::memcmp(h, "OggS", 4) != 0)
            return false;
        const int segments = h[26];
        if (!readAt(&stream, pos + 27, h + 27, segments))
            return false;
        OggLogicalStream &s = streams[le32(h + 14)];
        int64_t data = pos + 27 + segments;
        for (int i = 0; i < segments; ++i) {
            // A lacing value of 255 means the packet goes on, a smaller one ends it: 255, 255, 10
            // is one packet of 520 bytes. A packet of exactly 255 bytes needs a closing 0, which
            // is why zero still reaches endPacket().
            const int lace = h[27 + i];
            const size_t at = s.packet.size();
            s.packet.resize(at + size_t(lace));
            if (lace && !readAt(&stream, data, s.packet.data() + at, lace))
                return false;
            data += lace;
            if (lace < 255)
                endPacket(s);
            // Bounds the memory a packet that never ends could take.
            if (s.packet.size() > 64 * 1024 * 1024)
                return false;
        }
        pos = data;
        ++pages;
    }
    if (pages == 0)
        return false;
    // The map yields streams by ascending serial number, so the order in which their pages first
    // appear does not matter. A packet still open at the end of the file is hashed as it stands.
    for (auto &entry : streams) {
        if (!entry.second.packet.empty())
            endPacket(entry.second);
        hashNumber(hasher, entry.first);
        hashNumber(hasher, entry.second.hasher.result());
    }
    return true;
}

// ---- MP4

struct Box
{
    char type[5] = {};
    int64_t offset = 0;
    int64_t header = 8;
    // Counts the header as well, so the next box starts at offset + size.
    int64_t size = 0;
};

bool readBox(ITagStream *stream, int64_t pos, int64_t end, Box *box)
{
    uint8_t h[16];
    if (pos + 8 > end || !readAt(stream, pos, h, 8))
        return false;
    std::memcpy(box->type, h + 4, 4);
    box->offset = pos;
    box->header = 8;
    uint64_t size = be32(h);
    // Size 1 means a 64-bit size follows the type; size 0 means the box runs to the end of its
    // parent.
    if (size == 1) {
        if (pos + 16 > end || !readAt(stream, pos + 8, h + 8, 8))
            return false;
        size = be64(h + 8);
        box->header = 16;
    } else if (size == 0) {
        size = uint64_t(end - pos);
    }
    // A size of at least the header makes forEachBox() move forward on every step, and the upper
    // limit keeps a child inside its parent. Comparing unsigned also rejects 64-bit sizes that
    // would turn negative in the cast.
    if (size < uint64_t(box->header) || size > uint64_t(end - pos))
        return false;
    box->size = int64_t(size);
    return true;
}

// Visits sibling boxes in file order and stops with false when a box is malformed or visit refuses
// it. Fewer than 8 bytes left over at the end are ignored.
template<typename Visit>
bool forEachBox(ITagStream *stream, int64_t begin, int64_t end, Visit visit)
{
    for (int64_t pos = begin; pos + 8 <= end;) {
        Box box;
        if (!readBox(stream, pos, end, &box))
            return false;
        if (!visit(box))
            return false;
        pos += box.size;
    }
    return true;
}

bool readTable(ITagStream *stream, const Box &box, std::vector<uint8_t> *bytes)
{
    const int64_t length = box.size - box.header;
    // The cap also keeps the length within the int32_t that readAt() is given.
    if (length > 256 * 1024 * 1024)
        return false;
    bytes->resize(size_t(length));
    return length == 0 || readAt(stream, box.offset + box.header, bytes->data(), int32_t(length));
}

// The samples of one sample table, read where the chunk offsets now say they are. A table without
// sizes, chunk runs or offsets describes no samples to read (incomplete).
bool sampleTableDigest(ITagStream *stream, const Box &stbl, CTagHasher *hasher, bool *incomplete)
{
    std::vector<uint8_t> stsz, stsc, offsets;
    bool wideOffsets = false;
    const bool walked = forEachBox(stream, stbl.offset + stbl.header, stbl.offset + stbl.size, [&](const Box &b) {
        if (std::memcmp(b.type, "stsz", 4) == 0)
            return readTable(stream, b, &stsz);
        if (std::memcmp(b.type, "stsc", 4) == 0)
            return readTable(stream, b, &stsc);
        if (std::memcmp(b.type, "stco", 4) == 0 || std::memcmp(b.type, "co64", 4) == 0) {
            // The second letter tells "co64" (8-byte offsets) from "stco" (4-byte offsets).
            wideOffsets = b.type[1] == 'o';
            return readTable(stream, b, &offsets);
        }
        return true;
    });
    if (!walked)
        return false;
    *incomplete = stsz.size() < 12 || stsc.size() < 8 || offsets.size() < 8;
    if (*incomplete)
        return true;
    // A non-zero size applies to all samples and no size list is needed; zero means one 4-byte
    // size per sample from byte 12 on.
    const uint32_t fixedSize = be32(&stsz[4]);
    const uint64_t sampleCount = be32(&stsz[8]);
    if (fixedSize == 0 && stsz.size() < 12 + sampleCount * 4)
        return false;
    const uint64_t chunkCount = be32(&offsets[4]);
    if (offsets.size() < 8 + chunkCount * (wideOffsets ? 8 : 4))
        return false;
    const uint64_t runs = be32(&stsc[4]);
    if (stsc.size() < 8 + runs * 12)
        return false;
    uint64_t sample = 0;
    for (uint64_t run = 0; run < runs && sample < sampleCount; ++run) {
        const uint64_t firstChunk = be32(&stsc[8 + run * 12]);
        const uint64_t perChunk = be32(&stsc[8 + run * 12 + 4]);
        // A run lasts until the chunk before the next run starts, the final one until the last
        // chunk. Runs (first 1, 3 per chunk) and (first 3, 2 per chunk) over 4 chunks give 3 + 3 +
        // 2 + 2 = 10 samples.
        const uint64_t lastChunk = run + 1 < runs ? be32(&stsc[8 + (run + 1) * 12]) - 1 : chunkCount;
        // Chunk numbers start at 1; this check keeps chunk - 1 inside the offset table.
        if (firstChunk == 0 || lastChunk > chunkCount)
            return false;
        for (uint64_t chunk = firstChunk; chunk <= lastChunk && sample < sampleCount; ++chunk) {
            int64_t at = wideOffsets ? int64_t(be64(&offsets[8 + (chunk - 1) * 8])) : int64_t(be32(&offsets[8 + (chunk - 1) * 4]));
            // Samples lie back to back in a chunk: at offset 5000, sizes 100 and 120 put them at
            // 5000 and 5100. A stale chunk offset would hash other bytes.
            for (uint64_t k = 0; k < perChunk && sample < sampleCount; ++k, ++sample) {
                const int64_t size = fixedSize ? fixedSize : be32(&stsz[12 + sample * 4]);
                if (!hashRange(stream, at, size, hasher))
                    return false;
                at += size;
            }
        }
    }
    // Too few chunks for the declared samples is a failure.
    return sample == sampleCount;
}

bool mp4Digest(ITagStream *inner, CTagHasher *hasher)
{
    CTagReadBuffer stream(inner);
    const int64_t fileSize = stream.size();
    int tables = 0;
    std::vector<Box> mdats;
    // moov > trak > mdia > minf > stbl
    std::function<bool(const Box &, int)> visit = [&](const Box &box, int depth) -> bool {
        static const char *const kPath[] = {"moov", "trak", "mdia", "minf", "stbl"};
        if (depth == 0 && std::memcmp(box.type, "mdat", 4) == 0)
            mdats.push_back(box);
        // Boxes off the path return true, so the walk continues with their siblings. Recursion
        // ends at depth 4, the last index of kPath.
        if (std::memcmp(box.type, kPath[depth], 4) != 0)
            return true;
        if (depth == 4) {
            bool incomplete = false;
            if (!sampleTableDigest(&stream, box, hasher, &incomplete))
                return false;
            tables += incomplete ? 0 : 1;
            return true;
        }
        return forEachBox(&stream, box.offset + box.header, box.offset + box.size,
                          [&](const Box &child) { return visit(child, depth + 1); });
    };
    if (!forEachBox(&stream, 0, fileSize, [&](const Box &box) { return visit(box, 0); }))
        return false;
    if (tables > 0)
        return true;
    // Fragmented files carry their samples in fragments: the media data as a whole then.
    for (const Box &mdat : mdats) {
        if (!hashRange(&stream, mdat.offset + mdat.header, mdat.size - mdat.header, hasher))
            return false;
    }
    return !mdats.empty();
}

// ---- ASF

bool asfDigest(ITagStream *inner, CTagHasher *hasher)
{
    static const uint8_t kHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    static const uint8_t kData[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    CTagReadBuffer stream(inner);
    const int64_t fileSize = stream.size();
    uint8_t h[24];
    if (!readAt(&stream, 0, h, 24) || std::memcmp(h, kHeader, 16) != 0)
        return false;
    bool found = false;
    for (int64_t pos = 0; pos + 24 <= fileSize;) {
        if (!readAt(&stream, pos, h, 24))
            return false;
        // The 64-bit size includes the 24 bytes of id and size, so anything smaller is invalid and
        // would stall the walk.
        const uint64_t size = le64(h + 16);
        if (size < 24 || size > uint64_t(fileSize - pos))
            return false;
        if (std::memcmp(h, kData, 16) == 0) {
            found = true;
            // The whole data object is hashed, its own header included; the header object with the
            // tags is not.
            if (!hashRange(&stream, pos, int64_t(size), hasher))
                return false;
        }
        pos += int64_t(size);
    }
    return found;
}

} // namespace

// digest must not be null. It is written even when the result is false, except for a null stream,
// which leaves it untouched.
bool audioPayloadDigest(ITagStream *stream, int fileType, uint64_t *digest)
{
    if (!stream)
        return false;
    CTagHasher hasher;
    bool ok = false;
    switch (fileType) {
    case AudioFileWav: ok = riffDigest(stream, &hasher); break;
    case AudioFileMp3:
    case AudioFileAac:
    case AudioFileApe: ok = framesDigest(stream, &hasher); break;
    case AudioFileFlac: ok = flacDigest(stream, &hasher); break;
    case AudioFileOgg: ok = oggDigest(stream, &hasher); break;
    case AudioFileM4a: ok = mp4Digest(stream, &hasher); break;
    case AudioFileWma: ok = asfDigest(stream, &hasher); break;
    default: break;
    }
    *digest = hasher.result();
    return ok;
}
