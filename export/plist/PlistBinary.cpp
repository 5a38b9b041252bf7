/*
 * Decodes the "bplist00" form into a tree of boost::any values. readBinary() takes the field
 * widths and the table position from the trailer, sets up the offset table, and then reads object
 * 0, which pulls in the rest by recursion. Containers hold object numbers; objectOffset() turns
 * each number into a checked byte position. All functions share one BinaryPlistState, which
 * carries the bounds, the remaining budget and the path of open containers. Bad input raises
 * std::runtime_error, so no partial tree is returned.
 */
#include "export/plist/PlistBinary.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Plist {

namespace {

constexpr uint64_t TrailerSize = 32;
// Rough cost of one value in the tree, to bound what a file may expand into.
constexpr uint64_t NodeCost = 48;
// Seconds from 1970-01-01 to 2001-01-01, where binary dates count from.
constexpr double DateEpochOffset = 978307200.0;

[[noreturn]] void outOfBounds()
{
    throw std::runtime_error("Out of bounds getRange");
}

// Unsigned big-endian number; of a field wider than four bytes the low-order four count.
uint32_t readUnsigned32(const unsigned char *p, int width)
{
    // Eight bytes 00 00 00 00 00 00 01 02 are read from the fifth byte on and give 258.
    if (width > 4) {
        p += width - 4;
        width = 4;
    }
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | p[i];
    return value;
}

// 1, 2 and 4 bytes are unsigned, 8 bytes two's complement; of a longer one the low-order 8 bytes count.
int64_t readInteger(const unsigned char *p, uint64_t bytes)
{
    if (bytes > 8) {
        p += bytes - 8;
        bytes = 8;
    }
    uint64_t value = 0;
    for (uint64_t i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    // Only a full eight bytes can turn negative: eight bytes FF give -1, a single byte FF gives
    // 255.
    return static_cast<int64_t>(value);
}

// One stored object may be referenced many times and is copied into the tree each time, so a small
// file could grow enormously. Each copy is paid for here. Comparing before subtracting keeps the
// unsigned budget from wrapping.
void charge(BinaryPlistState &state, uint64_t cost)
{
    if (cost > state.budget)
        throw std::runtime_error("Plist: object graph too large");
    state.budget -= cost;
}

void checkRange(const BinaryPlistState &state, uint64_t start, uint64_t length)
{
    // The length is compared with the room that is left, because start + length could overflow.
    // With 100 bytes and start 90, length 10 passes and 11 fails; start 100 passes only with
    // length 0.
    if (start > state.objectsSize || length > state.objectsSize - start)
        outOfBounds();
}

// Count of a data, string, array or dictionary object and where its content begins.
uint64_t readCount(const BinaryPlistState &state, uint64_t offset, uint64_t &contentStart)
{
    // The caller has already checked the marker byte through objectOffset(). Its low half holds a
    // count of 0 to 14; 15 means that an integer object with the count follows.
    const unsigned low = state.objects[offset] & 0x0F;
    if (low != 0x0F) {
        contentStart = offset + 1;
        return low;
    }
    const uint64_t intOffset = offset + 1;
    checkRange(state, intOffset, 1);
    // For bytes 5F 10 14 the integer marker 10 announces one byte, so the count is 20 and the
    // content begins three bytes after the marker.
    const uint64_t bytes = uint64_t(1) << (state.objects[intOffset] & 0x0F);
    checkRange(state, intOffset + 1, bytes);
    contentStart = intOffset + 1 + bytes;
    // A negative count becomes a huge unsigned number here, which the callers' range checks then
    // refuse.
    return static_cast<uint64_t>(readInteger(state.objects + intOffset + 1, bytes));
}

// U+20AC takes the three-byte branch and becomes E2 82 AC. The surrogate arithmetic in
// utf16ToUtf8() cannot exceed U+10FFFF, so four bytes are enough.
void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Big-endian UTF-16 to UTF-8; unpaired surrogates are refused.
std::string utf16ToUtf8(const unsigned char *p, uint64_t units)
{
    std::string out;
    out.reserve(units * 2);
    for (uint64_t i = 0; i < units; ++i) {
        // Callers have checked that two bytes per unit are available, so there is no bounds check
        // here.
        uint32_t unit = uint32_t(p[2 * i]) << 8 | p[2 * i + 1];
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            throw std::runtime_error("Plist: invalid UTF-16 string");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= units)
                throw std::runtime_error("Plist: invalid UTF-16 string");
            const uint32_t low = uint32_t(p[2 * i + 2]) << 8 | p[2 * i + 3];
            if (low < 0xDC00 || low > 0xDFFF)
                throw std::runtime_error("Plist: invalid UTF-16 string");
            // Each half supplies ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i then passes over the low half.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        appendUtf8(out, unit);
    }
    return out;
}

// References of an array (count) or a dictionary (2 x count), checked to lie inside the object table.
const unsigned char *objectRefs(const BinaryPlistState &state, uint64_t offset, uint64_t perEntry, uint64_t &count)
{
    uint64_t start = 0;
    count = readCount(state, offset, start);
    // Ensures that start does not lie past the end, so the subtraction below cannot wrap.
    checkRange(state, start, 0);
    // Dividing the room avoids multiplying a count taken from the file, which could overflow. With
    // 1000 bytes left and two-byte references, a dictionary (perEntry 2) may have 250 entries.
    // readBinary() has ruled out a reference size of 0.
    const uint64_t room = (state.objectsSize - start) / uint64_t(state.referenceSize) / perEntry;
    if (count > room)
        outOfBounds();
    return state.objects + start;
}

// A dictionary key: an ASCII or UTF-16 string object, read straight into a string.
std::string readBinaryKey(BinaryPlistState &state, uint32_t n)
{
    const uint64_t offset = objectOffset(state, n);
    const unsigned kind = state.objects[offset] >> 4;
    // Checked on the marker alone, so a container used as a key is refused without being read.
    if (kind != 0x5 && kind != 0x6)
        throw std::runtime_error("Error parsing dictionary.  Key can't be parsed as a string");
    charge(state, NodeCost);
    uint64_t start = 0;
    const uint64_t count = readCount(state, offset, start);
    checkRange(state, start, 0);
    // The count is in UTF-16 units for kind 6, so only half as many fit into the same room.
    if (count > (state.objectsSize - start) / (kind == 0x6 ? 2 : 1))
        outOfBounds();
    charge(state, count);
    if (kind == 0x6)
        return utf16ToUtf8(state.objects + start, count);
    return std::string(reinterpret_cast<const char *>(state.objects + start), count);
}

PlistArray readBinaryArray(BinaryPlistState &state, uint64_t offset)
{
    uint64_t count = 0;
    const unsigned char *refs = objectRefs(state, offset, 1, count);
    PlistArray array;
    // The count is bounded by the bytes present, since objectRefs() has checked it, so a false
    // count cannot request a huge allocation.
    array.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
        array.push_back(readBinaryObject(state, readUnsigned32(refs + i * state.referenceSize, state.referenceSize)));
    return array;
}

PlistDictionary readBinaryDict(BinaryPlistState &state, uint64_t offset)
{
    uint64_t count = 0;
    const unsigned char *refs = objectRefs(state, offset, 2, count);
    const int width = state.referenceSize;
    PlistDictionary dict;
    for (uint64_t i = 0; i < count; ++i) {
        std::string key = readBinaryKey(state, readUnsigned32(refs + i * width, width));
        // All key references come first, then all value references. With three entries and
        // one-byte references, the keys are at 0 to 2 and their values at 3 to 5.
        boost::any value = readBinaryObject(state, readUnsigned32(refs + (count + i) * width, width));
        // The end hint makes insertion cheap when keys arrive in sorted order; other orders work
        // too. When a key occurs twice, the later value wins.
        dict.insert_or_assign(dict.end(), std::move(key), std::move(value));
    }
    return dict;
}

} // namespace

