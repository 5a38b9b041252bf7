// Drops onto the track view: files from other programs, library media from
// this process (pending blocks that follow the drag), and the drags that the
// track header forwards.

#include "timeline/view/QTrackView.h"

#include "timeline/edit/QTLMediaBlockEvent.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/GMTLTrackCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMDragTokenRegistry.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <QtDebug>
#include <algorithm>

namespace {

const char *const kUriList = "text/uri-list";

using timeline::endOf;

} // namespace

// An empty list lets every file through, even one without a suffix. Otherwise the entries must be
// lower case with a leading dot, as only the file's side is converted here: a suffix "MP4" is
// looked up as ".mp4".
bool QTrackView::isSuffixAccepted(const QString &suffix) const
{
    if (m_acceptedSuffixes.isEmpty())
        return true;
    if (suffix.isEmpty())
        return false;
    return m_acceptedSuffixes.contains(QLatin1Char('.') + suffix.toLower(), Qt::CaseSensitive);
}

bool QTrackView::isBlockDragAcceptable(const QMimeData *data, const QObject *source) const
{
    // Any X11 client may offer this type: only a token of this process counts.
    return QGMDragTokenRegistry::instance().resolve(data, m_blockMimeType, source).isValid();
}

void QTrackView::setPendingDragging(bool on)
{
    // Walks m_pendingBlocks, so a call made after that list is cleared reaches no block.
    // handleDrop therefore resets the flag before it empties the list.
    for (QTLMediaChunk *block : m_pendingBlocks)
        block->setBool(TRACK_B_DRAGING_KEY, on);
}

namespace {

// The model row of the lowest track: the reverse spacer, when there is one, stays first.
int bottomTrackRow(QTrackManager *manager)
{
    // With a reverse track at index 0 the lowest real track is at 1; without one, or without a
    // manager, the answer is 0.
    QTrackItemChunk *first = manager ? manager->trackAt(0) : nullptr;
    return first && first->isReverseTrack() ? 1 : 0;
}

// A track for media that found none: under all others when they were let go below the last track (the tracks show
// newest on top, so that is where the pointer was), else on top as before.
QTrackItemChunk *newDropTrack(QGMTimeLineWgt *timeline, QTrackManager *manager, bool below)
{
    if (!timeline || !manager)
        return nullptr;
    return below ? timeline->insertTrack(0, bottomTrackRow(manager)) : timeline->appendTrack();
}

} // namespace

// Makes a block and enters it in m_pendingBlocks, the list that handleDragEnter expects to find
// filled. The list keeps the pointer and removePendingBlocks deletes it, so a caller must not
// delete the returned block. A duration of zero or less gives null and leaves the list as it was.
QMediaBlockChunk *QTrackView::createPendingBlock(qint64 duration, int mediaType)
{
    if (duration <= 0 || !m_timeline)
        return nullptr;
    QMediaBlockChunk *block = m_timeline->createMediaBlock(duration, mediaType);
    if (block)
        m_pendingBlocks.append(block);
    return block;
}

// Takes the drag preview back: copies first, then the pending blocks, the play duration, and last
// the track made for the drag. It runs when a drag leaves and also before a new one fills the
// list, so it has to cope with an empty list.
void QTrackView::removePendingBlocks()
{
    // The insert-mode copies point back at the pending blocks: they go first.
    if (m_mouseOperation == 1 && m_blockEvent)
        m_blockEvent->clearProxies();
    qint64 latestEnd = 0;
    for (QTLMediaChunk *chunk : m_pendingBlocks) {
        auto *block = dynamic_cast<QMediaBlockChunk *>(chunk);
        // A block that found no place has no owner track. It skips the removal and does not count
        // towards latestEnd, but is deleted like the others.
        if (block && block->ownerTrack() && m_trackManager) {
            m_trackManager->removeBlockChunk(block->ownerTrack(), block, true);
            // The end is read after the block has left its track but before the delete below,
            // while the object still exists.
            latestEnd = std::max(latestEnd, endOf(block));
        }
        delete chunk;
    }
    if (m_trackManager && m_trackManager->comparePlayDuration(latestEnd) != -1)
        m_trackManager->setPlayDuration(-1);
    // The blocks are off the track by now, so the row can go without taking a pending block with
    // it. The row is looked up before the pointer is reset; a negative row means there is nothing
    // to delete.
    if (m_dropTarget && m_timeline) {
        const int row = m_timeline->rowOfTrack(m_dropTarget);
        m_dropTarget = nullptr;
        // Its making was not recorded either.
        QGMTLRecordingOff off(m_undoManager);
        if (row >= 0)
            m_timeline->deleteTrack(row);
    }
    // The loop above has freed these entries, so the list must not outlive this call with them in
    // it.
    m_pendingBlocks.clear();
    updateHorizontalRange();
    viewport()->update();
}

