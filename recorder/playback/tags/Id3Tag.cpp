/*
 * Reads and writes the two ID3 forms over one stream: the fixed 128-byte block at the end and the
 * frame-based tag at the start. Both constructors parse at once, append what they find to the
 * shared field list and keep the result; save() then normalizes that list and serialises it. For
 * the frame-based tag, control runs from the header through resynchronisation and the frame walk
 * to parseFramePayload(), which finds where the value begins, and addId3Text(), which picks its
 * encoding. The size recorded by parsing tells save() how many bytes to replace, so it has to
 * match the stream; a successful save brings it up to date.
 */
#include "recorder/playback/tags/Id3Tag.h"

#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"

#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

using namespace tagbytes;

namespace {

// Limit of 8 MiB for the value inside a frame. The checks on whole frames allow 4096 bytes more,
// which leaves room for the descriptions in front of the value.
constexpr int32_t kMaxPayload = 0x800000;

// The four-character name serves versions 2.3 and 2.4, the three-character name version 2.2.
struct FrameName
{
    int id;
    const char *v3;
    const char *v2;
};

// Read both columns; written with the first. Year also comes from "TDRC", pictures from "GEOB".
const FrameName kFrames[] = {
    {TagTitle, "TIT2", "TT2"}, {TagArtist, "TPE1", "TP1"}, {TagAlbum, "TALB", "TAL"}, {TagGenre, "TCON", "TCO"},
    {TagYear, "TYER", "TYE"}, {TagTrack, "TRCK", "TRK"}, {TagComment, "COMM", "COM"}, {TagCopyright, "TCOP", "TCR"},
    {TagLyrics, "USLT", "ULT"}, {TagPicture, "APIC", "PIC"}, {TagAlbumArtist, "TPE2", "TP2"},
    {TagComposer, "TCOM", "TCM"}, {TagDisc, "TPOS", "TPA"}};

// Null for an id without a row. CID3v2Tag::save() hands the result straight to the writer, so an
// id that passes its keep mask needs a row in the table.
const char *v3Name(int id)
{
    for (const FrameName &f : kFrames)
        if (f.id == id)
            return f.v3;
    return nullptr;
}

// Field id of a frame, or -1; isGeob marks the image-carrying general object frames.
int frameFieldId(const char *name, int version, bool *isGeob)
{
    *isGeob = false;
    // Version 2.2 names have three characters, so only three are compared.
    if (version == 2) {
        if (std::memcmp(name, "GEO", 3) == 0) {
            *isGeob = true;
            return TagPicture;
        }
        for (const FrameName &f : kFrames)
            if (std::memcmp(name, f.v2, 3) == 0)
                return f.id;
        return -1;
    }
    // Tested apart from the table because the year's row holds "TYER", the name that is written.
    if (std::memcmp(name, "TDRC", 4) == 0)
        return TagYear;
    if (std::memcmp(name, "GEOB", 4) == 0) {
        *isGeob = true;
        return TagPicture;
    }
    for (const FrameName &f : kFrames)
        if (std::memcmp(name, f.v3, 4) == 0)
            return f.id;
    return -1;
}

// Position after a NUL of the encoding's width, starting at from; length when there is none.
size_t skipTerminated(const uint8_t *p, size_t from, size_t length, bool wide)
{
    // Stepping by whole units keeps two zero bytes of neighbouring characters from passing for a
    // terminator: in 00 41 00 00 the aligned pairs are 00 41 and 00 00, and the result is from +
    // 4. An odd last byte is never tested.
    if (wide) {
        for (size_t i = from; i + 1 < length; i += 2)
            if (p[i] == 0 && p[i + 1] == 0)
                return i + 2;
        return length;
    }
    for (size_t i = from; i < length; ++i)
        if (p[i] == 0)
            return i + 1;
    return length;
}

// A byte-order mark outranks the encoding byte: text starting with FF FE is decoded as UTF-16
// little-endian even when the frame says 0. The mark is cut off first and so never becomes part of
// the field.
void addId3Text(CTagFieldList *list, int32_t family, int id, int encoding, const uint8_t *p, size_t length)
{
    if (length >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        addDecodedTextBytes(TagEncUtf16Le, list, family, id, p + 2, length - 2);
    } else if (length >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        addDecodedTextBytes(TagEncUtf16Be, list, family, id, p + 2, length - 2);
    } else if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        addDecodedTextBytes(TagEncUtf8, list, family, id, p + 3, length - 3);
    } else {
        // A UTF-16 text without byte-order mark is taken as little-endian, as written by this library.
        const int enc = encoding == 0 ? TagEncAnsi : encoding == 1 ? TagEncUtf16Le : encoding == 2 ? TagEncUtf16Be
                      : encoding == 3 ? TagEncUtf8 : TagEncAuto;
        addDecodedTextBytes(enc, list, family, id, p, length);
    }
}

