#pragma once

// The recorder's output format per recording mode: one for the video modes (screen, window, game, webcam) and
// one for audio-only recording. A format is chosen by category and id in the shared catalogue and stored in
// the settings file (group "FormatSet"); its quality mode and the user's custom values live in the custom
// format file. The records below turn that choice into the encoder parameters a recording hands to the engine.
// The records live for the whole run; GUI thread only.

#include <QString>

#include <string>

struct CustomFormatInfo;
struct FormatDetails;

// Quality modes. The format dialog lists them as "High Quality", "Small Size", "Customized", so the stored list
// index 0 is mode 1 and index 1 is mode 0.
enum OutputQualityMode {
    QualitySmallSize = 0,
    QualityHigh = 1,
    QualityCustomized = 2,
};

struct OutputFormatInfo
{
    bool audioOnly = false;
    int quality = -1;       // percent (80, 50 or a custom value); -1: the bit rates rule
    QString muxer;          // container name handed to the engine
    QString extension;      // without the dot
    QString videoEncoder;   // catalogue tag ("H264")
    int videoCodecId = -1;  // engine codec number; -1 without a video encoder
    int width = 0;          // 0 x 0 keeps the recorded size
    int height = 0;
    int frameRateNum = 0;
    int frameRateDen = 1;
    int videoBitRate = 0;   // kbit/s
    int rateWidth = 0;      // the picture size the bit rate is meant for (0 x 0: not known)
    int rateHeight = 0;
    QString audioEncoder;
    int audioCodecId = -1;
    int channels = 0;       // 0: "Auto"
    int sampleRate = 0;     // Hz
    int audioBitRate = 0;   // kbit/s
};

// The chosen format of a mode as the format windows show it.
struct FormatChoice
{
    QString category;
    QString formatId;
    QString title;
};

// Defaults of the two modes.
extern const char *const DefaultVideoCategory; // "General Video"
extern const char *const DefaultVideoFormatId; // "4000"
extern const char *const DefaultAudioCategory; // "General Audio"
extern const char *const DefaultAudioFormatId; // "5000"

// recorderResDir + "/profile/profiles_win.plist".
QString outputFormatCatalogPath();
class ProfileDatabase;
// The catalogue at that path, or null when it cannot be read (the next call tries again).
ProfileDatabase *outputFormatCatalogue();

// Creates the record and the choice of the mode on the first call; later calls change nothing.
void createOutputFormats(bool video);
// The mode's record and choice; null before createOutputFormats.
OutputFormatInfo *outputFormatInfo(bool video);
FormatChoice *currentFormatChoice(bool video);
// The record a recording starting now uses; the main window switches it with the recording mode. Null until
// first set.
void setCurrentOutputFormat(bool video);
OutputFormatInfo *currentOutputFormat();

// Rebuilds the mode's record and choice from the stored choice (creating both when missing).
void loadCurrentFormat(bool video);
// Looks the format up in the catalogue (with the custom values of mode 2) and fills info; nothing for a null
// info. Customized quality without stored custom values builds as high quality. A catalogue that cannot be
// read leaves info unchanged.
void buildOutputFormat(const QString &category, const QString &formatId, int mode, OutputFormatInfo *info);
// The value rules: catalogue details, quality mode and custom values (or null) into info. Nothing without
// details or info.
void fillOutputFormat(const FormatDetails *details, int mode, const CustomFormatInfo *custom, OutputFormatInfo *info);
// Restores the default format of each mode whose choice differs from it (stored choice, quality "Small Size"
// when the custom file holds the default format, rebuilt record); a mode already at its default is untouched.
void resetFormatsToDefault();
// The quality mode of a format from its stored "QUALITY_VALUE" list index: "1" gives 0, "0" or nothing gives 1,
// anything else 2.
int qualityIndexOf(const QString &formatId);

// Container name for the engine's muxer from a file extension (case-sensitive; unknown ones unchanged).
std::string muxerNameForExtension(const std::string &extension);
// The container to show for a probed file from the engine's demuxer name list and the major brand (MP4
// family) or document type (Matroska).
std::string containerNameForDemuxer(const std::string &demuxerNames, const std::string &brand);
