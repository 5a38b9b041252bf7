/*
 * Implements undo and redo for transitions between clips: checking a bridge, adding or removing a
 * whole bridge or one of its halves, and changing a half's duration. A bridge joins a left half,
 * at the end of one clip, with a right half, at the start of the next. Commands keep no pointers
 * to live halves or bridges; they store track, clip key and side, plus a private bridge copy where
 * something must be rebuilt. Each run finds the clip, then its half, then the bridge through the
 * half, and lets the transition event filter apply the change. Add and remove are the same two
 * helpers called in opposite directions.
 */
#include "timeline/model/GMTLTransitionCommands.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/GMTLCommandKeys.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

using namespace GMTLKeys;

namespace {

QTLTransitionEventFilter *filterOf(QGMTimeLineWgt *timeline)
{
    return timeline && timeline->trackView() ? timeline->trackView()->transitionEventFilter() : nullptr;
}

QTLTransitionManager *managerOf(QGMTimeLineWgt *timeline)
{
    return timeline && timeline->trackView() ? timeline->trackView()->transitionManager() : nullptr;
}

// The half on a side of a clip: a right half (side 1) lies at the clip's start.
QTransitionBlockChunk *halfOf(QMediaBlockChunk *clip, char side)
{
    // The flag asks for the half at the clip's start. On a bridge, transitionChunk(true) means the
    // left half instead, so the two calls must not be mixed up: side 1 is true here but false on a
    // bridge.
    return clip ? clip->transitionController()->transitionChunk(side == 1) : nullptr;
}

// The timeline and its track view must exist here; only the filter may be missing.
void deselectAndRefresh(QGMTimeLineWgt *timeline)
{
    timeline->trackView()->deselectAllBlocks();
    if (QTLTransitionEventFilter *filter = filterOf(timeline))
        filter->refreshBridgesAtStepEnd();
}

// Snapshot of one half, owned by the caller. Null means there is no half on that side or it has no
// clip, and the commands use that null as their test for a one-sided bridge.
QTLTransitionSideInfo *sideInfoOf(QTransitionBlockChunk *half)
{
    if (!half || !half->mediaChunk())
        return nullptr;
    auto *info = new QTLTransitionSideInfo;
    info->side = half->isRightSide() ? 1 : 0;
    info->clipStart = half->mediaChunk()->getStartTime();
    info->duration = half->duration();
    info->offset = half->offset();
    return info;
}

// The private copy of a bridge. It owns a pair of halves so that the copy
// also keeps the transition itself (preset, name, settings), which a rebuilt
// half takes back; a bare bridge copy would rebuild halves without them.
class GMTLBridgeCopy : public QTransitionBridgeChunk
{
public:
    GMTLBridgeCopy()
    {
        // The sides have to be in place before copyBridgeFrom() runs on this object, so that there
        // are halves to copy into.
        m_left.setRightSide(false);
        setTransitionChunk(&m_left, true);
        setTransitionChunk(&m_right, false);
    }

private:
    QTransitionBlockChunk m_left;
    QTransitionBlockChunk m_right;
};

// Gives a rebuilt half the transition kept in the copy; its side and times stay.
void restoreTransition(QTransitionBlockChunk *half, const QTransitionBridgeChunk *copy)
{
    // The negation turns the half's side into the bridge's flag: a right half asks for
    // transitionChunk(false), which is the right one.
    QTransitionBlockChunk *kept = copy ? copy->transitionChunk(!half->isRightSide()) : nullptr;
    // A kept half without a duration was never filled, as happens when the copied bridge had a
    // half on one side only.
    if (!kept || kept->duration() <= 0) {
        // No half to take it from: the half still plays the bridge's transition, which the play manager makes
        // from the description the half carries.
        if (copy && !half->variantData().isValid())
            half->setVariantData(copy->variantData());
        return;
    }
    // Copying the transition also brings over the kept half's side and times, so the rebuilt
    // half's own values are saved first and written back afterwards.
    const bool right = half->isRightSide();
    const qint64 duration = half->duration();
    const qint64 offset = half->offset();
    half->copyTransitionFrom(kept);
    half->setRightSide(right);
    half->setBridgeDuration(duration);
    half->setOffset(offset);
}

// A bridge copy on no track carrying the bridge's settings as variant data.
QTransitionBridgeChunk *bridgeCopyOf(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge)
{
    // The caller owns the result; the commands delete it in their destructors.
    auto *copy = new GMTLBridgeCopy;
    copy->copyBridgeFrom(bridge, true);
    copy->setCheckState(bridge->checkState());
    // Starts from the bridge's own data, so the copy still carries that when there is no manager
    // to ask for more.
    QVariant data = bridge->variantData();
    if (QTLTransitionManager *manager = managerOf(timeline))
        emit manager->emitTransitionBridgeCopyData(bridge, data);
    copy->setVariantData(data);
    return copy;
}

} // namespace

