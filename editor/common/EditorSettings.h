#pragma once

#include <QString>

// Typed access to the editor's options in ProjectDefaultSetting.xml (SettingsStore.h). Getters with fromFile read
// the file and keep the value for the rest of the run; without it they return the kept value. Setters with
// persist also write the file. GUI thread only.

// Folders: "...Path(defaultOnly)" is the file's value (or the default folder), "...Folder()" the folder in force,
// taken from the file on first use and created when missing; set...Path writes the file only, set...Folder sets
// the folder in force only.
void setOpenPath(const QString &folder);
QString openPath();

QString tempPath(bool defaultOnly);
QString recordPath(bool defaultOnly);
QString snapshotPath(bool defaultOnly);
QString autoSavePath(bool defaultOnly);
QString projectSavePath(bool defaultOnly);
QString archivePath(bool defaultOnly);
void setTempPath(const QString &folder);
void setRecordPath(const QString &folder);
void setSnapshotPath(const QString &folder);
void setAutoSavePath(const QString &folder);
void setProjectSavePath(const QString &folder);
void setArchivePath(const QString &folder);
void setTempFolder(const QString &folder);
void setRecordFolder(const QString &folder);
void setSnapshotFolder(const QString &folder);
void setAutoSaveFolder(const QString &folder);
void setProjectSaveFolder(const QString &folder);
void setArchiveFolder(const QString &folder);
QString tempFolder();
QString recordFolder();
QString snapshotFolder();
QString autoSaveFolder();
QString projectSaveFolder();
QString archiveFolder();

void setAutoSaveEnabled(bool on, bool persist);
bool isAutoSaveEnabled(bool fromFile);
// Values below 1 are stored as 1.
void setAutoSaveMinutes(int minutes, bool persist);
int autoSaveMinutes(bool fromFile);
void setShowSplitButton(bool on, bool persist);
bool showSplitButton(bool fromFile);
void setAskSplitGroup(bool on, bool persist);
bool askSplitGroup(bool fromFile);
void setKeepSplitGroup(bool on, bool persist);
bool keepSplitGroup(bool fromFile);
void setCursorJump(bool on, bool persist);
bool cursorJump(bool fromFile);
// Reads the six editing options above into memory.
void loadEditingSettings();

// Default durations in microseconds by kind: 1 photo, 2 transition, 3 effect, 4 text; 0 for any other kind.
enum DefaultDurationKind { PhotoDuration = 1, TransitionDuration = 2, BehaviourDuration = 3, TextDuration = 4 };
qint64 builtinDefaultDuration(int kind);
qint64 readDefaultDuration(int kind);
// The duration in force; 0 counts as not loaded and is read from the file again.
qint64 defaultDuration(int kind);
void setCachedDefaultDuration(int kind, qint64 duration);
void writeDefaultDuration(int kind, qint64 duration);

void ensureFolder(const QString &folder);
// Whether a new file can be created in the folder. The probe only ever removes a file it created itself.
bool isFolderWritable(const QString &folder);

// "Y" and "N" of the settings file; only exactly "Y" is true.
inline QString settingFlag(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }
inline bool isSettingOn(const QString &text) { return text == QLatin1String("Y"); }
