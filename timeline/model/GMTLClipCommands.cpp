/*
 * Replays selection, check-state, clip-move and group changes on the timeline. Constructors turn
 * clip pointers into keys, a track index with a child index, a start, or a start and duration, and
 * undo and redo look the clips up again through them. The keys describe the model as it stood at
 * that step, so the commands have to run in stack order. Each redo asks passFirstRedo before it
 * touches the model. The two parent commands do no work of their own and just replay their
 * children.
 */
#include "timeline/model/GMTLClipCommands.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/GMTLCommandKeys.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

using namespace GMTLKeys;

namespace {

void resetSelection(QGMTimeLineWgt *timeline)
{
    if (!timeline || !timeline->trackView())
        return;
    timeline->trackView()->deselectAllBlocks();
    if (QTLTransitionEventFilter *filter = timeline->trackView()->transitionEventFilter())
        filter->refreshBridgesAtStepEnd();
}

} // namespace

GMTLResetSelectCommand::GMTLResetSelectCommand(QGMTimeLineWgt *timeline, QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent)
{
    setText(QStringLiteral("reset Media Select"));
}

void GMTLResetSelectCommand::undo() { resetSelection(timeLine()); }

void GMTLResetSelectCommand::redo()
{
    if (passFirstRedo())
        resetSelection(timeLine());
}

GMTLSetMediaCheckCommand::GMTLSetMediaCheckCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, bool checked,
                                                   QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_trackIndex(trackIndexOf(timeline, clip)),
      m_childIndex(childIndexOf(clip)), m_checked(checked)
{
}

void GMTLSetMediaCheckCommand::apply(int state)
{
    QMediaBlockChunk *clip = clipByChild(timeLine(), m_trackIndex, m_childIndex);
    // A found clip also proves that timeLine() is not null, because clipByChild returns null
    // without a timeline.
    if (clip && timeLine()->trackView())
        timeLine()->trackView()->setBlockCheckedInStep(clip, state);
}

// Undo assumes the clip had the opposite state: a command built with checked true sets 0 here and
// 2 in redo.
void GMTLSetMediaCheckCommand::undo() { apply(m_checked ? 0 : 2); }

void GMTLSetMediaCheckCommand::redo()
{
    if (passFirstRedo())
        apply(m_checked ? 2 : 0);
}

GMTLMediaCheckStateCommand::GMTLMediaCheckStateCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip,
                                                       bool oldChecked, bool checked, QUndoCommand *parent)
    : GMTLSetMediaCheckCommand(timeline, clip, checked, parent), m_oldChecked(oldChecked)
{
    setText(QStringLiteral("MediaCheckState Command"));
}

// A clip that was already checked (old true, new true) goes back to 2, where the base class would
// set 0; redo is inherited.
void GMTLMediaCheckStateCommand::undo() { apply(m_oldChecked ? 2 : 0); }