// Bridge check

GMTLSetTransBridgeCheckCommand::GMTLSetTransBridgeCheckCommand(QGMTimeLineWgt *timeline,
                                                               QTransitionBridgeChunk *bridge, bool checked,
                                                               QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_checked(checked)
{
    setText(QStringLiteral("Set TransBridge Check"));
    if (!bridge)
        return;
    // Either half leads to the bridge, so the left one is taken when there is one and the right
    // one otherwise. Without a half on a clip the side becomes -1, which makes findBridge() give
    // up.
    QTransitionBlockChunk *half = bridge->transitionChunk(true);
    m_side = 0;
    if (!half) {
        half = bridge->transitionChunk(false);
        m_side = 1;
    }
    if (!half || !half->mediaChunk()) {
        m_side = -1;
        return;
    }
    m_trackIndex = trackIndexOf(timeline, half->mediaChunk());
    m_clipStart = half->mediaChunk()->getStartTime();
}

QTransitionBridgeChunk *GMTLSetTransBridgeCheckCommand::findBridge() const
{
    if (m_side < 0)
        return nullptr;
    QTransitionBlockChunk *half = halfOf(clipByStart(timeLine(), m_trackIndex, m_clipStart), m_side);
    return half ? half->bridgeChunk() : nullptr;
}

void GMTLSetTransBridgeCheckCommand::undo()
{
    QTransitionBridgeChunk *bridge = findBridge();
    // The opposite of the stored state: a command that checked the bridge (2) goes back to 0, and
    // one that unchecked it goes back to 2.
    if (bridge && filterOf(timeLine()))
        filterOf(timeLine())->onBridgeAdded(bridge, m_checked ? 0 : 2);
}

void GMTLSetTransBridgeCheckCommand::redo()
{
    if (!passFirstRedo())
        return;
    QTransitionBridgeChunk *bridge = findBridge();
    if (!bridge || !filterOf(timeLine()))
        return;
    // Other selections are cleared before the bridge gets its state; afterwards the clearing could
    // undo what was just set.
    deselectAndRefresh(timeLine());
    filterOf(timeLine())->onBridgeAdded(bridge, m_checked ? 2 : 0);
}

// Whole bridges

GMTLAddTransBridgeCommand::GMTLAddTransBridgeCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge,
                                                     QUndoCommand *parent)
    : GMTLAddTransBridgeCommand(timeline, bridge, false, parent)
{
    setText(QStringLiteral("Add Transition bridge"));
}

// Shared by adding and removing, since both need the same snapshot of a bridge that exists at this
// moment. The track index comes from the left half's clip, or from the right one's if the left has
// none.
GMTLAddTransBridgeCommand::GMTLAddTransBridgeCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge,
                                                     bool anchors, QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent)
{
    if (!bridge)
        return;
    m_copy = bridgeCopyOf(timeline, bridge);
    QTransitionBlockChunk *left = bridge->transitionChunk(true);
    QTransitionBlockChunk *right = bridge->transitionChunk(false);
    QTransitionBlockChunk *first = left && left->mediaChunk() ? left : right;
    if (first && first->mediaChunk())
        m_trackIndex = trackIndexOf(timeline, first->mediaChunk());
    m_left = sideInfoOf(left);
    m_right = sideInfoOf(right);
    if (!anchors)
        return;
    // A half whose clip was dragged away from the anchor clip goes back next to it.
    for (QTransitionBlockChunk *half : {left, right}) {
        if (!half || !half->mediaChunk() || !half->anchorChunk() || half->anchorChunk() == half->mediaChunk())
            continue;
        QTLMediaChunk *anchor = half->anchorChunk();
        // Taken off the live half once read, so the anchor is used for one command only.
        half->setAnchorChunk(nullptr);
        // The stored start is where the clip will lie when the bridge is rebuilt, not where it
        // lies now. With an anchor at 5000 lasting 1000 and a dragged clip lasting 2000, a left
        // half gets 5000 - 2000 = 3000, so its clip ends where the anchor begins; a right half
        // gets 5000 + 1000 = 6000.
        if (half == left && m_left)
            m_left->clipStart = anchor->getStartTime() - half->mediaChunk()->duration();
        else if (half == right && m_right)
            m_right->clipStart = anchor->getStartTime() + anchor->duration();
    }
}

