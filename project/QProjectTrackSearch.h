#pragma once

#include <QtGlobal>

class QTreeNode;

// The first child of a track whose start time equals the value; null for a
// null track or when no child matches.
QTreeNode *findTrackBlockByStart(QTreeNode *track, qint64 start);
