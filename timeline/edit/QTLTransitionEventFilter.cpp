/*
 * Turns mouse and drag events on the track view's viewport into edits of transitions, which are
 * bridges with a half on one or both sides of a cut between clips. A press picks a half through
 * hitTest; the moves then either trim it at once or only preview a new placement, which the
 * release applies as a mode change. A transition dragged in fills one reusable drag bridge, whose
 * halves hang on the clips as previews until the drop builds a real bridge from them. Changes to
 * the model go through m_manager, and the user's edits record their undo commands around those
 * calls. The methods at the end are what the undo commands call, and they record nothing.
 */
#include "timeline/edit/QTLTransitionEventFilter.h"

#include "timeline/edit/QTLMediaBlockEvent.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/GMTLTransitionCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QBlockTipsWgt.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLTransitionDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMDragTokenRegistry.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUndoStack>
#include <QtDebug>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Serves both as the filter's name and as the MIME type a drag has to offer before its token is
// looked at.
const char *const kTransitionType = "image/x-timeLine-transition";
// Shortest half accepted from a project file and the floor in setBridgeDurationAndUpdate; the
// mouse edits use the half's own minLength() instead.
const qint64 kMinHalf = 1000;

// The end is exclusive: a clip at 5000 lasting 2000 ends at 7000, exactly where a touching clip
// starts.
qint64 endOf(const QTLMediaChunk *clip) { return clip->startTime() + clip->duration(); }

// 1 both halves have a length, 2 only the left, 3 only the right, 0 none.
int modeOf(const QTransitionBlockChunk *left, const QTransitionBlockChunk *right)
{
    // A half of length 0 counts as absent, so the preview halves can show a one-sided placement
    // while both objects exist.
    const bool l = left && left->duration() > 0;
    const bool r = right && right->duration() > 0;
    return l && r ? 1 : l ? 2 : r ? 3 : 0;
}

int bridgeMode(const QTransitionBridgeChunk *bridge, bool preview)
{
    if (!bridge)
        return 0;
    return preview ? modeOf(bridge->movePreviewChunk(true), bridge->movePreviewChunk(false))
                   : modeOf(bridge->transitionChunk(true), bridge->transitionChunk(false));
}

QMediaBlockChunk *clipOf(const QTransitionBlockChunk *half)
{
    // Null for a missing half and also for a half lying on something that isn't a
    // QMediaBlockChunk, so callers need a single test.
    return half ? dynamic_cast<QMediaBlockChunk *>(half->mediaChunk()) : nullptr;
}

bool takesTransitions(QMediaBlockChunk *clip)
{
    return clip && clip->transitionController() && clip->transitionController()->isSupported();
}

void clipsInOrder(QTrackItemChunk *track, std::vector<QMediaBlockChunk *> &out)
{
    // Results are appended and out isn't cleared, so callers pass an empty vector. Chunks that
    // aren't media clips are left out.
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, true);
    for (QBaseTrackChunk *item : items) {
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
            out.push_back(clip);
    }
}

// The smallest of the values above 0; 0 when there is none.
qint64 minPositive(std::initializer_list<qint64> values)
{
    // 0 also stands for "nothing found yet", so zero and negative values drop out: {500, 0, 300}
    // gives 300.
    qint64 result = 0;
    for (qint64 v : values) {
        if (v > 0 && (result == 0 || v < result))
            result = v;
    }
    return result;
}

} // namespace

QTLTransitionEventFilter::QTLTransitionEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), m_view(view), m_manager(new QTLTransitionManager)
{
    installOnViewport();
    setName(QLatin1String(kTransitionType));
    // When the manager announces a bridge's deletion, deleteBridge drops the pointers a running
    // mouse operation still holds to it.
    connect(m_manager, &QTLTransitionManager::emitDeleteBridge, this, &QTLTransitionEventFilter::deleteBridge);
}

QTLTransitionEventFilter::~QTLTransitionEventFilter()
{
    // The preview halves are created by the first body drag and reused by later ones, so the
    // filter owns them; they are still null if no such drag took place.
    delete m_movePreviewLeft;
    delete m_movePreviewRight;
    // No clip is touched here: the timeline may have deleted its clips already.
    delete m_dragBridge;
    delete m_manager;
}

QGMTLUndoManager *QTLTransitionEventFilter::undoManager() const { return m_view ? m_view->undoManager() : nullptr; }

void QTLTransitionEventFilter::showBlockTip(bool show, const QPoint &position, const QString &text)
{
    if (m_view)
        m_view->showBlockTip(show, position, text);
}

QDragTransitionBridgeChunk *QTLTransitionEventFilter::dragBridge()
{
    // Created on first use and kept for later drags. The drag handlers take a duration of 0 or
    // less to mean that no transition is being dragged.
    if (!m_dragBridge) {
        m_dragBridge = new QDragTransitionBridgeChunk;
        m_dragBridge->clearTransitions();
    }
    return m_dragBridge;
}

QTLTransitionDelegate *QTLTransitionEventFilter::transitionDelegate() const
{
    // The painter is optional: hitTest falls back to a band of 35 without it, and the drag
    // handlers just skip setting its flag.
    QTrackDelegate *rows = m_view ? m_view->trackDelegate() : nullptr;
    QTrackBlockDelegate *blocks = rows ? rows->blockDelegate() : nullptr;
    return blocks ? blocks->transitionDelegate() : nullptr;
}

int QTLTransitionEventFilter::contentX(int viewportX) const
{
    // Converts to content coordinates, in which clip positions are compared: viewport x 120 with
    // the scroll bar at 300 gives 420.
    return viewportX + (m_view && m_view->horizontalBar() ? m_view->horizontalBar()->value() : 0);
}

void QTLTransitionEventFilter::repaint()
{
    if (m_view)
        m_view->viewport()->update();
}

void QTLTransitionEventFilter::emitOperateChange()
{
    if (QTrackManager *manager = m_view ? m_view->trackManager() : nullptr)
        manager->emitTrackOpeateChangeSignal();
}

QTrackItemChunk *QTLTransitionEventFilter::trackAt(const QPoint &point) const
{
    // m_view must be set here. handleDragMove calls this only after transitionDropRow found a row,
    // which already needs a view.
    const QModelIndex index = m_view->indexAt(point);
    return index.isValid() ? m_view->trackOfRow(index.row()) : nullptr;
}

QTransitionBridgeChunk *QTLTransitionEventFilter::selectedBridge() const { return m_manager->selectedBridge(); }

// ---- events ----

bool QTLTransitionEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes an event before the viewport gets it; false leaves it to the other
    // filters and the view.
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
        // QDragMoveEvent derives from QDropEvent, so the enter, move and drop handlers can share
        // one parameter type.
        return handleDragMove(static_cast<QDropEvent *>(event));
    case QEvent::DragLeave:
        return handleDragLeave(event);
    case QEvent::Drop:
        return handleDrop(static_cast<QDropEvent *>(event));
    default:
        return false;
    }
}

