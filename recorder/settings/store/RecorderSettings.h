#pragma once

// The recorder's process-wide settings object: general options and reminders, webcam, output folders, auto-stop
// rules, hot keys, the watermark editor's records, the game window lists and the recording mode, plus a pointer
// to the recording-area model.
//
// Created and loaded by the first getInstance and never freed. Callers read and change the records in place;
// values reach "VideoDefaultSetting.xml" only through saveAll. The output folders come from the editor's
// settings file at every start and are never written from here. GUI thread only.

#include "recorder/capture/devices/CameraInfo.h"
#include "recorder/settings/store/GameLists.h"
#include "recorder/settings/store/WatermarkSettings.h"

#include <QDateTime>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

class QRecordAreaInfo;

struct GeneralSettings
{
    QString language;
    bool autoUpdate = true;
    bool selfStart = true;
    bool admin = false;
    QString closeAction;       // "exit" or "minisize"
    bool showCountDown = true;
    bool showBoundary = true;
    bool hideWebcam = false;
    bool hideToolbar = false;
    bool openHistory = true;
    QString snapshotFormat;    // Qt image format name of snapshots
    bool excludeToolbar = false;
    // Reminder flags: true while the notice or question is still shown.
    bool remind = true;
    bool remindResetAll = true;
    bool remindHotkeyOccupied = true;
    bool remindGameRecording = true;
    bool toolMessage = true;
    bool remindExcludeFailed = true;

    void load();
    void save() const;
    void resetDefaults();
    void resetReminders();
};

struct WebcamSettings
{
    CameraInfo device;
    CameraSettings settings;      // the mode in use
    QString deviceName;
    CameraSettings savedSettings; // the mode stored with the device name
    int alignment = 8;            // nine-grid cell, -1 once dragged
    int shape = 0;                // 0 rectangle, 1 circle
    bool flipH = false;
    bool flipV = true;
    int angle = 0;
    QMap<QString, CameraSettings> settingsByDevice;
    bool previewHidden = false;
    double previewX = 0.0, previewY = 0.0;
    double previewWidth = 0.25, previewHeight = 0.25;

    void reset();
    void load();
    void save();
};

// "%1x%2"; any other text than exactly two parts gives the empty size.
QSize parseResolutionText(const QString &text);

struct OutputPaths
{
    QString videoFolder;
    QString audioFolder;
    QString snapshotFolder;
};

struct AutoStopSettings
{
    int stopMode = 0;  // 0 after a length, 1 at a clock time
    int complete = 0;  // 0 nothing, 1 quit, 2 sleep, 3 shut down
    bool isAuto = false;
    bool isRepeat = false;
    quint64 length = 0; // milliseconds
    QDateTime stopTime;

    AutoStopSettings() = default;
    AutoStopSettings(const AutoStopSettings &other) { *this = other; }
    AutoStopSettings &operator=(const AutoStopSettings &other);

    void load();
    void save() const;
};

struct AutoStopOnce : public AutoStopSettings
{
    using AutoStopSettings::operator=;
    bool inUse = false;
};

struct HotkeySettings
{
    enum Index { StartStop = 0, PauseResume, Screenshot, NewFile, Webcam, Toolbar, Count };
    // Stored form: decimal Qt modifier mask, "*", decimal Qt key code.
    QString shortcuts[Count];

    static QString settingKey(int index);
    static QString defaultText(int index);
    void load();
    void save() const;
};

class RecorderSettings
{
public:
    enum RecordMode { AreaMode = 0, AudioMode = 1, WebcamMode = 2, GameMode = 3, WindowMode = 4 };

    static RecorderSettings *getInstance();

    void saveAll();
    void setRecordMode(int mode) { recordMode = mode; }
    QRect captureRect() const;
    // The editor's settings file, where the output folders live, and one value of it read or written while
    // holding the editor's lock on that file.
    static QString editorSettingsFile();
    static QString readEditorSetting(const QString &section, const QString &key, const QString &defaultValue);
    static void writeEditorSetting(const QString &section, const QString &key, const QString &value);

    QRecordAreaInfo *areaInfo;
    WebcamSettings *webcam;
    GeneralSettings *general;
    OutputPaths *outputPaths;
    AutoStopSettings *autoStop;
    AutoStopOnce *autoStopOnce;
    WatermarkSettings *watermark;
    HotkeySettings *hotkeys;
    GameLists *gameLists;
    QStringList *pendingFiles;
    int recordMode = 0;

private:
    RecorderSettings();
    void loadOutputPaths();
    void loadOutputFormats();
};
