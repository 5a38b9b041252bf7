// Byte streams: a file, a memory block or a view of another stream from an offset.
#pragma once

#include "platform/vidloom/core.h"

#include <vector>

struct AVIOContext;

namespace vl {

class Stream : public Object {
public:
    Stream() : Object(VL_KIND_STREAM) {}

    // Positioned access; safe from several threads at once (each opener has its own position).
    virtual int64_t readAt(int64_t pos, uint8_t *buf, int64_t size) = 0;
    virtual int64_t writeAt(int64_t pos, const uint8_t *buf, int64_t size) = 0;
    virtual int64_t size() = 0;
    virtual bool writable() const { return false; }
    // A name hint for format probing (the file name of the file underneath, if any).
    virtual std::string nameHint() const { return {}; }
    // Names the bytes for caches of what was learnt from them: equal for two openings of an
    // unchanged file, empty when the bytes have no lasting identity.
    virtual std::string identity() const { return {}; }
    // Cuts the bytes back to `length` (false where that cannot be done).
    virtual bool truncate(int64_t) { return false; }
    // The errno of the last write that failed, 0 when none did.
    virtual int writeError() const { return 0; }

    std::mutex cursorLock;          // serialises vlStreamRead / vlStreamWrite on one stream
    int64_t cursor = 0;             // their position
    std::atomic<int> mode{0};
    int mediaInfo = 0;
};

class FileStream : public Stream {
public:
    static std::shared_ptr<FileStream> open(const std::string &path, bool write);
    // Writes through a descriptor the caller opened (read-write, a plain file); the stream owns it from now on.
    static std::shared_ptr<FileStream> adoptForWriting(int fd, const std::string &path);
    ~FileStream() override;
    int64_t readAt(int64_t pos, uint8_t *buf, int64_t size) override;
    int64_t writeAt(int64_t pos, const uint8_t *buf, int64_t size) override;
    int64_t size() override;
    bool writable() const override { return m_write; }
    std::string nameHint() const override { return m_path; }
    std::string identity() const override { return m_identity; }
    bool truncate(int64_t length) override;
    int writeError() const override { return m_writeError; }

    struct Descriptor;

private:
    // Readings of one file share its descriptor (all access is positioned), which may be closed while nobody
    // reads: a project that uses one file in thousands of clips, or a thousand files, would otherwise hold
    // thousands of descriptors, past what a process may open.
    std::shared_ptr<Descriptor> m_file;
    std::atomic<int> m_writeError{0};
    std::string m_identity;
    bool m_write = false;
    std::string m_path;
};

class MemoryStream : public Stream {
public:
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    int64_t readAt(int64_t pos, uint8_t *buf, int64_t size) override;
    int64_t writeAt(int64_t, const uint8_t *, int64_t) override { return -1; }
    int64_t size() override { return int64_t(m_bytes.size()); }

private:
    const std::vector<uint8_t> m_bytes;
};

class ViewStream : public Stream {
public:
    ViewStream(std::shared_ptr<Stream> parent, int64_t offset, int64_t length)
        : m_parent(std::move(parent)), m_offset(offset), m_length(length) {}
    int64_t readAt(int64_t pos, uint8_t *buf, int64_t size) override;
    int64_t writeAt(int64_t pos, const uint8_t *buf, int64_t size) override;
    int64_t size() override;
    bool writable() const override { return m_parent->writable(); }
    std::string nameHint() const override { return m_parent->nameHint(); }
    bool truncate(int64_t length) override { return length >= 0 && m_parent->truncate(m_offset + length); }
    int writeError() const override { return m_parent->writeError(); }

private:
    std::shared_ptr<Stream> m_parent;
    const int64_t m_offset;
    const int64_t m_length; // 0 = to the end of the parent
};

// An AVIOContext over a stream with its own position. The cancel flag (may be null) and the
// engine's abort are polled by FFmpeg through the interrupt callback of the format context.
struct StreamIO {
    static std::unique_ptr<StreamIO> create(std::shared_ptr<Stream> s, bool write);
    ~StreamIO();

    std::shared_ptr<Stream> stream;
    int64_t pos = 0;
    AVIOContext *avio = nullptr;
    // Polled before every read: custom I/O is not covered by FFmpeg's own interrupt checks.
    int (*interrupted)(void *) = nullptr;
    void *interruptOpaque = nullptr;
};

} // namespace vl
