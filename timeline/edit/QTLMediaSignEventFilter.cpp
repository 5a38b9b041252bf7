/*
 * Manages the markers that clips carry: adding, changing and removing them with undo records,
 * finding the one under the mouse, and dragging it. A marker stores its time in the clip's source,
 * so code that compares it with the playhead, snap times or mouse converts through the clip's
 * start and left trim. A press stores the marker, its clip and the snap times in the private
 * state; moves rewrite the marker's time directly, and the release records one undo command for
 * the whole drag. Whatever deletes a marker or clip must also drop the pressed pointers, as the
 * mouse handlers dereference them.
 */
#include "timeline/edit/QTLMediaSignEventFilter.h"

#include "widgets/QWriteCount.h"
#include "timeline/model/GMTLSignCommands.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QBlockTipsWgt.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLMediaSignDelegate.h"
#include "timeline/view/QTLMenuManager.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"
#include "timeline/edit/QTLMediaBlockEvent.h"
#include "widgets/QGMBaseButton.h"
#include "timeline/edit/EditLookups.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

using timelineedit::trackOfIndex;

using timelineedit::clipsOf;

// With a clip starting at 1000 and a left trim of 200, a marker at source time 350 lies at 1150 on
// the timeline. The result falls outside the clip when the marker is in a trimmed part.
qint64 timelineTimeOf(QTLMediaChunk *clip, const QTimeSignInfo *sign)
{
    return clip->startTime() + sign->time - clip->trimLeft();
}

} // namespace

struct QTLMediaSignEventFilter::Private
{
    QTrackView *view = nullptr;
    // Borrowed from the clip's marker list, not owned; null when no marker is pressed.
    QTimeSignInfo *pressedSign = nullptr;
    QMediaBlockChunk *pressedClip = nullptr;
    bool moved = false;
    // Includes the scroll offset, so a drag stays correct if the view scrolls meanwhile.
    int pressX = 0;
    bool noSnap = false;
    // Tells drawSnapLine whether the latest move landed on a snap time.
    bool snapped = false;
    // Filled at the press and kept for the whole drag.
    std::vector<qint64> snapTimes;
    int savedGuideWidth = 2;
    // Fixes the row the tip is placed on, even if the mouse wanders over other tracks.
    QModelIndex pressIndex;
    bool leftPress = false;
};

QTLMediaSignEventFilter::QTLMediaSignEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), d(new Private)
{
    d->view = view;
    installOnViewport();
}

QTLMediaSignEventFilter::~QTLMediaSignEventFilter() { delete d; }

QTLMediaSignDelegate *QTLMediaSignEventFilter::mediaSignDelegate() const
{
    QTrackDelegate *rows = d->view ? d->view->trackDelegate() : nullptr;
    QTrackBlockDelegate *blocks = rows ? rows->blockDelegate() : nullptr;
    return blocks ? blocks->mediaSignDelegate() : nullptr;
}

QTimeSignInfo *QTLMediaSignEventFilter::pressedSign() const { return d->pressedSign; }

void QTLMediaSignEventFilter::repaint()
{
    if (d->view)
        d->view->viewport()->update();
}

// ---- model operations ----

QTimeSignInfo *QTLMediaSignEventFilter::addMediaSign(QTLMediaChunk *clip, qint64 time)
{
    // `time` is a position in the clip's source, not on the timeline; all other fields keep their
    // defaults.
    QTimeSignInfo values;
    values.time = time;
    return appendSign(clip, values);
}

QTimeSignInfo *QTLMediaSignEventFilter::appendSign(QTLMediaChunk *clip, const QTimeSignInfo &values)
{
    // Markers are plain records in their clip's list: a change to them is noted here.
    modelwrites::note();
    // A negative time is refused with null, so callers have to check the result.
    if (!clip || values.time < 0)
        return nullptr;
    QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLMediaSignEventFilter::addMediaSign"));
    auto *sign = new QTimeSignInfo(values);
    // From here the clip's list holds the marker, and removeMediaSign or clear deletes it.
    clip->mediaSignController()->signList().push_back(sign);
    // Recorded with every field, so that redo brings back the name and comment too.
    pushUndoCommand<GMTLAddMediaSignCommand>(undoManager(), d->view->timeLine(), clip, *sign);
    repaint();
    return sign;
}

