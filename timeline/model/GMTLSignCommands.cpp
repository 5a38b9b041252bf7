/*
 * Replays changes to ruler markers, clip markers, keyframes and speed segments. Ruler commands go
 * straight to the ruler, while the others find their clip by track index and start, or start and
 * duration for speed, and work through an event filter of the track view. Add and remove commands
 * share one pair of helpers with undo and redo exchanged; the change commands look an item up by
 * the time it has now and give it the other value. The edits run with undo recording off, so a
 * replay does not record itself. When the clip, view or item is gone, the command does nothing.
 */
#include "timeline/model/GMTLSignCommands.h"

#include "timeline/model/GMTLCommandKeys.h"
#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackView.h"

#include <QtDebug>

using namespace GMTLKeys;

namespace {

// Works on a copy, so the caller's marker keeps its flags[0] while the stored one has it cleared.
QTimeSignInfo storedSign(const QTimeSignInfo &sign)
{
    QTimeSignInfo copy = sign;
    copy.flags[0] = 0;
    return copy;
}

} // namespace

// Ruler markers

GMTLBaseSignCommand::GMTLBaseSignCommand(QTimeSignView *ruler, const QTimeSignInfo *sign, QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent), m_ruler(ruler), m_copy(sign ? new QTimeSignInfo(storedSign(*sign)) : nullptr)
{
}

// The command owns its marker copy; deleting is harmless when it was built without a marker, since
// the pointer is null then.
GMTLBaseSignCommand::~GMTLBaseSignCommand() { delete m_copy; }

// The marker is identified by its time alone, so it must still stand at the copied time when this
// runs. A null ruler or marker makes it a no-op.
void GMTLBaseSignCommand::removeFromRuler()
{
    if (!m_ruler || !m_copy)
        return;
    QGMTLRecordingOff off(m_ruler->undoManager());
    m_ruler->removeSignAt(m_copy->time);
}

// The command keeps its copy after handing it to the ruler, so the same marker can be added again
// after another undo.
void GMTLBaseSignCommand::addToRuler()
{
    if (!m_ruler || !m_copy)
        return;
    QGMTLRecordingOff off(m_ruler->undoManager());
    m_ruler->addSignWithInfo(*m_copy);
}

GMTLAddSignCommand::GMTLAddSignCommand(QTimeSignView *ruler, const QTimeSignInfo *sign, QUndoCommand *parent)
    : GMTLBaseSignCommand(ruler, sign, parent)
{
}

void GMTLAddSignCommand::undo() { removeFromRuler(); }

// The marker is already on the ruler when the command is pushed, so the first redo must not add a
// second one.
void GMTLAddSignCommand::redo()
{
    if (passFirstRedo())
        addToRuler();
}

GMTLRemoveSignCommand::GMTLRemoveSignCommand(QTimeSignView *ruler, const QTimeSignInfo *sign, QUndoCommand *parent)
    : GMTLBaseSignCommand(ruler, sign, parent)
{
}

void GMTLRemoveSignCommand::undo() { addToRuler(); }

void GMTLRemoveSignCommand::redo()
{
    if (passFirstRedo())
        removeFromRuler();
}

// The two infos are stored first, and the remaining arguments go on to the base command. The
// change takes its values from the infos; sign matters just for being present, because a null one
// leaves m_copy null and stops change.
GMTLSignChangeCommand::GMTLSignChangeCommand(QTimeSignView *ruler, const QTimeSignInfo *sign,
                                             const QTimeSignInfo &oldInfo, const QTimeSignInfo &newInfo,
                                             QUndoCommand *parent)
    : GMTLChangeCommand(storedSign(oldInfo), storedSign(newInfo), ruler, sign, parent)
{
}

