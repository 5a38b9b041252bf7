#pragma once

// The recorder's history file "History.xml" in its data folder: one "Path_item" per finished recording or
// picture (attribute "Converted_path_", the key) whose first child holds the details. Adding compares paths
// exactly as written; every other lookup first turns backslashes into "/" on both sides. No cache; GUI thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct HistoryRecord;

QString historyFilePath();
// Reads the file as every use of it does, so that a damaged one is set aside and noted for the user (see
// takeFileNotices) at the start rather than at the first recording's entry. False when it cannot be used.
bool checkHistoryFile();
// Adds the item, or overwrites the details of the item with the same path (which keeps its place). False when
// the file cannot be read or written (it is then left as it was) or for a null record.
bool addHistoryItem(const HistoryRecord *record);
void removeHistoryItem(const QString &path);
void clearHistory();
void renameHistoryItem(const QString &oldPath, const QString &newPath);
QString historyPreferencePath(const QString &path);
// Paths of the items whose files exist, in file order. Items whose files are missing stay in the file: a recording
// on a drive that is not mounted now must not vanish for good.
QStringList listHistoryPaths();
// Appends one new record per item (the caller owns them). An item reported as new is marked not new in the file.
// False, with nothing appended, when the file exists but cannot be read; a missing file has no items.
bool readAllHistory(QList<HistoryRecord *> &records);
// The item with this path, or null; the record belongs to the store and stays valid until the next call.
HistoryRecord *readHistoryItem(const QString &path);
// The history list's load: every item as readAllHistory gives it (items whose files are missing too, for the list
// to show as missing), except that an item without a format name whose file exists gets formatOf(path) (and is
// then no longer new); an item without a path is dropped. The file is written at most once for all of these
// changes. False, with nothing appended, when the file cannot be read.
bool readHistoryForList(QList<HistoryRecord *> &records, const std::function<QString(const QString &)> &formatOf);
