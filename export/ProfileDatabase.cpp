/*
 * Answers lookups in the export catalogue, which is loaded into m_root once and then only read.
 * The anonymous helpers fetch keys that must exist and throw when one is absent, while dictString
 * gives an empty text for optional ones. formatDetails does the main work: it finds the format,
 * settles on a video codec and resolution, then on an audio codec and channel count, and collects
 * the choices and defaults that go with them. The audio step depends on the video step, because a
 * filter text can tie the audio codecs to the chosen video codec. splitListWithUnit turns the
 * comma-separated catalogue texts into lists.
 */
#include "export/ProfileDatabase.h"

#include <stdexcept>

namespace {

// Returns a reference into dict itself, so the result lives no longer than the dictionary does.
// The key goes into the error text so that a damaged catalogue can be traced to its entry.
const boost::any &require(const PlistDictionary &dict, const std::string &key)
{
    const auto it = dict.find(key);
    if (it == dict.end())
        throw std::runtime_error("Profile: missing key " + key);
    return it->second;
}

// Casting to a const reference avoids copying a whole nested dictionary and keeps addresses
// stable, which formatDetails relies on when it holds pointers to entries of m_root.
const PlistDictionary &requireDict(const PlistDictionary &dict, const std::string &key)
{
    return boost::any_cast<const PlistDictionary &>(require(dict, key));
}

const PlistArray &requireArray(const PlistDictionary &dict, const std::string &key)
{
    return boost::any_cast<const PlistArray &>(require(dict, key));
}

const std::string &requireString(const PlistDictionary &dict, const std::string &key)
{
    return boost::any_cast<const std::string &>(require(dict, key));
}

const std::string AutoChoice = "Auto";

} // namespace

// The tolerant counterpart of requireString: an absent key is normal here, but a value that is
// present and not a string still raises.
std::string dictString(const PlistDictionary &dict, const std::string &key)
{
    if (dict.empty())
        return std::string();
    const auto it = dict.find(key.empty() ? std::string("supports") : key);
    if (it == dict.end())
        return std::string();
    return boost::any_cast<const std::string &>(it->second);
}

ProfileDatabase *ProfileDatabase::instance(const std::string &path)
{
    // Never released: the catalogue lives as long as the process.
    static ProfileDatabase *database = nullptr;
    // The pointer is assigned only after the constructor has finished, so a constructor that
    // throws leaves it null.
    if (!database)
        database = new ProfileDatabase(path);
    return database;
}

ProfileDatabase::ProfileDatabase(const std::string &path) : m_path(path)
{
    Plist::readFile(path, m_root);
}

const PlistArray &ProfileDatabase::formatsOf(const std::string &category) const
{
    // Static because the method returns a reference; a local empty array would be gone by the time
    // the caller iterates it.
    static const PlistArray none;
    // A category the catalogue does not have (say, one stored by an older version) lists nothing.
    const auto it = m_root.find(category);
    if (it == m_root.end())
        return none;
    return boost::any_cast<const PlistArray &>(it->second);
}

std::vector<std::string> ProfileDatabase::categories()
{
    // Without clearing, a second call would append the same names again.
    m_categoryNames.clear();
    for (const boost::any &name : requireArray(m_root, "Categories"))
        m_categoryNames.push_back(boost::any_cast<const std::string &>(name));
    return m_categoryNames;
}

const std::vector<FormatBaseInfo> *ProfileDatabase::formatsOfCategory(const std::string &category)
{
    // Tested before the reset, so an empty name leaves the list from the previous call intact.
    if (category.empty())
        return nullptr;
    m_formats.reset();
    for (const boost::any &value : formatsOf(category)) {
        const PlistDictionary &baseInfo = requireDict(boost::any_cast<const PlistDictionary &>(value), "baseinfo");
        // The vector is created with the first format found, which is how a category without
        // formats ends up as null and not as an empty list.
        if (!m_formats)
            m_formats = std::make_unique<std::vector<FormatBaseInfo>>();
        m_formats->push_back({dictString(baseInfo, "title"), dictString(baseInfo, "id"), dictString(baseInfo, "ext"),
                              category, dictString(baseInfo, "icon")});
    }
    return m_formats.get();
}

// Scans the category for the first format with this id and reads one key of its "baseinfo". It
// leaves m_formats alone, so a list obtained from formatsOfCategory stays usable.
std::string ProfileDatabase::baseInfoValue(const std::string &category, const std::string &formatId,
                                           const std::string &key) const
{
    if (category.empty() || formatId.empty())
        return std::string();
    for (const boost::any &value : formatsOf(category)) {
        const PlistDictionary &baseInfo = requireDict(boost::any_cast<const PlistDictionary &>(value), "baseinfo");
        if (dictString(baseInfo, "id") == formatId)
            return dictString(baseInfo, key);
    }
    return std::string();
}

