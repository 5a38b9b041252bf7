/*
 * Turns tag values of differing encodings into one stored form and keeps them in lists that own
 * their memory. The decoding helpers convert incoming bytes to UTF-16LE and hand them to
 * addTagField, where makeEntry trims the text, expands genre references and allocates the buffer.
 * Going the other way, fieldText and encodeTagText turn a stored entry back into bytes of a chosen
 * encoding, and normalizeTagFields prunes a list to what a writer can store. The genre table is
 * shared by number lookup, name lookup and text expansion. Stream helpers at the end do positioned
 * reads and writes and measure leading ID3v2 tags.
 */
#include "recorder/playback/tags/TagField.h"

#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"
#include "widgets/Utf8Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The position in this table is the ID3v1 genre number, so entries must keep their order. The size
// also appears as a literal 148, or as 147 for the last index, in the functions below; change them
// together.
const char *const kGenres[148] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native US", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhytmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "Acapella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
    "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap",
    "Heavy Metal", "Black Metal", "Crossover", "Contemporary C", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "SynthPop"};

// ISO 639-1 two-letter codes and their ISO 639-2 bibliographic three-letter codes.
const char *const kLanguages[][2] = {
    {"aa", "aar"}, {"ab", "abk"}, {"ae", "ave"}, {"af", "afr"}, {"ak", "aka"}, {"am", "amh"}, {"an", "arg"},
    {"ar", "ara"}, {"as", "asm"}, {"av", "ava"}, {"ay", "aym"}, {"az", "aze"}, {"ba", "bak"}, {"be", "bel"},
    {"bg", "bul"}, {"bh", "bih"}, {"bi", "bis"}, {"bm", "bam"}, {"bn", "ben"}, {"bo", "tib"}, {"br", "bre"},
    {"bs", "bos"}, {"ca", "cat"}, {"ce", "che"}, {"ch", "cha"}, {"co", "cos"}, {"cr", "cre"}, {"cs", "cze"},
    {"cu", "chu"}, {"cv", "chv"}, {"cy", "wel"}, {"da", "dan"}, {"de", "ger"}, {"dv", "div"}, {"dz", "dzo"},
    {"ee", "ewe"}, {"el", "gre"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"}, {"eu", "baq"},
    {"fa", "per"}, {"ff", "ful"}, {"fi", "fin"}, {"fj", "fij"}, {"fo", "fao"}, {"fr", "fre"}, {"fy", "fry"},
    {"ga", "gle"}, {"gd", "gla"}, {"gl", "glg"}, {"gn", "grn"}, {"gu", "guj"}, {"gv", "glv"}, {"ha", "hau"},
    {"he", "heb"}, {"hi", "hin"}, {"ho", "hmo"}, {"hr", "hrv"}, {"ht", "hat"}, {"hu", "hun"}, {"hy", "arm"},
    {"hz", "her"}, {"ia", "ina"}, {"id", "ind"}, {"ie", "ile"}, {"ig", "ibo"}, {"ii", "iii"}, {"ik", "ipk"},
    {"io", "ido"}, {"is", "ice"}, {"it", "ita"}, {"iu", "iku"}, {"ja", "jpn"}, {"jv", "jav"}, {"ka", "geo"},
    {"kg", "kon"}, {"ki", "kik"}, {"kj", "kua"}, {"kk", "kaz"}, {"kl", "kal"}, {"km", "khm"}, {"kn", "kan"},
    {"ko", "kor"}, {"kr", "kau"}, {"ks", "kas"}, {"ku", "kur"}, {"kv", "kom"}, {"kw", "cor"}, {"ky", "kir"},
    {"la", "lat"}, {"lb", "ltz"}, {"lg", "lug"}, {"li", "lim"}, {"ln", "lin"}, {"lo", "lao"}, {"lt", "lit"},
    {"lu", "lub"}, {"lv", "lav"}, {"mg", "mlg"}, {"mh", "mah"}, {"mi", "mao"}, {"mk", "mac"}, {"ml", "mal"},
    {"mn", "mon"}, {"mr", "mar"}, {"ms", "may"}, {"mt", "mlt"}, {"my", "bur"}, {"na", "nau"}, {"nb", "nob"},
    {"nd", "nde"}, {"ne", "nep"}, {"ng", "ndo"}, {"nl", "dut"}, {"nn", "nno"}, {"no", "nor"}, {"nr", "nbl"},
    {"nv", "nav"}, {"ny", "nya"}, {"oc", "oci"}, {"od", "osd"}, {"oj", "oji"}, {"om", "orm"}, {"or", "ori"},
    {"os", "oss"}, {"pa", "pan"}, {"pi", "pli"}, {"pl", "pol"}, {"ps", "pus"}, {"pt", "por"}, {"qu", "que"},
    {"rm", "roh"}, {"rn", "run"}, {"ro", "rum"}, {"ru", "rus"}, {"rw", "kin"}, {"sa", "san"}, {"sc", "srd"},
    {"sd", "snd"}, {"se", "sme"}, {"sg", "sag"}, {"si", "sin"}, {"sk", "slo"}, {"sl", "slv"}, {"sm", "smo"},
    {"sn", "sna"}, {"so", "som"}, {"sq", "alb"}, {"sr", "srp"}, {"ss", "ssw"}, {"st", "sot"}, {"su", "sun"},
    {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"}, {"tg", "tgk"}, {"th", "tha"}, {"ti", "tir"},
    {"tk", "tuk"}, {"tl", "tgl"}, {"tn", "tsn"}, {"to", "ton"}, {"tr", "tur"}, {"ts", "tso"}, {"tt", "tat"},
    {"tw", "twi"}, {"ty", "tah"}, {"ug", "uig"}, {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"}, {"ve", "ven"},
    {"vi", "vie"}, {"vo", "vol"}, {"wa", "wln"}, {"wo", "wol"}, {"xh", "xho"}, {"yi", "yid"}, {"yo", "yor"},
    {"za", "zha"}, {"zh", "chi"}, {"zu", "zul"}, {"", "qaa"}};

// Windows-1252 code points of bytes 0x80..0x9F (0 where the code page leaves the byte undefined).
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
    0x0178};

// Must stay above zero, because addTagField grows the list by doubling its capacity.
constexpr int kInitialCapacity = 20;

// Folds A to Z only. Accented letters stay as they are, so they match only in the same case.
char16_t asciiLower(char16_t c)
{
    return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
}

// The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended into a wrong
// 16-bit unit.
std::u16string asciiText(const char *s)
{
    std::u16string out;
    for (; *s; ++s)
        out.push_back(char16_t(static_cast<unsigned char>(*s)));
    return out;
}

} // namespace

// ---- field list

CTagFieldList::CTagFieldList()
{
    m_entries.reserve(kInitialCapacity);
}

CTagFieldList::~CTagFieldList()
{
    // The entries hold raw pointers, which the vector would drop without freeing.
    clearTagFields(this);
}

namespace {

// Builds an entry with its own copy of the data and writes to entry only on success. The buffer
// then belongs to whoever stores the entry. Empty or null data is refused, so a list never gains
// an entry without a value.
bool makeEntry(TagField *entry, int32_t family, int32_t id, int32_t kind, int32_t length, const void *data)
{
    if (length <= 0 || !data)
        return false;
    std::u16string expanded;
    if (kind == TagKindText) {
        const auto *bytes = static_cast<const uint8_t *>(data);
        int32_t units = 0;
        // Cuts the text at the first 16-bit NUL. Testing both bytes together matters, since the
        // letter A is 41 00 and its zero byte must not end the text. An odd last byte is ignored.
        while (units * 2 + 1 < length && (bytes[units * 2] | bytes[units * 2 + 1]))
            ++units;
        length = units * 2;
        // Genres are expanded here, so both adding and replacing store readable names: "(17)" is
        // kept as "Rock". The expanded text has a new length and needs its own buffer.
        if (id == TagGenre) {
            expanded = expandGenreText(utf16BytesToText(bytes, size_t(length), false));
            const std::string le = textToUtf16LeBytes(expanded);
            length = int32_t(le.size());
            if (length == 0)
                return false;
            auto *buffer = static_cast<uint8_t *>(std::calloc(size_t(length) + 3, 1));
            if (!buffer)
                return false;
            std::memcpy(buffer, le.data(), size_t(length));
            *entry = TagField{family, id, kind, length, buffer};
            return true;
        }
        if (length == 0)
            return false;
    }
    // The three spare zero bytes leave an aligned 16-bit NUL behind the data even when a binary
    // value has an odd length.
    auto *buffer = static_cast<uint8_t *>(std::calloc(size_t(length) + 3, 1));
    if (!buffer)
        return false;
    std::memcpy(buffer, data, size_t(length));
    *entry = TagField{family, id, kind, length, buffer};
    return true;
}

} // namespace

// Copies the data, so the caller keeps ownership of what it passed. Returns -1 for a null list, an
// empty value or a failed allocation, and the list is then unchanged.
int addTagField(CTagFieldList *list, int32_t family, int32_t id, int32_t kind, int32_t length, const void *data)
{
    if (!list)
        return -1;
    TagField entry;
    if (!makeEntry(&entry, family, id, kind, length, data))
        return -1;
    if (list->m_entries.size() == list->m_entries.capacity())
        list->m_entries.reserve(list->m_entries.capacity() * 2);
    list->m_entries.push_back(entry);
    // m_count mirrors the vector size and is what the index checks use; each function that changes
    // the number of entries must update it.
    list->m_count = int(list->m_entries.size());
    return 0;
}

int replaceTagField(CTagFieldList *list, int index, int32_t family, int32_t id, int32_t kind, int32_t length,
                    const void *data)
{
    if (!list || index < 0 || index >= list->m_count)
        return -1;
    TagField entry;
    // The new entry is built before the old buffer is freed. A failure therefore leaves the old
    // value in place, and data may even point into the entry being replaced.
    if (!makeEntry(&entry, family, id, kind, length, data))
        return -1;
    std::free(list->m_entries[size_t(index)].data);
    list->m_entries[size_t(index)] = entry;
    return 0;
}

int removeTagField(CTagFieldList *list, int index)
{
    if (!list || index < 0 || index >= list->m_count)
        return -1;
    // The buffer has to go before erase drops the only pointer to it. Entries behind index move
    // down by one, so a loop that removes must look at the same index again.
    std::free(list->m_entries[size_t(index)].data);
    list->m_entries.erase(list->m_entries.begin() + index);
    list->m_count = int(list->m_entries.size());
    return 0;
}

int clearTagFields(CTagFieldList *list)
{
    if (!list)
        return -1;
    for (TagField &f : list->m_entries)
        std::free(f.data);
    // The entries go but the vector's capacity stays, so the list can be refilled without growing
    // again.
    list->m_entries.clear();
    list->m_count = 0;
    return 0;
}

// Copies the entry but not its buffer: out->data still belongs to the list and dies when that
// entry is removed, replaced or cleared. The caller must not free it. A bad index resets out to an
// empty field, so no stale pointer is left.
int copyTagField(const CTagFieldList *list, int index, TagField *out)
{
    if (!out)
        return -1;
    if (!list || index < 0 || index >= list->count()) {
        *out = TagField();
        return -1;
    }
    *out = list->at(index);
    return 0;
}

// ---- text

namespace tagtext {

bool isUtf8Text(const char *text)
{
    return text && utf8text::isValidUtf8(reinterpret_cast<const uint8_t *>(text), std::strlen(text));
}


} // namespace tagtext

// Decodes leniently: a byte that starts no complete sequence becomes U+FFFD and decoding resumes
// at the very next byte, so one bad byte does not swallow the valid text after it.
std::u16string utf8ToUtf16(const uint8_t *p, size_t length)
{
    std::u16string out;
    // One unit per byte is an upper bound: even a four-byte sequence yields only two units.
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        const uint8_t c = p[i];
        uint32_t cp = 0xFFFD;
        size_t used = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            // Continuation bytes (0x80 to 0xBF) cannot start a character and get -1, which leaves
            // the replacement character and a step of one byte.
            int follow = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
            if (follow > 0) {
                // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one,
                // two or three followers. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
                uint32_t v = c & (0x3F >> follow);
                bool ok = true;
                for (int k = 1; ok && k <= follow; ++k) {
                    // The length test comes first, so a sequence cut off at the end of the input
                    // is not read past it.
                    if (i + size_t(k) >= length || (p[i + size_t(k)] & 0xC0) != 0x80)
                        ok = false;
                    else
                        v = v << 6 | (p[i + size_t(k)] & 0x3F);
                }
                if (ok) {
                    cp = v;
                    used = size_t(follow) + 1;
                }
            }
        }
        // Code points beyond 16 bits need a surrogate pair. U+1F600 leaves 0xF600 after the
        // subtraction, which gives D83D and DE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            // A value still above 0xFFFF here lies beyond U+10FFFF, which UTF-16 cannot express.
            out.push_back(cp > 0xFFFF ? char16_t(0xFFFD) : char16_t(cp));
        }
        i += used;
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        // A high surrogate counts only when a low one follows directly; the pair is merged into
        // one code point and the extra step skips its second half.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate has no valid UTF-8 form, so it is written as U+FFFD, the bytes EF
            // BF BD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | cp >> 6));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | cp >> 12));
            out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | cp >> 18));
            out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Gives one unit per byte. Only 0x80 to 0x9F need the table: 0x80 becomes U+20AC. Bytes the code
