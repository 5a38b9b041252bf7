/*
 * Reads tags from the objects of an ASF header into the shared field list and writes the list back
 * by rebuilding that header. parse() walks the content description, the extended content and the
 * metadata library inside the header extension, passing named values to readDescriptor(). save()
 * copies the unrelated objects from the old header, appends new metadata objects, corrects the
 * sizes and counts, and then reloads. It relies on the header size found by parse().
 */
#include "recorder/playback/tags/AsfTag.h"

#include "recorder/playback/tags/Id3Tag.h"
#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tagbytes;

namespace {

struct Guid
{
    uint8_t b[16];
};

// GUIDs in their usual mixed-endian byte order.
Guid guid(const char *text)
{
    // Setting bit 0x20 lowers a letter, so 'A' and 'a' both give 10.
    auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    uint8_t v[16];
    int n = 0;
    for (const char *p = text; *p && n < 16; ++p) {
        if (*p == '-')
            continue;
        // Takes two digits per byte, so a dash may stand only between whole bytes.
        v[n++] = uint8_t(hex(p[0]) << 4 | hex(p[1]));
        ++p;
    }
    Guid g;
    // The first three groups are stored little-endian and the rest as written: 75B22630-668E-11CF
    // becomes 30 26 B2 75 8E 66 CF 11.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        g.b[i] = v[order[i]];
    return g;
}

const Guid kHeader = guid("75B22630-668E-11CF-A6D9-00AA0062CE6C");
const Guid kContentDescription = guid("75B22633-668E-11CF-A6D9-00AA0062CE6C");
const Guid kExtendedContent = guid("D2D0A440-E307-11D2-97F0-00A0C95EA850");
const Guid kHeaderExtension = guid("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
const Guid kMetadataLibrary = guid("44231C94-9498-49D1-A141-1D134E457054");
const Guid kFileProperties = guid("8CABDCA1-A947-11CF-8EE4-00C00C205365");
const Guid kExtensionReserved = guid("ABD3D211-A9BA-11CF-8EE6-00C00C205365");

bool is(const uint8_t *p, const Guid &g)
{
    return std::memcmp(p, g.b, 16) == 0;
}

constexpr uint32_t kMaxAsfValue = 0x800000;

struct DescriptorName
{
    const char *name;
    int id;
};
// Several names may lead to one field when reading; descriptorName() picks the single name used
// for writing. The id 255 is no field but marks a value that holds a whole ID3v2 tag.
const DescriptorName kDescriptorNames[] = {{"WM/AlbumTitle", TagAlbum}, {"WM/Genre", TagGenre}, {"WM/GenreID", TagGenre},
                                 {"WM/Year", TagYear}, {"WM/TrackNumber", TagTrack}, {"WM/Track", TagTrack},
                                 {"WM/ProviderCopyright", TagCopyright}, {"WM/Lyrics", TagLyrics},
                                 {"WM/Picture", TagPicture}, {"ID3", 255}};

std::string lowerAscii(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s) {
        // Stored names usually carry their terminating zero, which would otherwise spoil the
        // comparison.
        if (c == 0)
            break;
        // Characters outside ASCII become '?', which occurs in none of the known names, so such a
        // name cannot match by accident.
        out.push_back(c < 0x80 ? char(c >= 'A' && c <= 'Z' ? c + 32 : c) : '?');
    }
    return out;
}

int descriptorFieldId(const std::u16string &name)
{
    const std::string lower = lowerAscii(name);
    for (const DescriptorName &d : kDescriptorNames) {
        std::string n = d.name;
        for (char &c : n)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (n == lower)
            return d.id;
    }
    return -1;
}

const char *descriptorName(int id)
{
    switch (id) {
    case TagAlbum: return "WM/AlbumTitle";
    case TagGenre: return "WM/Genre";
    case TagYear: return "WM/Year";
    case TagTrack: return "WM/TrackNumber";
    case TagLyrics: return "WM/Lyrics";
    case TagPicture: return "WM/Picture";
    default: return nullptr;
    }
}

void putUtf16Name(ByteWriter &w, const char *name)
{
    for (const char *p = name; *p; ++p)
        w.le16(uint8_t(*p));
    w.le16(0);
}

// Picture value: type, data length, MIME type and empty description (UTF-16 with NUL), image.
void putPictureValue(ByteWriter &w, const TagField &f)
{
    // Picture type 3 is the front cover.
    w.u8(3);
    w.le32(uint32_t(f.length));
    putUtf16Name(w, pictureMimeType(f.data, f.length));
    w.le16(0);
    w.raw(f.data, size_t(f.length));
}

uint32_t textValueLength(const TagField &f)
{
    // Drops an odd last byte, then adds two for the terminator: 9 bytes give 10. The limit is the
    // largest even number that a 16-bit length can hold, so longer text is cut.
    const uint32_t l = (uint32_t(f.length) & ~1u) + 2;
    return l > 65534 ? 65534 : l;
}

void putTextValue(ByteWriter &w, const TagField &f, uint32_t length)
{
    // Needs the length from textValueLength(), which is at least 2; the subtraction leaves room
    // for the terminator within it.
    w.raw(f.data, length - 2);
    w.le16(0);
}

} // namespace