// Only frees the blocks. Unlike removePendingBlocks it does not take them off a track, adjust the
// play duration or delete the track in m_dropTarget.
void QTrackView::deletePendingBlocks()
{
    qDeleteAll(m_pendingBlocks);
    m_pendingBlocks.clear();
}

// Starts at the row under p and returns the first editable track that can take a clip of the given
// length at that time. When m_mouseOperation is 1 occupied tracks qualify too, unless checkOverlap
// asks for the test. row is written only on success, so callers set their own default first.
QTrackItemChunk *QTrackView::findDropTrack(const QPoint &p, qint64 length, int &row, bool checkOverlap) const
{
    QTLTimelineInfo *info = timelineInfo();
    if (p.x() < 0 || p.y() < 0 || !info || !model())
        return nullptr;
    // p is in viewport coordinates, so the horizontal scroll offset is added before the position
    // is turned into a time.
    const qint64 t = info->posToTime(p.x() + (m_hBar ? m_hBar->value() : 0));
    const QModelIndex start = indexAt(p);
    if (!start.isValid())
        return nullptr;
    QTrackItemChunk *first = trackOfRow(start.row());
    // Rows go up the screen as the timeline shows its tracks in reverse; from the spacer, down.
    const int step = first && first->isReverseTrack() ? 1 : -1;
    // With a step of -1 a start at row 3 tries 3, 2, 1 and 0. Locked or spacer rows are passed
    // over and do not end the search.
    for (int r = start.row(); r >= 0 && r < model()->rowCount(); r += step) {
        QTrackItemChunk *track = trackOfRow(r);
        if (!track || track->isReverseTrack() || !isTrackEditable(track))
            continue;
        bool free = true;
        if (m_mouseOperation != 1 || checkOverlap) {
            for (QTreeNode *node : track->children()) {
                auto *item = static_cast<QBaseTrackChunk *>(node);
                // Clips that only touch do not overlap. Against an item from 100 to 200, a length
                // of 50 at time 200 compares 200 < 200 and fits, while at 150 it compares 150 <
                // 200 and is refused.
                if (std::max(item->startTime(), t) < std::min(endOf(item), t + length)) {
                    free = false;
                    break;
                }
            }
        }
        if (free) {
            row = r;
            return track;
        }
    }
    return nullptr;
}

// indexAt is also invalid beside the rows, so the bottom edge of the last row has to decide. An
// empty model gives false, which makes newDropTrack append a track instead of inserting one at the
// bottom.
bool QTrackView::isBelowLastTrack(const QPoint &p) const
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0 || indexAt(p).isValid())
        return false;
    return p.y() > visualRect(model()->index(rows - 1, 0)).bottom();
}

// Moves the clips to a new lowest track and keeps their start times. handleDrop calls it before it
// looks at m_dropTarget, so the track made here is the one it then records.
void QTrackView::moveDropToOwnTrack()
{
    if (!m_timeline || !m_trackManager)
        return;
    // What the drop would commit: the move copies in insert mode, else the pending blocks themselves.
    QList<QMediaBlockChunk *> placed;
    // handleDrop chooses between copies and pending blocks by this same condition when it checks
    // who sits on the new track. The two must stay alike.
    if (m_mouseOperation == 1 && m_blockEvent && !m_blockEvent->proxies().empty()) {
        for (QMediaBlockChunk *proxy : m_blockEvent->proxies())
            placed << proxy;
    } else {
        for (QTLMediaChunk *chunk : m_pendingBlocks)
            if (auto *block = dynamic_cast<QMediaBlockChunk *>(chunk))
                placed << block;
    }
    QTrackItemChunk *made = m_dropTarget;
    // Nothing needs to move when the drag's own track is already the lowest one and holds each
    // placed clip. A second track would then only replace the first.
    const bool alreadyThere = made && m_trackManager->trackIndex(made) == bottomTrackRow(m_trackManager)
                              && std::all_of(placed.begin(), placed.end(), [made](QMediaBlockChunk *block) {
                                     return block->ownerTrack() == made;
                                 });
    if (placed.isEmpty() || alreadyThere)
        return;
    // Recorded with the drop, as the track a drag makes (see handleDrop).
    QGMTLRecordingOff off(m_undoManager);
    QTrackItemChunk *own = newDropTrack(m_timeline, m_trackManager, true);
    if (!own)
        return;
    for (QMediaBlockChunk *block : placed) {
        // A block leaves its old track before the new one takes it, so it is never listed under
        // both.
        if (QTrackItemChunk *from = block->ownerTrack())
            m_trackManager->removeBlockChunk(from, block, false);
        m_trackManager->addBlockChunk(own, block);
        block->setCheckState(2);
    }
    // A track this drag made elsewhere is left without clips.
    if (made && made != own && made->childCount() == 0) {
        const int row = m_timeline->rowOfTrack(made);
        if (row >= 0)
            m_timeline->deleteTrack(row);
    }
    m_dropTarget = own;
}

