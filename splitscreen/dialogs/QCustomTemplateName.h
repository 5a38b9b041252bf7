#pragma once

#include <QString>

// The folder names under which the advanced text editor stores custom text templates. A name is typed by the
// user and becomes one folder below the custom-template folder, so it is checked before it reaches the disk.
namespace customtemplate {

// False for an empty or blank name, one holding "/", "\\" or "..", one starting with a dot, and one with
// control characters.
bool isAcceptableName(const QString &name);
// name when base/name is free, else name + "1", name + "2", ... (a dangling link counts as taken).
QString freeName(const QString &base, const QString &name);
// base/name with base resolved through its links; empty when base does not exist or the result would not lie
// directly inside it.
QString folderInside(const QString &base, const QString &name);
// True when path exists and, resolved through its links, lies inside base.
bool liesInside(const QString &base, const QString &path);

} // namespace customtemplate
