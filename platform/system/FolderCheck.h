#pragma once

#include <QString>

// Whether and why a new file cannot be created in a folder: 0 when it can, otherwise the errno that stops it
// (ENOENT, EACCES, EROFS, ENOSPC, ENAMETOOLONG, ENOTDIR...). The probe is probeName (a number goes before its
// extension while that name is taken), created exclusively, never through a link, and removed again: no existing
// file is ever opened, truncated or removed. Give the probe the longest name the caller will write, so that a name
// the file system cannot hold is found too.
enum FolderCheckFlag {
    // A missing folder is made (with its missing parents); the reason it cannot be comes back.
    MakeMissingFolder = 0x1,
};
// With roomNeeded, a file system with fewer bytes free (or no file entry left) is ENOSPC too: a full one still lets
// an empty probe in.
int folderWriteError(const QString &folder, const QString &probeName, int flags = 0, qint64 roomNeeded = 0);
// The bytes free to the user in the folder's file system; -1 when it cannot be told.
qint64 folderFreeBytes(const QString &folder);
// The reason in words for the user ("the disk is full").
QString folderErrorText(int error);