// Returns 1 when a marker was added, 0 when one already stood at that position, and -1 when there
// is no single selected clip under the playhead. `out` is left untouched on -1.
int QTLMediaSignEventFilter::addMediaSignAtPlayhead(QTimeSignInfo **out)
{
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    QTLPlayControl *play = d->view ? d->view->playControl() : nullptr;
    if (!manager || !play)
        return -1;
    const qint64 time = play->playTime();
    QMediaBlockChunk *found = nullptr;
    for (int row = 0; row < manager->trackCount(); ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        if (!track)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            // The end is exclusive, so a playhead on the cut between two adjoining clips belongs
            // to the right one only.
            if (!clip || clip->checkState() != 2 || time < clip->startTime()
                || time >= clip->startTime() + clip->duration())
                continue;
            // Two selected clips under the playhead, on different tracks for instance, leave the
            // target ambiguous, so nothing is added.
            if (found)
                return -1;
            found = clip;
        }
    }
    if (!found)
        return -1;
    // Inverse of timelineTimeOf: playhead 1150, clip start 1000 and left trim 200 give 350.
    const qint64 position = time - found->startTime() + found->trimLeft();
    if (QTimeSignInfo *there = signAt(found, indexOfSign(found, position))) {
        if (out)
            *out = there;
        return 0;
    }
    QTimeSignInfo *sign = addMediaSign(found, position);
    if (out)
        *out = sign;
    return 1;
}

QTimeSignInfo *QTLMediaSignEventFilter::addMediaSignCopy(QTLMediaChunk *clip, const QTimeSignInfo &values)
{
    modelwrites::note();
    return appendSign(clip, values);
}

void QTLMediaSignEventFilter::changeSingInfo(QTLMediaChunk *clip, QTimeSignInfo *sign, const QTimeSignInfo &values)
{
    modelwrites::note();
    // Equal values return early, so no undo step is recorded for a change that changes nothing.
    if (!sign || *sign == values)
        return;
    QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLMediaSignEventFilter::changeSingInfo"));
    // The old values must be copied before the marker is overwritten, as the command needs both
    // states.
    const QTimeSignInfo old = *sign;
    *sign = values;
    repaint();
    pushUndoCommand<GMTLMediaSignChangeCommand>(undoManager(), d->view->timeLine(), clip, old, values);
}

bool QTLMediaSignEventFilter::removeMediaSign(QTLMediaChunk *clip, QTimeSignInfo *sign)
{
    modelwrites::note();
    if (!clip || !sign)
        return false;
    QTLMediaSignController *signs = clip->mediaSignController();
    QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLMediaSignEventFilter::removeMediaSign"));
    // The command reads the marker's fields, so it has to be created before the marker is deleted.
    pushUndoCommand<GMTLRemoveMediaSignCommand>(undoManager(), d->view->timeLine(), clip, *sign);
    if (!signs->removeSign(sign))
        return false;
    // During a drag a stale pointer would make the next mouse move write into freed memory, so the
    // pressed state goes along with the marker.
    if (sign == d->pressedSign) {
        d->pressedSign = nullptr;
        d->pressedClip = nullptr;
    }
    delete sign;
    repaint();
    return true;
}

bool QTLMediaSignEventFilter::removeMediaSignAt(QTLMediaChunk *clip, qint64 time)
{
    modelwrites::note();
    // Needs an exact match of the source time. Without one the index is -1, signAt turns that into
    // null, and the result is false.
    QTimeSignInfo *sign = signAt(clip, indexOfSign(clip, time));
    return sign && removeMediaSign(clip, sign);
}

void QTLMediaSignEventFilter::clear()
{
    modelwrites::note();
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    if (!manager)
        return;
    // One group spans all tracks, so the removals belong to a single undo step.
    QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLMediaSignEventFilter::clear"));
    for (int row = 0; row < manager->trackCount(); ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        if (!track)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QTLMediaChunk *>(node);
            // Clips without a controller are passed over, so clearing does not create one for
            // them.
            if (!clip || !clip->hasMediaSignController())
                continue;
            std::vector<QTimeSignInfo *> &list = clip->mediaSignController()->signList();
            for (QTimeSignInfo *sign : list) {
                // Each marker is recorded before its deletion, and the list is emptied only after
                // the loop, once its pointers are no longer read.
                pushUndoCommand<GMTLRemoveMediaSignCommand>(undoManager(), d->view->timeLine(), clip, *sign);
                delete sign;
            }
            list.clear();
        }
    }
    d->pressedSign = nullptr;
    d->pressedClip = nullptr;
    repaint();
}

int QTLMediaSignEventFilter::indexOfSign(QTLMediaChunk *clip, qint64 time) const
{
    if (!clip || !clip->hasMediaSignController())
        return -1;
    const std::vector<QTimeSignInfo *> &signs = clip->mediaSignController()->signList();
    // With several markers at the same time, the first in the list is returned.
    for (size_t i = 0; i < signs.size(); ++i) {
        if (signs[i]->time == time)
            return int(i);
    }
    return -1;
}

