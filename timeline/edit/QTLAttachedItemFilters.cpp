/*
 * Carries out edits on what is attached to a clip: volume, fades, mute, markers, keyframes and
 * speed state. The methods mostly share one path: reject a null or unsuitable clip, change the
 * clip's controller, announce it by a signal and ask the view to repaint. Many also compare old
 * and new values first and hand both to an undo command, but volume, keyframe moves and additions,
 * and speed state record none here. Markers and keyframes are found by their exact time. They are
 * heap objects held in the clip's lists, and the remove methods take them out of the list before
 * freeing them.
 */
#include "timeline/edit/QTLAttachedItemFilters.h"

#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/GMTLSignCommands.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <algorithm>
#include <memory>

namespace {

// Differences below one millionth count as equal: 0.5 against 0.5000005 is no edit, 0.5 against
// 0.50001 is one.
bool fuzzyDiffers(double a, double b) { return qAbs(a - b) >= 0.000001; }

// Null when there is no view or the view has no timeline, so callers test the result before they
// emit through it.
QTrackManager *managerOf(QTrackView *view)
{
    return view && view->timeLine() ? view->timeLine()->trackManager(false) : nullptr;
}

} // namespace

// Audio

QTLAudioEventFilter::QTLAudioEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view)
{
    installOnViewport();
}

// An unchanged volume sends no signal, but a requested repaint still happens. No undo command is
// recorded here.
void QTLAudioEventFilter::setVolume(QMediaBlockChunk *clip, double volume, bool repaint)
{
    if (!clip || !clip->hasAudio())
        return;
    QTLAudioController *audio = clip->audioController();
    if (fuzzyDiffers(audio->volume(false), volume)) {
        audio->setVolume(volume);
        emit emitVolumeEdited(clip);
    }
    if (repaint)
        m_view->update();
}

// Shared body of setFadeIn and setFadeOut, with the last argument choosing the end. The length is
// stored as given and not limited to the clip's duration; fitFadesToDuration does that limiting.
void QTLAudioEventFilter::setFade(QMediaBlockChunk *clip, qint64 length, bool repaint, bool in)
{
    if (!clip || !clip->hasAudio())
        return;
    QTLAudioController *audio = clip->audioController();
    const qint64 old = in ? audio->fadeIn(false) : audio->fadeOut(false);
    if (old != length) {
        QGMTLUndoManager *undo = m_view->undoManager();
        if (in) {
            recordUndoCommand<GMTLChangeFadeInCommand>(undo, m_view->timeLine(), clip, old, length);
            audio->setFadeIn(length);
            emit emitFadeInEdited(clip);
        } else {
            recordUndoCommand<GMTLChangeFadeOutCommand>(undo, m_view->timeLine(), clip, old, length);
            audio->setFadeOut(length);
            emit emitFadeOutEdited(clip);
        }
    }
    if (repaint)
        m_view->update();
}

void QTLAudioEventFilter::setFadeIn(QMediaBlockChunk *clip, qint64 length, bool repaint)
{
    setFade(clip, length, repaint, true);
}

void QTLAudioEventFilter::setFadeOut(QMediaBlockChunk *clip, qint64 length, bool repaint)
{
    setFade(clip, length, repaint, false);
}

// Does not ask whether the clip has sound, unlike the volume, fade and mute edits. With openGroup
// false the flag changes and is announced, but no command is recorded here.
void QTLAudioEventFilter::setHaveAudioEnable(QMediaBlockChunk *clip, bool on, bool openGroup)
{
    if (!clip || clip->haveAudioEnable() == on)
        return;
    const bool old = clip->haveAudioEnable();
    clip->setHaveAudioEnable(on);
    emit emitAudioEnableChange(clip);
    if (openGroup) {
        QGMTLUndoGroup group(m_view->undoManager(), QStringLiteral("change Audio Enable set"));
        recordUndoCommand<GMTLChangeHaveAudioEanbleCommand>(m_view->undoManager(), m_view->timeLine(), clip, old, on);
    }
    m_view->update();
}

