/*
 * Turns mouse input on the track view into selecting, trimming and moving clips and resizing their
 * opening and closing items. A press hit-tests the point and stores an edit mode; moves act on
 * that mode while the left button is down, and the release settles the selection, ends the undo
 * work and sets the mode back to 0. Press positions are kept in content coordinates, that is
 * viewport plus scroll offset, so they stay right while the view scrolls. One timer limits how
 * often listeners are notified, the other replays the last move while the pointer is outside the
 * viewport, so that scrolling goes on. Drags of temporary blocks skip the hit test and enter the
 * same move step through beginBlockDrag().
 */
#include "timeline/edit/QTLMediaBlockEvent.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QBlockTipsWgt.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QBaseDetailsModel.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QUndoStack>
#include <QtDebug>
#include <algorithm>
#include <cstdlib>

namespace {

// An exact comparison, here and in isMulti(): Ctrl+Shift together matches neither test and so acts
// like a plain click.
bool onlyCtrl(Qt::KeyboardModifiers m) { return m == Qt::ControlModifier; }
bool isMulti(Qt::KeyboardModifiers m) { return m == Qt::ControlModifier || m == Qt::ShiftModifier; }

// Null for a track item that is not a media clip, so callers must check the result.
QMediaBlockChunk *asClip(QBaseTrackChunk *item) { return dynamic_cast<QMediaBlockChunk *>(item); }

} // namespace

// The parent is also the view being edited. If it is not a QTrackView, m_view is null, and the
// mouse handlers then return false at once.
QTLMediaBlockEvent::QTLMediaBlockEvent(QObject *parent)
    : QObject(parent), m_view(qobject_cast<QTrackView *>(parent))
{
    m_tips = new QBlockTipsWgt(m_view);
    QPalette pal = m_tips->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, QColor(255, 255, 255));
        pal.setColor(group, QPalette::Window, QColor(31, 36, 42));
    }
    m_tips->setPalette(pal);
    m_tips->hide();
}

QTLMediaBlockEvent::~QTLMediaBlockEvent()
{
    delete m_tips;
    m_autoScrollTimer.stop();
    m_notifyTimer.stop();
}

void QTLMediaBlockEvent::setTrackManager(QTrackManager *manager) { m_trackManager = manager; }

// ---- small helpers ----

int QTLMediaBlockEvent::horizontalValue() const
{
    return m_view && m_view->horizontalBar() ? m_view->horizontalBar()->value() : 0;
}

qint64 QTLMediaBlockEvent::pixelsToTime(int px) const
{
    QTLTimelineInfo *info = m_view ? m_view->timelineInfo() : nullptr;
    return info ? info->posToTime(px) : 0;
}

int QTLMediaBlockEvent::rowCount() const { return m_view && m_view->model() ? m_view->model()->rowCount() : 0; }

QTrackItemChunk *QTLMediaBlockEvent::rowTrack(int row) const { return m_view ? m_view->trackOfRow(row) : nullptr; }

// readable separates two null results: false means there is no row under the point, true means
// there is a row whose chunk is not a track. The hover code relies on the difference.
QTrackItemChunk *QTLMediaBlockEvent::trackAtPoint(int x, int y, bool *readable) const
{
    *readable = false;
    if (!m_view || !m_view->model())
        return nullptr;
    const QModelIndex index = m_view->indexAt(QPoint(x, y));
    if (!index.isValid())
        return nullptr;
    // The void pointer has to be cast back to IBaseChunk first; dynamic_cast cannot start from
    // void.
    void *pointer = index.data(ChunkPointerRole).value<void *>();
    *readable = true;
    return dynamic_cast<QTrackItemChunk *>(static_cast<IBaseChunk *>(pointer));
}

// Visits the items whose check state is 2, row by row. A visitor that returns false ends the whole
// walk, not just the current track.
void QTLMediaBlockEvent::forSelectedItems(
    const std::function<bool(int row, QTrackItemChunk *, QBaseTrackChunk *)> &visit) const
{
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        QTrackItemChunk *track = rowTrack(i);
        if (!track || track->checkedCount() == 0)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *item = static_cast<QBaseTrackChunk *>(node);
            if (item->checkState() == 2 && !visit(i, track, item))
                return;
        }
    }
}

