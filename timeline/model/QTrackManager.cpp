/*
 * Edits a two-level tree, a root whose children are tracks and whose grandchildren are clips and
 * other items, and tells listeners about most edits through signals. Deletions run in a fixed
 * order: attached transitions and motions go first, then the undo command is pushed, then the
 * signal is emitted while the clip is still alive, and only then are items detached and freed.
 * Adding or deleting clips feeds the play duration, which grows directly or is rescanned from the
 * tracks. Selection lives in the items' check states (2 checked, 0 unchecked), which the copy and
 * delete operations read. An owner clip, once set, switches the manager from owning its tree to
 * borrowing one.
 */
#include "timeline/model/QTrackManager.h"
#include "widgets/QWriteCount.h"

#include <atomic>

#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/GMTLTrackCommands.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/model/QMediaDataRefresh.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// Cleared when the registered manager is released or destroyed. No surviving manager is promoted
// then; the next one constructed takes the place.
QTrackManager *g_currentManager = nullptr;

// The cast is unchecked, so pass only children of the root. Null stays null, which trackAt relies
// on.
QTrackItemChunk *trackOf(QTreeNode *node) { return static_cast<QTrackItemChunk *>(node); }

using timeline::endOf;

// Takes a set of items off a track in one pass over its child list, so that
// removing k of n items costs O(n) rather than O(k * n).
void detachItems(QTrackItemChunk *track, const QSet<QTreeNode *> &gone)
{
    // Both paths only detach: the caller still holds the items and frees them afterwards. The kept
    // items are appended again in their old sequence, so child order survives. Every member of the
    // set must be a child of this track, since the reserve subtracts the counts: 10 children less
    // 3 gone leaves room for 7.
    if (gone.isEmpty())
        return;
    if (gone.size() == 1) {
        track->removeChild(*gone.begin());
        return;
    }
    QVector<QTreeNode *> keep;
    keep.reserve(track->childCount() - gone.size());
    for (QTreeNode *child : track->children()) {
        if (!gone.contains(child))
            keep.append(child);
    }
    track->removeAllChildren();
    for (QTreeNode *child : keep)
        track->appendChild(child);
}

} // namespace

struct QTrackManager::Private
{
    // Null while the manager owns its root. Once set, deleteAllTracks does nothing and the
    // destructor leaves the root alone.
    QMediaBlockChunk *ownerChunk = nullptr;
    QTrackItemChunk *root = nullptr;
    // The running value, kept apart from the fixed one so that lifting the fixed duration brings
    // it back.
    qint64 playDuration = 0;
    // Zero means that no fixed duration is set.
    qint64 fixedPlayDuration = 0;
    QList<QMediaBlockChunk *> clipboard;
    // Earliest start among the copied clips; -1 until copySelectedBlocks has seen its first clip.
    qint64 clipboardStart = -1;
    // Topmost row among the copied clips, with -1 as the same "not yet set" mark.
    int clipboardTrackRow = -1;
    // An export releases its reference on its own thread.
    std::atomic<int> refCount{1};
    QGMTLUndoManager *undoManager = nullptr;
    QGMTimeLineWgt *timeline = nullptr;
    QMediaDataRefresh *mediaDataRefresh = nullptr;
    QTLTransitionManager *transitionManager = nullptr;
    QTLMotionManager *motionManager = nullptr;
    QTrackManager *manager = nullptr;
};

QTrackManager::QTrackManager(QObject *parent)
    : QObject(parent), d(new Private)
{
    modelwrites::note();
    d->manager = this;
    d->root = new QTrackItemChunk;
    d->mediaDataRefresh = new QMediaDataRefresh;
    if (!g_currentManager)
        g_currentManager = this;
}

// The order matters: deleteAllTracks and clearClipboard still read d, so it goes last.
// clearClipboard also calls the motion manager, so one that was set has to outlive this object or
// be reset to null first.
QTrackManager::~QTrackManager()
{
    delete d->mediaDataRefresh;
    modelwrites::note();
    d->mediaDataRefresh = nullptr;
    deleteAllTracks();
    if (!d->ownerChunk)
        delete d->root;
    clearClipboard();
    if (g_currentManager == this)
        g_currentManager = nullptr;
    delete d;
}

