// The track view's input: how mouse, key, paint, timer and window events
// travel to the clip editor and what the view does itself (rubber band,
// click-to-seek, hover tips, auto-scroll, guide lines, shortcuts, snap times).

#include "timeline/view/QTrackView.h"

#include "timeline/view/QTLMenuManager.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/edit/QTLMediaBlockEvent.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/GMTLTransitionCommands.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMediaDataRefresh.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"

#include <QApplication>
#include <QCursor>
#include <QDragLeaveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QUndoStack>
#include <algorithm>
#include <set>

namespace {

using timeline::endOf;

} // namespace

// ---- selection ----

void QTrackView::clearAllSelection()
{
    if (!m_trackManager)
        return;
    // The checked count is compared before and after, so clearing when nothing was checked sends
    // no selection signal.
    const int before = m_trackManager->checkedCount();
    uncheckAllBlocks();
    if (m_trackManager->checkedCount() != before)
        m_trackManager->emitBlockSelectChangeSignal();
}

// Sends no selection signal itself. A caller whose listeners must know compares the counts around
// the call, as clearAllSelection() does.
void QTrackView::uncheckAllBlocks()
{
    if (!m_trackManager)
        return;
    // Tracks count their checked clips: the ones without any need no visit.
    for (QTreeNode *track : m_trackManager->root()->children())
        if (track->checkedCount() > 0)
            track->setAllChildrenChecked(false);
}

// Returns true only when the state really changed; a null clip or one already in that state gives
// false and no signal. State 2 is what this view treats as selected, so only that value also
// refreshes whether a split is possible.
bool QTrackView::setBlockChecked(QMediaBlockChunk *clip, int state)
{
    if (!clip || clip->checkState() == state)
        return false;
    clip->setCheckState(state);
    if (m_trackManager)
        m_trackManager->emitBlockSelectChangeSignal();
    if (state == 2)
        emit emitIsCanSplit(canSplitAtPlayhead());
    viewport()->update();
    return true;
}

void QTrackView::deleteSelectedBlocks()
{
    if (!m_trackManager || m_trackManager->checkedCount() < 1)
        return;
    // While the clip editor is in the middle of a mouse operation the selection must stay, as the
    // clips being dragged are the checked ones; cutSelectedBlocks() holds back on the same test.
    if (m_mouseOperation == 1 && m_blockEvent && m_blockEvent->isMouseOperating())
        return;
    m_trackManager->emitTrackOpeateChangeSignal();
    {
        // The inner scope closes the undo group before the split state and the horizontal range
        // are worked out, so both see the track as it is after the deletion.
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("delete All Select Block"));
        m_trackManager->deleteSelectedBlocks();
    }
    emit emitIsCanSplit(canSplitAtPlayhead());
    viewport()->update();
    updateHorizontalRange();
}

void QTrackView::cutSelectedBlocks()
{
    if (m_mouseOperation == 1 && m_blockEvent && m_blockEvent->isMouseOperating())
        return;
    // Copied before the deletion, which takes away the very clips that are to be copied.
    if (m_blockEvent && !m_blockEvent->isMouseOperating())
        copySelectedBlocks();
    deleteSelectedBlocks();
}