void QTLMediaBlockEvent::prepareSnapTimes(bool recordMoveState)
{
    m_view->prepareSnapTimes(recordMoveState);
    // An index built from the former snap times no longer matches them, so it is marked stale here
    // and in beginPress().
    m_snapIndexValid = false;
}

// ---- hit testing ----

int QTLMediaBlockEvent::hitTest(int x, int y, QTrackItemChunk **trackOut, QMediaBlockChunk **clipOut,
                                QEffectHeadTailChunk **itemOut) const
{
    // Result: 0 nothing to edit, 1 left edge, 2 right edge, 3 body, 4 end of the opening item, 5
    // start of the closing item. The outputs are cleared first, so they are null wherever the
    // search stops early.
    if (trackOut)
        *trackOut = nullptr;
    if (clipOut)
        *clipOut = nullptr;
    if (itemOut)
        *itemOut = nullptr;
    bool readable = false;
    QTrackItemChunk *track = trackAtPoint(x, y, &readable);
    QTLTimelineInfo *info = m_view ? m_view->timelineInfo() : nullptr;
    if (!track || !info)
        return 0;
    // Set before the editable test, so that a caller getting 0 can still tell a locked track from
    // empty space.
    if (trackOut)
        *trackOut = track;
    if (!m_view->isTrackEditable(track))
        return 0;
    const int X = x + horizontalValue();
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, false);
    QMediaBlockChunk *clip = nullptr;
    int left = 0;
    int width = 0;
    for (QBaseTrackChunk *item : items) {
        const int l = item->startPos(info, false);
        // A clip counts as at least 3 pixels wide, so one that shrinks to nothing when zoomed out
        // can still be hit. The first item covering X wins.
        const int w = std::max(item->widthPos(info, false), 3);
        if (l <= X && X < l + w) {
            clip = asClip(item);
            left = l;
            width = w;
            break;
        }
    }
    if (!clip)
        return 0;
    if (clipOut)
        *clipOut = clip;
    const int right = left + width;

    QEffectHeadTailChunk *hitItem = nullptr;
    int itemWidth = 0;
    std::vector<QEffectHeadTailChunk *> headTails;
    clip->effectController()->collectHeadTailChunks(headTails);
    QEffectHeadTailChunk *tail = clip->effectController()->headTailChunk(false);
    for (QEffectHeadTailChunk *item : headTails) {
        const int w = item->widthPos(info, false);
        const bool inside = item->isHead() ? (left <= X && X < left + w) : (right - w <= X && X < right);
        if (!inside)
            continue;
        hitItem = item;
        itemWidth = w;
        // An opening item that fills everything up to the closing item lets the closing item win.
        const bool fills = item->isHead() && tail && item->duration() == item->minLength()
            && item->duration() == clip->duration() - tail->duration();
        // After a filling opening item the search goes on, but hitItem stays that item unless a
        // later one also covers X.
        if (!fills)
            break;
    }
    // The resize zone of an opening item reaches one pixel past the item.
    QEffectHeadTailChunk *head = clip->effectController()->headTailChunk(true);
    if (!hitItem && head && X == left + head->widthPos(info, false)) {
        hitItem = head;
        itemWidth = head->widthPos(info, false);
    }
    if (itemOut)
        *itemOut = hitItem;

    // A clip this narrow has no body and can only be trimmed. With left 10 and width 4, X 10 to 12
    // gives the left edge and X 13 the right edge.
    if (width <= 4)
        return std::abs(X - left) > width / 2 ? 2 : 1;
    // The edges are tested before the items, so trimming wins where both overlap. For a clip from
    // 50 to 150, X 50 and 51 are the left edge, X 148 and 149 the right one.
    if (std::abs(X - left) < 2)
        return 1;
    if (std::abs(X - right) <= 2)
        return 2;
    if (hitItem) {
        // For a clip from 50 to 150 with items 30 pixels wide, the resize zones are X 76 to 80 for
        // the opening item and X 120 to 124 for the closing one.
        if (hitItem->isHead() && X >= left + itemWidth - 4 && X <= left + itemWidth)
            return 4;
        if (!hitItem->isHead() && X >= right - itemWidth && X <= right - itemWidth + 4)
            return 5;
    }
    // The body gives 3 whether or not an item lies under the point; callers look at itemOut to
    // tell the two apart.
    return 3;
}