// Builds the record in two similar passes. For video and then audio it picks a codec, collects the
// entries whose "fourcc" equals that codec, selects one of them and takes the rates from it. Lists
// are filled in catalogue order.
const FormatDetails *ProfileDatabase::formatDetails(const std::string &category, const std::string &formatId,
                                                    const std::string &videoCodec, const std::string &resolution,
                                                    const std::string &audioCodec, const std::string &channels)
{
    // The old record is replaced before the arguments are checked, so a pointer from an earlier
    // call ends even when this call returns null.
    m_details = std::make_unique<FormatDetails>();
    if (category.empty() || formatId.empty())
        return nullptr;
    FormatDetails &d = *m_details;
    // Turns "Auto" into an empty text, so that the single empty() test further down covers both
    // ways of asking for a default.
    const auto chosen = [](const std::string &choice) { return choice == AutoChoice ? std::string() : choice; };
    const std::string wantedVideoCodec = chosen(videoCodec);
    const std::string wantedResolutionChoice = chosen(resolution);
    const std::string wantedAudioCodec = chosen(audioCodec);
    const std::string wantedChannelsChoice = chosen(channels);

    const PlistDictionary *format = nullptr;
    for (const boost::any &value : formatsOf(category)) {
        const PlistDictionary &candidate = boost::any_cast<const PlistDictionary &>(value);
        if (dictString(requireDict(candidate, "baseinfo"), "id") == formatId) {
            format = &candidate;
            break;
        }
    }
    d.category = category;
    d.formatId = formatId;
    // An unknown format id yields a record with just category and formatId set, not null. Callers
    // telling the cases apart have to look at the contents.
    if (!format)
        return m_details.get();

    const PlistDictionary &baseInfo = requireDict(*format, "baseinfo");
    d.ext = dictString(baseInfo, "ext");
    // With "auto" set to "1", "Auto" is put in front of each choice list filled below, except the
    // audio codecs when they come from a filter.
    d.autoChoice = dictString(baseInfo, "auto") == "1";

    std::string filter;
    const auto videoEncoders = format->find("videoencoders");
    const PlistDictionary *encoders =
        videoEncoders == format->end() ? nullptr : &boost::any_cast<const PlistDictionary &>(videoEncoders->second);
    // An encoder dictionary that is present but empty counts as absent: the format is then audio
    // only and no filter applies.
    if (encoders && !encoders->empty()) {
        d.audioOnly = 0;
        if (d.autoChoice)
            d.videoEncoders.push_back(AutoChoice);
        splitList(dictString(*encoders, "supports"), d.videoEncoders);
        // The default is trimmed because the entries' "fourcc" is trimmed before the comparison
        // below. A caller's codec is compared as given, so it must come without padding, as the
        // items of videoEncoders do.
        d.videoEncoder = wantedVideoCodec.empty() ? Plist::trimBlanks(dictString(*encoders, "default")) : wantedVideoCodec;
        filter = dictString(*encoders, "filter");

        const std::string wanted = wantedResolutionChoice.empty()
            ? dictString(requireDict(*format, "resolution"), "default") : wantedResolutionChoice;
        // Holds the wish for now. It remains only if the codec has no entry at all; otherwise the
        // loop replaces it with a resolution that the codec really offers.
        d.resolution = wanted;
        if (d.autoChoice)
            d.resolutions.push_back(AutoChoice);
        // The last exact match wins, else the codec's first entry.
        const PlistDictionary *selected = nullptr;
        for (const boost::any &value : requireArray(*format, "videoparams")) {
            const PlistDictionary &entry = boost::any_cast<const PlistDictionary &>(value);
            if (Plist::trimBlanks(requireString(entry, "fourcc")) != d.videoEncoder)
                continue;
            const std::string &entryResolution = requireString(entry, "resolution");
            d.resolutions.push_back(entryResolution);
            // With "1280*720" wanted and entries "1920*1080", "1280*720", "640*480", the first is
            // taken because nothing is selected yet, the second replaces it, and the third is
            // merely listed. If "800*600" were wanted, "1920*1080" would stay.
            if (!selected || entryResolution == wanted) {
                selected = &entry;
                d.resolution = entryResolution;
            }
        }
        if (selected) {
            const PlistDictionary &bitRate = requireDict(*selected, "videobitrate");
            d.videoBitRate = dictString(bitRate, "default") + " kbps";
            d.videoBitRateLow = dictString(bitRate, "low") + " kbps";
            d.videoBitRateHigh = dictString(bitRate, "high") + " kbps";
            if (d.autoChoice)
                d.videoBitRates.push_back(AutoChoice);
            splitListWithUnit(dictString(bitRate, "supports"), " kbps", d.videoBitRates);
            const PlistDictionary &frameRate = requireDict(*selected, "framerate");
            d.frameRate = dictString(frameRate, "default") + " fps";
            if (d.autoChoice)
                d.frameRates.push_back(AutoChoice);
            splitListWithUnit(dictString(frameRate, "supports"), " fps", d.frameRates);
        }
    } else {
        d.audioOnly = 1;
    }

    std::string defaultAudioCodec;
    if (!filter.empty()) {
        // Must follow the choice of d.videoEncoder, which selects the part of the filter that
        // applies.
        filterList(filter, d.videoEncoder, d.audioEncoders);
        if (d.audioEncoders.empty())
            throw std::runtime_error("Profile: no audio codec goes with " + d.videoEncoder);
        // The first codec the filter allows serves as the default, since the format's own default
        // might not go with the chosen video codec.
        defaultAudioCodec = d.audioEncoders.front();
    } else {
        const PlistDictionary &audioEncoders = requireDict(*format, "audioencoders");
        if (d.autoChoice)
            d.audioEncoders.push_back(AutoChoice);
        splitList(dictString(audioEncoders, "supports"), d.audioEncoders);
        defaultAudioCodec = dictString(audioEncoders, "default");
    }
    d.audioEncoder = wantedAudioCodec.empty() ? Plist::trimBlanks(defaultAudioCodec) : wantedAudioCodec;

    const std::string wantedChannels = wantedChannelsChoice.empty()
        ? dictString(requireDict(*format, "channels"), "default") : wantedChannelsChoice;
    d.channels = wantedChannels;
    if (d.autoChoice)
        d.channelChoices.push_back(AutoChoice);
    const PlistDictionary *selectedAudio = nullptr;
    for (const boost::any &value : requireArray(*format, "audioparams")) {
        const PlistDictionary &entry = boost::any_cast<const PlistDictionary &>(value);
        if (Plist::trimBlanks(requireString(entry, "fourcc")) != d.audioEncoder)
            continue;
        const std::string &entryChannels = requireString(entry, "channel");
        d.channelChoices.push_back(entryChannels);
        // Same rule as for resolutions: the first entry of the codec is a stopgap until one with
        // the wanted channels turns up.
        if (!selectedAudio || entryChannels == wantedChannels) {
            selectedAudio = &entry;
            d.channels = entryChannels;
        }
    }
    if (selectedAudio) {
        const PlistDictionary &bitRate = requireDict(*selectedAudio, "audiobitrate");
        const std::string defaultRate = dictString(bitRate, "default");
        std::string low = dictString(bitRate, "low");
        std::string high = dictString(bitRate, "high");
        // Filled in before the unit is added; afterwards the text would be " kbps" and no longer
        // empty. With a default of "128" and no "low", the low rate becomes "128 kbps".
        if (low.empty())
            low = defaultRate;
        if (high.empty())
            high = defaultRate;
        d.audioBitRateLow = low + " kbps";
        d.audioBitRateHigh = high + " kbps";
        d.audioBitRate = defaultRate + " kbps";
        if (d.autoChoice)
            d.audioBitRates.push_back(AutoChoice);
        splitListWithUnit(dictString(bitRate, "supports"), " kbps", d.audioBitRates);
        const PlistDictionary &sampleRate = requireDict(*selectedAudio, "samplerate");
        d.sampleRate = dictString(sampleRate, "default") + " HZ";
        if (d.autoChoice)
            d.sampleRates.push_back(AutoChoice);
        splitListWithUnit(dictString(sampleRate, "supports"), " HZ", d.sampleRates);
    }
    return m_details.get();
}

