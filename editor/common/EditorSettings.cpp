/*
 * Keeps the editor's options in process-wide variables backed by the settings file. Folders and
 * on/off options are records holding their group, value name and default, so the many public
 * functions are thin calls into a few shared helpers at the top. Default durations follow the same
 * pattern, but their records live in the start-up duration table, which carries both the built-in
 * and the current value. loadEditingSettings refreshes the flags and the auto-save interval in one
 * go; until they are loaded or set they hold their initial values. Nothing here locks, so calls
 * must stay on one thread.
 */
#include "editor/common/EditorSettings.h"

#include "editor/common/QEditorProduct.h"
#include "editor/common/SettingsStore.h"
#include "effects/StartupTables.h"
#include "platform/system/FolderCheck.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Where one folder is stored in the settings file and what it defaults to. An empty inForce means
// that the folder has not been loaded yet.
struct FolderSetting
{
    const char *group;
    const char *valueName;
    const char *subFolder; // below the documents product folder; null for the temporary folder
    QString inForce;
};

// Indexes into folders[], so the order here and the order of its rows must change together.
enum FolderIndex { TempFolder, RecordFolder, SnapshotFolder, AutoSaveFolder, ProjectFolder, ArchiveFolder };

// The group and value names are the keys looked up in the settings file, spelling included:
// renaming one would leave a value already stored under the old key unread.
FolderSetting folders[] = {
    {"Temp_Path_Key", "Temp_Path_Value", nullptr, QString()},
    {"Record_Path_Key", "Record_Path_Value", "/Recorded", QString()},
    {"Snapshot_Path_Key", "Snapshot_Path_Value", "/Snapshot", QString()},
    {"AutoSave_Path_Key", "AutoSave_Path_Value", "/Backup", QString()},
    {"DefualtSave_Path_Key", "DefualtSave_Path_Value", "/Projects", QString()},
    {"ArchiveSave_Path_Key", "ArchiveSave_Path_Value", "/Archive", QString()},
};

QString openFolder;

// Computed afresh on each call. RecordFolder, for example, gives the documents product folder plus
// "/Recorded", while TempFolder has a null subFolder and takes userTempPath instead.
QString defaultFolder(int index)
{
    const FolderSetting &setting = folders[index];
    QString folder = setting.subFolder ? userDocumentsPath(EditorProduct::title()) + QLatin1String(setting.subFolder)
                                       : userTempPath(EditorProduct::title());
    normalizeNativePath(folder);
    return folder;
}

QString folderPath(int index, bool defaultOnly)
{
    // Needed in both cases: it is either the answer itself or what readSetting is given to fall
    // back on. inForce is left alone, so asking for a path does not switch the folder in use.
    const QString fallback = defaultFolder(index);
    if (defaultOnly)
        return fallback;
    return readSetting(QLatin1String(folders[index].group), QLatin1String(folders[index].valueName), fallback);
}

void writeFolderPath(int index, const QString &folder)
{
    writeSetting(QLatin1String(folders[index].group), QLatin1String(folders[index].valueName), folder);
}

QString folderInForce(int index)
{
    // A reference, so the folder read below stays in the table for later calls.
    QString &folder = folders[index].inForce;
    if (folder.isEmpty())
        folder = folderPath(index, false);
    // Checked on every call, not just the first, so a folder deleted during the run is created
    // again.
    ensureFolder(folder);
    return folder;
}

// One on/off option. The kept value starts out in agreement with defaultText, so a getter called
// before any load already gives the default.
struct FlagSetting
{
    const char *group;
    const char *valueName;
    const char *defaultText;
    bool value;
};

FlagSetting autoSaveOn{"AutoSave_Enable_Key", "AutoSave_Enable_Value", "Y", true};
FlagSetting splitButton{"Show_TL_SPLIT_BTN_Key", "Show_TL_SPLIT_BTN_Value", "Y", true};
FlagSetting askSplit{"SHOW_ASK_SPLIT_GROUP_Key", "SHOW_ASK_SPLIT_GROUP_Value", "Y", true};
FlagSetting keepSplit{"SPLIT_KEEP_GROUP_Key", "Show_SPLIT_KEEP_GROUP_Value", "N", false};
FlagSetting cursorJumpOn{"Show_Cursor_Jump_Key", "Show_Cursor_Jump_Value", "N", false};
// In minutes; the same 5 is the fallback text in autoSaveMinutes.
int autoSaveInterval = 5;