QTrackManager *QTrackManager::currentManager() { return g_currentManager; }

void QTrackManager::retain() { d->refCount.fetch_add(1); }

void QTrackManager::release()
{
    // fetch_sub returns the count before the subtraction, so one less is what remains: with a
    // count of 1 it returns 1, 1 - 1 is 0, and the manager is deleted. Using the returned value
    // rather than a second load lets exactly one caller see zero.
    if (d->refCount.fetch_sub(1) - 1 > 0)
        return;
    // Unregistered before the delete, so slots that run on the destructor's signals no longer get
    // this manager from currentManager().
    if (g_currentManager == this)
        g_currentManager = nullptr;
    delete this;
}

int QTrackManager::referenceCount() const { return d->refCount.load(); }

// The setters call modelwrites::note() before they write the field; keep to that when adding one.
void QTrackManager::setUndoManager(QGMTLUndoManager *manager) { modelwrites::note(); d->undoManager = manager; }
QGMTLUndoManager *QTrackManager::undoManager() const { return d->undoManager; }

void QTrackManager::setTimeLine(QGMTimeLineWgt *timeline)
{
    modelwrites::note();
    d->timeline = timeline;
    // The refresh object is handed the timeline here as well, so change the timeline through this
    // setter and not through d alone.
    d->mediaDataRefresh->setTimeLine(timeline);
}

QGMTimeLineWgt *QTrackManager::timeLine() const { return d->timeline; }
void QTrackManager::setTransitionManager(QTLTransitionManager *manager) { modelwrites::note(); d->transitionManager = manager; }
QTLTransitionManager *QTrackManager::transitionManager() const { return d->transitionManager; }
void QTrackManager::setMotionManager(QTLMotionManager *manager) { modelwrites::note(); d->motionManager = manager; }
QTLMotionManager *QTrackManager::motionManager() const { return d->motionManager; }
QMediaBlockChunk *QTrackManager::ownerChunk() const { return d->ownerChunk; }
QTrackItemChunk *QTrackManager::root() const { return d->root; }
QMediaDataRefresh *QTrackManager::mediaDataRefresh() const { return d->mediaDataRefresh; }
const QList<QMediaBlockChunk *> &QTrackManager::clipboardList() const { return d->clipboard; }
qint64 QTrackManager::clipboardStart() const { return d->clipboardStart; }
int QTrackManager::clipboardTrackRow() const { return d->clipboardTrackRow; }

bool QTrackManager::recording() const
{
    return d->undoManager && d->undoManager->canRecord();
}

QTrackItemChunk *QTrackManager::createTrack() { return new QTrackItemChunk; }
int QTrackManager::trackCount() const { return d->root ? d->root->childCount() : 0; }

// Gives -1 for a null track or a missing root; callers treat any negative row as "not one of
// ours".
int QTrackManager::trackIndex(const QTrackItemChunk *track) const
{
    return track && d->root ? d->root->indexOfChild(track) : -1;
}

QTrackItemChunk *QTrackManager::trackAt(int row) const
{
    return d->root ? trackOf(d->root->child(row)) : nullptr;
}

int QTrackManager::checkedCount() const { return d->root ? d->root->checkedCount() : 0; }

int QTrackManager::totalBlockCount() const
{
    int total = 0;
    for (QTreeNode *track : d->root->children())
        total += track->childCount();
    return total;
}

void QTrackManager::insertTrack(QTrackItemChunk *track, int row)
{
    if (!track)
        return;
    // Indexes are set before the insertion, while positions are still the old ones. With three
    // tracks and row 1, the new track gets 1 and the tracks at positions 1 and 2 get 2 and 3.
    track->setIndex(row);
    QVector<QTreeNode *> &tracks = d->root->children();
    for (int i = std::max(row, 0); i < tracks.size(); ++i)
        tracks.at(i)->setIndex(i + 1);
    d->root->insertChild(track, row);
    emit emitAddedTrack(track);
    recordUndoCommand<GMTLAddTrackCommand>(d->undoManager, d->timeline, row);
}

