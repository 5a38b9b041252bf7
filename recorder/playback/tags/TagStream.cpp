/*
 * Reads, edits and commits the bytes of audio files through streams that share one read, write and
 * seek interface. A staged stream records edits as a list of pieces over a base stream, which
 * stays unchanged until a commit. commitInPlace works only while the kept bytes still have their
 * old offsets; commitStagedToNewFile can take any edit, because it writes the whole content to a
 * temporary file, compares checksums and renames it over the original. The read buffer, window and
 * staged stream do not own the stream below them, so it must outlive them.
 */
#include "recorder/playback/tags/TagStream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stream calls take int32_t counts, so a block size has to fit that type.
constexpr int32_t kMoveBlock = 8192;
constexpr int32_t kReadBlock = 4096;
constexpr size_t kCopyBlock = 1 << 20;

// Writes at the descriptor's own file offset, unlike the positioned calls of CTagFileStream. A
// short write continues with the rest; a return of 0 counts as a failure, so the loop cannot spin
// without progress.
bool writeFully(int fd, const uint8_t *data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

} // namespace

// A leftover from the last call is completed first, then whole words are mixed straight from data,
// and up to seven bytes wait in m_carry. For example, calls of 3 and 10 bytes mix one word made of
// 3 + 5 bytes and carry 5.
void CTagHasher::update(const uint8_t *data, size_t length)
{
    // Eight bytes per step, with a carry so that the result does not depend on how the bytes
    // are split into calls.
    while (length > 0 && m_carried > 0 && m_carried < 8) {
        m_carry[m_carried++] = *data++;
        --length;
    }
    if (m_carried == 8) {
        mix(m_carry);
        m_carried = 0;
    }
    for (; length >= 8; data += 8, length -= 8)
        mix(data);
    while (length > 0) {
        m_carry[m_carried++] = *data++;
        --length;
    }
}

// memcpy allows data at any alignment. The word is taken in the machine's byte order, so results
// compare only between machines of the same order.
void CTagHasher::mix(const uint8_t *word8)
{
    uint64_t word;
    std::memcpy(&word, word8, 8);
    m_hash = (m_hash ^ word) * 0x100000001b3ULL;
    // Multiplication carries changes only towards higher bits; the shift brings them back into the
    // lower ones.
    m_hash ^= m_hash >> 29;
}

// Works on a copy of the hash and leaves the carry alone, so more data may be added afterwards.
uint64_t CTagHasher::result() const
{
    uint64_t h = m_hash;
    for (size_t i = 0; i < m_carried; ++i)
        h = (h ^ m_carry[i]) * 0x100000001b3ULL;
    return h ^ m_total;
}

// Moves the tail through one block buffer and leaves the stream position wherever the last step
// put it. With size 100, offset 10 and oldLength 20, a newLength of 5 moves bytes 30-99 to 15-84
// and cuts the size to 85. A newLength of 50 moves them to 60-129, and the gap keeps its old bytes
// until the caller overwrites it. A failure midway leaves the stream partly moved.
int ITagStream::resizeRegion(int64_t offset, uint32_t oldLength, uint32_t newLength)
{
    const int64_t size = this->size();
    if (size < 0 || offset < 0 || offset + int64_t(oldLength) > size)
        return -1;
    if (newLength == oldLength)
        return 0;
    const int64_t delta = int64_t(newLength) - int64_t(oldLength);
    std::vector<uint8_t> block(kMoveBlock);
    const int64_t tail = offset + oldLength;
    // Shrinking copies from front to back, since each write lands before the bytes still to be
    // read. The cut comes last, once the tail has been moved.
    if (delta < 0) {
        int64_t p = tail;
        while (p < size) {
            if (seek(p) != p)
                return -1;
            const int32_t n = read(block.data(), int32_t(std::min<int64_t>(kMoveBlock, size - p)));
            if (n <= 0)
                return -1;
            if (seek(p + delta) != p + delta || write(block.data(), n) != n)
                return -1;
            p += n;
        }
        return setSize(size + delta) == size + delta ? 0 : -1;
    }
    // Growing needs the room first and then copies from the end backwards; going forwards would
    // overwrite tail bytes not yet read.
    if (setSize(size + delta) != size + delta)
        return -1;
    int64_t end = size;
    while (end > tail) {
        const int32_t n = int32_t(std::min<int64_t>(kMoveBlock, end - tail));
        if (seek(end - n) != end - n || read(block.data(), n) != n)
            return -1;
        if (seek(end - n + delta) != end - n + delta || write(block.data(), n) != n)
            return -1;
        end -= n;
    }
    return 0;
}

