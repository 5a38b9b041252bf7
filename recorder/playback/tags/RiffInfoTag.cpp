/*
 * Reads the text entries of the first complete INFO list in a WAVE file and writes the field list
 * back as one new list. parse() takes the chunk positions from walkRiffChunks() and keeps the
 * offset and length of the list, together with the place where a new one would go. save()
 * replaces, inserts or removes the list and then corrects the RIFF size. It adjusts the stored
 * positions itself instead of parsing again, so they have to match the file after each successful
 * save.
 */
#include "recorder/playback/tags/RiffInfoTag.h"

#include "recorder/playback/tags/RiffChunks.h"

#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"

#include <cstring>
#include <vector>

using namespace tagbytes;

namespace {

struct InfoName
{
    const char *name;
    int id;
};

// The first name of each id is the one written.
const InfoName kInfoNames[] = {{"INAM", TagTitle}, {"TITL", TagTitle}, {"IART", TagArtist}, {"IPRD", TagAlbum},
                           {"IGNR", TagGenre}, {"GENR", TagGenre}, {"ICRD", TagYear}, {"YEAR", TagYear},
                           {"IPRT", TagTrack}, {"ITRK", TagTrack}, {"TRCK", TagTrack}, {"ICMT", TagComment},
                           {"COMM", TagComment}, {"CMNT", TagComment}, {"ICOP", TagCopyright}};

// Several names lead to one id, so a title read from "TITL" is written back as "INAM".
int infoFieldId(const uint8_t *name)
{
    for (const InfoName &n : kInfoNames)
        if (std::memcmp(name, n.name, 4) == 0)
            return n.id;
    return -1;
}

// save() passes the result on unchecked, so each id that it writes needs a row in the table.
const char *infoName(int id)
{
    for (const InfoName &n : kInfoNames)
        if (n.id == id)
            return n.name;
    return nullptr;
}

} // namespace

CRiffInfoTag::CRiffInfoTag(ITagStream *stream) : CTagHandlerBase(stream)
{
    m_parseResult = parse();
}

int CRiffInfoTag::reload()
{
    clearTagFields(m_list.get());
    m_end = 12;
    m_cut = false;
    m_offset = m_length = 0;
    return m_parseResult = parse();
}

int CRiffInfoTag::parse()
{
    if (!m_stream)
        return -1;
    const RiffLayout layout = walkRiffChunks(m_stream);
    if (!layout.valid)
        return -1;
    m_end = layout.end;
    // Readers take a last data chunk whose size is 0 or reaches past the end of the file as audio up
    // to the end: a new list goes in front of it.
    m_cut = false;
    if (!layout.chunks.empty()) {
        const RiffChunk &last = layout.chunks.back();
        if (std::memcmp(last.id, "data", 4) == 0 && (last.cut || last.size == 0)) {
            m_end = last.offset;
            m_cut = true;
        }
    }
    CTagReadBuffer stream(m_stream);
    // A list that is cut by the file end is passed over, and the search stops at the first match;
    // later INFO lists are neither read nor replaced.
    for (const RiffChunk &chunk : layout.chunks) {
        uint8_t type[4];
        if (std::memcmp(chunk.id, "LIST", 4) == 0 && !chunk.cut && chunk.size >= 4
            && readAt(&stream, chunk.offset + 8, type, 4) && std::memcmp(type, "INFO", 4) == 0) {
            m_offset = chunk.offset;
            m_length = chunk.length;
            break;
        }
    }
    // The list header and "INFO" take 12 bytes and an entry header 8, so a shorter list has no
    // entry. Its offset and length are kept, and save() still replaces it.
    if (m_length < 20)
        return 0;
    const int64_t listEnd = m_offset + m_length;
    int64_t pos = m_offset + 12;
    std::vector<uint8_t> text;
    while (pos + 8 <= listEnd) {
        uint8_t c[8];
        if (!readAt(&stream, pos, c, 8))
            break;
        const int64_t size = le32(c + 4);
        // An entry that reaches past the list ends the reading; the fields found before it stay.
        if (pos + 8 + size > listEnd)
            break;
        const int id = infoFieldId(c);
        if (id >= 0 && size >= 1 && size <= 0x800000) {
            text.resize(size_t(size));
            if (!readAt(&stream, pos + 8, text.data(), int32_t(size)))
                break;
            // Texts written by other programs are often UTF-8; a valid UTF-8 text is read as such.
            addDecodedTextBytes(TagEncAuto, m_list.get(), TagFamilyRiffInfo, id, text.data(), text.size());
        }
        // Entries are padded to even length: a text of 5 bytes moves pos on by 14.
        pos += 8 + size + (size & 1);
    }
    return 0;
}