QTransitionBlockChunk *QTLTransitionEventFilter::hitTest(const QPoint &point, int *zone) const
{
    // Set before any early return, so a caller that gets null also finds ZoneNone.
    if (zone)
        *zone = ZoneNone;
    QTLTimelineInfo *info = timelineInfo();
    const QModelIndex index = m_view ? m_view->indexAt(point) : QModelIndex();
    QTrackItemChunk *track = index.isValid() ? m_view->trackOfRow(index.row()) : nullptr;
    if (!track || !info)
        return nullptr;
    const QRect row = m_view->visualRect(index);
    // QRect::bottom() is the last pixel inside the rectangle, hence the + 1.
    const int rowHeight = row.bottom() - row.top() + 1;
    const QTLTransitionDelegate *painter = transitionDelegate();
    const int band = std::min(painter ? painter->bandHeight() : 35, rowHeight);
    // The band is centred in the row: a row of height 60 at y 100 with a band of 35 starts it at
    // 112, and points from 112 to 147 count as hits.
    const int top = row.top() + (rowHeight - band) / 2;
    if (point.y() < top || point.y() > top + band || !m_view->isTrackEditable(track))
        return nullptr;
    const int x = contentX(point.x());
    std::vector<QMediaBlockChunk *> clips;
    clipsInOrder(track, clips);
    for (QMediaBlockChunk *clip : clips) {
        const int left = clip->startPos(info, false);
        const int right = left + clip->widthPos(info, false);
        // The right end is excluded, so the pixel where two clips touch belongs to the right-hand
        // clip.
        if (x < left || x >= right)
            continue;
        QTLTransitionController *holder = clip->transitionController();
        QTransitionBlockChunk *start = holder->transitionChunk(true);
        QTransitionBlockChunk *end = holder->transitionChunk(false);
        QTransitionBlockChunk *candidate = nullptr;
        // A start half squeezed to its minimum against an end half leaves the clip to the end half.
        const bool startYields = start && end && start->duration() == start->minLength()
                                 && start->duration() == clip->duration() - end->duration();
        // The start half is tested first, so where both halves cover x it wins, unless it yields.
        if (start && !startYields && x <= left + start->widthPos(info, false))
            candidate = start;
        else if (end && x >= right - end->widthPos(info, false))
            candidate = end;
        if (!candidate)
            continue;
        QTransitionBridgeChunk *bridge = candidate->bridgeChunk();
        // The clip's own edges belong to clip trimming where no partner half lies across them.
        const bool noLeft = !bridge || !bridge->transitionChunk(true);
        const bool noRight = !bridge || !bridge->transitionChunk(false);
        // On a side without a partner, the two outermost pixels are refused so that the clip edge
        // can be grabbed. For a clip drawn from 100 to 200 these are 100 and 101 when the bridge
        // has no left half, and 198 and 199 when it has no right half.
        if ((std::abs(x - left) < 2 && noLeft) || (std::abs(x - right) <= 2 && noRight))
            return nullptr;
        const int halfWidth = candidate->widthPos(info, false);
        // The handle is the half's inner end, away from the cut. With a width of 40, a start half
        // of a clip at 100 has it at 136 to 140, and an end half of a clip ending at 200 has it at
        // 160 to 164.
        int hit = ZoneBody;
        if (candidate->isRightSide() && x >= left + halfWidth - 4 && x <= left + halfWidth)
            hit = ZoneRightHandle;
        else if (!candidate->isRightSide() && x >= right - halfWidth && x <= right - halfWidth + 4)
            hit = ZoneLeftHandle;
        if (zone)
            *zone = hit;
        return candidate;
    }
    return nullptr;
}

// Starts a trim or a body move if a half lies under the cursor; otherwise it clears the bridge
// selection and passes the press on.
bool QTLTransitionEventFilter::mousePress(QMouseEvent *event)
{
    // Set even when no half is hit: mouseMove then leaves the moves to whoever handles the press,
    // without touching hover or cursor.
    m_pressed = true;
    // Kept to compare with the selection afterwards, so that the change signal is sent only if
    // another bridge, or none, became selected.
    QTransitionBridgeChunk *before = selectedBridge();
    int zone = ZoneNone;
    QTransitionBlockChunk *half = hitTest(event->pos(), &zone);
    if (!half) {
        checkAllBridges();
        return false;
    }
    m_view->refreshAttachedItemsByMask(251);
    m_pressedIndex = m_view->indexAt(event->pos());
    // x is stored in content coordinates, so trimStep still measures the right distance if the
    // view scrolls during the drag.
    m_pressPos = QPoint(contentX(event->pos().x()), event->pos().y());
    m_pressedHalf = half;
    m_pressedBridge = half->bridgeChunk();
    m_pressZone = zone;
    // trimStep adds the whole distance since the press to the saved length rather than adding up
    // small steps, so the state must be saved once, before the first move.
    if (m_pressedBridge)
        m_pressedBridge->saveOperateState();
    else
        half->saveMoveState();
    // Only a body drag can change the placement, so only it needs the two preview halves. A side
    // the bridge doesn't have yet is prepared on the neighbouring clip, where the drag may put it.
    if (zone == ZoneBody && m_pressedBridge) {
        // A right half lies at its clip's start, so its partner clip is the one to the left; a
        // left half looks to the right.
        QMediaBlockChunk *across = adjacentClip(clipOf(half), half->isRightSide());
        if (!m_movePreviewLeft) {
            m_movePreviewLeft = new QTransitionBlockChunk;
            m_movePreviewLeft->setRightSide(false);
        }
        if (!m_movePreviewRight)
            m_movePreviewRight = new QTransitionBlockChunk;
        for (bool left : {true, false}) {
            QTransitionBlockChunk *preview = left ? m_movePreviewLeft : m_movePreviewRight;
            QTransitionBlockChunk *real = m_pressedBridge->transitionChunk(left);
            // Length 0 for a missing half makes the preview start in the bridge's present mode, so
            // a press and release without a move changes nothing.
            preview->setBridgeDuration(real ? real->duration() : 0);
            preview->setMediaChunk(real ? real->mediaChunk() : across);
        }
        m_pressedBridge->setMovePreviewHalves(m_movePreviewLeft, m_movePreviewRight);
    }
    if (event->button() == Qt::LeftButton) {
        // The trim commands of one drag share this id, and the next left press gets a new one.
        // After the reset the next id is 1.
        if (m_operationId > 1000000)
            m_operationId = 0;
        ++m_operationId;
        // mouseMove takes an empty parent command as the sign that the drag's first command is
        // still to come, so nothing may remain here from an earlier operation.
        if (QGMTLUndoManager *undo = undoManager())
            undo->setParentCommand(nullptr);
    }
    showTrimTip();
    // Only one bridge stays selected, so all are unchecked first. Pressing a half that has no
    // bridge therefore leaves nothing selected.
    m_manager->bridgeNode()->setAllChildrenChecked(false);
    if (m_pressedBridge)
        m_pressedBridge->setCheckState(2);
    if (selectedBridge() != before)
        m_manager->emitTransSelectChangeSignal();
    repaint();
    return true;
}

// With a half pressed, a move trims or previews it. With the button pressed elsewhere the event is
// passed on, and with no button pressed only the hover item and the cursor are updated.
bool QTLTransitionEventFilter::mouseMove(QMouseEvent *event)
{
    if (m_pressedHalf) {
        m_view->setHoverItem(nullptr);
        const int x = contentX(event->pos().x());
        if (m_pressZone == ZoneBody) {
            // Only the preview halves change during a body move; the model is edited and recorded
            // on release.
            bodyMove(x);
        } else {
            emitOperateChange();
            trimStep(x);
            showTrimTip();
            QGMTLUndoManager *undo = undoManager();
            if (undo && undo->undoStack()) {
                // The trim has already been applied, so the command goes from the length saved at
                // the press to the present one. It thus describes the whole drag so far, not just
                // the last step.
                auto *command = new GMTLMoveTransitionCommand(m_view->timeLine(), m_pressedHalf,
                                                              m_pressedHalf->savedDuration(),
                                                              m_pressedHalf->duration(), m_operationId);
                const bool first = !undo->parentCommand();
                undo->undoStack()->push(command);
                // Merged commands are deleted by the push; only the surviving first one may become current.
                if (first && undo->undoStack()->command(undo->undoStack()->index() - 1) == command)
                    undo->setParentCommand(command);
            }
        }
        return true;
    }
    if (m_pressed)
        return false;
    int zone = ZoneNone;
    QTransitionBlockChunk *half = hitTest(event->pos(), &zone);
    if (!half) {
        m_view->viewport()->unsetCursor();
        return false;
    }
    m_view->setHoverItem(half->bridgeChunk());
    // A widget without a cursor of its own shows its parent's, so the view's cursor is cleared
    // along with the viewport's.
    m_view->unsetCursor();
    if (zone == ZoneRightHandle || zone == ZoneLeftHandle)
        m_view->viewport()->setCursor(Qt::SplitHCursor);
    else
        m_view->viewport()->unsetCursor();
    return true;
}