// Unlike hitTest(), this also finds clips on tracks that are not editable, and it uses the real
// width without the 3 pixel minimum.
QMediaBlockChunk *QTLMediaBlockEvent::blockAt(int x, int y) const
{
    bool readable = false;
    QTrackItemChunk *track = trackAtPoint(x, y, &readable);
    QTLTimelineInfo *info = m_view ? m_view->timelineInfo() : nullptr;
    if (!track || !info)
        return nullptr;
    const int X = x + horizontalValue();
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, false);
    for (QBaseTrackChunk *item : items) {
        const int l = item->startPos(info, false);
        if (l <= X && X < l + item->widthPos(info, false))
            return asClip(item);
    }
    return nullptr;
}

// ---- press ----

void QTLMediaBlockEvent::pressOnEmpty(QMouseEvent *event)
{
    m_pressedClip = nullptr;
    // Ctrl or Shift keeps the selected clips, but the opening and closing items are deselected
    // either way.
    if (!isMulti(event->modifiers()))
        m_view->clearAllSelection();
    m_view->viewport()->update();
    m_pressedHeadTail = nullptr;
    m_view->deselectHeadTails();
}

bool QTLMediaBlockEvent::mousePressEvent(QMouseEvent *event)
{
    if (!m_view)
        return false;
    // The mode stays 0 until a clip is hit, so after each early return below the following moves
    // are treated as hovering.
    m_editMode = 0;
    m_leftButtonDown = event->button() == Qt::LeftButton;
    const QPoint pos = event->pos();
    m_lastGlobalPos = event->globalPos();
    m_lastModifiers = event->modifiers();
    clearProxies();
    QTrackItemChunk *track = nullptr;
    QMediaBlockChunk *clip = nullptr;
    QEffectHeadTailChunk *item = nullptr;
    const int mode = hitTest(pos.x(), pos.y(), &track, &clip, &item);
    if (!track) {
        if (event->button() == Qt::LeftButton)
            pressOnEmpty(event);
        return false;
    }
    // hitTest() returned 0 here but still reported the track. Any button clears the selection on a
    // locked track, while on empty space only the left one does.
    if (!m_view->isTrackEditable(track)) {
        pressOnEmpty(event);
        return false;
    }
    if (!clip) {
        if (event->button() == Qt::LeftButton) {
            m_view->clearAllSelection();
            m_pressedHeadTail = nullptr;
            m_view->deselectHeadTails();
            m_view->viewport()->update();
        }
        return false;
    }
    m_editMode = mode;
    m_pressedClip = clip;
    m_pressedHeadTail = item;
    if (!pressSelect(event))
        return false;
    // Other buttons only select. m_leftButtonDown is false for them, so later moves cannot start a
    // drag.
    if (event->button() != Qt::LeftButton)
        return true;
    // Keeps the counter bounded: after 1000001 the next press is number 1.
    if (m_pressCount > 1000000)
        m_pressCount = 0;
    ++m_pressCount;
    if (QGMTLUndoManager *undo = m_view->undoManager())
        undo->setParentCommand(nullptr);
    beginPress(pos);
    updateTip();
    return true;
}

// Applies the part of the selection that must be visible during the press. A left press on the
// body of an opening or closing item changes nothing yet: if a drag follows, the clip is selected,
// otherwise releaseSelection() handles the click on the item.
bool QTLMediaBlockEvent::pressSelect(QMouseEvent *event)
{
    if ((!m_pressedClip && !m_pressedHeadTail) || m_editMode == 0)
        return false;
    const bool multi = isMulti(event->modifiers());
    if (m_editMode == 1 || m_editMode == 2 || (m_editMode == 3 && !m_pressedHeadTail)) {
        selectOnPress(multi, m_pressedClip);
    } else if (m_editMode == 4 || m_editMode == 5 || event->button() == Qt::RightButton) {
        // m_pressedHeadTail is set here: modes 4 and 5 come only from a hit item, and mode 3
        // without an item took the branch above.
        m_view->clearAllSelection();
        if (!multi && m_pressedHeadTail->checkState() != 2 && m_trackManager)
            m_trackManager->setAllHeadTailChecked(false);
        m_pressedHeadTail->setCheckState(2);
        if (QTLHeadTailManager *manager = m_view->headTailManager())
            manager->emitHeadTailSelectChangeSignal();
        m_view->viewport()->update();
    }
    return true;
}

