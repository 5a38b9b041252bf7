// Dumps a property list as JSON, or measures our reader against libplist on the same bytes.
//
//   plist_bench --dump FILE       value tree as JSON (dates as {"date": seconds since 2001-01-01},
//                                 data as {"data": base64}; dictionary keys in the tree's order,
//                                 which is byte order)
//   plist_bench --time FILE...    MB/s of both readers per file and the ratio ours / libplist, three rounds
//                                 with the load average, then the ratios' spread beside the goal
#include "bench/LoadAverage.h"
#include "export/plist/Plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Appends text as a quoted JSON string. Bytes from 0x80 up pass through unchanged, so UTF-8 text
// stays as it is; reading them as unsigned char keeps them from counting as negative and matching
// the control range below.
void writeJsonString(std::string &out, const std::string &text)
{
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

std::string base64(const PlistData &data)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Going through unsigned char stops a byte such as 0xFF from being sign-extended and
    // overwriting its neighbours when the bytes are joined.
    const auto byte = [&data](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(data[k])); };
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes make 24 bits, read back as four 6-bit indexes: 4D 61 6E gives 19, 22, 5, 46,
        // which is "TWFu". The top index needs no mask as nothing lies above bit 23.
        const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += alphabet[v >> 18];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    // One byte left over fills two characters and two pads: 4D gives "TQ==".
    if (data.size() - i == 1) {
        const unsigned v = byte(i) << 16;
        out += alphabet[v >> 18];
        out += alphabet[v >> 12 & 63];
        out += "==";
    } else if (data.size() - i == 2) {
        // Two bytes left over fill three characters and one pad: 4D 61 gives "TWE=". With no
        // remainder neither branch runs.
        const unsigned v = byte(i) << 16 | byte(i + 1) << 8;
        out += alphabet[v >> 18];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Tries the value types in turn: the pointer form of any_cast gives null on a mismatch instead of
// throwing. The match is on the exact type, so a plain int would not count as int64_t. Arrays and
// dictionaries call back into this function, so the stack grows with the nesting.
void writeJson(std::string &out, const boost::any &value)
{
    if (const auto *s = boost::any_cast<std::string>(&value)) {
        writeJsonString(out, *s);
    } else if (const auto *i = boost::any_cast<int64_t>(&value)) {
        out += std::to_string(*i);
    } else if (const auto *r = boost::any_cast<double>(&value)) {
        // JSON has no notation for infinities or NaN.
        if (!std::isfinite(*r)) {
            out += "null";
        } else {
            char text[32];
            // Seventeen significant digits are enough to read the same double back: 0.1 prints as
            // 0.10000000000000001. A whole value such as 1.0 prints as 1, just like an integer.
            std::snprintf(text, sizeof text, "%.17g", *r);
            out += text;
        }
    } else if (const auto *b = boost::any_cast<bool>(&value)) {
        out += *b ? "true" : "false";
    } else if (const auto *d = boost::any_cast<PlistDate>(&value)) {
        // Shifts the count from 1970 to 2001: 978307260 becomes 60, and earlier dates come out
        // negative.
        out += "{\"date\": " + std::to_string(d->seconds - 978307200) + "}";
    } else if (const auto *data = boost::any_cast<PlistData>(&value)) {
        out += "{\"data\": \"" + base64(*data) + "\"}";
    } else if (const auto *array = boost::any_cast<PlistArray>(&value)) {
        out += '[';
        for (size_t k = 0; k < array->size(); ++k) {
            if (k)
                out += ", ";
            writeJson(out, (*array)[k]);
        }
        out += ']';
    } else if (const auto *dict = boost::any_cast<PlistDictionary>(&value)) {
        out += '{';
        bool first = true;
        for (const auto &entry : *dict) {
            if (!first)
                out += ", ";
            first = false;
            writeJsonString(out, entry.first);
            out += ": ";
            writeJson(out, entry.second);
        }
        out += '}';
    } else {
        // An empty value or a type not listed above.
        out += "null";
    }
}

// False means the file could not be opened. An empty file returns true with no bytes, so the
// caller has to test for that itself.
bool readWhole(const char *path, std::vector<char> &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int dump(const char *path)
{
    PlistDictionary root;
    try {
        Plist::readFile(path, root);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", path, error.what());
        return 1;
    }
    // The text is built whole before printing, and a list that fails to read has already returned,
    // so standard output gets either a full tree or nothing.
    std::string out;
    // Wrapped in boost::any because writeJson takes that type; the root then goes through the
    // dictionary branch.
    writeJson(out, boost::any(root));
    std::printf("%s\n", out.c_str());
    return 0;
}

// Repeats the parse until both half a second and five rounds are reached, so short parses are
// averaged over many rounds and slow ones still get five. The rate counts a megabyte as 10^6
// bytes: 2,000,000 bytes parsed 100 times in 0.5 s is 400 MB/s.
template <typename Parse>
double measure(size_t bytes, Parse parse)
{
    using clock = std::chrono::steady_clock;
    parse(); // warm caches and the allocator
    size_t rounds = 0;
    const auto start = clock::now();
    double elapsed = 0;
    do {
        parse();
        ++rounds;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < 0.5 || rounds < 5);
    return double(bytes) * double(rounds) / elapsed / 1e6;
}

// Runs one parse-and-free repeatedly for at least half a second; returns MB/s. Each reader runs in a
// child process of its own, so that neither inherits the other's heap.
template <typename Parse>
double throughput(size_t bytes, Parse parse)
{
    // The pipe carries the child's one double back to the parent. A result of 0 means that no
    // measurement was made.
    int channel[2];
    if (pipe(channel) != 0)
        return 0;
    // The child gets a copy of the parent's memory, so parse can use the bytes it captured without
    // passing them over.
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const double rate = measure(bytes, parse);
        const ssize_t written = write(channel[1], &rate, sizeof rate);
        // _exit skips the stdio flush, so output still buffered from the parent is not printed a
        // second time by the child.
        _exit(written == sizeof rate ? 0 : 1);
    }
    // The parent has to drop its write end: otherwise read() would wait forever if the child died
    // without writing.
    close(channel[1]);
    double rate = 0;
    if (child < 0 || read(channel[0], &rate, sizeof rate) != sizeof rate)
        rate = 0;
    close(channel[0]);
    // Collects the finished child so that it does not stay behind as a zombie.
    if (child > 0)
        waitpid(child, nullptr, 0);
    return rate;
}

using bench::loadAverage;

// Three rounds per file, both readers in each, with the load they ran under; then the least, middle and
// largest ratio beside the goal (our reader at least as fast as libplist on every list).
int timeFiles(int count, char **paths)
{
    constexpr int Rounds = 3;
    constexpr double Goal = 1.0;
    // A file that cannot be used sets the status to 1, and the remaining files are still measured.
    int status = 0;
    for (int k = 0; k < count; ++k) {
        std::vector<char> bytes;
        if (!readWhole(paths[k], bytes) || bytes.empty()) {
            std::fprintf(stderr, "%s: cannot read\n", paths[k]);
            status = 1;
            continue;
        }
        // The size test keeps memcmp within the buffer. The answer selects libplist's parser,
        // which has separate calls for the two formats; our reader gets the same bytes without
        // being told.
        const bool binary = bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist00", 8) == 0;
        // One parse up front, so that a list our reader rejects is reported and skipped here
        // rather than throwing inside a measuring child.
        try {
            PlistDictionary check;
            Plist::readBytes(bytes.data(), int64_t(bytes.size()), check);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s: %s\n", paths[k], error.what());
            status = 1;
            continue;
        }
        std::vector<double> ratios;
        for (int round = 0; round < Rounds; ++round) {
            // root is destroyed within the lambda, so freeing the tree is timed, as plist_free is
            // for the other reader.
            const double ours = throughput(bytes.size(), [&bytes] {
                PlistDictionary root;
                Plist::readBytes(bytes.data(), int64_t(bytes.size()), root);
            });
            const double theirs = throughput(bytes.size(), [&bytes, binary] {
                plist_t root = nullptr;
                if (binary)
                    plist_from_bin(bytes.data(), uint32_t(bytes.size()), &root);
                else
                    plist_from_xml(bytes.data(), uint32_t(bytes.size()), &root);
                plist_free(root);
            });
            // A failed libplist run has rate 0; storing 0 avoids dividing by it and shows up as
            // the minimum.
            ratios.push_back(theirs > 0 ? ours / theirs : 0);
            std::printf("%s (%s, %zu bytes) round %d: ours %.1f MB/s, libplist %.1f MB/s, ratio %.2f, load %.2f\n",
                        paths[k], binary ? "binary" : "XML", bytes.size(), round + 1, ours, theirs, ratios.back(),
                        loadAverage());
        }
        // Sorting puts the least ratio first, the median at index 1 of 3 and the largest last.
        // Ratios of 1.10, 0.97 and 1.02 give a median of 1.02, which meets the goal. A missed goal
        // is printed but leaves the exit status alone.
        std::sort(ratios.begin(), ratios.end());
        std::printf("%s: ratio min %.2f median %.2f max %.2f, goal >= %.2f: %s\n", paths[k], ratios.front(),
                    ratios[ratios.size() / 2], ratios.back(), Goal, ratios[ratios.size() / 2] >= Goal ? "met" : "missed");
        std::fflush(stdout);
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return dump(argv[2]);
    // Skips the program name and the flag, so that timeFiles sees file paths alone.
    if (argc >= 3 && std::strcmp(argv[1], "--time") == 0)
        return timeFiles(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: %s --dump FILE | --time FILE...\n", argv[0]);
    // 2 marks wrong usage, apart from the 1 for a file that could not be read.
    return 2;
}
