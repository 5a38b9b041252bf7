/*
 * Edits the speed list of a clip: by dragging a segment's edge on the speed bar, by setting a
 * length or a rate for the whole clip, and by inserting freeze frames. A segment pairs a source
 * length (first) with the length it takes on the timeline (second); segments lie end to end, and
 * the trims and duration of the clip choose the window shown of them. Positions are measured along
 * that list, so a timeline time becomes time - clip start + left trim. A drag keeps its press-time
 * values in d, changes the clip live on each move and records one undo step at release.
 */
#include "timeline/edit/QTLSpeedRateEventFilter.h"

#include "timeline/edit/QTLMediaBlockEvent.h"
#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/GMTLSignCommands.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QBlockTipsWgt.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMHelpers.h"

#include <QApplication>
#include <QBasicTimer>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QUndoStack>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// Five seconds, as times here are in microseconds. insertFreezeFrame shortens it when the next
// clip is closer.
const qint64 kFreezeLength = 5000000;

// The model hands the track out as a void pointer under this role, so the cast holds only while
// the model stores a QTrackItemChunk pointer there.
QTrackItemChunk *trackOfIndex(const QModelIndex &index)
{
    if (!index.isValid() || !index.model())
        return nullptr;
    return static_cast<QTrackItemChunk *>(index.data(Qt::UserRole + 3).value<void *>());
}

std::vector<QMediaBlockChunk *> clipsOf(QTrackItemChunk *track)
{
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, true);
    std::vector<QMediaBlockChunk *> out;
    for (QBaseTrackChunk *item : items) {
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
            out.push_back(clip);
    }
    return out;
}

// One test for the editing methods: null for a null clip, a clip without a controller, or one
// whose speed is disabled.
QTLSpeedRateController *editableSpeed(QTLMediaChunk *clip)
{
    QTLSpeedRateController *speed = clip ? clip->speedRateController() : nullptr;
    return speed && speed->isSpeedEnabled() ? speed : nullptr;
}

// value * numerator / denominator, truncated.
qint64 scaled(qint64 value, qint64 numerator, qint64 denominator)
{
    // The product is formed in long double because two long times overflow 64 bits: one hour is
    // 3.6e9 microseconds, and its square is about 1.3e19. The denominator must not be 0; callers
    // pass the length of a segment that contains a position, which is above 0.
    return qint64(static_cast<long double>(value) * numerator / denominator);
}

// Null also when the next item on the track is not a media clip; callers then see no neighbour to
// stop at.
QMediaBlockChunk *nextClip(QMediaBlockChunk *clip)
{
    QTrackItemChunk *track = clip ? clip->ownerTrack() : nullptr;
    return track ? dynamic_cast<QMediaBlockChunk *>(track->nextChunk(clip)) : nullptr;
}

} // namespace

// State of the current selection and drag. The drag values are fixed at the press, and each move
// computes from them instead of from the previous move, so rounding does not add up.
struct QTLSpeedRateEventFilter::Private
{
    QTrackView *view = nullptr;
    // The clip whose segment was made active by the last press; it outlives the release, unlike
    // dragClip.
    QMediaBlockChunk *selectedClip = nullptr;
    QMediaBlockChunk *dragClip = nullptr;
    // Position of the dragged segment in the speed list. Resizing a segment does not move its
    // start, so this finds it throughout the drag.
    qint64 dragStart = 0;
    qint64 dragLength = 0;
    // The part of the dragged segment inside the clip's window, which is what the cursor
    // stretches.
    qint64 dragVisible = 0;
    // Includes the scroll offset, so scrolling during a drag counts as movement.
    int pressX = 0;
    // The clip as it was at the press; commitDragUndo uses it as the old state.
    SpeedEditState pressState;
    QModelIndex pressIndex;
    QBasicTimer scrollTimer;
    bool pressed = false;
};

QTLSpeedRateEventFilter::QTLSpeedRateEventFilter(QTrackView *view)
    : QTLBaseTrackViewEventFilter(view), d(new Private)
{
    d->view = view;
    installOnViewport();
}

QTLSpeedRateEventFilter::~QTLSpeedRateEventFilter() { delete d; }

QMediaBlockChunk *QTLSpeedRateEventFilter::selectedClip() const { return d->selectedClip; }
QMediaBlockChunk *QTLSpeedRateEventFilter::dragClip() const { return d->dragClip; }

QTLSpeedRateDelegate *QTLSpeedRateEventFilter::speedRateDelegate() const
{
    QTrackDelegate *rows = d->view ? d->view->trackDelegate() : nullptr;
    QTrackBlockDelegate *blocks = rows ? rows->blockDelegate() : nullptr;
    return blocks ? blocks->speedRateDelegate() : nullptr;
}

// Both ends are included, so a time on the joint of two touching clips is inside both.
bool QTLSpeedRateEventFilter::isTimeInsideItem(QTLMediaChunk *item, qint64 time)
{
    return item && item->startTime() <= time && time <= item->startTime() + item->duration();
}

// Splits a segment at the edges of the clip's window: part 0 is hidden before it, 1 is visible, 2
// is hidden after it. With a left trim of 100 and a duration of 200, a segment at 50 with length
// 300 gives 50, 200 and 50. A segment wholly outside the window gives 0 for each part.
qint64 QTLSpeedRateEventFilter::segmentVisiblePart(QTLMediaChunk *clip, qint64 start, qint64 length, int part)
{
    if (!clip)
        return 0;
    const qint64 windowStart = clip->trimLeft();
    const qint64 windowEnd = windowStart + clip->duration();
    const qint64 end = start + length;
    if (std::max(start, windowStart) >= std::min(end, windowEnd))
        return 0;
    const qint64 before = start < windowStart ? windowStart - start : 0;
    const qint64 after = end > windowEnd ? end - windowEnd : 0;
    switch (part) {
    case 0:
        return before;
    case 1:
        return length - before - after;
    case 2:
        return after;
    default:
        return 0;
    }
}

