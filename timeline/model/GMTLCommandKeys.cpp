/*
 * Turns clips and tracks into index keys and back. A failed index look-up gives -1, and trackAt
 * and clipByChild answer null for it, so the key of a detached clip leads to no track.
 */
#include "timeline/model/GMTLCommandKeys.h"

#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

namespace GMTLKeys {

int trackIndexOf(QGMTimeLineWgt *timeline, const QBaseTrackChunk *item)
{
    if (!timeline || !item || !timeline->trackManager(false))
        return -1;
    QTrackItemChunk *track = item->ownerTrack();
    return track ? timeline->trackManager(false)->trackIndex(track) : -1;
}

// Stored indexes are model rows while trackAtRow takes view rows, so the index is converted first.
QTrackItemChunk *trackAt(QGMTimeLineWgt *timeline, int index)
{
    if (!timeline || index < 0)
        return nullptr;
    return timeline->trackAtRow(timeline->viewRowOfModelRow(index));
}

QMediaBlockChunk *clipByStart(QGMTimeLineWgt *timeline, int index, qint64 start)
{
    return dynamic_cast<QMediaBlockChunk *>(findTrackBlockByStart(trackAt(timeline, index), start));
}

QMediaBlockChunk *clipByChild(QGMTimeLineWgt *timeline, int index, int child)
{
    QTrackItemChunk *track = trackAt(timeline, index);
    // The track may have fewer children than when the index was stored, so the range is checked
    // before the access.
    if (!track || child < 0 || child >= track->childCount())
        return nullptr;
    return dynamic_cast<QMediaBlockChunk *>(track->child(child));
}

int childIndexOf(const QBaseTrackChunk *item)
{
    QTrackItemChunk *track = item ? item->ownerTrack() : nullptr;
    return track ? track->indexOfChild(item) : -1;
}

QTrackView *viewOf(QGMTimeLineWgt *timeline) { return timeline ? timeline->trackView() : nullptr; }

// timeline is used unchecked, so it must not be null; changeThroughFilter makes sure of that
// through viewOf.
void withRecordingOff(QGMTimeLineWgt *timeline, const std::function<void()> &change)
{
    QGMTLRecordingOff off(timeline->undoManager());
    change();
}

} // namespace GMTLKeys