// Selects the clip and stores its former state in tempCheck, which releaseSelection() needs to
// decide whether a Ctrl or Shift click toggles it off. Clearing m_pressedHeadTail makes mode 3 act
// on the clip instead of the item.
void QTLMediaBlockEvent::selectOnPress(bool multi, QMediaBlockChunk *clip)
{
    m_pressedHeadTail = nullptr;
    m_view->deselectHeadTails();
    if (!clip)
        return;
    const int before = clip->checkState();
    clip->setTempCheck(before);
    // A plain press on a clip that is already selected leaves the others selected, so that the
    // whole selection can be dragged. If no drag follows, the release reduces it to this clip.
    if (!multi && before != 2)
        m_view->uncheckAllBlocks();
    clip->setCheckState(2);
    if (before == 0 && m_trackManager)
        m_trackManager->emitBlockSelectChangeSignal();
    m_view->viewport()->update();
}

// Takes a viewport point and stores content coordinates: x 120 with the bar at 300 gives m_pressX
// 420. mouseMoveEvent() calls it again when a drag switches from an item to its clip.
void QTLMediaBlockEvent::beginPress(const QPoint &viewportPoint)
{
    m_pressX = viewportPoint.x() + horizontalValue();
    m_pressY = viewportPoint.y() + m_view->verticalScrollBar()->value();
    m_lastX = m_pressX;
    m_lastY = m_pressY;
    // The clips ending last come from the same walk over every clip as the snap times.
    m_view->prepareSnapTimes(true, m_lastSelectedClip, m_lastUnselectedClip);
    m_snapIndexValid = false;
    const QModelIndex index = m_view->model() ? m_view->indexAt(viewportPoint) : QModelIndex();
    // A persistent index follows its row when rows are added or removed during the drag;
    // updateTip() places the tip by it.
    m_pressedIndex = index.isValid() ? QPersistentModelIndex(index) : QPersistentModelIndex();
}

// ---- move ----

void QTLMediaBlockEvent::startTimers(const QPoint &position)
{
    // The timer starts at 100 ms only if it is idle. autoScrollTick() sets shorter intervals
    // itself and also comes through here, so a restart would slow the scrolling down again.
    if (m_view->viewport()->rect().contains(position))
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start(100, this);
    if (m_trackManager)
        m_trackManager->emitTrackOpeateChangeSignal();
    // Not restarted while it runs; a steady stream of moves would otherwise keep pushing the
    // notification back.
    if (!m_notifyTimer.isActive())
        m_notifyTimer.start(100, this);
}

