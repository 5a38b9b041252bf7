#pragma once
// The "bplist00" form: an object table, an offset table of object positions and a 32-byte trailer.
// Object 0 is the top object. Every read is checked against the data, and the walk refuses
// reference cycles, nesting deeper than Plist::MaxNestingDepth and object graphs whose expansion
// would grow far beyond the size of the file (shared containers can multiply it exponentially).

#include "export/plist/Plist.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Plist {

// Offsets are read from the offset table where they stand, so a read allocates nothing but the tree.
struct BinaryPlistState
{
    const unsigned char *objects = nullptr; // the data from its first byte up to the offset table
    uint64_t objectsSize = 0;
    const unsigned char *offsetTable = nullptr;
    uint64_t offsetCount = 0;              // entries in the offset table: the number of objects
    int offsetSize = 0;
    uint64_t offsetTableOffset = 0;
    int referenceSize = 0;
    uint32_t objectCount = 0;              // as the trailer says; not used for reading

    // Guards of the walk.
    std::array<uint32_t, MaxNestingDepth> path {}; // containers being read, outermost first
    int depth = 0;
    uint64_t budget = 0;                   // what the value tree may still cost, in bytes
};

// Offset of object n in the data; refuses numbers past the offset table.
uint64_t objectOffset(const BinaryPlistState &state, uint32_t n);

void readTrailer(BinaryPlistState &state, const unsigned char *trailer);
void readOffsetTable(BinaryPlistState &state, const unsigned char *data, uint64_t length);
boost::any readBinaryObject(BinaryPlistState &state, uint32_t n);

// Copy of length bytes from start; "Out of bounds getRange" when they are not all inside.
std::vector<char> getRange(const unsigned char *data, uint64_t size, uint64_t start, uint64_t length);

// The top value of binary data that begins with "bplist00".
boost::any readBinary(const char *data, uint64_t length);

} // namespace Plist
