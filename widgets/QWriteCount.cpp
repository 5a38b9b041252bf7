/*
 * Counts in one relaxed atomic: the number is exact, but it orders no other memory between
 * threads.
 */
#include "widgets/QWriteCount.h"

#include <atomic>

namespace {
std::atomic<quint64> g_writes{1};
} // namespace

namespace modelwrites {
void note() { g_writes.fetch_add(1, std::memory_order_relaxed); }
quint64 count() { return g_writes.load(std::memory_order_relaxed); }
} // namespace modelwrites
