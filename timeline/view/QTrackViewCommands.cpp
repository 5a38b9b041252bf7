// Block commands of the track view: selection, clipboard and paste, trims to
// the play head, duration changes, ripple delete, insertion at the play head
// and splitting. Each user command runs in one named undo group.

#include "timeline/view/QTrackView.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/edit/QTLMediaBlockEvent.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/GMTLTrackCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTrackModel.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"

#include <QScrollBar>
#include <QtDebug>
#include <algorithm>

namespace {

using timeline::endOf;

// Ranges are half open, so clips that only touch do not collide: a clip over 0..100 against s =
// 100, e = 200 compares max 100 with min 100 and is passed over. A range with s equal to e
// overlaps nothing.
bool overlapsAny(const QTrackItemChunk *track, qint64 s, qint64 e)
{
    for (QTreeNode *node : track->children()) {
        auto *item = static_cast<QBaseTrackChunk *>(node);
        if (std::max(s, item->startTime()) < std::min(e, endOf(item)))
            return true;
    }
    return false;
}

} // namespace

// ---- shared rules ----

bool QTrackView::isMouseEditing() const
{
    // Mouse mode 1 alone is not enough: the clip editor must exist and be in the middle of an
    // operation. Commands that would change the clips under a running drag return early on this.
    return m_mouseOperation == 1 && m_blockEvent && m_blockEvent->isMouseOperating();
}

// True while the undo manager has a parent command open. Select all, the pastes and the insertion
// at the play head refuse to start then, so they do not mix into a command that is still being
// built.
bool QTrackView::holdsCurrentCommand() const { return m_undoManager && m_undoManager->parentCommand(); }

bool QTrackView::isTrackUsable(const QTrackItemChunk *track) const
{
    // Rules for a track that may receive clips: reverse and locked tracks are refused in every
    // edit mode, while a hidden one is accepted in mode 1. Null is refused too, so callers can
    // pass a failed lookup straight in.
    return track && !track->isReverseTrack() && (track->isVisibleKey() || m_trackEditMode == 1)
        && !track->isLockedKey();
}

int QTrackView::sourceRowCount() const { return m_trackManager ? m_trackManager->trackCount() : 0; }

QTrackItemChunk *QTrackView::trackOfSourceRow(int row) const
{
    // Any row outside the model, including -1 from a failed search, gives null. The paste and
    // insert code relies on this and reads null as "append a new track".
    return m_trackManager && row >= 0 && row < m_trackManager->trackCount() ? m_trackManager->trackAt(row) : nullptr;
}

int QTrackView::toSourceRow(int viewRow) const
{
    // Without a model the row passes through unchanged; with one, a row it does not have becomes
    // -1. The row searches clamp that -1 to 0 and so begin at the top track.
    if (!model())
        return viewRow;
    const QModelIndex index = model()->index(viewRow, 0);
    if (m_sortModel && index.isValid())
        return m_sortModel->mapToSource(index).row();
    return index.isValid() ? viewRow : -1;
}

int QTrackView::toViewRow(int sourceRow) const
{
    // If either model is missing, source and view rows are taken as the same. A source row the
    // proxy does not show gives -1, so test the result before scrolling to it.
    if (!m_sortModel || !m_sourceModel)
        return sourceRow;
    const QModelIndex index = m_sortModel->mapFromSource(m_sourceModel->index(sourceRow, 0));
    return index.isValid() ? index.row() : -1;
}

void QTrackView::clearAttachedSelections()
{
    if (m_headTailFilter)
        m_headTailFilter->clearHeadTailSelection();
    if (m_transitionFilter)
        m_transitionFilter->checkAllBridges();
    if (m_keyframeFilter)
        m_keyframeFilter->clearKeyframeSelection(true);
}

// ---- selection ----

void QTrackView::selectAllBlocks()
{
    // A drag in progress or an open undo command blocks this, because both depend on the selection
    // staying as it is.
    if (!m_trackManager || isMouseEditing() || holdsCurrentCommand())
        return;
    if (QTLTransitionManager *transitions = transitionManager())
        transitions->bridgeNode()->setAllChildrenChecked(false);
    if (m_headTailFilter)
        m_headTailFilter->clearHeadTailSelection();
    const int before = m_trackManager->checkedCount();
    for (QTreeNode *node : m_trackManager->root()->children()) {
        auto *track = static_cast<QTrackItemChunk *>(node);
        if (isTrackEditable(track))
            track->setAllChildrenChecked(true);
    }
    // The loop above only adds checks, so an equal count means that nothing changed and listeners
    // need not be told.
    if (m_trackManager->checkedCount() != before)
        m_trackManager->emitBlockSelectChangeSignal();
    viewport()->update();
}