// Lays the pending blocks end to end from the pointer's time on one track. Without commit this is
// the preview: the blocks themselves when m_mouseOperation is 0, linked copies otherwise. With
// commit the blocks themselves are placed and recorded for undo, and the pending list is emptied.
void QTrackView::placePendingBlocks(bool commit)
{
    m_committedBlocks.clear();
    if (m_blockEvent)
        m_blockEvent->clearProxies();
    // The blocks are placed as one run, so outside insert mode the track needs a single gap for
    // the sum: lengths of 100, 50 and 50 ask for 200 free units.
    qint64 total = 0;
    for (QTLMediaChunk *block : m_pendingBlocks)
        total += block->duration();
    QTLTimelineInfo *info = timelineInfo();
    if (total <= 0 || !info || !m_trackManager || !m_timeline)
        return;
    // The caller must set the matching point beforehand, since both are reset to (-1, -1) at the
    // end of a completed placement.
    const QPoint point = commit ? m_dropPoint : m_dragPoint;
    int row = -1;
    QTrackItemChunk *track = findDropTrack(point, total, row, false);
    if (!track) {
        // While the drag runs the track is only a place to show the clips: the drop records it with them.
        QGMTLRecordingOff off(commit ? nullptr : m_undoManager);
        track = newDropTrack(m_timeline, m_trackManager, isBelowLastTrack(point));
        row = m_timeline->rowOfTrack(track);
        if (!commit)
            m_dropTarget = track;
    }
    if (!track)
        return;
    const qint64 t = info->posToTime(point.x() + (m_hBar ? m_hBar->value() : 0));
    // The earlier selection is cleared before the loop, because setCheckState below marks the
    // newly placed clips one by one.
    m_trackManager->root()->setAllChildrenChecked(false);
    clearAttachedSelections();
    // Start of the next block. From t = 1000, lengths of 300 and 200 give starts of 1000 and 1300,
    // and running ends at 1500, the value compared with the play duration.
    qint64 running = t;
    for (QTLMediaChunk *chunk : m_pendingBlocks) {
        auto *block = dynamic_cast<QMediaBlockChunk *>(chunk);
        if (!block)
            continue;
        block->setStartTime(running);
        // A block that cannot be fitted ends the run, and the ones after it stay without a track.
        // The duration is added only after this call, so a length changed by it counts for the
        // next start.
        if (!fitToFixedLength(block))
            break;
        running += block->duration();
        QMediaBlockChunk *placed = block;
        // The copy goes on the track while the original stays off it, linked both ways. If copying
        // fails the block is skipped, but running has already advanced, so its space stays empty.
        if (!commit && m_mouseOperation != 0 && m_blockEvent) {
            placed = m_timeline->copyMediaBlock(block);
            if (!placed)
                continue;
            placed->setLinkedSourceChunk(block);
            block->setLinkedChunk(placed);
            m_blockEvent->addProxy(placed);
        }
        m_trackManager->addBlockChunk(track, placed);
        placed->setCheckState(2);
        if (commit)
            m_committedBlocks.append(block);
    }
    // A preview made of copies leaves the play duration alone; it grows only when the pending
    // blocks themselves are on the track.
    if ((!commit && m_mouseOperation == 0) || commit) {
        if (m_trackManager->comparePlayDuration(running) == 1)
            m_trackManager->setPlayDuration(running);
    }
    updateHorizontalRange();
    viewport()->update();
    if (row >= 0)
        ensureRowVisible(row);
    if (!commit) {
        // Horizontally the drag begins at the pointer, vertically at the top of the chosen row.
        // This has to come before m_dragPoint is reset below.
        if (m_blockEvent)
            m_blockEvent->beginBlockDrag(QPoint(m_dragPoint.x(), visualRect(model()->index(row, 0)).top()));
    } else {
        // Blocks without a track, such as those after a failed fit, have no other owner and are
        // deleted here. The rest belong to their tracks, so clearing the list does not lose them.
        for (QTLMediaChunk *chunk : m_pendingBlocks)
            if (!chunk->ownerTrack())
                delete chunk;
        m_pendingBlocks.clear();
        for (QTLMediaChunk *chunk : m_committedBlocks)
            recordUndoCommand<GMTLAddMediaCommand>(m_undoManager, m_timeline, static_cast<QMediaBlockChunk *>(chunk));
        m_committedBlocks.clear();
    }
    m_dropPoint = QPoint(-1, -1);
    m_dragPoint = QPoint(-1, -1);
    m_trackManager->emitBlockSelectChangeSignal();
}

