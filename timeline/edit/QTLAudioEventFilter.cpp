/*
 * Lets the user drag the fade handles and the volume line of clips in the track view, and offers
 * the same edits as plain calls. The event filter watches the viewport: a press looks for a handle
 * or line under the pointer and notes the clip, moves write live values into its audio controller,
 * and the release compares them with the state saved at the press and pushes one undo command.
 * Without a drag, moves only update cursor, highlight and handles. The clips noted between events
 * are not owned, so deletedBlockChunk has to be told when one goes away.
 */
#include "timeline/edit/QTLAudioEventFilter.h"

#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMediaDataRefresh.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QBlockTipsWgt.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"
#include "timeline/edit/QTLMediaBlockEvent.h"
#include "widgets/QGMHelpers.h"
#include "timeline/edit/EditLookups.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <memory>

// State kept between mouse events. At most one of volumeClip and fadeClip is set, because a press
// clears both and then notes a single hit.
struct QTLAudioEventFilter::Private
{
    QTrackView *view = nullptr;
    // True from press to release even if the press hit nothing; it keeps the hover code quiet
    // meanwhile.
    bool pressed = false;
    // Whether the last press landed on a handle or a volume line.
    bool pressHit = false;
    QMediaBlockChunk *volumeClip = nullptr;
    // Zone taken at the press: the clip's audio area for a fade, the band of the volume line for a
    // volume drag. The moves measure against it.
    QRect dragRect;
    // Distance from the line to the pointer at the press; subtracting it keeps the line from
    // jumping to the pointer.
    int volumeGrabOffset = 0;
    // Row of the press, from which the value tip gets its place.
    QModelIndex pressIndex;
    // Has a meaning only while fadeClip is set.
    bool fadeIsIn = false;
    QMediaBlockChunk *fadeClip = nullptr;
    int fadeGrabOffset = 0;
    // Clip whose volume line is highlighted.
    QMediaBlockChunk *lineHoverClip = nullptr;
    // Clip whose fade handles are shown because the pointer is over it.
    QMediaBlockChunk *hoverClip = nullptr;
};

namespace {

bool carriesAudio(QMediaBlockChunk *clip) { return clip && clip->hasAudio(); }

// Asks for the audio switch and a controller, not for hasAudio, so this is a different test from
// carriesAudio.
bool takesAudioEdits(QMediaBlockChunk *clip) { return clip && clip->haveAudioEnable() && clip->audioController(); }

using timelineedit::trackOfIndex;

using timelineedit::clipsOf;

} // namespace

QTLAudioEventFilter::QTLAudioEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), d(new Private)
{
    d->view = view;
    installOnViewport();
}

QTLAudioEventFilter::~QTLAudioEventFilter() { delete d; }

// Null as soon as one link of the chain from view to row painter to clip painter is absent, so
// callers test the result.
QTLAudioDelegate *QTLAudioEventFilter::audioDelegate() const
{
    QTrackDelegate *rows = d->view ? d->view->trackDelegate() : nullptr;
    QTrackBlockDelegate *blocks = rows ? rows->blockDelegate() : nullptr;
    return blocks ? blocks->audioDelegate() : nullptr;
}

QMediaBlockChunk *QTLAudioEventFilter::volumeClip() const { return d->volumeClip; }
QMediaBlockChunk *QTLAudioEventFilter::fadeClip() const { return d->fadeClip; }
QMediaBlockChunk *QTLAudioEventFilter::hoverClip() const { return d->hoverClip; }
QMediaBlockChunk *QTLAudioEventFilter::lineHoverClip() const { return d->lineHoverClip; }

void QTLAudioEventFilter::repaint()
{
    if (d->view)
        d->view->viewport()->update();
}

// ---- value operations ----

bool QTLAudioEventFilter::applyVolume(QMediaBlockChunk *clip, double volume, bool notify)
{
    // False means the clip cannot take a volume. An unchanged volume still returns true, unlike
    // the fade methods, which return false then.
    if (!carriesAudio(clip))
        return false;
    QTLAudioController *audio = clip->audioController();
    // No undo command is recorded here; for a drag, mouseRelease pushes one for the whole
    // movement.
    if (!isDoubleEqual(audio->volume(false), volume)) {
        audio->setVolume(volume);
        if (notify)
            emit emitVolumeEdited(clip);
    }
    return true;
}