// page leaves undefined keep their own value, so 0x81 becomes U+0081.
std::u16string ansiToUtf16(const uint8_t *data, size_t length)
{
    std::u16string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = data[i];
        if (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80])
            out.push_back(kCp1252High[c - 0x80]);
        else
            out.push_back(char16_t(c));
    }
    return out;
}

// Does not stop at NUL units, so callers cut the length first. A single byte left at the end is
// dropped.
std::u16string utf16BytesToText(const uint8_t *data, size_t length, bool bigEndian)
{
    std::u16string out;
    out.reserve(length / 2);
    for (size_t i = 0; i + 1 < length; i += 2)
        out.push_back(bigEndian ? char16_t(data[i] << 8 | data[i + 1]) : char16_t(data[i + 1] << 8 | data[i]));
    return out;
}

// Writes the low byte first whatever the byte order of the machine. No terminator is added;
// makeEntry supplies the zeros behind a stored text.
std::string textToUtf16LeBytes(const std::u16string &text)
{
    std::string out(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        out[i * 2] = char(text[i] & 0xFF);
        out[i * 2 + 1] = char(text[i] >> 8);
    }
    return out;
}

// Returns an empty text for binary entries too, so a caller need not check the kind first.
std::u16string fieldText(const TagField &field)
{
    if (!field.data || field.kind != TagKindText)
        return std::u16string();
    return utf16BytesToText(field.data, size_t(field.length), false);
}

