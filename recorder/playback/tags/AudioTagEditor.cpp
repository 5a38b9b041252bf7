/*
 * Recognises the audio format of a file, opens the tag families that can occur in it and presents
 * their fields as one numbered list for reading and editing. open() puts a staged stream over the
 * file and openStream() creates the handlers on it; edits change only the field lists and mark
 * their family dirty. save() lets dirty handlers write into the staged stream, compares the audio
 * digests of file and staged stream, and only then commits. The probes and header parsers decide
 * whether a stream really is MP3, AAC or APE.
 */
#include "recorder/playback/tags/AudioTagEditor.h"

#include "recorder/playback/tags/ApeTag.h"
#include "recorder/playback/tags/AudioPayload.h"
#include "recorder/playback/tags/AsfTag.h"
#include "recorder/playback/tags/FlacTag.h"
#include "recorder/playback/tags/Id3Tag.h"
#include "recorder/playback/tags/Mp4Tag.h"
#include "recorder/playback/tags/OggVorbisTag.h"
#include "recorder/playback/tags/RiffInfoTag.h"
#include "recorder/playback/tags/TagBytes.h"
#include "recorder/playback/tags/TagStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {
// One hook for the whole process, shared by all editors and read without a lock.
TagSaveHook s_saveHook = nullptr;
} // namespace

// The latest hook replaces the earlier one; null turns it off. save() calls it after the handlers
// have written and before the audio check, so what the hook does to the staged stream is checked
// as well.
void setTagSaveHook(TagSaveHook hook)
{
    s_saveHook = hook;
}