// Returns true only if the length really changed. It does not limit the length; mouseMove and
// fitFadesToDuration work out a fitting one first.
bool QTLAudioEventFilter::applyFadeIn(QMediaBlockChunk *clip, qint64 length, bool notify)
{
    if (!carriesAudio(clip))
        return false;
    QTLAudioController *audio = clip->audioController();
    // With false the getters give the live value; mouseRelease passes true for the value the drag
    // began with. Read before the change, because the undo command needs it.
    const qint64 old = audio->fadeIn(false);
    if (old == length)
        return false;
    audio->setFadeIn(length);
    if (notify)
        emit emitFadeInEdited(clip);
    // Under a pending parent (a trim that re-fits the fades) the change joins that step.
    recordUndoCommand<GMTLChangeFadeInCommand>(undoManager(), d->view ? d->view->timeLine() : nullptr, clip, old,
                                               length);
    return true;
}

bool QTLAudioEventFilter::applyFadeOut(QMediaBlockChunk *clip, qint64 length, bool notify)
{
    if (!carriesAudio(clip))
        return false;
    QTLAudioController *audio = clip->audioController();
    const qint64 old = audio->fadeOut(false);
    if (old == length)
        return false;
    audio->setFadeOut(length);
    if (notify)
        emit emitFadeOutEdited(clip);
    recordUndoCommand<GMTLChangeFadeOutCommand>(undoManager(), d->view ? d->view->timeLine() : nullptr, clip, old,
                                                length);
    return true;
}

// Changes the state without touching undo, which is left to setAudioMute. As with the volume, an
// unchanged state still returns true.
bool QTLAudioEventFilter::applyMute(QMediaBlockChunk *clip, bool mute, bool notify)
{
    if (!carriesAudio(clip))
        return false;
    QTLAudioController *audio = clip->audioController();
    if (audio->isMuted() != mute) {
        audio->setMuted(mute);
        if (notify)
            emit emitAudioMuteEdited(clip);
    }
    return true;
}

bool QTLAudioEventFilter::setVolumeValue(QMediaBlockChunk *clip, double volume, bool repaint)
{
    if (!carriesAudio(clip))
        return false;
    QTLAudioController *audio = clip->audioController();
    if (!isDoubleEqual(audio->volume(false), volume)) {
        audio->setVolume(volume);
        emit emitVolumeEdited(clip);
    }
    // The parameter hides the method of the same name, hence the explicit this.
    if (repaint)
        this->repaint();
    return true;
}

// The result tells whether the length changed, but a requested repaint happens either way.
bool QTLAudioEventFilter::setFadeInValue(QMediaBlockChunk *clip, qint64 length, bool repaint)
{
    if (!clip)
        return false;
    const bool changed = applyFadeIn(clip, length, true);
    if (repaint)
        this->repaint();
    return changed;
}

bool QTLAudioEventFilter::setFadeOutValue(QMediaBlockChunk *clip, qint64 length, bool repaint)
{
    if (!clip)
        return false;
    const bool changed = applyFadeOut(clip, length, true);
    if (repaint)
        this->repaint();
    return changed;
}

// Sets the volume without emitting emitVolumeEdited, so code that answers that signal can call
// this without setting it off again. Only a null clip returns false; one without sound returns
// true unchanged.
bool QTLAudioEventFilter::syncVolume(QMediaBlockChunk *clip, double volume)
{
    if (!clip)
        return false;
    if (carriesAudio(clip) && !isDoubleEqual(clip->audioController()->volume(false), volume))
        clip->audioController()->setVolume(volume);
    repaint();
    return true;
}

// Like setFadeInValue, but with no signal and with a repaint in every case except a null clip.
bool QTLAudioEventFilter::syncFadeIn(QMediaBlockChunk *clip, qint64 length)
{
    if (!clip)
        return false;
    const bool changed = applyFadeIn(clip, length, false);
    repaint();
    return changed;
}

bool QTLAudioEventFilter::syncFadeOut(QMediaBlockChunk *clip, qint64 length)
{
    if (!clip)
        return false;
    const bool changed = applyFadeOut(clip, length, false);
    repaint();
    return changed;
}