// Calls the virtual method, so a staged stream only edits its map here while other streams may
// move data.
int resizeFileRegion(uint32_t newLength, ITagStream *stream, int64_t offset, uint32_t oldLength)
{
    if (!stream)
        return -1;
    return stream->resizeRegion(offset, oldLength, newLength);
}

// ---- CTagFileStream

CTagFileStream::CTagFileStream(const std::string &utf8Path)
{
    // Resolving symbolic links first makes a later rename replace the real file and not the link.
    // On any failure below m_fd stays -1, which isOpen reports and the other methods check.
    char resolved[PATH_MAX];
    if (!::realpath(utf8Path.c_str(), resolved))
        return;
    m_path = resolved;
    const int fd = ::open(resolved, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

CTagFileStream::~CTagFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Takes ownership of fd and closes the old descriptor, which still refers to the replaced file.
// m_path stays valid because the new file carries the same name.
void CTagFileStream::adopt(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_pos = 0;
}

// pread works from m_pos and ignores the descriptor's own offset, so a descriptor that was filled
// by plain writes can be adopted as it is. An error after some bytes gives the short count, not
// -1.
int32_t CTagFileStream::read(void *buffer, int32_t count)
{
    if (m_fd < 0 || count < 0)
        return -1;
    auto *out = static_cast<uint8_t *>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, out + done, size_t(count - done), m_pos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += int32_t(n);
        m_pos += n;
    }
    return done;
}

int32_t CTagFileStream::write(const void *buffer, int32_t count)
{
    if (m_fd < 0 || count < 0)
        return -1;
    const auto *in = static_cast<const uint8_t *>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(m_fd, in + done, size_t(count - done), m_pos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += int32_t(n);
        m_pos += n;
    }
    return done;
}

int64_t CTagFileStream::size()
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

// Leaves m_pos alone, so after a cut it may lie past the end.
int64_t CTagFileStream::setSize(int64_t position)
{
    if (m_fd < 0 || position < 0 || ::ftruncate(m_fd, position) != 0)
        return -1;
    return position;
}

int64_t CTagFileStream::tell()
{
    return m_fd < 0 ? -1 : m_pos;
}

int64_t CTagFileStream::seek(int64_t position)
{
    if (m_fd < 0 || position < 0)
        return -1;
    m_pos = position;
    return m_pos;
}

// ---- CTagReadBuffer

CTagReadBuffer::CTagReadBuffer(ITagStream *inner) : m_inner(inner), m_buffer(kReadBlock) {}

// Serves a request from the buffer, then either directly or through one new block. With 10 bytes
// pending, a request for 100 copies those 10, loads 4096 and takes 90, leaving m_offset 90 and
// m_pending 4006. A request for 5000 still needs 4990 and reads them directly into the caller's
// memory.
int32_t CTagReadBuffer::read(void *buffer, int32_t count)
{
    if (!m_inner || count < 0)
        return -1;
    auto *out = static_cast<uint8_t *>(buffer);
    if (count <= m_pending) {
        std::memcpy(out, m_buffer.data() + m_offset, size_t(count));
        m_offset += count;
        m_pending -= count;
        return count;
    }
    const int32_t copied = m_pending;
    if (copied > 0)
        std::memcpy(out, m_buffer.data() + m_offset, size_t(copied));
    // The buffer is marked empty before the inner read, so a failed or direct read leaves no stale
    // block for seek to reuse.
    m_offset = 0;
    m_pending = 0;
    const int32_t remaining = count - copied;
    if (remaining >= kReadBlock) {
        const int32_t n = m_inner->read(out + copied, remaining);
        return copied + std::max(n, 0);
    }
    const int32_t n = m_inner->read(m_buffer.data(), kReadBlock);
    if (n <= 0)
        return copied;
    const int32_t take = std::min(n, remaining);
    std::memcpy(out + copied, m_buffer.data(), size_t(take));
    m_offset = take;
    m_pending = n - take;
    return copied + take;
}

int32_t CTagReadBuffer::write(const void *, int32_t)
{
    return -1;
}

int64_t CTagReadBuffer::size()
{
    return m_inner ? m_inner->size() : -1;
}

int64_t CTagReadBuffer::setSize(int64_t position)
{
    m_offset = m_pending = 0;
    return m_inner ? m_inner->setSize(position) : -1;
}

// The inner stream is ahead by the bytes not yet consumed: inner position 4096 with 4006 pending
// gives 90. This holds only while nobody else moves the inner stream.
int64_t CTagReadBuffer::tell()
{
    if (!m_inner)
        return -1;
    const int64_t inner = m_inner->tell();
    return inner < 0 ? -1 : inner - m_pending;
}

int64_t CTagReadBuffer::seek(int64_t position)
{
    if (!m_inner)
        return -1;
    const int64_t inner = m_inner->tell();
    const int64_t blockStart = inner - (m_offset + m_pending);
    // A target inside the loaded block, its end included, only shifts the offset. With the inner
    // position at 4096 and a full block, seeking to 10 sets m_offset to 10 and m_pending to 4086
    // without touching the inner stream.
    if (inner >= 0 && m_offset + m_pending > 0 && position >= blockStart && position <= inner) {
        const int32_t filled = m_offset + m_pending;
        m_offset = int32_t(position - blockStart);
        m_pending = filled - m_offset;
        return position;
    }
    m_offset = m_pending = 0;
    return m_inner->seek(position);
}

// ---- CTagStreamWindow

int32_t CTagStreamWindow::read(void *buffer, int32_t count) { return m_inner ? m_inner->read(buffer, count) : -1; }
// The window has no position of its own; it reads and writes wherever the inner stream stands, so
// callers seek first if others use that stream.
int32_t CTagStreamWindow::write(const void *buffer, int32_t count) { return m_inner ? m_inner->write(buffer, count) : -1; }

int64_t CTagStreamWindow::size()
{
    const int64_t r = m_inner ? m_inner->size() : -1;
    return r < 0 ? -1 : r - m_base;
}

int64_t CTagStreamWindow::setSize(int64_t position)
{
    const int64_t r = m_inner ? m_inner->setSize(position + m_base) : -1;
    return r < 0 ? -1 : r - m_base;
}

int64_t CTagStreamWindow::tell()
{
    const int64_t r = m_inner ? m_inner->tell() : -1;
    return r < 0 ? -1 : r - m_base;
}

int64_t CTagStreamWindow::seek(int64_t position)
{
    const int64_t r = m_inner ? m_inner->seek(position + m_base) : -1;
    return r < 0 ? -1 : r - m_base;
}

// ---- CTagStagedStream

CTagStagedStream::CTagStagedStream(ITagStream *base) : m_base(base)
{
    reset(base ? base->size() : -1);
}

// Starts again with a single piece that maps the base one to one, or with no piece for an empty or
// unusable base. m_pos is left to the caller.
void CTagStagedStream::reset(int64_t baseSize)
{
    m_pieces.clear();
    m_hintIndex = 0;
    m_hintStart = 0;
    m_size = std::max<int64_t>(baseSize, 0);
    if (m_size > 0) {
        Piece p;
        p.length = m_size;
        m_pieces.push_back(p);
    }
    m_modified = false;
}

void CTagStagedStream::discard()
{
    reset(m_base ? m_base->size() : -1);
    m_pos = 0;
}

// Finds the piece that holds position. With lengths 20, 10 and 70, position 25 gives index 1 and
// start 20. A position at or past the end gives the number of pieces and the total length, and
// leaves the hint unchanged.
size_t CTagStagedStream::pieceAt(int64_t position, int64_t *pieceStart) const
{
    // Accesses mostly move forward (page walks, block copies), so the scan starts at the last hit.
    size_t i = 0;
    int64_t start = 0;
    if (m_hintIndex < m_pieces.size() && position >= m_hintStart) {
        i = m_hintIndex;
        start = m_hintStart;
    }
    for (; i < m_pieces.size(); ++i) {
        if (position < start + m_pieces[i].length) {
            m_hintIndex = i;
            m_hintStart = start;
            *pieceStart = start;
            return i;
        }
        start += m_pieces[i].length;
    }
    *pieceStart = start;
    return m_pieces.size();
}

// Makes position a piece boundary without changing the content; a boundary or the end needs no
// split. Splitting a base piece of 100 bytes at 30 leaves 30 bytes and adds 70 whose source is 30
// further on.
void CTagStagedStream::splitAt(int64_t position)
{
    int64_t start = 0;
    const size_t i = pieceAt(position, &start);
    if (i >= m_pieces.size() || start == position)
        return;
    const int64_t head = position - start;
    // The copy shares the byte block with the head; the two differ only in offset and length.
    Piece tail = m_pieces[i];
    tail.length -= head;
    if (tail.bytes)
        tail.bytesOffset += head;
    else
        tail.source += head;
    m_pieces[i].length = head;
    m_pieces.insert(m_pieces.begin() + long(i) + 1, tail);
    m_hintIndex = i;
    m_hintStart = start;
}

// Both ends become boundaries first, so whole pieces can be dropped: [20, 30) in one piece of 100
// gives 20, 10 and 70, and the middle one goes. With from equal to to, nothing is dropped and the
// call is a pure insertion. Callers must update m_size themselves and keep the hint valid.
size_t CTagStagedStream::replacePieces(int64_t from, int64_t to, std::shared_ptr<std::vector<uint8_t>> bytes,
                                       int64_t *firstStart)
{
    splitAt(from);
    splitAt(to);
    const size_t first = pieceAt(from, firstStart);
    size_t last = first;
    int64_t pos = *firstStart;
    while (last < m_pieces.size() && pos < to) {
        pos += m_pieces[last].length;
        ++last;
    }
    m_pieces.erase(m_pieces.begin() + long(first), m_pieces.begin() + long(last));
    if (bytes) {
        Piece np;
        // The length has to be taken before the move empties the pointer.
        np.length = int64_t(bytes->size());
        np.bytes = std::move(bytes);
        m_pieces.insert(m_pieces.begin() + long(first), np);
    }
    return first;
}

int32_t CTagStagedStream::read(void *buffer, int32_t count)
{
    if (!m_base || count < 0)
        return -1;
    auto *out = static_cast<uint8_t *>(buffer);
    int32_t done = 0;
    int64_t start = 0;
    size_t i = pieceAt(m_pos, &start);
    while (done < count && i < m_pieces.size()) {
        const Piece &p = m_pieces[i];
        const int64_t inPiece = m_pos - start;
        const int32_t n = int32_t(std::min<int64_t>(p.length - inPiece, count - done));
        if (p.bytes) {
            std::memcpy(out + done, p.bytes->data() + p.bytesOffset + inPiece, size_t(n));
        } else {
            // The base position is shared with other users of the base, so each piece seeks before
            // it reads. A short base read ends the loop and its bytes are not counted.
            if (m_base->seek(p.source + inPiece) != p.source + inPiece || m_base->read(out + done, n) != n)
                break;
        }
        done += n;
        m_pos += n;
        start += p.length;
        ++i;
    }
    return done;
}

int32_t CTagStagedStream::write(const void *buffer, int32_t count)
{
    if (!m_base || count < 0)
        return -1;
    if (count == 0)
        return 0;
    // A write past the end first fills the gap with zeros.
    if (m_pos > m_size)
        setSize(m_pos);
    const int64_t end = m_pos + count;
    // Overwriting inside one piece of our own bytes needs no new piece.
    int64_t start = 0;
    const size_t i = pieceAt(m_pos, &start);
    // A block shared by several pieces after a split fails the use_count test and takes the path
    // below, which puts in a new piece.
    if (i < m_pieces.size() && m_pieces[i].bytes && m_pieces[i].bytes.use_count() == 1
        && end <= start + m_pieces[i].length) {
        Piece &p = m_pieces[i];
        std::memcpy(p.bytes->data() + p.bytesOffset + (m_pos - start), buffer, size_t(count));
    } else {
        int64_t s = 0;
        // Only bytes that exist can be replaced. At position 90 of 100, a write of 20 replaces
        // [90, 100) with a 20-byte piece and the size becomes 120.
        const size_t first = replacePieces(
            m_pos, std::min(end, m_size),
            std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t *>(buffer),
                                                   static_cast<const uint8_t *>(buffer) + count),
            &s);
        // The next sequential write begins where this piece ends, so the scan can start here.
        m_hintIndex = first;
        m_hintStart = s;
        m_size = std::max(m_size, end);
    }
    m_pos = end;
    m_modified = true;
    return count;
}