// TagEncAuto is a choice for decoding only; here it falls to the default and gives an empty
// string, as does an unknown value.
std::string encodeTagText(const std::u16string &text, int encoding)
{
    switch (encoding) {
    case TagEncAnsi: {
        std::string out;
        out.reserve(text.size());
        for (char16_t c : text) {
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
                out.push_back(char(c));
                continue;
            }
            // Characters outside the code page become a question mark. A surrogate pair gives two,
            // because each unit is mapped on its own.
            char mapped = '?';
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] == c)
                    mapped = char(0x80 + k);
            out.push_back(mapped);
        }
        return out;
    }
    case TagEncUtf8:
        return utf16ToUtf8(text);
    case TagEncUtf16Le:
        return textToUtf16LeBytes(text);
    case TagEncUtf16Be: {
        std::string out = textToUtf16LeBytes(text);
        for (size_t i = 0; i + 1 < out.size(); i += 2)
            std::swap(out[i], out[i + 1]);
        return out;
    }
    default:
        return std::string();
    }
}

// length is an upper limit: the text ends at the first NUL if one comes sooner, which suits
// fixed-size, zero-padded fields. An empty text returns -1, because addTagField takes no empty
// value.
int addDecodedTextBytes(int encoding, CTagFieldList *list, int32_t family, int32_t id, const uint8_t *bytes,
                        size_t length)
{
    if (!bytes || !list)
        return -1;
    std::u16string text;
    if (encoding == TagEncUtf16Le || encoding == TagEncUtf16Be) {
        size_t n = 0;
        while (n + 1 < length && (bytes[n] | bytes[n + 1]))
            n += 2;
        text = utf16BytesToText(bytes, n, encoding == TagEncUtf16Be);
    } else {
        const void *nul = std::memchr(bytes, 0, length);
        const size_t n = nul ? size_t(static_cast<const uint8_t *>(nul) - bytes) : length;
        // Valid UTF-8 wins and everything else is read as ANSI. Plain ASCII comes out the same
        // either way. The check covers only the bytes before the NUL, so padding behind the text
        // has no influence.
        if (encoding == TagEncAuto)
            encoding = utf8text::isValidUtf8(bytes, n) ? TagEncUtf8 : TagEncAnsi;
        if (encoding == TagEncUtf8)
            text = utf8ToUtf16(bytes, n);
        else if (encoding == TagEncAnsi)
            text = ansiToUtf16(bytes, n);
        else
            return -1;
    }
    const std::string le = textToUtf16LeBytes(text);
    return addTagField(list, family, id, TagKindText, int32_t(le.size()), le.data());
}

