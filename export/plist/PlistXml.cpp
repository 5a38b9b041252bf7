// XML form of a property list, read with pugixml.
#include "export/plist/Plist.h"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Plist {

namespace {

// Turns the text of an XML property list into a tree of boost::any values, and base64 text into
// bytes. readXmlDocument parses with pugixml, checks the raw bytes against the encoding it
// reports, then hands the first element inside "plist" to readXmlNode. That picks a reader by tag
// name; the dictionary and array readers call back into it with depth + 1, which bounds the
// recursion. Leaf values are built from the joined text of their element. Broken structure or
// encoding throws std::runtime_error, while number text without digits reads as 0.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Gives -1 for whatever is not a digit of the base, the terminating zero included, so a digit loop
// stops by itself at the end of the text. In base 10 an 'a' becomes 10 and fails the comparison
// with base.
int digitValue(char c, unsigned base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v >= 0 && unsigned(v) < base ? v : -1;
}

// Leading white space, an optional sign and decimal digits up to the first other character, or
// hexadecimal digits after "0x"/"0X" (other writers emit those); 0 when there are none. Values
// beyond 64 bits saturate.
int64_t integerFromText(const char *p)
{
    while (isSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned base = 10;
    // A hexadecimal digit must follow the x; a bare "0x" stays decimal and reads as 0. The order
    // of the tests keeps the reads inside the string, as each character is looked at only once the
    // one before it is known not to be the terminator.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2], 16) >= 0) {
        base = 16;
        p += 2;
    }
    // The magnitude is gathered unsigned, and a negative number may reach 2^63, one more than a
    // positive one.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (int digit; (digit = digitValue(*p, base)) >= 0; ++p) {
        // Tested before multiplying, so the next line cannot pass the limit or wrap. With the
        // positive limit 9223372036854775807 and value 922337203685477580, a digit 7 gives (limit
        // - 7) / 10 = 922337203685477580 and is taken; an 8 gives 922337203685477579 and
        // saturates.
        if (value > (limit - unsigned(digit)) / base) {
            value = limit;
            break;
        }
        value = value * base + unsigned(digit);
    }
    // A magnitude of 2^63 does not fit a positive int64_t that could be negated, so the minimum is
    // returned directly.
    if (negative)
        return value == uint64_t(std::numeric_limits<int64_t>::max()) + 1 ? std::numeric_limits<int64_t>::min()
                                                                          : -int64_t(value);
    return int64_t(value);
}