// Sets the pressed half to its saved length plus the distance dragged, within its limits. A right
// half saved at 2000 and dragged 500 to the right asks for 2500; with 2200 of room in its clip it
// gets 2200.
void QTLTransitionEventFilter::trimStep(int x)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!info || !m_pressedHalf)
        return;
    // posToTime is given the distance without a sign here, and the sign is put on its result.
    const qint64 delta = x >= m_pressPos.x() ? info->posToTime(x - m_pressPos.x())
                                             : -info->posToTime(m_pressPos.x() - x);
    // A right half grows to the right from its clip's start, a left half grows to the left from
    // its clip's end, so the same movement changes them in opposite ways.
    const qint64 change = m_pressedHalf->isRightSide() ? delta : -delta;
    auto limited = [&](QTransitionBlockChunk *half) {
        // The minimum is applied before the upper limit, so in a clip with less room than
        // minLength() the room decides.
        qint64 length = std::max(half->savedDuration() + change, half->minLength());
        qint64 limit = roomForHalf(clipOf(half), half->isRightSide());
        // A maxLength() of 0 or less means that the half has no maximum of its own.
        if (half->maxLength() > 0)
            limit = std::min(limit, half->maxLength());
        return std::min(length, limit);
    };
    qint64 length = limited(m_pressedHalf);
    if (m_pressedBridge) {
        // transitionChunk(true) gives the left half, so passing the right-side flag of the pressed
        // half yields its partner. Both are limited from their own saved lengths, and the shorter
        // result is used for the bridge.
        if (QTransitionBlockChunk *opposite = m_pressedBridge->transitionChunk(m_pressedHalf->isRightSide()))
            length = std::min(length, limited(opposite));
    }
    m_manager->setTransitionDuration(m_pressedHalf, length);
    repaint();
}

void QTLTransitionEventFilter::showTrimTip()
{
    // Only a handle drag has a length to show; pressing the body of a half returns here.
    if (!m_view->toolTipsEnabled() || !m_pressedHalf || !m_pressedIndex.isValid()
        || (m_pressZone != ZoneRightHandle && m_pressZone != ZoneLeftHandle))
        return;
    QTLTimelineInfo *info = timelineInfo();
    QMediaBlockChunk *clip = clipOf(m_pressedHalf);
    if (!info || !clip)
        return;
    // The text gives the length of the whole bridge, while the tip is placed at the handle of the
    // pressed half.
    const qint64 total = m_pressedBridge ? m_pressedBridge->duration() : m_pressedHalf->duration();
    const QString text = QStringLiteral("%1%2").arg(tr("Duration: "), formatTimeText(total));
    const int halfWidth = m_pressedHalf->widthPos(info, false);
    const int handle = m_pressedHalf->isRightSide() ? clip->startPos(info, false) + halfWidth
                                                    : clip->startPos(info, false) + clip->widthPos(info, false)
                                                          - halfWidth;
    // Without a tip widget the size stays 0, and the position is then limited by the viewport
    // alone.
    QSize tip(0, 0);
    if (QTLMediaBlockEvent *editor = m_view->mediaBlockEvent()) {
        if (QBlockTipsWgt *tips = editor->tipsWidget())
            tip = tips->sizeHint();
    }
    const QSize area = m_view->viewport()->size();
    int x = std::max(handle - contentX(0) + 2, 0);
    // Moves the tip back so that it fits: in a viewport 800 wide, a tip of 90 starts at 710 at
    // most. The inner max keeps this limit from going below 0 when the tip is wider than the
    // viewport.
    x = std::min(x, std::max(area.width() - tip.width(), 0));
    int y = std::max(m_view->visualRect(m_pressedIndex).bottom() + 5, 0);
    y = std::min(y, std::max(area.height() - tip.height(), 0));
    showBlockTip(true, QPoint(x, y), text);
}

// Previews the bridge wholly on the left clip, wholly on the right clip or halved across the cut,
// depending on x. mouseRelease later compares the mode of the preview with the real one and
// applies the difference.
bool QTLTransitionEventFilter::bodyMove(int x)
{
    QTLTimelineInfo *info = timelineInfo();
    QMediaBlockChunk *across = adjacentClip(clipOf(m_pressedHalf), m_pressedHalf->isRightSide());
    if (!across || !m_pressedBridge || !info) {
        m_view->viewport()->setCursor(Qt::ForbiddenCursor);
        return false;
    }
    m_oppositeClip = across;
    // Looks at the neighbour's slot at this same cut: its end for a pressed right half, its start
    // for a left one. A different bridge found there would be removed by the mode change, so it is
    // marked until the release.
    if (QTransitionBlockChunk *other = across->transitionController()->transitionChunk(!m_pressedHalf->isRightSide())) {
        if (other->bridgeChunk() && other->bridgeChunk() != m_pressedBridge) {
            m_markedBridge = other->bridgeChunk();
            m_markedBridge->setFirstMoveMark(true);
        }
    }
    m_pressedBridge->setFirstMoveMark(true);
    // mouseRelease takes this second mark as proof that the body was really moved; a plain click
    // leaves it unset.
    m_pressedBridge->setSecondMoveMark(true);
    const qint64 total = m_pressedBridge->duration();
    QMediaBlockChunk *leftClip = clipOf(m_movePreviewLeft);
    QMediaBlockChunk *rightClip = clipOf(m_movePreviewRight);
    // The cut between the two clips, seen from the pressed half: the start of its clip for a right
    // half, the end of its clip for a left one.
    const qint64 cut = m_pressedHalf->isRightSide() ? clipOf(m_pressedHalf)->startTime() : endOf(clipOf(m_pressedHalf));
    auto room = [](QMediaBlockChunk *clip, bool atStart) -> qint64 {
        if (!clip)
            return 0;
        // The half at the other end of the clip keeps its length, so it is taken off the room; a
        // half already at this end isn't, as the preview replaces it.
        QTransitionBlockChunk *other = clip->transitionController()->transitionChunk(!atStart);
        return clip->duration() - (other ? other->duration() : 0);
    };
    // The preview's left half lies at the left clip's end: the clip's start half stays.
    const qint64 roomLeft = room(leftClip, false);
    const qint64 roomRight = room(rightClip, true);
    const qint64 viewLeft = info->posToTime(contentX(0));
    // If the left clip starts outside the view, this is the part still on screen: ending at 10000
    // with the view starting at 9000 leaves 1000. It keeps the zone for the left clip within
    // reach. 0 means the start is in view, and minPositive then ignores it.
    const qint64 visibleLeft = leftClip && leftClip->startTime() < viewLeft ? endOf(leftClip) - viewLeft : 0;
    const qint64 minLength = m_pressedHalf->minLength();
    // Room equal to the minimum is refused too, as in makeBridgeOverlap and acceptTrans, which
    // carry out the change.
    if (roomLeft <= minLength || roomRight <= minLength) {
        m_view->viewport()->setCursor(Qt::ForbiddenCursor);
        return false;
    }
    m_view->viewport()->setCursor(Qt::DragMoveCursor);
    // m is how far the zone for a split bridge reaches to the left of the cut. With a total of
    // 2000, rooms of 3000 and 5000 and the left clip's start in view, m is 1000. For a cut at
    // 10000, times below 9000 choose the left clip, times above 10000 the right one, and those
    // between choose both.
    const qint64 m = minPositive({total / 2, roomLeft / 2, visibleLeft / 2, roomRight / 2});
    const qint64 t = info->posToTime(x);
    if (t < cut - m) {
        m_movePreviewLeft->setBridgeDuration(std::min(total, roomLeft));
        m_movePreviewRight->setBridgeDuration(0);
    } else if (t > cut) {
        m_movePreviewLeft->setBridgeDuration(0);
        m_movePreviewRight->setBridgeDuration(std::min(total, roomRight));
    } else {
        // Both halves get the same length, so the clip with less room limits the other as well.
        const qint64 each = std::min({total / 2, roomLeft, roomRight});
        m_movePreviewLeft->setBridgeDuration(each);
        m_movePreviewRight->setBridgeDuration(each);
    }
    repaint();
    return true;
}