// The encoding comes first in the argument list, unlike addTagField. The bytes must end with a
// NUL, and UTF-16 needs two zero bytes on an even offset, because the scan has no other limit.
int addDecodedTextField(int encoding, CTagFieldList *list, int32_t family, int32_t id, const char *bytes)
{
    if (!bytes)
        return -1;
    size_t length = 0;
    if (encoding == TagEncUtf16Le || encoding == TagEncUtf16Be) {
        while (bytes[length] || bytes[length + 1])
            length += 2;
    } else {
        length = std::strlen(bytes);
    }
    if (encoding < TagEncAuto || encoding > TagEncUtf16Be)
        return -1;
    return addDecodedTextBytes(encoding, list, family, id, reinterpret_cast<const uint8_t *>(bytes), length);
}

int addBinaryTagField(int32_t family, CTagFieldList *list, int32_t id, int32_t length, const void *data)
{
    return addTagField(list, family, id, TagKindBinary, length, data);
}

// The number is stored as decimal text under TagTrack, so 7 becomes the text "7". The buffer has
// room for the longest negative int.
int addNumberField(CTagFieldList *list, int32_t family, int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    return addDecodedTextField(TagEncAnsi, list, family, TagTrack, text);
}

// Stores track and total in one text, so 3 and 12 give "3/12". The family is fixed to MP4.
int addNumberPairField(int number, CTagFieldList *list, int total)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", number, total);
    return addDecodedTextField(TagEncAnsi, list, TagFamilyMp4, TagTrack, text);
}

