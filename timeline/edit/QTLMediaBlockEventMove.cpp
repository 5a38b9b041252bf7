// Moving clips: row changes, time offsets that avoid collisions, the proxy
// copies of insert mode and their placement on release, undo and notices.

#include "timeline/edit/QTLMediaBlockEvent.h"

#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/GMTLTrackCommands.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QUndoStack>
#include <QtDebug>
#include <algorithm>

namespace {

using timeline::endOf;

// True for both ends of a copy/original pair: the copy points to its original through
// linkedSourceChunk, the original to its copy through linkedChunk. endMoveChunkSet uses it to
// leave both out when it pushes the other clips aside.
bool isProxyOrSource(const QBaseTrackChunk *item) { return item->linkedSourceChunk() || item->linkedChunk(); }

// The undo manager's current command after a push: the stack may have merged
// the pushed command into its top one and deleted it.
QUndoCommand *topCommand(QUndoStack *stack)
{
    // QUndoStack's index is the position after the last executed command, so index 0 means there
    // is nothing to return. The const_cast is needed because command() hands out const pointers
    // while the group parent must be writable.
    const int i = stack->index() - 1;
    return i >= 0 ? const_cast<QUndoCommand *>(stack->command(i)) : nullptr;
}

} // namespace

// One mouse step of a move: first the row change, then the time offset, then snapping. The order
// matters because moveByTime looks for obstacles in the tracks the clips are in after the row
// change, and snapping corrects the start times it has set.
bool QTLMediaBlockEvent::moveStep(QMouseEvent *event)
{
    // The x of 0 makes the hit depend on the pointer's height alone, so a row is found wherever
    // the pointer is horizontally.
    const QModelIndex index = m_view->model() ? m_view->indexAt(QPoint(0, event->pos().y())) : QModelIndex();
    if (index.isValid() && m_pressedIndex.isValid() && index.row() != m_pressedIndex.row()) {
        const int delta = index.row() - m_pressedIndex.row();
        if (canMoveRows(delta, event)) {
            moveRows(delta);
            // The reference row advances only after a successful change. After a refusal the next
            // event compares with the old row again, so the clips can still jump over a blocked
            // row: from row 1, with row 2 occupied, reaching row 3 asks for a delta of 2.
            m_pressedIndex = QPersistentModelIndex(index);
            m_view->viewport()->update();
        }
    }
    moveByTime(event);
    snapSelection(event, 0);
    // Only operation 0 updates the play duration on each step; a move with copies gets it from
    // endMoveChunkSet on release.
    if (m_view->mouseOperation() == 0)
        updatePlayDurationDuringMove();
    m_view->viewport()->update();
    return true;
}

// Tests whether the whole selection may shift by delta rows without changing anything. One
// selected item that has no target row, meets a reverse or locked track, or would overlap an
// unselected clip refuses the change for all, and the visit ends there.
bool QTLMediaBlockEvent::canMoveRows(int delta, QMouseEvent *event)
{
    if (!m_view->isClipEditingEnabled())
        return false;
    const int X = m_view->viewportToContents(event->pos()).x();
    // The offset is taken from the saved start times, not from the current ones, so the test looks
    // at where the pointer wants the clips and not at where an obstacle has held them.
    const qint64 dt = pixelsToTime(std::max(X, 0) - m_pressX);
    const bool insert = m_view->mouseOperation() == 1 && !m_proxies.empty();
    const int rows = rowCount();
    bool can = true;
    forSelectedItems([&](int i, QTrackItemChunk *, QBaseTrackChunk *clip) {
        QTrackItemChunk *target = i + delta >= 0 && i + delta < rows ? rowTrack(i + delta) : nullptr;
        if (!target) {
            qDebug() << "trackChange is null" << i;
            return can = false;
        }
        if (target->isReverseTrack() || !m_view->isTrackEditable(target))
            return can = false;
        // With copies on the move, overlaps are allowed: endMoveChunkSet makes room for them on
        // release.
        if (insert)
            return true;
        // The start is held at the timeline's beginning: a clip saved at 2 s with an offset of -3
        // s is tested at 0, with its full length.
        const qint64 n = std::max(clip->savedStartTime() + dt, qint64(0));
        const qint64 e = n + clip->savedDuration();
        // Only the clips around [n, e) can overlap: the target's clips do not overlap each other.
        std::vector<QBaseTrackChunk *> items;
        target->collectChunks(items, true);
        auto from = std::partition_point(items.begin(), items.end(),
                                         [n](QBaseTrackChunk *c) { return endOf(c) <= n; });
        for (auto it = from; it != items.end() && (*it)->startTime() < e; ++it) {
            QBaseTrackChunk *c = *it;
            // Selected clips in the target are ignored because they move along. The comparison is
            // strict, so touching is allowed: a clip wanted at 5 to 8 s fits before one that
            // starts at 8 s, as max(5, 8) is not below min(8, 10).
            if (c->checkState() != 2 && std::max(n, c->startTime()) < std::min(e, endOf(c)))
                return can = false;
        }
        return true;
    });
    return can;
}

