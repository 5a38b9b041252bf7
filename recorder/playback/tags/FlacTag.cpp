/*
 * Reads and rewrites the metadata of FLAC files, and holds the Base64, picture-structure and
 * Vorbis comment helpers, which also serve an Ogg caller. parse() finds the marker, walks the
 * metadata block chain and turns comment and picture blocks into entries of m_list; save() builds
 * a new chain from the file's other blocks plus that list and puts it where the old one stood. The
 * two share m_flacOffset, m_metadataLength and m_commentLength, so save() relies on what a
 * successful parse() left there. Pictures are plain image bytes in the list: they are unwrapped
 * from their structure on reading and wrapped again on writing.
 */
#include "recorder/playback/tags/FlacTag.h"

#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tagbytes;

namespace {

// Longest comment value readVorbisComments() accepts, 8 MiB; for a picture this limits the Base64
// text, so the decoded structure is at most about 6 MiB.
constexpr uint32_t kMaxCommentValue = 0x800000u;
// The three vendor strings are fallbacks: writeVorbisComments() picks one by caller type when it
// is given an empty vendor.
const char kOggVendor[] = "Xiph.Org libVorbis I 20120203 (Omnipresent)";
const char kFlacVendor[] = "reference libFLAC 1.2.1 20070917";
const char kOtherVendor[] = "libnone";
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Indexed directly by field id when writing, so the order must match the ids from 0 up to
// TagPicture.
const char *const kCommentKeys[10] = {"TITLE", "ARTIST", "ALBUM", "GENRE", "DATE", "TRACKNUMBER", "COMMENT",
                               "COPYRIGHT", "LYRICIST", "METADATA_BLOCK_PICTURE"};

struct KeyName
{
    const char *key;
    int id;
};
// Several names may lead to one id when reading. Writing uses the single name in kCommentKeys, so
// a YEAR comment that is read and saved comes back as DATE.
const KeyName kReadKeys[] = {{"TITLE", TagTitle}, {"ARTIST", TagArtist}, {"AUTHOR", TagArtist},
                             {"PERFORMER", TagArtist}, {"ALBUM", TagAlbum}, {"GENRE", TagGenre},
                             {"DATE", TagYear}, {"YEAR", TagYear}, {"TRACKNUMBER", TagTrack},
                             {"COMMENT", TagComment}, {"DESCRIPTION", TagComment}, {"COPYRIGHT", TagCopyright},
                             {"LYRICIST", TagLyrics}, {"METADATA_BLOCK_PICTURE", TagPicture}};

// Maps a comment name to a field id, ignoring ASCII case, or returns -1 for a name not in
// kReadKeys. The key is not null-terminated, hence the explicit length.
int commentFieldId(const uint8_t *key, size_t length)
{
    // Clipping cannot cause a false match, because every name in the table is shorter than 32
    // characters.
    if (length > 32)
        length = 32;
    for (const KeyName &k : kReadKeys) {
        if (std::strlen(k.key) != length)
            continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) {
            char c = char(key[i]);
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
            same = c == k.key[i];
        }
        if (same)
            return k.id;
    }
    return -1;
}

// Reads width, height and bits per pixel from the image's own header. All three stay 0 when the
// format is unknown or the header is cut short, and callers store those zeros as they are.
void imageGeometry(const uint8_t *d, int32_t n, uint32_t *w, uint32_t *h, uint32_t *depth)
{
    *w = *h = *depth = 0;
    switch (pictureImageKind(d, n)) {
    case TagImagePng: {
        // Chunks start behind the 8-byte PNG signature. The 64-bit position keeps a huge chunk
        // length from wrapping around and restarting the walk.
        for (int64_t pos = 8; pos + 8 <= n;) {
            const uint32_t len = be32(d + pos);
            if (std::memcmp(d + pos + 4, "IHDR", 4) == 0) {
                if (pos + 18 <= n) {
                    *w = be32(d + pos + 8);
                    *h = be32(d + pos + 12);
                    // Bit depth times samples per pixel: colour type bit 2 gives three samples
                    // instead of one, bit 4 adds alpha. Type 6 at 8 bits is 8 * (3 + 1) = 32.
                    const int colour = d[pos + 17];
                    *depth = d[pos + 16] * ((colour & 2 ? 3 : 1) + (colour & 4 ? 1 : 0));
                }
                return;
            }
            // A chunk is its data plus 12 bytes: length, type and checksum, 4 bytes each.
            pos += 12 + int64_t(len);
        }
        return;
    }
    case TagImageJpeg: {
        for (int64_t pos = 2; pos + 4 <= n;) {
            if (d[pos] != 0xFF)
                return;
            // The frame header holds the sample precision, then height before width. A precision
            // of 8 gives a depth of 8 * 3 = 24.
            if (d[pos + 1] == 0xC0) {
                if (pos + 9 <= n) {
                    *h = be16(d + pos + 5);
                    *w = be16(d + pos + 7);
                    *depth = d[pos + 4] * 3u;
                }
                return;
            }
            // The segment length counts its own two bytes but not the marker, hence the extra 2.
            pos += 2 + be16(d + pos + 2);
        }
        return;
    }
    case TagImageGif:
        // The low three bits of the packed byte hold the depth minus one, so 7 means 8 bits.
        if (n >= 11) {
            *w = le16(d + 6);
            *h = le16(d + 8);
            *depth = (d[10] & 7u) + 1;
        }
        return;
    case TagImageBmp:
        if (n >= 30) {
            *w = le32(d + 18);
            *h = le32(d + 22);
            *depth = le16(d + 28);
        }
        return;
    default:
        return;
    }
}

} // namespace