std::string ProfileDatabase::codecName(const std::string &code) const
{
    if (code == AutoChoice)
        return AutoChoice;
    if (code.empty())
        return std::string();
    // Codec codes are four characters; the catalogue keys three-character ones with a trailing blank.
    const std::string key = code.size() == 3 ? code + " " : code;
    const PlistDictionary &codecs = requireDict(m_root, "Codecs");
    const auto it = codecs.find(key);
    // A code without a display name is shown as the key itself, so an unlisted three-character
    // code comes back with its added blank.
    if (it == codecs.end())
        return key;
    return boost::any_cast<const std::string &>(it->second);
}

void ProfileDatabase::splitList(const std::string &text, std::vector<std::string> &list)
{
    splitListWithUnit(text, std::string(), list);
}

void ProfileDatabase::splitListWithUnit(const std::string &text, const std::string &unit, std::vector<std::string> &list)
{
    size_t start = 0;
    // The comparison includes size(), so a text ending in a comma gives one last empty item, which
    // is dropped. The loop ends because the final item sets start to size() + 1. For example, "0,
    // 25,30" with " fps" gives "Auto", "25 fps" and "30 fps".
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = Plist::trimBlanks(text.substr(start, end - start));
        if (item == "0")
            list.push_back(AutoChoice);
        else if (!item.empty())
            list.push_back(item + unit);
        start = end + 1;
    }
}

// Appends to list and leaves it unchanged when the codec is not in the filter; formatDetails
// treats a still empty list as an error.
void ProfileDatabase::filterList(const std::string &filter, const std::string &videoCodec,
                                 std::vector<std::string> &list)
{
    if (filter.empty() || videoCodec.empty())
        return;
    const size_t found = filter.find(videoCodec);
    if (found == std::string::npos)
        return;
    // Skips the codec and the one separator after it. In "h264:aac,mp3|mp4v:mp3", "h264" is found
    // at 0, so start is 5 and the "|" at 12 ends the part "aac,mp3".
    const size_t start = found + videoCodec.size() + 1;
    // A filter that ends right after the codec name puts start one past the end, where substr
    // would throw.
    if (start > filter.size())
        return;
    const size_t end = filter.find('|', start);
    splitList(filter.substr(start, end == std::string::npos ? std::string::npos : end - start), list);
}