void setFlag(FlagSetting &setting, bool on, bool persist)
{
    // Memory changes whether or not the file is written; without persist the choice lasts until
    // the next read from the file or the end of the run.
    setting.value = on;
    if (persist)
        writeSetting(QLatin1String(setting.group), QLatin1String(setting.valueName), settingFlag(on));
}

bool flag(FlagSetting &setting, bool fromFile)
{
    // Overwrites the kept value, so an earlier change made without persist is lost. A stored "y"
    // or "1" reads as off, even for an option whose default is "Y".
    if (fromFile)
        setting.value = isSettingOn(readSetting(QLatin1String(setting.group), QLatin1String(setting.valueName),
                                                QLatin1String(setting.defaultText)));
    return setting.value;
}

// The records of the start-up duration table; the terminator (id 0) is no duration.
DefaultDurationRecord *durationEntry(int kind)
{
    DefaultDurationRecord *entry = defaultDurationRecord(kind);
    return entry && entry->id != 0 ? entry : nullptr;
}

} // namespace

void setOpenPath(const QString &folder)
{
    // Kept as well as written, because openPath answers from this variable without reading the
    // file.
    openFolder = folder;
    writeSetting(QStringLiteral("Open_path"), QStringLiteral("Open_path_value"), folder);
}

QString openPath() { return openFolder; }

QString tempPath(bool defaultOnly) { return folderPath(TempFolder, defaultOnly); }
QString recordPath(bool defaultOnly) { return folderPath(RecordFolder, defaultOnly); }
QString snapshotPath(bool defaultOnly) { return folderPath(SnapshotFolder, defaultOnly); }
QString autoSavePath(bool defaultOnly) { return folderPath(AutoSaveFolder, defaultOnly); }
QString projectSavePath(bool defaultOnly) { return folderPath(ProjectFolder, defaultOnly); }
QString archivePath(bool defaultOnly) { return folderPath(ArchiveFolder, defaultOnly); }
// Once a folder has been loaded, writing its path does not move it: tempFolder() and its siblings
// keep their answer until the matching set...Folder is called.
void setTempPath(const QString &folder) { writeFolderPath(TempFolder, folder); }
void setRecordPath(const QString &folder) { writeFolderPath(RecordFolder, folder); }
void setSnapshotPath(const QString &folder) { writeFolderPath(SnapshotFolder, folder); }
void setAutoSavePath(const QString &folder) { writeFolderPath(AutoSaveFolder, folder); }
void setProjectSavePath(const QString &folder) { writeFolderPath(ProjectFolder, folder); }
void setArchivePath(const QString &folder) { writeFolderPath(ArchiveFolder, folder); }
// An empty string does not mean "no folder" here: folderInForce takes it as not loaded and reads
// the file again.
void setTempFolder(const QString &folder) { folders[TempFolder].inForce = folder; }
void setRecordFolder(const QString &folder) { folders[RecordFolder].inForce = folder; }
void setSnapshotFolder(const QString &folder) { folders[SnapshotFolder].inForce = folder; }
void setAutoSaveFolder(const QString &folder) { folders[AutoSaveFolder].inForce = folder; }
void setProjectSaveFolder(const QString &folder) { folders[ProjectFolder].inForce = folder; }
void setArchiveFolder(const QString &folder) { folders[ArchiveFolder].inForce = folder; }
QString tempFolder() { return folderInForce(TempFolder); }
QString recordFolder() { return folderInForce(RecordFolder); }
QString snapshotFolder() { return folderInForce(SnapshotFolder); }
QString autoSaveFolder() { return folderInForce(AutoSaveFolder); }
QString projectSaveFolder() { return folderInForce(ProjectFolder); }
QString archiveFolder() { return folderInForce(ArchiveFolder); }

