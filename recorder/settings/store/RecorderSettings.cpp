/*
 * Holds the recorder's settings in memory and moves them to and from the XML store, where each
 * value is text and each flag is "Y" or "N". The first getInstance call builds the one object,
 * whose constructor loads the groups in turn; after that the program works on the fields, and
 * changes reach the store when a group is saved. saveAll writes the general, webcam, auto-stop,
 * area and hotkey groups and no others. The output folders come from a separate file, the editor's
 * own, through readEditorSetting.
 */
#include "recorder/settings/store/RecorderSettings.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMHelpers.h"

#include <QDir>

namespace {

const QString kYes = QStringLiteral("Y");

// Only an exact "Y" means on; a stored "y" or "1" reads as off.
bool readFlag(const char *group, const char *key, const char *defaultValue)
{
    return readSettingValue(QLatin1String(group), QLatin1String(key), QLatin1String(defaultValue)) == kYes;
}

void writeFlag(const char *group, const char *key, bool on)
{
    writeSettingValue(QLatin1String(group), QLatin1String(key), yesNoText(on));
}

// The three literals are taken as Latin-1, so a key or default with other characters would be
// garbled.
QString readText(const char *group, const char *key, const char *defaultValue)
{
    return readSettingValue(QLatin1String(group), QLatin1String(key), QLatin1String(defaultValue));
}

void writeText(const char *group, const char *key, const QString &value)
{
    writeSettingValue(QLatin1String(group), QLatin1String(key), value);
}

// Passed to both path helpers, so the editor's settings file and the default output folders depend
// on the same title.
const QString kEditorTitle = QStringLiteral("Quorvel Cutbench");

} // namespace

// ---- GeneralSettings

void GeneralSettings::load()
{
    // The defaults given here appear a second time in resetDefaults and resetReminders. Change
    // them together, or a reset will differ from a first start.
    language = readText("BasicSettings", "Language", "English");
    autoUpdate = readFlag("UPDATES_ITEM", "bIsAutoUpdate", "Y");
    selfStart = readFlag("BasicSettings", "SelfStart", "Y");
    admin = readFlag("BasicSettings", "Admin", "N");
    // The store holds a flag while the field holds one of two words: "Y" becomes "exit" and
    // anything else "minisize".
    closeAction = readFlag("CLOSE_ITEM", "bIsCloseDlg", "Y") ? QStringLiteral("exit") : QStringLiteral("minisize");
    showCountDown = readFlag("RecordingSettings", "ShowCountDown", "Y");
    showBoundary = readFlag("RecordingSettings", "ShowBoundary", "Y");
    hideWebcam = readFlag("RecordingSettings", "HideWebcam", "N");
    hideToolbar = readFlag("RecordingSettings", "HideToolbar", "N");
    openHistory = readFlag("RecordingSettings", "OpenHistory", "Y");
    snapshotFormat = readText("RecordingSettings", "SnapshotFormat", "JPG");
    excludeToolbar = readFlag("RecordingSettings", "ExcludeToolbar", "N");
    remind = readFlag("REMIND_ITEM", "isShowRemind", "Y");
    remindResetAll = readFlag("Remind", "SettingAllReset", "Y");
    remindHotkeyOccupied = readFlag("Remind", "HotkeyOccupied", "Y");
    remindGameRecording = readFlag("Remind", "GameRecording", "Y");
    // Taken as stored, not inverted, although the key speaks of hiding.
    toolMessage = readFlag("OTOOL_MSG", "Hide_otool_msg", "Y");
    remindExcludeFailed = readFlag("Remind", "ExcludeFailed", "Y");
}

