/*
 * Handles keyframes on the clips of the track view: selecting and dragging them with the mouse,
 * dropping new ones from a drag, and adding, removing or moving them for other callers. A press
 * remembers the keyframe and its saved time, moves shift it live within a range, and the release
 * records the change for undo. A drag keeps a preview keyframe on the clip under the pointer; on
 * drop, receivers of a signal queue pending keyframes, which are then placed relative to the
 * preview. Keyframe times count from the untrimmed start of the media, so they are converted
 * wherever they meet timeline positions.
 */
#include "timeline/edit/QTLKeyframeEventFilter.h"

#include "timeline/model/GMTLSignCommands.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMDragTokenRegistry.h"
#include "timeline/edit/EditLookups.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

const QString kKeyframeType = QStringLiteral("image/x-timeLine-keyframe");

using timelineedit::trackOfIndex;

using timelineedit::clipsOf;

// Doubles as the null check for the clip in the methods below.
bool supportsKeyframes(QTLMediaChunk *clip) { return clip && clip->keyframeController()->isSupported(); }

// Converts a keyframe time to a timeline position. A clip starting at 10000 with 2000 trimmed off
// its left shows its keyframe of time 5000 at 13000.
qint64 positionOf(QTLMediaChunk *clip, QKeyframeChunk *keyframe)
{
    return clip->startTime() + keyframe->startTime() - clip->trimLeft();
}

// Compares pointers, not times, so another keyframe at the same time does not count.
bool holds(QTLMediaChunk *clip, QKeyframeChunk *keyframe)
{
    QTLKeyframeController *keys = clip->keyframeController();
    for (int i = 0; i < keys->keyframeCount(); ++i) {
        if (keys->keyframeAt(i) == keyframe)
            return true;
    }
    return false;
}

// Held by its clip, and the clip lies on a track of the manager.
bool onTracksOf(QTrackManager *manager, QKeyframeChunk *keyframe)
{
    QTLMediaChunk *clip = keyframe->mediaChunk();
    if (!clip || keyframe->parent() != clip->keyframeController()->keyframeNode())
        return false;
    QTreeNode *track = clip->parent();
    return track && track->parent() == manager->root();
}

} // namespace

// State shared by the mouse, drag and model operations. The clip and keyframe pointers are
// borrowed, so whoever deletes such an object has to see them cleared; dragKey and the pending
// list are owned.
struct QTLKeyframeEventFilter::Private
{
    QTrackView *view = nullptr;
    bool moved = false;
    bool pressed = false;
    // Set from a hit in mousePress until the release; mouseMove does nothing without it.
    QKeyframeChunk *pressedKey = nullptr;
    QMediaBlockChunk *pressedClip = nullptr;
    QModelIndex pressIndex;
    // Content coordinate, scroll value included, so scrolling during the drag counts as movement.
    int pressX = 0;
    // Unlike pressedKey, this survives the release and names the keyframe that playTimeChanged
    // watches.
    QKeyframeChunk *selectedKey = nullptr;
    // Both limits are timeline positions, not keyframe times; mouseMove compares them before
    // converting back.
    qint64 dragMin = 0;
    qint64 dragMax = 0;
    bool dragging = false;
    bool dragAccepted = false;
    QMediaBlockChunk *dropClip = nullptr;
    // Only a preview that marks the drop time; it never becomes a keyframe of a clip.
    QKeyframeChunk *dragKey = new QKeyframeChunk;
    // Their times are offsets from the drop point, added to the time of dragKey in finishDrop.
    QList<QKeyframeChunk *> pending;
};

QTLKeyframeEventFilter::QTLKeyframeEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), d(new Private)
{
    d->view = view;
    installOnViewport();
    setName(kKeyframeType);
}

QTLKeyframeEventFilter::~QTLKeyframeEventFilter()
{
    clearPendingKeyframes();
    delete d->dragKey;
    delete d;
}

QTLKeyframeDelegate *QTLKeyframeEventFilter::keyframeDelegate() const
{
    QTrackDelegate *rows = d->view ? d->view->trackDelegate() : nullptr;
    QTrackBlockDelegate *blocks = rows ? rows->blockDelegate() : nullptr;
    return blocks ? blocks->keyframeDelegate() : nullptr;
}

