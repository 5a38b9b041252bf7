/*
 * Turns a catalogue format, a quality mode and optional saved settings into the numbers an export
 * needs, and holds the current video and audio choice for the process. loadStoredExportChoice
 * reads the stored category and format id, computeExportParams fetches the catalogue details and
 * the custom settings, and fillExportParams converts their texts to sizes, rates and codec ids.
 * The records have to be created with createExportChoiceRecords before the getters return anything
 * but null.
 */
#include "export/dialogs/ExportFormatParams.h"

#include "editor/common/SettingsStore.h"
#include "engine/records/QBaseMediaInfo.h"
#include "export/EngineCodecs.h"
#include "export/FormatTextParsers.h"
#include "export/ProfileDatabase.h"
#include "export/QVideoSettingXml.h"
#include "export/dialogs/QFormatSourceMgr.h"
#include "widgets/QGMHelpers.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>
#include <exception>
#include <memory>

namespace {

std::unique_ptr<ExportFormatParams> videoParams, audioParams;
std::unique_ptr<ExportFormatChoice> videoChoice, audioChoice;
QString outputFolder, outputName;
int threadCount = 0;
ExportFormatParams *currentParams = nullptr;

QString fromUtf8(const std::string &text) { return QString::fromStdString(text); }

// An id of -1 stands for no codec, the same value fillExportParams gives the video codec of
// audio-only formats.
int codecIdOf(const QString &code) { return code.isEmpty() ? -1 : engineCodecId(code.toStdString()); }

// A custom value, or the fallback where the record is absent or holds a placeholder.
QString customOr(const VideoFormatSettings *custom, QString VideoFormatSettings::*field, const std::string &fallback)
{
    // Only the placeholder words lead to the fallback. An empty custom text is returned as it is,
    // and the number readers then make 0 of it.
    if (!custom || isPlaceholderValue(custom->*field))
        return fromUtf8(fallback);
    return custom->*field;
}

} // namespace

// Radio buttons are ordered HighQuality, SmallFile, Custom. The explicit mapping keeps that order
// independent of the enum's values, and an unknown mode selects the first button.
int radioIndexOfQualityMode(int mode)
{
    switch (mode) {
    case SmallFile:
        return 1;
    case Custom:
        return 2;
    default:
        return 0;
    }
}

// Inverse of radioIndexOfQualityMode; an index outside 1 and 2, such as -1 for no selection, gives
// HighQuality.
int qualityModeOfRadioIndex(int index)
{
    switch (index) {
    case 1:
        return SmallFile;
    case 2:
        return Custom;
    default:
        return HighQuality;
    }
}

// A format whose quality was never stored has an empty text and counts as HighQuality. Any text
// other than "0" and "1" means Custom, so "2" does as well.
QualityMode qualityModeOfStoredText(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("0"))
        return HighQuality;
    if (text == QLatin1String("1"))
        return SmallFile;
    return Custom;
}

QualityMode storedQualityMode(const QString &formatId)
{
    return qualityModeOfStoredText(QVideoSettingXml::GetFormatAttribute(formatId, QStringLiteral("QUALITY_VALUE")));
}

// The comparison is exact, including case, and an empty text is not a placeholder. Callers that
// want to treat both alike test isEmpty() too.
bool isPlaceholderValue(const QString &text)
{
    return text == QLatin1String("Original") || text == QLatin1String("Auto") || text == QLatin1String("Smart Fit");
}

// The QString overloads pass a std::string on, and that argument type is what selects the readers
// of FormatTextParsers.h instead of calling these functions again.
void parseResolutionText(const QString &text, int &width, int &height)
{
    ::parseResolutionText(text.trimmed().toStdString(), width, height);
}

void parseFpsValue(const QString &text, double &fps) { ::parseFpsValue(text.toStdString(), fps); }
void parsePercentValue(const QString &text, int &percent) { ::parsePercentValue(text.toStdString(), percent); }
void parseKbpsValue(const QString &text, int &kbps) { ::parseKbpsValue(text.toStdString(), kbps); }
void parseHzValue(const QString &text, int &hz) { ::parseHzValue(text.toStdString(), hz); }