// Shifts the selected clips by delta rows in two passes: they are first taken out and parked as
// pending chunks of their targets, and are added only when all rows have been visited. Adding at
// once would let a clip moved from row 1 to row 2 be found selected there and moved on again. Call
// canMoveRows first, since a row without a target is simply skipped.
bool QTLMediaBlockEvent::moveRows(int delta)
{
    const int rows = rowCount();
    std::vector<QTrackItemChunk *> targets;
    for (int i = 0; i < rows; ++i) {
        QTrackItemChunk *track = rowTrack(i);
        QTrackItemChunk *target = i + delta >= 0 && i + delta < rows ? rowTrack(i + delta) : nullptr;
        if (!track || !target || track->checkedCount() == 0)
            continue;
        // The clips are gathered before any is removed, because removing one while walking the
        // track's children would change the list under the loop.
        std::vector<QMediaBlockChunk *> moving;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (clip && clip->checkState() == 2)
                moving.push_back(clip);
        }
        for (QMediaBlockChunk *clip : moving) {
            m_trackManager->removeBlockChunk(track, clip, false);
            target->addPendingChunk(clip);
        }
        if (!moving.empty())
            targets.push_back(target);
    }
    for (QTrackItemChunk *target : targets) {
        for (QBaseTrackChunk *item : target->pendingChunks()) {
            auto *clip = static_cast<QMediaBlockChunk *>(item);
            m_trackManager->addBlockChunk(target, clip);
            // The later steps find the moving clips by check state 2, so it is set again once the
            // clip is in its new track.
            clip->setCheckState(2);
        }
        target->clearPendingChunks();
    }
    return true;
}

// Moves the selection as far towards the pointer as the obstacles permit. It starts with the full
// range between 0 and the pointer's offset, lets each track with selected clips narrow it, and
// takes the far end of the last range left. If none is left the offset stays 0 and the clips
// return to their saved starts. Offsets are added to saved starts, so repeated events do not
// accumulate.
bool QTLMediaBlockEvent::moveByTime(QMouseEvent *event)
{
    const int X = m_view->viewportToContents(event->pos()).x();
    const qint64 D = pixelsToTime(X - m_pressX);
    OffsetList offsets;
    if (X - m_pressX < 1)
        offsets.emplace_back(D, 0);
    else
        offsets.emplace_back(0, D);
    const bool insert = m_view->mouseOperation() == 1 && !m_proxies.empty();
    const int rows = rowCount();
    for (int i = 0; i < rows && !offsets.empty(); ++i) {
        QTrackItemChunk *track = rowTrack(i);
        if (track && track->checkedCount() > 0)
            feasibleMoveOffsets(track, offsets, m_pressX, X, insert);
    }
    qint64 offset = 0;
    // The near end of the chosen range. It is 0 while the clip can slide there from its saved
    // place. Example: a 2 s clip at 0, an obstacle from 3 to 5 s and a pointer offset of 7 s give
    // the ranges [0, 1] and [5, 7], so offset is 7 and other is 5. With a pointer offset of 4 s
    // only [0, 1] remains and the clip stops at 1 s, against the obstacle.
    qint64 other = 0;
    if (!offsets.empty()) {
        const auto &last = offsets.back();
        if (D > 0) {
            offset = last.second;
            other = last.first;
        } else {
            offset = last.first;
            other = last.second;
        }
    }
    forSelectedItems([offset](int, QTrackItemChunk *, QBaseTrackChunk *clip) {
        clip->setStartTime(clip->savedStartTime() + offset);
        return true;
    });
    if (other != 0) {
        // The selection jumped over an obstacle: later offsets count from here.
        const QPoint c = m_view->viewportToContents(event->pos());
        m_pressX = c.x();
        m_pressY = c.y();
        prepareSnapTimes(false);
    }
    return true;
}