// Byte 0 is the text encoding. The branches move pos past whatever the frame kind puts before its
// value, and the shared end stores the rest. A payload that is too short adds nothing.
void parseFramePayload(CTagFieldList *list, int32_t family, int id, bool isGeob, int version,
                       const uint8_t *p, size_t length)
{
    if (length < 1)
        return;
    const int encoding = p[0];
    const bool wide = encoding == 1 || encoding == 2;
    size_t pos = 1;
    // Bytes 1 to 3 hold the language, so the description starts at 4 and the text follows its
    // terminator.
    if (id == TagComment || id == TagLyrics) {
        if (length < 4)
            return;
        pos = skipTerminated(p, 4, length, wide);
    } else if (id == TagPicture && !isGeob) {
        // Version 2.2 has a fixed three-byte image format in bytes 1 to 3. Later versions have a
        // MIME text that is single-byte whatever the encoding: with "image/png" in bytes 1 to 9
        // and its NUL at 10, the picture type is at 11 and the description starts at 12.
        if (version == 2)
            pos = 4;
        else
            pos = skipTerminated(p, 1, length, false);
        pos += 1; // picture type
        if (pos > length)
            return;
        pos = skipTerminated(p, pos, length, wide);
    } else if (isGeob) {
        // Seven bytes are the encoding and the six characters of "image/", compared without regard
        // to case. A general object of another type is ignored.
        if (length < 7)
            return;
        static const char kImage[] = "image/";
        for (int i = 0; i < 6; ++i) {
            char c = char(p[1 + i]);
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
            if (c != kImage[i])
                return;
        }
        // Three texts come before the object: the MIME type in single bytes, then the file name
        // and the description in the frame's encoding.
        pos = skipTerminated(p, 1, length, false);
        pos = skipTerminated(p, pos, length, wide);
        pos = skipTerminated(p, pos, length, wide);
    }
    // This also catches a missing terminator, since skipTerminated() then returns length. The
    // upper limit keeps the cast to int32_t below in range.
    if (pos >= length || length - pos > size_t(kMaxPayload))
        return;
    if (id == TagPicture)
        addBinaryTagField(family, list, TagPicture, int32_t(length - pos), p + pos);
    else
        addId3Text(list, family, id, encoding, p + pos, length - pos);
}

// Takes the leading digits only: "5/12" gives "5", and text that starts with another character
// gives an empty string.
std::string digitsOnly(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        out.push_back(char(c));
    }
    return out;
}

} // namespace

// ---- ID3v1

CID3v1Tag::CID3v1Tag(ITagStream *stream) : CTagHandlerBase(stream)
{
    m_parseResult = parse();
}

// parse() appends to the list, so without clearing it first each reload would add the same fields
// again.
int CID3v1Tag::reload()
{
    clearTagFields(m_list.get());
    return m_parseResult = parse();
}