// Fills the record in a fixed order: quality, video codec, size, frame rate, video bit rate, then
// audio. Catalogue values come first and custom ones replace them; with a project, its frame rate
// and size refine the result. Null details or a null out leave the record untouched, and custom
// may be null in every mode.
void fillExportParams(const FormatDetails *details, int mode, const VideoFormatSettings *custom,
                      ExportFormatParams *out, const QMediaFormatInfo *project)
{
    if (!details || !out)
        return;
    ExportFormatParams &p = *out;
    // Starts from a blank record so that nothing of a previously chosen format remains.
    p = ExportFormatParams();
    p.audioOnly = details->audioOnly != 0;
    p.ext = fromUtf8(details->ext);
    p.container = fromUtf8(containerFormatName(details->ext, std::string()));

    // Remembers that the user named no percentage of their own. The quality then becomes 0 further
    // down, provided a project is given. A custom "70 %" is parsed to 70 instead.
    bool presetQuality = mode != Custom;
    if (mode == Custom) {
        const QString quality = custom ? custom->videoQuality : QString();
        if (quality.isEmpty() || isPlaceholderValue(quality))
            presetQuality = true;
        else
            parsePercentValue(quality, p.videoQuality);
    }

    if (p.audioOnly) {
        p.videoCodecId = -1;
        // A denominator of 1 means that dividing by the unused frame rate's denominator cannot be
        // a division by zero.
        p.frameRateDen = 1;
        p.videoQuality = -1;
    } else {
        QString codec = fromUtf8(details->videoEncoder);
        if (custom && !custom->videoEncoder.isEmpty() && !isPlaceholderValue(custom->videoEncoder))
            codec = custom->videoEncoder;
        p.videoCodec = codec;
        p.videoCodecId = codecIdOf(codec);

        // Stays empty for a format with automatic choice and no custom settings, which parses to 0
        // x 0 as a placeholder does.
        QString resolution;
        if (custom)
            resolution = custom->videoResolution; // a placeholder reads as 0 x 0: the project's size
        else if (!details->autoChoice)
            resolution = fromUtf8(details->resolution);
        parseResolutionText(resolution, p.width, p.height);

        // A placeholder first takes the catalogue's rate, and the project's rate replaces it below
        // if usable. With a default of "25 fps" and a project at 30000/1001 the record ends with
        // 30000/1001; with a project at 0/0 it keeps 25.
        bool followProjectRate = false;
        QString rateText = custom ? custom->videoFrameRate : fromUtf8(details->frameRate);
        if (custom && isPlaceholderValue(custom->videoFrameRate)) {
            rateText = fromUtf8(details->frameRate);
            followProjectRate = true;
        }
        double fps = 0.0;
        parseFpsValue(rateText, fps);
        frameRateToRational(fps, p.frameRateNum, p.frameRateDen);

        // Set when a Custom export has no bit rate of its own. The catalogue's default then serves
        // as a starting value that the estimate may replace, whereas an explicit "3000 kbps" stays
        // 3000.
        bool autoBitRate = false;
        QString bitRateText;
        if (mode == HighQuality) {
            bitRateText = fromUtf8(details->videoBitRateHigh);
        } else if (mode == SmallFile) {
            bitRateText = fromUtf8(details->videoBitRateLow);
        } else if (!custom || isPlaceholderValue(custom->videoBitRate)) {
            bitRateText = fromUtf8(details->videoBitRate);
            autoBitRate = true;
        } else {
            bitRateText = custom->videoBitRate;
            p.videoQuality = -1;
        }
        parseKbpsValue(bitRateText, p.videoBitRate);

        if (project) {
            // A project file can hold a rate of 0/0: it is neither copied nor divided by.
            const bool projectRateUsable = project->frameRateNum != 0 && project->frameRateDen != 0;
            double rate = fps;
            if (mode != Custom || followProjectRate) {
                if (projectRateUsable) {
                    p.frameRateNum = project->frameRateNum;
                    p.frameRateDen = project->frameRateDen;
                }
                // Zero makes the estimate use the project's rate instead of the catalogue's. If
                // the project's is unusable, rate stays 0 and no estimate is made.
                rate = 0.0;
            }
            // Only the estimate uses these sizes; the record keeps its 0, so that the meaning
            // "project's size" is not lost.
            const int w = p.width != 0 ? p.width : project->width;
            const int h = p.height != 0 ? p.height : project->height;
            if (!(rate > 0.0) && projectRateUsable)
                rate = double(unsigned(project->frameRateNum)) / double(unsigned(project->frameRateDen));
            if (presetQuality)
                p.videoQuality = 0;
            // The mode sets the weight of the estimate. A factor of 0 remains for a custom bit
            // rate and switches the estimate off.
            double factor = 0.0;
            if (mode == HighQuality)
                factor = 100.0;
            else if (mode == SmallFile)
                factor = 40.0;
            else if (autoBitRate)
                factor = 70.0;
            const double weight = codecBitRateFactor(p.videoCodecId);
            if (factor > 0.0 && rate > 0.0 && w > 0 && h > 0) {
                // The power 0.6 lets the bit rate grow more slowly than the picture area. For 1920
                // x 1080 at 25 fps, factor 100 and weight 1, this is about 6166 * 25 * 100 *
                // 0.00054, hence 8324 kbps; factor 40 gives 3329.
                const double estimate = std::pow(double(w) * double(h), 0.6) * rate * factor * 0.00054 * weight;
                // Converting a double beyond the int range is undefined, so such an estimate
                // becomes 0. A result of 0, also from an estimate below 1, leaves the catalogue's
                // bit rate in place.
                const int kbps = estimate < 2147483647.0 ? int(estimate) : 0;
                if (kbps != 0)
                    p.videoBitRate = kbps;
            }
        }
        // Comes last because it overrides each quality set above: only formats with automatic
        // choice keep a quality value.
        if (!details->autoChoice)
            p.videoQuality = -1;
    }

    p.audioCodec = customOr(custom, &VideoFormatSettings::audioEncoder, details->audioEncoder);
    p.audioCodecId = codecIdOf(p.audioCodec);
    bool numeric = false;
    // Channel counts are plain numbers such as "2"; a text like "Auto" fails the conversion and
    // gives 0.
    p.channels = customOr(custom, &VideoFormatSettings::audioChannel, details->channels).toInt(&numeric);
    if (!numeric)
        p.channels = 0;
    parseHzValue(customOr(custom, &VideoFormatSettings::audioSampleRate, details->sampleRate), p.sampleRate);
    QString audioRate;
    // The two preset modes take their rate from the catalogue even if custom settings are given,
    // unlike the codec, channels and sample rate above.
    if (mode == HighQuality)
        audioRate = fromUtf8(details->audioBitRateHigh);
    else if (mode == SmallFile)
        audioRate = fromUtf8(details->audioBitRateLow);
    else
        audioRate = customOr(custom, &VideoFormatSettings::audioBitRate, details->audioBitRate);
    parseKbpsValue(audioRate, p.audioBitRate);
}

