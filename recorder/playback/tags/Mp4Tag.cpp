/*
 * Reads the tag items under the "moov" box into the field list and, on saving, builds a new "udta"
 * box from that list. Parsing walks nested boxes with readBox(), takes items either directly in
 * "udta" or in "meta"/"ilst", and records where "moov" and "udta" lie. save() relies on those
 * positions, so they have to match the stream. Because a change in the size of "udta" moves media
 * data behind it, saving first corrects the tracks' chunk offsets, then resizes the region, writes
 * the box and finally patches the size of "moov".
 */
#include "recorder/playback/tags/Mp4Tag.h"

#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tagbytes;

namespace {

// Limit for a whole item box with its headers, checked before a buffer is allocated for its value.
constexpr int64_t kMaxItem = 0x800008;

// The size includes the header, so the content starts at offset + header and the next box at
// offset + size. The type is kept NUL-terminated, but is compared as four bytes.
struct Box
{
    int64_t offset = 0;
    int64_t size = 0;
    int header = 8;
    char type[5] = {};
};

// The box at pos, which must lie within [pos, end); false when it is damaged or truncated.
bool readBox(ITagStream *stream, int64_t pos, int64_t end, Box *box)
{
    // A box that passes is at least as long as its header, so loops that add its size to their
    // position always move forward.
    uint8_t h[16];
    if (pos + 8 > end || !readAt(stream, pos, h, 8))
        return false;
    box->offset = pos;
    std::memcpy(box->type, h + 4, 4);
    box->size = be32(h);
    box->header = 8;
    // A size of 1 means that the real size follows the type as a 64-bit number, which makes the
    // header 16 bytes. A size of 0 means that the box reaches to the end of the range.
    if (box->size == 1) {
        if (pos + 16 > end || !readAt(stream, pos + 8, h + 8, 8))
            return false;
        // The top bit would turn the size negative in int64_t.
        const uint64_t large = be64(h + 8);
        if (large >> 63)
            return false;
        box->size = int64_t(large);
        box->header = 16;
    } else if (box->size == 0) {
        box->size = end - pos;
    }
    // Compared as a remainder: a 64-bit size near 2^63 would overflow pos + size.
    return box->size >= box->header && box->size <= end - pos;
}

// Accepts 0x20 to 0x7E and also 0xA9, the first byte of many item names. The top-level walk stops
// at a type that fails this test.
bool printable(const char *t)
{
    for (int i = 0; i < 4; ++i)
        if (static_cast<unsigned char>(t[i]) < 0x20 || (static_cast<unsigned char>(t[i]) >= 0x7F && static_cast<unsigned char>(t[i]) != 0xA9))
            return false;
    return true;
}

struct ItemName
{
    const char *type;
    int id;
};

// The first type of each id is the one written.
const ItemName kItems[] = {
    {"\xA9nam", TagTitle}, {"\xA9" "ART", TagArtist}, {"\xA9" "aut", TagArtist}, {"\xA9" "alb", TagAlbum},
    {"\xA9gen", TagGenre}, {"gnre", TagGenre}, {"\xA9" "day", TagYear}, {"trkn", TagTrack},
    {"\xA9" "cmt", TagComment}, {"\xA9" "des", TagComment}, {"\xA9inf", TagComment}, {"\xA9" "cpy", TagCopyright},
    {"cprt", TagCopyright}, {"\xA9lyr", TagLyrics}, {"covr", TagPicture}, {"aART", TagAlbumArtist},
    {"\xA9wrt", TagComposer}, {"\xA9grp", TagGrouping}, {"disk", TagDisc}};

int itemFieldId(const char *type)
{
    for (const ItemName &i : kItems)
        if (std::memcmp(type, i.type, 4) == 0)
            return i.id;
    return -1;
}

// Reading maps several types to one id but this returns a single one, so a genre read from "gnre"
// is saved as the text item "\xA9gen".
const char *itemType(int id)
{
    for (const ItemName &i : kItems)
        if (i.id == id)
            return i.type;
    return nullptr;
}

// A byte-order mark decides the encoding and is removed; without one the choice is left to the
// automatic decoder.
void addMp4Text(CTagFieldList *list, int id, const uint8_t *p, size_t n)
{
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        addDecodedTextBytes(TagEncUtf16Le, list, TagFamilyMp4, id, p + 2, n - 2);
    else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        addDecodedTextBytes(TagEncUtf16Be, list, TagFamilyMp4, id, p + 2, n - 2);
    else
        addDecodedTextBytes(TagEncAuto, list, TagFamilyMp4, id, p, n);
}

// Receives the value without its box headers. The test for text types has to come before the
// switch: "\xA9gen" and "gnre" share an id, as do "\xA9" "cpy" and "cprt", but their values are
// laid out differently.
void addItemData(CTagFieldList *list, const char *type, int id, const uint8_t *p, size_t n)
{
    if (static_cast<unsigned char>(type[0]) == 0xA9 || id == TagAlbumArtist) {
        addMp4Text(list, id, p, n);
        return;
    }
    char text[32];
    switch (id) {
    case TagGenre:
        if (n >= 2)
            addGenreByIndex(be16(p) & 0xFF, list, TagFamilyMp4);
        return;
    case TagTrack:
    case TagDisc: {
        // Two bytes precede the number, and the total is optional: 00 00 00 03 00 0C gives "3/12",
        // while the first four bytes alone give "3".
        if (n < 4)
            return;
        const int number = be16(p + 2);
        const int total = n > 5 ? be16(p + 4) : 0;
        if (total)
            std::snprintf(text, sizeof text, "%d/%d", number, total);
        else
            std::snprintf(text, sizeof text, "%d", number);
        addDecodedTextField(TagEncAnsi, list, TagFamilyMp4, id, text);
        return;
    }
    // The first two bytes of the value are not part of the text.
    case TagCopyright:
        if (n > 2)
            addMp4Text(list, id, p + 2, n - 2);
        return;
    case TagPicture:
        addBinaryTagField(TagFamilyMp4, list, TagPicture, int32_t(n), p);
        return;
    default:
        return;
    }
}

// The number goes into the "data" box around a cover. Images other than PNG, GIF and BMP get 13.
int pictureTypeIndicator(const uint8_t *data, int32_t length)
{
    switch (pictureImageKind(data, length)) {
    case TagImagePng: return 14;
    case TagImageGif: return 15;
    case TagImageBmp: return 27;
    default: return 13;
    }
}

// Walks the sample tables of the tracks in [start, end); apply false only checks for overflow.
bool walkChunkOffsets(ITagStream *stream, int64_t start, int64_t end, int64_t rangeStart, int64_t delta, bool apply,
                      int depth)
{
    // Limits the recursion on deeply nested boxes. The usual path from "trak" through "mdia" and
    // "minf" to "stbl" needs depth 3.
    if (depth > 8)
        return true;
    std::vector<uint8_t> batch;
    for (int64_t pos = start; pos < end;) {
        Box box;
        // A damaged box ends the walk at this level without counting as a failure; false is kept
        // for offsets that do not fit and for failed writes.
        if (!readBox(stream, pos, end, &box))
            return true;
        const int64_t inner = box.offset + box.header;
        const int64_t boxEnd = box.offset + box.size;
        if ((std::memcmp(box.type, "trak", 4) == 0 && box.size >= 16) || std::memcmp(box.type, "mdia", 4) == 0
            || std::memcmp(box.type, "minf", 4) == 0) {
            if (!walkChunkOffsets(stream, inner, boxEnd, rangeStart, delta, apply, depth + 1))
                return false;
        } else if (std::memcmp(box.type, "stbl", 4) == 0) {
            for (int64_t p = inner; p < boxEnd;) {
                Box table;
                if (!readBox(stream, p, boxEnd, &table))
                    break;
                const bool stco = std::memcmp(table.type, "stco", 4) == 0;
                const bool co64 = std::memcmp(table.type, "co64", 4) == 0;
                if (stco || co64) {
                    // Four bytes of version and flags, then the number of entries.
                    uint8_t h[8];
                    if (!readAt(stream, table.offset + table.header, h, 8))
                        break;
                    const int entrySize = co64 ? 8 : 4;
                    const int64_t entriesAt = table.offset + table.header + 8;
                    const int64_t room = (table.offset + table.size - entriesAt) / entrySize;
                    // The stated count is limited to what the box can hold: a 32-byte "stco" has
                    // 32 - 16 = 16 bytes for entries, so 4 are processed even if it states 1000.
                    const int64_t count = std::min<int64_t>(be32(h + 4), room);
                    for (int64_t done = 0; done < count;) {
                        // Batches of 1024 entries keep the buffer at 8 KiB or less, however long
                        // the table is.
                        const int n = int(std::min<int64_t>(1024, count - done));
                        batch.resize(size_t(n) * size_t(entrySize));
                        const int64_t at = entriesAt + done * entrySize;
                        if (!readAt(stream, at, batch.data(), int32_t(batch.size())))
                            break;
                        bool changed = false;
                        for (int i = 0; i < n; ++i) {
                            uint8_t *e = &batch[size_t(i) * size_t(entrySize)];
                            const int64_t value = co64 ? int64_t(be64(e)) : int64_t(be32(e));
                            // Data in front of "moov" does not move. With the range starting at
                            // 5000 and a delta of 300, offset 40 stays as it is and 9000 becomes
                            // 9300.
                            if (value <= rangeStart)
                                continue;
                            if (delta > 0 && value > INT64_MAX - delta)
                                return false; // a stored offset near 2^63 cannot move further
                            const int64_t moved = value + delta;
                            // In a 32-bit table 4294967000 + 300 exceeds the maximum of
                            // 4294967295, so the shift is refused.
                            if (moved < 0 || (!co64 && moved > 0xFFFFFFFFLL))
                                return false; // a 32-bit table cannot hold it
                            if (co64)
                                putBe64(e, uint64_t(moved));
                            else
                                putBe32(e, uint32_t(moved));
                            changed = true;
                        }
                        // The checking pass gets this far too, but writes nothing. Batches without
                        // a moved offset are not written back.
                        if (apply && changed && !writeAt(stream, at, batch.data(), batch.size()))
                            return false;
                        done += n;
                    }
                    // Only the first offset table of a sample table is handled.
                    break;
                }
                p += table.size;
            }
        }
        pos = boxEnd;
    }
    return true;
}

} // namespace

