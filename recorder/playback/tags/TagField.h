// Common field model of the audio tag library: fields, field lists, tag handlers and the text,
// genre and picture helpers that every tag format shares.
//
// Field ids: 0 title, 1 artist, 2 album, 3 genre, 4 year, 5 track, 6 comment, 7 copyright,
// 8 lyrics, 9 picture, 10 album artist, 11 composer, 12 grouping, 13 disc.
// Tag families: 0 ID3v1, 1 ID3v2, 2 RIFF INFO, 3 ASF, 4 MP4, 5 Ogg Vorbis comment, 6 APEv2, 7 FLAC.
// Text fields hold UTF-16LE bytes; the stored length never counts the terminator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ITagStream;

enum TagFamily { TagFamilyId3v1 = 0, TagFamilyId3v2, TagFamilyRiffInfo, TagFamilyAsf, TagFamilyMp4,
                 TagFamilyOggVorbis, TagFamilyApe, TagFamilyFlac, TagFamilyCount };

enum TagFieldId { TagTitle = 0, TagArtist, TagAlbum, TagGenre, TagYear, TagTrack, TagComment, TagCopyright,
                  TagLyrics, TagPicture, TagAlbumArtist, TagComposer, TagGrouping, TagDisc };

enum TagFieldKind { TagKindText = 0, TagKindBinary = 1 };

// Text encodings of addDecodedTextField and encodeTagText.
enum TagTextEncoding { TagEncAuto = 0, TagEncAnsi = 1, TagEncUtf8 = 2, TagEncUtf16Le = 3, TagEncUtf16Be = 4 };

struct TagField
{
    int32_t family = -1;
    int32_t id = -1;
    int32_t kind = -1;
    int32_t length = 0;
    uint8_t *data = nullptr;
};

// Owns the data of its entries; each buffer is length + 3 zero-filled bytes so that text always
// ends with a 16-bit NUL.
class CTagFieldList
{
public:
    CTagFieldList();
    ~CTagFieldList();
    CTagFieldList(const CTagFieldList &) = delete;
    CTagFieldList &operator=(const CTagFieldList &) = delete;

    int count() const { return m_count; }
    const TagField &at(int index) const { return m_entries[size_t(index)]; }

private:
    friend int addTagField(CTagFieldList *, int32_t, int32_t, int32_t, int32_t, const void *);
    friend int replaceTagField(CTagFieldList *, int, int32_t, int32_t, int32_t, int32_t, const void *);
    friend int removeTagField(CTagFieldList *, int);
    friend int clearTagFields(CTagFieldList *);
    std::vector<TagField> m_entries; // capacity kept by hand: starts at 20, doubles when full
    int m_count = 0;
};

class ITagHandler
{
public:
    virtual ~ITagHandler() = default;
    // Parses the tag again from the stream; 0 or more on success, negative on failure.
    virtual int reload() = 0;
    // 0 written, 1 nothing to write or remove, -1 failure.
    virtual int save() = 0;
    virtual CTagFieldList *fields() = 0;
};

int addTagField(CTagFieldList *list, int32_t family, int32_t id, int32_t kind, int32_t length, const void *data);
int replaceTagField(CTagFieldList *list, int index, int32_t family, int32_t id, int32_t kind, int32_t length,
                    const void *data);
int removeTagField(CTagFieldList *list, int index);
int clearTagFields(CTagFieldList *list);
int copyTagField(const CTagFieldList *list, int index, TagField *out);

int addDecodedTextField(int encoding, CTagFieldList *list, int32_t family, int32_t id, const char *bytes);
// Same, for a text of a known byte length that need not be NUL-terminated.
int addDecodedTextBytes(int encoding, CTagFieldList *list, int32_t family, int32_t id, const uint8_t *bytes,
                        size_t length);
int addBinaryTagField(int32_t family, CTagFieldList *list, int32_t id, int32_t length, const void *data);
int addNumberField(CTagFieldList *list, int32_t family, int number);
int addNumberPairField(int number, CTagFieldList *list, int total);
int addGenreByIndex(int index, CTagFieldList *list, int32_t family);
int genreIndexOfName(const char16_t *text);
const char *genreName(int index);
std::u16string expandGenreText(const std::u16string &text);

// 1 ANSI (Windows-1252 here), 2 UTF-8, 3 UTF-16LE, 4 UTF-16BE; the bytes without terminator.
std::string encodeTagText(const std::u16string &text, int encoding);
const char *id3LanguageCode();

// Deletes entries a writer cannot store (ids outside keep, empty values, pictures without a known
// image signature, later duplicates of an id); what is left is what gets written.
void normalizeTagFields(CTagFieldList *list, const bool keep[14]);
inline void normalizeTagFieldsUpTo(CTagFieldList *list, int lastId, bool withDisc = false)
{
    bool keep[14] = {};
    for (int i = 0; i <= lastId && i < 14; ++i)
        keep[i] = true;
    if (withDisc)
        keep[13] = true;
    normalizeTagFields(list, keep);
}

// MIME type of a picture from its first bytes, or null when the signature is unknown.
const char *pictureMimeType(const uint8_t *data, int32_t length);
enum TagImageKind { TagImageNone = 0, TagImagePng, TagImageJpeg, TagImageGif, TagImageBmp };
int pictureImageKind(const uint8_t *data, int32_t length);

// Text helpers. UTF-16 texts of fields are read with fieldText.
std::u16string fieldText(const TagField &field);
std::u16string utf8ToUtf16(const uint8_t *data, size_t length);
std::string utf16ToUtf8(const std::u16string &text);
std::u16string ansiToUtf16(const uint8_t *data, size_t length);
std::u16string utf16BytesToText(const uint8_t *data, size_t length, bool bigEndian);
std::string textToUtf16LeBytes(const std::u16string &text);

namespace tagtext {
// True when the NUL-terminated text is well-formed UTF-8 (utf8text::isValidUtf8 over its bytes).
bool isUtf8Text(const char *text);
} // namespace tagtext

// Reads exactly count bytes at an absolute position; false on a failed seek or a short read.
bool readAt(ITagStream *stream, int64_t position, void *buffer, int32_t count);
bool writeAt(ITagStream *stream, int64_t position, const void *buffer, size_t count);
// Size of the ID3v2 tags at position 0 (headers, frames, padding and footers of back-to-back tags),
// 0 when there is none.
int64_t id3v2TagSize(ITagStream *stream);
