/*
 * Stores a timeline row as a tree node whose children are its items, and answers time questions
 * about them from cached structures. These are an index of items by start time, a list made from
 * that index, and an EdgeSummary of the children's times. The overrides that add or remove
 * children keep the index in step, while changed item times have to be reported through
 * startTimeChanged and itemTimesChanged. The list and the summary are only marked stale on a
 * change and are rebuilt on the next read. Where items share a start, child order decides in the
 * single-item lookups.
 */
#include "timeline/model/QTrackItemChunk.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QBaseTrackChunk.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

using timeline::endOf;

struct QTrackItemChunk::Private
{
    // Plain pointers: clearing the list or destroying the track does not delete the items.
    QList<QBaseTrackChunk *> pendingChunks;
    void *engineVideoTrack = nullptr;
    void *engineAudioTrack = nullptr;
    char mainTrack = 0;
    char reverseTrack = 0;
    char emptyTrack = 0;
    char extra[2] = {0, 0};
    QMediaBlockChunk *ownerClip = nullptr;
    // Maps start time to item and keeps equal starts side by side in the order they were filed,
    // which need not be child order.
    StartIndex byStart;
    // The index as a list, made again after any change to the index; distinct when no two starts are equal.
    std::vector<QBaseTrackChunk *> ordered;
    bool orderedValid = false;
    bool orderedDistinct = false;
    EdgeSummary summary;
    bool summaryValid = false;
};

QTrackItemChunk::QTrackItemChunk()
    : QTreeNode(QByteArray(), 1, nullptr, false), d(new Private)
{
    setInt(TRACK_ITEM_HEIGH_KEY, 80);
    setBool(TRACK_IS_VISIBLE_KEY, true);
}

QTrackItemChunk::~QTrackItemChunk()
{
    delete d;
}

int QTrackItemChunk::height() const { return getInt(TRACK_ITEM_HEIGH_KEY); }

void QTrackItemChunk::setTrackName(const std::string &name)
{
    setString(TRACK_HEADER_NAME_KEY, QByteArray::fromStdString(name));
}

std::string QTrackItemChunk::trackName() const { return getString(TRACK_HEADER_NAME_KEY).toStdString(); }

void QTrackItemChunk::setTrackImage(const std::string &path)
{
    setString(TRACK_HEADER_IMG_KEY, QByteArray::fromStdString(path));
}

std::string QTrackItemChunk::trackImage() const { return getString(TRACK_HEADER_IMG_KEY).toStdString(); }
void QTrackItemChunk::setHeight(int height) { setInt(TRACK_ITEM_HEIGH_KEY, height); }

// Runs after the base class has taken the node in and files it under the start it has now. A node
// that is not a QBaseTrackChunk gets no index entry, which startOrdered detects by comparing
// counts.
void QTrackItemChunk::indexItem(QTreeNode *node)
{
    if (auto *item = dynamic_cast<QBaseTrackChunk *>(node)) {
        modelwrites::note();
        d->byStart.emplace(item->startTime(), item);
        d->orderedValid = false;
    }
    modelwrites::note();
    d->summaryValid = false;
}

// start must be the time the item was filed under. Several items can share it, so the pointer is
// compared before an entry is erased.
void QTrackItemChunk::unindexItem(QTreeNode *node, qint64 start)
{
    auto range = d->byStart.equal_range(start);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == node) {
            modelwrites::note();
            d->byStart.erase(it);
            d->orderedValid = false;
            return;
        }
    }
}

void QTrackItemChunk::appendChild(QTreeNode *node)
{
    QTreeNode::appendChild(node);
    indexItem(node);
}

void QTrackItemChunk::insertChildSorted(QTreeNode *node, bool ascending)
{
    QTreeNode::insertChildSorted(node, ascending);
    indexItem(node);
}

void QTrackItemChunk::insertChild(QTreeNode *node, int position)
{
    QTreeNode::insertChild(node, position);
    indexItem(node);
}

bool QTrackItemChunk::removeChild(QTreeNode *node)
{
    const bool removed = QTreeNode::removeChild(node);
    if (removed) {
        modelwrites::note();
        d->summaryValid = false;
        // The entry is sought under the item's current start, so a start change has to be reported
        // before the item is removed.
        if (auto *item = dynamic_cast<QBaseTrackChunk *>(node))
            unindexItem(item, item->startTime());
    }
    return removed;
}

