#pragma once

#include <QColor>
#include <QString>

// Paths into the installed library as stored in project and item files, and the library's copy of the work area's
// manager mode.

// A stored path that exists, or that does not hold the marker (case-sensitive), comes back with '/' for every
// backslash. Any other is rebased into this installation: the installation folder, the marker and everything after
// the marker's first occurrence. So a project saved with another installation's library finds the files again.
QString resolveLibraryPath(const QString &storedPath, const QString &marker);

// "(r,g,b)" as written for split-screen backgrounds: an opaque colour of three decimal parts (a part that is no
// number counts 0); empty text or any other count of parts gives an invalid colour.
QColor colorFromText(const QString &text);

// Manager mode (false at start): the text combiner then saves the user's items as presets with package paths.
bool libraryManagerMode();
void setLibraryManagerMode(bool on);
