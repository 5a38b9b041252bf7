/*
 * Keeps one process-wide flag and forwards each change to the library's setter.
 */
#include "workarea/common/QManagerMode.h"

#include "library/common/LibraryPaths.h"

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