CAsfTag::CAsfTag(ITagStream *stream) : CTagHandlerBase(stream)
{
    m_parseResult = parse();
}

int CAsfTag::reload()
{
    // parse() appends fields and adds to m_metadataSize, so a second run without this would count
    // everything twice.
    clearTagFields(m_list.get());
    m_headerSize = m_metadataSize = 0;
    m_objectCount = 0;
    return m_parseResult = parse();
}

void CAsfTag::readDescriptor(ITagStream *stream, const std::u16string &name, int valueType, int64_t position,
                             uint32_t valueLength)
{
    const int id = descriptorFieldId(name);
    if (id < 0 || valueLength < 1 || valueLength > kMaxAsfValue)
        return;
    if (id == 255) {
        // The embedded tag is parsed in place through a window that starts at the value, into a
        // list of its own, and its fields are then added as ASF ones.
        CTagStreamWindow window(stream, position);
        int64_t ignored = 0;
        CTagFieldList embedded;
        CID3v2Tag::parseInto(&window, &embedded, TagFamilyAsf, &ignored);
        for (int i = 0; i < embedded.count(); ++i) {
            const TagField &f = embedded.at(i);
            addTagField(m_list.get(), TagFamilyAsf, f.id, f.kind, f.length, f.data);
        }
        return;
    }
    std::vector<uint8_t> v(valueLength);
    if (!readAt(stream, position, v.data(), int32_t(valueLength)))
        return;
    const bool wmTrack = lowerAscii(name) == "wm/track";
    auto number = [&]() {
        uint32_t n = 0;
        // Little-endian, with missing high bytes taken as 0, so two-byte and four-byte values both
        // work: 05 00 gives 5.
        for (size_t i = 0; i < 4 && i < v.size(); ++i)
            n |= uint32_t(v[i]) << (8 * i);
        return n;
    };
    if (id == TagTrack) {
        if (valueType != 0) {
            // WM/Track counts from 0 and WM/TrackNumber from 1, so a stored WM/Track of 4 becomes
            // track 5. The text form below gets the same correction.
            addNumberField(m_list.get(), TagFamilyAsf, int(number() + (wmTrack ? 1 : 0)));
        } else if (wmTrack) {
            const std::string text = utf16ToUtf8(utf16BytesToText(v.data(), v.size() & ~size_t(1), false));
            addNumberField(m_list.get(), TagFamilyAsf, std::atoi(text.c_str()) + 1);
        } else {
            addDecodedTextBytes(TagEncUtf16Le, m_list.get(), TagFamilyAsf, id, v.data(), v.size());
        }
        return;
    }
    // A numeric genre is an index into a genre list; a text genre falls through to the plain text
    // case at the end.
    if (id == TagGenre && valueType != 0) {
        addGenreByIndex(int(number()), m_list.get(), TagFamilyAsf);
        return;
    }
    if (id == TagPicture) {
        if (v.size() < 5)
            return;
        const uint32_t dataLength = le32(&v[1]);
        // Skips the type byte and the four length bytes, then two zero-terminated UTF-16 strings,
        // the MIME type and the description. For "image/png" with an empty description pos goes
        // from 5 to 25 to 27, where the image begins.
        size_t pos = 5;
        for (int s = 0; s < 2; ++s) {
            while (pos + 1 < v.size() && (v[pos] | v[pos + 1]))
                pos += 2;
            pos += 2;
        }
        // Also reached when a string has no terminator, since the scan then runs to the end of the
        // value.
        if (pos >= v.size())
            return;
        // The declared length is not relied on beyond the bytes that are really there.
        const size_t length = std::min<size_t>(dataLength, v.size() - pos);
        addBinaryTagField(TagFamilyAsf, m_list.get(), TagPicture, int32_t(length), v.data() + pos);
        return;
    }
    addDecodedTextBytes(TagEncUtf16Le, m_list.get(), TagFamilyAsf, id, v.data(), v.size());
}

