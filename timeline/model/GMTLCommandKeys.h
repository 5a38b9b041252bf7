#pragma once

// How commands find their tracks and clips again: by track index (a row of
// the track manager) and clip start or child index, never by pointer.

#include "timeline/model/QProjectTrackSearch.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

namespace GMTLKeys {

inline int trackIndexOf(QGMTimeLineWgt *timeline, const QBaseTrackChunk *item)
{
    if (!timeline || !item || !timeline->trackManager(false))
        return -1;
    QTrackItemChunk *track = item->ownerTrack();
    return track ? timeline->trackManager(false)->trackIndex(track) : -1;
}

inline QTrackItemChunk *trackAt(QGMTimeLineWgt *timeline, int index)
{
    if (!timeline || index < 0)
        return nullptr;
    return timeline->trackAtRow(timeline->viewRowOfModelRow(index));
}

inline QMediaBlockChunk *clipByStart(QGMTimeLineWgt *timeline, int index, qint64 start)
{
    return dynamic_cast<QMediaBlockChunk *>(findTrackBlockByStart(trackAt(timeline, index), start));
}

inline QMediaBlockChunk *clipByChild(QGMTimeLineWgt *timeline, int index, int child)
{
    QTrackItemChunk *track = trackAt(timeline, index);
    if (!track || child < 0 || child >= track->childCount())
        return nullptr;
    return dynamic_cast<QMediaBlockChunk *>(track->child(child));
}

inline int childIndexOf(const QBaseTrackChunk *item)
{
    QTrackItemChunk *track = item ? item->ownerTrack() : nullptr;
    return track ? track->indexOfChild(item) : -1;
}

inline QTrackView *viewOf(QGMTimeLineWgt *timeline) { return timeline ? timeline->trackView() : nullptr; }

// Hands one event filter of the track view (filter names its getter) and the clip to change, with
// recording off; nothing when the clip, the view or that filter is gone.
template <class Filter, class F>
void changeThroughFilter(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, Filter *(QTrackView::*filter)() const,
                         F change)
{
    QTrackView *view = viewOf(timeline);
    Filter *f = view ? (view->*filter)() : nullptr;
    if (!clip || !f)
        return;
    QGMTLRecordingOff off(timeline->undoManager());
    change(f, clip);
}

} // namespace GMTLKeys
