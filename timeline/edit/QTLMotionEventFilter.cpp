/*
 * Handles mouse and drag events on the track viewport for motions, and owns the manager that adds
 * and removes them. One reusable drag item carries the state of a drag: entering resets it and
 * signals a listener to fill it, moves store the clip under the cursor in it, and the drop copies
 * it onto that clip inside one undo group. A press on a motion button remembers its clip, and the
 * release counts as a click when it lands on the same button. Clip pointers live on between
 * events, so deletedBlockChunk must be called when a clip goes away.
 */
#include "timeline/edit/QTLMotionEventFilter.h"

#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLMotionDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMDragTokenRegistry.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUndoStack>
#include <vector>

namespace {

// Both the MIME format a motion drag must offer and the name the constructor gives this filter.
const char *const kMotionType = "image/x-timeLine-motion";

// Appends to out without clearing it and drops track items that are not media clips.
void clipsInOrder(QTrackItemChunk *track, std::vector<QMediaBlockChunk *> &out, bool ascending)
{
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, ascending);
    for (QBaseTrackChunk *item : items) {
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
            out.push_back(clip);
    }
}

} // namespace

QTLMotionEventFilter::QTLMotionEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view), m_manager(new QTLMotionManager)
{
    installOnViewport();
    setName(QLatin1String(kMotionType));
}

// The drag item is still null if nothing asked for it, which delete accepts.
QTLMotionEventFilter::~QTLMotionEventFilter()
{
    delete m_dragMotion;
    delete m_manager;
}

// The item is made once and reused by later drags, so the pointer stays valid until the filter is
// destroyed.
QMotionBlockChunk *QTLMotionEventFilter::dragMotion()
{
    if (!m_dragMotion) {
        m_dragMotion = new QMotionBlockChunk;
        m_dragMotion->setDragItem(true);
    }
    return m_dragMotion;
}

// Gives null as soon as one delegate on the way is absent, so callers test the result each time.
QTLMotionDelegate *QTLMotionEventFilter::motionDelegate() const
{
    QTrackDelegate *rows = m_view ? m_view->trackDelegate() : nullptr;
    QTrackBlockDelegate *blocks = rows ? rows->blockDelegate() : nullptr;
    return blocks ? blocks->motionDelegate() : nullptr;
}

void QTLMotionEventFilter::repaint()
{
    if (m_view)
        m_view->viewport()->update();
}

// Forgets a deleted clip wherever this filter or the motion painter may still point to it. With
// flag false nothing changes. A pointer left behind would be used by the next release, move or
// drop.
void QTLMotionEventFilter::deletedBlockChunk(QMediaBlockChunk *clip, bool flag)
{
    if (flag && clip == m_pressedClip)
        m_pressedClip = nullptr;
    if (QTLMotionDelegate *painter = motionDelegate()) {
        if (flag && painter->hotClip() == clip)
            painter->setHotClip(nullptr);
        if (flag && painter->hoverClip() == clip)
            painter->setHoverClip(nullptr);
    }
    // A clip can disappear in the middle of a drag; without a target the drop adds nothing.
    if (flag && m_dragMotion && m_dragMotion->mediaChunk() == clip)
        m_dragMotion->setMediaChunk(nullptr);
}