void QTLAudioEventFilter::setAudioMute(QMediaBlockChunk *clip, bool mute, bool notify, bool openGroup)
{
    if (!clip || !clip->hasAudio())
        return;
    QTLAudioController *audio = clip->audioController();
    if (audio->isMuted() == mute)
        return;
    // Held by pointer because the group is optional, yet it must live until the function ends to
    // enclose the command recorded below.
    std::unique_ptr<QGMTLUndoGroup> group;
    if (openGroup)
        group.reset(new QGMTLUndoGroup(m_view->undoManager(), QStringLiteral("change Audio Mute set")));
    // The early return has shown that the state differs, so !mute is the old value.
    recordUndoCommand<GMTLChangeAudioMuteCommand>(m_view->undoManager(), m_view->timeLine(), clip, !mute, mute);
    audio->setMuted(mute);
    if (notify)
        emit emitAudioMuteEdited(clip);
    m_view->update();
}

// Clip markers

QTLMediaSignEventFilter::QTLMediaSignEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view)
{
    installOnViewport();
}

// Compares times exactly and returns the first match when several markers share a time. A null
// clip and no match both give -1.
int QTLMediaSignEventFilter::indexOfSignAt(QTLMediaChunk *clip, qint64 time) const
{
    if (!clip)
        return -1;
    const std::vector<QTimeSignInfo *> &signs = clip->mediaSignController()->signList();
    for (size_t i = 0; i < signs.size(); ++i) {
        if (signs[i]->time == time)
            return int(i);
    }
    return -1;
}

// Any index outside the list gives null, so removeSignAt can pass on the -1 of a failed search
// unchecked.
QTimeSignInfo *QTLMediaSignEventFilter::signAt(QTLMediaChunk *clip, int index) const
{
    if (!clip)
        return nullptr;
    const std::vector<QTimeSignInfo *> &signs = clip->mediaSignController()->signList();
    return index >= 0 && index < int(signs.size()) ? signs[size_t(index)] : nullptr;
}

bool QTLMediaSignEventFilter::removeSignAt(QTLMediaChunk *clip, qint64 time)
{
    QTimeSignInfo *sign = signAt(clip, indexOfSignAt(clip, time));
    if (!sign)
        return false;
    QGMTLUndoGroup group(m_view->undoManager(), QStringLiteral("QTLMediaSignEventFilter::removeMediaSign"));
    // The command reads the marker's contents, so it has to be recorded before the delete below.
    recordUndoCommand<GMTLRemoveMediaSignCommand>(m_view->undoManager(), m_view->timeLine(), clip, *sign);
    // Taken out of the list first, so the list never holds a pointer to a freed marker.
    clip->mediaSignController()->removeSign(sign);
    delete sign;
    m_view->update();
    return true;
}

// Appends a copy at the end of the list, without sorting and without looking for another marker at
// the same time. The returned pointer is the one in the clip's list and is freed by removeSignAt,
// so the caller must not delete it.
QTimeSignInfo *QTLMediaSignEventFilter::addSignInfo(QTLMediaChunk *clip, const QTimeSignInfo &info)
{
    if (!clip)
        return nullptr;
    QGMTLUndoGroup group(m_view->undoManager(), QStringLiteral("QTLMediaSignEventFilter::addMediaSign"));
    auto *sign = new QTimeSignInfo(info);
    clip->mediaSignController()->signList().push_back(sign);
    recordUndoCommand<GMTLAddMediaSignCommand>(m_view->undoManager(), m_view->timeLine(), clip, *sign);
    m_view->update();
    return sign;
}

// Overwrites the marker in place, so pointers to it stay valid.
void QTLMediaSignEventFilter::changeSingInfo(QTLMediaChunk *clip, QTimeSignInfo *sign, const QTimeSignInfo &info)
{
    if (!clip || !sign)
        return;
    // Must be copied before the assignment, as the undo command needs both states.
    const QTimeSignInfo old = *sign;
    *sign = info;
    m_view->update();
    // Writing back identical data repaints but leaves no undo step.
    if (old != info) {
        QGMTLUndoGroup group(m_view->undoManager(), QStringLiteral("QTLMediaSignEventFilter::changeSingInfo"));
        recordUndoCommand<GMTLMediaSignChangeCommand>(m_view->undoManager(), m_view->timeLine(), clip, old, info);
    }
}