void setAutoSaveEnabled(bool on, bool persist) { setFlag(autoSaveOn, on, persist); }
bool isAutoSaveEnabled(bool fromFile) { return flag(autoSaveOn, fromFile); }

void setAutoSaveMinutes(int minutes, bool persist)
{
    // Clamped before both uses, so memory and file agree: 0 becomes 1, and "1" is what gets
    // written.
    autoSaveInterval = qMax(1, minutes);
    if (persist)
        writeSetting(QStringLiteral("AutoSave_Time_Key"), QStringLiteral("AutoSave_Time_Value"),
                     QString::number(autoSaveInterval));
}

int autoSaveMinutes(bool fromFile)
{
    if (fromFile)
        autoSaveInterval =
            readSetting(QStringLiteral("AutoSave_Time_Key"), QStringLiteral("AutoSave_Time_Value"), QStringLiteral("5"))
                .toInt();
    return autoSaveInterval;
}

void setShowSplitButton(bool on, bool persist) { setFlag(splitButton, on, persist); }
bool showSplitButton(bool fromFile) { return flag(splitButton, fromFile); }
void setAskSplitGroup(bool on, bool persist) { setFlag(askSplit, on, persist); }
bool askSplitGroup(bool fromFile) { return flag(askSplit, fromFile); }
void setKeepSplitGroup(bool on, bool persist) { setFlag(keepSplit, on, persist); }
bool keepSplitGroup(bool fromFile) { return flag(keepSplit, fromFile); }
void setCursorJump(bool on, bool persist) { setFlag(cursorJumpOn, on, persist); }
bool cursorJump(bool fromFile) { return flag(cursorJumpOn, fromFile); }

void loadEditingSettings()
{
    // The results are dropped; passing true is what refreshes the kept values.
    isAutoSaveEnabled(true);
    // toInt yields 0 for text that is not a number, so the lower bound is applied to the value
    // read: a stored "abc" ends up as 1 minute.
    autoSaveInterval = qMax(1, autoSaveMinutes(true));
    showSplitButton(true);
    cursorJump(true);
    askSplitGroup(true);
    keepSplitGroup(true);
}

// Looks at the table's defaultValue alone, so neither the file nor a cached duration affects it.
qint64 builtinDefaultDuration(int kind)
{
    const DefaultDurationRecord *entry = durationEntry(kind);
    return entry ? entry->defaultValue : 0;
}

// Goes to the file each time and leaves entry->current alone. Text that is not a whole number
// gives 0, not the built-in value.
qint64 readDefaultDuration(int kind)
{
    const DefaultDurationRecord *entry = durationEntry(kind);
    if (!entry)
        return 0;
    bool ok = false;
    const qint64 value = readSetting(QLatin1String(entry->group), QLatin1String(entry->key),
                                     QString::number(entry->defaultValue))
                             .toLongLong(&ok);
    return ok ? value : 0;
}

qint64 defaultDuration(int kind)
{
    DefaultDurationRecord *entry = durationEntry(kind);
    if (!entry)
        return 0;
    // A stored 0 is therefore read again on each call, while any other value is read once.
    if (entry->current == 0)
        entry->current = readDefaultDuration(kind);
    return entry->current;
}

// Memory only; passing 0 makes the next defaultDuration call go back to the file.
void setCachedDefaultDuration(int kind, qint64 duration)
{
    if (DefaultDurationRecord *entry = durationEntry(kind))
        entry->current = duration;
}

// File only: defaultDuration goes on returning a value it has already loaded, so a change that
// must apply at once also needs setCachedDefaultDuration.
void writeDefaultDuration(int kind, qint64 duration)
{
    if (const DefaultDurationRecord *entry = durationEntry(kind))
        writeSetting(QLatin1String(entry->group), QLatin1String(entry->key), QString::number(duration));
}

void ensureFolder(const QString &folder)
{
    // mkpath creates missing parents too. Its result is not passed on, so a caller cannot tell
    // from here that creation failed.
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

bool isFolderWritable(const QString &folder)
{
    return folderWriteError(folder, EditorProduct::title() + QStringLiteral(".txt")) == 0;
}