bool QTLTransitionEventFilter::mouseRelease(QMouseEvent *event)
{
    m_pressedIndex = QModelIndex();
    showBlockTip(false, QPoint(), QString());
    if (m_markedBridge) {
        m_markedBridge->setFirstMoveMark(false);
        m_markedBridge = nullptr;
    }
    if (m_pressedBridge) {
        QTransitionBridgeChunk *bridge = m_pressedBridge;
        // The preview's mode and the move mark are read first, because the lines below clear both.
        const int preview = bridgeMode(bridge, true);
        const bool moved = bridge->secondMoveMark();
        bridge->setFirstMoveMark(false);
        bridge->setSecondMoveMark(false);
        bridge->setMovePreviewHalves(nullptr, nullptr);
        // The mode change may delete the bridge: the marks go first.
        if (moved && preview != 0 && preview != bridgeMode(bridge, false))
            changeBridgeMode(bridge, preview);
        // Ends the run of merged trim commands, so that the next drag starts an undo step of its
        // own.
        if (QGMTLUndoManager *undo = undoManager())
            undo->setParentCommand(nullptr);
    }
    if (m_view)
        m_view->viewport()->unsetCursor();
    bool result = false;
    // Only a right click on a half is consumed, by opening the menu; a left release is passed on
    // even after a trim or a move.
    if (event->button() == Qt::RightButton) {
        int zone = ZoneNone;
        if (hitTest(event->pos(), &zone)) {
            m_view->showContextMenu(event->pos());
            result = true;
        }
    }
    if (m_pressedHalf)
        repaint();
    // No model pointer is kept beyond the release, since bridges and clips may be deleted before
    // the next press.
    m_pressed = false;
    m_pressedHalf = nullptr;
    m_pressedBridge = nullptr;
    m_pressZone = ZoneNone;
    m_oppositeClip = nullptr;
    return result;
}

// ---- drag and drop ----

bool QTLTransitionEventFilter::handleDragEnter(QDropEvent *event, const QObject *source)
{
    const QMimeData *data = event->mimeData();
    // Any program can offer the type: only a drag of this process with a token we handed out counts.
    if (!data || !data->hasFormat(QLatin1String(kTransitionType))
        || !QGMDragTokenRegistry::instance().resolve(data, QLatin1String(kTransitionType), source).isValid())
        return false;
    QDragTransitionBridgeChunk *drag = dragBridge();
    // Previews still hanging on clips from an earlier drag are taken off before the bridge is
    // emptied for the new one.
    drag->detachDragTransitions();
    drag->clearTransitions();
    // The receiver has to fill the drag bridge from the MIME data before this call returns,
    // because the length is tested right after it. If it is still 0, the drag is refused.
    emit emitDragAddTransition(const_cast<QMimeData *>(data));
    if (drag->duration() <= 0)
        return false;
    // The painter's flag stays on from an accepted enter until the drag leaves or is dropped.
    if (QTLTransitionDelegate *painter = transitionDelegate())
        painter->setFlag(true);
    repaint();
    emit m_view->emitDragEnter();
    event->acceptProposedAction();
    return true;
}

void QTLTransitionEventFilter::clearDragPreviews()
{
    if (!m_dragBridge)
        return;
    // Besides taking the previews off the clips, this sets their lengths to 0, so a drop finds
    // nothing to add unless the next move places them again.
    m_dragBridge->detachDragTransitions();
    for (bool left : {true, false}) {
        if (QTransitionBlockChunk *half = m_dragBridge->transitionChunk(left))
            half->setBridgeDuration(0);
    }
}