// Returns the clip under a running drag, not the one from the mouse press; null when no drag is
// over a suitable clip.
QMediaBlockChunk *QTLKeyframeEventFilter::pressedItem() const { return d->dropClip; }

QKeyframeChunk *QTLKeyframeEventFilter::selectedKeyframe() const { return d->selectedKey; }

void QTLKeyframeEventFilter::repaint()
{
    if (d->view)
        d->view->viewport()->update();
}

// ---- model operations ----

void QTLKeyframeEventFilter::addPendingKeyframe(qint64 time, QBaseMediaDataController *values)
{
    auto *keyframe = new QKeyframeChunk;
    keyframe->setStartTime(time);
    if (values) {
        QBaseMediaDataController *copy = values->clone();
        // A dragged keyframe without its values is not dragged at all.
        if (!copy) {
            delete keyframe;
            return;
        }
        keyframe->setMediaDataController(copy);
        // Gives back this function's hold on the clone; the keyframe goes on using the values.
        copy->release();
    }
    d->pending.append(keyframe);
}

void QTLKeyframeEventFilter::clearPendingKeyframes()
{
    qDeleteAll(d->pending);
    d->pending.clear();
}

int QTLKeyframeEventFilter::pendingCount() const { return d->pending.size(); }

// Shared core of the adding methods. It records no undo step and sends no keyframe signal, which
// is left to the callers. Null means the clip takes no keyframes, one is already near and may not
// be replaced, or the values could not be copied.
QKeyframeChunk *QTLKeyframeEventFilter::createKeyframe(QTLMediaChunk *clip, qint64 time,
                                                       QBaseMediaDataController *values, bool replace)
{
    if (!supportsKeyframes(clip))
        return nullptr;
    QTLKeyframeController *keys = clip->keyframeController();
    QKeyframeChunk *reused = nullptr;
    for (int i = 0; i < keys->keyframeCount(); ++i) {
        QKeyframeChunk *k = keys->keyframeAt(i);
        // The window is closed at its start and open at its end: a keyframe at 5000 covers 4000 to
        // 5999. When several match, the last one is reused.
        if (k->startTime() - 1000 <= time && time < k->startTime() + 1000) {
            if (!replace)
                return nullptr;
            reused = k;
        }
    }
    // The copy comes first: a keyframe without its values would animate to nothing, so a failed copy refuses
    // the keyframe and leaves a replaced one as it was.
    QBaseMediaDataController *copy = values ? values->clone() : nullptr;
    if (values && !copy)
        return nullptr;
    if (QTrackManager *manager = d->view ? d->view->trackManager() : nullptr)
        manager->emitTrackOpeateChangeSignal();
    QKeyframeChunk *keyframe = reused ? reused : new QKeyframeChunk;
    // A reused keyframe moves to the new time as well, and keeps its old values when none were
    // passed.
    keyframe->setStartTime(time);
    if (copy) {
        keyframe->setMediaDataController(copy);
        copy->release();
    }
    if (!reused)
        keys->appendKeyframe(keyframe);
    return keyframe;
}

// Adds without an undo step and without touching the selection; addKeyframeInfo is the variant
// that does both. The signals carry a null block when the clip is not a QMediaBlockChunk.
QKeyframeChunk *QTLKeyframeEventFilter::addKeyframe(QTLMediaChunk *clip, qint64 time,
                                                    QBaseMediaDataController *values, bool replace)
{
    QKeyframeChunk *keyframe = createKeyframe(clip, time, values, replace);
    if (!keyframe)
        return nullptr;
    auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
    if (QTrackManager *manager = d->view ? d->view->trackManager() : nullptr)
        emit manager->emitKeyframeChange(block);
    emit emitAddedKeyframe(block, keyframe);
    repaint();
    return keyframe;
}

