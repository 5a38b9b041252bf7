// Any bytes either read to a dictionary or fail with an exception; nothing else may happen.
#include "export/plist/Plist.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PlistDictionary dictionary;
    try {
        Plist::readBytes(reinterpret_cast<const char *>(data), static_cast<int64_t>(size), dictionary);
    } catch (const std::exception &) {
    }
    return 0;
}
