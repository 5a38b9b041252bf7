/*
 * Lets an opening or closing effect be dragged onto a clip, shows it there while the drag runs and
 * puts it into the model on drop. One reusable drag item carries the state: drag enter has it
 * filled by signal receivers, each drag move takes it off its clip and hangs it on the clip half
 * under the pointer, and leave or drop takes it off again. The drop reads the target clip and side
 * from that item, so the last successful move decides the result. Trim, resize and undo callbacks
 * then keep the placed items, their ratios and the painting in step.
 */
#include "timeline/edit/QTLHeadTailEventFilter.h"

#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLHeadTailDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMDragTokenRegistry.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUndoStack>
#include <QtDebug>
#include <vector>

namespace {

// One string serves as the mime format, the kind asked of the token registry and the name of the
// filter.
const char *const kHeadTailType = "media/x-timeLine-headTail";

// Appends the clips in the order collectChunks yields them and drops chunks of other types. The
// output is not cleared first, so callers pass an empty vector.
void clipsInOrder(QTrackItemChunk *track, std::vector<QMediaBlockChunk *> &out)
{
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, true);
    for (QBaseTrackChunk *item : items) {
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
            out.push_back(clip);
    }
}

} // namespace

QTLHeadTailEventFilter::QTLHeadTailEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view), m_manager(new QTLHeadTailManager)
{
    installOnViewport();
    setName(QLatin1String(kHeadTailType));
    if (view) {
        connect(view, &QTrackView::emitStartResize, this, &QTLHeadTailEventFilter::mediaOperateStart);
        connect(view, &QTrackView::emitEndResize, this, &QTLHeadTailEventFilter::mediaOperateEnd);
    }
}

QTLHeadTailEventFilter::~QTLHeadTailEventFilter()
{
    // No clip is touched here: the timeline may have deleted its clips already.
    delete m_dragItem;
    delete m_manager;
}

// The same object is reused from drag to drag and stays owned by the filter until the destructor,
// so callers must not delete it or keep it as a model item.
QEffectHeadTailChunk *QTLHeadTailEventFilter::createHeadTailChunk()
{
    if (!m_dragItem) {
        m_dragItem = new QEffectHeadTailChunk;
        m_dragItem->resetItem();
        m_dragItem->setDragItem(true);
    }
    return m_dragItem;
}

// Null as soon as one link of the chain view, rows, blocks is missing, hence the check at each
// use.
QTLHeadTailDelegate *QTLHeadTailEventFilter::headTailDelegate() const
{
    QTrackDelegate *rows = m_view ? m_view->trackDelegate() : nullptr;
    QTrackBlockDelegate *blocks = rows ? rows->blockDelegate() : nullptr;
    return blocks ? blocks->headTailDelegate() : nullptr;
}

void QTLHeadTailEventFilter::repaint()
{
    if (m_view)
        m_view->viewport()->update();
}

bool QTLHeadTailEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_view || watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        return handleDragEnter(drag, drag->source());
    }
    case QEvent::DragMove:
        return handleDragMove(static_cast<QDropEvent *>(event));
    case QEvent::DragLeave:
        return handleDragLeave(event);
    case QEvent::Drop:
        return handleDrop(static_cast<QDropEvent *>(event));
    default:
        return false;
    }
}

// Both sides of the clip are cleared, so it does not matter which half the preview was on. The
// clip is found through the drag item's own link, so this has to run before that link is changed.
// Without a clip it does nothing to the model.
void QTLHeadTailEventFilter::detachDragItem()
{
    QMediaBlockChunk *clip = m_dragItem ? dynamic_cast<QMediaBlockChunk *>(m_dragItem->mediaChunk()) : nullptr;
    if (clip) {
        clip->effectController()->setDragHeadTailChunk(nullptr, true);
        clip->effectController()->setDragHeadTailChunk(nullptr, false);
    }
    if (m_dragItem)
        m_dragItem->setMediaChunk(nullptr);
}