// The RIFF size field says what the file now holds, whatever it said before.
bool CRiffInfoTag::writeRiffSize()
{
    // Taken from the real stream size, so it has to run after the region was resized.
    const int64_t riffSize = m_stream->size() - 8;
    if (riffSize < 4 || riffSize > 0xFFFFFFFFLL)
        return false;
    uint8_t b[4];
    putLe32(b, uint32_t(riffSize));
    return writeAt(m_stream, 4, b, 4);
}

int CRiffInfoTag::save()
{
    if (!m_stream)
        return -1;
    normalizeTagFieldsUpTo(m_list.get(), TagCopyright);
    if (m_list->count() == 0) {
        if (m_length == 0)
            return 1;
        if (resizeFileRegion(0, m_stream, m_offset, uint32_t(m_length)) != 0 || !writeRiffSize())
            return -1;
        // The list always lies in front of m_end, so removing it moves the insertion point back by
        // its full length.
        m_end -= m_length;
        m_offset = m_length = 0;
        return 0;
    }
    ByteWriter w;
    int64_t at = m_offset;
    if (m_length == 0) {
        // With m_end at 1001 a zero byte goes there and "LIST" starts at 1002. That byte belongs
        // to the chunk before, so listStart keeps it out of the list's own size and offset.
        at = m_end;
        if (at & 1)
            w.zeros(1); // the pad byte the chunk before lacks
    }
    const size_t listStart = w.size();
    w.str("LIST");
    w.zeros(4);
    w.str("INFO");
    for (int i = 0; i < m_list->count(); ++i) {
        const TagField &f = m_list->at(i);
        std::string ansi = encodeTagText(fieldText(f), TagEncAnsi);
        // The text is cut at an embedded NUL, so the terminator added below is the first one in
        // the entry.
        const size_t nul = ansi.find('\0');
        if (nul != std::string::npos)
            ansi.resize(nul);
        // Counts the terminating NUL and rounds up to an even number: 4 characters give 6, and 5
        // also give 6. No separate pad byte is needed between entries.
        const uint32_t size = uint32_t((ansi.size() + 1 + 1) & ~size_t(1));
        w.str(infoName(f.id));
        w.le32(size);
        w.raw(ansi.data(), ansi.size());
        w.zeros(size - ansi.size());
    }
    putLe32(w.at(listStart + 4), uint32_t(w.size() - listStart - 8));
    // Checked before the file is touched, because a RIFF size beyond 32 bits would otherwise show
    // up only after the list was written.
    if (m_stream->size() + int64_t(w.size()) - m_length - 8 > 0xFFFFFFFFLL)
        return -1;
    if (resizeFileRegion(uint32_t(w.size()), m_stream, at, uint32_t(m_length)) != 0
        || !writeAt(m_stream, at, w.bytes.data(), w.size()) || !writeRiffSize())
        return -1;
    // m_end needs the old m_length, so it is updated before that is overwritten.
    m_end += int64_t(w.size()) - m_length;
    m_offset = at + int64_t(listStart);
    m_length = int64_t(w.size() - listStart);
    return 0;
}