// Never replaces: a keyframe already near the time makes it return null, with no undo step and the
// selection unchanged.
QKeyframeChunk *QTLKeyframeEventFilter::addKeyframeInfo(QTLMediaChunk *clip, qint64 time,
                                                        QBaseMediaDataController *values)
{
    QKeyframeChunk *keyframe = createKeyframe(clip, time, values, false);
    if (!keyframe)
        return nullptr;
    auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
    {
        QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLKeyframeEventFilter::addKeyframeInfo"));
        pushUndoCommand<GMTLAddKeyframeCommand>(undoManager(), d->view->timeLine(), clip, keyframe);
    }
    // Has to come before selectedKey is set, since it resets that pointer. It stays silent because
    // one signal for the whole change follows below.
    clearKeyframeSelection(false);
    d->selectedKey = keyframe;
    keyframe->setCheckState(2);
    emit emitKeyframeSelectChange();
    repaint();
    seekToKeyframe(clip, keyframe);
    if (QTrackManager *manager = d->view->trackManager())
        emit manager->emitKeyframeChange(block);
    emit emitAddedKeyframe(block, keyframe);
    return keyframe;
}

void QTLKeyframeEventFilter::addKeyframeAtPlayhead(QBaseMediaDataController *values)
{
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    QTLPlayControl *play = d->view ? d->view->playControl() : nullptr;
    if (!manager || !play)
        return;
    qint64 t = play->playTime();
    qint64 moveTo = 0;
    for (int row = 0; row < manager->trackCount(); ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        if (!track)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (!clip || clip->checkState() != 2 || !supportsKeyframes(clip))
                continue;
            const qint64 end = clip->startTime() + clip->duration();
            // A play head outside the clip is brought to its nearer edge: for a clip from 4000 to
            // 9000, a time of 2000 becomes 4000 and 9500 becomes 9000. moveTo stays 0 when no such
            // shift was needed, and the play head is then not moved at the end.
            if (t < clip->startTime()) {
                t = clip->startTime();
                moveTo = t;
            } else if (t > end) {
                t = end;
                moveTo = t;
            }
            // The timeline time becomes a media time: trim 2000 plus 7000 minus a clip start of
            // 4000 gives 5000. The break leaves only the inner loop, so a track gets at most one
            // keyframe and the next track still has its turn.
            if (addKeyframeInfo(clip, clip->trimLeft() + t - clip->startTime(), values))
                break;
        }
    }
    if (moveTo != 0)
        play->setCurrentTime(moveTo, true);
}

// Takes the keyframe out of the clip and deletes it, so the caller's pointer is dead afterwards
// unless the call was refused. A keyframe that no parent holds is deleted too, but without an undo
// step and with false as the result.
bool QTLKeyframeEventFilter::removeKeyframe(QTLMediaChunk *clip, QKeyframeChunk *keyframe)
{
    if (!clip || !keyframe || !supportsKeyframes(clip))
        return false;
    // Asked before the removal, which would change the answer.
    const bool held = holds(clip, keyframe);
    // A keyframe that another clip still holds is not this clip's to delete.
    if (!held && keyframe->parent())
        return false;
    clip->keyframeController()->removeKeyframe(keyframe);
    auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
    if (QTrackManager *manager = d->view ? d->view->trackManager() : nullptr)
        emit manager->emitKeyframeChange(block);
    if (held) {
        QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLKeyframeEventFilter::removeKeyframeChunk"));
        // The command is built while the keyframe can still be read; the delete follows below.
        pushUndoCommand<GMTLRemoveKeyframeCommand>(undoManager(), d->view->timeLine(), clip, keyframe);
    }
    // Both pointers are dropped before the delete so that later mouse or play time events do not
    // reach a dead keyframe.
    if (keyframe == d->selectedKey)
        d->selectedKey = nullptr;
    if (keyframe == d->pressedKey)
        d->pressedKey = nullptr;
    delete keyframe;
    emit emitKeyframeSelectChange();
    repaint();
    return held;
}

// Matches the exact time, without the window of 1000 that createKeyframe uses.
bool QTLKeyframeEventFilter::removeKeyframeAt(QTLMediaChunk *clip, qint64 time)
{
    if (!supportsKeyframes(clip))
        return false;
    QTLKeyframeController *keys = clip->keyframeController();
    for (int i = 0; i < keys->keyframeCount(); ++i) {
        if (keys->keyframeAt(i)->startTime() == time)
            return removeKeyframe(clip, keys->keyframeAt(i));
    }
    return false;
}

