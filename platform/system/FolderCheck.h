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
    // A file system with no block or file entry left is ENOSPC, although it still lets an empty probe in.
    NeedRoom = 0x2,
};
int folderWriteError(const QString &folder, const QString &probeName, int flags = 0);
// The reason in words for the user ("the disk is full").
QString folderErrorText(int error);
