/*
 * Keeps one file-local flag, reached only through the two functions.
 */
#include "timeline/view/QSpeedEditing.h"

namespace {
bool g_speedEditing = false;
}

bool speedEditingEnabled() { return g_speedEditing; }
void setSpeedEditingEnabled(bool on) { g_speedEditing = on; }