// Finds the keyframe by its exact old time and moves the first match, without recording undo. True
// says that the clip supports keyframes, not that a match was found.
bool QTLKeyframeEventFilter::moveKeyframe(QTLMediaChunk *clip, qint64 oldTime, qint64 newTime)
{
    if (!supportsKeyframes(clip))
        return false;
    QTLKeyframeController *keys = clip->keyframeController();
    for (int i = 0; i < keys->keyframeCount(); ++i) {
        if (keys->keyframeAt(i)->startTime() == oldTime) {
            keys->keyframeAt(i)->setStartTime(newTime);
            break;
        }
    }
    if (QTrackManager *manager = d->view ? d->view->trackManager() : nullptr)
        emit manager->emitKeyframeChange(dynamic_cast<QMediaBlockChunk *>(clip));
    repaint();
    return true;
}

// The three pointers are reset in every case, even when nothing was checked. The signal needs both
// notify and at least one keyframe that was really unchecked.
void QTLKeyframeEventFilter::clearKeyframeSelection(bool notify)
{
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    bool had = false;
    if (manager) {
        // The checked keyframes of the program, of which those held by a clip on one of this timeline's tracks.
        for (QEffectBlockChunk *item : QKeyframeChunk::checkedItems().items()) {
            auto *keyframe = static_cast<QKeyframeChunk *>(item);
            if (keyframe->checkState() == 2 && onTracksOf(manager, keyframe)) {
                had = true;
                keyframe->setCheckState(0);
            }
        }
    }
    d->pressedKey = nullptr;
    d->pressedClip = nullptr;
    d->selectedKey = nullptr;
    if (notify && had)
        emit emitKeyframeSelectChange();
}

bool QTLKeyframeEventFilter::deleteSelectedKeyframes()
{
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    if (!manager)
        return false;
    bool found = false;
    for (int row = 0; row < manager->trackCount(); ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        if (!track)
            continue;
        // A copy of the list, so the loop does not depend on changes to the track while keyframes
        // are removed.
        const QVector<QTreeNode *> clips = track->children();
        for (QTreeNode *node : clips) {
            auto *clip = dynamic_cast<QTLMediaChunk *>(node);
            if (!clip)
                continue;
            QTLKeyframeController *keys = clip->keyframeController();
            for (int i = 0; i < keys->keyframeCount(); ++i) {
                if (keys->keyframeAt(i)->checkState() == 2) {
                    found = true;
                    removeKeyframe(clip, keys->keyframeAt(i));
                    // The removal has shortened the list under the index, so the loop ends here.
                    // One call thus removes at most one keyframe per clip.
                    break;
                }
            }
        }
    }
    return found;
}

void QTLKeyframeEventFilter::seekToKeyframe(QTLMediaChunk *clip, QKeyframeChunk *keyframe)
{
    QTLPlayControl *play = d->view ? d->view->playControl() : nullptr;
    if (!play || !clip || !keyframe)
        return;
    const qint64 position = positionOf(clip, keyframe);
    // Already there: no seek and no edit signal.
    if (play->playTime() == position)
        return;
    // This is the same position that playTimeChanged compares with, so a seek to the selected
    // keyframe does not unselect it.
    play->setCurrentTime(position, true);
    play->emitPlayTimeEdit(position);
}

// ---- slots ----

void QTLKeyframeEventFilter::resetEditState()
{
    // Only forgets the pointers: check states stay as they are and no signal is sent.
    d->pressedClip = nullptr;
    d->pressedKey = nullptr;
    d->selectedKey = nullptr;
}

void QTLKeyframeEventFilter::deletedBlockChunk(QMediaBlockChunk *clip, bool)
{
    if (!clip)
        return;
    // Forgets each pointer that leads to the clip, so later events do not use it.
    if (clip == d->pressedClip) {
        d->pressedClip = nullptr;
        d->pressedKey = nullptr;
    }
    // Reads the selected keyframe, so this must be called while the keyframes of the clip still
    // exist.
    if (d->selectedKey && d->selectedKey->mediaChunk() == clip)
        d->selectedKey = nullptr;
    if (clip == d->dropClip)
        d->dropClip = nullptr;
}