// The name is static and must not be freed; null means the number is outside 0 to 147.
const char *genreName(int index)
{
    return index >= 0 && index < 148 ? kGenres[index] : nullptr;
}

// Stores the name, not the number. The name passes through the genre expansion in makeEntry
// unchanged, as no table entry contains a parenthesis.
int addGenreByIndex(int index, CTagFieldList *list, int32_t family)
{
    if (index < 0 || index >= 148)
        return -1;
    return addDecodedTextField(TagEncAnsi, list, family, TagGenre, kGenres[index]);
}

// Compares whole names without regard to ASCII case, so "rock" gives 17. The text must be
// NUL-terminated; -1 means null or no match.
int genreIndexOfName(const char16_t *text)
{
    if (!text)
        return -1;
    for (int g = 0; g < 148; ++g) {
        const char *name = kGenres[g];
        size_t i = 0;
        while (name[i] && text[i] && asciiLower(text[i]) == asciiLower(char16_t(name[i])))
            ++i;
        // Both strings must end together, otherwise "Rock" would also match the start of "Rock &
        // Roll".
        if (!name[i] && !text[i])
            return g;
    }
    return -1;
}

// Replaces ID3v2-style references in parentheses by names and copies other text through. "(17)"
// appends "Rock" and a space, and the space at the end is then removed, leaving "Rock".
std::u16string expandGenreText(const std::u16string &text)
{
    std::u16string out;
    auto word = [&out](const std::u16string &w) {
        if (!out.empty())
            out.push_back(u' ');
        out += w;
        out.push_back(u' ');
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'(') {
            out.push_back(text[i++]);
            continue;
        }
        // A doubled parenthesis is an escape for a literal one, so "((17)" gives "(17)" and not a
        // genre name. This test must precede the number parsing.
        if (i + 1 < text.size() && text[i + 1] == u'(') {
            out.push_back(u'(');
            i += 2;
            continue;
        }
        if (text.compare(i, 4, u"(RX)") == 0) {
            word(u"Remix");
            i += 4;
            continue;
        }
        if (text.compare(i, 4, u"(CR)") == 0) {
            word(u"Cover");
            i += 4;
            continue;
        }
        size_t j = i + 1;
        int number = 0;
        bool ok = true;
        while (j < text.size() && text[j] != u')') {
            if (text[j] < u'0' || text[j] > u'9') {
                ok = false;
                break;
            }
            number = number * 10 + (text[j] - u'0');
            ++j;
            // Checking after each digit keeps the index within the table and also stops a long run
            // of digits from overflowing number.
            if (number > 147) {
                ok = false;
                break;
            }
        }
        if (ok && j < text.size()) {
            word(asciiText(kGenres[number]));
            i = j + 1;
        } else {
            // Not a usable reference: what was scanned is copied as it stands and the loop goes on
            // from there. "(148)" stops after the 8, copies "(148" and then takes the closing
            // parenthesis as ordinary text. At least the opening parenthesis is consumed, so the
            // loop always advances.
            out.append(text, i, j - i);
            i = j;
        }
    }
    if (!out.empty() && out.back() == u' ')
        out.pop_back();
    return out;
}

