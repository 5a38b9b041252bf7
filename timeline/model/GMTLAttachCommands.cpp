/*
 * Replays edits to what hangs on a clip: motions, audio values and opening or closing items. A
 * constructor reads the clip's track index together with its start or child index, because the
 * clip object itself may have been replaced by the time undo or redo runs. Each replay looks the
 * clip up again from those keys, does nothing for a clip that is gone, and makes its change
 * through the view's event filters. The lookup fits because an undo stack replays in strict order,
 * so the track is back in the state the keys were read from.
 */
#include "timeline/model/GMTLAttachCommands.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/GMTLCommandKeys.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

using namespace GMTLKeys;

namespace {

// Hands the audio filter and the clip to change, with recording off; nothing when either is gone.
template <class F>
void changeAudio(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, F change)
{
    // The volume, fade, enable and mute commands all end here. The member pointer picks the filter
    // from the view, and the callers pass generic lambdas, so the filter's type need not be named
    // at each call.
    changeThroughFilter(timeline, clip, &QTrackView::audioEventFilter, change);
}

} // namespace

// Motions

GMTLAddMotionCommand::GMTLAddMotionCommand(QGMTimeLineWgt *timeline, QMotionBlockChunk *motion, QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent)
{
    setText(QStringLiteral("GMTLAddMotionCommand"));
    // Without a motion m_copy stays null, which makes putBack() return early.
    if (!motion)
        return;
    auto *clip = dynamic_cast<QMediaBlockChunk *>(motion->mediaChunk());
    if (clip) {
        m_trackIndex = trackIndexOf(timeline, clip);
        m_clipStart = clip->getStartTime();
        // The position on the clip is part of the key, so the motion must still be attached when
        // the command is built; a removal has to build its command before the motion goes.
        m_motionIndex = clip->motionController()->indexOfMotion(motion);
    }
    // A separate copy is kept because the live motion may be deleted while the command waits on
    // the stack.
    m_copy = new QMotionBlockChunk;
    m_copy->copyMotionFrom(motion);
    m_copy->setCheckState(motion->checkState());
    QVariant data = motion->variantData();
    if (QTLMotionManager *manager = viewOf(timeline) ? viewOf(timeline)->motionManager() : nullptr)
        emit manager->emitMotionCopyData(motion, data);
    // Must stay after the signal: the copy keeps data as it stands once the receivers have run.
    m_copy->setVariantData(data);
}

GMTLAddMotionCommand::~GMTLAddMotionCommand() { delete m_copy; }

// Finds the motion by position, not by pointer, since putBack() makes a new object each time. A
// motion added at index 1 is looked up as motionAt(1) on undo, whichever object sits there by
// then.
void GMTLAddMotionCommand::takeOut()
{
    QMediaBlockChunk *clip = clipByStart(timeLine(), m_trackIndex, m_clipStart);
    QTrackView *view = viewOf(timeLine());
    if (!clip || !view || !view->motionEventFilter() || !clip->motionController()->isSupported())
        return;
    QMotionBlockChunk *motion = clip->motionController()->motionAt(m_motionIndex);
    if (!motion)
        return;
    // Lives until the function returns and so covers the filter call; an undo must not record a
    // further command while the stack is replaying.
    QGMTLRecordingOff off(timeLine()->undoManager());
    view->motionEventFilter()->removeMotionAndUpdate(motion);
}

void GMTLAddMotionCommand::putBack()
{
    QMediaBlockChunk *clip = clipByStart(timeLine(), m_trackIndex, m_clipStart);
    QTrackView *view = viewOf(timeLine());
    if (!clip || !m_copy || !view || !view->motionEventFilter() || !view->motionManager())
        return;
    // A new object per replay leaves m_copy with the command for the next one, and keeps the
    // destructor from deleting a motion that a clip holds.
    QMotionBlockChunk *motion = view->motionManager()->createMotionChunk();
    motion->copyMotionFrom(m_copy);
    QGMTLRecordingOff off(timeLine()->undoManager());
    view->motionEventFilter()->insertMotionAndUpdate(clip, motion, m_motionIndex);
    // mediaChunk() shows who holds the object now: the clip if it accepted the motion, otherwise
    // still this function, which has to free it.
    if (motion->mediaChunk() != clip)
        delete motion; // the clip took no motion
}

void GMTLAddMotionCommand::undo() { takeOut(); }

