/*
 * Computes an MD5 digest in one pass over bytes already in memory. The constructors feed the input
 * to update(), which cuts it into 64-byte blocks for transform() and keeps the remainder in
 * m_buffer; finalize() then pads through update() once more and writes m_digest. m_bitCount
 * doubles as the fill level of m_buffer, so input, padding and length must go in exactly that
 * order. toHexString() only reads the finished digest.
 */
#include "online/MD5Digest.h"

#include <algorithm>
#include <cstring>

namespace {

// n has to lie in 1..31, as n = 0 would shift right by 32, which is undefined; the entries of
// kShift run from 4 to 23.
inline unsigned int rotateLeft(unsigned int x, int n)
{
    return (x << n) | (x >> (32 - n));
}

const unsigned int kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

} // namespace

MD5Digest::MD5Digest(const std::string &bytes)
    : MD5Digest(bytes.data(), bytes.size())
{
}

MD5Digest::MD5Digest(const void *data, size_t length)
{
    update(static_cast<const unsigned char *>(data), length);
    finalize();
}

void MD5Digest::transform(const unsigned char block[64])
{
    unsigned int words[16];
    // Joined low byte first whatever the byte order of the host: the bytes 01 02 00 00 give
    // 0x00000201.
    for (int i = 0; i < 16; ++i)
        words[i] = unsigned(block[i * 4]) | unsigned(block[i * 4 + 1]) << 8 | unsigned(block[i * 4 + 2]) << 16
                   | unsigned(block[i * 4 + 3]) << 24;
    unsigned int a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        unsigned int f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // The later rounds visit the 16 words in other orders: here i = 16, 17, 18 takes the
            // words 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const unsigned int next = d;
        d = c;
        c = b;
        b = b + rotateLeft(a + f + kSine[i] + words[g], kShift[i]);
        a = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5Digest::update(const unsigned char *data, size_t length)
{
    // The bytes waiting in m_buffer: after 70 bytes the count is 560 bits, and 560 / 8 % 64 leaves
    // 6.
    size_t used = size_t(m_bitCount / 8 % 64);
    m_bitCount += static_cast<unsigned long long>(length) * 8;
    size_t offset = 0;
    if (used) {
        const size_t take = std::min(length, 64 - used);
        std::memcpy(m_buffer + used, data, take);
        offset = take;
        if (used + take < 64)
            return;
        transform(m_buffer);
    }
    for (; offset + 64 <= length; offset += 64)
        transform(data + offset);
    if (offset < length)
        std::memcpy(m_buffer, data + offset, length - offset);
}

void MD5Digest::finalize()
{
    unsigned char lengthBytes[8];
    // Taken before the padding goes in, because update() adds the padding to m_bitCount as well.
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<unsigned char>(m_bitCount >> (8 * i));
    const size_t used = size_t(m_bitCount / 8 % 64);
    // Pads up to byte 56 of a block, which leaves 8 for the length, and adds at least the 0x80
    // byte: 55 used bytes give 1, 56 give 64 and so one more block.
    const size_t padding = used < 56 ? 56 - used : 120 - used;
    static const unsigned char pad[64] = {0x80};
    update(pad, padding);
    update(lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            m_digest[i * 4 + k] = static_cast<unsigned char>(m_state[i] >> (8 * k));
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_bitCount = 0;
    m_finalized = true;
}

std::string MD5Digest::toHexString() const
{
    if (!m_finalized)
        return std::string();
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (unsigned char byte : m_digest) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}
