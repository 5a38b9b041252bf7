// Byte-order helpers shared by the tag readers and writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace tagbytes {

// Casts each byte before shifting: p[0] would otherwise promote to signed int, and a top byte of
// 0x80 or more shifted by 24 would not fit. The readers check no length, so the caller guarantees
// the bytes.
inline uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
inline uint32_t be24(const uint8_t *p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
inline uint16_t be16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint64_t be64(const uint8_t *p) { return uint64_t(be32(p)) << 32 | be32(p + 4); }
inline uint32_t le32(const uint8_t *p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
inline uint16_t le16(const uint8_t *p) { return uint16_t(p[1] << 8 | p[0]); }
inline uint64_t le64(const uint8_t *p) { return uint64_t(le32(p + 4)) << 32 | le32(p); }
// Joins the low seven bits of four bytes and ignores each top bit. Bytes 00 00 02 01 give 2 * 128
// + 1 = 257.
inline uint32_t syncsafe32(const uint8_t *p)
{
    return uint32_t(p[0] & 0x7F) << 21 | uint32_t(p[1] & 0x7F) << 14 | uint32_t(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

inline void putBe32(uint8_t *p, uint32_t v) { p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v); }
// Bits above the low 24 are dropped without notice, so the caller checks the range first.
inline void putBe24(uint8_t *p, uint32_t v) { p[0] = uint8_t(v >> 16); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v); }
inline void putBe16(uint8_t *p, uint32_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void putBe64(uint8_t *p, uint64_t v) { putBe32(p, uint32_t(v >> 32)); putBe32(p + 4, uint32_t(v)); }
inline void putLe32(uint8_t *p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24); }
inline void putLe16(uint8_t *p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void putLe64(uint8_t *p, uint64_t v) { putLe32(p, uint32_t(v)); putLe32(p + 4, uint32_t(v >> 32)); }
// Inverse of syncsafe32 for values below 2^28: 257 becomes 00 00 02 01. Higher bits are lost.
inline void putSyncsafe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 21 & 0x7F); p[1] = uint8_t(v >> 14 & 0x7F); p[2] = uint8_t(v >> 7 & 0x7F); p[3] = uint8_t(v & 0x7F);
}

// Growable output buffer for building a tag before it is written in one go.
class ByteWriter
{
public:
    std::string bytes;
    size_t size() const { return bytes.size(); }
    // The pointer reaches into the string's storage, so a later append may invalidate it. Fetch it
    // again after growing the buffer; pos must already exist.
    uint8_t *at(size_t pos) { return reinterpret_cast<uint8_t *>(&bytes[pos]); }
    void raw(const void *p, size_t n) { bytes.append(static_cast<const char *>(p), n); }
    // Appends up to the terminating NUL but not the NUL itself; add it with zeros or u8 where a
    // format needs one.
    void str(const char *s) { bytes.append(s); }
    void zeros(size_t n) { bytes.append(n, '\0'); }
    void u8(uint32_t v) { bytes.push_back(char(v)); }
    void be16(uint32_t v) { uint8_t b[2]; putBe16(b, v); raw(b, 2); }
    void be32(uint32_t v) { uint8_t b[4]; putBe32(b, v); raw(b, 4); }
    void be64(uint64_t v) { uint8_t b[8]; putBe64(b, v); raw(b, 8); }
    void le16(uint32_t v) { uint8_t b[2]; putLe16(b, v); raw(b, 2); }
    void le32(uint32_t v) { uint8_t b[4]; putLe32(b, v); raw(b, 4); }
    void le64(uint64_t v) { uint8_t b[8]; putLe64(b, v); raw(b, 8); }
};

} // namespace tagbytes