// Only sets the flag on the controller; the mouse handlers repaint afterwards.
bool QTLAudioEventFilter::setLineHover(QMediaBlockChunk *clip, bool on)
{
    if (!clip)
        return false;
    clip->audioController()->setVolumeLineHighlighted(on);
    return true;
}

bool QTLAudioEventFilter::refreshWaveform(QMediaBlockChunk *clip)
{
    // A clip that has no audio controller yet has no waveform to load again, so this ends with
    // false.
    QTLAudioController *audio = clip ? clip->existingAudioController() : nullptr;
    if (!audio || !audio->audioRefreshObject())
        return false;
    audio->audioRefreshObject()->restartRefresh();
    repaint();
    return true;
}

bool QTLAudioEventFilter::setAudioMute(QMediaBlockChunk *clip, bool mute, bool notify, bool ownGroup)
{
    if (!clip)
        return false;
    const bool old = clip->audioController()->isMuted();
    if (old == mute)
        return false;
    applyMute(clip, mute, notify);
    {
        // The inner block closes the optional group before the repaint. With ownGroup false the
        // command is pushed without a group of its own, for callers that already hold one.
        std::unique_ptr<QGMTLUndoGroup> group;
        if (ownGroup)
            group.reset(new QGMTLUndoGroup(undoManager(), QStringLiteral("change Audio Mute set")));
        pushUndoCommand<GMTLChangeAudioMuteCommand>(undoManager(), d->view->timeLine(), clip, old, mute);
    }
    repaint();
    return true;
}

// Turns the clip's sound on or off and announces it before pushing the undo command. detachAudio
// calls it with ownGroup false, because it has a group open around all its steps.
bool QTLAudioEventFilter::setAudioEnable(QMediaBlockChunk *clip, bool enable, bool ownGroup)
{
    if (!clip)
        return false;
    const bool old = clip->haveAudioEnable();
    if (old == enable)
        return false;
    clip->setHaveAudioEnable(enable);
    emit emitAudioEnableChange(clip);
    {
        std::unique_ptr<QGMTLUndoGroup> group;
        if (ownGroup)
            group.reset(new QGMTLUndoGroup(undoManager(), QStringLiteral("change Media AudioEnable code set")));
        pushUndoCommand<GMTLChangeHaveAudioEanbleCommand>(undoManager(), d->view->timeLine(), clip, old, enable);
    }
    repaint();
    return true;
}

// Splits the sound off a clip: a copy reduced to sound goes onto another track at the same time,
// and the original's sound is switched off. Clips without sound are accepted too if they have a
// picture.
bool QTLAudioEventFilter::detachAudio(QMediaBlockChunk *clip)
{
    if (!clip || !(clip->hasAudio() || clip->hasVideo()) || !d->view || !d->view->timeLine())
        return false;
    QGMTimeLineWgt *timeline = d->view->timeLine();
    QTrackManager *manager = d->view->trackManager();
    auto *track = clip->ownerTrack();
    if (!manager || !track)
        return false;
    // Read from the clip, sent out through the signal and only then given to the copy, so
    // receivers are called before the copy exists.
    QVariant data = clip->variantData();
    emit manager->emitBlockChunkCopyAudioData(clip, data);

    QMediaBlockChunk *sound = timeline->copyMediaBlock(clip);
    if (!sound)
        return false;
    sound->setMediaType(2);
    sound->setHasVideo(false);
    sound->setHasAudio(true);
    sound->setVariantData(data);
    sound->setThumbnail(QImage(), false);
    sound->setGroupIndex(-1);
    // A clip new on the timeline, like every clip the timeline creates.
    sound->setBool(MEDIA_IS_IN_KEY, true);
    // The copy is to carry sound alone, so any keyframes it took over are dropped.
    sound->keyframeController()->clearKeyframes();
    sound->keyframeController()->setSupportMode(1);
    sound->motionController()->setSupportMode(1);
    sound->transitionController()->setSupportMode(1);
    clip->setCheckState(2);
    sound->setCheckState(2);

    // Opened after the last early return and alive to the end of the function, so one undo takes
    // back the switched-off sound, the added clip and its times together.
    QGMTLUndoGroup group(undoManager(), QStringLiteral("detach MediaAudio code set"));
    // The track drawn right below the clip's track (tracks show in reverse order).
    const int row = manager->trackIndex(track);
    const qint64 start = clip->startTime();
    const qint64 end = start + clip->duration();
    // Row 0 has nothing below it, so the search starts with null and a track is inserted further
    // down.
    QTrackItemChunk *target = row > 0 ? manager->trackAt(row - 1) : nullptr;
    if (target && (target->isEmptyTrack() || target->isReverseTrack()))
        target = nullptr;
    if (target) {
        for (QMediaBlockChunk *other : clipsOf(target)) {
            // The later start must lie before the earlier end. Clips that just touch do not clash:
            // 100 to 200 beside 200 to 300 gives 200 < 200, which is false.
            if (std::max(start, other->startTime()) < std::min(end, other->startTime() + other->duration())) {
                target = nullptr;
                break;
            }
        }
    }
    // No usable track below: a new one is asked for at the index of the clip's own track.
    if (!target)
        target = timeline->insertTrack(0, row);
    setAudioEnable(clip, false, false);
    timeline->addBlockToTrack(target, sound, true);
    pushUndoCommand<GMTLAddMediaCommand>(undoManager(), timeline, sound);
    // The same saved times feed the undo command and the restore after it, so both work from equal
    // values.
    QTLMediaTimeInfo times;
    d->view->saveBlockTimes(times, sound);
    pushUndoCommand<GMTLSetMediaTimeCommand>(undoManager(), timeline, sound, times, 0);
    d->view->restoreBlockTimes(times, sound, 0);
    repaint();
    return true;
}