// Narrows offsets to what this track permits. For a selected clip it takes the span swept between
// the saved place and the pointer, cuts the unselected clips out of it and keeps the gaps long
// enough for the clip. Call it only for tracks with selected clips: with none, no range is
// produced and the list ends up empty.
void QTLMediaBlockEvent::feasibleMoveOffsets(QTrackItemChunk *track, OffsetList &offsets, int pressX, int currentX,
                                             bool insert)
{
    const qint64 d = pixelsToTime(currentX - pressX);
    const bool right = d > 0;
    const qint64 F = m_view->fixedDuration();
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, right);
    OffsetList ranges;
    for (QBaseTrackChunk *c : items) {
        if (c->checkState() != 2)
            continue;
        const qint64 s0 = c->savedStartTime();
        const qint64 L = c->duration();
        const qint64 e0 = s0 + L;
        // The span covers the clip's old and wanted place together. A 3 s clip saved at 2 s and
        // dragged by +4 s sweeps 2 to 9 s; dragged by -1 s it sweeps 1 to 5 s.
        qint64 lo = right ? s0 : s0 + d;
        qint64 hi = right ? e0 + d : e0;
        if (lo < 0)
            lo = 0;
        // A fixed duration of 0 means no upper limit; otherwise the clip's end may not pass it.
        if (F != 0 && hi >= F)
            hi = F;
        std::vector<std::pair<qint64, qint64>> starts;
        if (!insert) {
            // The track's clips do not overlap, so their ends follow the order of their starts:
            // the visit can begin at the first clip that reaches into [lo, hi].
            auto it = right ? std::partition_point(items.begin(), items.end(),
                                                   [lo](QBaseTrackChunk *v) { return endOf(v) <= lo; })
                            : std::partition_point(items.begin(), items.end(),
                                                   [hi](QBaseTrackChunk *v) { return v->startTime() >= hi; });
            // Walks the obstacles in the direction of the drag, shrinking [lo, hi] from the side
            // of the saved place. It ends early once the rest is shorter than the clip, as no
            // further gap could hold it.
            for (; it != items.end() && lo + L <= hi; ++it) {
                QBaseTrackChunk *v = *it;
                if (right ? v->startTime() >= hi : endOf(v) <= lo)
                    break;
                if (v->checkState() == 2 || !(std::max(lo, v->startTime()) < std::min(hi, endOf(v))))
                    continue;
                if (right) {
                    if (v->startTime() - L >= lo)
                        starts.emplace_back(lo, v->startTime() - L);
                    if (endOf(v) >= hi) {
                        // The obstacle reaches the end of the span, so nothing is free behind it.
                        // Setting lo to hi makes the check after the loop fail, and no range is
                        // added for the rest. The leftward branch does the same with hi.
                        lo = hi;
                        break;
                    }
                    lo = endOf(v);
                } else {
                    // Mirror case for a drag to the left: the free gap lies between the obstacle's
                    // end and hi, and the clip's start may be anywhere from that end up to hi - L.
                    if (endOf(v) + L <= hi)
                        starts.emplace_back(endOf(v), hi - L);
                    if (v->startTime() <= lo) {
                        hi = lo;
                        break;
                    }
                    hi = v->startTime();
                }
            }
        }
        // What is left after the last obstacle, or the whole span when there was none or when
        // inserting. Equality counts: a gap exactly as long as the clip gives a range with a
        // single start.
        if (hi - L >= lo)
            starts.emplace_back(lo, hi - L);
        // Start times become offsets from this clip's saved start, the form in which tracks can be
        // compared with each other.
        for (const auto &r : starts)
            ranges.emplace_back(r.first - s0, r.second - s0);
    }
    // Intersects each range of this track with each one found so far. For example [0, 1] and [5,
    // 7] against [0, 6] leave [0, 1] and [5, 6]. Ranges that share just one offset are kept.
    OffsetList next;
    for (const auto &u : ranges) {
        for (const auto &w : offsets) {
            const qint64 lo = std::max(u.first, w.first);
            const qint64 hi = std::min(u.second, w.second);
            if (lo <= hi)
                next.emplace_back(lo, hi);
        }
    }
    offsets.swap(next);
}