void QTrackView::deselectAllBlocks()
{
    if (!m_trackManager || isMouseEditing())
        return;
    if (m_headTailFilter)
        m_headTailFilter->clearHeadTailSelection();
    if (m_keyframeFilter)
        m_keyframeFilter->clearKeyframeSelection(true);
    const int before = m_trackManager->checkedCount();
    for (QTreeNode *node : m_trackManager->root()->children()) {
        auto *track = static_cast<QTrackItemChunk *>(node);
        // Locked and hidden tracks keep their selection.
        if (track->checkedCount() > 0 && isTrackEditable(track))
            track->setAllChildrenChecked(false);
    }
    if (m_trackManager->checkedCount() != before)
        m_trackManager->emitBlockSelectChangeSignal();
    viewport()->update();
}

void QTrackView::selectTrackBlocks(int row)
{
    // The row counts rows of the view, not of the track model. An unknown row selects nothing and
    // only repaints.
    QTrackItemChunk *track = trackOfRow(row);
    if (track && m_trackManager) {
        if (QTLTransitionManager *transitions = transitionManager())
            transitions->bridgeNode()->setAllChildrenChecked(false);
        uncheckAllBlocks();
        clearAttachedSelections();
        const int before = track->checkedCount();
        if (isTrackEditable(track))
            track->setAllChildrenChecked(true);
        if (track->checkedCount() != before)
            m_trackManager->emitBlockSelectChangeSignal();
    }
    viewport()->update();
}

void QTrackView::setBlockSelected(QMediaBlockChunk *block, bool select)
{
    if (!block || !m_trackManager)
        return;
    // Clips and transition bridges are not selected together, so selecting a clip clears the
    // bridges first. Deselecting a clip also drops the selection of its keyframes, which would
    // otherwise outlive it.
    if (select) {
        if (QTLTransitionManager *transitions = transitionManager())
            transitions->bridgeNode()->setAllChildrenChecked(false);
    } else if (m_keyframeFilter) {
        m_keyframeFilter->setMediaKeyframeUnSelect(block);
    }
    const int before = m_trackManager->checkedCount();
    block->setCheckState(select ? 2 : 0);
    if (m_trackManager->checkedCount() != before)
        m_trackManager->emitBlockSelectChangeSignal();
    viewport()->update();
}

void QTrackView::collectSelectedBlocks(QList<QMediaBlockChunk *> &out) const
{
    if (m_trackManager) {
        m_trackManager->selectedBlocks(out);
        return;
    }
    // Without a track manager the view's own rows are walked, so clips come in displayed order and
    // rows the proxy leaves out are not visited. Only check state 2 counts as selected. Results
    // are appended; the list is not cleared first.
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (QTrackItemChunk *track = trackOfRow(row)) {
            for (QTreeNode *node : track->children()) {
                auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
                if (clip && clip->checkState() == 2)
                    out.append(clip);
            }
        }
    }
}

bool QTrackView::selectionDiffersFrom(const QList<QMediaBlockChunk *> &list) const
{
    if (!m_trackManager)
        return !list.isEmpty();
    // Equal sizes make a one-way test enough: once the counts match, any difference must show up
    // as a selected clip that is missing from the list. With a list of A, B and a selection of A,
    // C, both count 2 and C is the one found unknown.
    if (list.size() != m_trackManager->checkedCount())
        return true;
    const QSet<QMediaBlockChunk *> known(list.begin(), list.end());
    for (QTreeNode *node : m_trackManager->root()->children()) {
        // Tracks without a checked child are skipped, which keeps this cheap on long timelines
        // with a small selection.
        if (node->checkedCount() == 0)
            continue;
        for (QTreeNode *child : node->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(child);
            if (clip && clip->checkState() == 2 && !known.contains(clip))
                return true;
        }
    }
    return false;
}

// ---- clipboard ----

void QTrackView::copySelectedBlocks()
{
    if (isMouseEditing())
        return;
    // The signal goes out only when the manager reports a copy, so a copy with nothing taken does
    // not announce a clipboard change.
    if (m_trackManager && m_trackManager->copySelectedBlocks())
        emit emitCopyBlockChange();
}

bool QTrackView::isClipboardEmpty() const { return !m_trackManager || m_trackManager->clipboardList().isEmpty(); }