int64_t CTagStagedStream::size()
{
    return m_base ? m_size : -1;
}

int64_t CTagStagedStream::setSize(int64_t position)
{
    if (!m_base || position < 0)
        return -1;
    if (position == m_size)
        return position;
    int64_t s = 0;
    if (position < m_size) {
        replacePieces(position, m_size, nullptr, &s);
        // The remembered piece may have been removed; index 0 at offset 0 is valid for any list.
        m_hintIndex = 0;
        m_hintStart = 0;
    } else {
        replacePieces(m_size, m_size, std::make_shared<std::vector<uint8_t>>(size_t(position - m_size), 0), &s);
    }
    m_size = position;
    m_modified = true;
    return position;
}

int64_t CTagStagedStream::tell()
{
    return m_base ? m_pos : -1;
}

int64_t CTagStagedStream::seek(int64_t position)
{
    if (!m_base || position < 0)
        return -1;
    m_pos = position;
    return m_pos;
}

// The base does not move at all. Unlike the default version, the whole region comes out as zeros,
// old bytes included, so the caller must write its full content afterwards.
int CTagStagedStream::resizeRegion(int64_t offset, uint32_t oldLength, uint32_t newLength)
{
    if (!m_base || offset < 0 || offset + int64_t(oldLength) > m_size)
        return -1;
    if (newLength == oldLength)
        return 0;
    int64_t s = 0;
    replacePieces(offset, offset + int64_t(oldLength),
                  newLength > 0 ? std::make_shared<std::vector<uint8_t>>(newLength, 0) : nullptr, &s);
    m_hintIndex = 0;
    m_hintStart = 0;
    m_size += int64_t(newLength) - int64_t(oldLength);
    m_modified = true;
    return 0;
}

