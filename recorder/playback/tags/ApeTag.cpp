/*
 * Reads an APEv2 tag found from the end of the file into the shared field list and writes that
 * list back as one new block. parse() locates the footer, takes the optional header into account
 * and walks the items; it records the block's place in m_start and m_length. save() depends on
 * that place to replace or remove the old block, and a length of 0 means the file has no tag yet.
 */
#include "recorder/playback/tags/ApeTag.h"

#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tagbytes;

namespace {

constexpr uint32_t kHasHeader = 0x80000000u;
constexpr uint32_t kIsHeader = 0x20000000u;
constexpr uint32_t kMaxTagSize = 0x1000020u;
constexpr uint32_t kMaxApeValue = 0x800000u;

// Indexed by field id for both reading and writing, so the order must match the Tag ids.
const char *const kApeKeys[10] = {"Title", "Artist", "Album", "Genre", "Year", "Track", "Comment", "Copyright",
                               "Lyrics", "Cover Art (front)"};

bool sameKey(const std::string &key, const char *name)
{
    const size_t n = std::strlen(name);
    if (key.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = key[i], b = name[i];
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

int keyFieldId(std::string key)
{
    if (key.size() > 32)
        key.resize(32);
    for (int id = 0; id < 9; ++id)
        if (sameKey(key, kApeKeys[id]))
            return id;
    // A cover key of another kind, such as "Cover Art (Back)", also counts as the picture, while
    // "Cover Artist" does not because its tenth character is a letter.
    if (key.size() >= 9 && sameKey(key.substr(0, 9), "Cover Art") && (key.size() == 9 || key[9] == ' ' || key[9] == '('))
        return TagPicture;
    return -1;
}

bool validFooter(const uint8_t *f, bool wantHeader)
{
    if (std::memcmp(f, "APETAGEX", 8) != 0)
        return false;
    const uint32_t version = le32(f + 8), size = le32(f + 12), count = le32(f + 16), flags = le32(f + 20);
    // The stored size includes the 32-byte footer, so a smaller one cannot be valid. The upper
    // limits bound the work a damaged tag can cause.
    if (version > 2000 || size < 32 || size > kMaxTagSize || count > 65536)
        return false;
    // Header and footer share one layout and differ in this flag, so a header found where the
    // footer belongs is refused, and the reverse.
    return wantHeader ? (flags & kIsHeader) != 0 : (flags & kIsHeader) == 0;
}

int64_t tagEnd(ITagStream *stream, int64_t size)
{
    uint8_t t[3];
    // An ID3v1 tag is a fixed 128 bytes at the very end and begins with "TAG"; the APE tag ends
    // where it starts.
    if (size >= 128 && readAt(stream, size - 128, t, 3) && std::memcmp(t, "TAG", 3) == 0)
        return size - 128;
    return size;
}

} // namespace

CApeTag::CApeTag(ITagStream *stream) : CTagHandlerBase(stream)
{
    m_parseResult = parse();
}

int CApeTag::reload()
{
    // parse() appends to the list and leaves the position untouched when it finds no tag, so both
    // must be cleared first.
    clearTagFields(m_list.get());
    m_start = m_length = 0;
    return m_parseResult = parse();
}

int CApeTag::parse()
{
    if (!m_stream)
        return -1;
    CTagReadBuffer stream(m_stream);
    const int64_t end = tagEnd(&stream, stream.size());
    uint8_t f[32];
    // A file without a tag is a normal result, not a failure; m_length stays 0.
    if (end < 32 || !readAt(&stream, end - 32, f, 32) || !validFooter(f, false))
        return 0;
    uint32_t version = le32(f + 8), size = le32(f + 12), count = le32(f + 16);
    int64_t total = size;
    if (le32(f + 20) & kHasHeader) {
        uint8_t h[32];
        if (end - int64_t(size) - 32 < 0 || !readAt(&stream, end - int64_t(size) - 32, h, 32) || !validFooter(h, true))
            return 0;
        version = le32(h + 8);
        size = le32(h + 12);
        count = le32(h + 16);
        // The stored size leaves out the header. With end = 1000 and size = 232 the items start at
        // 768, the header at 736, and the whole block is 264 bytes long.
        total = int64_t(size) + 32;
    }
    // Checked again because the size may now come from the header instead of the footer.
    if (end - total < 0)
        return 0;
    m_start = end - total;
    m_length = total;
    int64_t pos = end - size;
    const int64_t itemsEnd = end - 32;
    std::vector<uint8_t> value;
    for (uint32_t i = 0; i < count && pos + 8 < itemsEnd; ++i) {
        uint8_t ih[8];
        if (!readAt(&stream, pos, ih, 8))
            break;
        const uint32_t valueLength = le32(ih);
        pos += 8;
        std::string key;
        char c;
        // Reads on from where readAt() left the stream, just behind the eight bytes of length and
        // flags. The terminating zero is counted in pos too.
        while (pos < itemsEnd && stream.read(&c, 1) == 1) {
            ++pos;
            if (c == 0)
                break;
            key.push_back(c);
        }
        if (pos + int64_t(valueLength) > itemsEnd)
            break;
        const int id = keyFieldId(key);
        // Unknown keys and oversized values are skipped by their length, and the walk goes on with
        // the next item.
        if (id >= 0 && valueLength > 0 && valueLength <= kMaxApeValue) {
            value.resize(valueLength);
            if (!readAt(&stream, pos, value.data(), int32_t(valueLength)))
                break;
            if (id == TagPicture) {
                // A picture value is a file name, a zero byte and then the image, so without a
                // zero byte there is no image to take. For "a.jpg" the image starts at offset 6.
                const void *nul = std::memchr(value.data(), 0, value.size());
                if (nul) {
                    const size_t at = size_t(static_cast<const uint8_t *>(nul) - value.data()) + 1;
                    if (at < value.size())
                        addBinaryTagField(TagFamilyApe, m_list.get(), TagPicture, int32_t(value.size() - at),
                                          value.data() + at);
                }
            } else {
                // Version 2000 defines its text as UTF-8; for older tags the encoding is left to
                // detection.
                addDecodedTextBytes(version == 2000 ? TagEncUtf8 : TagEncAuto, m_list.get(), TagFamilyApe, id,
                                    value.data(), value.size());
            }
        }
        pos += valueLength;
    }
    return 0;
}

int CApeTag::save()
{
    if (!m_stream)
        return -1;
    normalizeTagFieldsUpTo(m_list.get(), TagPicture);
    if (m_list->count() == 0) {
        // Returns 1 when there is neither a field to write nor an old tag to remove.
        if (m_length == 0)
            return 1;
        if (resizeFileRegion(0, m_stream, m_start, uint32_t(m_length)) != 0)
            return -1;
        m_start = m_length = 0;
        return 0;
    }
    ByteWriter items;
    for (int i = 0; i < m_list->count(); ++i) {
        const TagField &f = m_list->at(i);
        if (f.id == TagPicture) {
            const char *name = "conver.bmp";
            switch (pictureImageKind(f.data, f.length)) {
            case TagImagePng: name = "conver.png"; break;
            case TagImageJpeg: name = "conver.jpg"; break;
            case TagImageGif: name = "conver.gif"; break;
            default: break;
            }
            // The length covers the name, its zero byte and the image: 10 + 1 + 1000 = 1011 for a
            // 1000-byte picture. The flags value 2 below marks the item as binary, 0 as UTF-8
            // text.
            items.le32(uint32_t(std::strlen(name) + 1 + size_t(f.length)));
            items.le32(2);
            items.raw(kApeKeys[TagPicture], std::strlen(kApeKeys[TagPicture]) + 1);
            items.raw(name, std::strlen(name) + 1);
            items.raw(f.data, size_t(f.length));
        } else {
            const std::string utf8 = utf16ToUtf8(fieldText(f));
            items.le32(uint32_t(utf8.size()));
            items.le32(0);
            items.raw(kApeKeys[f.id], std::strlen(kApeKeys[f.id]) + 1);
            items.raw(utf8.data(), utf8.size());
        }
    }
    // Counts the items and the footer but not the header, the same rule parse() applies: 200 bytes
    // of items give 232 here and 264 in the file.
    const uint32_t tagSize = uint32_t(items.size() + 32);
    ByteWriter w;
    auto block = [&](uint32_t flags) {
        w.str("APETAGEX");
        w.le32(2000);
        w.le32(tagSize);
        w.le32(uint32_t(m_list->count()));
        w.le32(flags);
        w.zeros(8);
    };
    block(kHasHeader | kIsHeader);
    w.raw(items.bytes.data(), items.size());
    block(kHasHeader);
    int64_t at = m_start;
    uint32_t oldLength = uint32_t(m_length);
    if (m_length == 0) {
        // A new tag is inserted in front of an ID3v1 tag, which has to stay last in the file.
        at = tagEnd(m_stream, m_stream->size());
        oldLength = 0;
    }
    // The region is resized before the write, so that bytes behind the tag are moved and not
    // overwritten.
    if (resizeFileRegion(uint32_t(w.size()), m_stream, at, oldLength) != 0 || !writeAt(m_stream, at, w.bytes.data(), w.size()))
        return -1;
    m_start = at;
    m_length = int64_t(w.size());
    return 0;
}