bool QTLMediaBlockEvent::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_view)
        return false;
    if (!m_leftButtonDown || m_editMode == 0) {
        // Hover: the cursor tells what a press would do.
        bool readable = false;
        QTrackItemChunk *track = trackAtPoint(event->pos().x(), event->pos().y(), &readable);
        QTLTimelineInfo *info = m_view->timelineInfo();
        // The row under the pointer is not a track, so the cursor is left as it is.
        if (readable && !track)
            return false;
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (track && info && m_view->isTrackEditable(track)) {
            const int X = event->pos().x() + horizontalValue();
            for (QTreeNode *node : track->children()) {
                auto *item = static_cast<QBaseTrackChunk *>(node);
                const int left = item->startPos(info, false);
                const int right = left + item->widthPos(info, false);
                if (!(left <= X && X < right))
                    continue;
                if (std::abs(X - left) <= 1 || std::abs(X - right) <= 2) {
                    shape = Qt::SizeHorCursor;
                } else if (QMediaBlockChunk *clip = asClip(item)) {
                    for (QEffectHeadTailChunk *ht : {clip->effectController()->headTailChunk(true),
                                                     clip->effectController()->headTailChunk(false)}) {
                        if (!ht)
                            continue;
                        const int w = ht->widthPos(info, false);
                        const bool in = ht->isHead() ? (X >= left + w - 4 && X < left + w)
                                                     : (X >= right - w && X < right - w + 4);
                        if (in)
                            shape = Qt::SplitHCursor;
                    }
                }
                break;
            }
        }
        m_view->setCursor(shape);
        return false;
    }
    // autoScrollTick() builds its repeated move from these two values, and the notify timer reads
    // the position too.
    m_lastGlobalPos = event->globalPos();
    m_lastModifiers = event->modifiers();
    // Tells the release that a drag took place, so that it leaves the selection alone.
    m_isMouseOperating = true;
    switch (m_editMode) {
    case 1:
    case 2:
        emit m_view->emitStartResize();
        if (m_editMode == 1)
            trimLeftStep(event);
        else
            trimRightStep(event);
        // Must follow the trim step, because the tip shows the clip's current start time and
        // duration.
        updateTip();
        pushMoveUndoCommand(event);
        break;
    case 3:
        // Dragging an opening or closing item by its body moves the whole clip. selectOnPress()
        // clears m_pressedHeadTail, so this switch happens once per drag.
        if (m_pressedHeadTail) {
            if (onlyCtrl(event->modifiers()))
                m_ctrlHeld = true;
            selectOnPress(onlyCtrl(event->modifiers()), m_pressedClip);
            // beginPress() adds the scroll offsets again, so they are subtracted here; the drag
            // still starts from the original press point.
            beginPress(QPoint(m_pressX - horizontalValue(), m_pressY - m_view->verticalScrollBar()->value()));
        }
        createProxies();
        moveStep(event);
        // Trims and item resizes push undo on each step, but a move does so only when
        // mouseOperation() is 0.
        if (m_view->mouseOperation() == 0)
            pushMoveUndoCommand(event);
        break;
    case 4:
    case 5:
        resizeHeadTails(event);
        updateTip();
        pushMoveUndoCommand(event);
        break;
    default:
        break;
    }
    startTimers(event->pos());
    return true;
}

// ---- release ----

bool QTLMediaBlockEvent::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_view)
        return false;
    // Flushes a notification still waiting on the timer. With mouseOperation() 0 it goes out
    // before the selection is settled, with 1 only after endMoveChunkSet().
    if (m_view->mouseOperation() == 0 && m_notifyTimer.isActive()) {
        m_notifyTimer.stop();
        notifyBlocksOperated();
    }
    if (!m_isMouseOperating) {
        QTLBlockGroupManager *groups = m_view->timeLine() ? m_view->timeLine()->blockGroupManager() : nullptr;
        if (groups) {
            // Read before finishDoubleChick(), which may change it. The second release of a double
            // click must not update the group selection again.
            const bool wasDouble = groups->isDoubleClick();
            groups->finishDoubleChick();
            if (!wasDouble && m_pressedClip && !groups->isGroupFullySelected(m_pressedClip))
                groups->mediaBlockSelectChange();
        }
    }
    m_pressedIndex = QPersistentModelIndex();
    m_tips->hide();
    if (event->source() == Qt::MouseEventNotSynthesized && m_autoScrollTimer.isActive())
        m_autoScrollTimer.stop();
    // Needs m_editMode from the press, as does endUndoGroup() below, so the mode may be reset only
    // at the very end.
    const bool result = releaseSelection(event);
    endMoveChunkSet(false);
    if (m_view->mouseOperation() == 1 && m_notifyTimer.isActive()) {
        m_notifyTimer.stop();
        notifyBlocksOperated();
    }
    if (QTLTransitionEventFilter *transitions = m_view->transitionEventFilter())
        transitions->refreshBridges();
    if (result) {
        endUndoGroup();
        if (QGMTLUndoManager *undo = m_view->undoManager())
            undo->setParentCommand(nullptr);
        const int extent = m_view->maxBlockExtent();
        QScrollBar *bar = m_view->horizontalBar();
        // Widens the range when clips reach past the visible end: page 800 at value 200 shows up
        // to 1000, so an extent of 1500 sets the range to 1510.
        if (m_view->canAutoExtend() && bar && bar->pageStep() + bar->value() < extent)
            m_view->setHorizontalRange(extent + 10);
    }
    m_editMode = 0;
    return result;
}