// Cuts each listed clip that has t strictly inside it: the clip itself is shortened to the first
// part and a copy of it becomes the second. Clips without a track are passed over, as are
// unselected ones when selectedOnly is set. The result tells whether at least one clip was cut;
// the two unnamed parameters have no effect.
bool QTrackView::splitBlocks(const QList<QTLMediaChunk *> &blocks, qint64 t, bool selectedOnly, QTLMediaChunk *,
                             bool)
{
    if (!m_trackManager || !m_timeline)
        return false;
    bool any = false;
    for (QTLMediaChunk *chunk : blocks) {
        auto *b = dynamic_cast<QMediaBlockChunk *>(chunk);
        QTrackItemChunk *track = b ? b->ownerTrack() : nullptr;
        if (!track || (selectedOnly && b->checkState() != 2))
            continue;
        // Start and duration are taken before anything changes, because b is shortened below and
        // the second part still needs the full length. With a start of 1000, a duration of 5000
        // and t at 3000, f is 2000: the first part lasts 2000 and the second 3000.
        const qint64 s = b->startTime();
        const qint64 d = b->duration();
        const qint64 f = t - s;
        // A cut exactly on an edge would leave a part of no length, so f must lie strictly between
        // 0 and d.
        if (f <= 0 || f >= d)
            continue;
        const bool wasChecked = b->checkState() == 2;
        // The first part gives up its selection before it is copied, and the second part is
        // checked further down: after the cut the selection lies on what follows t.
        if (selectedOnly) {
            b->setCheckState(0);
            recordUndoCommand<GMTLMediaCheckStateCommand>(m_undoManager, m_timeline, b, wasChecked, false);
        }
        QMediaBlockChunk *n = m_timeline->copyMediaBlock(b);
        if (!n)
            continue;
        n->setBool(MEDIA_IS_IN_KEY, b->getBool(MEDIA_IS_IN_KEY));
        // An index of -1 means no group. Only a cut that goes beyond the selection takes the new
        // part out of the group.
        if (!selectedOnly)
            n->setGroupIndex(-1);
        // The first part keeps the start; the rest of its source goes to its right trim.
        QTLMediaTimeInfo first = b->currentTimeInfo();
        first.duration = f;
        // The right trim grows by what the first part loses. With f at 2000, d at 5000 and a right
        // trim of 300 it becomes 300 + 3000 = 3300. A clip without source time has nothing to trim
        // and keeps 0.
        first.trimRight = b->noSourceTime() ? 0 : b->trimRight() + (d - f);
        // Recorded while the clip still holds its old times; the setters follow only then. The
        // second part below is handled in the same order.
        recordUndoCommand<GMTLSetMediaTimeCommand>(m_undoManager, m_timeline, b, first, 2);
        b->setDuration(first.duration);
        b->setTrimRight(first.trimRight);
        m_trackManager->operateBlock(b, 2);
        // The second part is a new clip from t on.
        m_trackManager->addBlockChunk(track, n);
        if (selectedOnly && wasChecked)
            n->setCheckState(2);
        recordUndoCommand<GMTLAddMediaCommand>(m_undoManager, m_timeline, n);
        QTLMediaTimeInfo second = n->currentTimeInfo();
        second.start = t;
        second.duration = d - f;
        // Reading b's left trim here is right although b was already changed, as only its duration
        // and right trim were. A left trim of 200 with f at 2000 gives 2200, so the second part
        // goes on in the source where the first one stops.
        second.trimLeft = b->noSourceTime() ? 0 : b->trimLeft() + f;
        recordUndoCommand<GMTLSetMediaTimeCommand>(m_undoManager, m_timeline, n, second, 1);
        n->setStartTime(second.start);
        n->setDuration(second.duration);
        n->setTrimLeft(second.trimLeft);
        m_trackManager->operateBlock(n, 1);
        // Called once both parts have their final times, since the length of a moved transition is
        // limited by the second part's duration.
        splitTransitions(b, n, f);
        any = true;
    }
    return any;
}

// Shares out the transitions of a clip that was just cut: the one at the start stays with the
// first part, the one at the end is taken off its bridge and made anew on the second part, within
// the same bridge. Clips whose controller is missing or does not support transitions are left
// alone.
void QTrackView::splitTransitions(QMediaBlockChunk *first, QMediaBlockChunk *second, qint64 firstLength)
{
    QTLTransitionManager *transitions = transitionManager();
    QTLTransitionController *holder = first->transitionController();
    if (!transitions || !holder || !holder->isSupported())
        return;
    // The transition at the start stays, no longer than what is left of the clip.
    if (QTransitionBlockChunk *start = holder->transitionChunk(true)) {
        if (start->duration() > firstLength) {
            const qint64 length = std::max<qint64>(firstLength, 1000);
            recordUndoCommand<GMTLTrimTransitionCommand>(m_undoManager, m_timeline, start, length);
            transitions->setTransitionDuration(start, length);
        }
    }
    // The transition at the end goes with the end, to the second part.
    QTransitionBlockChunk *end = holder->transitionChunk(false);
    QTransitionBridgeChunk *bridge = end ? end->bridgeChunk() : nullptr;
    if (!bridge)
        return;
    // Length and offset are read before the removal. An end transition of 2000 on a second part of
    // 1500 is cut to 1500, so it never outlasts its clip.
    const qint64 length = std::min(end->duration(), second->duration());
    const qint64 offset = end->offset();
    // A local copy carries the settings across the removal, so that nothing has to be read from
    // the old transition once it has left the bridge.
    QTransitionBlockChunk kept;
    kept.copyTransitionFrom(end);
    recordUndoCommand<GMTLBridgeRemoveTransCommand>(m_undoManager, m_timeline, end, false);
    transitions->removeTransFromBridge(end, false);
    QTransitionBlockChunk *moved = transitions->createTransition(second, length, offset, false);
    if (!moved) {
        // The bridge has already lost this half, so when no replacement can be made it is checked
        // for being incomplete instead of staying behind.
        transitions->deleteBridgeIfIncomplete(bridge);
        return;
    }
    moved->copyTransitionFrom(&kept);
    // Set after the copy, so that the owner, the shortened length and the offset hold whatever the
    // copied settings brought with them.
    moved->setMediaChunk(second);
    moved->setBridgeDuration(length);
    moved->setOffset(offset);
    transitions->addTransitionToBridge(bridge, moved);
    recordUndoCommand<GMTLBridgeAddTransCommand>(m_undoManager, m_timeline, bridge, moved, false);
}

// ---- snap times ----