bool QTLKeyframeEventFilter::changeKeyframeCheck(QKeyframeChunk *keyframe, int state)
{
    if (!keyframe || keyframe->checkState() == state)
        return false;
    // Only checking sets selectedKey; on unchecking, the caller clears it, as playTimeChanged
    // does.
    if (state == 2)
        d->selectedKey = keyframe;
    keyframe->setCheckState(state);
    emit emitKeyframeSelectChange();
    repaint();
    return true;
}

void QTLKeyframeEventFilter::mediaBlockSelectChange()
{
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    // A keyframe selection is kept only while exactly one clip is checked; none or two clear it.
    if (manager && manager->checkedCount() != 1)
        clearKeyframeSelection(true);
    repaint();
}

void QTLKeyframeEventFilter::setMediaKeyframeUnSelect(QTLMediaChunk *clip)
{
    if (!supportsKeyframes(clip))
        return;
    bool had = false;
    QTLKeyframeController *keys = clip->keyframeController();
    for (int i = 0; i < keys->keyframeCount(); ++i) {
        if (keys->keyframeAt(i)->checkState() == 2)
            had = true;
        keys->keyframeAt(i)->setCheckState(0);
    }
    // The pointers are cleared before the signal goes out, so a receiver that asks for the
    // selected keyframe does not get one of this clip.
    if (clip == d->pressedClip) {
        d->pressedKey = nullptr;
        d->pressedClip = nullptr;
    }
    if (d->selectedKey && d->selectedKey->mediaChunk() == clip)
        d->selectedKey = nullptr;
    if (had)
        emit emitKeyframeSelectChange();
}

void QTLKeyframeEventFilter::playTimeChanged(qlonglong time)
{
    QKeyframeChunk *key = d->selectedKey;
    if (!key || !key->mediaChunk())
        return;
    // There is no tolerance: the keyframe is unselected as soon as the time differs from its exact
    // position.
    if (time != positionOf(key->mediaChunk(), key)) {
        changeKeyframeCheck(key, 0);
        d->selectedKey = nullptr;
    }
}

// ---- hit tests ----

QKeyframeChunk *QTLKeyframeEventFilter::keyframeAt(const QPoint &p, QMediaBlockChunk **clipOut) const
{
    // The clip output is written only on a hit, so callers preset it to null and go by the
    // returned keyframe.
    QTLKeyframeDelegate *painter = keyframeDelegate();
    QTLTimelineInfo *info = timelineInfo();
    if (!d->view || !painter || !info)
        return nullptr;
    const QModelIndex index = d->view->indexAt(p);
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track || !d->view->isTrackEditable(track))
        return nullptr;
    const QRect rowRect = trackRowRect(index);
    QScrollBar *bar = d->view->horizontalBar();
    const int scroll = bar ? bar->value() : 0;
    const int page = bar ? bar->pageStep() : d->view->viewport()->width();
    const int m = painter->markWidth();
    for (QMediaBlockChunk *clip : clipsOf(track)) {
        // Viewport coordinates here, so the scroll value is taken off rather than added to the
        // pointer as in dropTarget.
        const int left = clip->startPos(info, false) - scroll;
        const int width = clip->widthPos(info, false);
        // Skips clips outside the visible width: with a page of 800, a clip from 900 to 950
        // compares 900 with 801 and is passed over.
        if (std::max(left, 0) > std::min(left + width, page + 1) || !supportsKeyframes(clip))
            continue;
        const QRect strip = painter->keyframeStripRect(blockRect(rowRect, clip), clip);
        std::vector<QKeyframeChunk *> sorted;
        // Where marks overlap, the one nearer the clip's middle wins.
        clip->keyframeController()->sortedKeyframes(sorted, p.x() >= left + width / 2);
        for (QKeyframeChunk *k : sorted) {
            const int x = info->timeToPos(positionOf(clip, k)) - scroll;
            // The mark is centred on the keyframe: width 9 at x 100 covers 96 to 104, both
            // included, hence the minus 1. Cutting it to the strip keeps marks at a clip edge from
            // catching clicks outside the clip.
            const QRect mark = QRect(QPoint(x - m / 2, strip.top()), QPoint(x - m / 2 + m - 1, strip.bottom()))
                                   .intersected(strip);
            if (mark.contains(p)) {
                *clipOut = clip;
                return k;
            }
        }
    }
    return nullptr;
}