int QTrackView::findPasteRow(qint64 t, int startRow) const
{
    // Looks for the first row at or below startRow where the whole clipboard fits with its row
    // spacing and time distances kept. One colliding copy rejects the row for all of them; -1
    // means no existing row works, and pasteBlocks then appends tracks.
    if (!m_trackManager)
        return -1;
    const QList<QMediaBlockChunk *> &copies = m_trackManager->clipboardList();
    // One shift for every copy keeps their distances. With a clipboard start of 2000 and t = 5000
    // the offset is 3000, so a copy that began at 2600 lands at 5600.
    const qint64 offset = t - m_trackManager->clipboardStart();
    const int topRow = m_trackManager->clipboardTrackRow();
    const int rows = sourceRowCount();
    // With an owner chunk set, a target track must have no children at all; free room at the
    // pasted time is not enough.
    const bool combined = m_trackManager->ownerChunk() != nullptr;
    for (int r = std::max(startRow, 0); r < rows; ++r) {
        bool fits = true;
        for (QMediaBlockChunk *copy : copies) {
            // Row arithmetic relative to the topmost copied row: copies from rows 2 and 4 have
            // topRow 2, so trying r = 1 puts them on rows 1 and 3.
            const int target = copy->selectionTrackIndex() - topRow + r;
            if (target >= rows)
                continue; // it will get a new track
            QTrackItemChunk *track = trackOfSourceRow(target);
            const qint64 s = copy->startTime() + offset;
            if (!isTrackUsable(track) || (combined && track->childCount() > 0)
                || overlapsAny(track, s, s + copy->duration())) {
                fits = false;
                break;
            }
        }
        if (fits)
            return r;
    }
    return -1;
}

void QTrackView::pasteBlocks(qint64 t, int viewRow)
{
    // The empty clipboard must be ruled out here, since copies.first() is read below without
    // another test.
    if (!m_trackManager || !m_timeline || isClipboardEmpty())
        return;
    const QList<QMediaBlockChunk *> &copies = m_trackManager->clipboardList();
    const int row = toSourceRow(viewRow);
    const qint64 fixed = fixedDuration();
    // On a timeline of fixed length, a time that leaves no more than the first copy's minimum
    // length before the end is replaced by 0. With a fixed length of 10000 and a minimum of 500, t
    // = 9500 already goes to the start, while 9499 stays.
    if (fixed != 0 && t + copies.first()->minLength() >= fixed)
        t = 0;
    int base = findPasteRow(t, row);
    m_trackManager->root()->setAllChildrenChecked(false);
    clearAttachedSelections();
    const qint64 offset = t - m_trackManager->clipboardStart();
    const int topRow = m_trackManager->clipboardTrackRow();
    // Asked once for the whole paste. The clips are placed whether or not undo records; only the
    // commands depend on this.
    const bool records = m_undoManager && m_undoManager->canRecord();
    qint64 latestEnd = 0;
    QList<QMediaBlockChunk *> grouped;
    // Pasted blocks holding transition records, with the copy each came from.
    QList<QPair<QMediaBlockChunk *, QMediaBlockChunk *>> withTransitions;
    // Copies that came from one row land on one new track.
    QHash<int, QTrackItemChunk *> newTracks;
    for (QMediaBlockChunk *copy : copies) {
        const qint64 start = copy->startTime() + offset;
        latestEnd = std::max(latestEnd, start + copy->duration());
        QMediaBlockChunk *block = m_timeline->createMediaBlock(copy->duration(), copy->mediaType());
        m_trackManager->copyBlockChunk(block, copy);
        block->setBool(MEDIA_IS_IN_KEY, true);
        block->setStartTime(start);
        keepTransitionRecords(block, copy);
        // The start time has to be set before this, because the fit against the fixed length
        // concerns where the block lies. A refused block is in no track and in no command yet, so
        // deleting it directly leaves nothing pointing at it.
        if (!fitToFixedLength(block)) {
            delete block;
            continue;
        }
        // Same arithmetic as in findPasteRow. Both -1 and a row past the last track end up as a
        // null track, which leads to the new-track branch.
        const int target = base < 0 ? -1 : copy->selectionTrackIndex() + base - topRow;
        QTrackItemChunk *track = target >= 0 ? trackOfSourceRow(target) : nullptr;
        if (!track) {
            // Taken before the track is appended, so base becomes the row of the first new track.
            // Later copies compute their target from it, and the scroll at the end uses it to
            // bring the pasted clips into view.
            if (base < 0)
                base = sourceRowCount();
            track = newTracks.value(copy->selectionTrackIndex());
            if (!track) {
                track = m_timeline->appendTrack();
                newTracks.insert(copy->selectionTrackIndex(), track);
            }
        }
        if (!track) {
            delete block;
            continue;
        }
        // A track marked empty loses the mark as soon as it receives a clip. The change goes into
        // the undo record ahead of the clip's own command; ensureEmptyTrack runs once after the
        // loop.
        if (track->isEmptyTrack()) {
            if (records)
                recordUndoCommand<GMTLSetTrackEmptyCommand>(m_undoManager, m_timeline, track, false);
            track->setEmptyTrack(false);
        }
        m_trackManager->addBlockChunk(track, block);
        // Motions are copied only after the block is in its track, and before the add command is
        // recorded, so the command is given a block that already carries them.
        if (QTLMotionManager *motions = motionManager())
            motions->copyMotionsWithData(block, copy);
        block->setCheckState(2);
        if (block->groupIndex() != -1)
            grouped.append(block);
        // Only collected here: a transition across a cut needs the clips on both sides, and the
        // neighbour may be a later copy in this loop.
        if (block->transitionController()->copyInfoCount() > 0)
            withTransitions.append(qMakePair(block, copy));
        if (records)
            recordUndoCommand<GMTLAddMediaCommand>(m_undoManager, m_timeline, block);
    }
    // A group index of -1 means ungrouped. The others are handed over together so that
    // regroupPasted sees every pasted member at once.
    if (!grouped.isEmpty() && m_timeline->blockGroupManager())
        m_timeline->blockGroupManager()->regroupPasted(grouped);
    rebuildPastedTransitions(withTransitions);
    if (m_trackManager->comparePlayDuration(latestEnd) != -1)
        m_trackManager->setPlayDuration(latestEnd);
    updateHorizontalRange();
    m_timeline->ensureEmptyTrack();
    viewport()->update();
    if (base >= 0) {
        // base is a source row, while scrolling works on view rows.
        const int shown = toViewRow(base);
        if (shown >= 0)
            ensureRowVisible(shown);
    }
    m_trackManager->emitBlockSelectChangeSignal();
}

