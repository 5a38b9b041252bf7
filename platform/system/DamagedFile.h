#pragma once

#include <QString>
#include <QVector>

// A file of ours the program could not use (it does not parse, nests too deep, is too large) keeps its bytes under
// "<path>.corrupt-<time>" beside it, so that the program goes on with defaults without losing it. The reason, in
// words, is kept for the user (see takeFileNotices). False when no free name could be taken or the file could not
// be renamed; the caller must then never write over it. The new name goes to setAsidePath when given.
bool setAsideDamagedFile(const QString &path, const QString &reason = QString(), QString *setAsidePath = nullptr);

// What the user is to be told about a file of ours: which file, why, and where the old one was put (empty when it
// stayed where it was, such as a settings folder that cannot be written).
struct FileNotice
{
    QString file;
    QString reason;
    QString setAsidePath;
};

// Notices are kept for the whole process, from any thread, until the program's main window takes them to show
// them; the same file with the same reason is noted once a run.
void addFileNotice(const FileNotice &notice);
QVector<FileNotice> takeFileNotices();