bool QTLHeadTailEventFilter::handleDragEnter(QDropEvent *event, const QObject *source)
{
    const QMimeData *data = event->mimeData();
    // Any program can offer the type: only a drag of this process with a token we handed out counts.
    if (!data || !data->hasFormat(QLatin1String(kHeadTailType))
        || !QGMDragTokenRegistry::instance().resolve(data, QLatin1String(kHeadTailType), source).isValid())
        return false;
    // The item must exist and be off its old clip before it is reset. Receivers of the signal then
    // fill it through createHeadTailChunk, and the duration is read right after the emit, so they
    // have to be connected directly, not queued.
    QEffectHeadTailChunk *item = createHeadTailChunk();
    detachDragItem();
    item->resetItem();
    emit emitDragAddHeadTail(const_cast<QMimeData *>(data));
    if (item->duration() <= 0)
        return false;
    // Kept because a placement can shorten the item; handleDragMove restores this length before
    // each new try.
    m_dragLength = item->duration();
    if (QTLHeadTailDelegate *painter = headTailDelegate())
        painter->setDragMediaType(item->mediaType());
    repaint();
    m_dragActive = true;
    emit m_view->emitDragEnter();
    event->acceptProposedAction();
    return true;
}

// A point below or beside the rows starts the search at row 0. With six rows and the pointer on
// row 3 the order is 3, 2, 1, 0, 4, 5. The media type is a bit mask, so one shared bit is enough
// for a clip to fit.
int QTLHeadTailEventFilter::headTailDropRow(const QPoint &point, int mediaType) const
{
    QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    if (!model)
        return -1;
    const QModelIndex index = m_view->indexAt(point);
    const int start = index.isValid() ? index.row() : 0;
    auto fits = [&](int row) {
        QTrackItemChunk *track = m_view->trackOfRow(row);
        if (!track || !m_view->isTrackEditable(track))
            return false;
        std::vector<QMediaBlockChunk *> clips;
        clipsInOrder(track, clips);
        for (QMediaBlockChunk *clip : clips) {
            if ((clip->mediaType() & mediaType) && clip->effectController()->isHeadTailValid())
                return true;
        }
        return false;
    };
    for (int row = start; row >= 0; --row) {
        if (fits(row))
            return row;
    }
    for (int row = start + 1; row < model->rowCount(); ++row) {
        if (fits(row))
            return row;
    }
    return -1;
}

bool QTLHeadTailEventFilter::handleDragMove(QDropEvent *event)
{
    if (!m_dragActive || !m_dragItem || m_dragItem->duration() <= 0)
        return false;
    // A placement may have shortened the item to the room it found.
    m_dragItem->setDuration(m_dragLength);
    detachDragItem();
    // This asks whether the item fits anywhere in the view, not under the pointer. Over a gap the
    // drag therefore stays accepted but has no preview. An ignored move still returns true, so the
    // event goes no further.
    if (headTailDropRow(event->pos(), m_dragItem->mediaType()) < 0) {
        event->ignore();
        return true;
    }
    const QModelIndex index = m_view->indexAt(event->pos());
    QTrackItemChunk *track = index.isValid() ? m_view->trackOfRow(index.row()) : nullptr;
    if (track && m_view->isTrackEditable(track)) {
        // Clip positions count from the start of the content, so the scroll value is added:
        // pointer 120 with the bar at 300 gives 420.
        const int x = event->pos().x() + (m_view->horizontalBar() ? m_view->horizontalBar()->value() : 0);
        std::vector<QMediaBlockChunk *> clips;
        clipsInOrder(track, clips);
        for (QMediaBlockChunk *clip : clips) {
            if (placeOnClip(x, clip))
                break;
        }
    }
    repaint();
    event->acceptProposedAction();
    return true;
}

// True means the preview now hangs on the clip, which ends the caller's loop. Each refusal comes
// before the first change to the clip or the drag item.
bool QTLHeadTailEventFilter::placeOnClip(int x, QMediaBlockChunk *clip)
{
    QTLTimelineInfo *info = timelineInfo();
    QEffectController *holder = clip ? clip->effectController() : nullptr;
    if (!info || !holder || !holder->isHeadTailValid() || m_dragItem->duration() <= 0
        || !(m_dragItem->mediaType() & clip->mediaType()))
        return false;
    const int left = clip->startPos(info, false);
    const int width = clip->widthPos(info, false);
    // The right edge is exclusive: a clip at 100 with width 50 takes 100 to 149, and 150 already
    // belongs to a neighbour that starts there.
    if (x < left || x >= left + width)
        return false;
    const qint64 minLength = m_dragItem->minLength();
    // The middle pixel counts as the opening half: for left 100 and width 50, x 125 gives an
    // opening item and 126 a closing one.
    const bool opening = x <= left + width / 2;
    const qint64 room = roomForHeadTail(clip, opening);
    if (room < minLength) {
        qDebug() << "-----no accept!!!!--------";
        return false;
    }
    // A replacement keeps the length of the item it replaces.
    QEffectHeadTailChunk *existing = holder->headTailChunk(opening);
    // With nothing to replace, the length is cut to the room: an item of 4000 in a room of 3000
    // becomes 3000.
    m_dragItem->setDuration(existing ? existing->duration() : std::min(m_dragItem->duration(), room));
    m_dragItem->setHead(opening);
    m_dragItem->setMediaChunk(clip);
    holder->setDragHeadTailChunk(m_dragItem, opening);
    return true;
}