// Looks for an editable row with a clip that takes transitions: first the row under the point,
// then the ones above, then the ones below, and -1 if there is none. handleDragMove only tests
// whether a row exists; the preview goes to the track under the cursor.
int QTLTransitionEventFilter::transitionDropRow(const QPoint &point) const
{
    QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    if (!model)
        return -1;
    const QModelIndex index = m_view->indexAt(point);
    // Away from all rows the search starts at row 0 and runs downwards through the rest.
    const int start = index.isValid() ? index.row() : 0;
    auto fits = [&](int row) {
        QTrackItemChunk *track = m_view->trackOfRow(row);
        if (!track || !m_view->isTrackEditable(track))
            return false;
        std::vector<QMediaBlockChunk *> clips;
        clipsInOrder(track, clips);
        return std::any_of(clips.begin(), clips.end(), takesTransitions);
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

bool QTLTransitionEventFilter::handleDragMove(QDropEvent *event)
{
    if (!m_dragBridge || m_dragBridge->duration() <= 0)
        return false;
    // Previews are rebuilt from nothing on each move, so none stays behind on a clip the cursor
    // has left.
    clearDragPreviews();
    if (transitionDropRow(event->pos()) < 0) {
        // The event is consumed here, but ignoring it tells the drag that nothing can be dropped
        // at this place.
        event->ignore();
        return true;
    }
    if (QTrackItemChunk *track = trackAt(event->pos())) {
        if (m_view->isTrackEditable(track)) {
            const int x = contentX(event->pos().x());
            std::vector<QMediaBlockChunk *> clips;
            clipsInOrder(track, clips);
            for (QMediaBlockChunk *clip : clips) {
                if (placeOnClip(x, clip))
                    break;
            }
        }
    }
    repaint();
    // Accepted even if no clip took a preview; addDroppedBridge then finds both lengths at 0 and
    // adds nothing.
    event->acceptProposedAction();
    return true;
}

// Previews a drop at content x. The first half of the clip puts the transition at its start, a
// zone just before its end puts it across the cut to the next clip, and the rest puts it at the
// end of this clip alone. False means that x is outside the clip or the room is too small, and the
// caller goes on to the next clip.
bool QTLTransitionEventFilter::placeOnClip(int x, QMediaBlockChunk *clip)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!info || !takesTransitions(clip))
        return false;
    const int left = clip->startPos(info, false);
    const int width = clip->widthPos(info, false);
    const qint64 d = m_dragBridge->duration();
    if (x < left || x >= left + width || d <= 0)
        return false;
    QTransitionBlockChunk *dragLeft = m_dragBridge->transitionChunk(true);
    QTransitionBlockChunk *dragRight = m_dragBridge->transitionChunk(false);
    dragLeft->setBridgeDuration(0);
    dragRight->setBridgeDuration(0);
    const qint64 minLength = dragRight->minLength();
    auto show = [](QTransitionBlockChunk *dragHalf, QMediaBlockChunk *on, qint64 length) {
        // A shown half gets a length, a clip and a drag slot in that clip's controller.
        // detachDragTransitions must be called before the model changes, or real halves would meet
        // the previews there.
        dragHalf->setBridgeDuration(length);
        dragHalf->setMediaChunk(on);
        if (on)
            on->transitionController()->setDragTransitionChunk(dragHalf, dragHalf->isRightSide());
    };
    // An existing bridge is previewed as it is.
    auto showBridge = [&](QTransitionBridgeChunk *bridge) {
        if (!bridge)
            return;
        // The previews take over the old bridge's lengths, so the drop replaces that transition
        // without changing its size or place.
        for (bool l : {true, false}) {
            QTransitionBlockChunk *real = bridge->transitionChunk(l);
            if (real && clipOf(real))
                show(l ? dragLeft : dragRight, clipOf(real), real->duration());
        }
    };
    QTLTransitionController *holder = clip->transitionController();
    if (x <= left + width / 2) {
        const qint64 room = roomForHalf(clip, true);
        if (room < minLength) {
            qDebug() << "-----no accept!!!!--------";
            return false;
        }
        if (QTransitionBlockChunk *start = holder->transitionChunk(true))
            showBridge(start->bridgeChunk());
        else
            show(dragRight, clip, std::min(d, room));
        return true;
    }
    QTransitionBlockChunk *end = holder->transitionChunk(false);
    const qint64 existing = end && end->bridgeChunk() ? end->bridgeChunk()->duration() : 0;
    const qint64 b = std::max(d, existing);
    // The width of the zone before the clip's end that means "across the cut". With 2000 dragged,
    // no bridge at the end, a clip of 10000 and 100 pixels worth 4000, it is min(1000, 2500, 4000)
    // = 1000.
    const qint64 snap = std::min({b / 2, clip->duration() / 4, info->posToTime(100)});
    QMediaBlockChunk *neighbour = adjacentClip(clip, false);
    const qint64 t = info->posToTime(x);
    // Only the clip to the left of a cut offers a new split; just after the cut, the next clip's
    // start is previewed instead.
    if (t >= endOf(clip) - snap && neighbour) {
        const qint64 roomL = roomForHalf(clip, false);
        const qint64 roomR = roomForHalf(neighbour, true);
        if (roomL < minLength || roomR < minLength) {
            qDebug() << "-----no accept!!!!--------";
            return false;
        }
        QTransitionBlockChunk *theirs = neighbour->transitionController()->transitionChunk(true);
        // The length follows what already lies at the cut. One bridge across it keeps its total,
        // of two separate halves the shorter counts twice, a single half is doubled, and an empty
        // cut takes the dragged length. Separate halves of 1500 and 1000 thus give a total of
        // 2000, or 1000 on either side.
        qint64 total = d;
        if (end && theirs && end->bridgeChunk() && end->bridgeChunk() == theirs->bridgeChunk())
            total = end->duration() + theirs->duration();
        else if (end && theirs)
            total = 2 * std::min(end->duration(), theirs->duration());
        else if (end)
            total = 2 * end->duration();
        else if (theirs)
            total = 2 * theirs->duration();
        // The smaller room limits both sides: a total of 2000 with rooms of 5000 and 800 gives two
        // halves of 800.
        const qint64 h = std::min({total / 2, roomL, roomR});
        show(dragLeft, clip, h);
        show(dragRight, neighbour, h);
        return true;
    }
    // Reached before the snap zone, or without a touching neighbour: the transition then lies on
    // this clip's end alone.
    const qint64 room = roomForHalf(clip, false);
    if (room < minLength) {
        qDebug() << "-----no accept!!!!--------";
        return false;
    }
    if (end)
        showBridge(end->bridgeChunk());
    else
        show(dragLeft, clip, std::min(d, room));
    return true;
}

bool QTLTransitionEventFilter::handleDragLeave(QEvent *event)
{
    if (!m_dragBridge || m_dragBridge->duration() <= 0)
        return false;
    emit m_view->emitDragLeave();
    if (QTLTransitionDelegate *painter = transitionDelegate())
        painter->setFlag(false);
    m_dragBridge->detachDragTransitions();
    m_dragBridge->clearTransitions();
    // repaint() draws at once, while the update() used elsewhere waits for the event loop.
    m_view->viewport()->repaint();
    event->accept();
    return true;
}

bool QTLTransitionEventFilter::handleDrop(QDropEvent *event)
{
    if (!m_dragBridge || m_dragBridge->duration() <= 0)
        return false;
    emitOperateChange();
    addDroppedBridge();
    if (QTLTransitionDelegate *painter = transitionDelegate())
        painter->setFlag(false);
    // Emptied only after addDroppedBridge, which takes the lengths, the clips and the transition's
    // description from the drag bridge.
    m_dragBridge->detachDragTransitions();
    m_dragBridge->clearTransitions();
    repaint();
    event->acceptProposedAction();
    return true;
}

// Frees the cut between two clips for a new bridge by removing the one at the left clip's end and
// the one at the right clip's start. Either clip may be null.
void QTLTransitionEventFilter::removeBridgesAt(QMediaBlockChunk *leftClip, QMediaBlockChunk *rightClip)
{
    QTransitionBridgeChunk *first = nullptr;
    if (leftClip) {
        if (QTransitionBlockChunk *end = leftClip->transitionController()->transitionChunk(false))
            first = end->bridgeChunk();
    }
    QTransitionBridgeChunk *second = nullptr;
    if (rightClip) {
        if (QTransitionBlockChunk *start = rightClip->transitionController()->transitionChunk(true))
            second = start->bridgeChunk();
    }
    if (first)
        m_manager->removeBridge(first, false);
    // A bridge across the cut is found from both sides but may be removed only once, hence the
    // comparison.
    if (second && second != first)
        m_manager->removeBridge(second, false);
}

// Makes a bridge with a half for each length above 0, copies the description from dataSource and
// hands the bridge to the manager. The caller must have cleared the cut with removeBridgesAt. Null
// means that no half could be made.
QTransitionBridgeChunk *QTLTransitionEventFilter::buildBridge(QMediaBlockChunk *leftClip, qint64 leftLength,
                                                              QMediaBlockChunk *rightClip, qint64 rightLength,
                                                              QTransitionBridgeChunk *dataSource)
{
    // A half is told its partner's length only when both sides are wanted; a single half gets 0.
    const bool both = leftLength > 0 && rightLength > 0;
    QTransitionBridgeChunk *bridge = m_manager->createBridge();
    if (leftLength > 0) {
        if (QTransitionBlockChunk *half =
                m_manager->createTransition(leftClip, leftLength, both ? rightLength : 0, false))
            m_manager->attachTransitionToBridge(bridge, half);
    }
    if (rightLength > 0) {
        if (QTransitionBlockChunk *half =
                m_manager->createTransition(rightClip, rightLength, both ? leftLength : 0, true))
            m_manager->attachTransitionToBridge(bridge, half);
    }
    if (!bridge->transitionChunk(true) && !bridge->transitionChunk(false)) {
        // The manager hasn't been given this bridge yet, so it is simply deleted here.
        delete bridge;
        return nullptr;
    }
    bridge->copyBridgeFrom(dataSource, false);
    bridge->setVariantData(dataSource->variantData());
    // The halves play the transition: the play manager makes their settings from the description they carry
    // when the bridge is added, so they get it first.
    for (bool left : {true, false})
        if (QTransitionBlockChunk *half = bridge->transitionChunk(left))
            half->setVariantData(dataSource->variantData());
    m_manager->addBridge(bridge);
    return bridge;
}

