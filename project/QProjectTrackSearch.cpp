/*
 * Finds the block of a track that starts at a given time: a QTrackItemChunk answers through its
 * own chunkAtStart, other nodes have their direct children scanned in order.
 */
#include "project/QProjectTrackSearch.h"

#include "timeline/model/QTLMediaChunk.h"
#include "timeline/model/QTrackItemChunk.h"

QTreeNode *findTrackBlockByStart(QTreeNode *track, qint64 start)
{
    if (!track)
        return nullptr;
    if (auto *timelineTrack = dynamic_cast<QTrackItemChunk *>(track))
        return timelineTrack->chunkAtStart(start);
    for (QTreeNode *child : track->children()) {
        auto *item = dynamic_cast<QTLMediaChunk *>(child);
        if (item && item->getStartTime() == start)
            return item;
    }
    return nullptr;
}