// Both outputs are written only when it returns true. The time is a media time: a pointer 3000
// into a clip with 2000 trimmed off gives 5000. A clip under the pointer that takes no keyframes
// ends the search with false.
bool QTLKeyframeEventFilter::dropTarget(const QPoint &p, QMediaBlockChunk **clipOut, qint64 *time) const
{
    QTLTimelineInfo *info = timelineInfo();
    if (!d->view || !info)
        return false;
    QTrackItemChunk *track = trackOfIndex(d->view->indexAt(p));
    if (!track || !d->view->isTrackEditable(track))
        return false;
    QScrollBar *bar = d->view->horizontalBar();
    const int x = p.x() + (bar ? bar->value() : 0);
    for (QMediaBlockChunk *clip : clipsOf(track)) {
        const int left = clip->startPos(info, false);
        if (left <= x && x < left + clip->widthPos(info, false)) {
            if (!supportsKeyframes(clip))
                return false;
            *clipOut = clip;
            *time = info->posToTime(x - left) + clip->trimLeft();
            return true;
        }
    }
    return false;
}

// ---- events ----

bool QTLKeyframeEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!d->view || watched != d->view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    // A double click on a keyframe is swallowed here; next to one it is passed on.
    case QEvent::MouseButtonDblClick: {
        QMediaBlockChunk *clip = nullptr;
        return keyframeAt(static_cast<QMouseEvent *>(event)->pos(), &clip) != nullptr;
    }
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        return dragEnter(drag, drag->source());
    }
    case QEvent::DragMove:
        return dragMove(static_cast<QDragMoveEvent *>(event));
    case QEvent::DragLeave:
        return dragLeave(event);
    case QEvent::Drop:
        return drop(static_cast<QDropEvent *>(event));
    default:
        return false;
    }
}

bool QTLKeyframeEventFilter::dragEnter(QDragEnterEvent *drag, const QObject *source)
{
    if (!acceptsDrag(drag->mimeData(), source))
        return false;
    // Removes a preview left from an earlier drag before the new one starts.
    setDropClip(nullptr);
    d->dragKey->setStartTime(0);
    d->dragging = d->dragAccepted = true;
    if (QTLKeyframeDelegate *painter = keyframeDelegate())
        painter->setFlag(true);
    emit d->view->emitDragEnter();
    QMediaBlockChunk *clip = nullptr;
    qint64 time = 0;
    if (dropTarget(drag->pos(), &clip, &time)) {
        d->dragKey->setStartTime(time);
        setDropClip(clip);
    }
    // Accepted even when no clip is under the pointer yet, since dragMove decides again at each
    // position.
    drag->acceptProposedAction();
    repaint();
    return true;
}

bool QTLKeyframeEventFilter::dragMove(QDragMoveEvent *drag)
{
    if (!d->dragAccepted)
        return false;
    QMediaBlockChunk *clip = nullptr;
    qint64 time = 0;
    if (dropTarget(drag->pos(), &clip, &time)) {
        d->dragKey->setStartTime(time);
        setDropClip(clip);
        drag->acceptProposedAction();
    } else {
        setDropClip(nullptr);
        // Refuses this position only: the drag stays active, and the next suitable clip accepts it
        // again. Returning true keeps the event from going further.
        drag->ignore();
    }
    repaint();
    return true;
}

bool QTLKeyframeEventFilter::dragLeave(QEvent *event)
{
    if (!d->dragging)
        return false;
    emit d->view->emitDragLeave();
    setDropClip(nullptr);
    d->dragging = d->dragAccepted = false;
    if (QTLKeyframeDelegate *painter = keyframeDelegate())
        painter->setFlag(false);
    event->accept();
    repaint();
    return true;
}

