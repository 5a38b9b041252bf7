#pragma once

#include <QtGlobal>

class QGMTimeLineWgt;
class QTrackItemChunk;
class QTreeNode;

// The first child of a track whose start time equals the value; null for a
// null track or when no child matches.
QTreeNode *findTrackBlockByStart(QTreeNode *track, qint64 start);

// The first track in row order whose identity is the value. The timeline's own
// reversing track is never saved, so no element of a file names it.
QTrackItemChunk *findTrackById(QGMTimeLineWgt *timeline, int identity);