// Snapshot for undo: callers take one before and one after an edit. A null clip gives a default
// state.
SpeedEditState QTLSpeedRateEventFilter::currentState(QMediaBlockChunk *clip) const
{
    SpeedEditState state;
    if (!clip)
        return state;
    if (QTLSpeedRateController *speed = clip->speedRateController())
        speed->speedList(state.segments);
    const QTLMediaTimeInfo times = clip->currentTimeInfo();
    state.start = times.start;
    state.duration = times.duration;
    state.trimLeft = times.trimLeft;
    state.trimRight = times.trimRight;
    state.trimRightAppend = times.trimRightAppend;
    return state;
}

// The play duration and the scroll range are renewed before the repaint is queued, since an edit
// can change the length of the clip.
void QTLSpeedRateEventFilter::refreshView()
{
    if (!d->view)
        return;
    d->view->refreshPlayDuration();
    d->view->updateHorizontalRange();
    d->view->viewport()->update();
}

// Writes a saved state back to the clip as it stands, with no checks against neighbours and no
// undo record.
void QTLSpeedRateEventFilter::applySpeedState(QTLMediaChunk *clip, const SpeedEditState *state)
{
    if (!clip || !state)
        return;
    clip->setDuration(state->duration);
    clip->setStartTime(state->start);
    clip->setTrimLeft(state->trimLeft);
    clip->setTrimRight(state->trimRight);
    if (QTLSpeedRateController *speed = clip->speedRateController())
        speed->setSpeedList(state->segments);
    if (QTrackManager *manager = d->view ? d->view->trackManager() : nullptr)
        emit manager->emitSpeedMultiChange(dynamic_cast<QMediaBlockChunk *>(clip));
    refreshView();
}

// ---- the speed list ----

bool QTLSpeedRateEventFilter::segmentParts(QTLMediaChunk *clip, qint64 position, qint64 &before, qint64 &visible,
                                           qint64 &after)
{
    QTLSpeedRateController *speed = clip ? clip->speedRateController() : nullptr;
    if (!speed)
        return false;
    QList<QTLSpeedSegment> list;
    speed->speedList(list);
    // Finds the segment that contains the position, its end excluded, and measures its parts as
    // segmentVisiblePart does. The outputs are written only on success, and a segment wholly
    // hidden by the trims counts as a failure. A segment of length 0 contains no position, so the
    // one found can be divided by.
    qint64 start = 0;
    for (const QTLSpeedSegment &segment : list) {
        const qint64 end = start + segment.second;
        if (start <= position && position < end) {
            const qint64 l = clip->trimLeft();
            const qint64 r = l + clip->duration();
            if (std::max(start, l) >= std::min(end, r))
                return false;
            before = start < l ? l - start : 0;
            after = end > r ? end - r : 0;
            visible = segment.second - before - after;
            return true;
        }
        start = end;
    }
    return false;
}

// Stretches or shrinks one segment, and with it the window of the clip, so that the same source
// stays visible. It records no undo: a drag calls it on each move, and setMediaSpeedDuration wraps
// it with a record. False means that nothing was changed.
bool QTLSpeedRateEventFilter::setSegmentLength(QMediaBlockChunk *clip, qint64 position, qint64 newLength)
{
    QTLSpeedRateController *speed = editableSpeed(clip);
    qint64 before = 0, visible = 0, after = 0;
    if (newLength <= 0 || !speed || !segmentParts(clip, position, before, visible, after))
        return false;
    QList<QTLSpeedSegment> list;
    speed->speedList(list);
    // segmentParts reports the parts but not the index, so the same search runs again.
    int index = -1;
    qint64 start = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (start <= position && position < start + list[i].second) {
            index = i;
            break;
        }
        start += list[i].second;
    }
    if (index < 0)
        return false;
    QTLSpeedSegment &segment = list[index];
    newLength = std::max<qint64>(newLength, 1000);
    // Holds the rate between extremes. A source of 10,000,000 squeezed into 50,000 would play at
    // 200 times speed, so the length becomes 100,000. Freeze frames have no source length and skip
    // this.
    if (segment.first > 0) {
        const double v = double(segment.first) / double(newLength) + 0.001;
        if (v > 100)
            newLength = qint64(segment.first * 0.01);
        else if (v < 0.01)
            newLength = segment.first * 100;
    }
    // Reported as no change, so the caller records no empty undo step.
    if (newLength == segment.second)
        return false;
    // Scaled as visible * new / old in extended precision: a double factor such as 0.01 would
    // truncate exact results one microsecond short.
    const qint64 newVisible = scaled(visible, newLength, segment.second);
    const qint64 newBefore = scaled(before, newLength, segment.second);
    // Taken as the remainder, so the three parts add up to the new length. Parts of 50, 200 and 50
    // in a segment doubled from 300 to 600 become 100, 400 and 100.
    const qint64 newAfter = newLength - newBefore - newVisible;
    // A part that was empty stays empty. Parts 1, 2 and 0 of a length 3 stretched to 4 become 1, 2
    // and a remainder of 1, which must not turn into a right trim.
    qint64 dVisible = visible != 0 ? newVisible - visible : 0;
    qint64 dBefore = before != 0 ? newBefore - before : 0;
    qint64 dAfter = after != 0 ? newAfter - after : 0;
    qint64 delta = newLength - segment.second;
    if (dVisible != 0) {
        QMediaBlockChunk *next = nextClip(clip);
        const qint64 fixed = d->view ? d->view->fixedDuration() : 0;
        // -1 means no limit. The next clip's start and a fixed duration other than 0 both count,
        // and the smaller one wins.
        qint64 limit = -1;
        if (next)
            limit = next->startTime();
        if (fixed != 0)
            limit = limit < 0 ? fixed : std::min(limit, fixed);
        const qint64 end = clip->startTime() + clip->duration();
        // The growth would reach the limit, so the other changes shrink in the same ratio. With
        // the clip ending at 1000, a wanted growth of 400 and a limit of 1100, the room is 100 and
        // the hidden parts get a quarter of their change.
        if (limit >= 0 && end + dVisible >= limit) {
            const qint64 room = limit - end;
            const double r = double(room) / double(dVisible);
            dBefore = qint64(r * dBefore);
            dAfter = qint64(r * dAfter);
            dVisible = room;
            delta = room + dBefore + dAfter;
        }
    }
    // segment refers into list, so this changes the entry that setSpeedList stores below. The
    // three parts go to the duration, the left trim and the right trim, keeping the window on the
    // same source.
    segment.second += delta;
    clip->setDuration(clip->duration() + dVisible);
    clip->setTrimLeft(clip->trimLeft() + dBefore);
    clip->setTrimRight(clip->trimRight() + dAfter);
    speed->setSpeedList(list);
    refreshView();
    if (QTrackManager *manager = d->view ? d->view->trackManager() : nullptr)
        emit manager->emitSpeedMultiChange(clip);
    return true;
}