void QTrackItemChunk::removeAllChildren()
{
    QTreeNode::removeAllChildren();
    modelwrites::note();
    d->byStart.clear();
    d->orderedValid = false;
    d->summaryValid = false;
}

// Call this after the item has its new start, passing the former one: for a move from 0 to 5000
// the entry is found under 0 and filed again under 5000. Without the call the entry stays under 0
// and lookups by time go wrong.
void QTrackItemChunk::startTimeChanged(QBaseTrackChunk *item, qint64 oldStart)
{
    modelwrites::note();
    d->summaryValid = false;
    auto range = d->byStart.equal_range(oldStart);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == item) {
            modelwrites::note();
            // Erasing invalidates the iterator, so the loop must not go on after this.
            d->byStart.erase(it);
            d->byStart.emplace(item->startTime(), item);
            d->orderedValid = false;
            return;
        }
    }
}

// Enough for a change that leaves the start alone, such as a new duration, since the index is
// keyed by start.
void QTrackItemChunk::itemTimesChanged() { modelwrites::note(); d->summaryValid = false; }

// Rebuilds the summary in one pass when it is stale. times gets two entries per child in child
// order and is not sorted here, so two items give start, end, start, end; with durations 3000 and
// 5000, longest is 5000. The reference leads to the shared cache, so its contents change with the
// next rebuild.
const QTrackItemChunk::EdgeSummary &QTrackItemChunk::edgeSummary() const
{
    if (d->summaryValid)
        return d->summary;
    EdgeSummary &s = d->summary;
    s.times.clear();
    s.times.reserve(2 * size_t(childCount()));
    s.lastEnding = nullptr;
    s.plain = true;
    s.longest = 0;
    s.clipsOnly = true;
    for (QTreeNode *node : children()) {
        auto *item = static_cast<QBaseTrackChunk *>(node);
        s.times.push_back(item->startTime());
        s.times.push_back(endOf(item));
        s.longest = std::max(s.longest, item->duration());
        // typeid compares the exact class, so even a class derived from QMediaBlockChunk clears
        // both flags. If mediaBlockOf yields a clip for such a node, that clip still competes for
        // lastEnding.
        if (typeid(*node) != typeid(QMediaBlockChunk)) {
            s.plain = false;
            s.clipsOnly = false;
            if (QMediaBlockChunk *clip = mediaBlockOf(node)) {
                if (!s.lastEnding || endOf(clip) > endOf(s.lastEnding))
                    s.lastEnding = clip;
            }
            continue;
        }
        auto *clip = static_cast<QMediaBlockChunk *>(node);
        // This clears plain but leaves clipsOnly, so the two flags can differ.
        if (clip->hasMediaSignController())
            s.plain = false;
        // The comparison is strict, so of clips that end together the first in child order stays.
        if (!s.lastEnding || endOf(clip) > endOf(s.lastEnding))
            s.lastEnding = clip;
    }
    d->summaryValid = true;
    return s;
}

void QTrackItemChunk::setVisibleKey(bool on) { setBool(TRACK_IS_VISIBLE_KEY, on); }
bool QTrackItemChunk::isVisibleKey() const { return getBool(TRACK_IS_VISIBLE_KEY); }
void QTrackItemChunk::setLockedKey(bool on) { setBool(TRACK_IS_LOCKED_KEY, on); }
bool QTrackItemChunk::isLockedKey() const { return getBool(TRACK_IS_LOCKED_KEY); }
void QTrackItemChunk::setMainTrack(bool on) { modelwrites::note(); d->mainTrack = on; }
bool QTrackItemChunk::isMainTrack() const { return d->mainTrack; }
void QTrackItemChunk::setReverseTrack(bool on) { modelwrites::note(); d->reverseTrack = on; }
bool QTrackItemChunk::isReverseTrack() const { return d->reverseTrack; }
void QTrackItemChunk::setEmptyTrack(bool on) { modelwrites::note(); d->emptyTrack = on; }
bool QTrackItemChunk::isEmptyTrack() const { return d->emptyTrack; }

void QTrackItemChunk::setExtraFlags(char first, char second)
{
    modelwrites::note();
    d->extra[0] = first;
    d->extra[1] = second;
}