bool QTLMotionEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true from a handler keeps the event from the viewport and from filters installed
    // before this one.
    if (!m_view || watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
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

// ---- the motion button ----

QMediaBlockChunk *QTLMotionEventFilter::motionButtonAt(const QPoint &point) const
{
    QTLMotionDelegate *painter = motionDelegate();
    const QModelIndex index = m_view ? m_view->indexAt(point) : QModelIndex();
    QTrackItemChunk *track = index.isValid() ? m_view->trackOfRow(index.row()) : nullptr;
    QTLTimelineInfo *info = timelineInfo();
    if (!painter || !track || !info || !m_view->isTrackEditable(track))
        return nullptr;
    QScrollBar *bar = m_view->horizontalBar();
    const int scroll = bar ? bar->value() : 0;
    const int page = bar ? bar->pageStep() : m_view->viewport()->width();
    const QRect row = trackRowRect(index);
    std::vector<QMediaBlockChunk *> clips;
    // The order is descending, so where two buttons overlap, the clip that comes first in that
    // order gets the click.
    clipsInOrder(track, clips, false);
    for (QMediaBlockChunk *clip : clips) {
        QTLMotionController *motions = clip->motionController();
        if (!motions->isSupported() || !motions->hasVisibleMotions())
            continue;
        const int x = clip->startPos(info, false) - scroll;
        const int width = clip->widthPos(info, false);
        // Clips scrolled out of view are skipped. With a page of 1000, a clip at -50 that is 50
        // wide is skipped, one at 1001 is still tested and one at 1002 is not.
        if (x + width <= 0 || x > page + 1)
            continue;
        const QRect button = painter->buttonRect(blockRect(row, clip));
        if (!button.isEmpty() && button.contains(point))
            return clip;
    }
    return nullptr;
}

// Arms the button under the cursor; mouseRelease decides whether it was a click. The indicator
// state is 2 for a held button, 1 for one under the cursor and 0 for normal.
bool QTLMotionEventFilter::mousePress(QMouseEvent *event)
{
    // Set even when no button is hit, so that mouseMove stays out of drags that belong to other
    // handlers.
    m_pressed = true;
    QMediaBlockChunk *clip = motionButtonAt(event->pos());
    if (!clip)
        return false;
    m_pressedClip = clip;
    if (QTLMotionDelegate *painter = motionDelegate())
        painter->setHotClip(clip);
    clip->motionController()->setIndicatorState(2);
    repaint();
    return true;
}

bool QTLMotionEventFilter::mouseRelease(QMouseEvent *event)
{
    m_pressed = false;
    if (!m_pressedClip)
        return false;
    QMediaBlockChunk *clip = m_pressedClip;
    QTLMotionDelegate *painter = motionDelegate();
    // Released anywhere but on the pressed clip's own button, the press is cancelled and nothing
    // is selected.
    if (motionButtonAt(event->pos()) == clip) {
        clip->motionController()->setIndicatorState(1);
        if (painter)
            painter->setHotClip(clip);
        m_view->refreshAttachedItems();
        m_view->setBlockChecked(clip, 2);
        // A listener may change the timeline, so clip is not used after the signal.
        emit emitPressMotionCtrl(clip);
    } else {
        clip->motionController()->setIndicatorState(0);
        if (painter)
            painter->setHotClip(nullptr);
    }
    m_pressedClip = nullptr;
    repaint();
    return true;
}

bool QTLMotionEventFilter::mouseMove(QMouseEvent *event)
{
    // While a button is held, moves are swallowed, so filters later in the chain do not see them
    // as a drag.
    if (m_pressedClip) {
        m_view->viewport()->unsetCursor();
        return true;
    }
    if (m_pressed)
        return false;
    QTLMotionDelegate *painter = motionDelegate();
    QMediaBlockChunk *clip = motionButtonAt(event->pos());
    if (!clip) {
        if (painter && painter->hotClip()) {
            // The button it left goes back to normal.
            if (auto *hot = dynamic_cast<QMediaBlockChunk *>(painter->hotClip()))
                hot->motionController()->setIndicatorState(0);
            painter->setHotClip(nullptr);
            repaint();
        }
        return false;
    }
    m_view->viewport()->unsetCursor();
    clip->motionController()->setIndicatorState(1);
    if (painter && painter->hotClip() != clip) {
        painter->setHotClip(clip);
        repaint();
    }
    return true;
}

// ---- drag and drop ----

bool QTLMotionEventFilter::dragUsable() const { return m_dragMotion && m_dragMotion->isActive(); }

// A null clip or a missing drag item gives false, so callers need no checks of their own.
bool QTLMotionEventFilter::takesDragKind(QMediaBlockChunk *clip) const
{
    QTLMotionController *motions = clip ? clip->motionController() : nullptr;
    return motions && m_dragMotion && motions->isSupported() && motions->containsKind(m_dragMotion->effectParam());
}

// Goes through dragMotion(), so m_dragMotion exists afterwards and the enter and leave handlers
// can use it unchecked. The effect parameter is kept; handleDragLeave clears it separately.
void QTLMotionEventFilter::resetDragMotion()
{
    QMotionBlockChunk *item = dragMotion();
    item->setActive(false);
    item->setDuration(0);
    item->setMediaChunk(nullptr);
}

bool QTLMotionEventFilter::handleDragEnter(QDropEvent *event, const QObject *source)
{
    const QMimeData *data = event->mimeData();
    // Any program can offer the type: only a drag of this process with a token we handed out counts.
    if (!data || !data->hasFormat(QLatin1String(kMotionType))
        || !QGMDragTokenRegistry::instance().resolve(data, QLatin1String(kMotionType), source).isValid())
        return false;
    // The reset has to come before the signal. Unless the listener then marks the item active,
    // dragUsable() stays false and later moves are passed on.
    resetDragMotion();
    emit emitDragAddMotion(const_cast<QMimeData *>(data));
    if (QTLMotionDelegate *painter = motionDelegate()) {
        painter->setDragKind(m_dragMotion->effectParam());
        painter->setFlag(true);
    }
    repaint();
    m_dragActive = true;
    emit m_view->emitDragEnter();
    event->acceptProposedAction();
    return true;
}

// Starting at row 3 of 6, the order is 3, 2, 1, 0, 4, 5; a point on no row starts at 0.
// handleDragMove uses the result just to learn whether a target exists, and previewMotionAt picks
// the clip.
int QTLMotionEventFilter::motionDropRow(const QPoint &point) const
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
        clipsInOrder(track, clips, true);
        for (QMediaBlockChunk *clip : clips) {
            if (takesDragKind(clip))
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

void QTLMotionEventFilter::previewMotionAt(const QPoint &point)
{
    if (!dragUsable())
        return;
    // Cleared before the early return below, so a cursor off the rows or on a track that is not
    // editable leaves no target from an earlier move.
    m_dragMotion->setMediaChunk(nullptr);
    const QModelIndex index = m_view->indexAt(point);
    QTrackItemChunk *track = index.isValid() ? m_view->trackOfRow(index.row()) : nullptr;
    QTLTimelineInfo *info = timelineInfo();
    if (!track || !info || !m_view->isTrackEditable(track))
        return;
    QTLMotionDelegate *painter = motionDelegate();
    if (painter)
        painter->setHoverClip(nullptr);
    // Clip positions are unscrolled, so the scroll offset is added: 120 in the viewport with a
    // scroll of 300 is 420.
    const int x = point.x() + (m_view->horizontalBar() ? m_view->horizontalBar()->value() : 0);
    std::vector<QMediaBlockChunk *> clips;
    clipsInOrder(track, clips, true);
    for (QMediaBlockChunk *clip : clips) {
        const int left = clip->startPos(info, false);
        // The right edge is exclusive: a clip at 400 that is 50 wide covers 400 to 449, so clips
        // that touch do not both match.
        if (takesDragKind(clip) && x >= left && x < left + clip->widthPos(info, false)) {
            if (painter)
                painter->setHoverClip(clip);
            m_dragMotion->setMediaChunk(clip);
            break;
        }
    }
    repaint();
}

// Accepts the move as long as some row could take the motion, even if the cursor is over no
// fitting clip right now.
bool QTLMotionEventFilter::handleDragMove(QDropEvent *event)
{
    if (!dragUsable())
        return false;
    if (motionDropRow(event->pos()) < 0) {
        event->ignore();
        return true;
    }
    previewMotionAt(event->pos());
    event->acceptProposedAction();
    return true;
}

// Ends a drag that handleDragEnter accepted; for others m_dragActive is false and the event passes
// through.
bool QTLMotionEventFilter::handleDragLeave(QEvent *event)
{
    if (!m_dragActive)
        return false;
    emit m_view->emitDragLeave();
    if (QTLMotionDelegate *painter = motionDelegate()) {
        painter->setHoverClip(nullptr);
        painter->setFlag(false);
    }
    repaint();
    event->accept();
    m_dragActive = false;
    resetDragMotion();
    m_dragMotion->setEffectParam(0);
    return true;
}

// Uses the target stored by the last move; the drop point itself is not tested again.
bool QTLMotionEventFilter::handleDrop(QDropEvent *event)
{
    m_dragActive = false;
    if (QTLMotionDelegate *painter = motionDelegate()) {
        painter->setHoverClip(nullptr);
        painter->setFlag(false);
    }
    auto *clip = m_dragMotion ? dynamic_cast<QMediaBlockChunk *>(m_dragMotion->mediaChunk()) : nullptr;
    if (dragUsable() && clip) {
        QGMTLUndoManager *undo = m_view->undoManager();
        {
            // The braces end the undo group before the drag item is reset and the view is painted.
            QGMTLUndoGroup group(undo, QStringLiteral("drag add Motion medias"));
            if (QTrackManager *manager = m_view->trackManager())
                manager->emitTrackOpeateChangeSignal();
            if (undo && undo->isInUndoEvent() && undo->undoStack()) {
                // The reset is recorded before the check; replayed the other way round, the clip
                // would end up unselected.
                recordUndoCommand<GMTLResetSelectCommand>(undo, m_view->timeLine());
                recordUndoCommand<GMTLSetMediaCheckCommand>(undo, m_view->timeLine(), clip, true);
            }
            m_view->refreshAttachedItems();
            m_view->setBlockChecked(clip, 2);
            QMotionBlockChunk *motion = m_manager->createMotionChunk();
            // The drag item stays with this filter for the next drag, so the clip gets a new
            // motion with its values. The drag flag is cleared after the copy, because the source
            // has it set.
            motion->copyMotionFrom(m_dragMotion);
            motion->setDragItem(false);
            m_manager->addMotion(clip, motion, -1);
        }
        resetDragMotion();
        m_view->viewport()->repaint();
        event->acceptProposedAction();
        return true;
    }
    repaint();
    // Without an active drag item the drop is left to others. With one but no target, it is
    // accepted and adds nothing.
    if (!dragUsable())
        return false;
    resetDragMotion();
    event->acceptProposedAction();
    return true;
}

// ---- project files and the attribute panel ----

QFileMotionBlockChunk *QTLMotionEventFilter::createFileMotion(QMediaBlockChunk *clip)
{
    // The filter keeps no pointer to the new item; the caller hands it back through
    // destroyFileMotion.
    if (!clip || !clip->motionController()->isSupported())
        return nullptr;
    auto *item = new QFileMotionBlockChunk;
    item->setMediaChunk(clip);
    return item;
}

void QTLMotionEventFilter::destroyFileMotion(QMotionBlockChunk *item) { delete item; }

// The target clip is read from the description, so its media chunk must be set or null is
// returned. The description is copied and stays with the caller; the result is the motion now on
// the clip.
QMotionBlockChunk *QTLMotionEventFilter::addMotionFromFile(QMotionBlockChunk *description)
{
    auto *clip = description ? dynamic_cast<QMediaBlockChunk *>(description->mediaChunk()) : nullptr;
    if (!clip || !m_manager)
        return nullptr;
    QMotionBlockChunk *motion = nullptr;
    {
        QGMTLUndoGroup group(m_view->undoManager(), QStringLiteral("file->code add Motion medias"));
        motion = m_manager->createMotionChunk();
        motion->copyMotionFrom(description);
        m_manager->addMotion(clip, motion, -1);
    }
    repaint();
    return motion;
}

// Opens an undo group around the removal, which removeMotionAndUpdate does not.
void QTLMotionEventFilter::removeMotionByUi(QMotionBlockChunk *motion)
{
    QGMTLUndoGroup group(m_view->undoManager(), QStringLiteral("Ui remove Motion medias"));
    if (!motion || !m_manager)
        return;
    if (QTrackManager *manager = m_view->trackManager())
        manager->emitTrackOpeateChangeSignal();
    m_manager->removeMotion(motion);
    repaint();
}

// Opens no undo group, because undo commands call it while they replay. The change signal goes out
// before the motion is inserted.
void QTLMotionEventFilter::insertMotionAndUpdate(QMediaBlockChunk *clip, QMotionBlockChunk *motion, int index)
{
    if (!clip || !motion || !m_manager)
        return;
    if (QTrackManager *manager = m_view->trackManager())
        manager->emitTrackOpeateChangeSignal();
    m_manager->addMotion(clip, motion, index);
    repaint();
}

// Counterpart of insertMotionAndUpdate, with the same signal first and again no undo group.
void QTLMotionEventFilter::removeMotionAndUpdate(QMotionBlockChunk *motion)
{
    if (!motion || !m_manager)
        return;
    if (QTrackManager *manager = m_view->trackManager())
        manager->emitTrackOpeateChangeSignal();
    m_manager->removeMotion(motion);
    repaint();
}