// Takes the speed change away, not the material: a freeze frame is cut out of the list, while a
// segment with source goes back to normal speed. Records no undo; deleteMediaSpeed does.
bool QTLSpeedRateEventFilter::removeSpeedSegment(QMediaBlockChunk *clip, qint64 position)
{
    QTLSpeedRateController *speed = editableSpeed(clip);
    qint64 before = 0, visible = 0, after = 0;
    if (!speed || !segmentParts(clip, position, before, visible, after))
        return false;
    QList<QTLSpeedSegment> list;
    speed->speedList(list);
    int index = -1;
    qint64 start = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (start <= position && position < start + list[i].second) {
            index = i;
            break;
        }
        start += list[i].second;
    }
    if (index < 0)
        return false;
    qint64 dVisible = 0, dBefore = 0, dAfter = 0;
    QTLSpeedSegment &segment = list[index];
    if (segment.first <= 0) {
        dVisible = -visible;
        dBefore = -before;
        dAfter = -after;
        // The reference segment is dead after this and is not used again on this path.
        list.removeAt(index);
    } else {
        // Already at normal speed, so there is nothing to take away.
        if (segment.first == segment.second)
            return false;
        // At normal speed the length equals the source length. A source of 200 played over 400
        // shrinks the visible part from 400 to 200.
        const qint64 newVisible = scaled(visible, segment.first, segment.second);
        const qint64 newBefore = scaled(before, segment.first, segment.second);
        const qint64 newAfter = segment.first - newBefore - newVisible;
        dVisible = visible != 0 ? newVisible - visible : 0;
        dBefore = before != 0 ? newBefore - before : 0;
        dAfter = after != 0 ? newAfter - after : 0;
        qint64 delta = segment.first - segment.second;
        QMediaBlockChunk *next = nextClip(clip);
        const qint64 end = clip->startTime() + clip->duration();
        // A sped-up segment grows when it is reset and may run into the next clip. A fully visible
        // source of 400 played in 200 wants 200 more; with a room of 50 it stops at a length of
        // 250 and stays somewhat fast.
        if (dVisible != 0 && next && end + dVisible >= next->startTime()) {
            const qint64 room = next->startTime() - end;
            const double r = double(room) / double(dVisible);
            dBefore = qint64(r * dBefore);
            dAfter = qint64(r * dAfter);
            dVisible = room;
            delta = room + dBefore + dAfter;
        }
        segment.second += delta;
    }
    qint64 duration = clip->duration() + dVisible;
    qint64 left = clip->trimLeft() + dBefore;
    qint64 right = clip->trimRight() + dAfter;
    // The window must not fall below 1000. With trims of 300 and 500 and a duration of 400, 600 is
    // missing: the right trim gives 500, the left one 100, leaving 200, 1000 and 0 with the same
    // total of 1200.
    if (duration < 1000) {
        // The shortfall comes out of the trims, the right one first.
        qint64 missing = 1000 - duration;
        duration = 1000;
        // A negative right trim has nothing to give and must not increase the shortfall.
        const qint64 fromRight = std::min(missing, std::max<qint64>(right, 0));
        right -= fromRight;
        missing -= fromRight;
        left = std::max<qint64>(0, left - missing);
    }
    clip->setDuration(duration);
    clip->setTrimLeft(left);
    clip->setTrimRight(right);
    speed->setSpeedList(list);
    refreshView();
    if (QTrackManager *manager = d->view ? d->view->trackManager() : nullptr)
        emit manager->emitSpeedMultiChange(clip);
    return true;
}