QTimeSignInfo *QTLMediaSignEventFilter::signAt(QTLMediaChunk *clip, int index) const
{
    if (!clip || !clip->hasMediaSignController())
        return nullptr;
    const std::vector<QTimeSignInfo *> &signs = clip->mediaSignController()->signList();
    // Accepts any index, including the -1 of indexOfSign, so the two calls can be nested without a
    // check between them.
    return index >= 0 && index < int(signs.size()) ? signs[size_t(index)] : nullptr;
}

// `point` is in viewport coordinates. Tracks that cannot be edited give no hit, and `clipOut` is
// written only when a marker is found.
QTimeSignInfo *QTLMediaSignEventFilter::signUnderPoint(const QPoint &point, QMediaBlockChunk **clipOut) const
{
    QTLMediaSignDelegate *painter = mediaSignDelegate();
    QTLTimelineInfo *info = timelineInfo();
    if (!d->view || !painter || !info)
        return nullptr;
    const QModelIndex index = d->view->indexAt(point);
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track || !d->view->isTrackEditable(track))
        return nullptr;
    QScrollBar *bar = d->view->horizontalBar();
    const int scroll = bar ? bar->value() : 0;
    const int page = bar ? bar->pageStep() : d->view->viewport()->width();
    const QRect row = trackRowRect(index);
    for (QMediaBlockChunk *clip : clipsOf(track)) {
        const int left = clip->startPos(info, false) - scroll;
        const int width = clip->widthPos(info, false);
        // Skips clips outside the visible range. With a page of 800, a clip at 900 fails as 900 >
        // 801, and one from -300 to -100 fails as 0 > -100.
        if (std::max(left, 0) > std::min(left + width, page + 1))
            continue;
        // A clip never given markers keeps having no controller: a track of such clips keeps its edge summary.
        if (!clip->hasMediaSignController())
            continue;
        const QRect block = blockRect(row, clip);
        for (QTimeSignInfo *sign : clip->mediaSignController()->signList()) {
            // Cutting the box to the clip's rectangle keeps markers in trimmed parts, or the
            // overhang of one at the edge, from catching clicks outside the clip.
            const QRect box = painter->signBox(block, clip, sign).intersected(block);
            if (!box.isEmpty() && box.contains(point)) {
                if (clipOut)
                    *clipOut = clip;
                return sign;
            }
        }
    }
    return nullptr;
}

void QTLMediaSignEventFilter::collectClipSignTimes(QTLMediaChunk *clip, std::vector<qint64> &out) const
{
    if (!clip || !clip->hasMediaSignController())
        return;
    for (const QTimeSignInfo *sign : clip->mediaSignController()->signList()) {
        const qint64 offset = sign->time - clip->trimLeft();
        // Markers hidden by trimming and those exactly on a clip edge are left out. With left trim
        // 200 and length 500, source time 150 gives -50 and is dropped, while 350 gives 150 and is
        // kept.
        if (offset > 0 && offset < clip->duration())
            out.push_back(clip->startTime() + offset);
    }
}

// Appends to `out` without clearing it. `skip` leaves out a whole clip with all its markers; null
// skips none.
void QTLMediaSignEventFilter::collectOtherSignTimes(std::vector<qint64> &out, QTLMediaChunk *skip) const
{
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    for (int row = 0; manager && row < manager->trackCount(); ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        if (!track)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QTLMediaChunk *>(node);
            if (clip && clip != skip)
                collectClipSignTimes(clip, out);
        }
    }
}

void QTLMediaSignEventFilter::drawSnapLine(QAuxiliaryLineDelegate *overlay) const
{
    QTLTimelineInfo *info = timelineInfo();
    // The line is drawn only while a dragged marker sits on a snap time, so a plain press or a
    // drag with snapping off shows none.
    if (!overlay || !info || !d->moved || !d->pressedSign || !d->pressedClip || !d->snapped || d->noSnap)
        return;
    overlay->addGuideLine(info->timeToPos(timelineTimeOf(d->pressedClip, d->pressedSign)));
}

bool QTLMediaSignEventFilter::handleKeyPress(QKeyEvent *event)
{
    if (event && event->modifiers() == Qt::ControlModifier)
        d->noSnap = true;
    // Returning false lets the key go on to other handlers.
    return false;
}