// QUndoStack::push() calls redo() at once, when the motion is already on the clip. Skipping that
// call keeps the motion from being inserted twice.
void GMTLAddMotionCommand::redo()
{
    if (passFirstRedo())
        putBack();
}

GMTLRemoveMotionCommand::GMTLRemoveMotionCommand(QGMTimeLineWgt *timeline, QMotionBlockChunk *motion,
                                                 QUndoCommand *parent)
    : GMTLAddMotionCommand(timeline, motion, parent)
{
    // The base constructor has already set the text of the add command, which would be wrong for a
    // removal, so it is cleared here.
    setText(QString());
}

void GMTLRemoveMotionCommand::undo() { putBack(); }

// The redo made by the push is skipped here too, so whoever pushes this command has to remove the
// motion; only later redos take it out.
void GMTLRemoveMotionCommand::redo()
{
    if (passFirstRedo())
        takeOut();
}

// Audio values

GMTLChangeVolumeCommand::GMTLChangeVolumeCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, double oldVolume,
                                                 double newVolume, QUndoCommand *parent)
    : GMTLValueCommand(oldVolume, newVolume, timeline, parent), m_trackIndex(trackIndexOf(timeline, clip)),
      m_clipStart(clip ? clip->getStartTime() : 0)
{
}

// Undo and redo differ only in the value that arrives here. A change from 1.0 to 0.5 is undone
// with 1.0 and redone with 0.5.
void GMTLChangeVolumeCommand::apply(double volume)
{
    changeAudio(timeLine(), clipByStart(timeLine(), m_trackIndex, m_clipStart),
                [&](auto *audio, auto *clip) { audio->setVolumeValue(clip, volume, true); });
}

GMTLChangeFadeInCommand::GMTLChangeFadeInCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, qint64 oldLength,
                                                 qint64 newLength, QUndoCommand *parent)
    : GMTLValueCommand(oldLength, newLength, timeline, parent), m_trackIndex(trackIndexOf(timeline, clip)),
      m_childIndex(childIndexOf(clip))
{
}

// Shared with the fade out command. The child index names the right clip only while the track has
// the same children in the same order as at construction.
QMediaBlockChunk *GMTLChangeFadeInCommand::findClip() const
{
    return clipByChild(timeLine(), m_trackIndex, m_childIndex);
}

void GMTLChangeFadeInCommand::apply(qint64 length)
{
    changeAudio(timeLine(), findClip(),
                [&](auto *audio, auto *clip) { audio->setFadeInValue(clip, length, true); });
}

GMTLChangeFadeOutCommand::GMTLChangeFadeOutCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip,
                                                   qint64 oldLength, qint64 newLength, QUndoCommand *parent)
    : GMTLChangeFadeInCommand(timeline, clip, oldLength, newLength, parent)
{
}

// Only the setter differs from the fade in; the keys and the lookup are inherited, so a change to
// findClip() affects both fades.
void GMTLChangeFadeOutCommand::apply(qint64 length)
{
    changeAudio(timeLine(), findClip(),
                [&](auto *audio, auto *clip) { audio->setFadeOutValue(clip, length, true); });
}

GMTLChangeHaveAudioEanbleCommand::GMTLChangeHaveAudioEanbleCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip,
                                                                   bool oldFlag, bool newFlag, QUndoCommand *parent)
    : GMTLValueCommand(oldFlag, newFlag, timeline, parent), m_trackIndex(trackIndexOf(timeline, clip)),
      m_clipStart(clip ? clip->getStartTime() : 0)
{
}

// The mute command uses this lookup as well. It goes by the start time, so the clip must be back
// at its recorded start before the flag is replayed.
QMediaBlockChunk *GMTLChangeHaveAudioEanbleCommand::findClip() const
{
    return clipByStart(timeLine(), m_trackIndex, m_clipStart);
}

void GMTLChangeHaveAudioEanbleCommand::apply(bool flag)
{
    changeAudio(timeLine(), findClip(),
                [&](auto *audio, auto *clip) { audio->setAudioEnable(clip, flag, false); });
}

GMTLChangeAudioMuteCommand::GMTLChangeAudioMuteCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip,
                                                       bool oldFlag, bool newFlag, QUndoCommand *parent)
    : GMTLChangeHaveAudioEanbleCommand(timeline, clip, oldFlag, newFlag, parent)
{
}