bool QTLKeyframeEventFilter::drop(QDropEvent *event)
{
    if (!d->dragAccepted)
        return false;
    d->dragging = d->dragAccepted = false;
    // Receivers queue their keyframes with addPendingKeyframe during this call, as finishDrop
    // reads the list straight after it. The target clip is the one set by the last drag move, so
    // setDropClip(nullptr) may come only after finishDrop.
    emit emitDragAddKeyframe(const_cast<QMimeData *>(event->mimeData()));
    finishDrop();
    setDropClip(nullptr);
    if (QTLKeyframeDelegate *painter = keyframeDelegate())
        painter->setFlag(false);
    event->acceptProposedAction();
    repaint();
    return true;
}

bool QTLKeyframeEventFilter::acceptsDrag(const QMimeData *data, const QObject *source) const
{
    if (!data || !data->hasFormat(kKeyframeType))
        return false;
    // Another program can offer this type too: only a drag of this process with a known token counts.
    return QGMDragTokenRegistry::instance().resolve(data, kKeyframeType, source).isValid();
}

// Keeps the preview on one clip at a time by clearing the old clip before the new one gets it.
// Null just ends the preview. The controller is handed dragKey itself, so a later change of its
// time needs no second preview object.
void QTLKeyframeEventFilter::setDropClip(QMediaBlockChunk *clip)
{
    if (d->dropClip && d->dropClip != clip)
        d->dropClip->keyframeController()->setDropPreview(nullptr);
    d->dropClip = clip;
    if (clip)
        clip->keyframeController()->setDropPreview(d->dragKey);
}

void QTLKeyframeEventFilter::finishDrop()
{
    QMediaBlockChunk *clip = d->dropClip;
    // The pending keyframes are deleted on this way out too, or they would turn up in the next
    // drop.
    if (d->pending.isEmpty() || !clip || !d->dragKey) {
        clearPendingKeyframes();
        return;
    }
    {
        QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLKeyframeEventFilter::dropFinishRefresh"));
        // Limits in media time. With 2000 trimmed off and a duration of 6000 they are 2000 and
        // 8000, so a drop at 7000 with an offset of 1500 is pulled back from 8500 to 8000.
        const qint64 low = clip->trimLeft();
        const qint64 high = clip->trimLeft() + clip->duration();
        for (QKeyframeChunk *k : d->pending) {
            const qint64 t = std::max(low, std::min(high, d->dragKey->startTime() + k->startTime()));
            // A keyframe whose values are replaced is recorded as removed first, so that undo
            // gives it back with its old time and values instead of only taking the new one away.
            QTLKeyframeController *keys = clip->keyframeController();
            QKeyframeChunk *replaced = nullptr;
            for (int i = 0; i < keys->keyframeCount(); ++i) {
                QKeyframeChunk *near = keys->keyframeAt(i);
                // Same window and same choice of the last match as in createKeyframe. The two must
                // stay alike, or the keyframe recorded as removed would not be the one that gets
                // overwritten.
                if (near->startTime() - 1000 <= t && t < near->startTime() + 1000)
                    replaced = near;
            }
            // Values that cannot be copied leave the keyframe there as it was, and nothing to undo.
            if (QBaseMediaDataController *values = k->mediaDataController()) {
                QBaseMediaDataController *probe = values->clone();
                if (!probe)
                    continue;
                probe->release();
            }
            // Must come before createKeyframe, which reuses this very object and overwrites its
            // time and values.
            if (replaced)
                pushUndoCommand<GMTLRemoveKeyframeCommand>(undoManager(), d->view->timeLine(), clip, replaced);
            QKeyframeChunk *added = createKeyframe(clip, t, k->mediaDataController(), true);
            if (added) {
                pushUndoCommand<GMTLAddKeyframeCommand>(undoManager(), d->view->timeLine(), clip, added);
                emit emitAddedKeyframe(clip, added);
            }
        }
    }
    // One change signal for the whole drop, after the undo group is closed.
    if (QTrackManager *manager = d->view->trackManager())
        emit manager->emitKeyframeChange(clip);
    repaint();
    clearPendingKeyframes();
}

