/*
 * Pure lookups and arithmetic that turn codec codes, file extensions and frame rates into engine
 * parameters. No function keeps state or depends on call order. The one link is the numeric codec
 * id: engineCodecId produces it and codecBitRateFactor switches on the same literals, so an id
 * changed in the table must change there too.
 */
#include "export/EngineCodecs.h"

#include <utility>

int engineCodecId(const std::string &code)
{
    // Order matters only for readability; codes are unique.
    static const std::pair<const char *, int> table[] = {
        {"AC3", 86019},        {"in24", 65549},      {"mp43", 17},      {"wma3", 86054}, {"wma2", 86024},
        {"wma1", 86023},       {"MP3", 86017},       {"VP8", 141},      {"VP9", 169},    {"AAC", 86018},
        {"MJPG", 8},           {"MP4V", 13},         {"OGG", 86021},    {"WMV1", 18},    {"WMV2", 19},
        {"VBIS", 86021},       {"mpg1", 1},          {"HMP2", 2},       {"mp2v", 2},     {"mp1v", 1},
        {"H263", 5},           {"H264", 28},         {"H265", 1211250229}, {"Xvid", 1145656920},
        {"DIVX", 808802372},   {"MP2A", 86016},      {"PCM", 65536},    {"APE", 65536},  {"caf", 69632},
        {"DV60", 25},          {"flac", 86028},      {"AMRN", 73728},   {"flv1", 22},    {"fmp3", 69645},
        {"DV50", 25},          {"WMV3", 72},         {"vc-1", 71},      {"pcmb", 65537}, {"alac", 86032},
        {"OGV", 31},
    };
    // Several codes share an id, such as OGG and VBIS at 86021, so an id cannot be mapped back to
    // one code.
    for (const auto &entry : table)
        if (code == entry.first)
            return entry.second;
    return 0;
}

std::string containerFormatName(const std::string &ext, const std::string &videoCodecCode)
{
    if (ext == "m4v" || ext == "m4a" || ext == "m4b" || ext == "m4r")
        return "mp4";
    if (ext == "wmv" || ext == "wma")
        return "asf";
    if (ext == "mkv" || ext == "mka")
        return "matroska";
    // Only mpg looks at the codec: mp1v gives mpeg, and any other code, even an empty one, gives
    // vob.
    if (ext == "mpg")
        return videoCodecCode == "mp1v" ? "mpeg" : "vob";
    if (ext == "ts" || ext == "trp")
        return "mpegts";
    if (ext == "DivX")
        return "avi";
    if (ext == "ogv")
        return "ogg";
    if (ext == "WebM")
        return "webm";
    if (ext == "aac")
        return "adts";
    if (ext == "alac")
        return "mov";
    return ext;
}

void frameRateToRational(double rate, int &numerator, int &denominator)
{
    if (rate > 23.5 && rate < 23.99) {
        numerator = 24000;
        denominator = 1001;
    } else if (rate > 29.5 && rate < 29.99) {
        numerator = 30000;
        denominator = 1001;
    } else if (rate > 59.5 && rate < 59.99) {
        numerator = 60000;
        denominator = 1001;
    } else {
        // The cast truncates, so the added 0.01 lifts a rate just under a whole number: 24.995
        // becomes 25/1, while 12.5 becomes 12/1.
        numerator = static_cast<int>(rate + 0.01);
        denominator = 1;
    }
}

double codecBitRateFactor(int engineCodecId)
{
    switch (engineCodecId) {
    case 28:         // H264
    case 71:         // vc-1
    case 141:        // VP8
    case 169:        // VP9
    case 1211250229: // H265
        return 1.0;
    // An unknown code, id 0, also lands here.
    default:
        return 1.5;
    }
}