// Returns true if a drag or a press on a clip or item ended here, which lets the caller run the
// final undo step. After a drag the selection stays as the press left it.
bool QTLMediaBlockEvent::releaseSelection(QMouseEvent *event)
{
    emit m_view->emitEndResize();
    m_leftButtonDown = false;
    if (m_isMouseOperating) {
        m_isMouseOperating = false;
        return true;
    }
    if ((!m_pressedClip && !m_pressedHeadTail) || m_editMode < 1 || m_editMode > 5)
        return false;
    const bool onItem = m_editMode == 4 || m_editMode == 5 || (m_editMode == 3 && m_pressedHeadTail);
    // The pressed object may have been deleted between press and release; mediaDeleted() and
    // headTailMediaDeleted() null the pointers in that case.
    if (onItem ? !m_pressedHeadTail : !m_pressedClip)
        return false;
    // For edges and item resize zones pressSelect() already made the final selection.
    if (m_editMode != 3)
        return true;
    const bool multi = isMulti(event->modifiers());
    if (onItem) {
        if (event->button() == Qt::LeftButton) {
            m_view->clearAllSelection();
            if (!multi && m_trackManager)
                m_trackManager->setAllHeadTailChecked(false);
            // The state is read after the clearing above, so the toggle starts from what that left
            // behind.
            m_pressedHeadTail->setCheckState(m_pressedHeadTail->checkState() == 2 ? 0 : 2);
            if (QTLHeadTailManager *manager = m_view->headTailManager())
                manager->emitHeadTailSelectChangeSignal();
        }
    } else if (m_trackManager) {
        const int before = m_trackManager->checkedCount();
        const int saved = m_pressedClip->tempCheck();
        if (multi) {
            if (event->button() == Qt::LeftButton)
                m_pressedClip->setCheckState(saved != 0 ? 0 : 2);
            else
                m_pressedClip->setCheckState(2);
        } else {
            // A right click on a clip that was selected before the press keeps the whole
            // selection; any other plain click leaves just this clip selected.
            if (!(event->button() == Qt::RightButton && saved == 2))
                m_view->uncheckAllBlocks();
            m_pressedClip->setCheckState(2);
        }
        // Selecting a new clip was already signalled at the press. This covers changes made on
        // release, such as three selected clips reduced to one by a plain click.
        if (m_trackManager->checkedCount() != before)
            m_trackManager->emitBlockSelectChangeSignal();
    }
    m_view->viewport()->update();
    return true;
}

// Puts whatever ensureEmptyTrack() records into one undo group, opened only while undo is
// recording. The track check itself runs either way.
void QTLMediaBlockEvent::endUndoGroup()
{
    if (m_editMode == 0)
        return;
    QGMTLUndoManager *undo = m_view->undoManager();
    const bool records = undo && undo->isUndoRecording();
    if (records)
        undo->beginUndoEvents(QStringLiteral("Mouse Release Undo Operate!"));
    m_view->ensureEmptyTrack();
    if (records)
        undo->endUndoEvents();
}

// ---- keys, focus, activation ----

bool QTLMediaBlockEvent::keyPressEvent(QKeyEvent *event)
{
    if (onlyCtrl(event->modifiers()))
        m_ctrlHeld = true;
    // Returning false leaves the key to the view's normal handling; only the Ctrl state is noted
    // here.
    return false;
}

bool QTLMediaBlockEvent::keyReleaseEvent(QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        m_ctrlHeld = false;
    return false;
}

// Once the focus is gone, the release of Ctrl goes to another widget, and the flag would stay set.
void QTLMediaBlockEvent::focusOutEvent() { m_ctrlHeld = false; }

bool QTLMediaBlockEvent::changeEvent(QEvent *event)
{
    // Stops scrolling when the window loses activation, since the mouse release that normally ends
    // it may not arrive.
    if (event->type() == QEvent::ActivationChange && m_view && !m_view->isActiveWindow())
        m_autoScrollTimer.stop();
    return false;
}

bool QTLMediaBlockEvent::leaveEvent() { return false; }

void QTLMediaBlockEvent::unsetViewCursor()
{
    if (m_view)
        m_view->unsetCursor();
}

