/*
 * Reads numbers out of display texts such as "128 kbps" or "1920*1080". The parsers for values
 * with a unit cut the text at the first unit character and convert what stands before it; the
 * integer ones share leadingInt. Text that cannot be read gives 0 rather than an error.
 * channelText goes the other way, from a channel count to a label.
 */
#include "export/FormatTextParsers.h"

#include <charconv>
#include <limits>

namespace {

// The text before the first occurrence of unit, without surrounding blanks; false when unit is absent.
bool numberTextBefore(const std::string &text, char unit, std::string &number)
{
    const std::size_t end = text.find(unit);
    if (end == std::string::npos)
        return false;
    std::size_t first = 0;
    std::size_t last = end;
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    number = text.substr(first, last - first);
    return true;
}

// A whole decimal number at the start of the text (digits after it are ignored); 0 when there is none or it
// does not fit an int.
int leadingInt(const std::string &text, bool allowSign)
{
    if (text.empty() || (!allowSign && text[0] == '-'))
        return 0;
    // std::from_chars accepts a minus but no plus, so a leading plus is stepped over first.
    const char *begin = text.data() + (text[0] == '+' ? 1 : 0);
    // The wider type lets 3000000000 parse and then fail the int range check, giving 0.
    long long value = 0;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    if (result.ec != std::errc() || value > std::numeric_limits<int>::max()
        || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}

int unsignedBefore(const std::string &text, char unit)
{
    std::string number;
    return numberTextBefore(text, unit, number) ? leadingInt(number, false) : 0;
}

} // namespace

void parseResolutionText(const std::string &text, int &width, int &height)
{
    width = 0;
    height = 0;
    const std::size_t star = text.find('*');
    if (star == std::string::npos)
        return;
    // Text after the digits is ignored, so 1920*1080p gives 1920 and 1080.
    width = leadingInt(text.substr(0, star), false);
    height = leadingInt(text.substr(star + 1), false);
}

void parseFpsValue(const std::string &text, double &fps)
{
    fps = 0.0;
    std::string number;
    if (!numberTextBefore(text, 'f', number) || number.empty())
        return;
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // The comparison is also false for NaN, so fps then keeps its 0.0.
    if (result.ec == std::errc() && value >= 0.0)
        fps = value;
}

void parsePercentValue(const std::string &text, int &percent)
{
    std::string number;
    // A sign is allowed here, so -20% gives -20.
    percent = numberTextBefore(text, '%', number) ? leadingInt(number, true) : 0;
}

void parseKbpsValue(const std::string &text, int &kbps)
{
    // Only a lower-case k matches: 128 kbps gives 128, 128 Kbps gives 0.
    kbps = unsignedBefore(text, 'k');
}

void parseHzValue(const std::string &text, int &hz)
{
    hz = unsignedBefore(text, 'H');
}

std::string channelText(const std::string &channels)
{
    if (channels == "Auto" || channels == "0")
        return "Auto";
    if (channels == "1")
        return "Mono";
    if (channels == "2")
        return "Stereo";
    if (channels == "6")
        return "5.1 Surround";
    // Other counts, such as 4, are returned as they came.
    return channels;
}