// ---- Qt's drag events ----

bool QTrackView::dragMoveCore(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && data->hasFormat(QLatin1String(kUriList))) {
        event->setDropAction(Qt::CopyAction);
        return true;
    }
    if (!data || !data->hasFormat(m_blockMimeType))
        return false;
    // With a margin of 20, a viewport 800 wide has an inner area from x = 20 to 779; a pointer at
    // x = 10 starts the scrolling.
    const QRect inner = viewport()->rect().adjusted(m_autoScrollMargin, m_autoScrollMargin, -m_autoScrollMargin,
                                                    -m_autoScrollMargin);
    m_lastDragPos = event->pos();
    m_dragOver = true;
    if (m_blockEvent)
        m_blockEvent->setDragInProgress(true);
    if (!inner.contains(event->pos())) {
        // Started only when idle: move events keep arriving in the margin, and a restart on each
        // would reset the count and put off the next tick.
        if (!m_autoScrollTimer.isActive()) {
            m_autoScrollCount = 0;
            m_autoScrollTimer.start(100, this);
        }
        return true;
    }
    m_autoScrollTimer.stop();
    if (m_blockEvent) {
        // During a drag and drop Qt delivers drag events instead of mouse moves, so one is built
        // with the left button held for m_blockEvent to follow.
        const QPoint global = viewport()->mapToGlobal(event->pos());
        QMouseEvent move(QEvent::MouseMove, event->pos(), window()->mapFromGlobal(global), global, Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        m_blockEvent->dragMove(&move);
    }
    return true;
}

void QTrackView::dragMoveEvent(QDragMoveEvent *event)
{
    if (dragMoveCore(event))
        event->accept();
    else
        event->ignore();
}

bool QTrackView::handleDragEnter(QDropEvent *event, const QObject *source)
{
    const QMimeData *data = event->mimeData();
    if (!data)
        return false;
    if (data->hasFormat(QLatin1String(kUriList))) {
        if (!data->hasUrls())
            return true;
        // The accepted paths are kept for handleDrop. URLs that are not local files yield an empty
        // path and are left out; one usable entry is enough to accept the drag.
        m_dropFiles.clear();
        for (const QUrl &url : data->urls()) {
            const QString path = url.toLocalFile();
            if (path.isEmpty())
                continue;
            const QFileInfo file(path);
            if ((file.isFile() && isSuffixAccepted(file.suffix())) || (file.isDir() && m_acceptFolders))
                m_dropFiles << path;
        }
        return !m_dropFiles.isEmpty();
    }
    if (data->hasFormat(m_blockMimeType)) {
        if (!isBlockDragAcceptable(data, source)) {
            qDebug() << "-----no accept!!!!--------";
            return false;
        }
        // Must come before the signal below, which fills the same list. Otherwise leftovers of an
        // earlier drag would be mixed with the new blocks.
        removePendingBlocks();
        // removePendingBlocks resets this only when there is a timeline.
        m_dropTarget = nullptr;
        // The receivers have to create their blocks while the signal is being emitted, as the list
        // is checked right after it.
        emit emitDropAddChunk(const_cast<QMimeData *>(data));
        if (m_pendingBlocks.isEmpty())
            return false;
        setPendingDragging(true);
        // Set before placePendingBlocks, which takes its row and start time from this point.
        m_dragPoint = event->pos();
        if (m_trackManager)
            m_trackManager->emitTrackOpeateChangeSignal();
        placePendingBlocks(false);
        m_internalDrag = true;
        return true;
    }
    return false;
}