// Works out a list with the segment at the position split around a freeze frame. The position is
// measured in the speed list, not on the timeline. The clip is written to after the checks have
// passed, so a refusal leaves it as it was.
bool QTLSpeedRateEventFilter::insertFreezeFrame(QMediaBlockChunk *clip, qint64 position)
{
    QTLSpeedRateController *speed = editableSpeed(clip);
    if (!speed)
        return false;
    QList<QTLSpeedSegment> list;
    speed->speedList(list);
    const int count = list.size();
    const qint64 minimum = clip->baseMinLength();
    qint64 freezeLength = kFreezeLength;
    qint64 start = 0;
    bool inserted = false;
    for (int i = 0; i < count && i < list.size(); ++i) {
        QTLSpeedSegment segment = list[i];
        const qint64 end = start + segment.second;
        if (start <= position && position <= end) {
            // A source length of -1 is read as the whole file; this is a copy, so the list entry
            // itself is not changed here.
            if (segment.first == -1)
                segment.first = clip->fileDuration();
            // A freeze frame has no source to divide, so it cannot be split by another one.
            if (segment.first == 0 && segment.second > 0) {
                qWarning("can't add speed,speedRateDuration");
                return false;
            }
            freezeLength = kFreezeLength;
            // The clip grows to the right and the following clips are not moved, so the freeze
            // gets at most the gap. With 2,000,000 free it lasts 2,000,000, and with no gap the
            // insertion is refused.
            if (QMediaBlockChunk *next = nextClip(clip)) {
                const qint64 clipEnd = clip->startTime() + clip->duration();
                if (clipEnd + kFreezeLength >= next->startTime())
                    freezeLength = next->startTime() - clipEnd;
                if (freezeLength <= 0)
                    return false;
            }
            const qint64 offset = position - start;
            // Converts the timeline offset to source. For a source of 1000 played over 2000, an
            // offset of 600 is 300 of source, with 700 left after the cut. At normal speed the
            // offset is used directly, which avoids rounding.
            const qint64 sourceOffset = segment.first == segment.second
                                            ? offset
                                            : qint64(double(offset) * segment.first / segment.second);
            const qint64 rest = segment.first - sourceOffset;
            // A split may not leave a piece of source shorter than the clip's minimum length. A
            // piece of exactly 0 is fine, as it means a cut at an edge.
            if ((sourceOffset > 0 && sourceOffset < minimum) || (rest > 0 && rest < minimum))
                return false;
            QTLSpeedSegment freeze;
            freeze.first = 0;
            freeze.second = freezeLength;
            int at = i;
            // The source before the cut keeps the slot and the freeze goes after it. With no
            // source before the cut, the freeze takes the slot instead and the remainder below
            // holds the whole source.
            if (sourceOffset != 0) {
                list[i].first = sourceOffset;
                list[i].second = offset;
                list.insert(i + 1, freeze);
                at = i + 1;
            } else {
                list[i] = freeze;
            }
            if (rest != 0) {
                QTLSpeedSegment remainder;
                remainder.first = rest;
                // The remainder gets the rest of the timeline length too, so both pieces keep the
                // old rate: 300 over 600 and 700 over 1400 in the example above.
                remainder.second = segment.second - offset;
                list.insert(at + 1, remainder);
            }
            inserted = true;
        }
        start += list[i].second;
    }
    if (!inserted)
        return false;
    // Describes the clip as it will be, for the undo command; only the duration differs from the
    // present state.
    QTLMediaTimeInfo times = clip->currentTimeInfo();
    times.duration += freezeLength;
    if (QGMTLUndoManager *undo = undoManager()) {
        QGMTimeLineWgt *timeline = d->view->timeLine();
        // With a parent command set, as addFreezeFrameSelected does, the new command becomes its
        // child and is owned by it. Otherwise it goes on the stack as a step of its own.
        if (QUndoCommand *parent = undo->parentCommand())
            new GMTLMediaAddMultiSpeedCommands(timeline, clip, list, times, parent);
        else if (undo->isInUndoEvent() && undo->undoStack())
            undo->undoStack()->push(new GMTLMediaAddMultiSpeedCommands(timeline, clip, list, times));
    }
    clip->setDuration(clip->duration() + freezeLength);
    speed->setSpeedList(list);
    if (QTrackManager *manager = d->view ? d->view->trackManager() : nullptr)
        emit manager->emitSpeedMultiChange(clip);
    return true;
}

// Tries the selected clips that lie under the time, and stops after the first success on each
// track. Returns true when at least one track got a freeze frame.
bool QTLSpeedRateEventFilter::insertFreezeFrameAt(qint64 time, bool refresh)
{
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    bool any = false;
    for (int row = 0; manager && row < manager->trackCount(); ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        if (!track)
            continue;
        const QVector<QTreeNode *> children = track->children();
        for (QTreeNode *node : children) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (!clip || clip->checkState() != 2 || !editableSpeed(clip) || !isTimeInsideItem(clip, time))
                continue;
            // Turns the timeline time into a list position: time 700 in a clip that starts at 500
            // with a left trim of 100 is position 300.
            if (insertFreezeFrame(clip, time - clip->startTime() + clip->trimLeft())) {
                any = true;
                break;
            }
        }
    }
    if (any && refresh) {
        d->view->refreshPlayDuration();
        d->view->updateHorizontalRange();
    }
    if (d->view)
        d->view->viewport()->update();
    return any;
}

// Inserts at the play head in the selected clips of all tracks as one undo step, by collecting the
// single commands under a common parent.
void QTLSpeedRateEventFilter::addFreezeFrameSelected()
{
    QGMTLUndoManager *undo = undoManager();
    QTLPlayControl *play = d->view ? d->view->playControl() : nullptr;
    if (!undo || !play)
        return;
    auto *command = new QUndoCommand(QStringLiteral("add Speed Info Selected"));
    undo->setParentCommand(command);
    const bool inserted = insertFreezeFrameAt(play->playTime(), true);
    // Taken off before the push or the delete, so later edits do not attach themselves to this
    // command.
    undo->setParentCommand(nullptr);
    // The stack takes ownership on push. When nothing was inserted, the command is deleted here
    // together with its children.
    if (inserted && undo->undoStack())
        undo->undoStack()->push(command);
    else
        delete command;
}

