#pragma once

#include <QtGlobal>

// A process-wide count of writes to model records. A view that keeps pictures
// of what it drew compares the count it drew at with the count now, instead
// of every value the picture shows: any write since makes it draw anew.
namespace modelwrites {
void note();
quint64 count();
} // namespace modelwrites