void QTrackView::keepTransitionRecords(QMediaBlockChunk *block, QMediaBlockChunk *copy)
{
    // Leaves at most two records on the block, one per transition half, holding side, length and
    // offset. If either clip lacks a controller or does not support transitions, nothing is kept
    // and the block is pasted without them.
    QTLTransitionController *from = copy->transitionController();
    QTLTransitionController *to = block->transitionController();
    if (!from || !to || !from->isSupported() || !to->isSupported())
        return;
    for (bool atStart : {true, false}) {
        if (QTransitionBlockChunk *half = from->transitionChunk(atStart)) {
            QTLTransitionCopyInfo info;
            info.rightSide = half->isRightSide();
            info.duration = half->duration();
            info.offset = half->offset();
            to->addCopyInfo(info);
        }
    }
}

namespace {

// A new half on the clip carrying the copied half's transition, at the given length.
// The half plays the copied bridge's description, which holds the settings the transition had when it was copied.
QTransitionBlockChunk *pastedHalf(QTLTransitionManager *transitions, QMediaBlockChunk *clip,
                                  QTransitionBlockChunk *copied, qint64 length, qint64 partnerLength)
{
    // Returns a half that is not attached to a bridge yet; attaching it is the caller's job. Null
    // means no transition could be created.
    QTransitionBlockChunk *half = transitions->createTransition(clip, length, partnerLength, copied->isRightSide());
    if (!half)
        return nullptr;
    half->copyTransitionFrom(copied);
    // This follows copyTransitionFrom so that the bridge's data is written last and wins over what
    // came with the half. An invalid variant is skipped and leaves the half's own data standing.
    QTransitionBridgeChunk *copyBridge = copied->bridgeChunk();
    if (copyBridge && copyBridge->variantData().isValid())
        half->setVariantData(copyBridge->variantData());
    half->setMediaChunk(clip);
    half->setBridgeDuration(length);
    // The offset is the partner's length: 0 for a one-sided transition, the common length when
    // both sides exist.
    half->setOffset(partnerLength);
    return half;
}

} // namespace