void GMTLChangeAudioMuteCommand::apply(bool flag)
{
    changeAudio(timeLine(), findClip(),
                [&](auto *audio, auto *clip) { audio->setAudioMute(clip, flag, true, false); });
}

// Opening and closing items

GMTLAddHeadTailCommand::GMTLAddHeadTailCommand(QGMTimeLineWgt *timeline, QEffectHeadTailChunk *item,
                                               QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent)
{
    setText(QStringLiteral("add HeadTail"));
    if (!item)
        return;
    // An item without a clip leaves the track index at -1 and the start at 0, but the copy below
    // is still made.
    if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item->mediaChunk())) {
        m_trackIndex = trackIndexOf(timeline, clip);
        m_clipStart = clip->getStartTime();
    }
    // The view may be missing at this point, so a plain item stands in for the one the manager
    // would create. In that case the copy data signal is not sent either.
    QTLHeadTailManager *manager = viewOf(timeline) ? viewOf(timeline)->headTailManager() : nullptr;
    m_copy = manager ? manager->createHeadTailChunk() : new QEffectHeadTailChunk;
    m_copy->copyHeadTailFrom(item);
    m_copy->setCheckState(item->checkState());
    QVariant data = item->variantData();
    if (manager)
        emit manager->emitHeadTailCopyData(item, data);
    m_copy->setVariantData(data);
}

GMTLAddHeadTailCommand::~GMTLAddHeadTailCommand() { delete m_copy; }

void GMTLAddHeadTailCommand::takeOut()
{
    QMediaBlockChunk *clip = clipByStart(timeLine(), m_trackIndex, m_clipStart);
    QTrackView *view = viewOf(timeLine());
    if (!clip || !m_copy || !view || !view->headTailEventFilter() || !clip->effectController()->isHeadTailValid())
        return;
    // No index is needed as with motions: the clip is asked for its opening or its closing item,
    // and the copy remembers which of the two this was.
    QEffectHeadTailChunk *item = clip->effectController()->headTailChunk(m_copy->isHead());
    if (!item)
        return;
    QGMTLRecordingOff off(timeLine()->undoManager());
    view->headTailEventFilter()->onHeadTailRemoved(item, true);
}

void GMTLAddHeadTailCommand::putBack()
{
    QMediaBlockChunk *clip = clipByStart(timeLine(), m_trackIndex, m_clipStart);
    QTrackView *view = viewOf(timeLine());
    if (!clip || !m_copy || !view || !view->headTailEventFilter() || !view->headTailManager())
        return;
    QEffectHeadTailChunk *item = view->headTailManager()->createHeadTailChunk();
    item->copyHeadTailFrom(m_copy);
    QGMTLRecordingOff off(timeLine()->undoManager());
    view->headTailEventFilter()->onHeadTailChanged(clip, item, true);
    // The controller is asked again because the clip may have refused the item. A refused item is
    // freed and the function ends there, since the calls below would use a deleted object.
    if (clip->effectController()->headTailChunk(item->isHead()) != item) {
        delete item; // the clip took no item
        return;
    }
    if (m_copy->checkState() == 2)
        view->refreshAttachedItemsInStep(253);
    view->headTailEventFilter()->onHeadTailAdded(item, m_copy->checkState());
}

// Each of undo and redo skips the call that the push makes.
void GMTLAddHeadTailCommand::undo()
{
    if (passFirstRedo())
        takeOut();
}

void GMTLAddHeadTailCommand::redo()
{
    if (passFirstRedo())
        putBack();
}

GMTLRemoveHeadTailCommand::GMTLRemoveHeadTailCommand(QGMTimeLineWgt *timeline, QEffectHeadTailChunk *item,
                                                     QUndoCommand *parent)
    : GMTLAddHeadTailCommand(timeline, item, parent)
{
    setText(QStringLiteral("remove HeadTail"));
}

// Undo and redo swap the roles they have in the add command, while the copy and the keys come from
// the base constructor unchanged.
void GMTLRemoveHeadTailCommand::undo()
{
    if (passFirstRedo())
        putBack();
}

void GMTLRemoveHeadTailCommand::redo()
{
    if (passFirstRedo())
        takeOut();
}

