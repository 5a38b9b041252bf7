#pragma once

#include <cstddef>
#include <string>

// RFC 1321 digest of a byte string, finalised on construction.
class MD5Digest
{
public:
    MD5Digest() = default;
    explicit MD5Digest(const std::string &bytes);
    MD5Digest(const void *data, size_t length);

    bool isFinalized() const { return m_finalized; }
    // 32 lower-case hexadecimal digits, or empty when nothing was digested.
    std::string toHexString() const;
    const unsigned char *digest() const { return m_digest; }

private:
    void update(const unsigned char *data, size_t length);
    void finalize();
    void transform(const unsigned char block[64]);

    unsigned int m_state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    unsigned long long m_bitCount = 0;
    unsigned char m_buffer[64] = {};
    unsigned char m_digest[16] = {};
    bool m_finalized = false;
};