// Replaces the speed list with one segment over the whole file and returns the new duration, or 0
// when nothing was done. rate is also an output: it comes back as the rate reached after the
// limits below.
qint64 QTLSpeedRateEventFilter::setMediaFileSpeedRate(QMediaBlockChunk *clip, double &rate)
{
    QTLSpeedRateController *speed = editableSpeed(clip);
    QTrackItemChunk *track = clip ? clip->ownerTrack() : nullptr;
    QTrackManager *manager = d->view ? d->view->trackManager() : nullptr;
    if (!speed || !track || rate <= 0)
        return 0;
    if (manager)
        manager->emitTrackOpeateChangeSignal();
    const qint64 fileLength = clip->fileDuration();
    // The source shown, which a whole-clip rate keeps. Never set, the controller answers with the
    // clip's timeline length, which an earlier speed change has already scaled: it is taken from
    // the clip's segments and trims first.
    qint64 s = speed->hasSourceValues() ? speed->speedDuration() : 0;
    // initMediaSpeedData stores the source values in the controller, which is why speedDuration is
    // read again after it.
    if (s == 0) {
        QList<QTLSpeedSegment> list;
        speed->speedList(list);
        if (!initMediaSpeedData(clip, list))
            return 0;
        s = speed->speedDuration();
        if (s == 0)
            return 0;
    }
    const bool reset = isDoubleEqual(rate, 1.0);
    if (reset)
        qDebug("-------setMediaFileSpeedRate------reset");
    // Timeline length at the wanted rate: a source of 6000 at rate 2 takes 3000.
    const qint64 n = qint64(double(s) / rate);
    qint64 duration = n;
    // The clip may grow up to the start of the next one but not over it.
    if (QMediaBlockChunk *next = nextClip(clip)) {
        if (clip->startTime() + n >= next->startTime())
            duration = next->startTime() - clip->startTime();
    }
    // The minimum is applied after the neighbour's limit and so takes precedence over it.
    if (n < clip->baseMinLength())
        duration = clip->baseMinLength();
    // The limits may have changed the duration, so the rate is taken back from it. A source of
    // 6000 wanted at rate 2 but given 2500 ends at 2.4.
    if (duration != 0)
        rate = double(s) / double(duration);
    // A file of 10000 with 2000 trimmed on the left and 6000 shown gives, at rate 2, a total of
    // 5000, a left trim of 1000 and a duration of 3000. The right trim is the remaining 1000, so
    // rounding ends up there.
    const qint64 total = reset ? fileLength : qint64(double(fileLength) / rate);
    const qint64 left = qint64(double(speed->speedTrimLeft()) / rate);
    const qint64 right = total - left - duration;
    // Must be read before the list and trims are written below, or undo would restore the new
    // state.
    const SpeedEditState old = currentState(clip);
    QTLSpeedSegment whole;
    whole.first = fileLength;
    whole.second = total;
    speed->setSpeedList({whole});
    clip->setDuration(duration);
    clip->setTrimLeft(left);
    clip->setTrimRight(right);
    if (manager)
        emit manager->emitSpeedMultiChange(clip);
    refreshView();
    pushSpeedUndo(clip, old, currentState(clip), QStringLiteral("set Media File SpeedRate"));
    return duration;
}

// setSegmentLength with an undo record. The old state is taken first, and a refused or unchanged
// length records nothing.
bool QTLSpeedRateEventFilter::setMediaSpeedDuration(QMediaBlockChunk *clip, qint64 position, qint64 length)
{
    if (length <= 0 || !editableSpeed(clip))
        return false;
    const SpeedEditState old = currentState(clip);
    if (!setSegmentLength(clip, position, length))
        return false;
    pushSpeedUndo(clip, old, currentState(clip), QStringLiteral("set Media Speed Duration"));
    return true;
}

// removeSpeedSegment with an undo record, which is skipped when nothing was removed.
bool QTLSpeedRateEventFilter::deleteMediaSpeed(QMediaBlockChunk *clip, qint64 position)
{
    if (!editableSpeed(clip))
        return false;
    const SpeedEditState old = currentState(clip);
    if (!removeSpeedSegment(clip, position))
        return false;
    pushSpeedUndo(clip, old, currentState(clip), QStringLiteral("delete Media Speed"));
    return true;
}