// A file without this tag is no error: the result is 0 and the list stays empty.
int CID3v1Tag::parse()
{
    if (!m_stream)
        return -1;
    const int64_t size = m_stream->size();
    uint8_t t[128];
    if (size < 128 || !readAt(m_stream, size - 128, t, 128) || std::memcmp(t, "TAG", 3) != 0)
        return 0;
    // A value may fill its slot without a terminator, so the search for NUL ends at the slot's
    // width.
    auto slot = [&](int offset, int width, int id) {
        const void *nul = std::memchr(t + offset, 0, size_t(width));
        const size_t n = nul ? size_t(static_cast<const uint8_t *>(nul) - (t + offset)) : size_t(width);
        if (n > 0)
            addDecodedTextBytes(TagEncAnsi, m_list.get(), TagFamilyId3v1, id, t + offset, n);
    };
    slot(3, 30, TagTitle);
    slot(33, 30, TagArtist);
    slot(63, 30, TagAlbum);
    slot(93, 4, TagYear);
    // A zero in byte 125 means that byte 126 may hold a track number. The comment then ends after
    // 28 bytes (97 to 124) instead of 30.
    size_t commentWidth = t[125] != 0 ? 30 : 28;
    size_t n = 0;
    while (n < commentWidth && t[97 + n])
        ++n;
    // Trailing spaces go because save() pads comments with them.
    while (n > 0 && (t[97 + n - 1] == ' ' || t[97 + n - 1] == 0))
        --n;
    if (n > 0)
        addDecodedTextBytes(TagEncAnsi, m_list.get(), TagFamilyId3v1, TagComment, t + 97, n);
    // Track 0 counts as no track. With byte 125 in use, byte 126 belongs to the comment.
    if (t[125] == 0 && t[126] != 0)
        addNumberField(m_list.get(), TagFamilyId3v1, t[126]);
    // Higher values, among them the 255 that save() writes without a genre field, add nothing.
    if (t[127] < 148)
        addGenreByIndex(t[127], m_list.get(), TagFamilyId3v1);
    return 0;
}

// Returns 0 after a change, 1 when there was neither a field to write nor a tag to remove, and -1
// on failure.
int CID3v1Tag::save()
{
    if (!m_stream)
        return -1;
    const int64_t size = m_stream->size();
    uint8_t old[3];
    // Looked up again in the stream, because the file's length may have changed since parsing.
    const bool existing = size >= 128 && readAt(m_stream, size - 128, old, 3) && std::memcmp(old, "TAG", 3) == 0;
    normalizeTagFieldsUpTo(m_list.get(), TagComment);
    if (m_list->count() == 0) {
        if (!existing)
            return 1;
        return resizeFileRegion(0, m_stream, size - 128, 128) == 0 ? 0 : -1;
    }
    uint8_t t[128] = {};
    std::memcpy(t, "TAG", 3);
    // The space stands for "no track" until a track field replaces it with 0; the comment's width
    // below depends on this byte.
    t[125] = ' ';
    t[127] = 255;
    for (int i = 0; i < m_list->count(); ++i) {
        const TagField &f = m_list->at(i);
        const std::u16string text = fieldText(f);
        // "5/12" is stored as 5. A number above 255 does not fit the byte and is dropped, which
        // leaves the comment its full 30 bytes. The six-digit limit keeps strtol() in range.
        if (f.id == TagTrack) {
            const std::string digits = digitsOnly(text);
            const long v = digits.empty() || digits.size() > 6 ? -1 : std::strtol(digits.c_str(), nullptr, 10);
            if (v >= 0 && v <= 255) {
                // Works in either order: a comment written earlier loses its last two bytes here,
                // and one written later sees the 0 in byte 125 and stops at 28.
                t[126] = uint8_t(v);
                t[125] = 0;
            }
            continue;
        }
        // A name without an index is stored as 12; the initial 255 stays only when the list has no
        // genre.
        if (f.id == TagGenre) {
            const int g = genreIndexOfName(text.c_str());
            t[127] = uint8_t(g >= 0 ? g : 12);
            continue;
        }
        int offset, width;
        switch (f.id) {
        case TagTitle: offset = 3; width = 30; break;
        case TagArtist: offset = 33; width = 30; break;
        case TagAlbum: offset = 63; width = 30; break;
        case TagYear: offset = 93; width = 4; break;
        default: offset = 97; width = t[125] == 0 ? 28 : 30; break;
        }
        const std::string ansi = encodeTagText(text, TagEncAnsi);
        // Cut where a two-byte character would be split (bytes of 0x80 and above lead one).
        size_t keep = 0;
        // With a width of 30 and 29 bytes kept, a following two-byte character would need 31, so
        // the text ends at 29.
        while (keep < ansi.size()) {
            const size_t step = static_cast<unsigned char>(ansi[keep]) >= 0x80 ? 2 : 1;
            if (keep + step > size_t(width))
                break;
            keep += step;
        }
        // A lone lead byte at the end counts as two and can carry keep past the text, so it is
        // limited before the copy.
        keep = std::min(keep, ansi.size());
        std::memcpy(t + offset, ansi.data(), keep);
        std::memset(t + offset + keep, f.id == TagComment ? ' ' : 0, size_t(width) - keep);
    }
    // A written comment is padded with spaces, so a zero in byte 124 means there is none. The
    // marker is then cleared and the comment area stays entirely zero.
    if (t[124] == 0 && t[126] == 0 && t[125] == ' ')
        t[125] = 0;
    const int64_t at = existing ? size - 128 : size;
    return writeAt(m_stream, at, t, 128) ? 0 : -1;
}