void QTrackView::prepareSnapTimes(bool recordMoveState)
{
    // For callers that need only the snap times: the two clips found on the way are dropped.
    QMediaBlockChunk *lastSelected = nullptr;
    QMediaBlockChunk *lastUnselected = nullptr;
    prepareSnapTimes(recordMoveState, lastSelected, lastUnselected);
}

// Rebuilds the list of times an edit can snap to and, in the same walk, saves the state of the
// checked items as the edit finds them. It must therefore run before the edit moves anything. The
// two references receive the clip that ends last among the selected and among the others, or null
// where there is none.
void QTrackView::prepareSnapTimes(bool recordMoveState, QMediaBlockChunk *&lastSelected,
                                  QMediaBlockChunk *&lastUnselected)
{
    lastSelected = nullptr;
    lastUnselected = nullptr;
    m_snapTimes.clear();
    // The start of the timeline is a snap time even when there are no tracks. The list is neither
    // sorted nor freed of duplicates here: two clips that touch give the same time twice.
    m_snapTimes.push_back(0);
    // Tracks without a selection whose items are plain clips are read from their kept summaries: an edit then
    // walks only the tracks it touches. Their checked opening and closing items are found afterwards.
    std::vector<QTrackItemChunk *> summarized;
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        QTrackItemChunk *track = trackOfRow(row);
        if (!track)
            continue;
        // A hidden track gives no edges unless the edit mode is 1, but its clips still count in
        // the search for the one that ends last.
        const bool visible = track->isVisibleKey() || m_trackEditMode == 1;
        const bool anyChecked = track->checkedCount() > 0;
        if (!anyChecked) {
            const QTrackItemChunk::EdgeSummary &summary = track->edgeSummary();
            if (summary.plain) {
                if (visible)
                    m_snapTimes.insert(m_snapTimes.end(), summary.times.begin(), summary.times.end());
                QMediaBlockChunk *clip = summary.lastEnding;
                if (clip && (!lastUnselected || endOf(clip) > endOf(lastUnselected)))
                    lastUnselected = clip;
                summarized.push_back(track);
                continue;
            }
        }
        for (QTreeNode *node : track->children()) {
            auto *item = static_cast<QBaseTrackChunk *>(node);
            // Checked items give no snap times, since they are what moves and would snap to their
            // own old place. Their state is saved instead, with the row they start from when a
            // move is to be recorded.
            if (anyChecked && item->checkState() == 2) {
                if (recordMoveState) {
                    item->setMoveOffset(row);
                    item->saveMoveState();
                }
                item->saveOperateState();
            } else {
                if (visible) {
                    m_snapTimes.push_back(item->startTime());
                    m_snapTimes.push_back(endOf(item));
                }
                if (m_signFilter) {
                    QTLMediaChunk *clip = mediaBlockOf(item);
                    if (!clip)
                        clip = dynamic_cast<QTLMediaChunk *>(item);
                    // Asking every clip for its markers would make a controller for each.
                    if (clip && clip->hasMediaSignController()) {
                        for (const QTimeSignInfo *sign : clip->mediaSignController()->signList()) {
                            // Turns a marker's time in the source into one on the timeline. For a
                            // clip starting at 1000 with a left trim of 200, a marker at 500 lands
                            // at 1300; one at 100 lands at 900, in the part trimmed off, and is
                            // dropped by the test below.
                            const qint64 at = clip->startTime() + sign->time - clip->trimLeft();
                            if (at >= clip->startTime() && at <= endOf(clip))
                                m_snapTimes.push_back(at);
                        }
                    }
                }
            }
            auto *clip = mediaBlockOf(item);
            if (clip) {
                // The reference picks which of the two results this clip competes for, so one
                // comparison serves both. When two clips end together the one met first stays.
                QMediaBlockChunk *&last = anyChecked && clip->checkState() == 2 ? lastSelected : lastUnselected;
                if (!last || endOf(clip) > endOf(last))
                    last = clip;
            }
            // A plain clip without an effect controller has no items to save; a derived one is asked as before.
            if (clip && (clip->hasEffectController() || typeid(*clip) != typeid(QMediaBlockChunk))) {
                // Opening and closing items have a check state of their own, so they are saved by
                // it, whether or not their clip is checked.
                for (bool head : {true, false}) {
                    QEffectHeadTailChunk *ht = clip->effectController()->headTailChunk(head);
                    if (ht && ht->checkState() == 2)
                        ht->saveOperateState();
                }
            }
        }
    }
    if (!summarized.empty()) {
        // Sorted by address only, as the binary search below requires; the order has no other
        // meaning.
        std::sort(summarized.begin(), summarized.end());
        for (QEffectBlockChunk *listed : QEffectHeadTailChunk::checkedItems().items()) {
            auto *item = static_cast<QEffectHeadTailChunk *>(listed);
            auto *clip = mediaBlockOf(item->mediaChunk());
            // An item from the shared list counts only if its clip's controller still gives it as
            // its head or tail and it is checked. The track test that follows keeps to the
            // summarized tracks, because the walk above has already saved the items of the others.
            if (!clip || !clip->hasEffectController() || clip->effectController()->headTailChunk(item->isHead()) != item
                || item->checkState() != 2)
                continue;
            auto *track = dynamic_cast<QTrackItemChunk *>(clip->parent());
            if (track && std::binary_search(summarized.begin(), summarized.end(), track))
                item->saveOperateState();
        }
    }
    if (m_playControl && m_playControl->isVisible())
        m_snapTimes.push_back(m_playControl->playTime());
    // The playhead and the timeline's markers are snap times only while the user can see them.
    if (m_timeSignView && m_timeSignView->isVisible()) {
        for (const QTimeSignInfo *sign : m_timeSignView->signList())
            m_snapTimes.push_back(sign->time);
    }
}