void GMTLSignChangeCommand::change(const QTimeSignInfo &at, const QTimeSignInfo &to)
{
    if (!m_ruler || !m_copy)
        return;
    // The marker is looked up by the time it has at this moment. If its time went from 40 to 90,
    // undo searches at 90 and writes the info with 40, and redo searches at 40 and writes 90.
    QTimeSignInfo *sign = m_ruler->signAt(m_ruler->indexOfSignAt(at.time));
    if (!sign)
        return;
    QGMTLRecordingOff off(m_ruler->undoManager());
    m_ruler->changeSingInfo(sign, to);
}

// Clip markers and keyframes

GMTLBaseMediaSignCommand::GMTLBaseMediaSignCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                   QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_trackIndex(trackIndexOf(timeline, clip)),
      m_clipStart(clip ? clip->getStartTime() : 0)
{
}

// The clip start was stored at construction, so the clip must stand at that start again when undo
// or redo runs; a clip moved since then is not found under this key.
QMediaBlockChunk *GMTLBaseMediaSignCommand::findClip() const
{
    return clipByStart(timeLine(), m_trackIndex, m_clipStart);
}

GMTLAddMediaSignCommand::GMTLAddMediaSignCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                 const QTimeSignInfo &sign, QUndoCommand *parent)
    : GMTLBaseMediaSignCommand(timeline, clip, parent), m_sign(storedSign(sign))
{
}

// Removes by the stored marker's time; changeThroughFilter checks the clip, view and filter and
// turns recording off before the lambda runs.
void GMTLAddMediaSignCommand::removeSign()
{
    changeThroughFilter(timeLine(), findClip(), &QTrackView::mediaSignEventFilter,
                        [&](QTLMediaSignEventFilter *filter, QMediaBlockChunk *clip) {
                            filter->removeMediaSignAt(clip, m_sign.time);
                        });
}

void GMTLAddMediaSignCommand::addSign()
{
    changeThroughFilter(timeLine(), findClip(), &QTrackView::mediaSignEventFilter,
                        [&](QTLMediaSignEventFilter *filter, QMediaBlockChunk *clip) {
                            filter->addMediaSignCopy(clip, m_sign);
                        });
}

void GMTLAddMediaSignCommand::undo() { removeSign(); }

void GMTLAddMediaSignCommand::redo()
{
    if (passFirstRedo())
        addSign();
}

GMTLRemoveMediaSignCommand::GMTLRemoveMediaSignCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                       const QTimeSignInfo &sign, QUndoCommand *parent)
    : GMTLAddMediaSignCommand(timeline, clip, sign, parent)
{
}

// The base constructor has stored the marker's contents, so undo can add it back after the
// original is gone.
void GMTLRemoveMediaSignCommand::undo() { addSign(); }

void GMTLRemoveMediaSignCommand::redo()
{
    if (passFirstRedo())
        removeSign();
}

GMTLMediaSignChangeCommand::GMTLMediaSignChangeCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                       const QTimeSignInfo &oldInfo, const QTimeSignInfo &newInfo,
                                                       QUndoCommand *parent)
    : GMTLChangeCommand(storedSign(oldInfo), storedSign(newInfo), timeline, clip, parent)
{
}

// Does its own checks instead of using changeThroughFilter, and turns recording off once the
// marker is found. A view that is not null also proves the timeline is, so the later timeLine()
// call needs no test.
void GMTLMediaSignChangeCommand::change(const QTimeSignInfo &at, const QTimeSignInfo &to)
{
    QMediaBlockChunk *clip = findClip();
    QTrackView *view = viewOf(timeLine());
    if (!clip || !view || !view->mediaSignEventFilter())
        return;
    QTLMediaSignEventFilter *filter = view->mediaSignEventFilter();
    QTimeSignInfo *sign = filter->signAt(clip, filter->indexOfSign(clip, at.time));
    if (!sign)
        return;
    QGMTLRecordingOff off(timeLine()->undoManager());
    filter->changeSingInfo(clip, sign, to);
}

