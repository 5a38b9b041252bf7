// The audio tag library's entry points and its editing context.
//
// A context opens one file, parses every tag its container may carry into field lists (one
// handler per tag family), lets the caller change the fields and writes the changed families
// back. Operations return 0 for success, 1 for nothing to do and -1 for failure. No Qt, no engine.
//
// Saving a context opened with open() is all-or-nothing: the file either carries every changed
// tag afterwards, or it is byte-for-byte what it was and save() returns -1. A context given a
// stream with openStream() writes through that stream directly.
#pragma once

#include "recorder/playback/tags/TagField.h"

#include <memory>
#include <string>

class ITagStream;
class CTagFileStream;
class CTagStagedStream;

enum AudioFileType { AudioFileWav = 0, AudioFileWma, AudioFileMp3, AudioFileAac, AudioFileM4a, AudioFileOgg,
                     AudioFileApe, AudioFileFlac };

class IAudioTagEditor
{
public:
    virtual int open(const char16_t *path) = 0;
    virtual int openStream(ITagStream *stream) = 0;
    virtual int close() = 0;
    virtual int fileType() = 0;
    virtual int save() = 0;
    virtual int fieldCount() = 0;
    virtual TagField getField(int index) = 0;
    virtual int setField(int index, const TagField &value) = 0;
    virtual int replaceFieldsById(int id, int family, int newId, int kind, int length, const void *data) = 0;
    virtual int addField(int family, int id, int kind, int length, const void *data) = 0;
    virtual int removeField(int index) = 0;
    virtual int clearFamily(int family) = 0;
    virtual int removeFieldsById(int id) = 0;
    virtual int clearAllFields() = 0;
    virtual ~IAudioTagEditor() = default;
};

class CAudioTagEditor : public IAudioTagEditor
{
public:
    CAudioTagEditor();
    ~CAudioTagEditor() override;

    int open(const char16_t *path) override;
    int openStream(ITagStream *stream) override;
    int close() override;
    int fileType() override;
    int save() override;
    int fieldCount() override;
    TagField getField(int index) override;
    int setField(int index, const TagField &value) override;
    int replaceFieldsById(int id, int family, int newId, int kind, int length, const void *data) override;
    int addField(int family, int id, int kind, int length, const void *data) override;
    int removeField(int index) override;
    int clearFamily(int family) override;
    int removeFieldsById(int id) override;
    int clearAllFields() override;

    // Why the last save failed, empty after a successful one.
    const std::string &lastError() const { return m_error; }

private:
    bool audioUnchanged();
    int familyOrder(int order[TagFamilyCount]) const;
    bool locateField(int index, int *family, int *local) const;
    void reloadAll();
    void closeHandlers();

    std::unique_ptr<CTagFileStream> m_file;
    std::unique_ptr<CTagStagedStream> m_staged;
    ITagStream *m_stream = nullptr;
    ITagHandler *m_handlers[TagFamilyCount] = {};
    bool m_dirty[TagFamilyCount] = {};
    int m_type = -1;
    int m_hint = -1;
    std::string m_error;
};

// For tests: called with the written copy of a file just before it is checked and replaces the
// original (null: none).
using TagSaveHook = void (*)(ITagStream *copy);
void setTagSaveHook(TagSaveHook hook);

IAudioTagEditor *createAudioTagEditor();
void destroyAudioTagEditor(IAudioTagEditor *editor);
int audioFileTypeOfPath(const char16_t *path);
int tagFamilyOfFileType(int type);
ITagHandler *createTagHandler(int type, ITagStream *stream);

// Content probes; each starts behind an ID3v2 tag and returns the offset of the audio found or -1.
struct MpegFrameInfo
{
    int version = 0;         // 1, 2 or 25 (MPEG-2.5)
    int layer = 0;
    int sampleRate = 0;
    int bitRate = 0;         // bit/s
    int channels = 0;
    int samplesPerFrame = 0;
    int frameLength = 0;
};
bool parseMpegFrameHeader(const uint8_t header[4], MpegFrameInfo *info);
bool parseAdtsHeader(const uint8_t header[7], MpegFrameInfo *info);
int64_t probeMpegAudio(ITagStream *stream);
int64_t probeAdtsAudio(ITagStream *stream);
int64_t probeApeAudio(ITagStream *stream);