void QTrackView::collectBlockEdgeTimes(std::vector<qint64> &out) const
{
    out.clear();
    if (!m_blockEvent)
        return;
    // The second set of edges is gathered in its own vector, so that joining them does not depend
    // on whether the collecting call empties what it is given.
    std::vector<qint64> more;
    m_blockEvent->collectEdgeTimes(out, true, 0);
    m_blockEvent->collectEdgeTimes(more, false, 0);
    out.insert(out.end(), more.begin(), more.end());
}

qint64 QTrackView::nearestTimeDelta(const std::vector<qint64> &snapTimes, const std::vector<qint64> &edgeTimes) const
{
    return QTLMediaBlockEvent::nearestSnapOffset(snapTimes, edgeTimes);
}

void QTrackView::showBlockTip(bool show, const QPoint &position, const QString &text)
{
    if (m_blockEvent)
        m_blockEvent->showTip(show, position, text);
}

// ---- mouse ----

void QTrackView::refreshGuideLines()
{
    // A left press switches the guide lines off and the next mouse move switches them on again;
    // this turns them on without waiting for a move.
    m_paintGuideLines = true;
    viewport()->update();
    // Lines the last paint left behind go away with the next one; repaint the overlay now
    // in case none remain to trigger it.
    if (m_overlay)
        m_overlay->update();
}

void QTrackView::mousePressEvent(QMouseEvent *event)
{
    QAbstractItemView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_paintGuideLines = false;
    // The clip editor is asked first. Only a left press it does not take starts a rubber band.
    if (m_blockEvent && m_blockEvent->mousePressEvent(event)) {
        m_mouseEditActive = true;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The band's corners are kept in contents coordinates, so the start stays on the same spot of
    // the timeline while the view scrolls under the band.
    m_bandStart = viewportToContents(event->pos());
    m_bandEnd = m_bandStart;
    m_bandActive = true;
    m_movedSincePress = false;
    // The check states at the press are the base that updateRubberBandSelection() goes back to on
    // every move.
    if (m_trackManager)
        m_trackManager->root()->saveCheckStates();
}

void QTrackView::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractItemView::mouseMoveEvent(event);
    m_paintGuideLines = true;
    // Kept for autoScrollStep(), which needs the cursor's place at times when no mouse event
    // comes.
    m_lastMouseGlobal = event->globalPos();
    // Once a band is running the clip editor no longer sees the moves, so an edit cannot begin in
    // the middle of a selection.
    if (!m_bandActive && m_blockEvent && m_blockEvent->mouseMoveEvent(event)) {
        QToolTip::hideText();
        return;
    }
    m_movedSincePress = true;
    if (m_bandActive)
        rubberBandMouseMove(event);
    else
        updateHover(event->pos());
}

void QTrackView::rubberBandMouseMove(QMouseEvent *event)
{
    // Moves made up from touch or pen input are ignored. The move autoScrollStep() sends passes,
    // since an event built without a source counts as not synthesized.
    if (!(event->buttons() & Qt::LeftButton) || event->source() != Qt::MouseEventNotSynthesized)
        return;
    if (viewport()->rect().contains(event->pos())) {
        // Inside the viewport the mouse drives the band and the timer is not needed. Outside it
        // the timer takes over, and it is started only when idle so that further moves do not keep
        // putting off its first step.
        m_autoScrollTimer.stop();
        m_bandEnd = viewportToContents(event->pos());
        if (event->modifiers() == Qt::ControlModifier) {
            // Saved once for each hold of Ctrl, so that toggling starts from what is selected at
            // that moment and not from the state at the press.
            if (!m_ctrlHeld && m_trackManager)
                m_trackManager->root()->saveCheckStates();
            m_ctrlHeld = true;
        }
        updateRubberBandSelection();
    } else if (!m_autoScrollTimer.isActive()) {
        m_autoScrollTimer.start(100, this);
    }
}