// Gives each selected clip a copy that is dragged in its place while the original stays where it
// is. It does nothing outside operation 1 or while copies exist, so repeated calls during one drag
// do not copy twice.
void QTLMediaBlockEvent::createProxies()
{
    if (m_view->mouseOperation() != 1 || !m_proxies.empty() || !m_trackManager || !m_view->timeLine())
        return;
    std::vector<qint64> &snaps = m_view->snapTimes();
    std::vector<std::pair<QMediaBlockChunk *, QTrackItemChunk *>> made;
    forSelectedItems([&](int i, QTrackItemChunk *track, QBaseTrackChunk *item) {
        auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
        if (!clip)
            return true;
        // The original stays visible at its old place, so its edges become snap targets for the
        // copy. The sorted index no longer matches the list after this and must be rebuilt.
        snaps.push_back(clip->startTime());
        snaps.push_back(endOf(clip));
        m_snapIndexValid = false;
        QMediaBlockChunk *proxy = m_view->timeLine()->copyMediaBlock(clip);
        if (!proxy)
            return true;
        proxy->setLinkedSourceChunk(clip);
        clip->setLinkedChunk(proxy);
        m_proxies.push_back(proxy);
        proxy->setMoveOffset(i);
        proxy->saveMoveState();
        proxy->saveOperateState();
        made.emplace_back(proxy, track);
        return true;
    });
    if (made.empty())
        return;
    // The selection passes from the originals to the copies, which the move steps then find by
    // their check state. The copies join the tracks only here, after the visit, so that the walk
    // over the selected items does not meet them.
    m_view->uncheckAllBlocks();
    for (const auto &p : made) {
        m_trackManager->addBlockChunk(p.second, p.first);
        p.first->setCheckState(2);
    }
}