// Translates the clip's timeline trims into source lengths and stores them in the controller,
// where setMediaFileSpeedRate reads them. For a source of 1000 played over 2000 with trims of 400
// on each side, the source trims are 200 each and 600 is shown. An empty list means the
// controller's own.
bool QTLSpeedRateEventFilter::initMediaSpeedData(QTLMediaChunk *clip, QList<QTLSpeedSegment> list)
{
    QTLSpeedRateController *speed = editableSpeed(clip);
    if (!speed)
        return false;
    const qint64 fileLength = clip->fileDuration();
    if (fileLength == 0) {
        qWarning("QTLSpeedRateEventFilter::initMediaSpeedData file Duration is 0!");
        return false;
    }
    if (list.isEmpty())
        speed->speedList(list);
    if (list.isEmpty())
        return false;
    const qint64 l = clip->trimLeft();
    const qint64 dur = clip->duration();
    const qint64 r = clip->trimRight();
    qint64 sourceLeft = 0;
    qint64 sourceRight = 0;
    qint64 start = 0;
    for (const QTLSpeedSegment &segment : list) {
        const qint64 end = start + segment.second;
        // Stays 0 for a freeze frame, so timeline length trimmed from one takes nothing from the
        // source.
        const double rate = segment.first > 0 && segment.second > 0 ? double(segment.first) / segment.second : 0.0;
        const bool normal = segment.first == segment.second;
        // A segment wholly inside the left trim counts with its full source; one cut by the edge
        // counts in proportion. At normal speed the timeline length is added directly, without
        // rounding.
        if (l > 0 && start < l) {
            if (end <= l)
                sourceLeft += segment.first;
            else if (normal)
                sourceLeft += l - start;
            else
                sourceLeft = qint64(sourceLeft + rate * (l - start));
        }
        // The same on the right: l + dur is the end of the window, and what lies beyond it counts.
        if (r > 0 && end > l + dur && start < l + dur + r) {
            if (start >= l + dur)
                sourceRight += segment.first;
            else if (normal)
                sourceRight += end - (l + dur);
            else
                sourceRight = qint64(sourceRight + rate * (end - (l + dur)));
        }
        start = end;
    }
    // Nothing is left when, for example, the window lies wholly inside a freeze frame. The floor
    // keeps the value above 0, as setMediaFileSpeedRate treats 0 as not set.
    qint64 sourceDuration = fileLength - sourceLeft - sourceRight;
    if (sourceDuration <= 0)
        sourceDuration = 1000;
    speed->setSpeedList(list);
    speed->setSpeedTrimLeft(sourceLeft);
    speed->setSpeedDuration(sourceDuration);
    speed->setSpeedTrimRight(sourceRight);
    return true;
}

// Renews the stored source trims after a trim operation; without it a later change of rate would
// work from the old ones. Operations other than 1 and 2 are ignored.
void QTLSpeedRateEventFilter::mediaOperatedTrimChange(QMediaBlockChunk *clip, int operation)
{
    if ((operation != 1 && operation != 2) || !editableSpeed(clip))
        return;
    if (clip->fileDuration() == 0) {
        qWarning("QTLSpeedRateEventFilter::initMediaSpeedData file Duration is 0!");
        return;
    }
    QList<QTLSpeedSegment> list;
    clip->speedRateController()->speedList(list);
    initMediaSpeedData(clip, list);
}

// ---- undo ----

void QTLSpeedRateEventFilter::pushSpeedUndo(QMediaBlockChunk *clip, const SpeedEditState &oldState,
                                            const SpeedEditState &newState, const QString &name)
{
    QGMTLUndoManager *undo = undoManager();
    // The group lives to the end of the method, so the call to the transition filter falls within
    // it as well.
    QGMTLUndoGroup group(undo, name);
    if (undo && undo->undoStack()) {
        QGMTimeLineWgt *timeline = d->view->timeLine();
        // Attached to the parent command when one is being built, otherwise pushed alone, and then
        // only inside an undo event.
        if (QUndoCommand *parent = undo->parentCommand())
            new GMTLMediaChangeMultiSpeedCommands(timeline, clip, oldState, newState, parent);
        else if (undo->isInUndoEvent())
            undo->undoStack()->push(new GMTLMediaChangeMultiSpeedCommands(timeline, clip, oldState, newState));
    }
    // Runs whether or not a command was recorded, since the clip's length may have changed in
    // either case.
    if (QTLTransitionEventFilter *transitions = d->view ? d->view->transitionEventFilter() : nullptr)
        transitions->deleteDisconnectBridge(true);
}

// The moves of a drag record nothing, so the whole drag becomes one step from the press state to
// now. Duration plus both trims is compared; a drag that returns to the old total leaves no step.
void QTLSpeedRateEventFilter::commitDragUndo()
{
    QMediaBlockChunk *clip = d->dragClip;
    if (!editableSpeed(clip))
        return;
    const SpeedEditState &p = d->pressState;
    if (clip->duration() + clip->trimLeft() + clip->trimRight() != p.duration + p.trimLeft + p.trimRight)
        pushSpeedUndo(clip, p, currentState(clip), QStringLiteral("mouse Operate Relase Undo"));
}

// ---- hit tests ----

bool QTLSpeedRateEventFilter::hitSpeedSegment(QMediaBlockChunk *clip, const QPoint &point, SegmentHit &hit)
{
    QTLSpeedRateController *speed = clip ? clip->speedRateController() : nullptr;
    QTLTimelineInfo *info = timelineInfo();
    if (!speed || !info)
        return false;
    QScrollBar *bar = d->view->horizontalBar();
    // Clip and segment edges are computed without scrolling, so the cursor gets the scroll offset
    // added.
    const int x = point.x() + (bar ? bar->value() : 0);
    QList<QTLSpeedSegment> list;
    speed->speedList(list);
    const qint64 l = clip->trimLeft();
    qint64 start = 0;
    for (const QTLSpeedSegment &segment : list) {
        const qint64 end = start + segment.second;
        // End of the segment measured from the clip's start, cut off at the clip's right edge.
        // Segments hidden by the left trim give edges at or before the clip's start and are passed
        // over.
        const qint64 e = std::min(end - l, clip->duration());
        const int edge = info->timeToPos(clip->startTime() + e);
        if (edge > x) {
            hit.start = start;
            hit.sourceLength = segment.first;
            hit.length = segment.second;
            // The grip is the last two pixels before an edge: with the edge at 500, 498 and 499
            // are on it, while 500 already belongs to the next segment.
            hit.nearEdge = edge - x <= 2;
            return true;
        }
        start = end;
    }
    return false;
}

