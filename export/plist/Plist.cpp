/*
 * Reads a property list from a file, stream or memory block into a dictionary, and converts
 * calendar dates to seconds since 1970. readFile() passes an opened file to readStream(), which
 * loads all of it and hands the bytes to readBytes(); there the leading eight bytes choose the
 * binary or the XML reader. The caller's dictionary is replaced only after the whole input has
 * been parsed and its top value has proved to be a dictionary.
 */
#include "export/plist/Plist.h"

#include "export/plist/PlistBinary.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date; month may lie outside 1..12.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Bring the month into 1..12, carrying whole years.
    int64_t m0 = month - 1;
    // Uses the same m0 as the next line, so the year has to be adjusted first. Month 14 of 2023
    // becomes February 2024, and month 0 becomes December 2022.
    year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 -= 12 * (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
    const int64_t m = m0 + 1;
    // Count from March so that the leap day is the last day of the counted year.
    const int64_t y = m <= 2 ? year - 1 : year;
    // Division is rounded down for negative years too, so yearOfEra stays within 0..399: year -1
    // gives era -1 and yearOfEra 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // Days before the month in a year that starts in March: March gives 0, April 31, May 61.
    const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the sum is 4 * 146097 + 135080 - 719468 = 0. The day is simply added, so one
    // past the month's end runs into the next month.
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

} // namespace

PlistDate::PlistDate() : seconds(static_cast<int64_t>(std::time(nullptr))) {}

void PlistDate::set(int month, int day, int year, int hour, int minute, int second, bool utc)
{
    if (utc) {
        // Computed directly rather than through the local zone, which cannot represent every instant.
        seconds = daysFromCivil(year, month, day) * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
        return;
    }
    std::tm fields {};
    fields.tm_sec = second;
    fields.tm_min = minute;
    fields.tm_hour = hour;
    fields.tm_mday = day;
    // struct tm counts months from 0 and years from 1900, so June 2024 is stored as 5 and 124.
    fields.tm_mon = month - 1;
    fields.tm_year = year - 1900;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    fields.tm_isdst = local.tm_isdst;
    const std::time_t t = std::mktime(&fields);
    if (t == static_cast<std::time_t>(-1))
        throw std::runtime_error("PlistDate::set() date invalid");
    seconds = static_cast<int64_t>(t);
}

void PlistDate::setFromText(const std::string &text)
{
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // Scanning stops at the first mismatch: "2024-05" gives 2024-05-01T00:00:00, and a text
    // without a leading number gives the start of 1970.
    std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &year, &month, &day, &hour, &minute, &second);
    set(month, day, year, hour, minute, second, true);
}

namespace Plist {

const char *kindName(const boost::any &value)
{
    const std::type_info &type = value.type();
    if (type == typeid(PlistDictionary))
        return "a dictionary";
    if (type == typeid(PlistArray))
        return "an array";
    if (type == typeid(std::string))
        return "a string";
    if (type == typeid(int64_t))
        return "an integer";
    if (type == typeid(double))
        return "a real";
    if (type == typeid(bool))
        return "a boolean";
    if (type == typeid(PlistDate))
        return "a date";
    if (type == typeid(PlistData))
        return "data";
    // Reached for an empty any, and also for a type outside the list above, such as int.
    return "empty";
}

std::string trimBlanks(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

void readFile(const std::string &path, PlistDictionary &dictionary)
{
    if (path.empty())
        return;
    // Only regular files: a directory or a pipe would report a bogus length or block forever.
    std::error_code error;
    // With the error code argument a missing path gives false instead of a filesystem exception,
    // so it ends in the same message as a directory.
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error))
        throw std::runtime_error("Can't open file: " + path);
    std::ifstream file(std::filesystem::u8path(path), std::ios::in | std::ios::binary);
    if (!file.is_open())
        throw std::runtime_error("Can't open file: " + path);
    readStream(file, dictionary);
}

void readStream(std::istream &stream, PlistDictionary &dictionary)
{
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    stream.seekg(0, std::ios::beg);
    const std::streamoff begin = stream.tellg();
    // The stream must be seekable: a failed tellg() returns -1, which makes the length 0 and
    // raises the error below.
    const std::streamoff length = (end >= 0 && begin >= 0) ? end - begin : 0;
    if (length < 1)
        throw std::runtime_error("Can't read zero length data");
    std::vector<char> buffer(static_cast<size_t>(length));
    stream.read(buffer.data(), length);
    // The parser gets the number of bytes actually read, which may be less than the measured
    // length.
    const std::streamsize got = stream.gcount();
    if (got < 1)
        throw std::runtime_error("Can't read zero length data");
    readBytes(buffer.data(), got, dictionary);
}

void readBytes(const char *data, int64_t length, PlistDictionary &dictionary)
{
    if (!data || length <= 0)
        throw std::runtime_error("Plist: Empty plist data");
    boost::any top;
    if (length >= 8 && std::memcmp(data, "bplist00", 8) == 0)
        top = readBinary(data, static_cast<uint64_t>(length));
    else
        top = readXmlDocument(data, static_cast<size_t>(length));
    // The pointer form of any_cast returns null on another type instead of throwing, so the
    // message can name what was found.
    PlistDictionary *result = boost::any_cast<PlistDictionary>(&top);
    if (!result)
        throw std::runtime_error(std::string("Plist: the top value is ") + kindName(top) + ", a dictionary was expected");
    dictionary.clear();
    dictionary = std::move(*result);
}

} // namespace Plist