void QTrackView::dragEnterEvent(QDragEnterEvent *event)
{
    m_paintGuideLines = true;
    if (!m_dropEnabled) {
        event->ignore();
        return;
    }
    // The drag comes over from the header and its preview already exists. Running handleDragEnter
    // again would delete the blocks and ask for new ones, so only the flags change hands.
    if (m_headerDrag) {
        m_headerDrag = false;
        m_externalDragInside = true;
        event->accept();
        return;
    }
    emit emitDragEnter();
    if (handleDragEnter(event, event->source())) {
        m_mouseEditActive = true;
        m_externalDragInside = true;
        event->accept();
    } else {
        event->ignore();
    }
}

// Crossing between header and view sends a leave event to one of them while the drag goes on over
// the other. Checking the cursor against both areas keeps the preview from being removed in that
// case.
bool QTrackView::isDragStillInside() const
{
    const bool inHeader = isCursorInside(m_header, 1, 1, 0, 0);
    const bool inView = isCursorInside(const_cast<QTrackView *>(this), 0, 1, -11, 0);
    qDebug() << "-----QTrackView::dragLeaveEvent----------" << inHeader << inView;
    return inHeader || inView;
}

void QTrackView::handleDragLeave()
{
    emit emitDragLeave();
    m_autoScrollTimer.stop();
    // Remembered before the list is emptied, so that the selection signal is sent only when blocks
    // were really taken away.
    const bool had = !m_pendingBlocks.isEmpty();
    removePendingBlocks();
    // Called after the preview is gone, so that it judges the tracks as they remain.
    if (m_timeline)
        m_timeline->ensureEmptyTrack();
    if (had && m_trackManager)
        m_trackManager->emitBlockSelectChangeSignal();
    m_dropTarget = nullptr;
    m_internalDrag = false;
    m_dragOver = false;
    m_headerDrag = false;
    m_externalDragInside = false;
    if (m_blockEvent)
        m_blockEvent->endBlockDrag();
}

void QTrackView::dragLeaveEvent(QDragLeaveEvent *)
{
    if (isDragStillInside())
        return;
    m_mouseEditActive = false;
    handleDragLeave();
}

// Files are only handed on through a signal. For library media the placement shown during the drag
// becomes final, and this is where it enters the undo history. False means there was nothing to
// drop.
bool QTrackView::handleDrop(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data)
        return false;
    if (data->hasFormat(QLatin1String(kUriList))) {
        if (m_dropFiles.isEmpty())
            return false;
        // Set before the signal, so that a committing placePendingBlocks started by a receiver
        // finds the drop position.
        m_dropPoint = event->pos();
        if (m_trackManager)
            m_trackManager->emitTrackOpeateChangeSignal();
        // Passes a copy, so the receivers' list stays intact if m_dropFiles changes while they
        // run.
        emit emitDropFiles(QStringList(m_dropFiles));
        if (m_timeline)
            m_timeline->ensureEmptyTrack();
    } else if (data->hasFormat(m_blockMimeType)) {
        if (m_pendingBlocks.isEmpty())
            return false;
        // Let go below the last track: the clips get a track of their own, as a drag entering there does, and
        // the clips of the row the pointer last crossed stay where they are.
        if (isBelowLastTrack(event->pos()))
            moveDropToOwnTrack();
        // The track made for this drag: one undo of the drop takes it away with the clips, or it goes now when
        // the clips were let go elsewhere.
        QTrackItemChunk *made = m_dropTarget;
        if (made) {
            bool holds = false;
            if (m_mouseOperation == 1 && m_blockEvent && !m_blockEvent->proxies().empty()) {
                for (QMediaBlockChunk *proxy : m_blockEvent->proxies())
                    holds = holds || proxy->ownerTrack() == made;
            } else {
                for (QTLMediaChunk *chunk : m_pendingBlocks)
                    holds = holds || chunk->ownerTrack() == made;
            }
            // made is set to null after the deletion, so that neither the move nor the undo
            // command below refers to a track that no longer exists.
            if (!holds) {
                QGMTLRecordingOff off(m_undoManager);
                const int row = m_timeline ? m_timeline->rowOfTrack(made) : -1;
                if (row >= 0)
                    m_timeline->deleteTrack(row);
                made = nullptr;
            }
        }
        // From here on the track is a permanent one. If it stayed in m_dropTarget, the next
        // removePendingBlocks would delete it along with the dropped clips.
        m_dropTarget = nullptr;
        setPendingDragging(false);
        m_internalDrag = false;
        m_dragOver = false;
        if (m_blockEvent)
            m_blockEvent->endBlockDrag();
        updateHorizontalRange();
        if (m_mouseOperation == 1) {
            if (m_blockEvent)
                m_blockEvent->endMoveChunkSet(true, made);
            if (m_trackManager)
                m_trackManager->emitBlockSelectChangeSignal();
            // Asked once and kept, so that the begin and end calls stay paired even if the
            // recording state changes in between.
            const bool records = m_undoManager && m_undoManager->isUndoRecording();
            if (records)
                m_undoManager->beginUndoEvents(QStringLiteral("dropEvent Undo Operate!"));
            if (m_timeline)
                m_timeline->ensureEmptyTrack();
            if (records)
                m_undoManager->endUndoEvents();
            if (m_undoManager)
                m_undoManager->setParentCommand(nullptr);
        } else {
            QGMTLUndoGroup group(m_undoManager, QStringLiteral("drag add inside medias"));
            recordUndoCommand<GMTLResetSelectCommand>(m_undoManager, m_timeline);
            // The track is recorded ahead of the clips that sit on it. Its index is read before
            // ensureEmptyTrack has a chance to alter the tracks.
            if (made)
                recordUndoCommand<GMTLAddTrackCommand>(m_undoManager, m_timeline, m_trackManager->trackIndex(made));
            if (m_timeline)
                m_timeline->ensureEmptyTrack();
            for (QTLMediaChunk *chunk : m_pendingBlocks)
                recordUndoCommand<GMTLAddMediaCommand>(m_undoManager, m_timeline,
                                                       static_cast<QMediaBlockChunk *>(chunk));
        }
        // The blocks now belong to their tracks.
        m_pendingBlocks.clear();
        viewport()->update();
        m_autoScrollTimer.stop();
    } else {
        return false;
    }
    emit emitIsCanSplit(canSplitAtPlayhead());
    // While the receivers run, for instance in a dialog with its own event loop, dragEnterEvent
    // turns new drags away.
    m_dropEnabled = false;
    emit emitFinishDrop();
    m_dropEnabled = true;
    return true;
}

