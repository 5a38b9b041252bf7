#pragma once

#include <QString>
#include <QStringList>

// The start-up message of the editor: one line "[CutbenchRUN]<entry>\n" per command-line entry, the program path
// first. An entry starting with "-" is an option joined to the next entry with a blank; an option followed by
// another option, or by nothing, is dropped.
QString buildStartupMessage(const QStringList &arguments);

// Registers the editor and its project ("qvproj") and archive ("qvpkg") types with the desktop for the current
// user; true when anything was written. The installation folder's pictures are used when present.
bool registerEditorFileTypes(const QString &programPath, const QString &dataHome = QString());