GMTLAddTransBridgeCommand::~GMTLAddTransBridgeCommand()
{
    delete m_copy;
    delete m_left;
    delete m_right;
}

// One half is enough to reach the whole bridge, so only the left side's info is used when there is
// one. If the clip, half or bridge is not found, nothing is changed.
void GMTLAddTransBridgeCommand::removeAgain()
{
    const QTLTransitionSideInfo *info = m_left ? m_left : m_right;
    if (!info)
        return;
    QTransitionBlockChunk *half = halfOf(clipByStart(timeLine(), m_trackIndex, info->clipStart), info->side);
    QTLTransitionEventFilter *filter = filterOf(timeLine());
    if (!half || !half->bridgeChunk() || !filter)
        return;
    QGMTLRecordingOff off(timeLine()->undoManager());
    filter->onBridgeRemoved(half->bridgeChunk(), true);
}

void GMTLAddTransBridgeCommand::rebuild()
{
    QTLTransitionManager *manager = managerOf(timeLine());
    QTLTransitionEventFilter *filter = filterOf(timeLine());
    // Everything is checked before createBridge(), so a missing copy, track or filter does not
    // leave an empty bridge behind.
    if (!m_copy || (!m_left && !m_right) || !trackAt(timeLine(), m_trackIndex) || !manager || !filter)
        return;
    QTransitionBridgeChunk *bridge = manager->createBridge();
    for (const QTLTransitionSideInfo *info : {m_left, m_right}) {
        if (!info)
            continue;
        // Each half looks up its own clip: the two lie on the same track but start at different
        // times.
        QMediaBlockChunk *clip = clipByStart(timeLine(), m_trackIndex, info->clipStart);
        QTransitionBlockChunk *half = manager->createTransition(clip, info->duration, info->offset, info->side == 1);
        if (half) {
            restoreTransition(half, m_copy);
            manager->attachTransitionToBridge(bridge, half);
        }
    }
    // The settings are copied once the halves are attached and before the filter hears of the
    // change, so it sees the finished bridge.
    bridge->copyBridgeFrom(m_copy, false);
    QGMTLRecordingOff off(timeLine()->undoManager());
    filter->onBridgeChanged(bridge, false);
    // Only a bridge that was checked clears the other selections; an unchecked one leaves them
    // alone.
    if (m_copy->checkState() == 2)
        deselectAndRefresh(timeLine());
    filter->onBridgeAdded(bridge, m_copy->checkState());
}

void GMTLAddTransBridgeCommand::undo() { removeAgain(); }

void GMTLAddTransBridgeCommand::redo()
{
    if (passFirstRedo())
        rebuild();
}

GMTLRemoveTransitionCommand::GMTLRemoveTransitionCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge,
                                                         bool anchors, QUndoCommand *parent)
    : GMTLAddTransBridgeCommand(timeline, bridge, anchors, parent)
{
    setText(QStringLiteral("remove Transition bridge"));
}

// Mirror image of adding: undo rebuilds the bridge from the snapshot, redo takes it away.
void GMTLRemoveTransitionCommand::undo() { rebuild(); }

void GMTLRemoveTransitionCommand::redo()
{
    if (passFirstRedo())
        removeAgain();
}

// Trims