namespace {

const int kMpegRatesV1[3] = {44100, 48000, 32000};
const int kMpegRatesV2[3] = {22050, 24000, 16000};
const int kMpegRatesV25[3] = {11025, 12000, 8000};
// In kbit/s, by layer - 1 and the 4-bit index of the header. There are 15 columns because index 15
// is rejected before the lookup, as is index 0.
const int kBitRatesV1[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
// Row 0 is Layer I; Layers II and III share row 1.
const int kBitRatesV2[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
const int kAdtsRates[12] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};

// Bit rate and frame length are left out on purpose of the comparison: they may differ from frame
// to frame in variable bit rate files.
bool sameStream(const MpegFrameInfo &a, const MpegFrameInfo &b)
{
    return a.version == b.version && a.samplesPerFrame == b.samplesPerFrame && a.sampleRate == b.sampleRate
        && a.channels == b.channels;
}

// Walks candidate start offsets looking for three consistent frame headers in a row.
template <typename Parse>
int64_t probeFrames(ITagStream *inner, int headerSize, int starts, Parse parse, const char *endMarkA,
                    const char *endMarkB)
{
    CTagReadBuffer stream(inner);
    // Candidates are counted from the end of the ID3v2 tag, so a large tag does not use up the
    // tries.
    const int64_t base = id3v2TagSize(&stream);
    uint8_t h[8];
    for (int start = 0; start < starts; ++start) {
        const int64_t pos = base + start;
        // No header fits here, so none would fit at a later start either.
        if (!readAt(&stream, pos, h, headerSize))
            return -1;
        MpegFrameInfo first, second, third;
        if (!parse(h, &first))
            continue;
        const int64_t pos2 = pos + first.frameLength;
        // A chance sync pattern rarely points to a second matching header. With a first frame of
        // 417 bytes the second must stand at pos + 417.
        if (!readAt(&stream, pos2, h, headerSize) || !parse(h, &second) || !sameStream(first, second))
            continue;
        const int64_t pos3 = pos2 + second.frameLength;
        if (stream.seek(pos3) != pos3)
            continue;
        const int32_t got = stream.read(h, headerSize);
        // The file ends before a full third header: two matching frames are enough.
        if (got < headerSize)
            return pos;
        // Two frames followed by a trailing tag are accepted too. An end mark must not be longer
        // than headerSize, since only that many bytes were read; hence the shortened "APET" and
        // "APETAGE" of the callers.
        if (std::memcmp(h, "TAG", 3) == 0 || std::memcmp(h, endMarkA, std::strlen(endMarkA)) == 0
            || (endMarkB && std::memcmp(h, endMarkB, std::strlen(endMarkB)) == 0))
            return pos;
        if (parse(h, &third) && sameStream(first, third))
            return pos;
    }
    return -1;
}

} // namespace

// Fills info only from a header without reserved values. FF FB 90 00 reads as version 1, Layer
// III, bit rate index 9 (128 kbit/s), 44100 Hz, no padding: 144 * 128000 / 44100 gives a frame
// length of 417 bytes.
bool parseMpegFrameHeader(const uint8_t h[4], MpegFrameInfo *info)
{
    if (h[0] != 0xFF || h[1] < 0xE0)
        return false;
    const int versionBits = h[1] >> 3 & 3;
    const int layerBits = h[1] >> 1 & 3;
    const int rateIndex = h[2] >> 2 & 3;
    const int bitIndex = h[2] >> 4;
    const int padding = h[2] >> 1 & 1;
    const int mode = h[3] >> 6;
    const int emphasis = h[3] & 3;
    // Reserved codes are refused, and so is bit rate index 0, the free format, because no frame
    // length can be computed from it. These checks also keep the table indexes below in range.
    if (layerBits == 0 || versionBits == 1 || rateIndex == 3 || bitIndex == 0 || bitIndex == 15 || emphasis == 2)
        return false;
    const int layer = 4 - layerBits;
    // 25 stands for MPEG 2.5.
    const int version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    // MPEG-1 Layer II does not allow every rate in every mode: mono stops at 192 kbit/s (index
    // 10), the other modes exclude 32, 48, 56 and 80. Refusing these weeds out false syncs.
    if (version == 1 && layer == 2) {
        if (mode == 3 ? bitIndex > 10 : (bitIndex == 1 || bitIndex == 2 || bitIndex == 3 || bitIndex == 5))
            return false;
    }
    if (version == 25 && layer == 3 && bitIndex > 8)
        return false;
    const int rate = version == 1 ? kMpegRatesV1[rateIndex] : version == 2 ? kMpegRatesV2[rateIndex] : kMpegRatesV25[rateIndex];
    const int kbps = version == 1 ? kBitRatesV1[layer - 1][bitIndex] : kBitRatesV2[layer == 1 ? 0 : 1][bitIndex];
    // One eighth of the samples per frame, which turns bits per second straight into bytes per
    // frame: 48, 144 and 72 stand for 384, 1152 and 576 samples.
    const int coefficient = layer == 1 ? 48 : (layer == 2 || version == 1) ? 144 : 72;
    info->version = version;
    info->layer = layer;
    info->sampleRate = rate;
    info->bitRate = kbps * 1000;
    info->channels = mode == 3 ? 1 : 2;
    info->samplesPerFrame = coefficient * 8;
    info->frameLength = coefficient * info->bitRate / rate + padding;
    return info->frameLength > 0;
}

bool parseAdtsHeader(const uint8_t h[7], MpegFrameInfo *info)
{
    // Twelve sync bits, then the two layer bits, which are zero in ADTS; this keeps MPEG audio
    // headers out.
    if (h[0] != 0xFF || h[1] < 0xF0 || (h[1] & 0x06))
        return false;
    const bool crc = !(h[1] & 1);
    const int rateIndex = h[2] >> 2 & 0xF;
    // The 3-bit channel configuration straddles two bytes. Zero means the layout is described
    // elsewhere and is refused below.
    const int channels = (h[2] & 1) << 2 | h[3] >> 6;
    const int length = (h[3] & 3) << 11 | h[4] << 3 | h[5] >> 5;
    // The 13-bit length includes the header, 9 bytes with a checksum and 7 without, so a frame
    // must be longer than that.
    if (rateIndex >= 12 || channels == 0 || length <= (crc ? 9 : 7))
        return false;
    info->version = h[1] >> 3 & 1;
    info->layer = 0;
    info->sampleRate = kAdtsRates[rateIndex];
    info->channels = channels;
    // Taken from this one frame: 371 bytes at 44100 Hz give 127821 bit/s. The product needs 64
    // bits, since 8191 * 96000 * 8 exceeds an int.
    info->bitRate = int(int64_t(length) * info->sampleRate * 8 / 1024);
    info->samplesPerFrame = 1024;
    info->frameLength = length;
    return true;
}

// Returns the position of the first accepted frame, or -1 when no candidate start passes.
int64_t probeMpegAudio(ITagStream *stream)
{
    return probeFrames(stream, 4, 1450, parseMpegFrameHeader, "APET", nullptr);
}

int64_t probeAdtsAudio(ITagStream *stream)
{
    return probeFrames(stream, 7, 1552, parseAdtsHeader, "APETAGE", nullptr);
}

int64_t probeApeAudio(ITagStream *inner)
{
    CTagReadBuffer stream(inner);
    const int64_t base = id3v2TagSize(&stream);
    // Three extra bytes let a marker that begins at the last candidate, 4095, be compared in full.
    std::vector<uint8_t> window(4096 + 3);
    if (stream.seek(base) != base)
        return -1;
    const int32_t got = stream.read(window.data(), int32_t(window.size()));
    for (int32_t at = 0; at + 4 <= got && at < 4096; ++at) {
        if (std::memcmp(&window[size_t(at)], "MAC ", 4) != 0)
            continue;
        const int64_t pos = base + at;
        uint8_t h[24];
        if (!readAt(&stream, pos, h, 16))
            continue;
        const int version = tagbytes::le16(h + 4);
        uint32_t rate = 0;
        // Before version 3980 the channels and rate stand right behind the marker. Later files
        // have a descriptor first, whose length leads to the header that is then read into h.
        if (version < 3980) {
            const int channels = tagbytes::le16(h + 10);
            rate = tagbytes::le32(h + 12);
            if (channels < 1 || channels > 8)
                continue;
        } else {
            const uint32_t descriptorLength = tagbytes::le32(h + 8);
            if (descriptorLength < 12 || !readAt(&stream, pos + descriptorLength, h, 24))
                continue;
            const int bits = tagbytes::le16(h + 16);
            const int channels = tagbytes::le16(h + 18);
            rate = tagbytes::le32(h + 20);
            if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || channels < 1 || channels > 8)
                continue;
        }
        // A marker with an implausible rate is treated as chance, and the search goes on.
        if (rate == 0 || rate >= 655351)
            continue;
        return pos;
    }
    return -1;
}