// Runs the walk twice, first to check and then to write. An offset in the last track that does not
// fit is thus found before the first table has been changed.
int shiftMp4ChunkOffsets(ITagStream *stream, int64_t start, int64_t length, int64_t delta)
{
    if (!stream)
        return -1;
    const int64_t size = stream->size();
    // Also stops save() after a parse that found no "moov": its size is then 0 and the length
    // passed in is -8.
    if (start < 0 || length < 0)
        return -1;
    // When the range reaches the end of the file, no data lies behind it and no offset has to
    // change. In a file of 10000 bytes, start 8008 with length 1992 is such a case.
    if (delta == 0 || start >= size || length >= size - start)
        return 0;
    if (!walkChunkOffsets(stream, start, start + length, start, delta, false, 0))
        return -1;
    return walkChunkOffsets(stream, start, start + length, start, delta, true, 0) ? 0 : -1;
}

CMp4Tag::CMp4Tag(ITagStream *stream) : CTagHandlerBase(stream)
{
    m_parseResult = parse();
}

// parse() returns early when a box is missing, so positions left from the previous run would
// otherwise reach save().
int CMp4Tag::reload()
{
    clearTagFields(m_list.get());
    m_moovOffset = m_moovSize = m_udtaOffset = m_udtaSize = 0;
    m_moovExtension = 0;
    return m_parseResult = parse();
}

