// Feeds arbitrary bytes to the tag library as a file: every handler parses them, then the fields
// are changed and written back and read again. Nothing may crash, hang or leak.
// The first byte chooses how the file is written: directly (even) or through the staged stream.
#include "recorder/playback/tags/AudioPayload.h"
#include "recorder/playback/tags/AudioTagEditor.h"
#include "recorder/playback/tags/TagStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A growable file held in memory. The position is kept apart from the size and may lie past the
// end, after a seek or a shrink; read and write each allow for that.
class CMemoryStream : public ITagStream
{
public:
    explicit CMemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    int32_t read(void *buffer, int32_t count) override
    {
        if (count < 0)
            return -1;
        // Clamps to what is left: with 10 bytes, position 12 and a count of 4, the remainder is
        // -2, so n becomes 0 and the read reports the end of the data.
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, int64_t(m_bytes.size()) - m_pos));
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_pos, size_t(n));
        m_pos += n;
        return int32_t(n);
    }
    int32_t write(const void *buffer, int32_t count) override
    {
        // A refused write changes nothing. The 64 MiB cap keeps a damaged size or offset in the
        // input from using up memory.
        if (count < 0 || m_pos + count > (64 << 20))
            return -1;
        // Writing 4 bytes at position 12 of a 10 byte stream grows it to 16, and resize fills the
        // two skipped bytes with zeros.
        if (size_t(m_pos + count) > m_bytes.size())
            m_bytes.resize(size_t(m_pos + count));
        std::memcpy(m_bytes.data() + m_pos, buffer, size_t(count));
        m_pos += count;
        return count;
    }
    int64_t size() override { return int64_t(m_bytes.size()); }
    int64_t setSize(int64_t position) override
    {
        if (position < 0 || position > (64 << 20))
            return -1;
        m_bytes.resize(size_t(position));
        return position;
    }
    int64_t tell() override { return m_pos; }
    int64_t seek(int64_t position) override
    {
        if (position < 0)
            return -1;
        m_pos = position;
        return m_pos;
    }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_pos = 0;
};

const uint8_t kPicture[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                            0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0, 0x72, 0xB6, 0x0D, 0x24};

void readAll(IAudioTagEditor *editor)
{
    for (int i = 0; i < editor->fieldCount(); ++i) {
        const TagField f = editor->getField(i);
        if (f.kind == TagKindText)
            fieldText(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte is needed as the choice, and inputs over 1 MiB are skipped to keep each run
    // short.
    if (size < 1 || size > (1 << 20))
        return 0;
    const bool staged = data[0] & 1;
    CMemoryStream memory(std::vector<uint8_t>(data + 1, data + size));
    // The stage works on top of memory, so memory is declared first and is destroyed after it.
    CTagStagedStream stage(&memory);
    ITagStream *stream = staged ? static_cast<ITagStream *>(&stage) : &memory;
    // Each type in the range is tried on the same bytes, whatever format they really hold.
    for (int type = AudioFileWav; type <= AudioFileFlac; ++type) {
        uint64_t digest = 0;
        audioPayloadDigest(stream, type, &digest);
    }
    IAudioTagEditor *editor = createAudioTagEditor();
    if (editor->openStream(stream) == 0) {
        readAll(editor);
        const char16_t title[] = u"Fuzz \u00E9\u6F22";
        // Sizes are in bytes, without the terminator: the title has 7 UTF-16 units, so the array
        // is 16 bytes and 14 are passed. The 8 for the artist is 4 units of 2 bytes.
        editor->replaceFieldsById(TagTitle, -1, TagTitle, TagKindText, sizeof title - 2, title);
        editor->addField(-1, TagArtist, TagKindText, 8, u"Abcd");
        editor->addField(-1, TagPicture, TagKindBinary, sizeof kPicture, kPicture);
        editor->save();
        readAll(editor);
        editor->clearAllFields();
        editor->save();
        // Opening again parses what the two saves left in the stream, not the fields the editor
        // still holds.
        if (editor->openStream(stream) == 0)
            readAll(editor);
    }
    // The editor goes before the streams it was opened on, which end with this function.
    destroyAudioTagEditor(editor);
    return 0;
}