// Shortens the fades until they fit the clip; the flag picks the one that keeps its length. With a
// duration of 100, a fade-in of 60 and a fade-out of 70, true keeps 70 and cuts the fade-in to 30,
// while false keeps 60 and cuts the fade-out to 40. Fades that already fit keep their values. True
// is returned whether or not something changed.
bool QTLAudioEventFilter::fitFadesToDuration(QMediaBlockChunk *clip, bool fadeOutFirst)
{
    QTLAudioDelegate *painter = audioDelegate();
    if (!painter || !painter->isEnabled() || !clip || !clip->haveAudioEnable())
        return false;
    QTLAudioController *audio = clip->audioController();
    const qint64 length = clip->duration();
    qint64 in = audio->fadeIn(false);
    const qint64 out = audio->fadeOut(false);
    qint64 rest = length - out;
    if (fadeOutFirst) {
        // The fade-out alone is longer than the clip: it takes the full duration and the fade-in
        // drops to zero.
        if (rest < 0) {
            applyFadeOut(clip, length, true);
            rest = 0;
        }
        applyFadeIn(clip, std::max<qint64>(0, std::min(in, rest)), true);
    } else {
        if (in > length) {
            applyFadeIn(clip, length, true);
            in = length;
        }
        // Equals the smaller of the old fade-out and the room the fade-in leaves. With 100, 20 and
        // 30 the rest is 70, and 100 - 70 gives the old 30, so nothing is changed.
        applyFadeOut(clip, std::max<qint64>(0, length - std::max(rest, in)), true);
    }
    repaint();
    return true;
}

void QTLAudioEventFilter::fitFadesAfterTrim(bool fadeOutFirst)
{
    QTLAudioDelegate *painter = audioDelegate();
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    if (!painter || !painter->isEnabled() || !manager)
        return;
    for (int row = 0; row < manager->trackCount(); ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        if (!d->view->isTrackEditable(track))
            return;
        for (QMediaBlockChunk *clip : clipsOf(track)) {
            // Clips in any other check state are left alone.
            if (clip->checkState() == 2)
                fitFadesToDuration(clip, fadeOutFirst);
        }
    }
}

// ---- filter state ----

void QTLAudioEventFilter::resetEditState()
{
    // Forgets the clips without touching them, so it also works when they are about to go; their
    // highlight and handle flags stay as they are.
    d->volumeClip = nullptr;
    d->fadeClip = nullptr;
    d->lineHoverClip = nullptr;
    d->hoverClip = nullptr;
}

void QTLAudioEventFilter::showBlockTip(bool show, const QPoint &position, const QString &text)
{
    d->view->showBlockTip(show, position, text);
}