void GeneralSettings::save() const
{
    writeText("BasicSettings", "Language", language);
    writeFlag("UPDATES_ITEM", "bIsAutoUpdate", autoUpdate);
    writeFlag("BasicSettings", "SelfStart", selfStart);
    writeFlag("BasicSettings", "Admin", admin);
    // Any text other than "exit" is saved as "N" and so comes back as "minisize".
    writeFlag("CLOSE_ITEM", "bIsCloseDlg", closeAction == QLatin1String("exit"));
    writeFlag("RecordingSettings", "ShowCountDown", showCountDown);
    writeFlag("RecordingSettings", "ShowBoundary", showBoundary);
    writeFlag("RecordingSettings", "HideWebcam", hideWebcam);
    writeFlag("RecordingSettings", "HideToolbar", hideToolbar);
    writeFlag("RecordingSettings", "OpenHistory", openHistory);
    writeText("RecordingSettings", "SnapshotFormat", snapshotFormat);
    writeFlag("RecordingSettings", "ExcludeToolbar", excludeToolbar);
    writeFlag("REMIND_ITEM", "isShowRemind", remind);
    writeFlag("Remind", "SettingAllReset", remindResetAll);
    writeFlag("Remind", "HotkeyOccupied", remindHotkeyOccupied);
    writeFlag("Remind", "GameRecording", remindGameRecording);
    writeFlag("OTOOL_MSG", "Hide_otool_msg", toolMessage);
    writeFlag("Remind", "ExcludeFailed", remindExcludeFailed);
}

// Changes the fields only; the store keeps the old values until save runs. The reminder flags are
// left alone, as resetReminders deals with them.
void GeneralSettings::resetDefaults()
{
    language = QStringLiteral("English");
    autoUpdate = true;
    selfStart = true;
    admin = false;
    closeAction = QStringLiteral("exit");
    showCountDown = true;
    showBoundary = true;
    hideWebcam = false;
    hideToolbar = false;
    openHistory = true;
    snapshotFormat = QStringLiteral("JPG");
    excludeToolbar = false;
}

void GeneralSettings::resetReminders()
{
    remind = remindResetAll = remindHotkeyOccupied = remindGameRecording = toolMessage = remindExcludeFailed = true;
}

// ---- WebcamSettings

QSize parseResolutionText(const QString &text)
{
    // Empty parts are kept, so "640x" still has two parts and gives 640 x 0.
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts);
    // "640x480x1" has three parts and gives the invalid size -1 x -1, which differs from the 0 x 0
    // read from "0x0".
    if (parts.size() != 2)
        return QSize();
    // Text that is not a number counts as 0 and negatives are raised to 0: "-5x480" gives 0 x 480.
    return QSize(qMax(0, parts.at(0).toInt()), qMax(0, parts.at(1).toInt()));
}

void WebcamSettings::reset()
{
    device = CameraInfo();
    settings = CameraSettings();
    deviceName.clear();
    savedSettings = CameraSettings();
    alignment = 8;
    shape = 0;
    flipH = false;
    flipV = true;
    angle = 0;
    settingsByDevice.clear();
    previewHidden = false;
    previewX = previewY = 0.0;
    previewWidth = previewHeight = 0.25;
}

void WebcamSettings::load()
{
    // Values with no key in the store, such as the alignment and the preview rectangle, go back to
    // their defaults on every load. The device is cleared as well: loading restores its name, not
    // the device itself.
    reset();
    deviceName = readText("WebcamSettings", "Device", "");
    savedSettings.setPixelFormat(qMax(0, readText("WebcamSettings", "Format", "0").toInt()));
    savedSettings.setResolution(parseResolutionText(readText("WebcamSettings", "Resolution", "0x0")));
    savedSettings.setFrameRate(qMax(0, readText("WebcamSettings", "FrameRate", "0").toInt()));
    shape = readText("WebcamSettings", "Shape", "0").toInt();
    // An unknown shape falls back to 0 instead of being clamped, so a stored 2 becomes 0 and not
    // 1.
    if (shape < 0 || shape > 1)
        shape = 0;
    flipH = readFlag("WebcamSettings", "FlipH", "N");
    flipV = readFlag("WebcamSettings", "FlipV", "Y");
    angle = readText("WebcamSettings", "Angle", "0").toInt();
    // From here settings is the working copy, while savedSettings keeps what the store holds until
    // the next save with a device.
    settings = savedSettings;
    settingsByDevice[deviceName] = settings;
}

