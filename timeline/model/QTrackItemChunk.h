#pragma once

#include "widgets/QTreeNode.h"

#include <QList>
#include <map>
#include <string>
#include <vector>

class QBaseTrackChunk;
class QMediaBlockChunk;

#define TRACK_ITEM_HEIGH_KEY "TRACK_ITEM_HEIGH_KEY"
#define TRACK_HEADER_NAME_KEY "TRACK_HEADER_NAME_KEY"
#define TRACK_HEADER_IMG_KEY "TRACK_HEADER_IMG_KEY"
#define TRACK_IS_VISIBLE_KEY "TRACK_IS_VISIBLE_KEY"
#define TRACK_IS_LOCKED_KEY "TRACK_IS_LOCKED_KEY"

// One row of the timeline; its children are the items on it, in insertion
// order (the track checks no overlap: callers place items so that they do not
// overlap and use the collected views where they need time order). The root of
// the track tree is a track too, whose children are the tracks.
//
// Besides the child list a track keeps its items indexed by start time, so
// that finding an item by start, the last item and the next item cost
// O(log n) instead of a walk over the whole track; items report start changes
// to their track (QBaseTrackChunk::setStartTime). Code that edits children()
// directly bypasses the index and must not do so on a track with items.
class QTrackItemChunk : public QTreeNode
{
public:
    QTrackItemChunk();
    ~QTrackItemChunk() override;

    virtual int height() const;
    virtual void setTrackName(const std::string &name);
    virtual std::string trackName() const;
    virtual void setTrackImage(const std::string &path);
    virtual std::string trackImage() const;
    virtual void setHeight(int height);

    void appendChild(QTreeNode *node) override;
    void insertChildSorted(QTreeNode *node, bool ascending) override;
    void insertChild(QTreeNode *node, int position) override;
    bool removeChild(QTreeNode *node) override;
    void removeAllChildren() override;

    void setVisibleKey(bool on);
    bool isVisibleKey() const;
    void setLockedKey(bool on);
    bool isLockedKey() const;

    void setMainTrack(bool on);
    bool isMainTrack() const;
    void setReverseTrack(bool on);
    bool isReverseTrack() const;
    void setEmptyTrack(bool on);
    bool isEmptyTrack() const;
    void setExtraFlags(char first, char second);
    char extraFlag(int which) const;

    void setEngineVideoTrack(void *handle);
    void *engineVideoTrack() const;
    void setEngineAudioTrack(void *handle);
    void *engineAudioTrack() const;

    void setOwnerClip(QMediaBlockChunk *clip);
    QMediaBlockChunk *ownerClip() const;

    void addPendingChunk(QBaseTrackChunk *item);
    void clearPendingChunks();
    const QList<QBaseTrackChunk *> &pendingChunks() const;

    QBaseTrackChunk *lastChunk() const;
    QBaseTrackChunk *nextChunk(const QBaseTrackChunk *item) const;
    void collectChunks(std::vector<QBaseTrackChunk *> &out, bool ascending) const;
    // The items in start order, the list collectChunks copies; null while two items share a start (their
    // order is then by check state) or a child is no item.
    const std::vector<QBaseTrackChunk *> *startOrdered() const;
    void collectChunksByCheck(std::vector<QBaseTrackChunk *> &out, bool ascending) const;
    // The first item in child order whose start equals t, or null.
    QBaseTrackChunk *chunkAtStart(qint64 t) const;
    // The first item in child order with this start and duration, or null.
    QBaseTrackChunk *chunkAtStartDuration(qint64 t, qint64 duration) const;

    void saveCheckStates();
    void restoreCheckStates();

    void copyTrackFrom(const QTrackItemChunk *other);

    // Called by an item on this track after its start changed from oldStart.
    void startTimeChanged(QBaseTrackChunk *item, qint64 oldStart);
    // Called by an item on this track after its duration changed or it took a marker controller.
    void itemTimesChanged();

    // The start and end of every item in child order and the clip ending last (the first in child order
    // among equal ends), kept until an item is added, removed or retimed, so that a walk over every track
    // at each edit reads one list per unchanged track. Stands for a walk over the items only when plain:
    // every item a plain clip without a marker controller (other items may time themselves or carry markers).
    struct EdgeSummary
    {
        std::vector<qint64> times;
        QMediaBlockChunk *lastEnding = nullptr;
        bool plain = true;
        // The longest item's duration, and whether every item is a clip placed by its own times alone, so
        // that an item starting further than that before a time cannot reach it.
        qint64 longest = 0;
        bool clipsOnly = true;
    };
    const EdgeSummary &edgeSummary() const;

private:
    using StartIndex = std::multimap<qint64, QBaseTrackChunk *>;
    void indexItem(QTreeNode *node);
    void unindexItem(QTreeNode *node, qint64 start);
    QBaseTrackChunk *firstInChildOrder(StartIndex::const_iterator from, StartIndex::const_iterator to) const;

    struct Private;
    Private *d;
};