// ---- Base64

std::string base64Encode(const uint8_t *d, size_t n)
{
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < n; i += 3) {
        const uint32_t v = uint32_t(d[i]) << 16 | uint32_t(d[i + 1]) << 8 | d[i + 2];
        out.push_back(kB64[v >> 18]);
        out.push_back(kB64[v >> 12 & 63]);
        out.push_back(kB64[v >> 6 & 63]);
        out.push_back(kB64[v & 63]);
    }
    // One or two bytes are left over; the missing ones count as zero and padding fills the group
    // to four characters. The single byte 0x4D becomes "TQ==".
    if (i < n) {
        const uint32_t v = uint32_t(d[i]) << 16 | (i + 1 < n ? uint32_t(d[i + 1]) << 8 : 0);
        out.push_back(kB64[v >> 18]);
        out.push_back(kB64[v >> 12 & 63]);
        out.push_back(i + 1 < n ? kB64[v >> 6 & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// Replaces the content of out and returns the decoded byte count, or -1 at a character outside the
// alphabet, in which case out keeps what was decoded so far. Line breaks are skipped and the first
// '=' ends the input, so padding is not required.
int base64Decode(std::string *out, const char *text, size_t length)
{
    out->clear();
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n')
            continue;
        if (c == '=')
            break;
        // strchr would find the terminator of kB64 for a zero byte, so that case is ruled out
        // first.
        const char *p = c ? std::strchr(kB64, c) : nullptr;
        if (!p)
            return -1;
        // Old bits may fall off the top of acc, since only the lowest ones are still pending. For
        // "TQ" acc is 19 * 64 + 16 = 1232 with 12 bits; shifting by 4 yields 77, which is 0x4D,
        // and the last 4 bits are dropped.
        acc = acc << 6 | uint32_t(p - kB64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(char(acc >> bits & 0xFF));
        }
    }
    return int(out->size());
}

// ---- picture structure

std::string buildPictureStructure(const uint8_t *image, int32_t length)
{
    // An image without a known MIME type gives an empty string, which writeVorbisComments() takes
    // as a sign to skip the picture.
    const char *mime = pictureMimeType(image, length);
    if (!mime)
        return std::string();
    uint32_t w, h, depth;
    imageGeometry(image, length, &w, &h, &depth);
    ByteWriter out;
    // Field order is fixed by the FLAC picture block: picture type, MIME type, description, width,
    // height, depth, palette size, data, with each variable part preceded by its length. All
    // numbers are big-endian, unlike those in Vorbis comments.
    out.be32(3);
    out.be32(uint32_t(std::strlen(mime)));
    out.str(mime);
    out.be32(0);
    out.be32(w);
    out.be32(h);
    out.be32(depth);
    out.be32(0);
    out.be32(uint32_t(length));
    out.raw(image, size_t(length));
    return out.bytes;
}

// Locates the image inside a picture structure without copying it; the offset is relative to d, so
// it is valid only as long as that buffer. With a 9-byte MIME type and no description the image
// starts at 4 + 4 + 9 + 4 + 16 + 4 = 41.
bool pictureStructureImage(const uint8_t *d, size_t n, size_t *imageOffset, size_t *imageLength)
{
    if (n < 8)
        return false;
    size_t pos = 4;
    // Lengths are held in 64 bits so that the sums checked against n cannot wrap, even for a
    // stored length near 4 GiB.
    const uint64_t mimeLength = be32(d + pos);
    pos += 4;
    if (pos + mimeLength + 4 > n)
        return false;
    pos += size_t(mimeLength);
    const uint64_t descLength = be32(d + pos);
    pos += 4;
    // The 20 bytes are width, height, depth and palette size, then the data length read below.
    if (pos + descLength + 20 > n)
        return false;
    pos += size_t(descLength) + 16;
    const uint64_t dataLength = be32(d + pos);
    pos += 4;
    *imageOffset = pos;
    *imageLength = size_t(std::min<uint64_t>(dataLength, n - pos));
    // The length was cut to the bytes present, so a truncated image is still reported; only an
    // empty one is refused.
    return *imageLength > 0;
}

// ---- comments

void readVorbisComments(const uint8_t *d, size_t n, CTagFieldList *list, int32_t family)
{
    if (n < 8)
        return;
    const uint64_t vendorLength = le32(d);
    size_t pos = 4;
    if (pos + vendorLength + 4 > n)
        return;
    pos += size_t(vendorLength);
    const uint32_t count = le32(d + pos);
    pos += 4;
    std::string decoded;
    // The stored count is just an upper limit: the loop also ends once fewer than 4 bytes remain,
    // so an inflated count costs nothing.
    for (uint32_t i = 0; i < count && pos + 4 <= n; ++i) {
        const uint64_t length = le32(d + pos);
        pos += 4;
        // pos is at most n here, so the subtraction cannot underflow; an entry reaching past the
        // block ends the reading and keeps the fields found so far.
        if (length > n - pos)
            break;
        const uint8_t *c = d + pos;
        pos += size_t(length);
        const void *eq = std::memchr(c, '=', size_t(length));
        if (!eq)
            break;
        const size_t keyLength = size_t(static_cast<const uint8_t *>(eq) - c);
        const size_t valueLength = size_t(length) - keyLength - 1;
        if (valueLength == 0)
            break;
        const int id = commentFieldId(c, keyLength);
        if (id < 0 || valueLength > kMaxCommentValue)
            continue;
        const uint8_t *value = c + keyLength + 1;
        if (id == TagPicture) {
            size_t at, len;
            // Decoding must give at least one byte, which rules out both the -1 of bad Base64 and
            // an empty result; such a picture is dropped and reading goes on with the next
            // comment.
            if (base64Decode(&decoded, reinterpret_cast<const char *>(value), valueLength) > 0
                && pictureStructureImage(reinterpret_cast<const uint8_t *>(decoded.data()), decoded.size(), &at, &len))
                addBinaryTagField(family, list, TagPicture, int32_t(len), decoded.data() + at);
            continue;
        }
        addDecodedTextBytes(TagEncUtf8, list, family, id, value, valueLength);
    }
}

// The data must begin at the vendor length, with any packet header already stripped.
void readVorbisCommentsFromPacket(const uint8_t *data, CTagFieldList *list, size_t length)
{
    readVorbisComments(data, length, list, TagFamilyOggVorbis);
}

// Reads from the stream's current position, so the caller seeks to the block content first.
// Returns -1 for a short read, but 0 even when the block yields no fields.
int readVorbisCommentsFromStream(ITagStream *stream, CTagFieldList *list, int32_t length)
{
    if (!stream || length < 4)
        return -1;
    std::vector<uint8_t> block(static_cast<size_t>(length));
    if (stream->read(block.data(), length) != length)
        return -1;
    readVorbisComments(block.data(), block.size(), list, TagFamilyFlac);
    return 0;
}

std::string writeVorbisComments(const CTagFieldList *list, int callerType, const std::string &vendor)
{
    ByteWriter w;
    const std::string v = !vendor.empty() ? vendor
                        : callerType == kVorbisCallerOgg ? kOggVendor
                        : callerType == kVorbisCallerFlac ? kFlacVendor : kOtherVendor;
    w.le32(uint32_t(v.size()));
    w.raw(v.data(), v.size());
    // Placeholder for the comment count, filled in at the end because fields may be skipped. Its
    // place is kept as an offset, since the buffer can move as it grows.
    w.le32(0);
    const size_t countAt = w.size() - 4;
    uint32_t count = 0;
    for (int i = 0; i < list->count(); ++i) {
        const TagField &f = list->at(i);
        if (f.id < 0 || f.id > TagPicture)
            continue;
        std::string value;
        if (f.id == TagPicture) {
            // Only the Ogg caller stores pictures as comments; CFlacTag::save() writes them as
            // blocks of their own.
            if (callerType != kVorbisCallerOgg)
                continue;
            const std::string picture = buildPictureStructure(f.data, f.length);
            if (picture.empty())
                continue;
            value = base64Encode(reinterpret_cast<const uint8_t *>(picture.data()), picture.size());
        } else {
            value = utf16ToUtf8(fieldText(f));
        }
        const std::string key = kCommentKeys[f.id];
        // The length covers name, '=' and value: TITLE=Abc is stored as 5 + 1 + 3 = 9.
        w.le32(uint32_t(key.size() + 1 + value.size()));
        w.raw(key.data(), key.size());
        w.u8('=');
        w.raw(value.data(), value.size());
        ++count;
    }
    putLe32(w.at(countAt), count);
    return w.bytes;
}

// ---- CFlacTag

CFlacTag::CFlacTag(ITagStream *stream) : CTagHandlerBase(stream)
{
    m_parseResult = parse();
}

int CFlacTag::reload()
{
    clearTagFields(m_list.get());
    // parse() adds to m_commentLength and leaves the other two untouched on failure, so stale
    // values have to go first.
    m_flacOffset = m_metadataLength = m_commentLength = 0;
    return m_parseResult = parse();
}

namespace {

// Offset of "fLaC" behind an ID3v2 tag and zero padding, or -1.
int64_t findFlacMarker(ITagStream *stream)
{
    int64_t pos = id3v2TagSize(stream);
    const int64_t limit = pos + 4096;
    while (pos < limit) {
        uint8_t w[12];
        if (!readAt(stream, pos, w, 4))
            return -1;
        // Skips just the leading zeros of the four bytes read, so a marker that begins inside them
        // is not missed: 00 00 66 4C moves on by 2.
        if (w[0] == 0) {
            int step = 1;
            for (int i = 1; i < 4 && w[i] == 0; ++i)
                ++step;
            pos += step;
            continue;
        }
        if (std::memcmp(w, "fLaC", 4) == 0)
            return pos;
        // Also accepts a marker wrapped in a "FLAC" header whose next byte is 1; the real one then
        // sits 8 bytes further on.
        if (std::memcmp(w, "FLAC", 4) == 0 && readAt(stream, pos, w, 12) && w[4] == 1
            && std::memcmp(w + 8, "fLaC", 4) == 0)
            return pos + 8;
        return -1;
    }
    return -1;
}

} // namespace

// Checks the whole chain before reading any tag: blocks are first noted by offset and length, so a
// broken chain returns -1 with no fields added and no offsets set.
int CFlacTag::parse()
{
    if (!m_stream)
        return -1;
    CTagReadBuffer stream(m_stream);
    const int64_t marker = findFlacMarker(&stream);
    if (marker < 0)
        return -1;
    const int64_t fileSize = stream.size();
    int64_t pos = marker + 4;
    bool streamInfo = false;
    std::vector<std::pair<int64_t, uint32_t>> comments, pictures;
    for (;;) {
        uint8_t h[4];
        if (!readAt(&stream, pos, h, 4))
            return -1; // the chain ended without a last block
        // The top bit of a block header marks the last block, the other seven are the type, and a
        // 24-bit length follows that excludes the header.
        const bool last = h[0] & 0x80;
        const int type = h[0] & 0x7F;
        const uint32_t length = be24(h + 1);
        if (pos + 4 + int64_t(length) > fileSize || type == 127)
            return -1;
        if (type == 0) {
            uint8_t s[34];
            if (length < 34 || !readAt(&stream, pos + 4, s, 34))
                return -1;
            // The sample rate takes 20 bits, the sample size minus one 5 bits. Bytes 0A C4 4x give
            // 0xAC44, that is 44100 Hz; a stored 15 means 16 bits.
            const uint32_t rate = uint32_t(s[10]) << 12 | uint32_t(s[11]) << 4 | s[12] >> 4;
            const int bits = ((s[12] & 1) << 4 | s[13] >> 4) + 1;
            if (rate < 1 || rate > 655350 || bits < 4)
                return -1;
            streamInfo = true;
        } else if (type == 4 && comments.size() < 10) {
            comments.emplace_back(pos + 4, length);
            // Counts the 4 header bytes too. A nonzero total tells save() there are blocks to
            // remove even when the list is empty.
            m_commentLength += length + 4;
        } else if (type == 6 && pictures.size() < 10) {
            pictures.emplace_back(pos + 4, length);
            m_commentLength += length + 4;
        }
        pos += 4 + length;
        if (last)
            break;
    }
    if (!streamInfo)
        return -1;
    m_flacOffset = marker;
    m_metadataLength = pos - marker;
    for (const auto &c : comments)
        if (stream.seek(c.first) == c.first)
            readVorbisCommentsFromStream(&stream, m_list.get(), int32_t(c.second));
    std::vector<uint8_t> block;
    for (const auto &p : pictures) {
        if (p.second < 8 || p.second > 0x800000)
            continue;
        block.resize(p.second);
        size_t at, len;
        if (readAt(&stream, p.first, block.data(), int32_t(p.second))
            && pictureStructureImage(block.data(), block.size(), &at, &len))
            addBinaryTagField(TagFamilyFlac, m_list.get(), TagPicture, int32_t(len), block.data() + at);
    }
    return 0;
}

int CFlacTag::save()
{
    if (!m_stream)
        return -1;
    // Has to come before the count test and the writing, as both work on the normalized list.
    normalizeTagFieldsUpTo(m_list.get(), TagPicture);
    // No fields to write and no tag blocks to remove: nothing to do.
    if (m_list->count() == 0 && m_commentLength == 0)
        return 1;
    CTagReadBuffer stream(m_stream);
    if (m_metadataLength < 4 || m_metadataLength > 0xFFFFFFFFLL)
        return -1;
    std::vector<uint8_t> old(static_cast<size_t>(m_metadataLength));
    if (!readAt(&stream, m_flacOffset, old.data(), int32_t(old.size())))
        return -1;
    ByteWriter w;
    w.str("fLaC");
    std::string vendor;
    bool vendorKept = false;
    size_t lastHeader = 0;
    for (size_t pos = 4; pos + 4 <= old.size();) {
        const int type = old[pos] & 0x7F;
        const uint32_t length = be24(&old[pos + 1]);
        if (pos + 4 + length > old.size())
            return -1;
        if (type == 4) {
            if (!vendorKept && length >= 4) {
                const uint32_t vl = le32(&old[pos + 4]);
                // Keeps the vendor of the first usable comment block, limited to 60 bytes and to
                // what the block really holds, so a wrong stored length cannot read beyond it.
                const size_t take = std::min<size_t>({vl, 60, length - 4});
                vendor.assign(reinterpret_cast<const char *>(&old[pos + 8]), take);
                vendorKept = true;
            }
        } else if (type != 6) {
            // Blocks other than comments and pictures are copied in their old order. The type was
            // masked, so an old last-block bit is not carried into the middle of the new chain.
            lastHeader = w.size();
            w.u8(uint32_t(type));
            w.raw(&old[pos + 1], 3 + length);
        }
        pos += 4 + length;
    }
    const std::string comments = writeVorbisComments(m_list.get(), kVorbisCallerFlac, vendor);
    if (comments.size() > 0xFFFFFF)
        return -1;
    // lastHeader follows each header written and is an offset because the buffer may move. After
    // the loop it names the final block, the one that gets the last-block bit.
    lastHeader = w.size();
    w.u8(4);
    uint8_t len[3];
    putBe24(len, uint32_t(comments.size()));
    w.raw(len, 3);
    w.raw(comments.data(), comments.size());
    for (int i = 0; i < m_list->count(); ++i) {
        const TagField &f = m_list->at(i);
        if (f.id != TagPicture)
            continue;
        const std::string picture = buildPictureStructure(f.data, f.length);
        if (picture.size() > 0xFFFFFF)
            return -1; // a block length is 24 bits
        lastHeader = w.size();
        w.u8(6);
        putBe24(len, uint32_t(picture.size()));
        w.raw(len, 3);
        w.raw(picture.data(), picture.size());
    }
    *w.at(lastHeader) |= 0x80;
    // The region is resized before writing: a longer chain written straight away would overwrite
    // the audio behind it. Writes go to m_stream itself, not through the read buffer.
    if (w.size() > 0xFFFFFFFFu
        || resizeFileRegion(uint32_t(w.size()), m_stream, m_flacOffset, uint32_t(m_metadataLength)) != 0
        || !writeAt(m_stream, m_flacOffset, w.bytes.data(), w.size()))
        return -1;
    // Brings the members in line with the new chain so that another save() works without reload().
    // The comment block is written even with no fields, so m_commentLength ends up above zero.
    m_metadataLength = int64_t(w.size());
    m_commentLength = 0;
    for (size_t pos = 4; pos + 4 <= w.size();) {
        const uint8_t *b = w.at(pos);
        const uint32_t length = be24(b + 1);
        if ((b[0] & 0x7F) == 4 || (b[0] & 0x7F) == 6)
            m_commentLength += length + 4;
        pos += 4 + length;
    }
    return 0;
}