// Finds the clip whose speed bar holds the viewport point, on an editable track. stripRect is
// optional and is written only when a clip is returned.
QMediaBlockChunk *QTLSpeedRateEventFilter::clipAtSpeedBar(const QPoint &point, QRect *stripRect)
{
    QTLSpeedRateDelegate *painter = speedRateDelegate();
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
        // Skips clips outside the visible part: one at -80 that is 50 wide ends at -30, which is
        // left of 0.
        if (std::max(left, 0) > std::min(left + width, page + 1))
            continue;
        const QRect strip = painter->speedBarRect(blockRect(row, clip));
        if (!strip.contains(point))
            continue;
        // The point is on this clip's strip, so a clip that shows no bar or cannot be edited ends
        // the search.
        if (!editableSpeed(clip) || !hasSpeedBar(clip))
            return nullptr;
        if (stripRect)
            *stripRect = strip;
        return clip;
    }
    return nullptr;
}

bool QTLSpeedRateEventFilter::speedSegmentAt(const QPoint &point, QMediaBlockChunk **clip, qint64 *segmentStart,
                                             qint64 *sourceLength, qint64 *length)
{
    QMediaBlockChunk *found = clipAtSpeedBar(point);
    SegmentHit hit;
    if (!found || !hitSpeedSegment(found, point, hit))
        return false;
    // The outputs are optional and stay untouched when no segment is hit.
    if (clip)
        *clip = found;
    if (segmentStart)
        *segmentStart = hit.start;
    if (sourceLength)
        *sourceLength = hit.sourceLength;
    if (length)
        *length = hit.length;
    return true;
}

// ---- events ----

void QTLSpeedRateEventFilter::resetEditState()
{
    // Only the pointers are dropped: changes already made by a drag stay, and no undo step is
    // recorded for them.
    d->selectedClip = nullptr;
    d->dragClip = nullptr;
}

// Clears the pointers kept between events, which the next press, move or release would otherwise
// use after the clip is gone.
void QTLSpeedRateEventFilter::deletedBlockChunk(QMediaBlockChunk *clip, bool deleted)
{
    if (!deleted || !clip)
        return;
    if (d->selectedClip == clip)
        d->selectedClip = nullptr;
    if (d->dragClip == clip)
        d->dragClip = nullptr;
}

bool QTLSpeedRateEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!d->view || watched != d->view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePressEvent(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseReleaseEvent(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMoveEvent(static_cast<QMouseEvent *>(event));
    case QEvent::ActivationChange:
        // Stops the automatic scrolling when the window loses activation in the middle of a drag.
        if (!d->view->isActiveWindow())
            d->scrollTimer.stop();
        return false;
    default:
        return false;
    }
}

bool QTLSpeedRateEventFilter::mousePressEvent(QMouseEvent *event)
{
    // The right button alone leaves the active segment and the pressed flag as they are.
    if (event->buttons() == Qt::RightButton)
        return false;
    if (d->selectedClip) {
        // -1 takes the highlight off the segment picked by the previous press.
        if (QTLSpeedRateController *speed = d->selectedClip->speedRateController())
            speed->setActivePoint(-1);
        d->selectedClip = nullptr;
        d->view->viewport()->update();
    }
    // Also set for presses off the speed bar, so that mouseMoveEvent leaves the cursor alone
    // during drags by other handlers.
    d->pressed = true;
    QRect strip;
    QMediaBlockChunk *clip = clipAtSpeedBar(event->pos(), &strip);
    if (!clip)
        return false;
    d->view->refreshAttachedItems();
    d->view->setBlockChecked(clip, 2);
    SegmentHit hit;
    if (!hitSpeedSegment(clip, event->pos(), hit))
        return false;
    QScrollBar *bar = d->view->horizontalBar();
    d->pressX = event->pos().x() + (bar ? bar->value() : 0);
    clip->speedRateController()->setActivePoint(hit.start);
    d->selectedClip = clip;
    d->pressIndex = d->view->indexAt(event->pos());
    // Taken at each press on a segment, before a drag can change the clip.
    d->pressState = currentState(clip);
    // Near its edge the segment is grabbed for resizing; anywhere else it is just made active.
    if (hit.nearEdge) {
        d->dragClip = clip;
        d->dragStart = hit.start;
        d->dragLength = hit.length;
        d->dragVisible = segmentVisiblePart(clip, hit.start, hit.length, 1);
        showSpeedTip(event->pos());
        d->view->viewport()->update();
        return true;
    }
    d->view->viewport()->update();
    // The segment's label box opens the speed menu.
    if (QTLSpeedRateDelegate *painter = speedRateDelegate()) {
        const QRect segment = painter->segmentRect(clip, strip, hit.start);
        if (painter->labelRect(segment, QTLSpeedSegment{hit.sourceLength, hit.length}).contains(event->pos()))
            d->view->showSpeedMenu(event->pos());
    }
    return true;
}

bool QTLSpeedRateEventFilter::mouseMoveEvent(QMouseEvent *event)
{
    QTLTimelineInfo *info = timelineInfo();
    if (d->dragClip && info) {
        QScrollBar *bar = d->view->horizontalBar();
        const qint64 dt = info->posToTime(event->pos().x() + (bar ? bar->value() : 0) - d->pressX);
        if (d->dragVisible > 0) {
            // Scales the whole segment so that its visible edge follows the cursor. With 200
            // visible of a length of 300, a move of 100 gives 300 / 200 * 300 = 450. Dragging back
            // past the visible start gives 0 or less, which setSegmentLength refuses.
            const qint64 length = qint64(double(d->dragVisible + dt) / double(d->dragVisible) * d->dragLength);
            setSegmentLength(d->dragClip, d->dragStart, length);
        }
        showSpeedTip(event->pos());
        // Outside the viewport the timer takes over and keeps the drag and the scrolling going
        // while the mouse is still.
        if (d->view->viewport()->rect().contains(event->pos()))
            d->scrollTimer.stop();
        else if (!d->scrollTimer.isActive())
            d->scrollTimer.start(100, this);
        return true;
    }
    // A press that did not start a resize is being dragged, so no hover cursor is shown.
    if (d->pressed && event->buttons() != Qt::NoButton)
        return false;
    QMediaBlockChunk *clip = clipAtSpeedBar(event->pos());
    SegmentHit hit;
    if (clip && hitSpeedSegment(clip, event->pos(), hit)) {
        // On an edge the event is consumed, so filters later in the chain cannot replace the
        // resize cursor; elsewhere it is passed on.
        if (hit.nearEdge) {
            d->view->viewport()->setCursor(Qt::SplitHCursor);
            return true;
        }
        d->view->viewport()->unsetCursor();
        return false;
    }
    if (clip)
        return false;
    d->view->viewport()->unsetCursor();
    return false;
}

