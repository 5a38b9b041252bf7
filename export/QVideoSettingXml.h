#pragma once
// The user's customised export formats, "VideoDefaultFormatSetting.xml" in the user data folder:
// one FORMAT_ element per format (attribute "Format_ID", and "QUALITY_VALUE" once chosen) whose
// first child holds the settings. Values are stored as given and never interpreted. Every call
// reads and, when writing, rewrites the whole file; nothing is cached. GUI thread only.

#include <QPair>
#include <QString>
#include <QStringList>

class QDomDocument;

struct VideoFormatSettings
{
    bool onlyAudio = false;
    QString videoEncoder;
    QString videoResolution;
    QString videoFrameRate;
    QString videoBitRate;
    QString videoQuality;
    QString audioEncoder;
    QString audioChannel;
    QString audioSampleRate;
    QString audioBitRate;
};

class QVideoSettingXml
{
public:
    // The saved settings of a format, or null. The record is shared and replaced at every call.
    static VideoFormatSettings *GetDefaultFormat(const QString &formatId);
    static void SetDefaultFormat(const QString &formatId, const VideoFormatSettings &settings);
    static QString GetFormatAttribute(const QString &formatId, const QString &name);
    // Stored only on a format whose settings were saved before.
    static void SetFormatAttribute(const QString &formatId, const QString &name, const QString &value);

    static QStringList GetLanguageNames(const QString &path);
    // ("Language_File", "Language_Type") of the language named name.
    static QPair<QString, QString> GetLanguageEntry(const QString &path, const QString &name);

    static QString settingsFilePath();
};

// The application folder, cached on the first call.
QString appDirPathPreferences();