char QTrackItemChunk::extraFlag(int which) const { return which == 0 ? d->extra[0] : d->extra[1]; }
void QTrackItemChunk::setEngineVideoTrack(void *handle) { modelwrites::note(); d->engineVideoTrack = handle; }
void *QTrackItemChunk::engineVideoTrack() const { return d->engineVideoTrack; }
void QTrackItemChunk::setEngineAudioTrack(void *handle) { modelwrites::note(); d->engineAudioTrack = handle; }
void *QTrackItemChunk::engineAudioTrack() const { return d->engineAudioTrack; }
void QTrackItemChunk::setOwnerClip(QMediaBlockChunk *clip) { modelwrites::note(); d->ownerClip = clip; }
QMediaBlockChunk *QTrackItemChunk::ownerClip() const { return d->ownerClip; }
void QTrackItemChunk::addPendingChunk(QBaseTrackChunk *item) { modelwrites::note(); d->pendingChunks.append(item); }
void QTrackItemChunk::clearPendingChunks() { modelwrites::note(); d->pendingChunks.clear(); }
const QList<QBaseTrackChunk *> &QTrackItemChunk::pendingChunks() const { return d->pendingChunks; }

// Picks the item with the lowest child index from a run of index entries. Equal starts lie in
// filing order there, so simply taking the first entry could give the wrong item. An empty run
// gives null.
QBaseTrackChunk *QTrackItemChunk::firstInChildOrder(StartIndex::const_iterator from,
                                                    StartIndex::const_iterator to) const
{
    if (from == to)
        return nullptr;
    auto second = from;
    if (++second == to)
        return from->second; // the common case: one item at that start
    QBaseTrackChunk *best = nullptr;
    int bestIndex = -1;
    for (auto it = from; it != to; ++it) {
        const int index = indexOfChild(it->second);
        if (!best || index < bestIndex) {
            best = it->second;
            bestIndex = index;
        }
    }
    return best;
}

QBaseTrackChunk *QTrackItemChunk::lastChunk() const
{
    if (d->byStart.empty())
        return nullptr;
    // Walk back from the end over the latest start: O(1) for distinct starts,
    // and the play duration asks every track for this after each edit.
    auto last = std::prev(d->byStart.end());
    // For starts 0, 5000, 5000, last is the final entry and first steps back to the earlier 5000,
    // so child order settles between the two.
    auto first = last;
    while (first != d->byStart.begin() && std::prev(first)->first == last->first)
        --first;
    if (first == last)
        return last->second; // stepping past the last node would climb the whole tree
    return firstInChildOrder(first, d->byStart.end());
}

// Looks for a strictly later start, so items sharing the start of item are passed over: with
// starts 0, 0, 3000, both items at 0 lead to the one at 3000.
QBaseTrackChunk *QTrackItemChunk::nextChunk(const QBaseTrackChunk *item) const
{
    if (!item)
        return nullptr;
    auto it = d->byStart.upper_bound(item->startTime());
    if (it == d->byStart.end())
        return nullptr;
    auto range = d->byStart.equal_range(it->first);
    return firstInChildOrder(range.first, range.second);
}

QBaseTrackChunk *QTrackItemChunk::chunkAtStart(qint64 t) const
{
    auto range = d->byStart.equal_range(t);
    return firstInChildOrder(range.first, range.second);
}

QBaseTrackChunk *QTrackItemChunk::chunkAtStartDuration(qint64 t, qint64 duration) const
{
    auto range = d->byStart.equal_range(t);
    QBaseTrackChunk *best = nullptr;
    int bestIndex = -1;
    int matches = 0;
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->duration() != duration)
            continue;
        if (++matches == 1) {
            best = it->second;
            continue;
        }
        // Child indexes are looked up from the second match on, so a single match costs none.
        if (bestIndex < 0)
            bestIndex = indexOfChild(best);
        const int index = indexOfChild(it->second);
        if (index < bestIndex) {
            best = it->second;
            bestIndex = index;
        }
    }
    return best;
}

namespace {

std::vector<QBaseTrackChunk *> itemsOf(const QTreeNode *node)
{
    std::vector<QBaseTrackChunk *> items;
    items.reserve(node->children().size());
    for (QTreeNode *child : node->children()) {
        if (auto *item = dynamic_cast<QBaseTrackChunk *>(child))
            items.push_back(item);
    }
    return items;
}

} // namespace