// ---- free functions

IAudioTagEditor *createAudioTagEditor()
{
    // Null when memory runs out. The caller owns the editor and gives it back to
    // destroyAudioTagEditor().
    return new (std::nothrow) CAudioTagEditor();
}

void destroyAudioTagEditor(IAudioTagEditor *editor)
{
    delete editor;
}

int audioFileTypeOfPath(const char16_t *path)
{
    if (!path)
        return -1;
    // The last dot of the whole path counts. In "a.b/song" the extension becomes ".b/song", which
    // matches nothing and gives -1.
    const char16_t *dot = nullptr;
    for (const char16_t *p = path; *p; ++p)
        if (*p == u'.')
            dot = p;
    if (!dot)
        return -1;
    std::string ext;
    for (const char16_t *p = dot; *p; ++p) {
        if (*p > 0x7F)
            return -1;
        ext.push_back(char(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p));
    }
    // The position in this list is returned as the AudioFile type, so its order must stay in step
    // with those constants: "Song.FLAC" gives 7.
    const char *const names[] = {".wav", ".wma", ".mp3", ".aac", ".m4a", ".ogg", ".ape", ".flac"};
    for (int t = 0; t < 8; ++t)
        if (ext == names[t])
            return t;
    return -1;
}

// The family of the handler that createTagHandler() builds for the type; openStream() uses it as
// the slot. MP3, AAC and APE share the APE family and get their ID3 handlers separately.
int tagFamilyOfFileType(int type)
{
    switch (type) {
    case AudioFileWav: return TagFamilyRiffInfo;
    case AudioFileWma: return TagFamilyAsf;
    case AudioFileMp3:
    case AudioFileAac:
    case AudioFileApe: return TagFamilyApe;
    case AudioFileM4a: return TagFamilyMp4;
    case AudioFileOgg: return TagFamilyOggVorbis;
    case AudioFileFlac: return TagFamilyFlac;
    default: return -1;
    }
}

namespace {

// Takes ownership: a handler whose parse failed is deleted here, so callers see either a usable
// handler or null.
template <typename T>
ITagHandler *parsed(T *handler)
{
    if (handler && handler->parseResult() < 0) {
        delete handler;
        return nullptr;
    }
    return handler;
}

} // namespace

