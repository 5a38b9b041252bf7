// The audio filter's operations for sound edits that come from outside the timeline.
#include "timeline/edit/QTLAttachedItemFilters.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMHelpers.h"

// Copies sound values that were set elsewhere onto a clip, and does nothing for a null one. An
// equal volume is not written again, but the view is updated all the same.
void QTLAudioEventFilter::syncVolume(QMediaBlockChunk *clip, double volume)
{
    if (!clip)
        return;
    if (clip->hasAudio() && !isDoubleEqual(clip->audioController()->volume(false), volume))
        clip->audioController()->setVolume(volume);
    m_view->update();
}

void QTLAudioEventFilter::syncFadeIn(QMediaBlockChunk *clip, qint64 length)
{
    if (clip)
        setFade(clip, length, true, true);
}

void QTLAudioEventFilter::syncFadeOut(QMediaBlockChunk *clip, qint64 length)
{
    // The last flag picks the fade: false here, true for the fade-in.
    if (clip)
        setFade(clip, length, true, false);
}