// Works out the selection from the saved states on every call instead of adding to the last
// result. That is why a clip the band has drawn back from returns to the state it had before.
void QTrackView::updateRubberBandSelection()
{
    if (!m_bandActive || !m_trackManager)
        return;
    QTLTimelineInfo *info = timelineInfo();
    const int h = m_hBar ? m_hBar->value() : 0;
    const int v = verticalScrollBar()->value();
    const int left = std::min(m_bandStart.x(), m_bandEnd.x()) - h;
    const int top = std::min(m_bandStart.y(), m_bandEnd.y()) - v;
    m_bandRect = QRect(left, top, std::abs(m_bandStart.x() - m_bandEnd.x()),
                       std::abs(m_bandStart.y() - m_bandEnd.y()));
    // One pixel larger each way, because a QRect without width or height meets nothing. A band
    // from (10, 40) to (60, 40) has height 0 and would select no clip; here its height is 1.
    const QRect test(m_bandRect.left(), m_bandRect.top(), m_bandRect.width() + 1, m_bandRect.height() + 1);

    // Taken before the states are restored, as the restoring already changes the selection and the
    // comparison at the end would then start from the wrong set.
    QList<QMediaBlockChunk *> before;
    m_trackManager->selectedBlocks(before);
    m_trackManager->root()->restoreCheckStates();

    const int firstTop = (v == 0 && top < 0) ? 0 : top;
    int row = rowAt(firstTop);
    // A band that begins above the first row finds no row there, so the walk starts at row 0.
    if (row < 0 && firstTop <= 0 && model() && model()->rowCount() > 0)
        row = 0;
    const int rows = model() ? model()->rowCount() : 0;
    for (; row >= 0 && row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QRect rowRect = visualRect(index);
        // A row that does not meet the band is passed over; the first one lying wholly below it
        // ends the walk.
        if (!rowRect.intersects(test)) {
            if (rowRect.top() > test.bottom())
                break;
            continue;
        }
        QTrackItemChunk *track = trackOfRow(row);
        if (!track || !isTrackEditable(track) || !info)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *item = static_cast<QBaseTrackChunk *>(node);
            const int x = item->startPos(info, false) - h;
            const int w = item->widthPos(info, false);
            // Both ranges leave out their right end. A clip at 100 with width 50 covers 100 to
            // 149, so a band starting at 150 does not touch it. With Ctrl held a touched item
            // turns to the opposite of its saved check, otherwise it is simply checked.
            if (std::max(x, test.left()) < std::min(x + w, test.right() + 1))
                item->setCheckState(m_ctrlHeld ? (item->tempCheck() != 0 ? 0 : 2) : 2);
        }
    }

    QList<QMediaBlockChunk *> after;
    m_trackManager->selectedBlocks(after);
    bool changed = after.size() != before.size();
    if (!changed) {
        // Equal counts can hide an exchange: with A and B before and B and C after, both sizes are
        // 2 and only looking up C shows the change.
        const std::set<QMediaBlockChunk *> old(before.begin(), before.end());
        for (QMediaBlockChunk *clip : after) {
            if (!old.count(clip)) {
                changed = true;
                break;
            }
        }
    }
    if (changed)
        m_trackManager->emitBlockSelectChangeSignal();
    viewport()->update();
}

// Also stops the scroll timer, which would otherwise go on sending moves and widening a band that
// has ended.
void QTrackView::resetRubberBand()
{
    m_bandStart = QPoint(-1, -1);
    m_bandEnd = QPoint(-1, -1);
    m_bandRect = QRect(0, 0, -1, -1);
    m_bandActive = false;
    m_movedSincePress = false;
    m_autoScrollTimer.stop();
}

void QTrackView::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractItemView::mouseReleaseEvent(event);
    const bool taken = m_blockEvent && m_blockEvent->mouseReleaseEvent(event);
    if (!taken && event->button() == Qt::LeftButton) {
        // A click is a press that started a band and saw no move before its release; only that
        // moves the playhead. The scroll value turns the viewport position into one on the
        // timeline, so x = 30 in a view scrolled by 500 stands for 530.
        if (m_bandActive && !m_movedSincePress && m_clickToSeek && m_playControl) {
            QTLTimelineInfo *info = timelineInfo();
            const qint64 t = m_playControl->reachableTime(
                info ? info->posToTime(event->pos().x() + (m_hBar ? m_hBar->value() : 0)) : 0);
            m_playControl->setCurrentTime(t, true);
            emit m_playControl->emitPlayTimeEdit(t);
        }
        resetRubberBand();
    }
    if (!taken)
        viewport()->update();
    m_mouseEditActive = false;
    emit emitIsCanSplit(canSplitAtPlayhead());
    // The context menu comes on the release, and only if the button is let go within the view.
    if (event->button() == Qt::RightButton && rect().contains(event->pos())) {
        QTLMenuManager *menus = m_timeline ? m_timeline->menuManager() : nullptr;
        if (m_builtInMenus && menus)
            menus->popupTrackMenu(event->pos());
        else
            emit emitShowCustomContextMenu(event->pos());
    }
}