// Keyframes

QTLKeyframeEventFilter::QTLKeyframeEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view)
{
    setName(QStringLiteral("image/x-timeLine-keyframe"));
    installOnViewport();
}

namespace {
// Exact comparison, first match wins, null when none fits.
QKeyframeChunk *keyframeAtTime(QTLKeyframeController *holder, qint64 time)
{
    for (int i = 0; i < holder->keyframeCount(); ++i) {
        if (holder->keyframeAt(i)->startTime() == time)
            return holder->keyframeAt(i);
    }
    return nullptr;
}
} // namespace

bool QTLKeyframeEventFilter::removeKeyframeAt(QTLMediaChunk *clip, qint64 time)
{
    if (!clip || !clip->keyframeController()->isSupported())
        return false;
    QTLKeyframeController *holder = clip->keyframeController();
    QKeyframeChunk *keyframe = keyframeAtTime(holder, time);
    if (!keyframe)
        return false;
    QGMTLUndoGroup group(m_view->undoManager(), QStringLiteral("QTLKeyframeEventFilter::removeKeyframeChunk"));
    // The command is given the keyframe while it still exists; after that the controller lets go
    // of it, and only then is it freed.
    recordUndoCommand<GMTLRemoveKeyframeCommand>(m_view->undoManager(), m_view->timeLine(), clip, keyframe);
    holder->removeKeyframe(keyframe);
    delete keyframe;
    // The cast gives null if the clip is not a QMediaBlockChunk, so a receiver can be handed a
    // null clip.
    if (QTrackManager *manager = managerOf(m_view))
        emit manager->emitKeyframeChange(dynamic_cast<QMediaBlockChunk *>(clip));
    m_view->update();
    return true;
}

// Changes the time in place: the keyframe keeps its position in the list, and nothing checks
// whether another one already sits at the target time. If so, a later search by that time finds
// whichever comes first. No undo command is recorded.
void QTLKeyframeEventFilter::moveKeyframe(QTLMediaChunk *clip, qint64 from, qint64 to)
{
    if (!clip)
        return;
    QKeyframeChunk *keyframe = keyframeAtTime(clip->keyframeController(), from);
    if (!keyframe)
        return;
    keyframe->setStartTime(to);
    if (QTrackManager *manager = managerOf(m_view))
        emit manager->emitKeyframeChange(dynamic_cast<QMediaBlockChunk *>(clip));
    m_view->update();
}

QKeyframeChunk *QTLKeyframeEventFilter::addKeyframe(QTLMediaChunk *clip, qint64 time, QBaseMediaDataController *values,
                                                    bool notify)
{
    if (!clip || !clip->keyframeController()->isSupported())
        return nullptr;
    auto *keyframe = new QKeyframeChunk;
    keyframe->setStartTime(time);
    // Without values the keyframe is added with a time only.
    if (values) {
        // The keyframe gets a clone, so the caller's values remain its own. The release gives up
        // the reference held here once the keyframe has been handed the clone.
        QBaseMediaDataController *clone = values->clone();
        keyframe->setMediaDataController(clone);
        if (clone)
            clone->release();
    }
    clip->keyframeController()->appendKeyframe(keyframe);
    if (QTrackManager *manager = managerOf(m_view))
        emit manager->emitKeyframeChange(dynamic_cast<QMediaBlockChunk *>(clip));
    emit emitAddedKeyframe(clip, keyframe);
    // The flag governs the repaint alone; the signals above do not depend on it.
    if (notify)
        m_view->update();
    return keyframe;
}

// Speed

QTLSpeedRateEventFilter::QTLSpeedRateEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view)
{
    installOnViewport();
}

// Both ends count as inside: for a start of 100 and a duration of 50, 100 and 150 both match. A
// time on the joint of two adjoining clips therefore lies in both.
bool QTLSpeedRateEventFilter::isTimeInsideItem(QTLMediaChunk *item, qint64 time)
{
    return item && item->startTime() <= time && time <= item->startTime() + item->duration();
}

