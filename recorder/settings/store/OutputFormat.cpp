/*
 * Turns a stored format choice into the encoder parameters of a recording. Category, id and
 * quality mode come from the stores, the catalogue supplies the matching row, and the value rules
 * merge that row with the user's custom texts into the mode's record. Video and audio each keep
 * one record and one choice, allocated once and then refilled in place, so pointers handed out
 * earlier see later reloads. The records must be created before one of them is made current.
 */
#include "recorder/settings/store/OutputFormat.h"

#include "export/EngineCodecs.h"
#include "export/FormatTextParsers.h"
#include "export/ProfileDatabase.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QDebug>

#include <exception>

const char *const DefaultVideoCategory = "General Video";
const char *const DefaultVideoFormatId = "4000";
const char *const DefaultAudioCategory = "General Audio";
const char *const DefaultAudioFormatId = "5000";

namespace {

// Both pointers start null, are filled by createOutputFormats() and are not freed or replaced in
// this code, so callers may keep them.
struct ModeFormats
{
    OutputFormatInfo *info = nullptr;
    FormatChoice *choice = nullptr;
};

// Function-local statics give each mode its own pair; the reference lets createOutputFormats()
// fill the pointers in place.
ModeFormats &formatsOf(bool video)
{
    static ModeFormats videoFormats;
    static ModeFormats audioFormats;
    return video ? videoFormats : audioFormats;
}

// Returns a reference to the pointer itself so that setCurrentOutputFormat() can assign through
// it. The pointer aliases one of the two mode records and owns nothing.
OutputFormatInfo *&currentRecord()
{
    static OutputFormatInfo *current = nullptr;
    return current;
}

const QString kFormatSet = QStringLiteral("FormatSet");

QString categoryKey(bool video)
{
    return video ? QStringLiteral("Video_Categories") : QStringLiteral("Audio_Categories");
}

QString idKey(bool video)
{
    return video ? QStringLiteral("Video_Id") : QStringLiteral("Audio_Id");
}

QString defaultCategory(bool video)
{
    return QString::fromLatin1(video ? DefaultVideoCategory : DefaultAudioCategory);
}

QString defaultFormatId(bool video)
{
    return QString::fromLatin1(video ? DefaultVideoFormatId : DefaultAudioFormatId);
}

// "Original", "Auto" and "Smart Fit" ask for the catalogue's own value.
bool isDefaultRequest(const QString &value)
{
    return value == QLatin1String("Original") || value == QLatin1String("Auto") || value == QLatin1String("Smart Fit");
}

// The custom value when there is one that is no default request; otherwise the catalogue's value.
std::string customOr(const CustomFormatInfo *custom, QString CustomFormatInfo::*field, const std::string &catalogueValue,
                     bool emptyIsDefault)
{
    if (!custom)
        return catalogueValue;
    const QString &value = custom->*field;
    if (isDefaultRequest(value) || (emptyIsDefault && value.isEmpty()))
        return catalogueValue;
    return value.toStdString();
}

// An empty tag means no encoder and gives -1 without asking the engine.
int codecIdOf(const std::string &tag)
{
    return tag.empty() ? -1 : engineCodecId(tag);
}

// Text that is not a whole number gives 0, which is how a channel count of "Auto" becomes 0 while
// " 2 " becomes 2.
int decimalOrZero(const std::string &text)
{
    bool ok = false;
    const int value = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// An exception from opening the catalogue is logged and becomes null here, so callers test the
// pointer instead of catching.
ProfileDatabase *outputFormatCatalogue()
{
    try {
        return ProfileDatabase::instance(outputFormatCatalogPath().toStdString());
    } catch (const std::exception &error) {
        qWarning() << "output formats: cannot read the format catalogue:" << error.what();
        return nullptr;
    }
}

QString outputFormatCatalogPath()
{
    return recorderResDir() + QStringLiteral("/profile/profiles_win.plist");
}

// Info and choice are checked separately, and an existing object is kept because the
// current-record pointer may refer to it.
void createOutputFormats(bool video)
{
    ModeFormats &formats = formatsOf(video);
    if (!formats.info)
        formats.info = new OutputFormatInfo;
    if (!formats.choice)
        formats.choice = new FormatChoice;
}

OutputFormatInfo *outputFormatInfo(bool video)
{
    return formatsOf(video).info;
}

FormatChoice *currentFormatChoice(bool video)
{
    return formatsOf(video).choice;
}

// Copies the pointer as it is now. Called before createOutputFormats() for that mode it stores
// null, and creating the record later does not update it.
void setCurrentOutputFormat(bool video)
{
    currentRecord() = outputFormatInfo(video);
}

OutputFormatInfo *currentOutputFormat()
{
    return currentRecord();
}

// The stored number is the dialog's list index, not the mode, hence the crossed values: "1" is
// small size and "0" is high quality. A format with nothing stored counts as high quality.
int qualityIndexOf(const QString &formatId)
{
    const QString value = customFormatAttribute(formatId, QStringLiteral("QUALITY_VALUE"));
    if (value == QLatin1String("1"))
        return QualitySmallSize;
    if (value.isEmpty() || value == QLatin1String("0"))
        return QualityHigh;
    return QualityCustomized;
}

// The order matters: the mode first sets a quality percentage, and later steps reset it to -1
// where bit rates have to rule. A mode outside the three known ones leaves the percentage alone
// and passes empty bit rate texts to the parser.
void fillOutputFormat(const FormatDetails *details, int mode, const CustomFormatInfo *custom, OutputFormatInfo *info)
{
    if (!details || !info)
        return;
    const FormatDetails &d = *details;
    info->audioOnly = d.audioOnly != 0;
    info->muxer = QString::fromStdString(muxerNameForExtension(d.ext));
    info->extension = QString::fromStdString(d.ext);

    if (mode == QualityHigh) {
        info->quality = 80;
    } else if (mode == QualitySmallSize) {
        info->quality = 50;
    } else if (mode == QualityCustomized) {
        // The custom percentage applies when one is stored; an empty or default request reads as
        // "70 %".
        parsePercentValue(customOr(custom, &CustomFormatInfo::videoQuality, "70 %", true), info->quality);
    }

    // The record is reused between loads, so an audio-only format has to wipe the video values a
    // previous format may have left. The denominator becomes 1, not 0, to keep the frame rate a
    // valid fraction.
    if (info->audioOnly) {
        info->videoEncoder.clear();
        info->videoCodecId = -1;
        info->width = 0;
        info->height = 0;
        info->frameRateNum = 0;
        info->frameRateDen = 1;
        info->videoBitRate = 0;
        info->rateWidth = 0;
        info->rateHeight = 0;
        info->quality = -1;
    } else {
        const std::string encoder = customOr(custom, &CustomFormatInfo::videoEncoder, d.videoEncoder, true);
        info->videoEncoder = QString::fromStdString(encoder);
        info->videoCodecId = codecIdOf(encoder);

        // Custom sizes are taken as they stand: "Auto" or "Original" has no "*" and keeps the recorded size.
        std::string size;
        // Without custom values a row marked autoChoice passes an empty size text, and other rows
        // pass their own resolution. The custom text is not filtered through customOr(), so a
        // default request does not bring in the row's size.
        if (custom)
            size = custom->videoResolution.toStdString();
        else if (!d.autoChoice)
            size = d.resolution;
        parseResolutionText(size, info->width, info->height);
        // The catalogue's bit rates are those of its row's size, also where the recording keeps its own size.
        info->rateWidth = 0;
        info->rateHeight = 0;
        parseResolutionText(d.resolution, info->rateWidth, info->rateHeight);

        double fps = 0.0;
        parseFpsValue(customOr(custom, &CustomFormatInfo::videoFrameRate, d.frameRate, false), fps);
        frameRateToRational(fps, info->frameRateNum, info->frameRateDen);

        // High and small-size modes have their own catalogue bit rates; only the customized mode
        // looks at the user's text.
        std::string bitRate;
        if (mode == QualityHigh) {
            bitRate = d.videoBitRateHigh;
        } else if (mode == QualitySmallSize) {
            bitRate = d.videoBitRateLow;
        } else if (mode == QualityCustomized) {
            bitRate = customOr(custom, &CustomFormatInfo::videoBitRate, d.videoBitRate, false);
            // An explicit custom bit rate outranks the percentage read above. With "70 %" and
            // "2000 kbps" stored, quality ends at -1; with "Auto" as bit rate the 70 survives,
            // provided the row is an autoChoice one.
            if (custom && !isDefaultRequest(custom->videoBitRate))
                info->quality = -1;
        }
        parseKbpsValue(bitRate, info->videoBitRate);

        // Only autoChoice rows may be driven by a percentage. This has to follow the assignments
        // above, since it overrides the 80, 50 or custom value with -1.
        if (!d.autoChoice)
            info->quality = -1;
    }

    // Audio values are filled for video formats as well. An empty custom encoder is not a default
    // request here, so it stays empty and its codec number becomes -1.
    const std::string audioEncoder = customOr(custom, &CustomFormatInfo::audioEncoder, d.audioEncoder, false);
    info->audioEncoder = QString::fromStdString(audioEncoder);
    info->audioCodecId = codecIdOf(audioEncoder);
    info->channels = decimalOrZero(customOr(custom, &CustomFormatInfo::audioChannels, d.channels, false));
    parseHzValue(customOr(custom, &CustomFormatInfo::audioSampleRate, d.sampleRate, false), info->sampleRate);

    std::string audioBitRate;
    if (mode == QualityHigh)
        audioBitRate = d.audioBitRateHigh;
    else if (mode == QualitySmallSize)
        audioBitRate = d.audioBitRateLow;
    else if (mode == QualityCustomized)
        audioBitRate = customOr(custom, &CustomFormatInfo::audioBitRate, d.audioBitRate, false);
    parseKbpsValue(audioBitRate, info->audioBitRate);
}

// Works in two steps: the custom texts help select the catalogue row, then fillOutputFormat()
// applies them again to the values of that row. Each early return happens before info is written.
void buildOutputFormat(const QString &category, const QString &formatId, int mode, OutputFormatInfo *info)
{
    if (!info)
        return;
    const CustomFormatInfo *custom = nullptr;
    std::string videoEncoder, size, audioEncoder, channels;
    if (mode == QualityCustomized) {
        // The record belongs to the store and the next loadCustomFormat() call invalidates it, so
        // do not load another format before fillOutputFormat() has run.
        custom = loadCustomFormat(formatId);
        if (custom) {
            // A value that asks for the default must not pick a catalogue row of its own (an unknown size text
            // would select the encoder's first size and its bit rates), so it is looked up as no choice.
            const auto choice = [](const QString &value) {
                return isDefaultRequest(value) ? std::string() : value.toStdString();
            };
            videoEncoder = choice(custom->videoEncoder);
            size = choice(custom->videoResolution);
            audioEncoder = choice(custom->audioEncoder);
            channels = choice(custom->audioChannels);
        } else {
            // Without custom values there is nothing to customize, and changing the mode here also
            // makes the filling step use the high-quality bit rates.
            mode = QualityHigh;
        }
    }
    ProfileDatabase *database = outputFormatCatalogue();
    if (!database)
        return;
    const FormatDetails *details = nullptr;
    try {
        details = database->formatDetails(category.toStdString(), formatId.toStdString(), videoEncoder, size,
                                          audioEncoder, channels);
    } catch (const std::exception &error) {
        qWarning() << "output formats: no details for" << category << formatId << error.what();
        return;
    }
    fillOutputFormat(details, mode, custom, info);
}

// Creating the records first guarantees that the pointers used below are not null. The choice
// takes the stored category and id even when the catalogue cannot be read; the title is then empty
// and the record keeps its earlier values.
void loadCurrentFormat(bool video)
{
    createOutputFormats(video);
    const QString category = readSettingValue(kFormatSet, categoryKey(video), defaultCategory(video));
    const QString formatId = readSettingValue(kFormatSet, idKey(video), defaultFormatId(video));
    buildOutputFormat(category, formatId, qualityIndexOf(formatId), outputFormatInfo(video));
    QString title;
    if (ProfileDatabase *database = outputFormatCatalogue())
        title = QString::fromStdString(database->baseInfoValue(category.toStdString(), formatId.toStdString(), "title"));
    if (FormatChoice *choice = currentFormatChoice(video)) {
        choice->category = category;
        choice->formatId = formatId;
        choice->title = title;
    }
    qDebug() << (video ? "------------Video setting------------" : "------------Audio setting------------");
}

void resetFormatsToDefault()
{
    for (const bool video : {true, false}) {
        createOutputFormats(video);
        const FormatChoice *choice = currentFormatChoice(video);
        const QString category = defaultCategory(video);
        const QString formatId = defaultFormatId(video);
        // Compares the choice in memory, not the stored one. A mode not loaded yet has an empty
        // choice, so it counts as different and is reset and loaded.
        if (choice && choice->category == category && choice->formatId == formatId)
            continue;
        // The stores have to be written before loadCurrentFormat(), which reads category, id and
        // quality back from them. The "1" is the list index that qualityIndexOf() turns into small
        // size.
        writeSettingValue(kFormatSet, categoryKey(video), category);
        writeSettingValue(kFormatSet, idKey(video), formatId);
        setCustomFormatAttribute(formatId, QStringLiteral("QUALITY_VALUE"), QStringLiteral("1"));
        loadCurrentFormat(video);
    }
}

// Several extensions share one muxer: "m4a" and "m4v" both give "mp4". A name that already is the
// muxer's, such as "mp4", passes through the last line.
std::string muxerNameForExtension(const std::string &extension)
{
    if (extension == "m4v" || extension == "m4a" || extension == "m4b" || extension == "m4r")
        return "mp4";
    if (extension == "wmv" || extension == "wma")
        return "asf";
    if (extension == "mkv" || extension == "mka")
        return "matroska";
    if (extension == "mpg")
        return "mpeg";
    if (extension == "ts" || extension == "trp")
        return "mpegts";
    if (extension == "DivX")
        return "avi";
    if (extension == "ogv")
        return "ogg";
    if (extension == "WebM")
        return "webm";
    if (extension == "aac")
        return "adts";
    if (extension == "alac")
        return "mov";
    return extension;
}

std::string containerNameForDemuxer(const std::string &demuxerNames, const std::string &brand)
{
    // The demuxer reports one name list for the whole family, so the brand has to tell the members
    // apart. The list is compared as one exact string.
    if (demuxerNames == "mov,mp4,m4a,3gp,3g2,mj2") {
        // Major brands are four characters long and padded with blanks, so the two trailing spaces
        // belong to the value.
        if (brand == "qt  ")
            return "mov";
        if (brand == "f4v ")
            return "f4v";
        // Only the first three characters are compared, because the fourth is a version: "3gp4"
        // and "3gp5" both give "3gp". An empty brand matches none of these and ends as "mp4".
        if (brand.compare(0, 3, "3gp") == 0)
            return "3gp";
        if (brand.compare(0, 3, "3g2") == 0)
            return "3g2";
        return "mp4";
    }
    if (demuxerNames == "matroska,webm") {
        if (brand == "matroska")
            return "matroska";
        if (brand == "webm")
            return "webm";
        return "mp4";
    }
    return demuxerNames;
}