// Own bytes may sit anywhere, but a base piece must start at its source offset. In a base of 100,
// replacing [20, 30) with 10 new bytes passes; inserting 10 at 20 and removing 10 at 60 keeps the
// size but shifts the bytes between, so it fails.
bool CTagStagedStream::fitsInPlace()
{
    if (!m_base || m_size != m_base->size())
        return false;
    int64_t start = 0;
    for (const Piece &p : m_pieces) {
        if (!p.bytes && p.source != start)
            return false;
        start += p.length;
    }
    return true;
}

// Base pieces already lie where they belong, so only own pieces are written. A -1 from the check
// above keeps the staged changes, whereas a failed read or write drops them.
int CTagStagedStream::commitInPlace()
{
    if (!fitsInPlace())
        return -1;
    struct Undo
    {
        int64_t at;
        std::vector<uint8_t> old;
    };
    std::vector<Undo> done;
    int64_t start = 0;
    bool ok = true;
    for (const Piece &p : m_pieces) {
        if (p.bytes) {
            Undo u{start, std::vector<uint8_t>(size_t(p.length))};
            if (m_base->seek(start) != start || m_base->read(u.old.data(), int32_t(p.length)) != p.length) {
                ok = false;
                break;
            }
            // Recorded before the write, so a write that stops halfway is undone as well.
            done.push_back(std::move(u));
            if (m_base->seek(start) != start
                || m_base->write(p.bytes->data() + p.bytesOffset, int32_t(p.length)) != p.length) {
                ok = false;
                break;
            }
        }
        start += p.length;
    }
    if (!ok) {
        for (const Undo &u : done)
            if (m_base->seek(u.at) == u.at)
                m_base->write(u.old.data(), int32_t(u.old.size()));
        discard();
        return -1;
    }
    // The base now holds the staged content, so the map becomes one base piece again; m_pos is
    // kept.
    reset(m_size);
    return 0;
}