// Deletes the track together with its items, so the pointer is dead on return. Clip commands are
// pushed before the track command; undone in reverse, the track is back before its clips.
void QTrackManager::removeTrack(QTrackItemChunk *track)
{
    if (!track)
        return;
    QVector<QTreeNode *> &tracks = d->root->children();
    for (int i = std::max(track->index(), 0); i < tracks.size(); ++i)
        tracks.at(i)->setIndex(tracks.at(i)->index() - 1);

    qint64 latestEnd = 0;
    // A copy, because removeAllChildren empties the track's own list before qDeleteAll needs the
    // items.
    const QVector<QTreeNode *> items = track->children();
    for (QTreeNode *node : items) {
        auto *item = static_cast<QBaseTrackChunk *>(node);
        latestEnd = std::max(latestEnd, endOf(item));
        auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
        // Attached items are released and the command is built while the clip is still on its
        // track with its times intact.
        if (clip) {
            releaseAttachedItems(clip);
            pushUndoCommand<GMTLRemoveMediaCommand>(d->undoManager, d->timeline, clip);
        }
        if (clip && item->hasNoLinkedSource())
            emit emitDeletedBlock(clip, true);
        if (item->checkState() == 2)
            item->setCheckState(0);
    }
    track->removeAllChildren();
    qDeleteAll(items);
    if (track->engineVideoTrack() && track->engineAudioTrack())
        emit emitDeletedTrack(track);
    // A rescan is needed only if this track reached the play duration: with 500 and a latest end
    // of 300, another item still sets the length. The track is already empty here, so the scan
    // passes over it although it is still under the root.
    if (latestEnd > 0 && latestEnd >= d->playDuration)
        setPlayDuration(-1);

    emit emitDeletedTrack(track);
    pushUndoCommand<GMTLRemoveTrackCommand>(d->undoManager, d->timeline, track);
    d->root->removeChild(track);
    delete track;
}

void QTrackManager::removeEmptyTracks()
{
    // Collected first, because removeTrack edits the child list this loop walks. Main, reverse and
    // empty-flagged tracks stay even without items.
    QList<QTrackItemChunk *> empty;
    for (QTreeNode *node : d->root->children()) {
        QTrackItemChunk *track = trackOf(node);
        if (track->childCount() == 0 && !track->isMainTrack() && !track->isReverseTrack() && !track->isEmptyTrack())
            empty.append(track);
    }
    for (QTrackItemChunk *track : empty)
        removeTrack(track);
}

// Frees everything without undo commands or signals for single tracks and clips. The one signal
// goes out before anything is detached, so listeners can still read the tree.
void QTrackManager::deleteAllTracks()
{
    if (d->ownerChunk)
        return;
    emit emitDeleteAllTrack();
    if (!d->root)
        return;
    d->root->setAllChildrenChecked(false);
    // Copies of both child lists outlive the detaching, so no node is freed while its parent still
    // lists it.
    const QVector<QTreeNode *> tracks = d->root->children();
    d->root->removeAllChildren();
    for (QTreeNode *track : tracks) {
        const QVector<QTreeNode *> items = track->children();
        track->removeAllChildren();
        qDeleteAll(items);
        delete track;
    }
}

void QTrackManager::renumberTracks()
{
    QVector<QTreeNode *> &tracks = d->root->children();
    for (int i = 0; i < tracks.size(); ++i)
        tracks.at(i)->setIndex(i);
}

// Null for the top row, for a track not in the tree (row -1) and when the row above holds the
// reverse track.
QTrackItemChunk *QTrackManager::trackAbove(const QTrackItemChunk *track) const
{
    const int row = trackIndex(track);
    if (row <= 0)
        return nullptr;
    QTrackItemChunk *above = trackAt(row - 1);
    return above->isReverseTrack() ? nullptr : above;
}

bool QTrackManager::addReverseTrack()
{
    // The reverse track is looked for at row 0 only. It goes in directly under the root, without
    // the signal and undo command that insertTrack produces.
    QTrackItemChunk *first = trackAt(0);
    if (first && first->isReverseTrack())
        return false;
    QTrackItemChunk *track = createTrack();
    track->setTrackName("ReverseTrack");
    track->setReverseTrack(true);
    d->root->insertChild(track, 0);
    return true;
}