bool QTLHeadTailEventFilter::handleDragLeave(QEvent *event)
{
    if (!m_dragActive)
        return false;
    emit m_view->emitDragLeave();
    if (QTLHeadTailDelegate *painter = headTailDelegate())
        painter->setDragMediaType(0);
    m_dragActive = false;
    repaint();
    event->accept();
    detachDragItem();
    m_dragItem->resetItem();
    m_dragLength = 0;
    return true;
}

// A drop with no clip under the preview still ends the drag in full: addDroppedItem returns false
// and the cleanup below runs all the same.
bool QTLHeadTailEventFilter::handleDrop(QDropEvent *event)
{
    if (!m_dragActive || !m_dragItem || m_dragItem->duration() <= 0)
        return false;
    if (QTrackManager *manager = m_view->trackManager())
        manager->emitTrackOpeateChangeSignal();
    addDroppedItem();
    if (QTLHeadTailDelegate *painter = headTailDelegate())
        painter->setDragMediaType(0);
    m_dragActive = false;
    detachDragItem();
    m_dragItem->resetItem();
    m_dragLength = 0;
    emit m_view->emitFinishDrop();
    repaint();
    event->acceptProposedAction();
    return true;
}

bool QTLHeadTailEventFilter::addDroppedItem()
{
    // The clip comes from the last placement; the position of the drop event is not read.
    auto *clip = dynamic_cast<QMediaBlockChunk *>(m_dragItem->mediaChunk());
    if (m_dragItem->duration() <= 0 || !clip)
        return false;
    // Side and replaced item are read while the preview is still attached, because detachDragItem
    // cuts the link to the clip.
    const bool opening = m_dragItem->isHead();
    QEffectHeadTailChunk *existing = clip->effectController()->headTailChunk(opening);
    // The preview leaves the clip before the model changes.
    detachDragItem();
    QGMTLUndoManager *undo = m_view->undoManager();
    m_view->refreshAttachedItems();
    {
        // Removal of the old item, the new item and the selection change belong to one undo group,
        // which closes at the end of this block.
        QGMTLUndoGroup group(undo, QStringLiteral("drag add HeadTail medias"));
        if (existing)
            m_manager->removeHeadTail(existing);
        // The model gets an item of its own, since the drag item stays with the filter for the
        // next drag. The drag mark is switched off after the copy so that the placed item does not
        // carry it.
        QEffectHeadTailChunk *item = m_manager->createHeadTailChunk();
        item->copyHeadTailFrom(m_dragItem);
        item->setDragItem(false);
        recordUndoCommand<GMTLResetSelectCommand>(undo, m_view->timeLine());
        m_manager->addHeadTail(clip, item);
        item->setCheckState(2);
        m_manager->emitHeadTailSelectChangeSignal();
        recordUndoCommand<GMTLSetHeadTailCheckCommand>(undo, m_view->timeLine(), item, true);
    }
    return true;
}

void QTLHeadTailEventFilter::deleteSelectHeadTail()
{
    // Returning here keeps an empty group off the undo stack.
    if (m_manager->selectedHeadTailCount() == 0)
        return;
    if (QTrackManager *manager = m_view->trackManager())
        manager->emitTrackOpeateChangeSignal();
    {
        QGMTLUndoGroup group(m_view->undoManager(), QStringLiteral("delete All Select HeadTail"));
        m_manager->removeSelectedHeadTails();
    }
    repaint();
}

void QTLHeadTailEventFilter::clearHeadTailSelection()
{
    resetEditor();
    QTrackManager *manager = m_view ? m_view->trackManager() : nullptr;
    if (!manager)
        return;
    // Comparing the counts before and after sends the signal only when an item really was
    // unchecked.
    const int before = m_manager->selectedHeadTailCount();
    manager->setAllHeadTailChecked(false);
    if (m_manager->selectedHeadTailCount() != before)
        m_manager->emitHeadTailSelectChangeSignal();
}

