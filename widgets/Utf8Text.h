#pragma once

// Plain C++ over bytes, no Qt: the recorder's tag library and the online services share it.

#include <cstddef>
#include <cstdint>

namespace utf8text {

// Full UTF-8 check over a byte range (4-byte sequences allowed, no overlongs or surrogates).
inline bool isValidUtf8(const uint8_t *p, size_t length)
{
    size_t i = 0;
    while (i < length) {
        const uint8_t c = p[i];
        int follow;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1; cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2; cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3; cp = c & 0x07;
        } else {
            return false;
        }
        if (i + size_t(follow) >= length)
            return false;
        for (int k = 1; k <= follow; ++k) {
            const uint8_t b = p[i + size_t(k)];
            if ((b & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (b & 0x3F);
        }
        if ((follow == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += size_t(follow) + 1;
    }
    return true;
}

} // namespace utf8text