bool QTrackManager::removeReverseTrack()
{
    QTrackItemChunk *first = trackAt(0);
    if (!first || !first->isReverseTrack())
        return false;
    d->root->removeChild(first);
    return true;
}

// Head and tail effects and transition bridges hang off the clips and are not children of the
// track, so each is reached through its clip and unchecked separately. Emits nothing itself; the
// callers compare checked counts and signal the change.
void QTrackManager::deselectTrackContent(QTrackItemChunk *track)
{
    track->setAllChildrenChecked(false);
    for (QTreeNode *node : track->children()) {
        auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
        if (!clip)
            continue;
        QEffectController *effect = clip->effectController();
        for (bool head : {true, false}) {
            if (QEffectHeadTailChunk *item = effect->headTailChunk(head))
                item->setCheckState(0);
        }
        for (bool atStart : {true, false}) {
            QTransitionBlockChunk *half = clip->transitionController()->transitionChunk(atStart);
            if (half && half->bridgeChunk())
                half->bridgeChunk()->setCheckState(0);
        }
    }
}

void QTrackManager::setTrackVisible(QTrackItemChunk *track, bool visible)
{
    if (!track)
        return;
    const int before = track->checkedCount();
    track->setVisibleKey(visible);
    // In edit mode 1 hiding a track keeps its selection. Without a timeline or track view the mode
    // counts as 0, so the selection is cleared.
    const int editMode = d->timeline && d->timeline->trackView() ? d->timeline->trackView()->trackEditMode() : 0;
    if (!visible && editMode != 1)
        deselectTrackContent(track);
    emit emitTrackVisible(track, visible);
    if (track->checkedCount() != before)
        emit emitBlockSelectChange();
}

// Locking clears the selection in every edit mode, unlike hiding. Unlocking touches no check
// state.
void QTrackManager::setTrackLocked(QTrackItemChunk *track, bool locked)
{
    if (!track)
        return;
    // Noted after writing the key, as the locking path always did.
    track->setLockedKey(locked);
    const int before = track->checkedCount();
    if (locked)
        deselectTrackContent(track);
    emit emitTrackLocked(track, locked);
    if (track->checkedCount() != before)
        emit emitBlockSelectChange();
}

void QTrackManager::setAllHeadTailChecked(bool checked)
{
    if (!checked) {
        // Unchecking starts from the checked items, so its cost does not grow with the number of
        // clips. They are copied out first, so that no item is unchecked during the walk over the
        // checked list. Checking has to visit the clips, since unchecked items are not in that
        // list.
        std::vector<QEffectHeadTailChunk *> items;
        checkedHeadTails(items, false);
        for (QEffectHeadTailChunk *item : items)
            item->setCheckState(0);
        return;
    }
    for (QTreeNode *track : d->root->children()) {
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (!clip)
                continue;
            for (bool head : {true, false}) {
                if (QEffectHeadTailChunk *item = clip->effectController()->headTailChunk(head))
                    item->setCheckState(2);
            }
        }
    }
}

void QTrackManager::checkedHeadTails(std::vector<QEffectHeadTailChunk *> &out, bool visibleTracksOnly) const
{
    out.clear();
    if (!d->root)
        return;
    for (QEffectBlockChunk *listed : QEffectHeadTailChunk::checkedItems().items()) {
        auto *item = static_cast<QEffectHeadTailChunk *>(listed);
        auto *clip = dynamic_cast<QMediaBlockChunk *>(item->mediaChunk());
        // Only an item its clip holds, of a clip on one of these tracks.
        if (!clip || clip->effectController()->headTailChunk(item->isHead()) != item)
            continue;
        // The checked list is shared by the whole program. A clip inside a combined clip sits on a
        // track under another root and is skipped here, as is a clip without a parent.
        QTreeNode *track = clip->parent();
        if (!track || track->parent() != d->root)
            continue;
        if (visibleTracksOnly && !trackOf(track)->isVisibleKey())
            continue;
        out.push_back(item);
    }
}