// The caller owns the result. MP3, AAC and APE use the same handler class, so the audio probe
// alone tells them apart and must pass before the handler is built.
ITagHandler *createTagHandler(int type, ITagStream *stream)
{
    if (!stream)
        return nullptr;
    switch (type) {
    case AudioFileWav: return parsed(new (std::nothrow) CRiffInfoTag(stream));
    case AudioFileWma: return parsed(new (std::nothrow) CAsfTag(stream));
    case AudioFileM4a: return parsed(new (std::nothrow) CMp4Tag(stream));
    case AudioFileOgg: return parsed(new (std::nothrow) COggVorbisTag(stream));
    case AudioFileFlac: return parsed(new (std::nothrow) CFlacTag(stream));
    case AudioFileMp3: return probeMpegAudio(stream) >= 0 ? parsed(new (std::nothrow) CApeTag(stream)) : nullptr;
    case AudioFileAac: return probeAdtsAudio(stream) >= 0 ? parsed(new (std::nothrow) CApeTag(stream)) : nullptr;
    case AudioFileApe: return probeApeAudio(stream) >= 0 ? parsed(new (std::nothrow) CApeTag(stream)) : nullptr;
    default: return nullptr;
    }
}

// ---- CAudioTagEditor

CAudioTagEditor::CAudioTagEditor() = default;

CAudioTagEditor::~CAudioTagEditor()
{
    close();
}

// Edits that were not saved are lost with the handlers.
void CAudioTagEditor::closeHandlers()
{
    for (int f = 0; f < TagFamilyCount; ++f) {
        delete m_handlers[f];
        m_handlers[f] = nullptr;
        m_dirty[f] = false;
    }
}

int CAudioTagEditor::open(const char16_t *path)
{
    // The previous file is closed even if opening the new one then fails.
    close();
    if (!path)
        return -1;
    const std::string utf8 = utf16ToUtf8(std::u16string(path));
    auto file = std::make_unique<CTagFileStream>(utf8);
    if (!file->isOpen())
        return -1;
    auto staged = std::make_unique<CTagStagedStream>(file.get());
    // The extension is only a hint for which type to try first. It is reset after the call so that
    // a later openStream() does not inherit it.
    m_hint = audioFileTypeOfPath(path);
    const int r = openStream(staged.get());
    m_hint = -1;
    if (r != 0)
        return -1;
    // Ownership moves but the objects stay where they are, so the stream pointer that m_stream and
    // the handlers hold remains valid.
    m_file = std::move(file);
    m_staged = std::move(staged);
    return 0;
}

int CAudioTagEditor::openStream(ITagStream *stream)
{
    if (!stream)
        return -1;
    closeHandlers();
    m_type = -1;
    m_stream = nullptr;
    int type = -1;
    ITagHandler *own = nullptr;
    if (m_hint >= 0) {
        own = createTagHandler(m_hint, stream);
        if (own)
            type = m_hint;
    }
    if (!own) {
        // Tried when the extension is unknown or wrong: an MP3 named .wav fails as WAV, which is
        // then skipped here. MP3 and AAC, recognised by frame headers at many possible offsets,
        // come last.
        const int order[8] = {AudioFileWav, AudioFileWma, AudioFileM4a, AudioFileOgg, AudioFileApe, AudioFileFlac,
                              AudioFileMp3, AudioFileAac};
        for (int t : order) {
            if (t == m_hint)
                continue;
            own = createTagHandler(t, stream);
            if (own) {
                type = t;
                break;
            }
        }
    }
    if (!own)
        return -1;
    m_stream = stream;
    m_type = type;
    m_handlers[tagFamilyOfFileType(type)] = own;
    // These types can also carry ID3 tags. The two handlers are kept without a parse check and a
    // slot may be null after a failed allocation, so users of m_handlers test it.
    if (type == AudioFileMp3 || type == AudioFileAac || type == AudioFileApe || type == AudioFileFlac) {
        m_handlers[TagFamilyId3v1] = new (std::nothrow) CID3v1Tag(stream);
        m_handlers[TagFamilyId3v2] = new (std::nothrow) CID3v2Tag(stream);
    }
    return 0;
}

int CAudioTagEditor::close()
{
    // Order matters: the handlers were built on the staged stream, and that one stands on the
    // file.
    closeHandlers();
    m_staged.reset();
    m_file.reset();
    m_stream = nullptr;
    m_type = -1;
    return 0;
}

int CAudioTagEditor::fileType()
{
    return m_stream ? m_type : -1;
}

