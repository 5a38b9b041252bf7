/*
 * Finds a block in a track by its exact start, and a track in a timeline by its index; a null
 * container gives null.
 */
#include "timeline/model/QProjectTrackSearch.h"

#include "timeline/model/QTLMediaChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"

QTreeNode *findTrackBlockByStart(QTreeNode *track, qint64 start)
{
    if (!track)
        return nullptr;
    // A timeline track uses its own lookup; for other nodes the direct children are scanned and
    // the first match wins.
    if (auto *timelineTrack = dynamic_cast<QTrackItemChunk *>(track))
        return timelineTrack->chunkAtStart(start);
    for (QTreeNode *child : track->children()) {
        auto *item = dynamic_cast<QTLMediaChunk *>(child);
        if (item && item->getStartTime() == start)
            return item;
    }
    return nullptr;
}

QTrackItemChunk *findTrackById(QGMTimeLineWgt *timeline, int identity)
{
    if (!timeline)
        return nullptr;
    for (int row = 0; row < timeline->trackCount(); ++row) {
        QTrackItemChunk *track = timeline->trackAtRow(row);
        // Reverse tracks are skipped even when their index matches.
        if (track && !track->isReverseTrack() && track->index() == identity)
            return track;
    }
    return nullptr;
}