void QTLTransitionEventFilter::addDroppedBridge()
{
    QTransitionBlockChunk *dragLeft = m_dragBridge->transitionChunk(true);
    QTransitionBlockChunk *dragRight = m_dragBridge->transitionChunk(false);
    const qint64 l = dragLeft->duration();
    const qint64 r = dragRight->duration();
    // The length decides, not the clip pointer: a half set to 0 may still point to the clip of an
    // earlier move.
    QMediaBlockChunk *leftClip = l > 0 ? clipOf(dragLeft) : nullptr;
    QMediaBlockChunk *rightClip = r > 0 ? clipOf(dragRight) : nullptr;
    if (!leftClip && !rightClip)
        return;
    // The previews go before the model changes: removal and creation look at the clips' slots.
    m_dragBridge->detachDragTransitions();
    QGMTLUndoManager *undo = undoManager();
    {
        // Removing the old bridges, adding the new one and selecting it form one undo step. The
        // inner scope closes the step before the selection signal goes out.
        QGMTLUndoGroup group(undo, QStringLiteral("drag add transition medias"));
        m_view->refreshAttachedItems();
        recordUndoCommand<GMTLResetSelectCommand>(undo, m_view->timeLine());
        removeBridgesAt(leftClip, rightClip);
        QTransitionBridgeChunk *bridge =
            buildBridge(leftClip, leftClip ? l : 0, rightClip, rightClip ? r : 0, m_dragBridge);
        if (bridge) {
            bridge->setCheckState(2);
            recordUndoCommand<GMTLSetTransBridgeCheckCommand>(undo, m_view->timeLine(), bridge, true);
        }
    }
    m_manager->emitTransSelectChangeSignal();
}

// ---- bridge edits ----

bool QTLTransitionEventFilter::changeBridgeMode(QTLMediaChunk *chunk, int mode)
{
    auto *bridge = dynamic_cast<QTransitionBridgeChunk *>(chunk);
    // Asking for the mode the bridge already has is refused here, before an empty undo step could
    // be opened.
    if (!bridge || bridgeMode(bridge, false) == mode)
        return false;
    emitOperateChange();
    const int current = bridgeMode(bridge, false);
    QGMTLUndoManager *undo = undoManager();
    switch (mode) {
    case 1: {
        QGMTLUndoGroup group(undo, QStringLiteral("change Brigde Mode TM_Overlap"));
        // Mode 2 means that the existing half is the left one. Otherwise the right half is looked
        // up, and a bridge without it is refused.
        makeBridgeOverlap(bridge, current == 2);
        break;
    }
    case 2: {
        QGMTLUndoGroup group(undo, QStringLiteral("change Brigde Mode TM_Prefix"));
        acceptTrans(bridge, true);
        break;
    }
    case 3: {
        QGMTLUndoGroup group(undo, QStringLiteral("change Brigde Mode TM_Postfix"));
        acceptTrans(bridge, false);
        break;
    }
    default:
        break;
    }
    // A bridge that lost both halves is gone; nobody may hear of it any more.
    const bool alive = m_manager->bridgeNode()->indexOfChild(bridge) >= 0;
    if (alive)
        emit emitBrigdeModeChanged(bridge);
    repaint();
    // True says that another mode was asked for. The helpers may still refuse it for lack of room,
    // so a caller that needs the outcome has to read the mode again.
    return true;
}

// Makes a one-sided bridge lie across the cut by adding the missing half on the neighbouring clip.
// Without an existing half, a neighbour or enough room it returns before changing anything.
bool QTLTransitionEventFilter::makeBridgeOverlap(QTransitionBridgeChunk *bridge, bool existingIsLeft)
{
    QTransitionBlockChunk *existing = bridge->transitionChunk(existingIsLeft);
    if (!existing)
        return false;
    QMediaBlockChunk *leftClip = existingIsLeft ? clipOf(existing) : adjacentClip(clipOf(existing), true);
    QMediaBlockChunk *rightClip = existingIsLeft ? adjacentClip(clipOf(existing), false) : clipOf(existing);
    if (!leftClip || !rightClip)
        return false;
    const qint64 roomL = roomForHalf(leftClip, false);
    const qint64 roomR = roomForHalf(rightClip, true);
    const qint64 minLength = existing->minLength();
    if (minLength >= roomL || minLength >= roomR)
        return false;
    QMediaBlockChunk *target = existingIsLeft ? rightClip : leftClip;
    const qint64 targetRoom = existingIsLeft ? roomR : roomL;
    // The length is shared out: a single half of 2000 leads to a new half of 1000, or of 600 if
    // the target clip has just 600 of room. Raising it to minLength() afterwards can't exceed that
    // room, which was found to be larger above.
    qint64 length = bridge->duration() / 2;
    if (targetRoom > 0)
        length = std::min(length, targetRoom);
    length = std::max(length, minLength);
    // The new half lies at the target's start (right half) or end (left half).
    if (QTransitionBlockChunk *other = target->transitionController()->transitionChunk(existingIsLeft)) {
        if (other->bridgeChunk() && other->bridgeChunk() != bridge)
            m_manager->removeBridge(other->bridgeChunk(), false);
    }
    QTransitionBlockChunk *half = m_manager->createTransition(target, length, length, existingIsLeft);
    if (!half)
        return false;
    // The play manager makes the new half's animation from the description it carries.
    half->setVariantData(bridge->variantData());
    // The command is recorded before the half is added, while the bridge is still in its old
    // state, and only inside an open undo event such as the group in changeBridgeMode.
    QGMTLUndoManager *undo = undoManager();
    if (undo && undo->isInUndoEvent())
        recordUndoCommand<GMTLBridgeAddTransCommand>(undo, m_view->timeLine(), bridge, half, true);
    m_manager->addTransitionToBridge(bridge, half);
    return true;
}

