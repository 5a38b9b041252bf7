// Byte streams of the audio tag library.
//
// Every change the library makes to a file goes through ITagStream. A context opened on a path
// stages its changes in a CTagStagedStream and commits them at the end of a save: changes that
// keep every byte of the file where it was are written in place (with the old bytes restored if
// a write fails); anything that moves data is written to a new file in the same folder, read back
// and checked, and renamed over the original. A failed save leaves the original file as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ITagStream
{
public:
    virtual ~ITagStream() = default;
    // Bytes read (0 at the end or on an error), -1 when the stream is not usable.
    virtual int32_t read(void *buffer, int32_t count) = 0;
    // Bytes written, -1 when not usable or read-only.
    virtual int32_t write(const void *buffer, int32_t count) = 0;
    virtual int64_t size() = 0;
    virtual int64_t setSize(int64_t position) = 0;
    virtual int64_t tell() = 0;
    virtual int64_t seek(int64_t position) = 0;
    // Makes [offset, offset + oldLength) newLength bytes long, moving what follows. The default
    // moves the rest of the stream in 8192-byte blocks; staged streams only rearrange their map.
    virtual int resizeRegion(int64_t offset, uint32_t oldLength, uint32_t newLength);
};

// -1 for a null stream, a range past the end or a failed move; 0 otherwise.
int resizeFileRegion(uint32_t newLength, ITagStream *stream, int64_t offset, uint32_t oldLength);

// A regular file opened for reading and writing.
class CTagFileStream : public ITagStream
{
public:
    explicit CTagFileStream(const std::string &utf8Path);
    ~CTagFileStream() override;
    bool isOpen() const { return m_fd >= 0; }
    const std::string &path() const { return m_path; }
    int fd() const { return m_fd; }

    int32_t read(void *buffer, int32_t count) override;
    int32_t write(const void *buffer, int32_t count) override;
    int64_t size() override;
    int64_t setSize(int64_t position) override;
    int64_t tell() override;
    int64_t seek(int64_t position) override;

    // Takes over a new file that has replaced ours under the same path.
    void adopt(int fd);

private:
    int m_fd = -1;
    int64_t m_pos = 0;
    std::string m_path; // resolved, so that a replacement lands beside the real file
};

// Read-only 4096-byte buffer over another stream, for readers that fetch headers piecewise.
class CTagReadBuffer : public ITagStream
{
public:
    explicit CTagReadBuffer(ITagStream *inner);
    int32_t read(void *buffer, int32_t count) override;
    int32_t write(const void *buffer, int32_t count) override;
    int64_t size() override;
    int64_t setSize(int64_t position) override;
    int64_t tell() override;
    int64_t seek(int64_t position) override;

private:
    ITagStream *m_inner;
    std::vector<uint8_t> m_buffer;
    int32_t m_offset = 0;   // read offset inside the buffer
    int32_t m_pending = 0;  // buffered bytes not yet consumed
};

// A view of another stream that starts at a base offset.
class CTagStreamWindow : public ITagStream
{
public:
    CTagStreamWindow(ITagStream *inner, int64_t base) : m_inner(inner), m_base(base) {}
    int32_t read(void *buffer, int32_t count) override;
    int32_t write(const void *buffer, int32_t count) override;
    int64_t size() override;
    int64_t setSize(int64_t position) override;
    int64_t tell() override;
    int64_t seek(int64_t position) override;

private:
    ITagStream *m_inner;
    int64_t m_base;
};

// Holds all changes to an underlying stream in memory as a map of pieces, each either a range of
// the underlying stream or bytes of its own, until they are committed or dropped.
class CTagStagedStream : public ITagStream
{
public:
    explicit CTagStagedStream(ITagStream *base);
    int32_t read(void *buffer, int32_t count) override;
    int32_t write(const void *buffer, int32_t count) override;
    int64_t size() override;
    int64_t setSize(int64_t position) override;
    int64_t tell() override;
    int64_t seek(int64_t position) override;
    int resizeRegion(int64_t offset, uint32_t oldLength, uint32_t newLength) override;

    bool isModified() const { return m_modified; }
    // True when every byte of the underlying stream stays at its offset and the size is kept.
    bool fitsInPlace();
    // Forgets all changes; the stream shows the underlying stream again.
    void discard();
    // Writes the staged changes into the underlying stream in place (only when fitsInPlace);
    // on a failed write the old bytes are put back. 0 or -1.
    int commitInPlace();
    // Writes the whole staged content to a file descriptor from its start, with the checksum
    // of what was written (CTagHasher) through hash; 0 or -1.
    int writeAllTo(int fd, uint64_t *hash);

private:
    struct Piece
    {
        int64_t length = 0;
        int64_t source = 0;          // offset in the underlying stream when bytes is null
        std::shared_ptr<std::vector<uint8_t>> bytes;
        int64_t bytesOffset = 0;     // offset inside bytes
    };
    size_t pieceAt(int64_t position, int64_t *pieceStart) const;
    void splitAt(int64_t position);
    // Puts one piece of own bytes (none for null) in place of the pieces over [from, to). Returns
    // the index where it went, with the start of that range through firstStart.
    size_t replacePieces(int64_t from, int64_t to, std::shared_ptr<std::vector<uint8_t>> bytes, int64_t *firstStart);
    void reset(int64_t baseSize);

    ITagStream *m_base;
    std::vector<Piece> m_pieces;
    int64_t m_size = 0;
    int64_t m_pos = 0;
    bool m_modified = false;
    mutable size_t m_hintIndex = 0;
    mutable int64_t m_hintStart = 0;
};

// Replaces the file of stream with the staged content: a new file beside it, written, synced,
// read back and compared, then renamed over the original. 0 or -1 (the original untouched).
int commitStagedToNewFile(CTagFileStream *file, CTagStagedStream *staged);

// 64-bit checksum used to check a rewritten file against what was meant to be written.
class CTagHasher
{
public:
    void update(const uint8_t *data, size_t length);
    uint64_t result() const;

private:
    void mix(const uint8_t *word8);
    uint64_t m_hash = 0xcbf29ce484222325ULL;
    uint8_t m_carry[8] = {};
    size_t m_carried = 0;
    uint64_t m_total = 0;
};