// Exchanges the two entries in place and swaps their index values too, which keeps index equal to
// row only if that held before. Emits no signal and records no undo.
bool QTrackManager::swapTrackItem(QTrackItemChunk *first, QTrackItemChunk *second)
{
    const int a = trackIndex(first);
    const int b = trackIndex(second);
    if (a < 0 || b < 0)
        return false;
    QVector<QTreeNode *> &tracks = d->root->children();
    std::swap(tracks[a], tracks[b]);
    const int indexA = first->index();
    first->setIndex(second->index());
    second->setIndex(indexA);
    return true;
}

// The moved track ends up at the row the target had. For A B C D, moving A onto C removes row 0
// and inserts at 2, giving B C A D; moving D onto B gives A D B C. So a downward move lands after
// the target and an upward move before it.
bool QTrackManager::trackMoveInstallToTrack(QTrackItemChunk *moved, QTrackItemChunk *target)
{
    const int from = trackIndex(moved);
    const int to = trackIndex(target);
    if (from < 0 || to < 0)
        return false;
    QVector<QTreeNode *> &tracks = d->root->children();
    tracks.removeAt(from);
    tracks.insert(to, moved);
    // Rows above the smaller of the two positions did not shift and keep their index.
    for (int i = std::min(from, to); i < tracks.size(); ++i)
        tracks.at(i)->setIndex(i);
    emit emitRefreshTrack(moved);
    return true;
}

// The new clip is on no track; the caller owns it until it is added to one.
QMediaBlockChunk *QTrackManager::createMediaBlock(qint64 duration, int mediaType)
{
    if (duration <= 0)
        return nullptr;
    auto *clip = new QMediaBlockChunk;
    clip->setDuration(duration);
    clip->setMediaType(mediaType);
    return clip;
}

QMediaBlockChunk *QTrackManager::addMediaBlock(QTrackItemChunk *track, qint64 duration, qint64 start,
                                               int mediaType, qint64 trimLeft, qint64 trimRight)
{
    if (!track || duration <= 0)
        return nullptr;
    QMediaBlockChunk *clip = createMediaBlock(duration, mediaType);
    // The file duration covers the visible part and both trims: 100 visible with trims of 20 and
    // 30 gives 150.
    clip->setFileDuration(duration + trimLeft + trimRight);
    // A negative start means "after the last item"; on an empty track the clip keeps the start it
    // was constructed with. The start is set before the clip joins the track, so the track indexes
    // it at its final place.
    if (start < 0) {
        if (QBaseTrackChunk *last = track->lastChunk())
            clip->setStartTime(endOf(last));
    } else {
        clip->setStartTime(start);
    }
    clip->setTrimLeft(trimLeft);
    clip->setTrimRight(trimRight);
    addBlockChunk(track, clip);
    const qint64 end = endOf(clip);
    // The play duration can only grow here. An end equal to it passes the test, but
    // setPlayDuration then returns at once.
    if (comparePlayDuration(end) != -1)
        setPlayDuration(end);
    return clip;
}

void QTrackManager::addBlockChunk(QTrackItemChunk *track, QMediaBlockChunk *clip)
{
    if (!track || !clip)
        return;
    // Changed data is announced and the flag cleared before the clip joins the track and its
    // refresh starts.
    if (clip->isDataChanged()) {
        emit emitBlockRefreshMediaData(clip);
        clip->setDataChanged(false);
    }
    track->appendChild(clip);
    d->mediaDataRefresh->startRefresh(clip);
    if (clip->hasNoLinkedSource())
        emit emitAddedBlock(clip);
}

// The clip is unchecked and announced while still on its track, so listeners can find its place.
// It stays alive and passes to the caller, and neither undo nor the play duration is handled here.
void QTrackManager::removeBlockChunk(QTrackItemChunk *track, QMediaBlockChunk *clip, bool stopRefresh)
{
    if (!track || !clip)
        return;
    clip->setCheckState(0);
    if (stopRefresh)
        d->mediaDataRefresh->stopRefresh(clip);
    if (clip->hasNoLinkedSource())
        emit emitDeletedBlock(clip, stopRefresh);
    track->removeChild(clip);
}

