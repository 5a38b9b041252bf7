#pragma once

#include <QString>
#include <QStringList>

// Registers the program and its document types with the desktop for the current user: a desktop entry, a
// shared-mime-info package and icons under $XDG_DATA_HOME, then the desktop's databases. Files are rewritten
// (and the databases updated) only when their content changes, so a start that finds everything in place writes
// nothing.
struct DesktopFileType
{
    QString extension;   // "qvproj"
    QString mimeType;    // "application/x-qvproj"
    QString description; // shown by file managers
    QString iconFile;    // picture for documents of the type; skipped when missing
};

struct DesktopProgramEntry
{
    QString id;          // desktop file name without ".desktop"
    QString name;        // shown in menus
    QString comment;
    QString programPath; // absolute path of the executable
    QString iconFile;    // the program's picture; skipped when missing
    QList<DesktopFileType> types;
};

// The Exec value of a desktop entry that starts the program with one file: the path quoted by the freedesktop
// rules for Exec keys (no shell is involved). Empty for a path that cannot be written there (control characters).
QString desktopExecLine(const QString &programPath);

// Writes what changed; true when anything was written. dataHome defaults to $XDG_DATA_HOME (~/.local/share).
bool registerDesktopFileTypes(const DesktopProgramEntry &entry, const QString &dataHome = QString());