// A decimal real independent of the process locale (Qt programs switch LC_NUMERIC to the user's).
double realFromText(const char *p)
{
    while (isSpace(*p))
        ++p;
    // std::from_chars accepts neither leading white space nor a plus sign, so both are passed over
    // by hand.
    const bool plus = *p == '+';
    if (plus)
        ++p;
    const char *end = p + std::strlen(p);
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars leaves value untouched when the number is out of range, so the result is chosen
    // here: "1e999" gives infinity, "-1e-999" gives -0.0.
    if (result.ec == std::errc::result_out_of_range) {
        const char *exponent = std::strpbrk(p, "eE");
        const bool tiny = exponent && exponent[1] == '-';
        const bool negative = *p == '-';
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

// The lead byte gives the number of continuation bytes and the top bits of the code point; each
// continuation byte adds six bits. For E2 82 AC extra is 2 and cp runs through 0x02, 0x82 and
// 0x20AC. An empty buffer is valid.
bool validUtf8(const unsigned char *p, size_t n)
{
    size_t i = 0;
    while (i < n) {
        // Skip ASCII eight bytes at a time.
        while (i + 8 <= n) {
            // Copied with memcpy because p + i need not be aligned for a uint64_t. The mask tests
            // the top bit of all eight bytes, so byte order does not matter.
            uint64_t block;
            std::memcpy(&block, p + i, 8);
            if (block & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        // The block loop may have used up the last bytes, and p[i] would then lie past the end.
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        // 80..BF are continuation bytes, and C0 and C1 could only start overlong forms, so none of
        // them may lead. That is why the overlong test below needs no two-byte case.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i - 1 < extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// A high surrogate must be followed directly by a low one, and a low one may not stand alone: D83D
// DE00 passes, DE00 by itself does not.
bool validUtf16(const unsigned char *p, size_t n, bool bigEndian)
{
    if (n % 2)
        return false;
    for (size_t i = 0; i < n; i += 2) {
        const unsigned unit = bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= n)
                return false;
            const unsigned low = bigEndian ? (p[i + 2] << 8 | p[i + 3]) : (p[i + 3] << 8 | p[i + 2]);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // With the loop's own step this passes over both units of the pair; otherwise the low
            // one would be refused as unpaired.
            i += 2;
        }
    }
    return true;
}

bool validUtf32(const unsigned char *p, size_t n, bool bigEndian)
{
    if (n % 4)
        return false;
    for (size_t i = 0; i < n; i += 4) {
        // The top byte is widened first, because 0x80 or more shifted left by 24 does not fit a
        // signed int.
        const uint32_t cp = bigEndian ? (uint32_t(p[i]) << 24 | p[i + 1] << 16 | p[i + 2] << 8 | p[i + 3])
                                      : (uint32_t(p[i + 3]) << 24 | p[i + 2] << 16 | p[i + 1] << 8 | p[i]);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
    }
    return true;
}

// pugixml passes malformed text through or drops it silently; refuse it instead.
void checkEncoding(const char *data, size_t length, pugi::xml_encoding encoding)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    bool valid = true;
    switch (encoding) {
    case pugi::encoding_utf8:
        valid = validUtf8(p, length);
        break;
    case pugi::encoding_utf16_le:
    case pugi::encoding_utf16_be:
        valid = validUtf16(p, length, encoding == pugi::encoding_utf16_be);
        break;
    case pugi::encoding_utf32_le:
    case pugi::encoding_utf32_be:
        valid = validUtf32(p, length, encoding == pugi::encoding_utf32_be);
        break;
    default:
        break;
    }
    if (!valid)
        throw std::runtime_error("Plist: XML text is not validly encoded");
}

inline bool named(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

// All text of an element: its text and CDATA pieces joined. A comment or processing instruction
// splits the text into pieces but adds nothing.
std::string textOf(const pugi::xml_node &node)
{
    std::string text;
    for (pugi::xml_node piece = node.first_child(); piece; piece = piece.next_sibling()) {
        if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata)
            text += piece.value();
    }
    return text;
}

// Comments and processing instructions are kept as nodes only so that they can be skipped in text;
// white space is kept so that a string of blanks reads as the blanks it holds.
constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata;

// Empty text counts as blank. CDATA does not, even when it holds only blanks, so between elements
// it is not passed over and its empty name makes the readers throw.
bool isBlankText(const pugi::xml_node &node)
{
    if (node.type() != pugi::node_pcdata)
        return false;
    for (const char *p = node.value(); *p; ++p) {
        if (!isSpace(*p))
            return false;
    }
    return true;
}

// The element children of a container: comments, instructions and the white space between
// elements passed over.
pugi::xml_node firstElement(pugi::xml_node node)
{
    while (node && (node.type() == pugi::node_comment || node.type() == pugi::node_pi || isBlankText(node)))
        node = node.next_sibling();
    return node;
}

pugi::xml_node nextElement(const pugi::xml_node &node)
{
    return firstElement(node.next_sibling());
}

} // namespace

boost::any readXmlNode(const pugi::xml_node &node, int depth);

// Takes the children in pairs, key then value, and throws as soon as the pattern breaks, so a
// partial dictionary is never returned. An empty element gives an empty dictionary.
PlistDictionary readXmlDict(const pugi::xml_node &node, int depth)
{
    PlistDictionary dict;
    for (pugi::xml_node current = firstElement(node.first_child()); current;) {
        if (!named(current, "key"))
            throw std::runtime_error("Plist: XML dictionary key expected but not found");
        std::string key = textOf(current);
        const pugi::xml_node valueNode = nextElement(current);
        if (!valueNode)
            throw std::runtime_error("Plist: XML dictionary value expected for key " + key + "but not found");
        if (named(valueNode, "key"))
            throw std::runtime_error("Plist: XML dictionary value expected for key " + key
                                     + "but found another key node");
        // Keys usually arrive sorted, so the end is the right hint; a repeated key keeps the last value.
        dict.insert_or_assign(dict.end(), std::move(key), readXmlNode(valueNode, depth + 1));
        current = nextElement(valueNode);
    }
    return dict;
}

PlistArray readXmlArray(const pugi::xml_node &node, int depth)
{
    PlistArray array;
    for (pugi::xml_node child = firstElement(node.first_child()); child; child = nextElement(child))
        array.push_back(readXmlNode(child, depth + 1));
    return array;
}

PlistDate readXmlDate(const pugi::xml_node &node)
{
    PlistDate date;
    date.setFromText(textOf(node));
    return date;
}

// The first letter only narrows the choice; named() decides, and a tag that matches nothing leaves
// the switch and throws. The type stored matters, because boost::any_cast needs the exact one:
// int64_t for "integer", double for "real", bool for "true" and "false", std::string for "string".
boost::any readXmlNode(const pugi::xml_node &node, int depth)
{
    // The top value has depth 0, so a value at MaxNestingDepth is still read and one level deeper
    // is refused, scalars included.
    if (depth > MaxNestingDepth)
        throw std::runtime_error("Plist: nesting too deep");
    const char *name = node.name();
    switch (name[0]) {
    case 'd':
        if (named(node, "dict"))
            return readXmlDict(node, depth);
        if (named(node, "data")) {
            return decodeBase64(textOf(node));
        }
        if (named(node, "date"))
            return readXmlDate(node);
        break;
    case 'a':
        if (named(node, "array"))
            return readXmlArray(node, depth);
        break;
    case 's':
        if (named(node, "string"))
            return textOf(node);
        break;
    case 'i':
        if (named(node, "integer"))
            return integerFromText(textOf(node).c_str());
        break;
    case 'r':
        if (named(node, "real"))
            return realFromText(textOf(node).c_str());
        break;
    case 'f':
        if (named(node, "false"))
            return false;
        break;
    case 't':
        if (named(node, "true"))
            return true;
        break;
    default:
        break;
    }
    throw std::runtime_error(std::string("Plist: XML unknown node type ") + name);
}

boost::any readXmlDocument(const char *data, size_t length)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(data, length, ParseOptions, pugi::encoding_auto);
    if (!result)
        throw std::runtime_error(std::string("Plist: XML parsed with error ") + result.description());
    // Has to follow the parse, which supplies the detected encoding. load_buffer works on its own
    // copy, so these are still the caller's original bytes.
    checkEncoding(data, length, result.encoding);
    // A missing or empty "plist" yields a null node with an empty name, which readXmlNode refuses
    // by throwing. Elements after the first are ignored.
    return readXmlNode(firstElement(document.child("plist").first_child()), 0);
}

// Gathers four 6-bit values and writes them as three bytes: "TWFu" gives 19, 22, 5, 46 and so the
// bytes 77, 97, 110, "Man". Skipped characters such as line breaks do not disturb a group.
PlistData decodeBase64(const char *text, size_t length)
{
    // 0..63 for the alphabet, 64 for "=", 255 for characters that are skipped.
    static const auto table = [] {
        std::array<unsigned char, 256> t {};
        t.fill(255);
        for (int i = 0; i < 26; ++i) {
            t['A' + i] = static_cast<unsigned char>(i);
            t['a' + i] = static_cast<unsigned char>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            t['0' + i] = static_cast<unsigned char>(52 + i);
        t['+'] = 62;
        t['/'] = 63;
        t['='] = 64;
        return t;
    }();

    PlistData bytes;
    // Room for three bytes per full group plus a padded rest, so the appends below do not
    // reallocate.
    bytes.reserve(length / 4 * 3 + 3);
    unsigned char group[4];
    int gathered = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char v = table[static_cast<unsigned char>(text[i])];
        if (v == 255)
            continue;
        // The first "=" ends the decoding, whatever follows. Two gathered values hold one whole
        // byte and three hold two: "TWE=" gives 19, 22, 4 and so 77, 97.
        if (v == 64) {
            if (gathered == 2)
                bytes.push_back(static_cast<char>(group[0] << 2 | group[1] >> 4));
            else if (gathered == 3) {
                bytes.push_back(static_cast<char>(group[0] << 2 | group[1] >> 4));
                bytes.push_back(static_cast<char>((group[1] & 15) << 4 | group[2] >> 2));
            }
            return bytes;
        }
        group[gathered++] = v;
        if (gathered == 4) {
            bytes.push_back(static_cast<char>(group[0] << 2 | group[1] >> 4));
            bytes.push_back(static_cast<char>((group[1] & 15) << 4 | group[2] >> 2));
            bytes.push_back(static_cast<char>((group[2] & 3) << 6 | group[3]));
            gathered = 0;
        }
    }
    return bytes;
}

} // namespace Plist