// Each press first clears the keyframe selection. When no keyframe is hit it then returns false,
// so the press can still reach the other editors.
bool QTLKeyframeEventFilter::mousePress(QMouseEvent *event)
{
    d->pressed = true;
    d->dragMin = d->dragMax = 0;
    d->pressedKey = nullptr;
    d->pressedClip = nullptr;
    d->selectedKey = nullptr;
    d->moved = false;
    clearKeyframeSelection(true);
    QMediaBlockChunk *clip = nullptr;
    QKeyframeChunk *key = keyframeAt(event->pos(), &clip);
    if (!key)
        return false;
    if (QTrackManager *manager = d->view->trackManager())
        manager->emitTrackOpeateChangeSignal();
    d->view->refreshAttachedItems();
    // The clip is checked before the keyframe is selected, because a change of the clip selection
    // can clear the keyframe selection through mediaBlockSelectChange.
    d->view->setBlockChecked(clip, 2);
    d->view->setMouseEditActive(true);
    d->selectedKey = key;
    key->setCheckState(2);
    emit emitKeyframeSelectChange();
    repaint();
    emit emitPressKeyframe(clip, key);
    d->pressedKey = key;
    d->pressedClip = clip;
    d->pressIndex = d->view->indexAt(event->pos());
    // Stores the start time that mouseMove counts from and mouseRelease compares with.
    key->saveOperateState();
    QScrollBar *bar = d->view->horizontalBar();
    d->pressX = (bar ? bar->value() : 0) + event->pos().x();
    clip->keyframeController()->keyframeRange(key, d->dragMin, d->dragMax);
    seekToKeyframe(clip, key);
    repaint();
    return true;
}

bool QTLKeyframeEventFilter::mouseMove(QMouseEvent *event)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!d->pressedKey || !d->pressedClip || !info)
        return false;
    d->moved = true;
    QScrollBar *bar = d->view->horizontalBar();
    // The distance is measured from the press, not from the previous move, so rounding does not
    // add up during a long drag.
    const qint64 delta = info->posToTime(event->pos().x() + (bar ? bar->value() : 0) - d->pressX);
    QTLMediaChunk *clip = d->pressedClip;
    // Timeline position at the press. With a clip start of 10000, a trim of 2000 and a saved time
    // of 5000 it is 13000. A delta of 1500 gives 14500; if dragMax is 14000, that limit wins, and
    // the line after next stores 14000 + 2000 - 10000 = 6000.
    const qint64 atPress = clip->startTime() + d->pressedKey->savedStartTime() - clip->trimLeft();
    const qint64 position = std::max(d->dragMin, std::min(d->dragMax, atPress + delta));
    d->pressedKey->setStartTime(position + clip->trimLeft() - clip->startTime());
    repaint();
    return true;
}

bool QTLKeyframeEventFilter::mouseRelease(QMouseEvent *)
{
    d->pressed = false;
    if (!d->pressedKey)
        return false;
    d->view->setMouseEditActive(false);
    if (d->moved && d->pressedClip) {
        const qint64 saved = d->pressedKey->savedStartTime();
        const qint64 now = d->pressedKey->startTime();
        // A drag that ends where it began leaves no undo step. The command gets the two times, not
        // the keyframe pointer.
        if (saved != now) {
            QGMTLUndoGroup group(undoManager(), QStringLiteral("QTLKeyframeEventFilter::mouseReleaseEvent"));
            pushUndoCommand<GMTLKeyframeTimeChangeCommand>(undoManager(), d->view->timeLine(), d->pressedClip,
                                                           saved, now);
        }
        if (QTrackManager *manager = d->view->trackManager())
            emit manager->emitKeyframeChange(d->pressedClip);
        // The play head follows once, at the end of the drag, while the pressed pointers are still
        // set.
        seekToKeyframe(d->pressedClip, d->pressedKey);
    }
    d->pressIndex = QModelIndex();
    // selectedKey is left alone, so the keyframe stays selected after the release.
    d->pressedKey = nullptr;
    d->pressedClip = nullptr;
    return true;
}