// Returns -1 without a usable "moov", but 0 when only "udta" is missing, since save() can then add
// one.
int CMp4Tag::parse()
{
    if (!m_stream)
        return -1;
    CTagReadBuffer stream(m_stream);
    const int64_t size = stream.size();
    Box box;
    if (!readBox(&stream, 0, size, &box))
        return -1;
    // A file whose first box has another type is rejected before anything else is searched.
    static const char *const kFirst[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "junk", "pnot",
                                         "pict", "prfl", "uuid", "udta"};
    bool known = false;
    for (const char *t : kFirst)
        known = known || std::memcmp(box.type, t, 4) == 0;
    if (!known)
        return -1;
    bool found = false;
    for (int64_t pos = 0; pos < size;) {
        uint8_t raw[4];
        if (!readBox(&stream, pos, size, &box) || !printable(box.type) || !readAt(&stream, pos, raw, 4))
            break;
        if (std::memcmp(box.type, "moov", 4) == 0) {
            if (be32(raw) == 0)
                return -1; // a "moov" without a stated size cannot be resized
            m_moovOffset = box.offset;
            m_moovSize = box.size;
            // The extra header bytes of a 64-bit size. They shift the start of the children and
            // tell writeMoovSize() which field to change.
            m_moovExtension = box.header == 16 ? 8 : 0;
            found = true;
            break;
        }
        pos += box.size;
    }
    if (!found)
        return -1;
    const int64_t moovEnd = m_moovOffset + m_moovSize;
    Box udta;
    bool haveUdta = false;
    for (int64_t pos = m_moovOffset + 8 + m_moovExtension; pos < moovEnd;) {
        if (!readBox(&stream, pos, moovEnd, &box))
            break;
        // Only the first "udta" is read, and it is the one that save() replaces.
        if (std::memcmp(box.type, "udta", 4) == 0) {
            udta = box;
            haveUdta = true;
            break;
        }
        pos += box.size;
    }
    if (!haveUdta)
        return 0;
    m_udtaOffset = udta.offset;
    m_udtaSize = udta.size;
    const int64_t udtaEnd = udta.offset + udta.size;
    std::vector<uint8_t> data;
    for (int64_t pos = udta.offset + udta.header; pos < udtaEnd;) {
        if (!readBox(&stream, pos, udtaEnd, &box))
            break;
        const int id = itemFieldId(box.type);
        // An item directly in "udta" has four more bytes between its header and its value. A size
        // of 13 therefore means one byte of value, and a box of 20 bytes has 8.
        if (id >= 0 && box.header == 8 && box.size >= 13 && box.size <= kMaxItem) {
            data.resize(size_t(box.size - 12));
            if (readAt(&stream, box.offset + 12, data.data(), int32_t(data.size())))
                addItemData(m_list.get(), box.type, id, data.data(), data.size());
        } else if (std::memcmp(box.type, "meta", 4) == 0 && box.size >= 12) {
            // The children of "meta" start four bytes behind its header.
            const int64_t metaEnd = box.offset + box.size;
            for (int64_t p = box.offset + box.header + 4; p < metaEnd;) {
                Box ilst;
                if (!readBox(&stream, p, metaEnd, &ilst))
                    break;
                if (std::memcmp(ilst.type, "ilst", 4) == 0 && ilst.size >= 16) {
                    const int64_t ilstEnd = ilst.offset + ilst.size;
                    for (int64_t q = ilst.offset + ilst.header; q < ilstEnd;) {
                        Box item;
                        if (!readBox(&stream, q, ilstEnd, &item))
                            break;
                        const int itemId = itemFieldId(item.type);
                        // A size of 8 is an item with a header and nothing in it.
                        if (itemId >= 0 && item.size != 8 && item.size <= kMaxItem) {
                            const int64_t itemEnd = item.offset + item.size;
                            for (int64_t r = item.offset + item.header; r < itemEnd;) {
                                Box d;
                                if (!readBox(&stream, r, itemEnd, &d))
                                    break;
                                // The value starts 16 bytes into the "data" box, behind the
                                // header, the type indicator and four more bytes. The first "data"
                                // box with a value is used and later ones are ignored.
                                if (std::memcmp(d.type, "data", 4) == 0 && d.size > 16 && d.header == 8) {
                                    data.resize(size_t(d.size - 16));
                                    if (readAt(&stream, d.offset + 16, data.data(), int32_t(data.size())))
                                        addItemData(m_list.get(), item.type, itemId, data.data(), data.size());
                                    break;
                                }
                                r += d.size;
                            }
                        }
                        q += item.size;
                    }
                }
                p += ilst.size;
            }
        }
        pos += box.size;
    }
    return 0;
}