GMTLAddKeyframeCommand::GMTLAddKeyframeCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                               QKeyframeChunk *keyframe, QUndoCommand *parent)
    : GMTLBaseMediaSignCommand(timeline, clip, parent)
{
    // Without a keyframe m_valid stays false, and both helpers return before they look for a clip.
    if (!keyframe)
        return;
    m_valid = true;
    m_time = keyframe->startTime();
    if (QBaseMediaDataController *values = keyframe->mediaDataController()) {
        // A clone keeps the command's values apart from later edits of the keyframe. With the
        // shared fallback such edits show up here too, and the extra retain keeps the object alive
        // for as long as the command.
        m_values = values->clone();
        if (!m_values) {
            m_values = values; // values that cannot be cloned are shared
            m_values->retain();
        }
    }
}

// One release matches both ways of getting the values: the reference that came with the clone or
// the one taken by retain. A keyframe without a data controller leaves nothing to release.
GMTLAddKeyframeCommand::~GMTLAddKeyframeCommand()
{
    if (m_values)
        m_values->release();
}

void GMTLAddKeyframeCommand::removeKeyframe()
{
    if (!m_valid)
        return;
    changeThroughFilter(timeLine(), findClip(), &QTrackView::keyframeEventFilter,
                        [&](QTLKeyframeEventFilter *filter, QMediaBlockChunk *clip) {
                            filter->removeKeyframeAt(clip, m_time);
                        });
}

void GMTLAddKeyframeCommand::addKeyframe()
{
    if (!m_valid)
        return;
    changeThroughFilter(timeLine(), findClip(), &QTrackView::keyframeEventFilter,
                        [&](QTLKeyframeEventFilter *filter, QMediaBlockChunk *clip) {
                            // m_values is null when the keyframe had no data controller, so
                            // addKeyframe has to accept that. The command keeps its own reference
                            // and can add the keyframe again later.
                            filter->addKeyframe(clip, m_time, m_values, true);
                            // The clip is checked after its keyframe is back. The view cannot be
                            // null here, because the filter was obtained from it.
                            viewOf(timeLine())->setBlockCheckedInStep(clip, 2);
                        });
}

void GMTLAddKeyframeCommand::undo() { removeKeyframe(); }

void GMTLAddKeyframeCommand::redo()
{
    if (passFirstRedo())
        addKeyframe();
}

GMTLRemoveKeyframeCommand::GMTLRemoveKeyframeCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                     QKeyframeChunk *keyframe, QUndoCommand *parent)
    : GMTLAddKeyframeCommand(timeline, clip, keyframe, parent)
{
}

// The values were taken from the keyframe at construction, so this command must be built before
// the keyframe is destroyed.
void GMTLRemoveKeyframeCommand::undo() { addKeyframe(); }

void GMTLRemoveKeyframeCommand::redo()
{
    if (passFirstRedo())
        removeKeyframe();
}

GMTLKeyframeTimeChangeCommand::GMTLKeyframeTimeChangeCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                             qint64 oldTime, qint64 newTime, QUndoCommand *parent)
    : GMTLChangeCommand(oldTime, newTime, timeline, clip, parent)
{
}

// Undo calls this with the new time as from: a keyframe moved from 10 to 25 is taken from 25 back
// to 10, and redo takes it from 10 to 25.
void GMTLKeyframeTimeChangeCommand::change(qint64 from, qint64 to)
{
    changeThroughFilter(timeLine(), findClip(), &QTrackView::keyframeEventFilter,
                        [&](QTLKeyframeEventFilter *filter, QMediaBlockChunk *clip) {
                            filter->moveKeyframe(clip, from, to);
                        });
}

// Speed segments

namespace {

// Joins the segments with the clip times, because a speed edit changes both and they have to be
// restored together.
SpeedEditState stateOf(const QList<QTLSpeedSegment> &segments, const QTLMediaTimeInfo &times)
{
    SpeedEditState state;
    state.segments = segments;
    state.start = times.start;
    state.duration = times.duration;
    state.trimLeft = times.trimLeft;
    state.trimRight = times.trimRight;
    state.trimRightAppend = times.trimRightAppend;
    return state;
}

// Reads the state at the moment of the call. A null clip gives an empty segment list, and without
// a view or a media block the times stay as QTLMediaTimeInfo initialises them.
SpeedEditState currentStateOf(QGMTimeLineWgt *timeline, QTLMediaChunk *clip)
{
    QList<QTLSpeedSegment> segments;
    if (QTLSpeedRateController *speed = clip ? clip->speedRateController() : nullptr)
        speed->speedList(segments);
    QTLMediaTimeInfo times;
    auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
    if (block && viewOf(timeline))
        viewOf(timeline)->saveBlockTimes(times, block);
    return stateOf(segments, times);
}

} // namespace