// Hashes the same memory that it writes, piece by piece in order, so the result can be compared
// with a hash of the file read back. It moves the base position, and fd must stand at its start.
int CTagStagedStream::writeAllTo(int fd, uint64_t *hash)
{
    CTagHasher h;
    std::vector<uint8_t> block;
    for (const Piece &p : m_pieces) {
        if (p.bytes) {
            const uint8_t *data = p.bytes->data() + p.bytesOffset;
            h.update(data, size_t(p.length));
            if (!writeFully(fd, data, size_t(p.length)))
                return -1;
            continue;
        }
        block.resize(kCopyBlock);
        for (int64_t done = 0; done < p.length;) {
            const int32_t n = int32_t(std::min<int64_t>(int64_t(kCopyBlock), p.length - done));
            if (m_base->seek(p.source + done) != p.source + done || m_base->read(block.data(), n) != n)
                return -1;
            h.update(block.data(), size_t(n));
            if (!writeFully(fd, block.data(), size_t(n)))
                return -1;
            done += n;
        }
    }
    *hash = h.result();
    return 0;
}

int commitStagedToNewFile(CTagFileStream *file, CTagStagedStream *staged)
{
    if (!file || !file->isOpen() || !staged)
        return -1;
    const std::string &path = file->path();
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file must be in the same folder, because rename cannot cross file systems. The
    // longer name adds 15 characters and may exceed the name limit, hence the shorter second try.
    std::string temp = dir + "/." + name + ".tagtmp-XXXXXX";
    int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        temp = dir + "/.tagtmp-XXXXXX";
        fd = ::mkostemp(&temp[0], O_CLOEXEC);
    }
    if (fd < 0)
        return -1;
    auto fail = [&]() {
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    };
    uint64_t written = 0;
    // The data is synced before the rename, so that the name does not come to point at content
    // still unwritten after a crash.
    if (staged->writeAllTo(fd, &written) != 0 || ::fdatasync(fd) != 0)
        return fail();

    // Read the new file back: it must hold exactly what was staged.
    const int64_t expected = staged->size();
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size != expected)
        return fail();
    std::vector<uint8_t> block(kCopyBlock);
    CTagHasher h;
    for (int64_t pos = 0; pos < expected;) {
        const ssize_t n = ::pread(fd, block.data(), block.size(), pos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail();
        h.update(block.data(), size_t(n));
        pos += n;
    }
    if (h.result() != written)
        return fail();

    struct stat orig;
    // mkostemp creates the file with access for its owner only, so the original's mode has to be
    // copied.
    if (::fstat(file->fd(), &orig) == 0) {
        ::fchmod(fd, orig.st_mode & 07777);
        if (orig.st_uid != st.st_uid || orig.st_gid != st.st_gid) {
            if (::fchown(fd, orig.st_uid, orig.st_gid) != 0) {
                // Keep the file's owner or do not replace it.
                return fail();
            }
        }
    }
    // From here on the original is replaced, so the steps after it no longer report failure.
    // Syncing the folder makes the new name itself durable.
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail();
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    // Adopt comes before discard, because discard asks the base for its size and has to see the
    // new file when the staged stream lies on this one.
    file->adopt(fd);
    staged->discard();
    return 0;
}