void QTrackView::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the flags that handleDragLeave would reset are
    // cleared here.
    m_externalDragInside = false;
    m_headerDrag = false;
    const bool done = handleDrop(event);
    m_mouseEditActive = false;
    if (done)
        event->accept();
    else
        event->ignore();
}

// ---- drags the track header forwards ----

void QTrackView::headerDragEnterEvent(QDropEvent *event)
{
    // Counterpart of the handover in dragEnterEvent: the drag was already over the view, so its
    // blocks are kept and only the flags swap.
    if (m_externalDragInside) {
        m_externalDragInside = false;
        m_headerDrag = true;
        event->accept();
        return;
    }
    emit emitDragEnter();
    // A horizontal position in the header has no meaning as a time, so x becomes 0 and the clips
    // start at the left edge of the visible range. With the scroll bar at 250 that is the time at
    // position 250.
    QDragEnterEvent enter(QPoint(0, event->pos().y()), event->possibleActions(), event->mimeData(), Qt::LeftButton,
                          Qt::NoModifier);
    if (handleDragEnter(&enter, event->source())) {
        m_headerDrag = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void QTrackView::headerDragLeaveEvent(QDropEvent *)
{
    if (isDragStillInside())
        return;
    handleDragLeave();
}

void QTrackView::headerDragMoveEvent(QDropEvent *event)
{
    // At x = 0 the pointer lies outside the inner area whenever the scroll margin is above zero,
    // so dragMoveCore then runs the auto-scroll timer instead of moving the clips.
    QDragMoveEvent move(QPoint(0, event->pos().y()), event->possibleActions(), event->mimeData(), Qt::LeftButton,
                        Qt::NoModifier, QEvent::DragMove);
    if (dragMoveCore(&move))
        event->accept();
    else
        event->ignore();
}

void QTrackView::headerDropEvent(QDropEvent *event)
{
    m_externalDragInside = false;
    m_headerDrag = false;
    // The rebuilt event exists only for handleDrop; the answer has to be set on the original one,
    // which is what the drag's sender sees.
    QDropEvent drop(QPoint(0, event->pos().y()), event->possibleActions(), event->mimeData(), Qt::LeftButton,
                    Qt::NoModifier);
    if (handleDrop(&drop))
        event->accept();
    else
        event->ignore();
}