void WebcamSettings::save()
{
    // While there is no device, its stored name, format, resolution and frame rate stay as they
    // were, so saving does not wipe them. Shape, flips and angle do not depend on a device and are
    // written in any case.
    if (!device.isNull()) {
        deviceName = device.deviceName();
        savedSettings = settings;
        writeText("WebcamSettings", "Device", deviceName);
        writeText("WebcamSettings", "Format", QString::number(savedSettings.pixelFormat()));
        // Has to stay in the form parseResolutionText reads, such as "1280x720".
        writeText("WebcamSettings", "Resolution", QStringLiteral("%1x%2")
                                                      .arg(savedSettings.resolution().width())
                                                      .arg(savedSettings.resolution().height()));
        writeText("WebcamSettings", "FrameRate", QString::number(savedSettings.frameRate()));
    }
    writeText("WebcamSettings", "Shape", QString::number(shape));
    writeFlag("WebcamSettings", "FlipH", flipH);
    writeFlag("WebcamSettings", "FlipV", flipV);
    writeText("WebcamSettings", "Angle", QString::number(angle));
}

// ---- AutoStopSettings

AutoStopSettings &AutoStopSettings::operator=(const AutoStopSettings &other)
{
    // Copies the same six fields that load and save handle; a new field has to be added in all
    // three.
    stopMode = other.stopMode;
    complete = other.complete;
    isAuto = other.isAuto;
    isRepeat = other.isRepeat;
    length = other.length;
    stopTime = other.stopTime;
    return *this;
}

void AutoStopSettings::load()
{
    isAuto = readFlag("AutoStop", "IsAuto", "N");
    isRepeat = readFlag("AutoStop", "IsRepeat", "N");
    // Out-of-range numbers move to the nearest limit: a stored 7 for complete becomes 3, and -1
    // becomes 0.
    stopMode = qBound(0, readText("AutoStop", "StopMode", "0").toInt(), 1);
    complete = qBound(0, readText("AutoStop", "Complete", "0").toInt(), 3);
    // A negative or unreadable length gives 0.
    length = readText("AutoStop", "Length", "0").toULongLong();
    const QString text = readText("AutoStop", "StopTime", "");
    // Read once, so the comparison and the fallback below use the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime stored = text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::TextDate);
    // A stop time that has passed, or cannot be read, is replaced by one an hour ahead. With 09:00
    // stored and a load at 10:00 the same day, it becomes 11:00.
    stopTime = (stored.isValid() && stored > now) ? stored : now.addSecs(3600);
}

void AutoStopSettings::save() const
{
    writeFlag("AutoStop", "IsAuto", isAuto);
    writeFlag("AutoStop", "IsRepeat", isRepeat);
    writeText("AutoStop", "StopMode", QString::number(stopMode));
    writeText("AutoStop", "Complete", QString::number(complete));
    writeText("AutoStop", "Length", QString::number(length));
    // Must be the format that load parses. It carries whole seconds, so milliseconds are lost.
    writeText("AutoStop", "StopTime", stopTime.toString(Qt::TextDate));
}

// ---- HotkeySettings

QString HotkeySettings::settingKey(int index)
{
    // The order must follow the enumerators used in defaultText, because load pairs key and
    // default by index. If Count grows without a new entry here, the added slot is a null pointer.
    static const char *const keys[Count] = {"Stop_shortcut", "Pause_shortcut", "Screenshot_shortcut",
                                            "Cut_shortcut",  "HideWebcam",     "HideToolbar"};
    return (index >= 0 && index < Count) ? QLatin1String(keys[index]) : QString();
}

QString HotkeySettings::defaultText(int index)
{
    // The form is modifiers, "*", key, both as decimal Qt values, with 0 for no modifier. F8 gives
    // "0*16777271" and Alt+N gives "134217728*78".
    switch (index) {
    case StartStop: return QStringLiteral("0*%1").arg(int(Qt::Key_F8));
    case PauseResume: return QStringLiteral("0*%1").arg(int(Qt::Key_F7));
    case Screenshot: return QStringLiteral("0*%1").arg(int(Qt::Key_F6));
    case NewFile: return QStringLiteral("%1*%2").arg(int(Qt::AltModifier)).arg(int(Qt::Key_N));
    case Webcam: return QStringLiteral("0*%1").arg(int(Qt::Key_F9));
    case Toolbar: return QStringLiteral("0*%1").arg(int(Qt::Key_F10));
    default: return QString();
    }
}