void QTrackManager::passOperationIntoCombined(QMediaBlockChunk *clip, int operation)
{
    if (clip->mediaType() != TLMediaCombined)
        return;
    QCombinerTrackManger combiner;
    combiner.setMediaChunk(clip);
    combiner.refreshInnerTimes();
    QTrackItemChunk *innerRoot = combiner.rootNode();
    for (QTreeNode *track : innerRoot->children()) {
        for (QTreeNode *node : track->children()) {
            auto *inner = dynamic_cast<QMediaBlockChunk *>(node);
            if (!inner)
                continue;
            // Nested combined clips are handled first, so listeners hear of the innermost clips
            // before the clips that contain them.
            passOperationIntoCombined(inner, operation);
            emit emitBlockOperatedChange(inner, operation);
        }
    }
}

void QTrackManager::operateBlock(QMediaBlockChunk *clip, int operation)
{
    if (!clip)
        return;
    passOperationIntoCombined(clip, operation);
    emit emitBlockOperatedChange(clip, operation);
}

bool QTrackManager::copyBlockChunk(QMediaBlockChunk *destination, QMediaBlockChunk *source)
{
    if (destination && source)
        destination->copyFrom(source);
    return true;
}

// Appends in row order without clearing the list. It also stamps each clip with its row, which
// copySelectedBlocks reads afterwards, so this is more than a query.
void QTrackManager::selectedBlocks(QList<QMediaBlockChunk *> &out)
{
    const QVector<QTreeNode *> &tracks = d->root->children();
    for (int row = 0; row < tracks.size(); ++row) {
        for (QTreeNode *node : tracks.at(row)->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (clip && clip->checkState() == 2) {
                clip->setSelectionTrackIndex(row);
                out.append(clip);
            }
        }
    }
}

// Looks only at this manager's own tracks; clips inside a combined clip are not searched.
void QTrackManager::blocksOfType(QList<QMediaBlockChunk *> &out, int mediaType)
{
    for (QTreeNode *track : d->root->children()) {
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (clip && clip->mediaType() == mediaType)
                out.append(clip);
        }
    }
}

void QTrackManager::deleteSelectedBlocks()
{
    bool deleted = false;
    qint64 latestEnd = 0;
    for (QTreeNode *trackNode : d->root->children()) {
        QTrackItemChunk *track = trackOf(trackNode);
        QVector<QMediaBlockChunk *> gone;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            // Selected clips with a linked source are left in place here, whereas the ripple
            // deletion takes them too.
            if (clip && clip->checkState() == 2 && clip->hasNoLinkedSource())
                gone.append(clip);
        }
        if (gone.isEmpty())
            continue;
        QSet<QTreeNode *> goneSet;
        for (QMediaBlockChunk *clip : gone) {
            releaseAttachedItems(clip);
            pushUndoCommand<GMTLRemoveMediaCommand>(d->undoManager, d->timeline, clip);
            clip->setCheckState(0);
            d->mediaDataRefresh->stopRefresh(clip);
            emit emitDeletedBlock(clip, true);
            latestEnd = std::max(latestEnd, endOf(clip));
            goneSet.insert(clip);
        }
        // Detached in one pass after the loop, so each clip was still on its track for its command
        // and signal. Freeing comes last.
        detachItems(track, goneSet);
        qDeleteAll(gone);
        deleted = true;
    }
    if (deleted)
        emit emitBlockSelectChange();
    if (latestEnd > 0 && latestEnd >= d->playDuration)
        setPlayDuration(-1);
}