// Splits a stretch of source time into what lies before, inside and after the part the clip uses.
// With a left trim of 100 and a duration of 200 the clip uses 100 to 300. A stretch from 50 with
// length 300 ends at 350, so parts 0, 1 and 2 are 50, 200 and 50. The three add up to the length
// whenever the ranges overlap.
qint64 QTLSpeedRateEventFilter::sourceWindowPart(QTLMediaChunk *clip, qint64 start, qint64 length, int part)
{
    if (!clip)
        return 0;
    const qint64 clipStart = clip->trimLeft();
    const qint64 clipEnd = clipStart + clip->duration();
    const qint64 end = start + length;
    // Ranges that merely touch do not overlap, and then the answer is 0 for each part.
    if (std::max(start, clipStart) >= std::min(end, clipEnd))
        return 0;
    const qint64 cutLeft = std::max<qint64>(0, clipStart - start);
    const qint64 cutRight = std::max<qint64>(0, end - clipEnd);
    switch (part) {
    case 0:
        return cutLeft;
    case 1:
        return length - cutLeft - cutRight;
    case 2:
        return cutRight;
    default:
        return 0;
    }
}

// Writes a whole saved state back, so duration, start, both trims and the speed segments must
// belong together. They are stored unchecked.
void QTLSpeedRateEventFilter::applySpeedState(QTLMediaChunk *clip, const QTLSpeedState *state)
{
    if (!clip || !state)
        return;
    clip->setDuration(state->duration);
    clip->setStartTime(state->start);
    clip->setTrimLeft(state->trimLeft);
    clip->setTrimRight(state->trimRight);
    if (QTLSpeedRateController *speed = clip->speedRateController())
        speed->setSpeedList(state->segments);
    QTrackManager *manager = managerOf(m_view);
    if (manager)
        emit manager->emitSpeedMultiChange(dynamic_cast<QMediaBlockChunk *>(clip));
    // The clip may now end elsewhere, so the play length and the scroll range are worked out again
    // before the repaint.
    m_view->refreshPlayDuration();
    m_view->updateHorizontalRange();
    m_view->update();
}

// ---- selection helpers the track view's commands use ----

void QTLAudioEventFilter::fitFadesToDuration(QMediaBlockChunk *clip, bool)
{
    QTLAudioController *audio = clip ? clip->existingAudioController() : nullptr;
    if (!audio)
        return;
    const qint64 length = clip->duration();
    const qint64 in = audio->fadeIn(false);
    const qint64 out = audio->fadeOut(false);
    // Fades that fit stay untouched. The second test also keeps the division below from dividing
    // by zero.
    if (in + out <= length || in + out <= 0)
        return;
    // Both fades shrink in proportion.
    audio->setFadeIn(length * in / (in + out));
    // The fade-out takes what is left, so rounding cannot make the sum differ from the duration:
    // with a length of 100 and fades of 100 and 200, the fade-in becomes 33 and the fade-out 67.
    audio->setFadeOut(length - audio->fadeIn(false));
    if (m_view)
        m_view->viewport()->update();
}

void QTLAudioEventFilter::refreshWaveform(QMediaBlockChunk *clip)
{
    if (QTrackManager *manager = managerOf(m_view))
        if (clip)
            manager->emitRefreshBlockSignal(clip);
}

// Resets the check state of the keyframes only; the clip's own state stays.
void QTLKeyframeEventFilter::setMediaKeyframeUnSelect(QTLMediaChunk *clip)
{
    if (!clip)
        return;
    QTLKeyframeController *keyframes = clip->keyframeController();
    for (int i = 0; keyframes && i < keyframes->keyframeCount(); ++i)
        keyframes->keyframeAt(i)->setCheckState(0);
}

void QTLKeyframeEventFilter::clearKeyframeSelection(bool)
{
    QTrackManager *manager = managerOf(m_view);
    if (!manager)
        return;
    for (QTreeNode *track : manager->root()->children()) {
        // Skips tracks that count no checked children, which saves walking their clips.
        if (track->checkedCount() == 0)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QTLMediaChunk *>(node);
            if (clip && clip->checkState() == 2)
                setMediaKeyframeUnSelect(clip);
        }
    }
}