std::vector<char> getRange(const unsigned char *data, uint64_t size, uint64_t start, uint64_t length)
{
    if (start > size || length > size - start)
        outOfBounds();
    // Built from char pointers: from unsigned char ones the copy goes byte by byte instead of in one memcpy.
    const char *first = reinterpret_cast<const char *>(data + start);
    return std::vector<char>(first, first + length);
}

// Expects all 32 bytes to be present, which readBinary() has checked. The fields are big-endian.
void readTrailer(BinaryPlistState &state, const unsigned char *trailer)
{
    state.offsetSize = trailer[6];
    state.referenceSize = trailer[7];
    state.objectCount = readUnsigned32(trailer + 12, 4);
    uint64_t offset = 0;
    for (int i = 24; i < 32; ++i)
        offset = offset << 8 | trailer[i];
    state.offsetTableOffset = offset;
}

void readOffsetTable(BinaryPlistState &state, const unsigned char *data, uint64_t length)
{
    if (state.offsetSize < 1)
        throw std::runtime_error("Plist: invalid offset size");
    // The data holds at least a header and a trailer by now, so the subtraction cannot wrap.
    if (state.offsetTableOffset > length - TrailerSize)
        outOfBounds();
    const uint64_t regionSize = length - TrailerSize - state.offsetTableOffset;
    // An incomplete last entry lies partly outside the table.
    if (regionSize % uint64_t(state.offsetSize))
        outOfBounds();
    // The number of entries comes from the space between the table's start and the trailer: 100
    // bytes with the table at 60 leave 8 bytes, so 8 entries of one byte or 4 of two.
    // objectOffset() checks references against this number, not against objectCount.
    state.offsetCount = regionSize / uint64_t(state.offsetSize);
    state.offsetTable = data + state.offsetTableOffset;
}

uint64_t objectOffset(const BinaryPlistState &state, uint32_t n)
{
    if (n >= state.offsetCount)
        throw std::runtime_error("Plist: object reference out of range");
    const uint64_t offset = readUnsigned32(state.offsetTable + uint64_t(n) * state.offsetSize, state.offsetSize);
    // Guarantees that the marker byte can be read; what follows it is checked by each object's own
    // reader.
    checkRange(state, offset, 1);
    return offset;
}

