#pragma once
// The export format catalogue: the profile property list of the installation folder, read once.
//
// The catalogue's root holds "Categories" (the category names), one array of format dictionaries
// per category and "Codecs" (codec code -> display name). Texts are 8-bit UTF-8. The lists and
// records returned by pointer belong to the database and stay valid until the next call of the
// same operation. A catalogue lacking a key that a lookup needs makes that lookup raise
// std::runtime_error; a value of the wrong type raises boost::bad_any_cast.

#include "export/plist/Plist.h"

#include <memory>
#include <string>
#include <vector>

struct FormatBaseInfo
{
    std::string title;
    std::string id;
    std::string ext;
    std::string category;
    std::string icon;
};

// A format's choices for the caller's current selections.
struct FormatDetails
{
    int audioOnly = 0;
    std::vector<std::string> videoEncoders;
    std::vector<std::string> resolutions;
    std::vector<std::string> frameRates;    // "25 fps"
    std::vector<std::string> videoBitRates; // "2000 kbps"
    std::vector<std::string> audioEncoders;
    std::vector<std::string> channelChoices;
    std::vector<std::string> sampleRates;   // "44100 HZ"
    std::vector<std::string> audioBitRates;
    std::string ext;
    std::string category;
    std::string formatId;
    std::string videoEncoder;
    std::string resolution;
    std::string videoBitRateLow;
    std::string videoBitRateHigh;
    std::string videoBitRate;
    std::string frameRate;
    std::string audioEncoder;
    std::string channels;
    std::string audioBitRateLow;
    std::string audioBitRateHigh;
    std::string audioBitRate;
    std::string sampleRate;
    bool autoChoice = false;
};

class ProfileDatabase
{
public:
    // The process's database; the first call reads the file at path (a reading error is passed on
    // and the next call tries again), later calls ignore the path.
    static ProfileDatabase *instance(const std::string &path);

    // Reads the catalogue at path; instance() is the one the program uses.
    explicit ProfileDatabase(const std::string &path);

    std::vector<std::string> categories();
    // Null for an empty name or a category without formats.
    const std::vector<FormatBaseInfo> *formatsOfCategory(const std::string &category);
    std::string baseInfoValue(const std::string &category, const std::string &formatId, const std::string &key) const;
    // Empty or "Auto" choices mean the format's defaults. Null when category or id is empty.
    const FormatDetails *formatDetails(const std::string &category, const std::string &formatId,
                                       const std::string &videoCodec, const std::string &resolution,
                                       const std::string &audioCodec, const std::string &channels);
    std::string codecName(const std::string &code) const;

    const std::string &path() const { return m_path; }

    // A list text: comma-separated, items trimmed of blanks, empty ones dropped, "0" meaning "Auto".
    static void splitList(const std::string &text, std::vector<std::string> &list);
    static void splitListWithUnit(const std::string &text, const std::string &unit, std::vector<std::string> &list);
    // Audio codecs a filter ("h264:aac,mp3|mp4v:mp3") gives for a video codec.
    static void filterList(const std::string &filter, const std::string &videoCodec, std::vector<std::string> &list);

private:
    const PlistArray &formatsOf(const std::string &category) const;

    std::string m_path;
    std::unique_ptr<std::vector<FormatBaseInfo>> m_formats;
    std::unique_ptr<FormatDetails> m_details;
    std::vector<std::string> m_categoryNames;
    PlistDictionary m_root;
};

// The string under key (under "supports" when key is empty); empty when the dictionary lacks it.
std::string dictString(const PlistDictionary &dict, const std::string &key);