// A handler that cannot read its tag again is dropped, and its fields leave the numbered list.
void CAudioTagEditor::reloadAll()
{
    for (int f = 0; f < TagFamilyCount; ++f) {
        if (m_handlers[f] && m_handlers[f]->reload() < 0) {
            delete m_handlers[f];
            m_handlers[f] = nullptr;
        }
    }
}

int CAudioTagEditor::save()
{
    if (!m_stream)
        return -1;
    bool failed = false;
    // ID3v2 is missing here because it sits at the start of the file and is written last: its save
    // may shift everything the other handlers have located.
    const int order[] = {TagFamilyId3v1, TagFamilyApe, TagFamilyRiffInfo, TagFamilyAsf, TagFamilyMp4,
                         TagFamilyOggVorbis, TagFamilyFlac};
    for (int f : order) {
        // After the first failure no further handler writes.
        if (!failed && m_handlers[f] && m_dirty[f] && m_handlers[f]->save() < 0)
            failed = true;
    }
    if (!failed && m_handlers[TagFamilyId3v2] && m_dirty[TagFamilyId3v2]) {
        const int r = m_handlers[TagFamilyId3v2]->save();
        if (r < 0) {
            failed = true;
        } else if (r == 0) {
            // The start of the file moved: every other tag is found again.
            for (int f = 0; f < TagFamilyCount; ++f) {
                if (f != TagFamilyId3v2 && m_handlers[f] && m_handlers[f]->reload() < 0) {
                    delete m_handlers[f];
                    m_handlers[f] = nullptr;
                }
            }
        }
    }
    // Cleared on failure too; with a staged stream the handlers are reloaded below, so no edit is
    // left to write.
    for (bool &d : m_dirty)
        d = false;
    m_error.clear();
    if (failed)
        m_error = "The tags could not be written into this file's layout.";
    if (m_staged && m_staged->isModified() && !failed) {
        if (s_saveHook)
            s_saveHook(m_staged.get());
        // Runs while the file still holds the old bytes; after a commit there would be nothing
        // left to compare with.
        if (!audioUnchanged()) {
            failed = true;
            m_error = "The file was not changed: writing the tags would have changed its audio.";
        }
    }
    if (m_staged && m_staged->isModified() && !failed) {
        // Same layout: overwrite the changed bytes. Anything moved: a checked new file replaces it.
        int r;
        if (m_staged->fitsInPlace()) {
            r = m_staged->commitInPlace();
            if (r == 0)
                ::fdatasync(m_file->fd());
        } else {
            r = commitStagedToNewFile(m_file.get(), m_staged.get());
        }
        failed = r != 0;
        if (failed)
            m_error = "The file could not be written.";
    }
    if (failed && m_staged) {
        // Nothing reached the file: show what it holds again.
        m_staged->discard();
        reloadAll();
    }
    return failed ? -1 : 0;
}

// Every write is checked against what a decoder reads: a tag writer that misjudged the layout
// must not cost the user the recording.
bool CAudioTagEditor::audioUnchanged()
{
    // If either digest cannot be computed the audio counts as changed, so a layout the digest
    // cannot follow is refused rather than written.
    uint64_t before = 0, after = 0;
    return audioPayloadDigest(m_file.get(), m_type, &before) && audioPayloadDigest(m_staged.get(), m_type, &after)
        && before == after;
}

// Fills order with the families present and returns their number. This sequence defines the public
// field index, and its first entry is the default family of addField(). MP3 and AAC list ID3v2
// first; other types list ID3 last.
int CAudioTagEditor::familyOrder(int order[TagFamilyCount]) const
{
    int n = 0;
    if (m_type == AudioFileMp3 || m_type == AudioFileAac) {
        for (int f : {TagFamilyId3v2, TagFamilyApe, TagFamilyId3v1})
            if (m_handlers[f])
                order[n++] = f;
        return n;
    }
    for (int f = TagFamilyRiffInfo; f <= TagFamilyFlac; ++f)
        if (m_handlers[f])
            order[n++] = f;
    for (int f : {TagFamilyId3v2, TagFamilyId3v1})
        if (m_handlers[f])
            order[n++] = f;
    return n;
}

// Turns a public index into a family and a position in its list. With 5 ID3v2, 2 APE and 4 ID3v1
// fields, index 6 becomes APE position 1. The outputs are set only when the result is true.
bool CAudioTagEditor::locateField(int index, int *family, int *local) const
{
    if (index < 0)
        return false;
    int order[TagFamilyCount];
    const int n = familyOrder(order);
    for (int k = 0; k < n; ++k) {
        const int count = m_handlers[order[k]]->fields()->count();
        if (index < count) {
            *family = order[k];
            *local = index;
            return true;
        }
        index -= count;
    }
    return false;
}