GMTLMediaMoveCommands::GMTLMediaMoveCommands(QGMTimeLineWgt *timeline, const QList<QMediaBlockChunk *> &clips,
                                             int operation, int id, QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_id(id), m_operation(operation)
{
    setText(QStringLiteral("operate Media MoveCommands :%1").arg(operation));
    setMergeKey(QStringLiteral("MediaType"));
    // Each clip must still carry its drag state: moveOffset() is read as the view row it came from
    // and moveStateInfo() as its earlier times, while the owner track and current times give the
    // state after.
    for (QMediaBlockChunk *clip : clips) {
        GMTLMediaMoveRecord record;
        record.checkState = clip->checkState();
        record.trackBefore = timeline->modelRowOfViewRow(clip->moveOffset());
        record.timesBefore = clip->moveStateInfo();
        record.trackAfter = trackIndexOf(timeline, clip);
        record.timesAfter = clip->currentTimeInfo();
        m_records.append(record);
    }
}

// QUndoStack offers a newly pushed command to the one below it when their ids match. The newer
// records replace these whole, before halves included, so undo returns to the earlier state that
// the latest step recorded.
bool GMTLMediaMoveCommands::mergeWith(const QUndoCommand *other)
{
    auto *move = dynamic_cast<const GMTLMediaMoveCommands *>(other);
    if (!move || move->m_id != m_id || move->mergeKey() != mergeKey())
        return false;
    m_records = move->m_records;
    return true;
}

// Takes the clips from one side of the records to the other. With after false, a record from track
// 1 to track 3 is looked up on 3 by timesAfter and put on 1 with timesBefore. False means a clip
// was not found; the records ahead of it stay applied.
bool GMTLMediaMoveCommands::applyRecords(bool after)
{
    QGMTimeLineWgt *timeline = timeLine();
    QTrackManager *manager = timeline->trackManager(false);
    for (const GMTLMediaMoveRecord &record : m_records) {
        const int fromIndex = after ? record.trackBefore : record.trackAfter;
        const int toIndex = after ? record.trackAfter : record.trackBefore;
        const QTLMediaTimeInfo &from = after ? record.timesBefore : record.timesAfter;
        const QTLMediaTimeInfo &to = after ? record.timesAfter : record.timesBefore;
        QTrackItemChunk *fromTrack = trackAt(timeline, fromIndex);
        QMediaBlockChunk *clip =
            fromTrack ? dynamic_cast<QMediaBlockChunk *>(fromTrack->chunkAtStartDuration(from.start, from.duration))
                      : nullptr;
        if (!clip)
            return false;
        if (fromIndex != toIndex) {
            if (QTrackItemChunk *toTrack = trackAt(timeline, toIndex)) {
                // The clip is used again after the removal, so removeBlockChunk must leave the
                // object alive here.
                manager->removeBlockChunk(fromTrack, clip, false);
                manager->addBlockChunk(toTrack, clip);
            }
        }
        clip->setCheckState(record.checkState);
        timeline->trackView()->restoreBlockTimesInStep(to, clip, m_operation);
    }
    return true;
}

void GMTLMediaMoveCommands::undo()
{
    resetSelection(timeLine());
    // A missing clip stops the replay there, children included.
    if (!applyRecords(false))
        return;
    timeLine()->trackView()->announceSelectionAtStepEnd();
    GMTLBaseUndoCommand::undo();
}

void GMTLMediaMoveCommands::redo()
{
    if (!passFirstRedo())
        return;
    // Undo handles the children after the clips, so redo takes them first to mirror that order.
    GMTLBaseUndoCommand::redo();
    resetSelection(timeLine());
    if (!applyRecords(true))
        return;
    timeLine()->trackView()->announceSelectionAtStepEnd();
}

GMTLMediaMoveRelaseCommands::GMTLMediaMoveRelaseCommands(QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent)
{
}

void GMTLMediaMoveRelaseCommands::undo() { GMTLBaseUndoCommand::undo(); }

void GMTLMediaMoveRelaseCommands::redo()
{
    // Children recorded under a parent already have their first redo marked done, so without this
    // test the push would apply them a second time.
    if (passFirstRedo())
        GMTLBaseUndoCommand::redo();
}

GMTLAddCombinedMediaCommands::GMTLAddCombinedMediaCommands(QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent)
{
}

void GMTLAddCombinedMediaCommands::undo() { GMTLBaseUndoCommand::undo(); }

void GMTLAddCombinedMediaCommands::redo()
{
    if (passFirstRedo())
        GMTLBaseUndoCommand::redo();
}

namespace {

GMTLGroupRefMap refsOf(QGMTimeLineWgt *timeline, const QMap<int, QList<QMediaBlockChunk *>> &groups)
{
    GMTLGroupRefMap refs;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QList<GMTLGroupBlockRef> &list = refs[it.key()];
        for (QMediaBlockChunk *clip : it.value()) {
            GMTLGroupBlockRef ref;
            ref.trackIndex = trackIndexOf(timeline, clip);
            ref.start = clip->getStartTime();
            list.append(ref);
        }
    }
    return refs;
}

} // namespace

// Both tables are keyed by where the clips are now, so a clip listed in before and after gets the
// same key in each.
QGMTLGroupChangeCommand::QGMTLGroupChangeCommand(QGMTimeLineWgt *timeline,
                                                 const QMap<int, QList<QMediaBlockChunk *>> &before,
                                                 const QMap<int, QList<QMediaBlockChunk *>> &after,
                                                 QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_before(refsOf(timeline, before)), m_after(refsOf(timeline, after))
{
    setText(QStringLiteral("operate Group Change Commands"));
}

void QGMTLGroupChangeCommand::apply(const GMTLGroupRefMap &refs)
{
    QGMTimeLineWgt *timeline = timeLine();
    if (!timeline || !timeline->blockGroupManager())
        return;
    QMap<int, QList<QMediaBlockChunk *>> groups;
    for (auto it = refs.begin(); it != refs.end(); ++it) {
        QList<QMediaBlockChunk *> clips;
        // Clips that are no longer found are left out, and so is a group with none left: a group
        // of two with one clip missing comes back with one.
        for (const GMTLGroupBlockRef &ref : it.value()) {
            if (QMediaBlockChunk *clip = clipByStart(timeline, ref.trackIndex, ref.start))
                clips.append(clip);
        }
        if (!clips.isEmpty())
            groups.insert(it.key(), clips);
    }
    timeline->blockGroupManager()->setGroups(groups);
}

void QGMTLGroupChangeCommand::undo() { apply(m_before); }

void QGMTLGroupChangeCommand::redo()
{
    if (passFirstRedo())
        apply(m_after);
}