GMTLSetHeadTailCheckCommand::GMTLSetHeadTailCheckCommand(QGMTimeLineWgt *timeline, QEffectHeadTailChunk *item,
                                                         bool checked, QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_checked(checked)
{
    setText(QStringLiteral("Set HeadTail CheckState"));
    if (!item)
        return;
    m_head = item->isHead() ? 1 : 0;
    if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item->mediaChunk())) {
        m_trackIndex = trackIndexOf(timeline, clip);
        m_clipStart = clip->getStartTime();
    }
}

// Takes the state itself, not a flag: 2 for checked and 0 for unchecked, the values of
// Qt::CheckState. Nothing happens when the clip has no item at that end.
void GMTLSetHeadTailCheckCommand::apply(int state)
{
    QMediaBlockChunk *clip = clipByStart(timeLine(), m_trackIndex, m_clipStart);
    QTrackView *view = viewOf(timeLine());
    if (!clip || !view || !view->headTailEventFilter())
        return;
    QEffectHeadTailChunk *item = clip->effectController()->headTailChunk(m_head != 0);
    if (!item)
        return;
    view->refreshAttachedItemsInStep(7);
    view->headTailEventFilter()->onHeadTailAdded(item, state);
}

// With m_checked true, redo applies 2 and undo 0; with false it is the reverse. The state before
// the command is assumed to be the opposite one, not recorded.
void GMTLSetHeadTailCheckCommand::undo() { apply(m_checked ? 0 : 2); }

void GMTLSetHeadTailCheckCommand::redo()
{
    if (passFirstRedo())
        apply(m_checked ? 2 : 0);
}

GMTLHeadTailMoveCommand::GMTLHeadTailMoveCommand(QGMTimeLineWgt *timeline, const QList<QEffectHeadTailChunk *> &items,
                                                 int id, QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_id(id)
{
    setText(QStringLiteral("operate HeadTail MoveCommands "));
    setMergeKey(QStringLiteral("HeadTailType"));
    for (QEffectHeadTailChunk *item : items) {
        GMTLHeadTailMoveRecord record;
        record.checkState = item->checkState();
        record.head = item->isHead() ? 1 : 0;
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item->mediaChunk())) {
            record.trackIndex = trackIndexOf(timeline, clip);
            record.clipTimes = clip->currentTimeInfo();
        }
        // Both lengths are taken at construction, so the item must already have its new duration
        // while savedDuration() still gives the one to return to.
        record.savedDuration = item->savedDuration();
        record.duration = item->duration();
        m_records.append(record);
    }
}

// Qt offers only commands with an equal id() for merging; the merge key is compared on top of
// that. On true, Qt deletes the other command.
bool GMTLHeadTailMoveCommand::mergeWith(const QUndoCommand *other)
{
    auto *move = dynamic_cast<const GMTLHeadTailMoveCommand *>(other);
    if (!move || move->m_id != m_id || move->mergeKey() != mergeKey())
        return false;
    // The records are replaced, not appended, so the newer step must list every dragged item. If
    // two steps hold a saved length of 50 and durations of 60 and 80, the merged command undoes to
    // 50 and redoes to 80.
    m_records = move->m_records;
    return true;
}

// Picks the new length for true and the saved one for false. A clip that is gone is passed over,
// but a missing item ends the loop with false, leaving later records unapplied.
bool GMTLHeadTailMoveCommand::apply(bool current)
{
    QTrackView *view = viewOf(timeLine());
    if (!view || !view->headTailEventFilter())
        return false;
    view->refreshAttachedItemsInStep(255);
    QGMTLRecordingOff off(timeLine()->undoManager());
    for (const GMTLHeadTailMoveRecord &record : m_records) {
        QMediaBlockChunk *clip = clipByStart(timeLine(), record.trackIndex, record.clipTimes.start);
        if (!clip || !clip->effectController()->isHeadTailValid())
            continue;
        QEffectHeadTailChunk *item = clip->effectController()->headTailChunk(record.head != 0);
        if (!item)
            return false;
        item->setCheckState(record.checkState);
        view->headTailEventFilter()->setHeadTailDurationAndUpdate(item, current ? record.duration : record.savedDuration);
    }
    return true;
}

// The own records go first and the base follows only if they were applied; redo() runs the two in
// the opposite order.
void GMTLHeadTailMoveCommand::undo()
{
    if (apply(false))
        GMTLBaseUndoCommand::undo();
}

void GMTLHeadTailMoveCommand::redo()
{
    if (!passFirstRedo())
        return;
    GMTLBaseUndoCommand::redo();
    apply(true);
}