// Must be called when a clip is deleted, or the next mouse event would use a dangling pointer. The
// clip is compared by address only, never read. With deleted false nothing is forgotten.
void QTLAudioEventFilter::deletedBlockChunk(QMediaBlockChunk *clip, bool deleted)
{
    if (!deleted || !clip)
        return;
    for (QMediaBlockChunk **p : {&d->hoverClip, &d->volumeClip, &d->fadeClip, &d->lineHoverClip}) {
        if (*p == clip)
            *p = nullptr;
    }
}

// ---- geometry ----

bool QTLAudioEventFilter::clipGeometry(QMediaBlockChunk *clip, const QRect &rowRect, int &left, int &width,
                                       QRect &clipRect) const
{
    // Turns a clip's time span into viewport pixels. False means there is no timeline info or the
    // clip is scrolled out of view; clipRect is filled only when the result is true.
    QTLTimelineInfo *info = timelineInfo();
    QScrollBar *bar = d->view->horizontalBar();
    if (!info)
        return false;
    const int scroll = bar ? bar->value() : 0;
    const int page = bar ? bar->pageStep() : d->view->viewport()->width();
    // Timeline pixels less the scroll position: a clip starting at 500 with the bar at 300 gets a
    // left of 200.
    left = clip->startPos(info, false) - scroll;
    width = clip->widthPos(info, false);
    // Compares the clip's span with the visible one. On a page of 800, a clip at 790 with width 50
    // passes (790 against 801), and one at 850 does not.
    if (std::max(left, 0) > std::min(left + width, page + 1))
        return false;
    // The rectangle the clip painter hands to the audio painter.
    clipRect = QRect(QPoint(rowRect.left() + left, rowRect.top() + 1),
                     QPoint(rowRect.left() + left + width - 1, rowRect.bottom()));
    return true;
}

// Finds the fade handle or volume line under a point. Clips are tried in time order, and handles
// come before the line because both can lie at the same spot. The hit is filled in only when true
// is returned; with withHandles false only the line counts.
bool QTLAudioEventFilter::hitTest(const QPoint &p, bool withHandles, Hit &hit) const
{
    QTLAudioDelegate *painter = audioDelegate();
    if (!painter || !d->view)
        return false;
    const QModelIndex index = d->view->indexAt(p);
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track || !d->view->isTrackEditable(track))
        return false;
    QTLTimelineInfo *info = timelineInfo();
    const QRect rowRect = d->view->visualRect(index);
    // At least 5 pixels to each side, so a narrow handle can still be caught: a width of 6 gives
    // 5, a width of 20 gives 10.
    const int half = std::max(5, painter->handleWidth() / 2);
    for (QMediaBlockChunk *clip : clipsOf(track)) {
        int left = 0, width = 0;
        QRect clipRect;
        if (!takesAudioEdits(clip) || !clipGeometry(clip, rowRect, left, width, clipRect))
            continue;
        const QRect area = painter->audioRect(clipRect, clip);
        QTLAudioController *audio = clip->audioController();
        const int clipLeft = clipRect.left();
        const int clipRight = clipRect.left() + width;
        // Handles react only in a strip as high as a handle at the top of the audio area.
        if (withHandles && clipLeft <= p.x() && p.x() < clipRight && area.top() + 1 <= p.y()
            && p.y() <= area.top() + 1 + painter->handleHeight()) {
            const int g = area.left() + info->timeToPos(audio->fadeIn(false));
            const int l = area.right() + 1 - info->timeToPos(audio->fadeOut(false));
            // Measured from the outer edge of each handle, so two handles at the same place can
            // still be told apart. With both at 100 and a half width of 5, a pointer at 98 is 3
            // from the fade-in and 7 from the fade-out, so the fade-in wins; at 103 the fade-out
            // does. A tie goes to the fade-out.
            const int dIn = std::abs(p.x() - (g - half));
            const int dOut = std::abs((l + half) - p.x());
            if (dIn < dOut) {
                if (g - half <= p.x() && p.x() <= g + half) {
                    hit = Hit{clip, true, true, p.x() - g, area};
                    return true;
                }
            } else if (l - half <= p.x() && p.x() <= l + half) {
                hit = Hit{clip, true, false, p.x() - l, area};
                return true;
            }
        }
        // Missed the handles: go on only if the pointer is over this clip, else try the next one.
        if (clipLeft > p.x() || clipRight <= p.x())
            continue;
        const QRect band = painter->volumeLineRect(area);
        const int w = painter->drawInfo().lineWidth;
        // Travel of the line, which is the band less the line's own thickness. Full volume puts
        // the line at the top and zero at the bottom: with a top of 10, a travel of 40 and a
        // volume of 0.5 its position is 10 + 40 - 20 = 30.
        const int h = band.bottom() - band.top() - w;
        const int f = band.top() + h - int(audio->volume(false) * h);
        // Two pixels or so of slack above and below make the thin line easier to catch.
        if (f - 2 < p.y() && p.y() <= f + w + 2) {
            hit = Hit{clip, false, false, p.y() - f, band};
            return true;
        }
        // The pointer is over this clip but on neither target, so later clips are not tried.
        return false;
    }
    return false;
}