// ---- ID3v2

CID3v2Tag::CID3v2Tag(ITagStream *stream) : CTagHandlerBase(stream)
{
    m_parseResult = parse();
}

int CID3v2Tag::reload()
{
    clearTagFields(m_list.get());
    m_tagSize = 0;
    return m_parseResult = parse();
}

// The result is 0 with or without a tag; tagSize() tells the two apart.
int CID3v2Tag::parse()
{
    if (!m_stream)
        return -1;
    parseInto(m_stream, m_list.get(), TagFamilyId3v2, &m_tagSize);
    return 0;
}

namespace {

// Undoes the unsynchronisation scheme: every 0xFF 0x00 pair stands for 0xFF.
void resynchronise(std::vector<uint8_t> &bytes)
{
    // Works in place, as out never overtakes in. FF 00 E0 becomes FF E0, and FF 00 00 becomes FF
    // 00, because only the first zero is dropped.
    size_t out = 0;
    for (size_t in = 0; in < bytes.size(); ++in) {
        bytes[out++] = bytes[in];
        if (bytes[in] == 0xFF && in + 1 < bytes.size() && bytes[in + 1] == 0)
            ++in;
    }
    bytes.resize(out);
}

// A compressed frame's zlib data; false when it does not inflate to the stated size.
bool inflateFrame(const uint8_t *data, size_t length, uint32_t inflatedSize, std::vector<uint8_t> &out)
{
    // The size comes from the file, so it is limited before the buffer is allocated.
    if (inflatedSize == 0 || inflatedSize > uint32_t(kMaxPayload) + 4096)
        return false;
    out.resize(inflatedSize);
    uLongf size = inflatedSize;
    if (uncompress(out.data(), &size, data, uLong(length)) != Z_OK || size != inflatedSize)
        return false;
    return true;
}

} // namespace