// Ends a move made with copies. Each track that received copies is split at the first copy's start
// and its other clips are pushed behind the copies; then the originals take over the copies'
// tracks and times, the change is recorded as an addition or a move, and the copies are deleted.
// Without copies it does nothing.
void QTLMediaBlockEvent::endMoveChunkSet(bool addMode, QTrackItemChunk *newTrack)
{
    if (m_proxies.empty() || !m_trackManager)
        return;
    QGMTLUndoManager *undo = m_view->undoManager();
    QUndoStack *stack = undo ? undo->undoStack() : nullptr;
    if (stack) {
        auto *release = new GMTLMediaMoveRelaseCommands;
        release->setText(QStringLiteral("endMoveChunkSet"));
        stack->push(release);
        // An already open group is kept. Once there is a parent, the add or move command below is
        // created as its child instead of being pushed, so undo handles them together.
        if (!undo->parentCommand())
            undo->setParentCommand(topCommand(stack));
    }
    // Read once and kept, so that the closing call at the end matches the opening one.
    const bool records = undo && undo->isUndoRecording();
    if (records)
        undo->beginUndoEvents(QStringLiteral("endMoveChunkSet Undo Operate!"));
    QGMTimeLineWgt *timeline = m_view->timeLine();
    if (addMode && newTrack)
        recordUndoCommand<GMTLAddTrackCommand>(undo, timeline, m_trackManager->trackIndex(newTrack));

    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        QTrackItemChunk *track = rowTrack(i);
        if (!track)
            continue;
        std::vector<QBaseTrackChunk *> items;
        track->collectChunks(items, true);
        // S and E enclose all copies in this track, from the first start to the latest end. Gaps
        // between copies count as occupied.
        qint64 E = 0;
        qint64 S = 0;
        bool first = true;
        for (QBaseTrackChunk *item : items) {
            if (!item->linkedSourceChunk())
                continue;
            E = std::max(E, endOf(item));
            if (first) {
                first = false;
                S = item->startTime();
                // A clip lying across S is cut there, so that its front part stays and only the
                // rest has to give way.
                if (QTLMediaChunk *split = m_view->findSplittableClip(track, S, false)) {
                    QList<QTLMediaChunk *> list{split};
                    m_view->splitBlocks(list, S, false, nullptr, false);
                }
            }
        }
        // Tracks that received nothing keep their clips as they are.
        if (first)
            continue;
        // Collected again because the split may have changed the track's clips.
        track->collectChunks(items, true);
        const qint64 M = m_lastUnselectedClip ? endOf(m_lastUnselectedClip) : 0;
        qint64 shift = 0;
        for (QBaseTrackChunk *item : items) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
            if (!clip || isProxyOrSource(clip))
                continue;
            // The first clip that overlaps [S, E) fixes the shift, and all later ones move by the
            // same amount, which keeps their distances. With copies from 4 to 6 s, a clip starting
            // at 4 s moves to 6 s and one at 10 s to 12 s. Clips before the overlap keep a shift
            // of 0.
            if (shift == 0 && std::max(clip->startTime(), S) < std::min(endOf(clip), E))
                shift = E - clip->startTime();
            QTLMediaTimeInfo times = clip->currentTimeInfo();
            times.start += shift;
            recordUndoCommand<GMTLSetMediaTimeCommand>(undo, timeline, clip, times, 0);
            clip->setStartTime(times.start);
            // M stays fixed during the loop; as the clips come in time order, the last one that
            // ends beyond M is also the latest.
            if (endOf(clip) > M)
                m_lastUnselectedClip = clip;
            m_trackManager->operateBlock(clip, 0);
        }
    }

    QList<QMediaBlockChunk *> moved;
    for (QMediaBlockChunk *proxy : m_proxies) {
        auto *source = dynamic_cast<QMediaBlockChunk *>(proxy->linkedSourceChunk());
        QTrackItemChunk *target = proxy->ownerTrack();
        if (!source || !target)
            continue;
        QTrackItemChunk *from = source->ownerTrack();
        // An original without a track has not been placed yet, so it gets its start time before it
        // is added. One that only changed rows is taken out of its old track first.
        if (!from) {
            source->setStartTime(proxy->startTime());
            m_trackManager->addBlockChunk(target, source);
        } else if (from != target) {
            m_trackManager->removeBlockChunk(from, source, false);
            m_trackManager->addBlockChunk(target, source);
        }
        source->setStartTime(proxy->startTime());
        source->setLinkedChunk(nullptr);
        source->setCheckState(2);
        moved.append(source);
    }
    if (addMode) {
        for (QMediaBlockChunk *clip : moved) {
            if (undo && undo->parentCommand()) {
                auto *command = new GMTLAddMediaCommand(timeline, clip, undo->parentCommand());
                // The originals already sit in their final places when the command is created, so
                // its first redo is marked as done.
                command->setFirstRedoDone(true);
            } else if (stack) {
                stack->push(new GMTLAddMediaCommand(timeline, clip));
            }
        }
    } else if (!moved.isEmpty() && undo) {
        if (undo->parentCommand()) {
            auto *command = new GMTLMediaMoveCommands(timeline, moved, operationOf(m_editMode), int(m_pressCount),
                                                      undo->parentCommand());
            command->setFirstRedoDone(true);
        } else if (stack) {
            stack->push(new GMTLMediaMoveCommands(timeline, moved, operationOf(m_editMode), int(m_pressCount)));
        }
    }
    if (records)
        undo->endUndoEvents();
    for (QMediaBlockChunk *proxy : m_proxies) {
        if (QTrackItemChunk *track = proxy->ownerTrack())
            m_trackManager->removeBlockChunk(track, proxy, false);
    }
    updatePlayDurationDuringMove();
    clearProxies();
    m_view->viewport()->update();
}