// Looks at the horizontal position within the row only, and does not ask whether the track can be
// edited. Clips that take no audio edits are passed over.
QMediaBlockChunk *QTLAudioEventFilter::hoverClipAt(const QPoint &p) const
{
    const QModelIndex index = d->view->indexAt(p);
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track)
        return nullptr;
    const QRect rowRect = d->view->visualRect(index);
    for (QMediaBlockChunk *clip : clipsOf(track)) {
        int left = 0, width = 0;
        QRect clipRect;
        if (takesAudioEdits(clip) && clipGeometry(clip, rowRect, left, width, clipRect)
            && clipRect.left() <= p.x() && p.x() < clipRect.left() + width)
            return clip;
    }
    return nullptr;
}

// ---- events ----

bool QTLAudioEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the event travel on to the view; true from a handler below stops it
    // here.
    if (!d->view || watched != d->view->viewport())
        return false;
    QTLAudioDelegate *painter = audioDelegate();
    if (painter && !painter->isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        d->pressed = true;
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        d->pressed = false;
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool QTLAudioEventFilter::mousePress(QMouseEvent *event)
{
    // Whatever an earlier drag left behind is dropped before the new hit is noted.
    d->volumeClip = nullptr;
    d->fadeClip = nullptr;
    d->dragRect = QRect();
    Hit hit;
    const bool found = hitTest(event->pos(), true, hit);
    if (found) {
        d->dragRect = hit.zone;
        if (hit.fade) {
            d->fadeClip = hit.clip;
            d->fadeIsIn = hit.fadeIn;
            d->fadeGrabOffset = hit.grabOffset;
        } else {
            d->volumeClip = hit.clip;
            d->volumeGrabOffset = hit.grabOffset;
            d->view->viewport()->setCursor(Qt::ClosedHandCursor);
        }
        // Keeps the values from before the drag, which mouseRelease compares with the live ones
        // and passes to undo.
        hit.clip->audioController()->saveState();
    }
    // Set before the tip is asked for, since showValueTip does nothing without a valid row.
    d->pressIndex = d->view->indexAt(event->pos());
    d->pressHit = found;
    showValueTip(event->pos());
    return found;
}

bool QTLAudioEventFilter::mouseMove(QMouseEvent *event)
{
    const QPoint p = event->pos();
    QTLTimelineInfo *info = timelineInfo();
    if (d->fadeClip && info) {
        QTLAudioController *audio = d->fadeClip->audioController();
        // Where the handle itself should go, with the grab offset taken off.
        const int x = p.x() - d->fadeGrabOffset;
        const qint64 length = d->fadeClip->duration();
        const qint64 in = audio->fadeIn(false);
        const qint64 out = audio->fadeOut(false);
        const QRect &r = d->dragRect;
        // Both handle positions from the live fades; each is the limit the other may not cross.
        const int inX = r.left() + info->timeToPos(in);
        const int outX = r.right() - info->timeToPos(out) + 1;
        QScrollBar *bar = d->view->horizontalBar();
        const int page = bar ? bar->pageStep() : d->view->viewport()->width();
        if (d->fadeIsIn) {
            qint64 value;
            // Left of the area means no fade, and beyond the other handle the fade takes exactly
            // the time that is left, with no rounding through pixels. Between them the distance is
            // converted: with the area starting at 100, a handle at 180 gives the time of 80
            // pixels. The visible page width is a limit as well.
            if (x < r.left())
                value = 0;
            else if (x > outX)
                value = length - out;
            else
                value = info->posToTime(std::min({x, page, outX}) - r.left());
            applyFadeIn(d->fadeClip, value, true);
        } else {
            qint64 value;
            // The same from the other end: the distance is measured back from the right edge, and
            // the viewport's left edge is the further limit.
            if (x > r.right())
                value = 0;
            else if (x < inX)
                value = length - in;
            else
                value = info->posToTime(r.right() - std::max({x, inX, 0}));
            applyFadeOut(d->fadeClip, value, true);
        }
        repaint();
        // After the new value is stored, because the tip reads it from the controller.
        showValueTip(p);
        return true;
    }
    if (d->volumeClip) {
        QTLAudioDelegate *painter = audioDelegate();
        const int w = painter ? painter->drawInfo().lineWidth : 0;
        const int h = d->dragRect.bottom() - d->dragRect.top() - w;
        // A band no taller than the line leaves no room to drag in: the volume stays.
        if (h > 0) {
            // Height of the line above its lowest position, kept within 0 and the travel. With a
            // top of 10, a travel of 40 and a grab offset of 3, a pointer at 23 gives 40 - 13 + 3
            // = 30, a volume of 0.75, which draws the line at 20, again 3 above the pointer.
            const int dy = std::max(0, std::min(h, h - (p.y() - d->dragRect.top()) + d->volumeGrabOffset));
            if (applyVolume(d->volumeClip, double(dy) / h, true))
                repaint();
        }
        showValueTip(p);
        return true;
    }
    // A button is down but nothing of ours is being dragged, so the move is left to others and no
    // hover effect starts.
    if (event->buttons() != Qt::NoButton || d->pressed)
        return false;

    QMediaBlockChunk *over = hoverClipAt(p);
    // Handles are switched and repainted only when the pointer reaches another clip, not on each
    // move.
    if (over != d->hoverClip) {
        if (d->hoverClip)
            d->hoverClip->audioController()->setFadeHandlesShown(false);
        if (over)
            over->audioController()->setFadeHandlesShown(true);
        d->hoverClip = over;
        repaint();
    }
    Hit hit;
    if (hitTest(p, true, hit)) {
        if (hit.fade) {
            d->view->viewport()->unsetCursor();
            return true;
        }
        d->view->viewport()->setCursor(Qt::OpenHandCursor);
        // Only one line is highlighted at a time, so the previous clip loses its highlight first.
        if (hit.clip != d->lineHoverClip) {
            if (d->lineHoverClip)
                setLineHover(d->lineHoverClip, false);
            setLineHover(hit.clip, true);
            d->lineHoverClip = hit.clip;
            repaint();
        }
        return true;
    }
    // The pointer is on neither a line nor a handle any more.
    if (d->lineHoverClip) {
        setLineHover(d->lineHoverClip, false);
        d->lineHoverClip = nullptr;
        repaint();
    }
    d->view->viewport()->unsetCursor();
    return false;
}

bool QTLAudioEventFilter::mouseRelease(QMouseEvent *event)
{
    // Worked out now, because the clips are cleared at the end.
    bool consumed = d->volumeClip || d->fadeClip;
    showBlockTip(false, QPoint(0, 0), QString());
    Hit hit;
    // Handles are left out of this test, so it asks only whether the pointer still rests on a
    // volume line. If so the open hand stays; otherwise the cursor and the highlight go.
    if (d->pressHit && hitTest(event->pos(), false, hit) && !hit.fade) {
        d->view->viewport()->setCursor(Qt::OpenHandCursor);
        consumed = true;
    } else {
        d->view->viewport()->unsetCursor();
        if (d->volumeClip) {
            setLineHover(d->volumeClip, false);
            if (d->lineHoverClip == d->volumeClip)
                d->lineHoverClip = nullptr;
            repaint();
        }
    }
    QGMTimeLineWgt *timeline = d->view->timeLine();
    if (d->volumeClip) {
        QTLAudioController *audio = d->volumeClip->audioController();
        // Saved against live value: a click without movement records nothing, and a long drag
        // becomes a single step.
        if (!isDoubleEqual(audio->volume(true), audio->volume(false))) {
            QGMTLUndoGroup group(undoManager(), QStringLiteral("change volume mouse release"));
            pushUndoCommand<GMTLChangeVolumeCommand>(undoManager(), timeline, d->volumeClip, audio->volume(true),
                                                     audio->volume(false));
        }
    }
    if (d->fadeClip) {
        QTLAudioController *audio = d->fadeClip->audioController();
        // Only the end that was dragged is compared.
        if (d->fadeIsIn && audio->fadeIn(true) != audio->fadeIn(false)) {
            QGMTLUndoGroup group(undoManager(), QStringLiteral("change InTime mouse release"));
            pushUndoCommand<GMTLChangeFadeInCommand>(undoManager(), timeline, d->fadeClip, audio->fadeIn(true),
                                                     audio->fadeIn(false));
        } else if (!d->fadeIsIn && audio->fadeOut(true) != audio->fadeOut(false)) {
            QGMTLUndoGroup group(undoManager(), QStringLiteral("change OutTime mouse release"));
            pushUndoCommand<GMTLChangeFadeOutCommand>(undoManager(), timeline, d->fadeClip, audio->fadeOut(true),
                                                      audio->fadeOut(false));
        }
    }
    // Cleared last, because the commands above still need the clips.
    d->volumeClip = nullptr;
    d->fadeClip = nullptr;
    d->pressHit = false;
    d->pressIndex = QModelIndex();
    return consumed;
}

// ---- value tip ----

void QTLAudioEventFilter::showValueTip(const QPoint &cursor)
{
    QTLAudioDelegate *painter = audioDelegate();
    QTLMediaBlockEvent *editor = d->view->mediaBlockEvent();
    QTLTimelineInfo *info = timelineInfo();
    // Shown only during a drag, with a valid pressed row and tips switched on.
    if (!editor || !editor->tipsWidget() || !d->view->toolTipsEnabled() || !d->pressIndex.isValid() || !painter
        || !info || !(d->volumeClip || d->fadeClip))
        return;
    QWidget *tip = editor->tipsWidget();
    const QRect rowRect = d->view->visualRect(d->pressIndex);
    QMediaBlockChunk *clip = d->volumeClip ? d->volumeClip : d->fadeClip;
    QTLAudioController *audio = clip->audioController();
    int left = 0, width = 0;
    QRect clipRect;
    clipGeometry(clip, rowRect, left, width, clipRect);
    const QRect area = painter->audioRect(clipRect, clip);
    QString text;
    int x = 0, y = 0;
    if (d->volumeClip) {
        // The scale is doubled for display: a volume of 0.5 reads 100% and 1.0 reads 200%.
        text = QStringLiteral("%1%2%").arg(tr("Volume: ")).arg(int(audio->volume(false) * 200));
        const QRect band = painter->volumeLineRect(area);
        x = cursor.x() + 5;
        // The tip follows the pointer but stays within the clip's left and right ends.
        if (x < clipRect.left())
            x = clipRect.left();
        else if (x > clipRect.left() + width)
            x = clipRect.left() + width;
        y = std::max(band.top() + 5, std::min(cursor.y() + 5, rowRect.bottom() + 5));
    } else {
        const qint64 value = d->fadeIsIn ? audio->fadeIn(false) : audio->fadeOut(false);
        text = QStringLiteral("%1%2").arg(d->fadeIsIn ? tr("Fade In: ") : tr("Fade Out: "), formatTimeText(value));
        // A fade tip hangs on the handle and not on the pointer, so it stops where the fade stops.
        const int handleX = d->fadeIsIn ? area.left() + info->timeToPos(audio->fadeIn(false))
                                        : area.right() - info->timeToPos(audio->fadeOut(false)) + 1;
        x = handleX + 5;
        y = area.top() + 1 + painter->drawInfo().defaultHandleHeight + 5;
    }
    // Sized for the new text before it is placed.
    editor->tipsWidget()->setTipText(text);
    // Kept inside the viewport, with the right and bottom edges applied last: in a width of 400, a
    // tip 80 wide that wants 350 is moved to 320.
    x = std::max(x, 0);
    y = std::max(y, 0);
    const QWidget *vp = d->view->viewport();
    if (x + tip->width() > vp->width())
        x = vp->width() - tip->width();
    if (y + tip->height() > vp->height())
        y = vp->height() - tip->height() - 2;
    showBlockTip(true, QPoint(x, y), text);
}