// The tag size is set as soon as the header is accepted, even if no frame can be read after that,
// so save() can still replace or remove such a tag. It stays 0 without a usable header.
void CID3v2Tag::parseInto(ITagStream *inner, CTagFieldList *list, int32_t family, int64_t *tagSize)
{
    *tagSize = 0;
    CTagReadBuffer stream(inner);
    uint8_t h[10];
    if (!readAt(&stream, 0, h, 10) || std::memcmp(h, "ID3", 3) != 0)
        return;
    const int version = h[3];
    if (version < 2 || version > 4 || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
        return;
    // Each byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257. The ten-byte header is not
    // counted, which makes the whole tag 267 bytes, or 277 with a footer.
    const int64_t size = syncsafe32(h + 6);
    *tagSize = size + 10 + ((version >= 3 && (h[5] & 0x10)) ? 10 : 0);
    // A whole version 2.2 tag marked compressed follows no defined scheme: nothing is read from it.
    if (version == 2 && (h[5] & 0x40))
        return;
    if (size > 256 * 1024 * 1024)
        return;
    std::vector<uint8_t> tag(static_cast<size_t>(size));
    if (size > 0 && !readAt(&stream, 10, tag.data(), int32_t(size)))
        return;
    // Before version 2.4 the whole tag is unsynchronised; from 2.4 on each frame says so itself.
    const bool tagUnsynchronised = (h[5] & 0x80) != 0;
    // Has to happen before the walk, because the frame sizes are applied to the resynchronised
    // bytes.
    if (tagUnsynchronised && version < 4)
        resynchronise(tag);
    // Positions count from behind the ten-byte tag header. A stored extended size of 6 starts the
    // frames at 10 in version 2.3 and at 6 in 2.4; a position beyond the end just skips the loop.
    size_t pos = 0;
    if (version >= 3 && (h[5] & 0x40) && tag.size() >= 4) {
        // The extended header's size leaves out its own four bytes in 2.3 and includes them in 2.4.
        pos = version == 3 ? size_t(be32(tag.data())) + 4 : size_t(syncsafe32(tag.data()));
    }
    const size_t end = tag.size();
    const size_t headerSize = version == 2 ? 6 : 10;
    std::vector<uint8_t> payload, inflated;
    while (pos + headerSize <= end) {
        const uint8_t *fh = tag.data() + pos;
        // The same bytes mean different sizes: 00 00 01 00 is 256 in version 2.3, but 128 in 2.4,
        // where each byte carries seven bits.
        size_t frameSize;
        if (version == 2)
            frameSize = be24(fh + 3);
        else if (version == 3)
            frameSize = be32(fh + 4);
        else
            frameSize = syncsafe32(fh + 4);
        const bool zeroId = version == 2 ? (fh[0] | fh[1] | fh[2]) == 0 : (fh[0] | fh[1] | fh[2] | fh[3]) == 0;
        if (zeroId) {
            // A nameless version 2.2 entry that states a size is stepped over, while in later
            // versions a zero name ends the walk.
            if (version == 2 && frameSize != 0) {
                pos += headerSize + frameSize;
                continue;
            }
            break; // padding
        }
        // The loop condition keeps this difference from going below zero. An overlong frame ends
        // the walk, but fields already added stay.
        if (frameSize > end - pos - headerSize)
            break;
        char name[5] = {};
        std::memcpy(name, fh, size_t(version == 2 ? 3 : 4));
        bool isGeob = false;
        const int id = frameFieldId(name, version, &isGeob);
        const uint16_t flags = version == 2 ? 0 : be16(fh + 8);
        const uint8_t *data = fh + headerSize;
        size_t length = frameSize;
        // Moved on before the frame is examined, so each continue below goes to the next frame.
        pos += headerSize + frameSize;
        if (id < 0 || frameSize == 0 || frameSize > size_t(kMaxPayload) + 4096)
            continue;
        bool compressed = false, encrypted = false;
        uint32_t inflatedSize = 0;
        // Optional fields sit before the data, and their order depends on the version: 2.3 has the
        // inflated size and then the group byte, 2.4 the group byte and then the data length. A
        // 2.3 frame of 100 bytes with both leaves 95 bytes of data.
        if (version == 3) {
            compressed = flags & 0x0080;
            encrypted = flags & 0x0040;
            if (compressed) {
                if (length < 4)
                    continue;
                inflatedSize = be32(data);
                data += 4;
                length -= 4;
            }
            if (flags & 0x0020) { // group identity
                if (length < 1)
                    continue;
                ++data;
                --length;
            }
        } else if (version == 4) {
            compressed = flags & 0x0008;
            encrypted = flags & 0x0004;
            if (flags & 0x0040) { // group identity
                if (length < 1)
                    continue;
                ++data;
                --length;
            }
            if (flags & 0x0001) { // data length indicator
                if (length < 4)
                    continue;
                inflatedSize = syncsafe32(data);
                data += 4;
                length -= 4;
            }
        }
        if (encrypted)
            continue; // nothing here can decrypt it
        // A copy, so that resynchronise() can shrink the payload without moving the frames behind
        // it.
        payload.assign(data, data + length);
        // Comes before inflating, since zlib data that still contains the inserted zeros would not
        // decode.
        if (version == 4 && ((flags & 0x0002) || tagUnsynchronised))
            resynchronise(payload);
        // A version 2.4 frame without a data length leaves inflatedSize at 0, which inflateFrame()
        // refuses, so the frame is skipped.
        if (compressed) {
            if (!inflateFrame(payload.data(), payload.size(), inflatedSize, inflated))
                continue;
            payload.swap(inflated);
        }
        parseFramePayload(list, family, id, isGeob, version, payload.data(), payload.size());
    }
}

// Builds the complete tag from the field list and puts it in place of the old one, so frames that
// parsing did not turn into fields are not carried over. Returns 1 when there is nothing to write
// or remove.
int CID3v2Tag::save()
{
    if (!m_stream)
        return -1;
    // Index 12 is the only one switched off; CMp4Tag::save() keeps all fourteen.
    bool keep[14] = {true, true, true, true, true, true, true, true, true, true, true, true, false, true};
    normalizeTagFields(m_list.get(), keep);
    if (m_list->count() == 0) {
        if (m_tagSize == 0)
            return 1;
        if (resizeFileRegion(0, m_stream, 0, uint32_t(m_tagSize)) != 0)
            return -1;
        m_tagSize = 0;
        return 0;
    }
    // Exactly three bytes of this code go into each comment and lyrics frame.
    const char *lang = id3LanguageCode();
    if (!lang)
        lang = "eng";
    ByteWriter w;
    w.str("ID3");
    w.u8(3);
    w.u8(0);
    w.u8(0);
    // Room for the tag size at offset 6, filled in once the frames are complete.
    w.zeros(4);
    for (int i = 0; i < m_list->count(); ++i) {
        const TagField &f = m_list->at(i);
        // Text is written as UTF-16, so an odd last byte is dropped: 7 becomes 6.
        const uint32_t L = uint32_t(f.length) & ~1u;
        w.str(v3Name(f.id));
        if (f.id == TagPicture) {
            const char *mime = pictureMimeType(f.data, f.length);
            // The 9 covers the encoding byte, the NUL after the MIME type, the picture type and
            // six bytes of description. "image/png" with 1000 image bytes gives 9 + 1000 + 9 =
            // 1018. Version 2.3 frame sizes are plain 32-bit numbers, unlike the tag size.
            w.be32(uint32_t(std::strlen(mime) + size_t(f.length) + 9));
            w.zeros(2);
            w.u8(1);
            w.raw(mime, std::strlen(mime) + 1);
            w.u8(3);
            // The description is a byte-order mark, the letter "e" and a two-byte terminator.
            w.raw("\xFF\xFE\x65\x00\x00\x00", 6);
            w.raw(f.data, size_t(f.length));
        } else if (f.id == TagComment || f.id == TagLyrics) {
            // Ten bytes precede the text: encoding, language (3), then a byte-order mark with an
            // empty description's terminator and the text's own mark (6).
            w.be32(L + 10);
            w.zeros(2);
            w.u8(1);
            w.raw(lang, 3);
            w.raw("\xFF\xFE\x00\x00\xFF\xFE", 6);
            w.raw(f.data, L);
        } else {
            w.be32(L + 3);
            w.zeros(2);
            w.raw("\x01\xFF\xFE", 3);
            w.raw(f.data, L);
        }
    }
    if (w.size() - 10 > 0x0FFFFFFF)
        return -1; // the tag size is a 28-bit number
    putSyncsafe32(w.at(6), uint32_t(w.size() - 10));
    // The region is resized first, so that what follows the old tag is moved before the new one is
    // written over the start.
    if (m_tagSize > 0xFFFFFFFFLL || resizeFileRegion(uint32_t(w.size()), m_stream, 0, uint32_t(m_tagSize)) != 0)
        return -1;
    if (!writeAt(m_stream, 0, w.bytes.data(), w.size()))
        return -1;
    // Updated only after both steps succeeded; the next save() replaces this many bytes.
    m_tagSize = int64_t(w.size());
    return 0;
}