void QTLHeadTailEventFilter::resetEditor()
{
    // Previews of a drag that never ended properly must not stay painted. A preview only ever
    // hangs on the clip under the drag item, so that clip is the one to clear.
    if (!m_dragActive)
        detachDragItem();
}

bool QTLHeadTailEventFilter::relaxesMinLength(QMediaBlockChunk *clip) const
{
    return clip && !clip->effectController()->isEmpty() && m_followClipRange;
}

// Only the item on the opposite side takes room away; one on the same side would be replaced. A
// clip of 5000 with a closing item of 2000 leaves 3000 for an opening one. Without a clip the room
// is 0.
qint64 QTLHeadTailEventFilter::roomForHeadTail(QMediaBlockChunk *clip, bool opening) const
{
    QEffectController *holder = clip ? clip->effectController() : nullptr;
    if (!holder)
        return 0;
    const QEffectHeadTailChunk *other = holder->headTailChunk(!opening);
    return clip->duration() - (other ? other->duration() : 0);
}

void QTLHeadTailEventFilter::mediaOperateStart()
{
    if (!m_showWhileResizing)
        return;
    if (QTLHeadTailDelegate *painter = headTailDelegate()) {
        painter->setResizeMode(true);
        repaint();
    }
}

void QTLHeadTailEventFilter::mediaOperateEnd()
{
    if (!m_showWhileResizing)
        return;
    if (QTLHeadTailDelegate *painter = headTailDelegate()) {
        painter->setResizeMode(false);
        repaint();
    }
}

// After a trim, either the items take their length from their stored ratio, or they keep their
// length and the ratios are updated. Operations other than 1 and 2 change nothing.
void QTLHeadTailEventFilter::mediaOperatedTrimChange(QMediaBlockChunk *clip, int operation)
{
    if (!clip || (operation != 1 && operation != 2))
        return;
    QEffectController *holder = clip->effectController();
    QGMTimeLineWgt *timeline = m_view ? m_view->timeLine() : nullptr;
    const bool combined = (clip->mediaType() & TLMediaCombined) != 0;
    // Items follow in two cases: a combined clip on a timeline that has no combinedClip of its
    // own, or the follow setting together with a clip whose controller is not empty.
    const bool follow = (timeline && !timeline->combinedClip() && combined) || (m_followClipRange && !holder->isEmpty());
    if (follow) {
        for (bool head : {true, false}) {
            if (QEffectHeadTailChunk *item = holder->headTailChunk(head)) {
                item->applyDurationRatio();
                m_manager->headTailkMoveOperated(item);
            }
        }
        repaint();
        return;
    }
    holder->updateDurationRatios();
}

// ---- what the undo commands call ----

void QTLHeadTailEventFilter::onHeadTailChanged(QMediaBlockChunk *clip, QEffectHeadTailChunk *item, bool notify)
{
    if (!item)
        return;
    m_manager->addHeadTail(clip, item);
    repaint();
    // With notify off, a command can replay without a selection signal for this step.
    if (notify)
        m_manager->emitHeadTailSelectChangeSignal();
}

void QTLHeadTailEventFilter::onHeadTailRemoved(QEffectHeadTailChunk *item, bool notify)
{
    if (!item)
        return;
    m_manager->removeHeadTail(item);
    repaint();
    if (notify)
        m_manager->emitHeadTailSelectChangeSignal();
}

// Adds nothing to a clip: it sets the check state of an item and reports whether that changed it.
// An equal state returns early, so no signal is sent twice.
bool QTLHeadTailEventFilter::onHeadTailAdded(QEffectHeadTailChunk *item, int checkState)
{
    if (!item || item->checkState() == checkState)
        return false;
    item->setCheckState(checkState);
    m_manager->emitHeadTailSelectChangeSignal();
    repaint();
    return true;
}

// The ratio is updated after the new length is set, so that a later trim which follows the clip
// starts from this length. A null item also returns true.
bool QTLHeadTailEventFilter::setHeadTailDurationAndUpdate(QEffectHeadTailChunk *item, qint64 length)
{
    if (!item)
        return true;
    m_manager->setHeadTailDuration(item, length);
    item->updateDurationRatio();
    repaint();
    return true;
}