// Non-clip items keep their start; only clips are shifted.
void QTrackManager::rippleDeleteSelectedBlocks()
{
    // Every remaining item moves left once, by the summed durations of the
    // deleted items that started before it: the same end state as closing the
    // gaps one deletion at a time, at O(n log n) per track instead of O(k * n).
    // Commands are recorded removals first, then moves in ascending start order,
    // so undo restores the later items first and never finds two clips at one key.
    bool deleted = false;
    for (QTreeNode *trackNode : d->root->children()) {
        QTrackItemChunk *track = trackOf(trackNode);
        QVector<QMediaBlockChunk *> gone;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (clip && clip->checkState() == 2)
                gone.append(clip);
        }
        if (gone.isEmpty())
            continue;
        deleted = true;
        QSet<QTreeNode *> goneSet;
        for (QMediaBlockChunk *clip : gone) {
            releaseAttachedItems(clip);
            pushUndoCommand<GMTLRemoveMediaCommand>(d->undoManager, d->timeline, clip);
            goneSet.insert(clip);
        }

        std::vector<QBaseTrackChunk *> ordered;
        // A separate copy of the start order, needed because each setStartTime below makes the
        // track reindex the clip.
        track->collectChunks(ordered, true);
        // Example: A at 0 (length 100) and C at 150 (length 30) are deleted, B is at 100 and D at
        // 200. After A the shift is 100, so B moves to 0; after C it is 130, so D moves to 70. The
        // gap of 20 between C and D remains between B and D.
        qint64 shift = 0;
        size_t i = 0;
        while (i < ordered.size()) {
            const qint64 start = ordered[i]->startTime();
            size_t j = i;
            // Items sharing a start form one group. The group moves by the shift so far and only
            // then adds its deleted durations, so a deleted clip never pulls along an item that
            // starts with it.
            while (j < ordered.size() && ordered[j]->startTime() == start)
                ++j;
            for (size_t k = i; k < j; ++k) {
                auto *clip = dynamic_cast<QMediaBlockChunk *>(ordered[k]);
                if (!clip || shift == 0 || goneSet.contains(clip))
                    continue;
                // Only the start differs from the clip's current times. The command is built
                // before setStartTime, while the clip still has its old start.
                QTLMediaTimeInfo moved;
                moved.start = start - shift;
                moved.duration = clip->duration();
                moved.trimLeft = clip->rawTrimLeft();
                moved.trimRight = clip->rawTrimRight();
                moved.trimRightAppend = 0;
                pushUndoCommand<GMTLSetMediaTimeCommand>(d->undoManager, d->timeline, clip, moved, 0);
                clip->setStartTime(moved.start);
                passOperationIntoCombined(clip, 0);
                emit emitBlockOperatedChange(clip, 0);
            }
            for (size_t k = i; k < j; ++k) {
                if (goneSet.contains(ordered[k]))
                    shift += ordered[k]->duration();
            }
            i = j;
        }

        for (QMediaBlockChunk *clip : gone) {
            clip->setCheckState(0);
            d->mediaDataRefresh->stopRefresh(clip);
            if (clip->hasNoLinkedSource())
                emit emitDeletedBlock(clip, true);
        }
        detachItems(track, goneSet);
        qDeleteAll(gone);
    }
    if (deleted)
        emit emitBlockSelectChange();
    // Rescanned unconditionally, since shifted clips can end earlier even when no deleted clip was
    // the last one. -1 is used because the play duration is never negative, so the equality check
    // in setPlayDuration cannot end the call early.
    setPlayDuration(-1);
}

// Bridges and motions of a clip about to be deleted go first, each with its undo.
void QTrackManager::releaseAttachedItems(QMediaBlockChunk *clip)
{
    if (d->transitionManager)
        d->transitionManager->removeClipTransitions(clip);
    if (d->motionManager)
        d->motionManager->removeAllMotions(clip);
}

// With nothing selected it returns false and keeps the earlier clipboard. Otherwise the old copies
// are freed before new ones are made.
bool QTrackManager::copySelectedBlocks()
{
    QList<QMediaBlockChunk *> selected;
    selectedBlocks(selected);
    if (selected.isEmpty())
        return false;
    clearClipboard();
    if (d->transitionManager)
        d->transitionManager->clearCopyBridges();
    modelwrites::note();
    d->clipboardStart = -1;
    d->clipboardTrackRow = -1;
    for (QMediaBlockChunk *clip : selected) {
        QVariant data = clip->variantData();
        // The data goes out by reference, so a directly connected slot can change it before it is
        // stored in the copy.
        emit emitBlockChunkCopyData(clip, data);
        auto *copy = new QMediaBlockChunk;
        copy->copyFrom(clip);
        copy->setVariantData(data);
        // The group index is saved before it is overwritten with -1; the other order would lose
        // it.
        copy->setSavedGroupIndex(copy->groupIndex());
        copy->setGroupIndex(-1);
        if (d->transitionManager) {
            for (bool atStart : {true, false}) {
                // A clip may lack a transition at either end, so the copied half can be null. A
                // real half is tied to the copy from both sides: it points to the copy, and the
                // copy's controller holds it.
                QTransitionBlockChunk *half = d->transitionManager->copyTransition(
                    clip->transitionController()->transitionChunk(atStart));
                if (half) {
                    half->setMediaChunk(copy);
                    copy->transitionController()->setTransitionChunk(half, atStart);
                }
            }
        }
        if (d->motionManager)
            d->motionManager->copyMotionsWithData(copy, clip);
        modelwrites::note();
        d->clipboard.append(copy);
        // Keeps the minimum over the selection: starts of 400 and then 150 leave 150.
        d->clipboardStart = d->clipboardStart < 0 ? clip->startTime() : std::min(d->clipboardStart, clip->startTime());
        d->clipboardTrackRow = d->clipboardTrackRow < 0 ? clip->selectionTrackIndex()
                                                        : std::min(d->clipboardTrackRow, clip->selectionTrackIndex());
    }
    return true;
}