// Picks the user's language from the environment: "de_DE.UTF-8" is cut to "de", which the table
// turns into "ger". The result is a static string, or null when the locale has no entry, so
// callers must test it.
const char *id3LanguageCode()
{
    const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char *locale = nullptr;
    for (const char *n : names) {
        const char *v = std::getenv(n);
        // A variable that is set but empty counts as unset, and the search goes on to the next
        // name.
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // No locale, or the plain C one, names no language: its two-letter name is empty, which the table answers.
    char two[3] = {0, 0, 0};
    const bool plain = !locale || std::strcmp(locale, "C") == 0 || std::strncmp(locale, "C.", 2) == 0
                       || std::strcmp(locale, "POSIX") == 0;
    if (!plain) {
        for (int i = 0; i < 2 && locale[i] && locale[i] != '_' && locale[i] != '.' && locale[i] != '@'; ++i)
            two[i] = char(locale[i] >= 'A' && locale[i] <= 'Z' ? locale[i] + 32 : locale[i]);
        if (!two[0] || !two[1])
            return nullptr; // a one-letter name
        // Reading the third character is within the string, because the first two were just found
        // to be non-zero.
        if (locale[2] && locale[2] != '_' && locale[2] != '.' && locale[2] != '@')
            return nullptr; // three-letter names have no two-letter code
    }
    for (const auto &row : kLanguages)
        if (std::strcmp(row[0], two) == 0)
            return row[1];
    return nullptr;
}

// ---- pictures and normalising

int pictureImageKind(const uint8_t *d, int32_t length)
{
    // Four bytes is the longest signature compared below, so this one test covers all the reads.
    if (!d || length < 4)
        return TagImageNone;
    // The second signature is that of MNG, which is reported as PNG as well.
    if ((d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') || (d[0] == 0x8A && d[1] == 'M' && d[2] == 'N' && d[3] == 'G'))
        return TagImagePng;
    if (d[0] == 0xFF && d[1] == 0xD8)
        return TagImageJpeg;
    if (d[0] == 'G' && d[1] == 'I' && d[2] == 'F')
        return TagImageGif;
    if (d[0] == 'B' && d[1] == 'M')
        return TagImageBmp;
    return TagImageNone;
}

const char *pictureMimeType(const uint8_t *data, int32_t length)
{
    switch (pictureImageKind(data, length)) {
    case TagImagePng: return "image/png";
    case TagImageJpeg: return "image/jpeg";
    case TagImageGif: return "image/gif";
    case TagImageBmp: return "image/bmp";
    default: return nullptr;
    }
}

// Works in place and frees what it drops, so pointers into those entries become invalid. The first
// acceptable entry of each id stays, in its original order.
void normalizeTagFields(CTagFieldList *list, const bool keep[14])
{
    if (!list)
        return;
    bool seen[14] = {};
    for (int i = 0; i < list->count();) {
        const TagField &f = list->at(i);
        const bool known = f.id >= 0 && f.id < 14;
        // The order of the tests matters: an id outside 0 to 13 must be caught before it indexes
        // keep and seen.
        bool drop = !known || !keep[f.id] || f.length <= 0 || seen[f.id];
        if (!drop && f.id == TagPicture && !pictureMimeType(f.data, f.length))
            drop = true;
        if (drop) {
            removeTagField(list, i);
            // The next entry has moved into slot i, so i stays put. The reference f must not be
            // used after the removal.
            continue;
        }
        // Marked only for entries that stay, so a picture with an unknown signature does not block
        // a valid one later in the list.
        seen[f.id] = true;
        ++i;
    }
}

// ---- stream helpers

bool readAt(ITagStream *stream, int64_t position, void *buffer, int32_t count)
{
    // The position is set anew on each call, so earlier reads or writes do not matter. On a short
    // read the buffer may be partly filled and should be ignored.
    return stream && position >= 0 && stream->seek(position) == position && stream->read(buffer, count) == count;
}

// On failure part of the data may already be in the stream; nothing is rolled back.
bool writeAt(ITagStream *stream, int64_t position, const void *buffer, size_t count)
{
    if (!stream || stream->seek(position) != position)
        return false;
    const auto *p = static_cast<const uint8_t *>(buffer);
    while (count > 0) {
        // Each write takes at most 1 GiB, so the count fits the signed 32-bit n even when the
        // buffer is larger.
        const int32_t n = int32_t(count > 0x40000000 ? 0x40000000 : count);
        if (stream->write(p, n) != n)
            return false;
        p += n;
        count -= size_t(n);
    }
    return true;
}

int64_t id3v2TagSize(ITagStream *stream)
{
    // Some writers add a new tag in front of an old one: the content begins behind all of them.
    int64_t total = 0;
    // The limit bounds the work on a file that holds a very long chain of tags. A failed read or a
    // missing "ID3" mark ends the loop with the total so far.
    for (int tags = 0; tags < 64; ++tags) {
        uint8_t h[10];
        if (!readAt(stream, total, h, 10) || std::memcmp(h, "ID3", 3) != 0)
            break;
        // A size byte with its top bit set is not syncsafe, so the header is not taken as a tag
        // and its size is not added.
        if ((h[6] | h[7] | h[8] | h[9]) & 0x80)
            break;
        // The stored size leaves out the 10-byte header. Size bytes 00 00 02 01 mean 257, so the
        // tag takes 267 bytes, or 277 when flag 0x10 announces a footer.
        total += int64_t(tagbytes::syncsafe32(h + 6)) + 10;
        if (h[5] & 0x10)
            total += 10;
    }
    return total;
}