void QTLMediaBlockEvent::clearPressed()
{
    m_pressedClip = nullptr;
    m_pressedHeadTail = nullptr;
    m_lastSelectedClip = nullptr;
}

// The stored clips are plain pointers, so this has to run when a clip goes away, before the next
// mouse event uses them. m_editMode is kept; a later release finds no pressed clip and returns
// false.
void QTLMediaBlockEvent::mediaDeleted(QMediaBlockChunk *clip)
{
    if (clip && clip == m_pressedClip)
        clearPressed();
    if (clip == m_lastUnselectedClip)
        m_lastUnselectedClip = nullptr;
    if (clip == m_lastSelectedClip)
        m_lastSelectedClip = nullptr;
}

void QTLMediaBlockEvent::headTailMediaDeleted(QEffectHeadTailChunk *item)
{
    if (item && item == m_pressedHeadTail)
        m_pressedHeadTail = nullptr;
}

// ---- tool tip ----

void QTLMediaBlockEvent::showTip(bool show, const QPoint &point, const QString &text)
{
    if (show) {
        m_tips->setTipText(text);
        m_tips->move(point);
    }
    m_tips->setVisible(show);
}

void QTLMediaBlockEvent::updateTip()
{
    // Only resizing shows a tip, and its height on screen comes from the pressed row, so nothing
    // is done without a valid index.
    if (!(m_editMode == 1 || m_editMode == 2 || m_editMode == 4 || m_editMode == 5) || !m_pressedIndex.isValid())
        return;
    QTLTimelineInfo *info = m_view->timelineInfo();
    if (!info)
        return;
    int anchor = 0;
    QString text;
    if (m_editMode <= 2) {
        if (!m_pressedClip)
            return;
        // The anchor is the content position of the edge being dragged: the clip's start or end
        // here, the inner edge of the opening or closing item below.
        anchor = m_pressedClip->startPos(info, false);
        if (m_editMode == 2)
            anchor += m_pressedClip->widthPos(info, false);
        text = QStringLiteral("%1%2\n").arg(tr("Start Time: "), formatTimeText(m_pressedClip->startTime()))
            + QStringLiteral("%1%2").arg(tr("Duration: "), formatTimeText(m_pressedClip->duration()));
    } else {
        if (!m_pressedHeadTail)
            return;
        QMediaBlockChunk *clip = m_pressedClip;
        const int w = m_pressedHeadTail->widthPos(info, false);
        const int left = clip ? clip->startPos(info, false) : 0;
        const int width = clip ? clip->widthPos(info, false) : 0;
        anchor = m_pressedHeadTail->isHead() ? left + w : left + width - w;
        text = QStringLiteral("%1%2").arg(tr("Duration: "), formatTimeText(m_pressedHeadTail->duration()));
    }
    // The text is set before the size is read, because the size may depend on it.
    m_tips->setTipText(text);
    const QRect r = m_view->visualRect(m_pressedIndex);
    const QSize tip = m_tips->size();
    const QSize vp = m_view->viewport()->size();
    // Converts to viewport coordinates and keeps the tip inside. With anchor 1000, scroll 250,
    // viewport width 800 and tip width 120, x is 752, the tip would end at 872, and x becomes 680.
    int x = anchor - horizontalValue() + 2;
    if (x < 0)
        x = 0;
    if (x + tip.width() > vp.width())
        x = vp.width() - tip.width();
    int y = r.bottom() + 5;
    if (y < 0)
        y = 0;
    if (y + tip.height() > vp.height())
        y = vp.height() - tip.height() - 2;
    m_tips->move(x, y);
    m_tips->show();
    m_tips->raise();
}

// ---- timers ----

int QTLMediaBlockEvent::autoScrollInterval(int outside)
{
    // The farther outside, the shorter the wait: up to 7 gives 100 ms, 14 gives 25 ms, 70 gives 1
    // ms. From 71 on the division yields 0, and the timer fires as soon as the event loop is free.
    const int t = std::max(outside, 7);
    return 4900 / (t * t);
}