bool QTLMediaSignEventFilter::handleKeyRelease(QKeyEvent *event)
{
    // Tests the modifiers still held, so releasing another key while Ctrl stays down keeps
    // snapping off.
    if (event && !(event->modifiers() & Qt::ControlModifier))
        d->noSnap = false;
    return false;
}

void QTLMediaSignEventFilter::deletedBlockChunk(QMediaBlockChunk *clip, bool)
{
    // The pressed marker belongs to the deleted clip, so both pointers are dropped before a later
    // mouse event can use them.
    if (clip && clip == d->pressedClip) {
        d->pressedClip = nullptr;
        d->pressedSign = nullptr;
    }
}

// ---- mouse ----

bool QTLMediaSignEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other objects pass through. For the viewport, true from a handler consumes the
    // event and false passes it on.
    if (!d->view || watched != d->view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePressEvent(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMoveEvent(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseReleaseEvent(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        return mouseDoubleClickEvent(static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

void QTLMediaSignEventFilter::collectSnapTimes()
{
    d->snapTimes.clear();
    d->view->collectBlockEdgeTimes(d->snapTimes);
    QTLPlayControl *play = d->view->playControl();
    // The playhead and the ruler's markers count as snap times only while they are visible.
    if (play && play->handle() && play->handle()->isVisible())
        d->snapTimes.push_back(play->playTime());
    QTimeSignView *ruler = d->view->timeSignView();
    if (ruler && ruler->isVisible())
        ruler->appendMarkerTimes(d->snapTimes);
    // Leaving out the pressed clip keeps the dragged marker from snapping back to its own starting
    // point.
    collectOtherSignTimes(d->snapTimes, d->pressedClip);
}

bool QTLMediaSignEventFilter::mousePressEvent(QMouseEvent *event)
{
    // Cleared before the hit test, so a press on empty space leaves no marker from an earlier
    // press behind.
    d->pressedClip = nullptr;
    d->pressedSign = nullptr;
    d->moved = false;
    QMediaBlockChunk *clip = nullptr;
    QTimeSignInfo *sign = signUnderPoint(event->pos(), &clip);
    // True only when the left button alone is down; any other combination on a marker leads to the
    // menu below.
    d->leftPress = event->buttons() == Qt::LeftButton;
    if (!sign)
        return false;
    d->pressedSign = sign;
    d->pressedClip = clip;
    d->pressIndex = d->view->indexAt(event->pos());
    QScrollBar *bar = d->view->horizontalBar();
    d->pressX = event->pos().x() + (bar ? bar->value() : 0);
    // Remembers the time at the press: moves are measured from it and the release uses it as the
    // old value for undo.
    sign->secondTime = sign->time;
    if (d->leftPress) {
        sign->flags[0] = 1;
        if (QAuxiliaryLineDelegate *overlay = d->view->guideLineOverlay()) {
            // The width must be read before it is set to 1, as the release puts it back.
            d->savedGuideWidth = overlay->guideLineWidth();
            overlay->setGuideLineWidth(1);
        }
        // Both calls depend on the pressed clip, and the tip also on the marker and row index, so
        // these are stored first.
        collectSnapTimes();
        showSignTip();
        repaint();
    }
    else if (QTLMenuManager *menus = d->view->timeLine() ? d->view->timeLine()->menuManager() : nullptr)
        menus->popupMarkerMenu(event->pos());
    return true;
}

bool QTLMediaSignEventFilter::mouseMoveEvent(QMouseEvent *event)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!d->pressedSign || !d->pressedClip || !d->leftPress || !info)
        return false;
    d->moved = true;
    QMediaBlockChunk *clip = d->pressedClip;
    QScrollBar *bar = d->view->horizontalBar();
    const qint64 dt = info->posToTime(event->pos().x() + (bar ? bar->value() : 0) - d->pressX);
    const qint64 start = clip->startTime();
    // Measured from the time at the press rather than the current one, so moves do not add up.
    // With start 1000, left trim 200, pressed time 350 and dt = 40, t is 1190.
    qint64 t = start + (d->pressedSign->secondTime - clip->trimLeft()) + dt;
    if (event->modifiers() == Qt::ControlModifier)
        d->noSnap = true;
    d->snapped = false;
    if (d->view->isTimelineSnap() && !d->noSnap) {
        const qint64 delta = d->view->nearestTimeDelta(d->snapTimes, {t});
        // The offset is turned into a screen distance, so the pull reaches equally far at any zoom
        // level.
        d->snapped = delta != 0 && info->timeToPos(std::abs(delta)) < 5;
        if (d->snapped)
            t -= delta;
    }
    // Clamped after snapping, so a snap time outside the clip cannot pull the marker past the
    // clip's edges.
    t = std::max(start, std::min(start + clip->duration(), t));
    // Back to source time: t = 1190 with start 1000 and left trim 200 stores 390.
    d->pressedSign->time = t - start + clip->trimLeft();
    showSignTip();
    d->view->refreshGuideLines();
    repaint();
    return true;
}

bool QTLMediaSignEventFilter::mouseReleaseEvent(QMouseEvent *)
{
    // Reset even when no marker was pressed, so the next drag starts with snapping on.
    d->pressIndex = QModelIndex();
    d->noSnap = false;
    d->snapped = false;
    if (!d->pressedSign)
        return false;
    showBlockTip(false, QPoint(), QString());
    if (QAuxiliaryLineDelegate *overlay = d->view->guideLineOverlay())
        overlay->setGuideLineWidth(d->savedGuideWidth);
    QMediaBlockChunk *clip = d->pressedClip;
    QTimeSignInfo *sign = d->pressedSign;
    if (d->moved && clip) {
        QTimeSignInfo old = *sign;
        // A drag changes nothing but the time, so the old state is the marker with its pressed
        // time put back. Ending where it began makes both equal, and no undo step is recorded.
        old.time = sign->secondTime;
        if (old != *sign) {
            QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLMediaSignEventFilter::mouseReleaseEvent"));
            pushUndoCommand<GMTLMediaSignChangeCommand>(undoManager(), d->view->timeLine(), clip, old, *sign);
        }
    }
    // The playhead goes to the marker after a plain click as well as after a drag.
    const qint64 time = clip ? timelineTimeOf(clip, sign) : -1;
    if (QTLPlayControl *play = d->view->playControl()) {
        play->setCurrentTime(time, false);
        emit play->emitPlayTimeEdit(time);
    }
    sign->flags[0] = 0;
    // Cleared before the guide lines are refreshed, so drawSnapLine no longer finds a dragged
    // marker.
    d->pressedSign = nullptr;
    d->pressedClip = nullptr;
    d->view->refreshGuideLines();
    repaint();
    return true;
}

bool QTLMediaSignEventFilter::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::RightButton)
        return false;
    QMediaBlockChunk *clip = nullptr;
    QTimeSignInfo *sign = signUnderPoint(event->pos(), &clip);
    if (!sign)
        return false;
    // Only announces the marker and its clip; the editing is left to the receiver of the signal.
    emit emitEditSign(clip, sign);
    return true;
}

void QTLMediaSignEventFilter::showSignTip()
{
    QTLTimelineInfo *info = timelineInfo();
    QTLMediaBlockEvent *editor = d->view->mediaBlockEvent();
    if (!d->pressedSign || !d->pressedClip || !d->pressIndex.isValid() || !info || !editor || !editor->tipsWidget())
        return;
    const QFontMetrics fm(d->view->font());
    QString text;
    if (!d->pressedSign->name.isEmpty())
        text = fm.elidedText(d->pressedSign->name, Qt::ElideRight, 300) + QLatin1Char('\n');
    // Shows the position in the source, not the one on the timeline.
    text += formatTimeText(d->pressedSign->time);
    if (!d->pressedSign->comment.isEmpty())
        text += QLatin1Char('\n') + elideText(wrapTextToWidth(d->pressedSign->comment, d->view->font()), 4);
    QBlockTipsWgt *tip = editor->tipsWidget();
    // Set before placing the tip, as the position is worked out from the widget's width and
    // height.
    tip->setTipText(text);
    QScrollBar *bar = d->view->horizontalBar();
    const QWidget *vp = d->view->viewport();
    int x = info->timeToPos(timelineTimeOf(d->pressedClip, d->pressedSign)) - (bar ? bar->value() : 0);
    // Keeps the tip inside the viewport: at width 800, a tip of 120 starts at 680 at most. If the
    // tip is wider than the viewport, 0 wins and its left part stays visible.
    x = std::max(0, std::min(x, vp->width() - tip->width()));
    const QRect row = trackRowRect(d->pressIndex);
    QTLMediaSignDelegate *painter = mediaSignDelegate();
    // Sits 5 below the marker, or 5 below the row's top when there is no marker painter.
    int y = painter ? row.top() + painter->signYOffset() + painter->signHeight() + 5 : row.top() + 5;
    y = std::max(0, y);
    // A tip that would run past the bottom is moved up to end 2 above it: height 400 and a tip of
    // 60 give y = 338.
    if (y + tip->height() > vp->height())
        y = vp->height() - tip->height() - 2;
    showBlockTip(true, QPoint(x, y), text);
}