// Coming back to the same item leaves a waiting tip alone; a new item starts the 200 ms delay
// again. Null hides the tip and forgets the item.
void QTrackView::setHoverItem(QBaseTrackChunk *item)
{
    if (!item) {
        QToolTip::hideText();
        m_hoverItem = nullptr;
        return;
    }
    if (item == m_hoverItem)
        return;
    m_hoverItem = item;
    if (m_toolTipsEnabled)
        m_toolTipTimer.start(200, this);
}

void QTrackView::showContextMenu(const QPoint &point)
{
    // With the built-in menus nothing is to be done here, as mouseReleaseEvent() opens the track
    // menu itself.
    if (!m_builtInMenus)
        emit emitShowCustomContextMenu(point);
}

void QTrackView::showSpeedMenu(const QPoint &point)
{
    QTLMenuManager *menus = m_timeline ? m_timeline->menuManager() : nullptr;
    if (m_builtInMenus && menus)
        menus->popupSpeedMenu(point);
}


void QTrackView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QAbstractItemView::mouseDoubleClickEvent(event);
    if (!m_blockEvent)
        return;
    if (QMediaBlockChunk *clip = m_blockEvent->blockAt(event->pos().x(), event->pos().y()))
        emit emitDoubleClickMediaChunk(clip);
}

// ---- hover and tool tip ----

void QTrackView::updateHover(const QPoint &viewportPoint)
{
    if (m_internalDrag || !m_blockEvent)
        return;
    QMediaBlockChunk *clip = nullptr;
    QEffectHeadTailChunk *item = nullptr;
    const int mode = m_blockEvent->hitTest(viewportPoint.x(), viewportPoint.y(), nullptr, &clip, &item);
    QBaseTrackChunk *hovered = nullptr;
    // Only a hit of mode 3 gets a tip, and an opening or closing item goes before the clip it lies
    // on. The clip is remembered for the group highlight whatever the mode was.
    if (mode == 3)
        hovered = item ? static_cast<QBaseTrackChunk *>(item) : clip;
    if (!hovered) {
        QToolTip::hideText();
        m_hoverItem = nullptr;
    } else if (hovered != m_hoverItem) {
        m_hoverItem = hovered;
        if (m_toolTipsEnabled)
            m_toolTipTimer.start(200, this);
    }
    m_hoverClip = clip;
    if (m_delegate && m_delegate->blockDelegate())
        m_delegate->blockDelegate()->setHighlightGroup(clip ? clip->groupIndex() : -1);
}

QString QTrackView::hoverTipText(QBaseTrackChunk *item) const
{
    if (!item)
        return QString();
    qint64 start = item->startTime();
    if (item->mediaType() == TLMediaHeadTail) {
        auto *ht = dynamic_cast<QEffectBlockChunk *>(item);
        QTLMediaChunk *owner = ht ? ht->mediaChunk() : nullptr;
        // Such an item's start counts from its clip. At 200 in a clip starting at 5000 the tip
        // shows 5200.
        start = item->startTime() + (owner ? owner->startTime() : 0);
    } else if (item->mediaType() == TLMediaTransition) {
        start = 0;
        if (auto *bridge = dynamic_cast<QTransitionBridgeChunk *>(item)) {
            // The left half is asked first and the right one only if there is none; a bridge with
            // neither shows 0.
            for (bool left : {true, false}) {
                QTransitionBlockChunk *half = bridge->transitionChunk(left);
                if (!half)
                    continue;
                QTLMediaChunk *owner = half->mediaChunk();
                start = (owner ? owner->startTime() : 0) + half->startTime();
                break;
            }
        }
    }
    QString type;
    auto *media = dynamic_cast<QTLMediaChunk *>(item);
    if (m_typeText && media)
        type = m_typeText(media);
    else
        type = QString::fromLatin1(mediaTypeName(item->mediaType()));
    QString text = QStringLiteral("%1%2\n").arg(tr("Name: "), QString::fromStdString(item->chunkName()))
        + QStringLiteral("%1%2\n").arg(tr("Start Time: "), formatTimeText(start))
        + QStringLiteral("%1%2\n").arg(tr("Duration: "), formatTimeText(item->duration()))
        + QStringLiteral("%1%2").arg(tr("Media Type: "), type);
    // Groups count from 0 inside and from 1 on screen, so index 0 reads as group 1.
    if (media && media->groupIndex() != -1)
        text += QStringLiteral("\n%1%2").arg(tr("Group Name: "),
                                              QStringLiteral("%1%2").arg(tr("group")).arg(media->groupIndex() + 1));
    return text;
}

void QTrackView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_blockEvent)
        m_blockEvent->leaveEvent();
    m_hoverItem = nullptr;
    QTrackBlockDelegate *blocks = m_delegate ? m_delegate->blockDelegate() : nullptr;
    // Repainted only if a group was lit, so that leaving the view otherwise costs no paint.
    if (blocks && blocks->highlightGroup() != -1) {
        blocks->setHighlightGroup(-1);
        viewport()->update();
    }
}

