/*
 * Holds the scale in an atomic that starts at 1, so threads can read and set it without a lock.
 */
#include "library/views/TextScaleFactor.h"

#include <atomic>

namespace {
std::atomic<unsigned int> g_textScaleFactor{1};
}

unsigned int textScaleFactor()
{
    return g_textScaleFactor.load();
}

void setTextScaleFactor(unsigned int factor)
{
    g_textScaleFactor.store(factor);
}