void QTrackManager::clearClipboard()
{
    // Motions are deleted while the copies still exist, because the motion manager is given the
    // copy to find them. Start and row are left as they are; copySelectedBlocks resets them.
    if (d->motionManager) {
        for (QMediaBlockChunk *copy : d->clipboard)
            d->motionManager->deleteAllMotions(copy);
    }
    qDeleteAll(d->clipboard);
    modelwrites::note();
    d->clipboard.clear();
}

bool QTrackManager::setCombinedClip(QMediaBlockChunk *clip)
{
    if (!clip || clip->mediaType() != TLMediaCombined)
        return false;
    QTrackItemChunk *innerRoot = clip->combinedData()->rootNode();
    if (!innerRoot)
        return false;
    // Must run before ownerChunk is set, or it would return at once and leave the manager's own
    // tracks behind. On a later call with another clip the owner is already set, so the previous
    // clip's root is neither emptied nor deleted.
    deleteAllTracks();
    if (!d->ownerChunk)
        delete d->root;
    modelwrites::note();
    d->ownerChunk = clip;
    d->root = innerRoot;
    renumberTracks();
    emit emitCombinedMediaChanged();
    return true;
}

qint64 QTrackManager::playDuration() const
{
    return d->fixedPlayDuration != 0 ? d->fixedPlayDuration : d->playDuration;
}

// A positive value is taken as it is; zero or less asks for a rescan, which gives 0 when no track
// has items. While a fixed duration is set the call changes nothing.
void QTrackManager::setPlayDuration(qint64 t)
{
    if (d->fixedPlayDuration != 0 || t == d->playDuration)
        return;
    if (t <= 0) {
        qint64 latest = 0;
        for (QTreeNode *track : d->root->children()) {
            // One lookup per track is enough, as only the track's last item is asked for its end.
            if (QBaseTrackChunk *last = trackOf(track)->lastChunk())
                latest = std::max(latest, endOf(last));
        }
        modelwrites::note();
        d->playDuration = latest;
    } else {
        modelwrites::note();
        d->playDuration = t;
    }
    emit emitPlayDurationChange(d->playDuration);
}

void QTrackManager::setFixedPlayDuration(qint64 t)
{
    if (t == d->fixedPlayDuration)
        return;
    modelwrites::note();
    d->fixedPlayDuration = t;
    emit emitPlayDurationChange(t);
}

// Compares with the running duration, not the fixed one. At 500, 400 gives -1, 500 gives 0 and 501
// gives 1; zero and negative times give -1 even when the duration is 0.
int QTrackManager::comparePlayDuration(qint64 t) const
{
    if (t <= 0 || t < d->playDuration)
        return -1;
    return t == d->playDuration ? 0 : 1;
}

void QTrackManager::emitTrackOpeateChangeSignal() { emit emitTrackOpeateChange(); }
void QTrackManager::emitBlockSelectChangeSignal() { emit emitBlockSelectChange(); }

void QTrackManager::emitRefreshBlockSignal(QMediaBlockChunk *clip)
{
    if (clip)
        emit emitRefreshBlock(clip);
}

void QTrackManager::emitBlockChunkCopyDataSignal(QMediaBlockChunk *clip, QVariant &data)
{
    emit emitBlockChunkCopyData(clip, data);
}
