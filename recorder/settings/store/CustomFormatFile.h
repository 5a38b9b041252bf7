#pragma once

// The user's customised output formats in "VideoDefaultFormatSetting.xml" of the recorder's data folder: one
// "FORMAT_" element per format (attribute "Format_ID" and whatever attributes callers set by name) holding a
// "Format_Custom" element with the values. No cache; GUI thread only.

#include <QString>

struct CustomFormatInfo
{
    bool onlyAudio = false;
    QString videoEncoder;
    QString videoResolution;
    QString videoFrameRate;
    QString videoBitRate;
    QString videoQuality;
    QString audioEncoder;
    QString audioChannels;
    QString audioSampleRate;
    QString audioBitRate;
};

QString customFormatFilePath();
// The stored values of the format, or null. The record belongs to the store and stays valid until the next call.
CustomFormatInfo *loadCustomFormat(const QString &formatId);
void saveCustomFormat(const QString &formatId, const CustomFormatInfo *info);
QString customFormatAttribute(const QString &formatId, const QString &name);
// Sets an attribute of a format the file already holds; nothing for an unknown format.
void setCustomFormatAttribute(const QString &formatId, const QString &name, const QString &value);