// The old state is read from the clip while the arguments for the other constructor are evaluated,
// so this has to be built before the new segments are applied.
GMTLMediaAddMultiSpeedCommands::GMTLMediaAddMultiSpeedCommands(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                               const QList<QTLSpeedSegment> &newSegments,
                                                               const QTLMediaTimeInfo &newTimes,
                                                               QUndoCommand *parent)
    : GMTLMediaAddMultiSpeedCommands(timeline, clip, currentStateOf(timeline, clip), stateOf(newSegments, newTimes),
                                     parent)
{
    setText(QObject::tr("GMTLMedia AddMultiSpeed Commands"));
}

// Takes both states as given and reads from the clip just its track index and check state, which
// undo puts back.
GMTLMediaAddMultiSpeedCommands::GMTLMediaAddMultiSpeedCommands(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                               const SpeedEditState &oldState,
                                                               const SpeedEditState &newState, QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent), m_timeline(timeline), m_trackIndex(trackIndexOf(timeline, clip)),
      m_checkState(clip ? clip->checkState() : 0), m_old(oldState), m_new(newState)
{
}

void GMTLMediaAddMultiSpeedCommands::undo()
{
    QTrackItemChunk *track = trackAt(m_timeline, m_trackIndex);
    // The clip is found by its times after the edit, since a speed change can alter the duration.
    // If a clip at 0 went from 100 to 50, undo looks for 0 and 50, and redo for 0 and 100.
    auto *clip = track ? dynamic_cast<QMediaBlockChunk *>(track->chunkAtStartDuration(m_new.start, m_new.duration))
                       : nullptr;
    QTrackView *view = viewOf(m_timeline);
    if (!clip || !view || !view->speedRateEventFilter())
        return;
    QGMTLRecordingOff off(m_timeline->undoManager());
    // The check state goes back before the speed state is applied, so applySpeedState works on the
    // clip with the state it had when the command was built.
    clip->setCheckState(m_checkState);
    view->speedRateEventFilter()->applySpeedState(clip, &m_old);
}

void GMTLMediaAddMultiSpeedCommands::redo()
{
    if (!passFirstRedo())
        return;
    QTrackItemChunk *track = trackAt(m_timeline, m_trackIndex);
    auto *clip = track ? dynamic_cast<QMediaBlockChunk *>(track->chunkAtStartDuration(m_old.start, m_old.duration))
                       : nullptr;
    // No clip with the old start and duration on that track means the model is not in the state
    // this step began from, so the redo ends without a change.
    if (!clip) {
        qDebug("------GMTLMediaAddMultiSpeedCommands::redo--no----");
        return;
    }
    QGMTLRecordingOff off(m_timeline->undoManager());
    if (QTrackView *view = viewOf(m_timeline)) {
        if (view->speedRateEventFilter())
            view->speedRateEventFilter()->applySpeedState(clip, &m_new);
    }
}

// The caller supplies the old state, so unlike the first constructor of the base class this one
// can also be used once the clip has changed.
GMTLMediaChangeMultiSpeedCommands::GMTLMediaChangeMultiSpeedCommands(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                                                     const SpeedEditState &oldState,
                                                                     const SpeedEditState &newState,
                                                                     QUndoCommand *parent)
    : GMTLMediaAddMultiSpeedCommands(timeline, clip, oldState, newState, parent)
{
    setText(QObject::tr("GMTLMedia change --->MultiSpeed Commands"));
}