void QTrackView::rebuildPastedTransitions(const QList<QPair<QMediaBlockChunk *, QMediaBlockChunk *>> &pasted)
{
    // Turns the kept records into real bridges. Each record is matched with the copied half it
    // came from; a one-sided copy is rebuilt alone, a pair is rebuilt once, from its right half.
    // Without the manager or the filter, the records are dropped so that they do not stay on the
    // clips.
    QTLTransitionManager *transitions = transitionManager();
    if (!transitions || !m_transitionFilter) {
        for (const auto &p : pasted)
            p.first->transitionController()->clearCopyInfos();
        return;
    }
    // Maps each pasted clip back to its copy, and also answers whether a neighbour belongs to this
    // paste.
    QHash<QMediaBlockChunk *, QMediaBlockChunk *> copyOf;
    for (const auto &p : pasted)
        copyOf.insert(p.first, p.second);
    for (const auto &p : pasted) {
        QMediaBlockChunk *clip = p.first;
        QTLTransitionController *holder = clip->transitionController();
        // A snapshot, because records are removed from the holder while the loop runs. The
        // findCopyInfo test below then tells whether the record is still there.
        QList<QTLTransitionCopyInfo> infos;
        holder->copyInfos(infos);
        for (const QTLTransitionCopyInfo &info : infos) {
            QTLTransitionCopyInfo kept;
            if (!holder->findCopyInfo(kept, info.rightSide))
                continue; // taken by a neighbour's record already
            // The right half of a transition lies at the start of its clip, so rightSide also
            // serves as the "at start" argument of the controller.
            QTransitionBlockChunk *copied = p.second->transitionController()->transitionChunk(info.rightSide);
            QTransitionBridgeChunk *copyBridge = copied ? copied->bridgeChunk() : nullptr;
            if (!copyBridge)
                continue;
            QTransitionBlockChunk *copiedPartner = copyBridge->transitionChunk(info.rightSide);
            if (!copiedPartner) {
                // Copied without the clip across its cut: a one-sided transition where there is room.
                qDebug() << "-----------------copy-----添加转场-------------------222";
                holder->removeCopyInfo(info.rightSide);
                // Room decides the length: below 1000 no transition is made, otherwise the shorter
                // of record and room is used. A record of 500000 with room for 300000 gives
                // 300000.
                const qint64 room = m_transitionFilter->roomForHalf(clip, info.rightSide);
                if (room < 1000)
                    continue;
                const qint64 length = std::min(info.duration, room);
                // The bridge belongs to this function until addBridge takes it, which is why the
                // branch without a half deletes it.
                QTransitionBridgeChunk *bridge = transitions->createBridge();
                bridge->copyBridgeFrom(copyBridge, false);
                bridge->setVariantData(copyBridge->variantData());
                if (QTransitionBlockChunk *half = pastedHalf(transitions, clip, copied, length, 0)) {
                    transitions->attachTransitionToBridge(bridge, half);
                    transitions->setTransitionDuration(half, length);
                    transitions->addBridge(bridge);
                } else {
                    delete bridge;
                }
                continue;
            }
            // Both halves were copied: the right half's clip rebuilds the bridge with its left neighbour.
            if (!info.rightSide)
                continue;
            qDebug() << "-----------------copy-----添加转场-------------------";
            // The clip to the left must come from this same paste and still hold its end record. A
            // clip that already stood on the track is not in copyOf, so no transition is built
            // onto it.
            QMediaBlockChunk *neighbour = m_transitionFilter->adjacentClip(clip, true);
            QTLTransitionCopyInfo other;
            if (!neighbour || !copyOf.contains(neighbour)
                || !neighbour->transitionController()->findCopyInfo(other, false))
                continue;
            QTransitionBlockChunk *neighbourCopied = copyOf.value(neighbour)->transitionController()->transitionChunk(false);
            const qint64 room1 = m_transitionFilter->roomForHalf(clip, true);
            const qint64 room2 = m_transitionFilter->roomForHalf(neighbour, false);
            if (!neighbourCopied || room1 < 1000 || room2 < 1000)
                continue;
            // Both halves get one length, the smallest of the three: 600000 wanted with rooms of
            // 400000 and 500000 gives 400000 on each side, and each half's offset is 400000 as
            // well.
            const qint64 length = std::min({info.duration, room1, room2});
            QTransitionBridgeChunk *bridge = transitions->createBridge();
            bridge->copyBridgeFrom(copyBridge, false);
            bridge->setVariantData(copyBridge->variantData());
            QTransitionBlockChunk *right = pastedHalf(transitions, clip, copied, length, length);
            QTransitionBlockChunk *left = pastedHalf(transitions, neighbour, neighbourCopied, length, length);
            if (right)
                transitions->attachTransitionToBridge(bridge, right);
            if (left)
                transitions->attachTransitionToBridge(bridge, left);
            // One half is enough to keep the bridge; with neither it was never added and is
            // deleted here.
            if (right || left)
                transitions->addBridge(bridge);
            else
                delete bridge;
            holder->removeCopyInfo(true);
            neighbour->transitionController()->removeCopyInfo(false);
        }
    }
    // The records only serve this paste.
    for (const auto &p : pasted)
        p.first->transitionController()->clearCopyInfos();
}

int QTrackView::findFreeRow(qint64 t, qint64 length, int startRow, bool belowOccupied) const
{
    const int rows = sourceRowCount();
    int first = std::max(startRow, 0);
    // Moves the start of the search to the lowest row that has a clip at t, counting locked and
    // hidden tracks too. With clips at t on rows 1 and 3, first becomes 3; row 3 then fails the
    // overlap test, so row 4 is the first that can be returned.
    if (belowOccupied) {
        for (int r = first; r < rows; ++r) {
            QTrackItemChunk *track = trackOfSourceRow(r);
            if (track && overlapsAny(track, t, t + 1))
                first = r;
        }
    }
    // The whole stretch from t to t + length must be free, not just the point t. When no row
    // qualifies, the -1 makes insertBlocksAtTime append a track.
    for (int r = first; r < rows; ++r) {
        QTrackItemChunk *track = trackOfSourceRow(r);
        if (isTrackUsable(track) && !overlapsAny(track, t, t + length))
            return r;
    }
    return -1;
}

