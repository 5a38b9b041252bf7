/*
 * Holds the process-wide manager mode flag and passes every change on to the library.
 */
#include "workarea/QManagerMode.h"

#include "library/data/LibraryPaths.h"

namespace {
bool managerMode = false;
}

bool workAreaManagerMode()
{
    return managerMode;
}

void setWorkAreaManagerMode(bool on)
{
    managerMode = on;
    setLibraryManagerMode(on);
}