// Removes the copies from their tracks, cuts the originals' links to them and deletes them; the
// list owns its copies. An original's link is cleared only if it still points to this copy.
// Pointers taken from proxies() are invalid afterwards.
void QTLMediaBlockEvent::clearProxies()
{
    for (QMediaBlockChunk *proxy : m_proxies) {
        if (QTrackItemChunk *track = proxy->ownerTrack())
            m_trackManager->removeBlockChunk(track, proxy, false);
        if (auto *source = proxy->linkedSourceChunk())
            if (source->linkedChunk() == proxy)
                source->setLinkedChunk(nullptr);
        delete proxy;
    }
    m_proxies.clear();
}

// Records the current selection as one command, with head and tail items considered only when no
// clip is selected. It does nothing during a drag from outside or without an undo stack. The first
// command pushed becomes the group's parent unless one is already open.
void QTLMediaBlockEvent::pushMoveUndoCommand(QMouseEvent *)
{
    QGMTLUndoManager *undo = m_view->undoManager();
    QUndoStack *stack = undo ? undo->undoStack() : nullptr;
    if (m_dragInProgress || !stack || !m_trackManager)
        return;
    QList<QMediaBlockChunk *> clips;
    QList<QEffectHeadTailChunk *> items;
    forSelectedItems([&clips](int, QTrackItemChunk *, QBaseTrackChunk *item) {
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
            clips.append(clip);
        return true;
    });
    if (clips.isEmpty()) {
        std::vector<QEffectHeadTailChunk *> selected;
        if (QTLHeadTailManager *manager = m_view->headTailManager())
            manager->selectedHeadTails(selected);
        items = QList<QEffectHeadTailChunk *>(selected.begin(), selected.end());
    }
    if (!clips.isEmpty())
        stack->push(new GMTLMediaMoveCommands(m_view->timeLine(), clips, operationOf(m_editMode), int(m_pressCount)));
    else if (!items.isEmpty())
        stack->push(new GMTLHeadTailMoveCommand(m_view->timeLine(), items, int(m_pressCount)));
    else
        return;
    if (!undo->parentCommand())
        undo->setParentCommand(topCommand(stack));
}

// Reports the finished edit to the model. Modes 4 and 5 concern the selected head and tail items
// and go to their manager; for the rest each selected clip is reported as a trim (1 or 2) or a
// move (0). A drag from outside counts as a move whatever the edit mode is.
void QTLMediaBlockEvent::notifyBlocksOperated()
{
    if (!m_trackManager)
        return;
    if (m_editMode == 4 || m_editMode == 5) {
        qDebug() << "headTail Duration change----->" << m_editMode;
        if (QTLHeadTailManager *manager = m_view->headTailManager()) {
            std::vector<QEffectHeadTailChunk *> items;
            manager->selectedHeadTails(items);
            for (QEffectHeadTailChunk *item : items)
                manager->headTailkMoveOperated(item);
        }
        return;
    }
    const int operation = m_dragInProgress ? 0 : operationOf(m_editMode);
    forSelectedItems([this, operation](int, QTrackItemChunk *, QBaseTrackChunk *item) {
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
            m_trackManager->operateBlock(clip, operation);
        return true;
    });
}

// The play duration is the later end of the last unselected and the last selected clip, with a
// missing one counting as 0: ends at 12 s and 9 s give 12 s. No tracks are searched, so both
// pointers must be current and refer to living clips.
void QTLMediaBlockEvent::updatePlayDurationDuringMove()
{
    if (!m_trackManager)
        return;
    const qint64 a = m_lastUnselectedClip ? endOf(m_lastUnselectedClip) : 0;
    const qint64 b = m_lastSelectedClip ? endOf(m_lastSelectedClip) : 0;
    m_trackManager->setPlayDuration(std::max(a, b));
}