// ---- times ----

void QTrackView::trimToPlayhead(bool atStart)
{
    // Leaving here when nothing is selected avoids opening an undo group that would hold no
    // command.
    if (!m_trackManager || !m_playControl || m_trackManager->checkedCount() == 0)
        return;
    const qint64 t = m_playControl->playTime();
    QGMTLUndoGroup group(m_undoManager, atStart ? QStringLiteral("trimBlockChunkToPlayhead:start")
                                                : QStringLiteral("trimBlockChunkToPlayhead:end"));
    trimSelectedAt(atStart, t);
}

void QTrackView::trimSelectedAt(bool atStart, qint64 t)
{
    if (!m_trackManager)
        return;
    m_trackManager->emitTrackOpeateChangeSignal();
    bool any = false;
    // At most one clip per track is trimmed. Both comparisons below are strict, so a clip that
    // starts or ends exactly at t is left alone.
    for (QTreeNode *node : m_trackManager->root()->children()) {
        if (node->checkedCount() == 0)
            continue;
        for (QTreeNode *child : node->children()) {
            auto *b = dynamic_cast<QMediaBlockChunk *>(child);
            if (!b || b->checkState() != 2 || !(b->startTime() < t && t < endOf(b)))
                continue;
            const qint64 m = b->minLength();
            QTLMediaTimeInfo r;
            saveBlockTimes(r, b);
            // Operation codes as used in these commands: 0 is a move, 1 a change at the start, 2 a
            // change at the end. The recorded command and operateBlock must be given the same one.
            int operation = 2;
            if (!atStart) {
                // The end moves to t, but the clip never gets shorter than its minimum. Start
                // 1000, duration 5000 and t = 3000 give d = 2000 and add 3000 to the right trim;
                // with t = 1050 and a minimum of 100, d is 100 and the end falls at 1100.
                const qint64 d = std::max(t - b->startTime(), m);
                r.duration = d;
                r.trimRight = b->noSourceTime() ? 0 : b->trimRight() + (b->duration() - d);
                // Recorded before the setters run, while the clip still has its old times and r
                // holds the new ones. Keep this order.
                recordUndoCommand<GMTLSetMediaTimeCommand>(m_undoManager, m_timeline, b, r, 2);
                b->setDuration(d);
                if (!b->noSourceTime())
                    b->setTrimRight(r.trimRight);
            } else {
                // Here the end stays fixed and the start moves. For a clip over 1000..6000 with
                // minimum 100 and t = 5950, d would be 50, so it becomes 100 and shift 4900: the
                // new start is 5900 and the end is still 6000.
                qint64 d = endOf(b) - t;
                qint64 shift = t - b->startTime();
                if (d < m) {
                    d = m;
                    shift = b->duration() - m;
                }
                // A clip already at its minimum length has nothing to give up, so no command is
                // recorded for it.
                if (d == b->duration())
                    continue;
                operation = 1;
                r.start = b->startTime() + shift;
                r.duration = d;
                r.trimLeft = b->noSourceTime() ? 0 : b->trimLeft() + shift;
                recordUndoCommand<GMTLSetMediaTimeCommand>(m_undoManager, m_timeline, b, r, 1);
                b->setStartTime(r.start);
                b->setDuration(d);
                if (!b->noSourceTime())
                    b->setTrimLeft(r.trimLeft);
            }
            m_trackManager->operateBlock(b, operation);
            if (m_audioFilter)
                m_audioFilter->fitFadesToDuration(b, operation == 1);
            any = true;
            // The paste and insert searches keep clips of one track from overlapping, so no other
            // clip here can span t.
            break;
        }
    }
    if (!any)
        return;
    if (m_transitionFilter)
        m_transitionFilter->deleteDisconnectBridge(true);
    viewport()->update();
    // A start trim leaves the end of each clip in place, so only end trims can alter the play
    // duration.
    if (!atStart)
        m_trackManager->setPlayDuration(-1);
}