bool QTLSpeedRateEventFilter::mouseReleaseEvent(QMouseEvent *event)
{
    d->pressX = 0;
    showBlockTip(false, QPoint(), QString());
    d->pressed = false;
    // Releases that Qt or the system synthesized from other input do not stop the timer here.
    if (event->source() == Qt::MouseEventNotSynthesized)
        d->scrollTimer.stop();
    if (!d->dragClip)
        return false;
    // Has to run before dragClip is cleared, because the old and new states are compared through
    // it.
    commitDragUndo();
    d->view->viewport()->unsetCursor();
    d->pressIndex = QModelIndex();
    d->dragClip = nullptr;
    d->dragStart = d->dragLength = d->dragVisible = 0;
    return true;
}

// Scrolls while an edge is dragged outside the viewport. Each tick replays a move at the present
// cursor position, so the segment goes on growing or shrinking as the view moves under it.
void QTLSpeedRateEventFilter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != d->scrollTimer.timerId() || !d->view) {
        QObject::timerEvent(event);
        return;
    }
    QWidget *vp = d->view->viewport();
    const QPoint cursor = vp->mapFromGlobal(QCursor::pos());
    QMouseEvent move(QEvent::MouseMove, cursor, vp->mapToGlobal(cursor), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    mouseMoveEvent(&move);
    const QRect r = vp->rect();
    // Distance beyond the viewport: negative inside, 0 on the first pixel outside, growing from
    // there. The larger of the two directions sets the speed.
    const int vOver = std::max(cursor.y() - r.top(), r.bottom() - cursor.y()) - r.height();
    const int hOver = std::max(cursor.x() - r.left(), r.right() - cursor.x()) - r.width();
    int m = std::max(vOver, hOver);
    if (m >= 0) {
        // The farther the cursor, the shorter the interval: up to 7 pixels give 100 ms, 14 give 25
        // ms and 70 or more give 1 ms.
        m = std::max(m, 7);
        d->scrollTimer.start(std::max(1, 4900 / (m * m)), this);
    }
    if (vOver > 0) {
        QScrollBar *v = d->view->verticalScrollBar();
        v->setValue(v->value() + (cursor.y() < r.center().y() ? -4 : 4));
    }
    QScrollBar *h = d->view->horizontalBar();
    if (hOver > 0 && h) {
        if (cursor.x() > r.center().x()) {
            // The scroll bar clamps to its range, so the range is renewed first to include what
            // the drag has added.
            d->view->updateHorizontalRange();
            h->setValue(h->value() + 20);
        } else {
            // Moving left, an extendable range is first shortened by 10 pixels as long as it still
            // holds the blocks: a page of 1000 and a maximum of 510 give 1500. Otherwise the view
            // scrolls by 20.
            const int extent = h->pageStep() + (h->maximum() != 0 ? h->maximum() : 0) - 10;
            if (d->view->canAutoExtend() && extent >= d->view->maxBlockExtent())
                d->view->setHorizontalRange(extent);
            else
                h->setValue(h->value() - 20);
        }
    }
}

// Shows the speed of the dragged segment, or the duration for a freeze frame, just below the speed
// bar. Without a drag it does nothing.
void QTLSpeedRateEventFilter::showSpeedTip(const QPoint &cursor)
{
    QTLMediaBlockEvent *editor = d->view->mediaBlockEvent();
    if (!d->dragClip || !d->pressIndex.isValid() || !editor || !editor->tipsWidget())
        return;
    QTLSpeedRateDelegate *painter = speedRateDelegate();
    QList<QTLSpeedSegment> list;
    d->dragClip->speedRateController()->speedList(list);
    QString text;
    qint64 start = 0;
    for (const QTLSpeedSegment &segment : list) {
        if (start <= d->dragStart && d->dragStart < start + segment.second) {
            if (segment.first > 0)
                text = painter ? QTLSpeedRateDelegate::speedLabel(segment.first, segment.second)
                               : formatTimeText(segment.second);
            else
                text = QStringLiteral("%1%2").arg(tr("Duration: "), formatTimeText(segment.second));
            break;
        }
        start += segment.second;
    }
    int x = cursor.x() + 2;
    int y = cursor.y() + 5;
    if (painter)
        y = painter->speedBarRect(blockRect(trackRowRect(d->pressIndex), d->dragClip)).bottom() + 3;
    QBlockTipsWgt *tip = editor->tipsWidget();
    tip->setTipText(text);
    const QWidget *vp = d->view->viewport();
    // Keeps the tip inside the viewport. In a height of 300, a tip 20 high that would start at 290
    // is moved up to 278.
    x = std::max(0, std::min(x, vp->width() - tip->width()));
    y = std::max(0, y);
    if (y + tip->height() > vp->height())
        y = vp->height() - tip->height() - 2;
    showBlockTip(true, QPoint(x, y), text);
}
