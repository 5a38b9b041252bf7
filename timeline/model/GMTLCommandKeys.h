#pragma once

// How commands find their tracks and clips again: by track index (a row of
// the track manager) and clip start or child index, never by pointer.
// The look-ups go through the timeline widget; their bodies are in the source,
// so that this model header needs no view header.

#include <QtGlobal>

#include <functional>

class QBaseTrackChunk;
class QGMTimeLineWgt;
class QMediaBlockChunk;
class QTrackItemChunk;
class QTrackView;

namespace GMTLKeys {

int trackIndexOf(QGMTimeLineWgt *timeline, const QBaseTrackChunk *item);
QTrackItemChunk *trackAt(QGMTimeLineWgt *timeline, int index);
QMediaBlockChunk *clipByStart(QGMTimeLineWgt *timeline, int index, qint64 start);
QMediaBlockChunk *clipByChild(QGMTimeLineWgt *timeline, int index, int child);
int childIndexOf(const QBaseTrackChunk *item);
QTrackView *viewOf(QGMTimeLineWgt *timeline);
// Runs change with the timeline's undo recording off.
void withRecordingOff(QGMTimeLineWgt *timeline, const std::function<void()> &change);

// Hands one event filter of the track view (filter names its getter) and the clip to change, with
// recording off; nothing when the clip, the view or that filter is gone. Instantiated in sources that
// include the track view.
template <class Filter, class F>
void changeThroughFilter(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, Filter *(QTrackView::*filter)() const,
                         F change)
{
    QTrackView *view = viewOf(timeline);
    Filter *f = view ? (view->*filter)() : nullptr;
    if (!clip || !f)
        return;
    withRecordingOff(timeline, [&] { change(f, clip); });
}

} // namespace GMTLKeys
