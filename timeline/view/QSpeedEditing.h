#pragma once

// The program-wide speed-editing switch: off at start; while off no clip
// creates its speed holder. The main work area switches it on.
bool speedEditingEnabled();
void setSpeedEditingEnabled(bool on);