boost::any readBinaryObject(BinaryPlistState &state, uint32_t n)
{
    const uint64_t offset = objectOffset(state, n);
    // Paid before the object is decoded, so even values without content use up the budget.
    charge(state, NodeCost);
    const unsigned char marker = state.objects[offset];
    const unsigned low = marker & 0x0F;
    switch (marker >> 4) {
    case 0x0:
        switch (marker) {
        case 0x08:
            return false;
        case 0x09:
            return true;
        case 0x00:
            throw std::runtime_error("Plist: null byte encountered, unsure how to parse");
        case 0x0F:
            throw std::runtime_error("Plist: fill byte encountered, unsure how to parse");
        default:
            throw std::runtime_error(std::string("Plist: unknown header ") + static_cast<char>(marker));
        }
    case 0x1: {
        // The low half of the marker is a power of two: 0 means one byte, 3 means eight.
        const uint64_t bytes = uint64_t(1) << low;
        checkRange(state, offset + 1, bytes);
        return readInteger(state.objects + offset + 1, bytes);
    }
    case 0x2: {
        const uint64_t bytes = uint64_t(1) << low;
        checkRange(state, offset + 1, bytes);
        const unsigned char *p = state.objects + offset + 1;
        if (bytes == 4) {
            const uint32_t bits = readUnsigned32(p, 4);
            float value;
            // Copies the bit pattern into the float; a cast would convert the number instead.
            std::memcpy(&value, &bits, 4);
            return static_cast<double>(value);
        }
        if (bytes == 8) {
            const uint64_t bits = static_cast<uint64_t>(readInteger(p, 8));
            double value;
            std::memcpy(&value, &bits, 8);
            return value;
        }
        throw std::runtime_error("Plist: unsupported real width");
    }
    case 0x3: {
        checkRange(state, offset + 1, 8);
        const uint64_t bits = static_cast<uint64_t>(readInteger(state.objects + offset + 1, 8));
        double since2001;
        std::memcpy(&since2001, &bits, 8);
        // Fractions of a second are cut off toward zero. A stored 0 gives 978307200, the start of
        // 2001.
        const double since1970 = std::trunc(since2001 + DateEpochOffset);
        // Outside int64 the conversion would be undefined.
        if (!(since1970 > -9.2e18 && since1970 < 9.2e18))
            throw std::runtime_error("Plist: date out of range");
        return PlistDate(static_cast<int64_t>(since1970));
    }
    case 0x4:
    case 0x5: {
        uint64_t start = 0;
        const uint64_t count = readCount(state, offset, start);
        // Has to come before the copy below, because the string constructor does no checking of
        // its own.
        checkRange(state, start, count);
        charge(state, count);
        if (marker >> 4 == 0x4)
            return getRange(state.objects, state.objectsSize, start, count);
        return std::string(reinterpret_cast<const char *>(state.objects + start), count);
    }
    case 0x6: {
        uint64_t start = 0;
        const uint64_t units = readCount(state, offset, start);
        checkRange(state, start, 0);
        if (units > (state.objectsSize - start) / 2)
            outOfBounds();
        charge(state, units * 2);
        return utf16ToUtf8(state.objects + start, units);
    }
    case 0xA:
    case 0xD: {
        // The path lists the containers open between the root and this object. Meeting n there
        // means it contains itself, and the recursion would not end. The same container used twice
        // side by side is allowed.
        for (int k = 0; k < state.depth; ++k)
            if (state.path[k] == n)
                throw std::runtime_error("Plist: object reference cycle");
        // Checked before the path is written to, so depth stays at or below MaxNestingDepth.
        if (state.depth >= MaxNestingDepth)
            throw std::runtime_error("Plist: nesting too deep");
        state.path[state.depth++] = n;
        boost::any value;
        if (marker >> 4 == 0xA)
            value = readBinaryArray(state, offset);
        else
            value = readBinaryDict(state, offset);
        // Not reached when a nested read throws, which does no harm, because the state is local to
        // readBinary() and ends with it.
        --state.depth;
        return value;
    }
    default:
        throw std::runtime_error("This type is not supported");
    }
}

boost::any readBinary(const char *data, uint64_t length)
{
    // Eight bytes of header plus the trailer make 40, the least that lets the trailer be located
    // without wrapping.
    if (length < 8 + TrailerSize)
        throw std::runtime_error("Plist: binary data too short");
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    BinaryPlistState state;
    readTrailer(state, bytes + length - TrailerSize);
    // A size of 0 would cause a division by zero in objectRefs().
    if (state.referenceSize < 1)
        throw std::runtime_error("Plist: invalid reference size");
    readOffsetTable(state, bytes, length);
    state.objects = bytes;
    // Objects must end where the offset table begins, so no object can reach into the table or the
    // trailer.
    state.objectsSize = state.offsetTableOffset;
    // The fixed 16 MiB lets small files share objects freely, and the rest grows with the file.
    // For 1000 bytes the budget is 16841216, enough for about 350000 values at NodeCost each.
    state.budget = 64 * length + (uint64_t(16) << 20);
    return readBinaryObject(state, 0);
}

} // namespace Plist