void HotkeySettings::load()
{
    // The texts are kept as read; nothing here checks that they follow the form of defaultText.
    for (int i = 0; i < Count; ++i)
        shortcuts[i] = readSettingValue(QStringLiteral("SHORTCUT_SET"), settingKey(i), defaultText(i));
}

void HotkeySettings::save() const
{
    for (int i = 0; i < Count; ++i)
        writeSettingValue(QStringLiteral("SHORTCUT_SET"), settingKey(i), shortcuts[i]);
}

// ---- RecorderSettings

RecorderSettings *RecorderSettings::getInstance()
{
    // The pointer is set only after the constructor has returned. Code that runs during
    // construction must not call getInstance, or it would start building another instance, without
    // end.
    static RecorderSettings *instance = nullptr;
    if (!instance)
        instance = new RecorderSettings;
    return instance;
}

RecorderSettings::RecorderSettings()
{
    general = new GeneralSettings;
    general->load();
    webcam = new WebcamSettings;
    webcam->load();
    autoStop = new AutoStopSettings;
    autoStop->load();
    autoStopOnce = new AutoStopOnce;
    autoStopOnce->load();
    // Comes after load, so inUse starts as false whatever load left in it.
    autoStopOnce->inUse = false;
    // The shared instance, not a copy: changes made through areaInfo are seen by everyone who uses
    // QRecordAreaInfo.
    areaInfo = QRecordAreaInfo::getInstance();
    watermark = new WatermarkSettings;
    outputPaths = new OutputPaths;
    // Writes into outputPaths, so it has to follow the allocation.
    loadOutputPaths();
    hotkeys = new HotkeySettings;
    hotkeys->load();
    loadOutputFormats();
    gameLists = new GameLists;
    pendingFiles = new QStringList;
    recordMode = AreaMode;
}

QString RecorderSettings::editorSettingsFile()
{
    return userAppDataPath(kEditorTitle, QString()) + QStringLiteral("/ProjectDefaultSetting.xml");
}

QString RecorderSettings::readEditorSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    // The last argument sends the read to the editor's file instead of the one the setting groups
    // above use.
    return readSettingValue(section, key, defaultValue, editorSettingsFile());
}

void RecorderSettings::writeEditorSetting(const QString &section, const QString &key, const QString &value)
{
    // The store takes the file's lock for the write.
    writeSettingValue(section, key, value, editorSettingsFile());
}

void RecorderSettings::loadOutputPaths()
{
    const QString documents = userDocumentsPath(kEditorTitle, QString());
    outputPaths->videoFolder = readEditorSetting(QStringLiteral("Record_Path_Key"), QStringLiteral("Record_Path_Value"),
                                                 documents + QStringLiteral("/Recorded/"));
    // Audio has no key of its own and starts out in the video folder, wherever that was set.
    outputPaths->audioFolder = outputPaths->videoFolder;
    outputPaths->snapshotFolder = readEditorSetting(QStringLiteral("Snapshot_Path_Key"),
                                                    QStringLiteral("Snapshot_Path_Value"),
                                                    documents + QStringLiteral("/Snapshot/"));
}

void RecorderSettings::loadOutputFormats()
{
    // Both records and choices are built from the stored choice, the quality mode and the custom values.
    for (const bool video : {true, false})
        loadCurrentFormat(video);
    // Runs after both loads, and picks a current format only if they left none.
    if (!currentOutputFormat())
        setCurrentOutputFormat(true);
}

QRect RecorderSettings::captureRect() const
{
    switch (recordMode) {
    case WindowMode: return areaInfo->windowTarget().windowRect();
    case GameMode: return areaInfo->gameTarget().windowRect();
    // A webcam picture has no place on the screen, so its rectangle starts at 0, 0 and takes its
    // size from the working settings.
    case WebcamMode: return QRect(QPoint(0, 0), webcam->settings.resolution());
    // Serves the area mode and any mode not listed above.
    default: return QRect(areaInfo->areaPos(), areaInfo->areaSize());
    }
}

void RecorderSettings::saveAll()
{
    general->save();
    webcam->save();
    autoStop->save();
    // Leaves out the area rectangle and the keep-ratio flag, which have their own saveStoredArea.
    areaInfo->saveSettings();
    hotkeys->save();
}
