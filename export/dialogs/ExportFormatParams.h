#pragma once
// The encoding parameters of one export, computed from a catalogue format, a quality mode and the user's
// custom settings, the expected output size, and the stored choice of the last video and audio export.

#include <QString>

struct FormatDetails;
struct QMediaFormatInfo;
struct VideoFormatSettings;
class QFormatSourceMgr;

struct ExportFormatParams
{
    bool audioOnly = false;
    int videoQuality = 0; // percent; 0 = the bit rate is used; -1 = no quality setting
    QString container;
    QString ext;
    QString videoCodec;
    int videoCodecId = 0;
    int width = 0; // 0 = the project's
    int height = 0;
    int frameRateNum = 0;
    int frameRateDen = 0;
    int videoBitRate = 0; // kbit/s
    QString audioCodec;
    int audioCodecId = 0;
    int channels = 0; // 0 = the format's "Auto"
    int sampleRate = 0;
    int audioBitRate = 0; // kbit/s
};

struct ExportFormatChoice
{
    QString category;
    QString formatId;
    QString title;
};

enum QualityMode { SmallFile = 0, HighQuality = 1, Custom = 2 };

// The quality widget lists High Quality, Small File Size, Custom; the format file keeps that radio index.
int radioIndexOfQualityMode(int mode);
int qualityModeOfRadioIndex(int index);
QualityMode qualityModeOfStoredText(const QString &text);
QualityMode storedQualityMode(const QString &formatId);

// "Original", "Auto" and "Smart Fit" in custom settings stand for the format's default.
bool isPlaceholderValue(const QString &text);

void parseResolutionText(const QString &text, int &width, int &height);
void parseFpsValue(const QString &text, double &fps);
void parsePercentValue(const QString &text, int &percent);
void parseKbpsValue(const QString &text, int &kbps);
void parseHzValue(const QString &text, int &hz);

// Nothing happens without details or out. With a project format the video bit rate of the preset modes (and of a
// custom "Auto" bit rate) is estimated from the output size and rate.
void fillExportParams(const FormatDetails *details, int mode, const VideoFormatSettings *custom,
                      ExportFormatParams *out, const QMediaFormatInfo *project);
// A damaged catalogue leaves out as a new record.
void computeExportParams(const QString &category, const QString &formatId, int mode, ExportFormatParams *out,
                         const QMediaFormatInfo *project);
QString estimatedSizeText(const ExportFormatParams &params, qint64 durationUs);

// Reads the stored category and id of the kind ("FormatSet" of the editor's settings) into the records.
void loadStoredExportChoice(bool video, QFormatSourceMgr *source, ExportFormatParams *params,
                            ExportFormatChoice *choice, const QMediaFormatInfo *project);

// The process's records of the last video and audio choice; null before create and after destroy.
void createExportChoiceRecords();
void destroyExportChoiceRecords();
ExportFormatParams *videoExportParams();
ExportFormatParams *audioExportParams();
ExportFormatChoice *videoExportChoice();
ExportFormatChoice *audioExportChoice();

QString exportOutputFolder();
void setExportOutputFolder(const QString &folder);
QString exportOutputName();
void setExportOutputName(const QString &name);
int exportThreadCount(); // 0 = automatic
void setExportThreadCount(int count);
// The record of the export being started (the video or the audio one); null before the first and after destroy.
ExportFormatParams *currentExportParams();
void setCurrentExportParams(ExportFormatParams *params);
