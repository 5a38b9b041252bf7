#pragma once

// The work area's manager mode (off at start, never stored): library items are then authored as the program's
// own presets. Setting it sets the library's copy too.
bool workAreaManagerMode();
void setWorkAreaManagerMode(bool on);
