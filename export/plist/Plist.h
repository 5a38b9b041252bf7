#pragma once
// Property-list values and the reader of both stored forms (XML and "bplist00").
//
// A value is a boost::any holding exactly one of: std::string, int64_t, double, bool, PlistDate,
// PlistData, PlistArray or PlistDictionary. Containers own their values. The program only reads
// property lists. Every reading failure raises std::runtime_error; the output dictionary is then
// left as it was.

#include <boost/any.hpp>

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

using PlistData = std::vector<char>;
using PlistArray = std::vector<boost::any>;
using PlistDictionary = std::map<std::string, boost::any>;

// A point in time in whole seconds since 1970-01-01 00:00:00 UTC.
struct PlistDate
{
    int64_t seconds;

    // A new date holds the current time.
    PlistDate();
    explicit PlistDate(int64_t secondsSince1970) : seconds(secondsSince1970) {}

    // month 1..12, full year, 24-hour clock; with utc the fields are UTC, otherwise local time.
    void set(int month, int day, int year, int hour, int minute, int second, bool utc);
    // "YYYY-MM-DDTHH:MM:SSZ"; fields the text does not give keep their 1970-01-01T00:00:00 values.
    void setFromText(const std::string &text);
};

namespace Plist {

// An empty path reads nothing and raises nothing.
void readFile(const std::string &path, PlistDictionary &dictionary);
// Reads the whole stream from its first byte.
void readStream(std::istream &stream, PlistDictionary &dictionary);
// Chooses the binary form when the data begins with "bplist00", the XML form otherwise.
void readBytes(const char *data, int64_t length, PlistDictionary &dictionary);

// The top value of an XML property list.
boost::any readXmlDocument(const char *data, size_t length);
// Base64 text to bytes; characters outside the alphabet are skipped, "=" ends the data.
PlistData decodeBase64(const char *text, size_t length);
inline PlistData decodeBase64(const std::string &text) { return decodeBase64(text.data(), text.size()); }

// "a dictionary", "an array", "a string" … for messages that say what a file holds.
const char *kindName(const boost::any &value);

// Removes leading and trailing blanks (the blank character only).
std::string trimBlanks(const std::string &text);

// Nesting deeper than this is refused, so hostile files cannot exhaust the stack.
constexpr int MaxNestingDepth = 512;

} // namespace Plist