// ---- timers ----

void QTrackView::timerEvent(QTimerEvent *event)
{
    QTableView::timerEvent(event);
    if (event->timerId() == m_toolTipTimer.timerId()) {
        // A basic timer keeps firing until it is stopped; without this the tip would be shown
        // again every 200 ms.
        m_toolTipTimer.stop();
        if (m_hoverItem)
            QToolTip::showText(QCursor::pos(), hoverTipText(m_hoverItem), nullptr, QRect(), 4000);
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        autoScrollStep();
    }
}

// One tick of scrolling at the view's edge, for two cases. A drag of clips scrolls by steps that
// grow and is then replayed to the clip editor; a rubber band scrolls by single steps at a pace
// set by how far outside the cursor is.
void QTrackView::autoScrollStep()
{
    QRect visible = viewport()->rect();
    QPoint pos;
    if (m_internalDrag) {
        pos = m_lastDragPos;
        // During a drag the scrolling starts within the view, near its edge. The margin is at most
        // a third of each side, so that a still zone remains in the middle of a small view.
        const int mx = std::min(visible.width() / 3, m_autoScrollMargin);
        const int my = std::min(visible.height() / 3, m_autoScrollMargin);
        visible.adjust(mx, my, -mx, -my);
    } else {
        const QPoint global = m_lastMouseGlobal;
        pos = viewport()->mapFromGlobal(global);
        // Sent because a mouse resting outside the view makes no events of its own, while the band
        // must still follow.
        QMouseEvent move(QEvent::MouseMove, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }
    // Negative while the cursor is inside, otherwise the distance beyond the nearer edge. For a
    // width of 100 starting at 0, x = 50 gives -50, while 109 and -10 both give 9; which side it
    // is gets decided below by the centre.
    const int dy = std::max(pos.y() - visible.top(), visible.bottom() - pos.y()) - visible.height();
    const int dx = std::max(pos.x() - visible.left(), visible.right() - pos.x()) - visible.width();
    int delta = std::max(dx, dy);
    if (delta < 0)
        return;
    delta = std::max(delta, 7);
    QScrollBar *vBar = verticalScrollBar();
    if (!m_internalDrag) {
        // The farther out, the shorter the interval: the lower limit of 7 gives 4900 / 49 = 100
        // ms, a distance of 14 gives 25 ms, and beyond 70 the division gives 0, a timer that fires
        // whenever the event loop is free.
        m_autoScrollTimer.start(4900 / (delta * delta), this);
        if (dy > 0)
            vBar->triggerAction(pos.y() < visible.center().y() ? QAbstractSlider::SliderSingleStepSub
                                                               : QAbstractSlider::SliderSingleStepAdd);
        if (dx > 0 && m_hBar)
            m_hBar->triggerAction(pos.x() < visible.center().x() ? QAbstractSlider::SliderSingleStepSub
                                                                 : QAbstractSlider::SliderSingleStepAdd);
        // Converted after the scroll bars have moved, so the band's end takes in the part that
        // just came into view.
        m_bandEnd = viewportToContents(pos);
        updateRubberBandSelection();
        return;
    }
    // The step grows by one pixel position with each tick, up to the larger of the two page steps.
    const int pages = std::max(vBar->pageStep(), m_hBar ? m_hBar->pageStep() : 0);
    if (m_autoScrollCount < pages)
        ++m_autoScrollCount;
    if (dy > 0)
        vBar->setValue(vBar->value() + (pos.y() < visible.center().y() ? -m_autoScrollCount : m_autoScrollCount));
    if (dx > 0 && m_hBar)
        m_hBar->setValue(m_hBar->value() + (pos.x() < visible.center().x() ? -m_autoScrollCount : m_autoScrollCount));
    if (m_blockEvent) {
        // The cursor stands still but the tracks beneath it have moved, so the drag is worked out
        // again at the same viewport point.
        QMouseEvent move(QEvent::MouseMove, m_lastDragPos, viewport()->mapToGlobal(m_lastDragPos), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        m_blockEvent->dragMove(&move);
    }
}

// ---- keys, focus, window ----

void QTrackView::keyPressEvent(QKeyEvent *event)
{
    QAbstractItemView::keyPressEvent(event);
    if (m_blockEvent)
        m_blockEvent->keyPressEvent(event);
    if (m_signFilter)
        m_signFilter->handleKeyPress(event);
    // Noted before the shortcuts can be found disabled, since snapping and the rubber band depend
    // on Ctrl even then.
    if (event->modifiers() == Qt::ControlModifier)
        m_ctrlHeld = true;
    if (m_timeline && !m_timeline->keysEnabled())
        return;
    if (event->matches(QKeySequence::SelectAll)) {
        selectAllBlocks();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        // Selected keyframes go first; the clips stay.
        if (m_keyframeFilter && m_keyframeFilter->deleteSelectedKeyframes()) {
            event->accept();
            return;
        }
        deleteSelectedBlocks();
        event->accept();
        return;
    }
    // An exact comparison: Ctrl together with Shift does not count as one of these shortcuts.
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_C) {
            copySelectedBlocks();
            event->accept();
        } else if (event->key() == Qt::Key_X) {
            cutSelectedBlocks();
            event->accept();
        } else if (event->key() == Qt::Key_V) {
            pasteAtPlayhead();
            event->accept();
        }
    }
}