int CAudioTagEditor::fieldCount()
{
    if (!m_stream)
        return -1;
    int total = 0;
    for (ITagHandler *h : m_handlers)
        if (h)
            total += h->fields()->count();
    return total;
}

TagField CAudioTagEditor::getField(int index)
{
    int family, local;
    // An index out of range gives a default TagField, not an error code.
    if (!m_stream || !locateField(index, &family, &local))
        return TagField();
    TagField f;
    copyTagField(m_handlers[family]->fields(), local, &f);
    return f;
}

int CAudioTagEditor::setField(int index, const TagField &value)
{
    int family, local;
    if (!m_stream || !locateField(index, &family, &local))
        return -1;
    // Family -1 accepts whatever family the index lies in; a field cannot be moved to another
    // family this way.
    if (value.family != -1 && value.family != family)
        return -1;
    const int r = replaceTagField(m_handlers[family]->fields(), local, family, value.id, value.kind, value.length,
                                  value.data);
    if (r == 0)
        m_dirty[family] = true;
    return r;
}

// Works across all families, so family must be -1. The result is 0 even if nothing matched or a
// list refused the new value; only lists that took it become dirty.
int CAudioTagEditor::replaceFieldsById(int id, int family, int newId, int kind, int length, const void *data)
{
    if (!m_stream || family != -1 || id == -1 || length <= 0 || !data)
        return -1;
    for (int f = 0; f < TagFamilyCount; ++f) {
        if (!m_handlers[f])
            continue;
        CTagFieldList *list = m_handlers[f]->fields();
        for (int i = 0; i < list->count(); ++i) {
            if (list->at(i).id == id && replaceTagField(list, i, f, newId, kind, length, data) == 0)
                m_dirty[f] = true;
        }
    }
    return 0;
}

int CAudioTagEditor::addField(int family, int id, int kind, int length, const void *data)
{
    if (!m_stream || length <= 0 || !data)
        return -1;
    // Without a family the field goes to the first one in familyOrder(), which is ID3v2 for an MP3
    // that has that handler.
    if (family == -1) {
        int order[TagFamilyCount];
        if (familyOrder(order) == 0)
            return -1;
        family = order[0];
    }
    if (family < 0 || family >= TagFamilyCount || !m_handlers[family])
        return -1;
    const int r = addTagField(m_handlers[family]->fields(), family, id, kind, length, data);
    if (r == 0)
        m_dirty[family] = true;
    return r;
}

int CAudioTagEditor::removeField(int index)
{
    int family, local;
    if (!m_stream || !locateField(index, &family, &local))
        return -1;
    // Later fields move down by one, so indexes a caller has kept are stale afterwards.
    const int r = removeTagField(m_handlers[family]->fields(), local);
    if (r == 0)
        m_dirty[family] = true;
    return r;
}

int CAudioTagEditor::clearFamily(int family)
{
    if (!m_stream || family < 0 || family >= TagFamilyCount)
        return -1;
    // An already empty family is not marked dirty, so save() does not write it. A family without a
    // handler still returns 0.
    if (m_handlers[family] && m_handlers[family]->fields()->count() > 0) {
        clearTagFields(m_handlers[family]->fields());
        m_dirty[family] = true;
    }
    return 0;
}

int CAudioTagEditor::removeFieldsById(int id)
{
    if (!m_stream || id == -1)
        return -1;
    for (int f = 0; f < TagFamilyCount; ++f) {
        if (!m_handlers[f])
            continue;
        CTagFieldList *list = m_handlers[f]->fields();
        // Backwards, because a removal shifts the fields behind it: with matches at 0 and 1, a
        // forward loop would remove 0 and step over the second.
        for (int i = list->count() - 1; i >= 0; --i) {
            if (list->at(i).id == id) {
                removeTagField(list, i);
                m_dirty[f] = true;
            }
        }
    }
    return 0;
}

// Empties the lists in memory; the stream changes only with save().
int CAudioTagEditor::clearAllFields()
{
    if (!m_stream)
        return -1;
    for (int f = 0; f < TagFamilyCount; ++f)
        clearFamily(f);
    return 0;
}