int CAsfTag::parse()
{
    if (!m_stream)
        return -1;
    CTagReadBuffer stream(m_stream);
    uint8_t h[30];
    // Unlike a missing APE tag this is an error, because the tags live inside the mandatory header
    // and cannot be added without it.
    if (!readAt(&stream, 0, h, 30) || !is(h, kHeader))
        return -1;
    const uint64_t size = le64(h + 16);
    const uint32_t count = le32(h + 24);
    // The size covers the 30 fixed bytes as well. The last limit keeps it within a signed 32-bit
    // number, as save() reads the whole header with one such length.
    if (size < 30 || count == 0 || int64_t(size) > stream.size() || size > 0x7FFFFFFF)
        return -1;
    m_headerSize = int64_t(size);
    m_objectCount = count;
    const int64_t end = m_headerSize;
    int64_t pos = 30;
    for (uint32_t i = 0; i < count && pos + 24 <= end; ++i) {
        uint8_t o[24];
        if (!readAt(&stream, pos, o, 24))
            break;
        const uint64_t objectSize = le64(o + 16);
        // An object's size includes its own 24-byte head. A smaller one would stall the walk and a
        // larger one would leave the header, so the walk ends and keeps the fields found so far.
        if (objectSize < 24 || objectSize > uint64_t(end - pos))
            break;
        const int64_t objectEnd = pos + int64_t(objectSize);
        // This total tells save() that old metadata exists, even when the field list is empty.
        if (is(o, kContentDescription) || is(o, kExtendedContent) || is(o, kMetadataLibrary))
            m_metadataSize += int64_t(objectSize);
        if (is(o, kContentDescription) && objectSize >= 34) {
            uint8_t l[10];
            if (!readAt(&stream, pos + 24, l, 10))
                break;
            const int ids[4] = {TagTitle, TagArtist, TagCopyright, TagComment};
            // The head is followed by five 16-bit lengths, 24 + 10 = 34 bytes, and then by the
            // five texts in the same order.
            int64_t at = pos + 34;
            for (int k = 0; k < 5; ++k) {
                const uint32_t length = le16(l + 2 * k);
                if (at + length > objectEnd)
                    break;
                // The fifth text, the rating, has no field and is only stepped over.
                if (k < 4 && length > 0) {
                    std::vector<uint8_t> text(length);
                    if (readAt(&stream, at, text.data(), int32_t(length)))
                        addDecodedTextBytes(TagEncUtf16Le, m_list.get(), TagFamilyAsf, ids[k], text.data(), text.size());
                }
                at += length;
            }
        } else if (is(o, kExtendedContent) && objectSize >= 26) {
            uint8_t c[2];
            if (!readAt(&stream, pos + 24, c, 2))
                break;
            int64_t at = pos + 26;
            // Each descriptor is a name length, the name, a type, a value length and the value. A
            // break in this loop gives up only the rest of this object; the outer walk goes on at
            // objectEnd.
            for (uint32_t d = 0, n = le16(c); d < n && at + 2 <= objectEnd; ++d) {
                uint8_t b[4];
                if (!readAt(&stream, at, b, 2))
                    break;
                const uint32_t nameLength = le16(b);
                if (at + 2 + nameLength + 4 > objectEnd)
                    break;
                std::vector<uint8_t> name(nameLength);
                if (nameLength && !readAt(&stream, at + 2, name.data(), int32_t(nameLength)))
                    break;
                if (!readAt(&stream, at + 2 + nameLength, b, 4))
                    break;
                const int type = le16(b);
                const uint32_t valueLength = le16(b + 2);
                // With at = 100 and a 26-byte name the value starts at 132.
                const int64_t valueAt = at + 2 + nameLength + 4;
                if (valueAt + valueLength > objectEnd)
                    break;
                readDescriptor(&stream, utf16BytesToText(name.data(), name.size(), false), type, valueAt, valueLength);
                at = valueAt + valueLength;
            }
        } else if (is(o, kHeaderExtension) && objectSize >= 46) {
            uint8_t d[4];
            if (!readAt(&stream, pos + 42, d, 4))
                break;
            // The extension's fixed part is 46 bytes: the head, a 16-byte GUID, two more bytes and
            // the data size at offset 42. That size is limited to what the object can hold.
            const int64_t dataEnd = pos + 46 + std::min<int64_t>(le32(d), int64_t(objectSize) - 46);
            for (int64_t sub = pos + 46; sub + 24 <= dataEnd;) {
                uint8_t so[26];
                if (!readAt(&stream, sub, so, 24))
                    break;
                const uint64_t subSize = le64(so + 16);
                if (subSize < 24 || subSize > uint64_t(dataEnd - sub))
                    break;
                if (is(so, kMetadataLibrary) && subSize >= 26) {
                    m_metadataSize += int64_t(subSize);
                    const int64_t subEnd = sub + int64_t(subSize);
                    // Reuses the buffer for the record count, which is possible because the GUID
                    // and size have been evaluated by now.
                    if (!readAt(&stream, sub + 24, so, 2))
                        break;
                    int64_t at = sub + 26;
                    for (uint32_t r = 0, n = le16(so); r < n && at + 12 <= subEnd; ++r) {
                        uint8_t rh[12];
                        if (!readAt(&stream, at, rh, 12))
                            break;
                        const uint32_t nameLength = le16(rh + 4);
                        const int type = le16(rh + 6);
                        // Lengths are 32-bit here, against 16-bit in the extended content, so
                        // large pictures are found in this object.
                        const uint32_t dataLength = le32(rh + 8);
                        if (at + 12 + int64_t(nameLength) + int64_t(dataLength) > subEnd)
                            break;
                        std::vector<uint8_t> name(nameLength);
                        if (nameLength && !readAt(&stream, at + 12, name.data(), int32_t(nameLength)))
                            break;
                        readDescriptor(&stream, utf16BytesToText(name.data(), name.size(), false), type,
                                       at + 12 + nameLength, dataLength);
                        at += 12 + int64_t(nameLength) + int64_t(dataLength);
                    }
                }
                sub += int64_t(subSize);
            }
        }
        pos = objectEnd;
    }
    return 0;
}