// Gives the items in start order, or null when that is not enough: either two starts are equal, as
// in 0, 2000, 2000, or some child has no index entry. The pointer leads to the cache, so use it
// before the index changes again.
const std::vector<QBaseTrackChunk *> *QTrackItemChunk::startOrdered() const
{
    if (!d->orderedValid) {
        d->ordered.clear();
        d->ordered.reserve(d->byStart.size());
        d->orderedDistinct = true;
        for (auto it = d->byStart.begin(); it != d->byStart.end(); ++it) {
            if (it != d->byStart.begin() && std::prev(it)->first == it->first)
                d->orderedDistinct = false;
            d->ordered.push_back(it->second);
        }
        d->orderedValid = true;
    }
    if (d->orderedDistinct && int(d->ordered.size()) == childCount())
        return &d->ordered;
    return nullptr;
}

void QTrackItemChunk::collectChunks(std::vector<QBaseTrackChunk *> &out, bool ascending) const
{
    // The start index is already in time order: with every start distinct it is the order the sort below gives,
    // without a cast per child or the sort, which rows pay on every paint and edits on every track.
    if (const std::vector<QBaseTrackChunk *> *ordered = startOrdered()) {
        if (ascending)
            out.assign(ordered->begin(), ordered->end());
        else
            out.assign(ordered->rbegin(), ordered->rend());
        return;
    }
    out = itemsOf(this);
    // A stable sort places each item after every element that does not sort
    // after it, exactly as inserting one by one at the upper bound would.
    if (ascending) {
        // At equal starts the higher check state comes first, and the descending branch turns this
        // round as well. Items at 0 unchecked, 0 checked and 3000 come out as 0 checked, 0
        // unchecked, 3000 ascending, and as 3000, 0 unchecked, 0 checked descending. If the check
        // states are equal too, child order stays in both directions.
        std::stable_sort(out.begin(), out.end(), [](QBaseTrackChunk *a, QBaseTrackChunk *b) {
            if (a->startTime() != b->startTime())
                return a->startTime() < b->startTime();
            return a->checkState() > b->checkState();
        });
    } else {
        std::stable_sort(out.begin(), out.end(), [](QBaseTrackChunk *a, QBaseTrackChunk *b) {
            if (a->startTime() != b->startTime())
                return a->startTime() > b->startTime();
            return a->checkState() < b->checkState();
        });
    }
}

// Check state rises in both modes; ascending affects just the start order within one state. With
// false, a checked item at 0 and unchecked ones at 1000 and 5000 come out as 5000, 1000, 0.
void QTrackItemChunk::collectChunksByCheck(std::vector<QBaseTrackChunk *> &out, bool ascending) const
{
    out = itemsOf(this);
    std::stable_sort(out.begin(), out.end(), [ascending](QBaseTrackChunk *a, QBaseTrackChunk *b) {
        if (a->checkState() != b->checkState())
            return a->checkState() < b->checkState();
        return ascending ? a->startTime() < b->startTime() : a->startTime() > b->startTime();
    });
}

namespace {

// Walks down through non-file nodes and stores the state on file nodes; the states of the nodes in
// between are not kept. Each file node has one slot, so a second save overwrites the first.
void saveStates(QTreeNode *node)
{
    for (QTreeNode *child : node->children()) {
        if (child->isFile())
            child->setInt(QByteArrayLiteral(TRACK_TEMP_CHECK_KEY), child->checkState());
        else
            saveStates(child);
    }
}

// Needs an earlier saveStates on the same nodes, since it applies whatever the slot holds.
void restoreStates(QTreeNode *node)
{
    for (QTreeNode *child : node->children()) {
        if (child->isFile())
            child->setCheckState(child->getInt(QByteArrayLiteral(TRACK_TEMP_CHECK_KEY)));
        else
            restoreStates(child);
    }
}

} // namespace

void QTrackItemChunk::saveCheckStates() { saveStates(this); }
void QTrackItemChunk::restoreCheckStates() { restoreStates(this); }

// Takes over name, image and flags. Height, engine handles, owner clip, pending items and children
// stay as they are on this track.
void QTrackItemChunk::copyTrackFrom(const QTrackItemChunk *other)
{
    if (!other)
        return;
    setTrackName(other->trackName());
    setTrackImage(other->trackImage());
    setMainTrack(other->isMainTrack());
    setReverseTrack(other->isReverseTrack());
    setEmptyTrack(other->isEmptyTrack());
    setExtraFlags(other->extraFlag(0), other->extraFlag(1));
    setVisibleKey(other->isVisibleKey());
    setLockedKey(other->isLockedKey());
}