// Puts the bridge wholly on one side of the cut. The half on the other side is removed, and the
// kept side's half is stretched, or created if the bridge had none there.
bool QTLTransitionEventFilter::acceptTrans(QTransitionBridgeChunk *bridge, bool keepLeft)
{
    QTransitionBlockChunk *dropped = bridge->transitionChunk(!keepLeft);
    if (!dropped)
        return false;
    const bool droppedIsLeft = !keepLeft;
    QMediaBlockChunk *leftClip = droppedIsLeft ? clipOf(dropped) : adjacentClip(clipOf(dropped), true);
    QMediaBlockChunk *rightClip = droppedIsLeft ? adjacentClip(clipOf(dropped), false) : clipOf(dropped);
    const qint64 minLength = dropped->minLength();
    // roomForHalf gives 0 for a null clip, so the clips can be tested together with the rooms
    // afterwards.
    const qint64 roomL = roomForHalf(leftClip, false);
    const qint64 roomR = roomForHalf(rightClip, true);
    if (!leftClip || !rightClip || minLength >= roomL || minLength >= roomR)
        return false;
    const qint64 keptRoom = keepLeft ? roomL : roomR;
    // Read before the half is removed: two halves of 1000 give the kept side 2000, or less if its
    // clip has less room.
    qint64 length = bridge->duration();
    if (keptRoom > 0)
        length = std::min(length, keptRoom);
    length = std::max(length, minLength);
    QGMTLUndoManager *undo = undoManager();
    const bool recording = undo && undo->isInUndoEvent();
    if (recording)
        recordUndoCommand<GMTLBridgeRemoveTransCommand>(undo, m_view->timeLine(), dropped, true);
    // false keeps the bridge even when it becomes empty. Moving a right-only bridge to the left
    // clip takes its last half away before the new one is added.
    m_manager->removeTransFromBridge(dropped, false);
    QMediaBlockChunk *kept = keepLeft ? leftClip : rightClip;
    QTLTransitionController *holder = kept->transitionController();
    // The kept half lies at the left clip's end or at the right clip's start.
    QTransitionBlockChunk *there = holder->transitionChunk(!keepLeft);
    if (there && there->bridgeChunk() != bridge) {
        if (recording)
            recordUndoCommand<GMTLBridgeRemoveTransCommand>(undo, m_view->timeLine(), there, false);
        // This half belongs to another bridge, which is deleted with it if nothing is left in it.
        m_manager->removeTransFromBridge(there, true);
        there = nullptr;
    }
    if (there) {
        qDebug() << "------------------acceptTrans-----------------------------------";
        // The bridge already has a half on the kept side, so it only needs the new length.
        if (recording)
            recordUndoCommand<GMTLTrimTransitionCommand>(undo, m_view->timeLine(), there, length);
        m_manager->setTransitionDuration(there, length);
        return true;
    }
    // The kept side has no half yet. The new one will be the bridge's only half, so its partner
    // length is 0.
    QTransitionBlockChunk *half = m_manager->createTransition(kept, length, 0, !keepLeft);
    if (!half)
        return false;
    half->setVariantData(bridge->variantData());
    if (recording)
        recordUndoCommand<GMTLBridgeAddTransCommand>(undo, m_view->timeLine(), bridge, half, true);
    m_manager->addTransitionToBridge(bridge, half);
    return true;
}

bool QTLTransitionEventFilter::isBridgeModeChangeable(QTLMediaChunk *chunk) const
{
    auto *bridge = dynamic_cast<QTransitionBridgeChunk *>(chunk);
    if (!bridge)
        return false;
    QTransitionBlockChunk *left = bridge->transitionChunk(true);
    QTransitionBlockChunk *right = bridge->transitionChunk(false);
    // With two halves, either can be dropped. A single half needs a touching clip to move to or
    // spread onto; the room there is tested only when the mode is changed.
    if (left && right)
        return true;
    QTransitionBlockChunk *only = left ? left : right;
    return only && adjacentClip(clipOf(only), only->isRightSide()) != nullptr;
}

// Returns the length really used, or 0 if there is no bridge or half. A bridge with two halves
// shares the length: asked for 3000, it wants 1500 on either side, and if one clip has only 1200
// of room both get 1200 and 2400 is returned.
qint64 QTLTransitionEventFilter::changeBridgeDuration(QTLMediaChunk *chunk, qint64 length)
{
    auto *bridge = dynamic_cast<QTransitionBridgeChunk *>(chunk);
    if (!bridge)
        return 0;
    QTransitionBlockChunk *left = bridge->transitionChunk(true);
    QTransitionBlockChunk *right = bridge->transitionChunk(false);
    if (!left && !right)
        return 0;
    if (length == bridge->duration())
        return length;
    const bool overlap = bridgeMode(bridge, false) == 1;
    const qint64 wanted = overlap ? length / 2 : length;
    // -1 marks that no half has been looked at yet, because 0 can be a real limit.
    qint64 result = -1;
    for (QTransitionBlockChunk *half : {left, right}) {
        if (!half)
            continue;
        qint64 value = std::max(wanted, half->minLength());
        value = std::min(value, roomForHalf(clipOf(half), half->isRightSide()));
        if (half->maxLength() > 0)
            value = std::min(value, half->maxLength());
        result = result < 0 ? value : std::min(result, value);
    }
    QGMTLUndoManager *undo = undoManager();
    {
        QGMTLUndoGroup group(undo, QStringLiteral("change Brigde Duration"));
        // As in trimStep, the change is made through one half, with a length that the limits of
        // both allow.
        QTransitionBlockChunk *half = left ? left : right;
        if (undo && undo->isInUndoEvent())
            recordUndoCommand<GMTLTrimTransitionCommand>(undo, m_view->timeLine(), half, result);
        m_manager->setTransitionDuration(half, result);
    }
    repaint();
    return overlap ? result * 2 : result;
}

int QTLTransitionEventFilter::deleteSelectTransition()
{
    // The returned number is that of all bridges before the deletion, not of the deleted ones.
    const int count = m_manager->bridgeNode()->childCount();
    if (count <= 0)
        return count;
    emitOperateChange();
    {
        QGMTLUndoGroup group(undoManager(), QStringLiteral("delete All Select Transition"));
        m_manager->removeSelectedBridge();
    }
    repaint();
    return count;
}

void QTLTransitionEventFilter::deleteDisconnectBridge(bool notify)
{
    Q_UNUSED(notify)
    if (m_manager->bridgeNode()->childCount() == 0)
        return;
    // Broken bridges are collected first and removed later, since removing them inside the loop
    // would change the list being walked.
    std::vector<QTransitionBridgeChunk *> broken;
    for (QTreeNode *node : m_manager->bridgeNode()->children()) {
        // The cast relies on bridgeNode() holding nothing but bridges; syncBridgeClips does the
        // same.
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        if (bridge->isBridgeBroken()) {
            // Must come before syncBridgeClips below, which overwrites the bridge's clip fields.
            bridge->setAnchorChunks();
            broken.push_back(bridge);
        }
    }
    syncBridgeClips();
    if (broken.empty()) {
        repaint();
        return;
    }
    QGMTLUndoManager *undo = undoManager();
    // The same flag guards the opening and the closing of the undo step, so the two calls stay
    // paired.
    const bool group = undo && undo->isUndoRecording();
    if (group)
        undo->beginUndoEvents(QStringLiteral("deleteDisconnectBridge Undo Operate!"));
    for (QTransitionBridgeChunk *bridge : broken) {
        qDebug() << "---------deleteDisconnectBridge--" << static_cast<void *>(bridge);
        m_manager->removeBridge(bridge, true);
    }
    if (group)
        undo->endUndoEvents();
    repaint();
}

void QTLTransitionEventFilter::checkAllBridges()
{
    // The bridge node counts its checked bridges: with none, there is nothing to walk.
    if (QTreeNode::checkMode() && m_manager->bridgeNode()->checkedCount() == 0) {
        repaint();
        return;
    }
    // Read before the bridges are unchecked, so the signal is sent only if a selection was really
    // lost.
    QTransitionBridgeChunk *before = selectedBridge();
    m_manager->bridgeNode()->setAllChildrenChecked(false);
    if (before)
        m_manager->emitTransSelectChangeSignal();
    repaint();
}

void QTLTransitionEventFilter::syncBridgeClips()
{
    // A bridge's clip fields follow its halves' clips, which undo and moves replace.
    for (QTreeNode *node : m_manager->bridgeNode()->children()) {
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        QTransitionBlockChunk *left = bridge->transitionChunk(true);
        QTransitionBlockChunk *right = bridge->transitionChunk(false);
        bridge->setMediaChunks(left ? left->mediaChunk() : nullptr, right ? right->mediaChunk() : nullptr);
    }
}

void QTLTransitionEventFilter::refreshBridges()
{
    syncBridgeClips();
    repaint();
}

void QTLTransitionEventFilter::refreshBridgesAtStepEnd()
{
    QGMTLUndoManager *undo = undoManager();
    if (!undo) {
        refreshBridges();
        return;
    }
    // While a step runs, its commands may replace clips several times, so the clip fields are
    // brought up to date once at its end.
    undo->runAtStepEnd(this, 0, [this] { refreshBridges(); });
}