int CAsfTag::save()
{
    if (!m_stream)
        return -1;
    normalizeTagFieldsUpTo(m_list.get(), TagPicture);
    // An empty list with old metadata present still goes on, as the old objects then have to be
    // removed.
    if (m_list->count() == 0 && m_metadataSize == 0)
        return 1;
    // The whole old header is kept in memory, since the objects to preserve are copied out of it
    // while the new one is built.
    std::vector<uint8_t> old(static_cast<size_t>(m_headerSize));
    if (m_stream->seek(0) != 0 || m_stream->read(old.data(), int32_t(old.size())) != int32_t(old.size()))
        return -1;
    ByteWriter w;
    // Carries over the old size and object count for now; both are replaced once the new header is
    // complete.
    w.raw(old.data(), 30);
    uint32_t objects = 0;
    int64_t filePropertiesAt = -1;
    int64_t extensionAt = -1;
    uint64_t extensionSize = 0;
    for (int64_t pos = 30; pos + 24 <= m_headerSize;) {
        const uint8_t *o = &old[size_t(pos)];
        const uint64_t size = le64(o + 16);
        if (size < 24 || size > uint64_t(m_headerSize - pos))
            break;
        // The extension is held back and rebuilt further down, because its metadata library may
        // change.
        if (is(o, kHeaderExtension) && size >= 46) {
            extensionAt = pos;
            extensionSize = size;
        } else if (!is(o, kContentDescription) && !is(o, kExtendedContent)) {
            if (is(o, kFileProperties) && size >= 48)
                filePropertiesAt = int64_t(w.size());
            w.raw(o, size_t(size));
            ++objects;
        }
        pos += int64_t(size);
    }

    // The first field of each kind wins. The pointers refer into m_list, so the list must not
    // change until the texts are written.
    const TagField *cd[4] = {};
    const int cdIds[4] = {TagTitle, TagArtist, TagCopyright, TagComment};
    for (int i = 0; i < m_list->count(); ++i)
        for (int k = 0; k < 4; ++k)
            if (!cd[k] && m_list->at(i).id == cdIds[k])
                cd[k] = &m_list->at(i);
    if (cd[0] || cd[1] || cd[2] || cd[3]) {
        const size_t start = w.size();
        w.raw(kContentDescription.b, 16);
        // Holds the place of the object size, which is filled in when the texts are complete.
        w.le64(0);
        uint32_t lengths[4];
        for (int k = 0; k < 4; ++k) {
            lengths[k] = cd[k] ? textValueLength(*cd[k]) : 0;
            w.le16(lengths[k]);
        }
        // The rating is written as empty.
        w.le16(0);
        for (int k = 0; k < 4; ++k)
            if (cd[k])
                putTextValue(w, *cd[k], lengths[k]);
        putLe64(w.at(start + 16), w.size() - start);
        ++objects;
    }

    const TagField *largePicture = nullptr;
    {
        ByteWriter d;
        uint32_t count = 0;
        for (int i = 0; i < m_list->count(); ++i) {
            const TagField &f = m_list->at(i);
            const char *name = descriptorName(f.id);
            if (!name)
                continue;
            if (f.id == TagPicture) {
                const uint32_t mimeBytes = uint32_t(std::strlen(pictureMimeType(f.data, f.length)) + 1) * 2;
                // The 7 extra bytes are the picture type, the data length and the empty
                // description, 1 + 4 + 2; mimeBytes includes its terminator. With a ten-character
                // MIME type that makes 29, so images of up to 65506 bytes fit the 16-bit length.
                const uint64_t valueLength = uint64_t(mimeBytes) + uint64_t(f.length) + 7;
                if (valueLength > 65535) {
                    // Too long for this object, so it is written to the metadata library below and
                    // not counted here.
                    largePicture = &f;
                    continue;
                }
                d.le16(uint32_t(std::strlen(name) + 1) * 2);
                putUtf16Name(d, name);
                // Type 1 is a byte array; the text values use type 0, Unicode.
                d.le16(1);
                d.le16(uint32_t(valueLength));
                putPictureValue(d, f);
            } else {
                const uint32_t length = textValueLength(f);
                d.le16(uint32_t(std::strlen(name) + 1) * 2);
                putUtf16Name(d, name);
                d.le16(0);
                d.le16(length);
                putTextValue(d, f, length);
            }
            ++count;
        }
        if (count > 0) {
            w.raw(kExtendedContent.b, 16);
            // The 26 bytes are the object head and the descriptor count.
            w.le64(26 + d.size());
            w.le16(count);
            w.raw(d.bytes.data(), d.size());
            ++objects;
        }
    }

    {
        ByteWriter subs;
        if (extensionAt >= 0) {
            for (int64_t pos = extensionAt + 46; pos + 24 <= extensionAt + int64_t(extensionSize);) {
                const uint8_t *o = &old[size_t(pos)];
                const uint64_t size = le64(o + 16);
                if (size < 24 || size > uint64_t(extensionAt + int64_t(extensionSize) - pos))
                    break;
                // Other sub-objects are kept byte for byte. The old library is left out, or a
                // picture that was replaced or deleted would return on the next read.
                if (!is(o, kMetadataLibrary))
                    subs.raw(o, size_t(size));
                pos += int64_t(size);
            }
        }
        if (largePicture) {
            const TagField &f = *largePicture;
            const uint32_t mimeBytes = uint32_t(std::strlen(pictureMimeType(f.data, f.length))) * 2;
            ByteWriter record;
            record.le16(0);
            record.le16(0);
            // The name "WM/Picture" has 10 characters plus a terminator, 11 x 2 = 22 bytes.
            record.le16(22);
            record.le16(1);
            // Here mimeBytes leaves out the terminator, so 9 stands for the 7 bytes described
            // above plus these 2. Both sums have to match what putPictureValue() writes.
            record.le32(mimeBytes + uint32_t(f.length) + 9);
            putUtf16Name(record, "WM/Picture");
            putPictureValue(record, f);
            subs.raw(kMetadataLibrary.b, 16);
            subs.le64(26 + record.size());
            subs.le16(1);
            subs.raw(record.bytes.data(), record.size());
        }
        // With nothing left to hold, no extension object is written, even if the old header had
        // one.
        if (subs.size() > 0) {
            if (extensionAt >= 0) {
                w.raw(&old[size_t(extensionAt)], 16);
                w.le64(46 + subs.size());
                // Keeps the 18 fixed bytes between the object size and the data size from the old
                // extension; a new one gets the standard values.
                w.raw(&old[size_t(extensionAt) + 24], 18);
            } else {
                w.raw(kHeaderExtension.b, 16);
                w.le64(46 + subs.size());
                w.raw(kExtensionReserved.b, 16);
                w.le16(6);
            }
            w.le32(uint32_t(subs.size()));
            w.raw(subs.bytes.data(), subs.size());
            ++objects;
        }
    }

    // The same limit as in parse(), so that a header written here can be read again.
    if (w.size() > 0x7FFFFFFF)
        return -1;
    putLe64(w.at(16), w.size());
    putLe32(w.at(24), objects);
    // The file grows or shrinks by the change of the header, and the stored file size must follow.
    // A header going from 5000 to 5600 bytes turns 1000000 into 1000600.
    const int64_t delta = int64_t(w.size()) - m_headerSize;
    if (filePropertiesAt >= 0)
        putLe64(w.at(size_t(filePropertiesAt) + 40), uint64_t(int64_t(le64(w.at(size_t(filePropertiesAt) + 40))) + delta));
    // Resizing comes first, so the media data behind the header is moved before the longer header
    // is written over its old place.
    if (resizeFileRegion(uint32_t(w.size()), m_stream, 0, uint32_t(m_headerSize)) != 0
        || !writeAt(m_stream, 0, w.bytes.data(), w.size()))
        return -1;
    m_headerSize = int64_t(w.size());
    m_objectCount = objects;
    // Reading back renews the list and m_metadataSize from what is now in the file, and shows
    // whether the new header can be parsed.
    return reload() < 0 ? -1 : 0;
}