void QTLMediaBlockEvent::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_notifyTimer.timerId()) {
        const QPoint p = m_view->viewport()->mapFromGlobal(m_lastGlobalPos);
        const QPoint c = m_view->viewportToContents(p);
        // Only a horizontal change is reported; a purely vertical move or a resting pointer sends
        // nothing.
        if (c.x() != m_lastX) {
            m_lastX = c.x();
            m_lastY = c.y();
            notifyBlocksOperated();
        }
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        autoScrollTick();
    } else {
        QObject::timerEvent(event);
    }
}

// Repeats the last move first, so that the dragged clips catch up with the scrolling of the
// previous tick, and then scrolls once more.
void QTLMediaBlockEvent::autoScrollTick()
{
    QWidget *viewport = m_view->viewport();
    const QPoint global = m_lastGlobalPos;
    const QPoint p = viewport->mapFromGlobal(global);
    QMouseEvent move(QEvent::MouseMove, p, global, Qt::NoButton, Qt::LeftButton, m_lastModifiers);
    mouseMoveEvent(&move);
    const QRect r = viewport->rect();
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    // Distance outside the viewport on each axis, negative inside and 0 on the first pixel
    // outside. With x from 0 to 799, p.x() 809 gives 809 - 799 - 1 = 9, and -5 gives 804 - 799 - 1
    // = 4.
    const int oy = std::max(p.y() - y1, y2 - p.y()) - (y2 - y1) - 1;
    const int ox = std::max(p.x() - x1, x2 - p.x()) - (x2 - x1) - 1;
    const int t = std::max(ox, oy);
    if (t < 0)
        return;
    // Starting a running QBasicTimer replaces its interval, so the speed follows the pointer's
    // distance on each tick.
    m_autoScrollTimer.start(autoScrollInterval(t), this);
    if (oy > 0) {
        QScrollBar *bar = m_view->verticalScrollBar();
        bar->setSliderPosition(bar->sliderPosition() + (p.y() < (y1 + y2) / 2 ? -4 : 4));
    }
    if (ox > 0) {
        QScrollBar *bar = m_view->horizontalBar();
        if (!bar)
            return;
        if (p.x() >= (x1 + x2) / 2) {
            // The range is updated before the slider moves, because the slider position is limited
            // to the range.
            m_view->updateHorizontalRange();
            bar->setSliderPosition(bar->sliderPosition() + 20);
        } else {
            const int e = m_view->horizontalExtent() - 10;
            // Going left, the range is first cut back by 10 per tick as long as no clip would fall
            // outside it; otherwise the slider moves.
            if (m_view->canAutoExtend() && e >= m_view->maxBlockExtent())
                m_view->setHorizontalRange(e);
            else
                bar->setSliderPosition(bar->sliderPosition() - 20);
        }
    }
}

// ---- drags of temporary blocks ----

bool QTLMediaBlockEvent::dragMove(QMouseEvent *event)
{
    moveStep(event);
    // The first move notifies at once, and the timer takes over the later ones every 100 ms.
    if (!m_notifyTimer.isActive()) {
        m_notifyTimer.start(100, this);
        notifyBlocksOperated();
    }
    return true;
}

// Stands in for a press when blocks are dragged without a pressed clip. Mode 3 with both pressed
// pointers null means the move step has to work without them.
void QTLMediaBlockEvent::beginBlockDrag(const QPoint &viewportPoint)
{
    m_editMode = 3;
    m_leftButtonDown = true;
    m_pressedClip = nullptr;
    m_pressedHeadTail = nullptr;
    ++m_pressCount;
    beginPress(viewportPoint);
}

// Returns to the idle state, so that the next move is a hover. The notify timer is not touched
// here; dragLeave() and dropEvent() stop it and send the last notification.
void QTLMediaBlockEvent::endBlockDrag()
{
    m_dragInProgress = false;
    m_leftButtonDown = false;
    m_isMouseOperating = false;
    m_editMode = 0;
    m_pressedIndex = QPersistentModelIndex();
}

void QTLMediaBlockEvent::dragLeave()
{
    if (m_notifyTimer.isActive()) {
        m_notifyTimer.stop();
        notifyBlocksOperated();
    }
    m_pressedIndex = QPersistentModelIndex();
}

bool QTLMediaBlockEvent::dropEvent(QDropEvent *)
{
    if (m_notifyTimer.isActive()) {
        m_notifyTimer.stop();
        notifyBlocksOperated();
    }
    return true;
}