// Combines saved settings with the catalogue. Custom mode without saved settings is computed as
// HighQuality, so the mode passed on can differ from the one asked for.
void computeExportParams(const QString &category, const QString &formatId, int mode, ExportFormatParams *out,
                         const QMediaFormatInfo *project)
{
    if (!out)
        return;
    VideoFormatSettings custom;
    bool haveCustom = false;
    if (mode == Custom) {
        if (const VideoFormatSettings *stored = QVideoSettingXml::GetDefaultFormat(formatId)) {
            // Copied at once, because the stored record is shared and the next GetDefaultFormat
            // call replaces it.
            custom = *stored;
            haveCustom = true;
        } else {
            mode = HighQuality;
        }
    }
    // A damaged catalogue, or stored settings naming a codec the format lacks, raise: the record stays empty.
    try {
        // Belongs inside the try block: the first call reads the catalogue file and can raise as
        // well.
        ProfileDatabase *db =
            ProfileDatabase::instance(appFilePath(QStringLiteral("/profile/profiles_win.plist")).toStdString());
        // The saved choices go into the lookup too, so the rates and audio codecs returned are
        // those of the chosen codec and not of the format's default.
        const FormatDetails *details = db->formatDetails(
            category.toStdString(), formatId.toStdString(), haveCustom ? custom.videoEncoder.toStdString() : "",
            haveCustom ? custom.videoResolution.toStdString() : "", haveCustom ? custom.audioEncoder.toStdString() : "",
            haveCustom ? custom.audioChannel.toStdString() : "");
        fillExportParams(details, mode, haveCustom ? &custom : nullptr, out, project);
    } catch (const std::exception &error) {
        qWarning("Export format %s/%s not usable: %s", qUtf8Printable(category), qUtf8Printable(formatId),
                 error.what());
        *out = ExportFormatParams();
    }
}