GMTLTrimTransitionCommand::GMTLTrimTransitionCommand(QGMTimeLineWgt *timeline, QTransitionBlockChunk *half,
                                                     qint64 newDuration, QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_newDuration(newDuration)
{
    setText(QStringLiteral("Trim Transition Command"));
    if (!half || !half->mediaChunk())
        return;
    m_trackIndex = trackIndexOf(timeline, half->mediaChunk());
    // The clip is found by its child index on the track, not by its start time, so the order of
    // the track's children must be the same again when the command runs.
    m_childIndex = childIndexOf(half->mediaChunk());
    m_side = half->isRightSide() ? 1 : 0;
    m_bridgeCheckState = half->bridgeChunk() ? half->bridgeChunk()->checkState() : 0;
    // Read from the half now, so for a plain trim the command must be created before the duration
    // changes.
    m_oldDuration = half->duration();
}

void GMTLTrimTransitionCommand::apply(qint64 duration, bool restoreCheck)
{
    QTransitionBlockChunk *half = halfOf(clipByChild(timeLine(), m_trackIndex, m_childIndex), m_side);
    QTLTransitionEventFilter *filter = filterOf(timeLine());
    if (!half || !half->bridgeChunk() || !filter)
        return;
    QTransitionBridgeChunk *bridge = half->bridgeChunk();
    // Set before the duration, so the update already runs with the right state. A mouse trim
    // always leaves the bridge checked; otherwise the state from construction returns.
    bridge->setCheckState(m_mouse ? 2 : m_bridgeCheckState);
    QGMTLRecordingOff off(timeLine()->undoManager());
    filter->setBridgeDurationAndUpdate(half, duration);
    if (restoreCheck)
        filter->onBridgeAdded(bridge, 2);
}

void GMTLTrimTransitionCommand::undo() { apply(m_oldDuration, true); }

void GMTLTrimTransitionCommand::redo()
{
    if (passFirstRedo())
        apply(m_newDuration, false);
}

GMTLMoveTransitionCommand::GMTLMoveTransitionCommand(QGMTimeLineWgt *timeline, QTransitionBlockChunk *half,
                                                     qint64 oldDuration, qint64 newDuration, int id,
                                                     QUndoCommand *parent)
    : GMTLTrimTransitionCommand(timeline, half, newDuration, parent), m_id(id),
      m_moveName(QStringLiteral("mouse Trim Trans"))
{
    setText(QStringLiteral("Move Transition Command"));
    setMergeKey(QStringLiteral("TransitionMove"));
    m_mouse = true;
    // Replaces the duration the base constructor read from the half, which may already have its
    // new length during a drag. Undo then returns to the value given by the caller.
    m_oldDuration = oldDuration;
}

// Folds the steps of one drag into one command. Only the new duration is taken over and the old
// one stays: 1000 to 1200 followed by 1200 to 1500 becomes 1000 to 1500. Id, merge key and move
// name must all match, so separate drags with different ids stay separate steps.
bool GMTLMoveTransitionCommand::mergeWith(const QUndoCommand *other)
{
    auto *move = dynamic_cast<const GMTLMoveTransitionCommand *>(other);
    if (!m_mouse || !move || move->m_id != m_id || move->mergeKey() != mergeKey() || move->m_moveName != m_moveName)
        return false;
    m_newDuration = move->m_newDuration;
    return true;
}

void GMTLMoveTransitionCommand::undo()
{
    deselectAndRefresh(timeLine());
    // Calls the common base directly, because the trim command's undo() would apply the duration a
    // first time.
    GMTLBaseUndoCommand::undo();
    apply(m_oldDuration, true);
}

void GMTLMoveTransitionCommand::redo()
{
    if (!passFirstRedo())
        return;
    GMTLBaseUndoCommand::redo();
    deselectAndRefresh(timeLine());
    apply(m_newDuration, false);
}

// Halves

GMTLBridgeAddTransCommand::GMTLBridgeAddTransCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge,
                                                     QTransitionBlockChunk *half, bool select, QUndoCommand *parent)
    : GMTLBaseMediaCommand(timeline, parent), m_select(select)
{
    // Without a half, m_first is left unset, and both helpers test it before doing anything.
    if (!half)
        return;
    m_first = sideInfoOf(half);
    // The remove command passes no bridge, so it is taken from the half.
    if (!bridge)
        bridge = half->bridgeChunk();
    if (bridge) {
        // Fetches the partner: a right half passes true and gets the left half, a left half passes
        // false and gets the right one. If m_second stays null, the half is alone in its bridge.
        m_second = sideInfoOf(bridge->transitionChunk(half->isRightSide()));
        m_copy = bridgeCopyOf(timeline, bridge);
    }
    if (half->mediaChunk())
        m_trackIndex = trackIndexOf(timeline, half->mediaChunk());
}

GMTLBridgeAddTransCommand::~GMTLBridgeAddTransCommand()
{
    delete m_copy;
    delete m_first;
    delete m_second;
}