void QTrackView::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
    if (m_blockEvent)
        m_blockEvent->keyReleaseEvent(event);
    if (m_signFilter)
        m_signFilter->handleKeyRelease(event);
    if (!(event->modifiers() & Qt::ControlModifier))
        m_ctrlHeld = false;
}

void QTrackView::focusOutEvent(QFocusEvent *event)
{
    QAbstractItemView::focusOutEvent(event);
    // A Ctrl key let go while another widget has the focus sends no release here, and the flag
    // would stay set.
    m_ctrlHeld = false;
    if (m_blockEvent)
        m_blockEvent->focusOutEvent();
}

bool QTrackView::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && testAttribute(Qt::WA_NoSystemBackground)) {
        // The frame's background as the style would fill it, but where the viewport lies: that paints all of
        // itself. What the scroll bars leave clear shows it.
        QPainter frame(this);
        frame.setClipRegion(static_cast<QPaintEvent *>(event)->region() - viewport()->geometry());
        frame.fillRect(rect(), m_background);
    }
    // A drag still over the view when the window loses activation is ended as if it had left.
    if (event->type() == QEvent::WindowDeactivate && m_dragOver) {
        QDragLeaveEvent leave;
        dragLeaveEvent(&leave);
    }
    return QAbstractItemView::event(event);
}

void QTrackView::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (m_blockEvent)
        m_blockEvent->changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_autoScrollTimer.stop();
}

bool QTrackView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave && m_blockEvent)
        m_blockEvent->unsetViewCursor();
    // The view shows its own tips; the item view's help event would ask the
    // track model for one, get none and hide the clip's tip at once.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractItemView::viewportEvent(event);
}

void QTrackView::updateGeometries()
{
    QTableView::updateGeometries();
    // Set after the base call, which works out a step of its own each time. The rubber band's
    // scrolling moves by this step.
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        verticalScrollBar()->setSingleStep(2);
}

// ---- painting ----

void QTrackView::paintEvent(QPaintEvent *event)
{
    {
        // The waveforms the clips ask for go to the workers together once the rows are painted.
        QBaseAudioRefreshObject::Batch waveforms;
        // When the kept frame cannot serve, the ground goes first and the rows over it. The
        // ground's painter has its own scope, as a widget takes only one painter at a time and the
        // table view opens another.
        if (!paintKeptFrame(event)) {
            {
                QPainter ground(viewport());
                paintGround(ground, event->region());
            }
            QTableView::paintEvent(event);
        }
    }
    // The band is drawn on the screen after the rows and never into the kept frame, so moving or
    // ending it leaves nothing behind there.
    if (m_bandActive) {
        QPainter p(viewport());
        QPen pen(m_bandOutline, 1, Qt::DotLine, Qt::FlatCap, Qt::BevelJoin);
        p.setPen(pen);
        p.setBrush(m_bandFill);
        p.drawRect(m_bandRect);
    }
    if (!m_paintGuideLines || !m_overlay)
        return;
    m_overlay->clearGuideLines();
    // Edges are matched only during an edit or a drag over the view, and Ctrl suspends it just as
    // it suspends snapping. The guides of the time markers further down are asked for in either
    // case.
    const bool editing = (m_blockEvent && m_blockEvent->editMode() != 0) || m_dragOver;
    QTLTimelineInfo *info = timelineInfo();
    if (editing && m_timelineSnap && !m_ctrlHeld && !(m_blockEvent && m_blockEvent->isCtrlHeld()) && info) {
        const int rows = model() ? model()->rowCount() : 0;
        std::vector<GuideProbe> probes;
        for (int row = 0; row < rows; ++row) {
            QTrackItemChunk *track = trackOfRow(row);
            if (!track || track->checkedCount() == 0)
                continue;
            for (QTreeNode *node : track->children()) {
                auto *item = static_cast<QBaseTrackChunk *>(node);
                if (item->checkState() != 2)
                    continue;
                const int x1 = item->startPos(info, false);
                // A probe holds the row and both edges of a checked item: one at 120 with width 80
                // gives 120 and 200.
                probes.push_back({row, x1, x1 + item->widthPos(info, false)});
            }
        }
        matchGuideLines(probes);
    }
    if (m_timeSignView)
        m_timeSignView->addSnapGuide(m_overlay);
    if (m_signFilter)
        m_signFilter->drawSnapLine(m_overlay);
    m_overlay->updateIfGuideLines();
}