void QTrackView::changeBlockDuration(QMediaBlockChunk *block, qint64 d)
{
    // Null clips, negative durations and clips without a track are ignored. A duration of 0 is
    // allowed and is raised to the minimum length below.
    if (!block || d < 0 || !m_trackManager)
        return;
    QTrackItemChunk *track = block->ownerTrack();
    if (!track)
        return;
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("changeBkChunkDuration"));
        m_trackManager->emitTrackOpeateChangeSignal();
        // Clamp first, so that delta matches the length really set. Duration 5000 and d = 3000
        // give delta -2000: a right trim of 800 becomes 2800, and a later clip at 7000 moves to
        // 5000.
        d = std::max(d, block->minLength());
        const qint64 delta = d - block->duration();
        QTLMediaTimeInfo r;
        saveBlockTimes(r, block);
        r.duration = d;
        r.trimRight = block->noSourceTime() ? 0 : block->trimRight() - delta;
        recordUndoCommand<GMTLSetMediaTimeCommand>(m_undoManager, m_timeline, block, r, 2);
        block->setDuration(d);
        if (!block->noSourceTime())
            block->setTrimRight(r.trimRight);
        if (m_audioFilter)
            m_audioFilter->fitFadesToDuration(block, false);
        m_trackManager->operateBlock(block, 2);
        std::vector<QBaseTrackChunk *> items;
        track->collectChunks(items, true);
        for (QBaseTrackChunk *item : items) {
            auto *later = dynamic_cast<QMediaBlockChunk *>(item);
            // "Later" goes by start time, not by position in the list. All such clips move by the
            // same delta, which keeps the gaps between them.
            if (!later || later == block || later->startTime() <= block->startTime())
                continue;
            // Starts from the clip's complete current times, so that the command changes the start
            // and the appended right trim and carries everything else over.
            QTLMediaTimeInfo moved = later->currentTimeInfo();
            moved.start += delta;
            moved.trimRightAppend = 0;
            recordUndoCommand<GMTLSetMediaTimeCommand>(m_undoManager, m_timeline, later, moved, 0);
            later->setStartTime(moved.start);
            m_trackManager->operateBlock(later, 0);
        }
    }
    m_trackManager->setPlayDuration(-1);
    viewport()->update();
}

void QTrackView::setBlockReversed(QMediaBlockChunk *block, bool reversed)
{
    // Returning when the state already matches matters: a second call with the same value would
    // swap the trims back.
    if (!block || block->getBool(GMTL_MEDIA_REVERSE_KEY) == reversed)
        return;
    block->setBool(GMTL_MEDIA_REVERSE_KEY, reversed);
    // Played backwards, the source part cut off at the left lies at the right, so the trims trade
    // places: 200 and 700 become 700 and 200. Start and duration are untouched. No undo command is
    // recorded here.
    const qint64 left = block->trimLeft();
    block->setTrimLeft(block->trimRight());
    block->setTrimRight(left);
    if (m_trackManager)
        m_trackManager->operateBlock(block, 1);
    if (m_audioFilter)
        m_audioFilter->refreshWaveform(block);
}

// ---- delete, paste, insert, split ----

void QTrackView::rippleDeleteSelectedBlocks()
{
    if (!m_trackManager || isMouseEditing())
        return;
    m_trackManager->emitTrackOpeateChangeSignal();
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("rippleDeleteAllSelectBlock"));
        // Ungrouping happens inside the undo group, so that one undo step covers it together with
        // the deletion.
        if (QTLBlockGroupManager *groups = m_timeline ? m_timeline->blockGroupManager() : nullptr)
            groups->ungroupSelected();
        m_trackManager->rippleDeleteSelectedBlocks();
    }
    // Deleting and closing gaps can change what lies under the play head, so the split state is
    // announced again once the group is closed.
    emit emitIsCanSplit(canSplitAtPlayhead());
    viewport()->update();
    updateHorizontalRange();
}

void QTrackView::pasteAtPlayhead()
{
    if (!m_playControl || isMouseEditing() || holdsCurrentCommand())
        return;
    const qint64 t = m_playControl->playTime();
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("Paste Media to PlayTime"));
    // pasteBlocks replaces the selection without a command of its own, so the selection command is
    // recorded here, ahead of the added clips.
    recordUndoCommand<GMTLResetSelectCommand>(m_undoManager, m_timeline);
    pasteBlocks(t, 0);
}

void QTrackView::pasteAtPoint(const QPoint &point)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!info || holdsCurrentCommand())
        return;
    // The point is in viewport pixels: the time under it counts the scrolled part too.
    const qint64 t = info->posToTime(viewportToContents(point).x());
    // A point under no row, such as the space below the last track, starts the row search at the
    // top.
    const QModelIndex index = indexAt(point);
    const int row = index.isValid() ? index.row() : 0;
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("Paste Media to Point"));
    recordUndoCommand<GMTLResetSelectCommand>(m_undoManager, m_timeline);
    pasteBlocks(t, row);
}

