#include "recorder/playback/tags/RiffInfoTag.h"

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
const InfoName kNames[] = {{"INAM", TagTitle}, {"TITL", TagTitle}, {"IART", TagArtist}, {"IPRD", TagAlbum},
                           {"IGNR", TagGenre}, {"GENR", TagGenre}, {"ICRD", TagYear}, {"YEAR", TagYear},
                           {"IPRT", TagTrack}, {"ITRK", TagTrack}, {"TRCK", TagTrack}, {"ICMT", TagComment},
                           {"COMM", TagComment}, {"CMNT", TagComment}, {"ICOP", TagCopyright}};

int infoFieldId(const uint8_t *name)
{
    for (const InfoName &n : kNames)
        if (std::memcmp(name, n.name, 4) == 0)
            return n.id;
    return -1;
}

const char *infoName(int id)
{
    for (const InfoName &n : kNames)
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
    m_riffSize = 0;
    m_offset = m_length = 0;
    return m_parseResult = parse();
}

int CRiffInfoTag::parse()
{
    if (!m_stream)
        return -1;
    CTagReadBuffer stream(m_stream);
    uint8_t h[12];
    if (!readAt(&stream, 0, h, 12) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0)
        return -1;
    m_riffSize = le32(h + 4);
    const int64_t fileSize = stream.size();
    const int64_t riffEnd = 8 + int64_t(m_riffSize);
    if (m_riffSize >= 12) {
        int64_t pos = 12;
        while (pos + 8 <= riffEnd && pos + 8 <= fileSize) {
            uint8_t c[12];
            if (!readAt(&stream, pos, c, 8))
                break;
            const int64_t size = le32(c + 4);
            if (pos + 8 + size > riffEnd)
                break;
            if (std::memcmp(c, "LIST", 4) == 0 && size >= 4 && readAt(&stream, pos + 8, c + 8, 4)
                && std::memcmp(c + 8, "INFO", 4) == 0) {
                m_offset = pos;
                m_length = size + 8;
                break;
            }
            pos += 8 + size + (size & 1);
        }
    }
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
        pos += 8 + size + (size & 1);
    }
    return 0;
}

int CRiffInfoTag::save()
{
    if (!m_stream)
        return -1;
    normalizeTagFieldsUpTo(m_list.get(), TagCopyright);
    int64_t riffSize = m_riffSize;
    if (m_list->count() == 0) {
        if (m_length == 0)
            return 1;
        if (resizeFileRegion(0, m_stream, m_offset, uint32_t(m_length)) != 0)
            return -1;
        riffSize -= m_length;
        uint8_t b[4];
        putLe32(b, uint32_t(riffSize));
        if (!writeAt(m_stream, 4, b, 4))
            return -1;
        m_riffSize = uint32_t(riffSize);
        m_offset = m_length = 0;
        return 0;
    }
    ByteWriter w;
    w.str("LIST");
    w.zeros(4);
    w.str("INFO");
    for (int i = 0; i < m_list->count(); ++i) {
        const TagField &f = m_list->at(i);
        std::string ansi = encodeTagText(fieldText(f), TagEncAnsi);
        const size_t nul = ansi.find('\0');
        if (nul != std::string::npos)
            ansi.resize(nul);
        const uint32_t size = uint32_t((ansi.size() + 1 + 1) & ~size_t(1));
        w.str(infoName(f.id));
        w.le32(size);
        w.raw(ansi.data(), ansi.size());
        w.zeros(size - ansi.size());
    }
    putLe32(w.at(4), uint32_t(w.size() - 8));
    const int64_t newRiff = riffSize + int64_t(w.size()) - m_length;
    if (newRiff > 0xFFFFFFFFLL)
        return -1;
    const int64_t at = m_length ? m_offset : 8 + riffSize;
    if (resizeFileRegion(uint32_t(w.size()), m_stream, at, uint32_t(m_length)) != 0
        || !writeAt(m_stream, at, w.bytes.data(), w.size()))
        return -1;
    uint8_t b[4];
    putLe32(b, uint32_t(newRiff));
    if (!writeAt(m_stream, 4, b, 4))
        return -1;
    m_riffSize = uint32_t(newRiff);
    m_offset = at;
    m_length = int64_t(w.size());
    return 0;
}