// Finds the clip on the same track that touches the given side and takes transitions. The times
// must match exactly: for a clip starting at 5000, one ending at 4999 is no neighbour. A null clip
// or one outside a track gives null.
QMediaBlockChunk *QTLTransitionEventFilter::adjacentClip(QMediaBlockChunk *clip, bool left) const
{
    auto *track = clip ? dynamic_cast<QTrackItemChunk *>(clip->parent()) : nullptr;
    if (!track)
        return nullptr;
    const qint64 start = clip->startTime();
    const qint64 end = endOf(clip);
    for (QTreeNode *node : track->children()) {
        auto *other = dynamic_cast<QMediaBlockChunk *>(node);
        if (!other || other == clip)
            continue;
        const bool meets = left ? endOf(other) == start : other->startTime() == end;
        if (meets && takesTransitions(other))
            return other;
    }
    return nullptr;
}

// The length a half at this end could have: the clip without the half at its other end. A clip of
// 10000 with an end half of 2000 has 8000 for its start half, whatever length that has now.
qint64 QTLTransitionEventFilter::roomForHalf(QMediaBlockChunk *clip, bool atStart) const
{
    QTLTransitionController *holder = clip ? clip->transitionController() : nullptr;
    if (!holder)
        return 0;
    const QTransitionBlockChunk *other = holder->transitionChunk(!atStart);
    return clip->duration() - (other ? other->duration() : 0);
}

// ---- project files ----

QFileTransitionBridgeChunk *QTLTransitionEventFilter::createFileBridge(QMediaBlockChunk *clip, bool rightSide,
                                                                      qint64 length, qint64 partnerLength)
{
    // Builds only a description, which isn't added to the manager. addBridgeFromFile makes the
    // real bridge from it, and the caller frees the description with destroyFileBridge.
    if (!takesTransitions(clip) || !m_manager)
        return nullptr;
    const qint64 room = roomForHalf(clip, rightSide);
    if (room < kMinHalf || length < kMinHalf)
        return nullptr;
    // Each half keeps its own length, limited by the room on its own side: a saved bridge whose halves differ
    // comes back as it was.
    const qint64 len = std::min(length, room);
    QMediaBlockChunk *partner = nullptr;
    qint64 partnerLen = 0;
    // A partner length of 0 asks for a one-sided bridge. Any other value needs a touching clip
    // with enough room, or the whole bridge is refused.
    if (partnerLength != 0) {
        partner = adjacentClip(clip, rightSide);
        const qint64 partnerRoom = partner ? roomForHalf(partner, !rightSide) : 0;
        if (partnerRoom < kMinHalf || partnerLength < kMinHalf)
            return nullptr;
        // With lengths of 3000 and 1500 and rooms of 5000 and 1200, the halves become 3000 and
        // 1200.
        partnerLen = std::min(partnerLength, partnerRoom);
    }
    auto *bridge = new QFileTransitionBridgeChunk;
    auto bareHalf = [&](QMediaBlockChunk *on, bool right, qint64 own, qint64 other) {
        auto *half = new QTransitionBlockChunk;
        half->setMediaChunk(on);
        half->setBridgeDuration(own);
        // The offset holds the partner's length, 0 for a single half.
        half->setOffset(other);
        half->setRightSide(right);
        // The bridge's flag asks for the left side, the opposite of the half's right-side flag.
        bridge->setTransitionChunk(half, !right);
    };
    bareHalf(clip, rightSide, len, partnerLen);
    if (partner)
        bareHalf(partner, !rightSide, partnerLen, len);
    return bridge;
}

bool QTLTransitionEventFilter::destroyFileBridge(QTransitionBridgeChunk *description)
{
    if (!description)
        return false;
    // The halves are reached through the bridge, so it is deleted last. This is for descriptions
    // only; a bridge held by the manager is taken out with removeBridge.
    delete description->transitionChunk(true);
    delete description->transitionChunk(false);
    delete description;
    return true;
}

QTransitionBridgeChunk *QTLTransitionEventFilter::addBridgeFromFile(QTransitionBridgeChunk *description)
{
    QTransitionBlockChunk *left = description ? description->transitionChunk(true) : nullptr;
    QTransitionBlockChunk *right = description ? description->transitionChunk(false) : nullptr;
    if (!left && !right)
        return nullptr;
    QTransitionBridgeChunk *bridge = nullptr;
    {
        QGMTLUndoGroup group(undoManager(), QStringLiteral("file->code add bridge medias"));
        QMediaBlockChunk *leftClip = clipOf(left);
        QMediaBlockChunk *rightClip = clipOf(right);
        // As with a drop, bridges already at the cut give way to the new one, within the same undo
        // step.
        removeBridgesAt(leftClip, rightClip);
        bridge = buildBridge(leftClip, left ? left->duration() : 0, rightClip, right ? right->duration() : 0,
                             description);
    }
    repaint();
    return bridge;
}

// ---- what the undo commands call ----

void QTLTransitionEventFilter::deleteBridge(QTransitionBridgeChunk *bridge)
{
    // Without this the next mouse move or the release would use a deleted bridge or half.
    if (bridge == m_pressedBridge) {
        m_pressedBridge = nullptr;
        m_pressedHalf = nullptr;
    }
    if (m_markedBridge) {
        // The mark is cleared whichever bridge is going, possibly on the very one being deleted,
        // so the manager has to announce the deletion while the object still exists.
        m_markedBridge->setFirstMoveMark(false);
        m_markedBridge = nullptr;
    }
    if (m_view && m_view->hoveredItem() == bridge)
        m_view->setHoverItem(nullptr);
}

void QTLTransitionEventFilter::onBridgeChanged(QTransitionBridgeChunk *bridge, bool notify)
{
    if (!bridge)
        return;
    // The bridge is handed to the manager again, which makes this the counterpart of
    // onBridgeRemoved.
    m_manager->addBridge(bridge);
    repaint();
    if (notify)
        m_manager->emitTransSelectChangeSignal();
}

void QTLTransitionEventFilter::onBridgeRemoved(QTransitionBridgeChunk *bridge, bool notify)
{
    if (!bridge)
        return;
    m_manager->removeBridge(bridge, false);
    repaint();
    if (notify)
        m_manager->emitTransSelectChangeSignal();
}

bool QTLTransitionEventFilter::onBridgeAdded(QTransitionBridgeChunk *bridge, int checkState)
{
    // Only the check state is applied here, the bridge itself isn't added. An unchanged state
    // returns false and sends no signal.
    if (!bridge || bridge->checkState() == checkState)
        return false;
    bridge->setCheckState(checkState);
    m_manager->emitTransSelectChangeSignal();
    repaint();
    return true;
}

void QTLTransitionEventFilter::setBridgeDurationAndUpdate(QTransitionBlockChunk *half, qint64 duration)
{
    // A duration of 400 is raised to 1000. No upper limit is applied, so the caller has to pass a
    // length that fits the clip.
    m_manager->setTransitionDuration(half, std::max<qint64>(duration, kMinHalf));
    repaint();
}

bool QTLTransitionEventFilter::removeTransitionAndUpdate(QTransitionBlockChunk *half, bool deleteEmptyBridge)
{
    // With deleteEmptyBridge false the bridge outlives its last half, so a later command can still
    // add one to it.
    m_manager->removeTransFromBridge(half, deleteEmptyBridge);
    repaint();
    return true;
}

bool QTLTransitionEventFilter::addTransitionAndUpdate(QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half)
{
    m_manager->addTransitionToBridge(bridge, half);
    repaint();
    return true;
}