// A size follows from bit rates only when the quality is 0 or -1; with a percentage the text is
// "Unknown".
QString estimatedSizeText(const ExportFormatParams &params, qint64 durationUs)
{
    if (params.videoQuality != 0 && params.videoQuality != -1)
        return QCoreApplication::translate("ExportFormatParams", "Unknown");
    // Widened to 64 bits before multiplying, since an int would overflow above 2147483 kbps.
    const qint64 bitsPerSecond =
        (params.audioOnly ? 0 : qint64(params.videoBitRate) * 1000) + qint64(params.audioBitRate) * 1000;
    // Dividing by 8000000 covers 8 bits per byte and a million microseconds per second, and 1.02
    // adds two percent. With 3000 and 128 kbps over 60 seconds this gives about 23.9 million
    // bytes.
    const double bytes = double(bitsPerSecond) * double(durationUs) * 1.02 / 8000000.0;
    return sizeText(qint64(bytes));
}

// Restores the last video or audio choice from the settings store, with a default category and id
// where nothing is stored. choice and source may be null; without a source the title stays empty.
void loadStoredExportChoice(bool video, QFormatSourceMgr *source, ExportFormatParams *params,
                            ExportFormatChoice *choice, const QMediaFormatInfo *project)
{
    const QString group = QStringLiteral("FormatSet");
    const QString category =
        video ? readSetting(group, QStringLiteral("Video_Categories"), QStringLiteral("General Video"))
              : readSetting(group, QStringLiteral("Audio_Categories"), QStringLiteral("General Audio"));
    const QString formatId = video ? readSetting(group, QStringLiteral("Video_Id"), QStringLiteral("4000"))
                                   : readSetting(group, QStringLiteral("Audio_Id"), QStringLiteral("5000"));
    computeExportParams(category, formatId, storedQualityMode(formatId), params, project);
    if (choice) {
        choice->category = category;
        choice->formatId = formatId;
        choice->title = source ? source->baseInfoValue(category, formatId, QStringLiteral("title")) : QString();
    }
    qDebug() << (video ? "------------Video setting------------" : "------------Audio setting------------");
}

// A repeated call replaces all four records, which ends the pointers the getters returned before.
void createExportChoiceRecords()
{
    videoParams = std::make_unique<ExportFormatParams>();
    audioParams = std::make_unique<ExportFormatParams>();
    videoChoice = std::make_unique<ExportFormatChoice>();
    audioChoice = std::make_unique<ExportFormatChoice>();
}

void destroyExportChoiceRecords()
{
    // Cleared along with the records, since it may point at one of them and does not own it.
    currentParams = nullptr;
    videoParams.reset();
    audioParams.reset();
    videoChoice.reset();
    audioChoice.reset();
}

ExportFormatParams *videoExportParams() { return videoParams.get(); }
ExportFormatParams *audioExportParams() { return audioParams.get(); }
ExportFormatChoice *videoExportChoice() { return videoChoice.get(); }
ExportFormatChoice *audioExportChoice() { return audioChoice.get(); }

QString exportOutputFolder() { return outputFolder; }
void setExportOutputFolder(const QString &folder) { outputFolder = folder; }
QString exportOutputName() { return outputName; }
void setExportOutputName(const QString &name) { outputName = name; }
int exportThreadCount() { return threadCount; }
void setExportThreadCount(int count) { threadCount = count; }

ExportFormatParams *currentExportParams() { return currentParams; }
// Stores the pointer without taking ownership, so the record must outlive its use as the current
// one.
void setCurrentExportParams(ExportFormatParams *params) { currentParams = params; }