// Rebuilds the half on its clip, then joins the partner's bridge if the partner is still there.
// Otherwise a new bridge is made and takes its settings from the copy.
void GMTLBridgeAddTransCommand::putHalfIn()
{
    QTLTransitionManager *manager = managerOf(timeLine());
    QTLTransitionEventFilter *filter = filterOf(timeLine());
    if (!m_first || !manager || !filter)
        return;
    QMediaBlockChunk *clip = clipByStart(timeLine(), m_trackIndex, m_first->clipStart);
    QTransitionBlockChunk *half = manager->createTransition(clip, m_first->duration, m_first->offset, m_first->side == 1);
    if (!half)
        return;
    restoreTransition(half, m_copy);
    QTransitionBridgeChunk *bridge = nullptr;
    if (m_second) {
        QMediaBlockChunk *other = clipByStart(timeLine(), m_trackIndex, m_second->clipStart);
        if (other && other->transitionController()->isSupported()) {
            if (QTransitionBlockChunk *partner = halfOf(other, m_second->side))
                bridge = partner->bridgeChunk();
        }
    }
    QGMTLRecordingOff off(timeLine()->undoManager());
    if (!bridge) {
        bridge = manager->createBridge();
        // A new bridge is filled and announced before the common path below, which handles new and
        // existing bridges alike.
        manager->attachTransitionToBridge(bridge, half);
        if (m_copy)
            bridge->copyBridgeFrom(m_copy, false);
        filter->onBridgeChanged(bridge, false);
    }
    filter->addTransitionAndUpdate(bridge, half);
    if (m_select)
        deselectAndRefresh(timeLine());
    // Written after the deselecting, so that the selection change does not have the last word on
    // this bridge's state.
    bridge->setCheckState(m_select ? 2 : 0);
}

// Removes the recorded half. With a partner recorded only the half goes and the bridge can live
// on; without one the whole bridge goes. Undoing an addition also restores the partner's duration,
// while redoing a removal does not.
void GMTLBridgeAddTransCommand::takeHalfOut(bool restorePartner)
{
    QTLTransitionEventFilter *filter = filterOf(timeLine());
    if (!m_first || !filter)
        return;
    QMediaBlockChunk *clip = clipByStart(timeLine(), m_trackIndex, m_first->clipStart);
    if (!clip || !clip->transitionController()->isSupported())
        return;
    QTransitionBlockChunk *half = halfOf(clip, m_first->side);
    if (!half)
        return;
    QTransitionBridgeChunk *bridge = half->bridgeChunk();
    QGMTLRecordingOff off(timeLine()->undoManager());
    if (m_second) {
        // Has to be decided before the removal, while the bridge can still be asked for its
        // partner; afterwards the pointer could refer to a deleted bridge.
        if (bridge && !bridge->transitionChunk(half->isRightSide()))
            bridge = nullptr; // deleted with its last half
        filter->removeTransitionAndUpdate(half, true);
        if (restorePartner && bridge) {
            // Uses the recorded side rather than the half, which has just been removed. Side 0
            // asks for the left half.
            if (QTransitionBlockChunk *partner = bridge->transitionChunk(m_second->side == 0))
                filter->setBridgeDurationAndUpdate(partner, m_second->duration);
        }
    } else {
        if (bridge)
            filter->onBridgeRemoved(bridge, true);
        bridge = nullptr; // gone with its only half
    }
    if (m_select)
        deselectAndRefresh(timeLine());
    // Null here means that the bridge went with the half, so there is no state to set.
    if (bridge)
        bridge->setCheckState(m_select ? 2 : 0);
    if (restorePartner)
        timeLine()->trackView()->update();
}

void GMTLBridgeAddTransCommand::undo() { takeHalfOut(true); }

void GMTLBridgeAddTransCommand::redo()
{
    if (passFirstRedo())
        putHalfIn();
}

GMTLBridgeRemoveTransCommand::GMTLBridgeRemoveTransCommand(QGMTimeLineWgt *timeline, QTransitionBlockChunk *half,
                                                           bool select, QUndoCommand *parent)
    : GMTLBridgeAddTransCommand(timeline, nullptr, half, select, parent)
{
}

// The add command's helpers with the roles exchanged: undo puts the half back, redo takes it out
// again.
void GMTLBridgeRemoveTransCommand::undo() { putHalfIn(); }

void GMTLBridgeRemoveTransCommand::redo()
{
    if (passFirstRedo())
        takeHalfOut(false);
}