bool QTrackView::addBlocksAtPlayTime(const QList<QMediaBlockChunk *> &blocks, int row, bool checkRowsFromStart)
{
    if (!m_playControl || holdsCurrentCommand())
        return false;
    const qint64 t = m_playControl->playTime();
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("add BlockChunk To PlayTime"));
    recordUndoCommand<GMTLResetSelectCommand>(m_undoManager, m_timeline);
    return insertBlocksAtTime(blocks, t, row, checkRowsFromStart);
}

bool QTrackView::insertBlocksAtTime(const QList<QMediaBlockChunk *> &blocks, qint64 t, int viewRow,
                                    bool checkRowsFromStart)
{
    // Lays the clips end to end on a single track, the first at t. Durations of 2000 and 3000 at t
    // = 1000 need 5000 free from 1000 on; the clips start at 1000 and 3000, and running ends at
    // 6000.
    if (blocks.isEmpty() || !m_trackManager || !m_timeline)
        return false;
    const qint64 fixed = fixedDuration();
    if (fixed != 0 && t + blocks.first()->minLength() >= fixed)
        t = 0;
    qint64 total = 0;
    for (QMediaBlockChunk *block : blocks)
        total += block->duration();
    if (total <= 0)
        return false;
    int row = findFreeRow(t, total, toSourceRow(viewRow), checkRowsFromStart);
    m_trackManager->root()->setAllChildrenChecked(false);
    clearAttachedSelections();
    const bool records = m_undoManager && m_undoManager->canRecord();
    qint64 running = t;
    // Row -1 gives null here, and the loop then appends a track for the first clip. The variable
    // keeps it for the rest, so at most one track is added.
    QTrackItemChunk *track = trackOfSourceRow(row);
    for (QMediaBlockChunk *block : blocks) {
        block->setStartTime(running);
        if (!fitToFixedLength(block))
            return false;
        // The duration is read after the fit, so the next clip follows on from the length this one
        // has by then.
        running += block->duration();
        if (!track) {
            track = m_timeline->appendTrack();
            row = sourceRowCount() - 1;
            if (!track)
                return false;
        }
        if (track->isEmptyTrack()) {
            if (records)
                recordUndoCommand<GMTLSetTrackEmptyCommand>(m_undoManager, m_timeline, track, false);
            track->setEmptyTrack(false);
        }
        m_trackManager->addBlockChunk(track, block);
        block->setCheckState(2);
        if (records)
            recordUndoCommand<GMTLAddMediaCommand>(m_undoManager, m_timeline, block);
    }
    if (m_trackManager->comparePlayDuration(running) == 1)
        m_trackManager->setPlayDuration(running);
    updateHorizontalRange();
    m_timeline->ensureEmptyTrack();
    viewport()->update();
    const int shown = toViewRow(row);
    if (shown >= 0)
        ensureRowVisible(shown);
    m_trackManager->emitBlockSelectChangeSignal();
    return true;
}

void QTrackView::splitAtPlayhead()
{
    if (!m_trackManager || !m_playControl || isMouseEditing())
        return;
    m_trackManager->emitTrackOpeateChangeSignal();
    splitSelectedAt(m_playControl->playTime());
}

bool QTrackView::splitSelectedAt(qint64 t)
{
    QList<QTLMediaChunk *> blocks;
    // Only clips that can be split at t are collected; with none, no question is asked and no undo
    // group is opened.
    collectSplitBlocks(blocks, t);
    if (blocks.isEmpty())
        return false;
    int merge = 0;
    const int group = blocks.first()->groupIndex();
    // The merge question makes sense only if every clip to split shares one real group. Ungrouped
    // clips all have -1 and must not count as a group.
    const bool oneGroup = group != -1
        && std::all_of(blocks.begin(), blocks.end(), [group](QTLMediaChunk *b) { return b->groupIndex() == group; });
    if (oneGroup) {
        // Listeners answer by writing into merge through the reference, so they must be connected
        // directly. -1 cancels the split, 0 splits without keeping the group, any other value
        // keeps it. With no listener it stays 0. Asking before the undo group opens lets a cancel
        // leave no trace.
        emit emitSplitMergeGroup(merge);
        qDebug() << "bMergeGroup" << merge;
        if (merge == -1)
            return false;
    }
    bool any = false;
    {
        QGMTLUndoGroup undoGroup(m_undoManager, QStringLiteral("split select Media for PlayTime"));
        any = splitBlocks(blocks, t, true, nullptr, merge != 0);
    }
    // Listeners hear of the split after the undo group has closed, and only if at least one clip
    // was cut.
    if (any) {
        viewport()->update();
        if (m_trackManager)
            m_trackManager->emitBlockSelectChangeSignal();
        emit emitIsCanSplit(canSplitAtPlayhead());
    }
    return any;
}