// Patches the size field in the form the file already uses: 64-bit behind the type, or 32-bit at
// the start of the box, where a larger size is refused. Updating m_moovSize is left to the caller.
int CMp4Tag::writeMoovSize(int64_t size)
{
    uint8_t b[8];
    if (m_moovExtension == 8) {
        putBe64(b, uint64_t(size));
        return writeAt(m_stream, m_moovOffset + 8, b, 8) ? 0 : -1;
    }
    if (size > 0xFFFFFFFFLL)
        return -1;
    putBe32(b, uint32_t(size));
    return writeAt(m_stream, m_moovOffset, b, 4) ? 0 : -1;
}

// Rebuilds "udta" from the field list alone, so its other contents are not carried over. Returns 1
// when the list is empty and there is no "udta" to remove.
int CMp4Tag::save()
{
    if (!m_stream)
        return -1;
    bool keep[14];
    for (bool &k : keep)
        k = true;
    normalizeTagFields(m_list.get(), keep);
    const int64_t childrenStart = m_moovOffset + 8 + m_moovExtension;
    const int64_t childrenLength = m_moovSize - 8 - m_moovExtension;
    if (m_list->count() == 0) {
        if (m_udtaSize == 0)
            return 1;
        // The order matters: the offsets are shifted while the recorded positions still match the
        // stream, then the box is cut out and the size of "moov" corrected. The first step that
        // fails keeps the later ones from running.
        if ((m_moovExtension == 0 && m_moovSize - m_udtaSize > 0xFFFFFFFFLL)
            || shiftMp4ChunkOffsets(m_stream, childrenStart, childrenLength, -m_udtaSize) != 0
            || resizeFileRegion(0, m_stream, m_udtaOffset, uint32_t(m_udtaSize)) != 0
            || writeMoovSize(m_moovSize - m_udtaSize) != 0)
            return -1;
        m_moovSize -= m_udtaSize;
        m_udtaOffset = m_udtaSize = 0;
        return 0;
    }
    // The fixed start places the size of "udta" at 0, of "meta" at 8 and of "ilst" at 54. These
    // three are zero until the items are complete; "hdlr" has a constant size of 34, from 20 up to
    // 54. A change to this layout has to be matched in the offsets patched below.
    ByteWriter w;
    w.zeros(4);
    w.str("udta");
    w.zeros(4);
    w.str("meta");
    w.zeros(4);
    w.be32(34);
    w.str("hdlr");
    w.zeros(8);
    w.str("mdir");
    w.str("appl");
    w.zeros(10);
    w.zeros(4);
    w.str("ilst");
    for (int i = 0; i < m_list->count(); ++i) {
        const TagField &f = m_list->at(i);
        const char *type = itemType(f.id);
        if (f.id == TagTrack || f.id == TagDisc) {
            const std::u16string text = fieldText(f);
            // Reads digits from the given position and stops at the first other character. The
            // loop also ends once the value reaches 65536, so a long number cannot overflow;
            // "70000" is stored as 65535.
            auto number = [](const std::u16string &s, size_t from) {
                long v = 0;
                for (size_t k = from; k < s.size() && s[k] >= u'0' && s[k] <= u'9' && v < 65536; ++k)
                    v = v * 10 + (s[k] - u'0');
                return uint32_t(v > 65535 ? 65535 : v);
            };
            const size_t slash = text.find(u'/');
            // The item is 32 bytes: its own header (8), the header of "data" (8), type and locale
            // (8) and the value (8). "3/12" is stored as 3 and 12, and text without a slash gets a
            // total of 0.
            w.be32(32);
            w.raw(type, 4);
            w.be32(24);
            w.str("data");
            w.zeros(8);
            w.zeros(2);
            w.be16(number(text, 0));
            w.be16(slash == std::u16string::npos ? 0 : number(text, slash + 1));
            w.zeros(2);
        } else if (f.id == TagPicture) {
            // The outer size counts both headers and the eight bytes before the image, the inner
            // one leaves out the item's header.
            w.be32(uint32_t(f.length) + 24);
            w.raw(type, 4);
            w.be32(uint32_t(f.length) + 16);
            w.str("data");
            w.be32(uint32_t(pictureTypeIndicator(f.data, f.length)));
            w.zeros(4);
            w.raw(f.data, size_t(f.length));
        } else {
            const std::string utf8 = utf16ToUtf8(fieldText(f));
            // Three bytes of text give an item of 27 bytes around a "data" box of 19. Type 1 marks
            // the value as UTF-8.
            w.be32(uint32_t(utf8.size() + 24));
            w.raw(type, 4);
            w.be32(uint32_t(utf8.size() + 16));
            w.str("data");
            w.be32(1);
            w.zeros(4);
            w.raw(utf8.data(), utf8.size());
        }
    }
    if (w.size() > 0x7FFFFFFF)
        return -1;
    // The three boxes are nested and end together, so each size runs from the box's own start to
    // the end: with 200 bytes in all they are 200, 192 and 146.
    putBe32(w.at(0), uint32_t(w.size()));
    putBe32(w.at(8), uint32_t(w.size() - 8));
    putBe32(w.at(54), uint32_t(w.size() - 54));
    // Negative when the new box is smaller. Without an old "udta" it is the full size of the new
    // one.
    const int64_t delta = int64_t(w.size()) - m_udtaSize;
    const int64_t newMoov = m_moovSize + delta;
    if (m_moovExtension == 0 && newMoov > 0xFFFFFFFFLL)
        return -1;
    if (shiftMp4ChunkOffsets(m_stream, childrenStart, childrenLength, delta) != 0)
        return -1; // offsets that no longer fit: the file stays as it is
    // Without an old "udta" the new box goes to the end of "moov" and becomes its last child.
    const int64_t at = m_udtaSize ? m_udtaOffset : m_moovOffset + m_moovSize;
    // Room is made first, so that writing the box does not overwrite the data behind it.
    if (resizeFileRegion(uint32_t(w.size()), m_stream, at, uint32_t(m_udtaSize)) != 0
        || !writeAt(m_stream, at, w.bytes.data(), w.size()) || writeMoovSize(newMoov) != 0)
        return -1;
    // Recorded only after all steps succeeded, so that another save() finds the new box without a
    // reload.
    m_udtaOffset = at;
    m_udtaSize = int64_t(w.size());
    m_moovSize = newMoov;
    return 0;
}
