#pragma once

#include "widgets/QTreeNode.h"

#include <QImage>
#include <string>

class QTLTimelineInfo;
class QTrackItemChunk;

// Keys every item keeps in its property store.
#define TRACK_B_MIN_LEN_KEY "TRACK_B_MIN_LEN_KEY"
#define TRACK_B_MAX_LEN_KEY "TRACK_B_MAX_LEN_KEY"
#define TRACK_B_DRAGING_KEY "TRACK_B_DRAGING_KEY"
#define TRACK_TEMP_CHECK_KEY "TRACK_TEMP_CHECK_KEY"
#define GMTL_MEDIA_REVERSE_KEY "GMTL_MEDIA_REVERSE_KEY"
#define MEDIA_IS_IN_KEY "MEDIA_IS_IN_KEY"

// Media type bits: one kind per item.
enum QTLMediaTypeBits {
    TLMediaVideo = 1,
    TLMediaAudio = 2,
    TLMediaText = 4,
    TLMediaPhoto = 8,
    TLMediaTemplate = 16,
    TLMediaHeadTail = 32, // every item attached to a clip
    TLMediaTransition = 64,
    TLMediaOther = 128,
    TLMediaCombined = 256,
};

// The name the timeline prints for a media type; "Unknown" for anything else.
const char *mediaTypeName(int mediaType);

class QBaseTrackChunk;

// Whether a clip takes keyframes, motions or transitions under a support mode: 0 never, 2 always,
// 1 when its type has a bit besides sound, text and "other".
bool attachedItemsSupported(const QBaseTrackChunk *clip, int supportMode);

// An item's times, in microseconds: start, duration, left trim, right trim,
// right-trim append. Carries times into and out of undo commands.
struct QTLMediaTimeInfo
{
    qint64 start = 0;
    qint64 duration = 0;
    qint64 trimLeft = 0;
    qint64 trimRight = 0;
    qint64 trimRightAppend = 0;

    bool operator==(const QTLMediaTimeInfo &o) const
    {
        return start == o.start && duration == o.duration && trimLeft == o.trimLeft
            && trimRight == o.trimRight && trimRightAppend == o.trimRightAppend;
    }
};

// Everything that lies on a track: its place in time (start, duration, trims,
// all int64 microseconds; end = start + duration) and its pixel rectangle at
// a given scale. The start is mirrored into sortValue so that sorted inserts
// order by time, and into the owning track's start index.
class QBaseTrackChunk : public QTreeNode
{
public:
    QBaseTrackChunk();
    ~QBaseTrackChunk() override;

    virtual void setThumbnail(const QImage &image, bool scale);
    virtual qint64 startTime() const;
    virtual qint64 duration() const;
    virtual qint64 trimRightAppend() const;
    virtual void setTrimRightAppend(qint64 value);
    virtual int factorPerMille() const;
    virtual double factor() const;
    virtual qint64 blockDuration() const;
    virtual void setMinLength(qint64 value);
    virtual qint64 minLength() const;
    virtual void setMaxLength(qint64 value);
    virtual qint64 maxLength() const;
    virtual void setMediaType(int type);
    virtual int mediaType() const;
    virtual void setNoSourceTime(bool on);
    virtual bool noSourceTime() const;
    virtual void setHaveAudioEnable(bool on);
    virtual bool haveAudioEnable() const;
    virtual void setHavePicture(bool on);
    virtual bool havePicture() const;
    virtual void saveOperateState();
    virtual double startPosF(const QTLTimelineInfo *info, bool saved) const;
    virtual double durationPosF(const QTLTimelineInfo *info, bool saved) const;
    virtual int startPos(const QTLTimelineInfo *info, bool saved) const;
    virtual int widthPos(const QTLTimelineInfo *info, bool saved) const;
    virtual void copyReservedValues(const QBaseTrackChunk *source);

    void setChunkName(const std::string &name);
    std::string chunkName() const;
    void setDuration(qint64 value);
    void setStartTime(qint64 value);
    void setTrimLeft(qint64 value);
    qint64 trimLeft() const;
    void setTrimRight(qint64 value);
    qint64 trimRight() const;
    void setTempCheck(int state);
    int tempCheck() const;
    void setDragging(bool on);
    bool isDragging() const;
    void setDragItem(bool on);
    bool isDragItem() const;
    void setFactorPerMille(int value);

    void saveMoveState();
    QTLMediaTimeInfo moveStateInfo() const;
    QTLMediaTimeInfo currentTimeInfo() const;

    qint64 savedStartTime() const;
    qint64 savedDuration() const;
    qint64 savedTrimLeft() const;
    qint64 savedTrimRight() const;

    void setMoveOffset(int offset);
    int moveOffset() const;

    void setLinkedChunk(QBaseTrackChunk *chunk);
    QBaseTrackChunk *linkedChunk() const;
    void setLinkedSourceChunk(QBaseTrackChunk *chunk);
    QBaseTrackChunk *linkedSourceChunk() const;
    bool hasNoLinkedSource() const;

    void setSelectionTrackIndex(int row);
    int selectionTrackIndex() const;

    QImage thumbnail() const;

    // Unique to this item among all made in the process: a view keeping pictures by item tells a new item made at
    // a deleted one's address from it.
    quint64 serial() const;
    // Moves on when data made for this item elsewhere arrives (its waveform, from a worker thread): what a view
    // keeps of the item is drawn anew. Changes through the item's setters are counted by modelwrites.
    quint64 revision() const;
    void touch();
    // The touches of all items so far: a view that keeps a picture of many items compares this instead.
    static quint64 touches();

    // timeToPosF at the given scale; 0 and a warning without one.
    double timeConvertPos(const QTLTimelineInfo *info, qint64 t) const;

    // The track this item lies on, or null (attached items lie on no track).
    QTrackItemChunk *ownerTrack() const;

private:
    struct Private;
    Private *d;
};

namespace timeline {
// Where an item on a track ends.
inline qint64 endOf(const QBaseTrackChunk *item) { return item->startTime() + item->duration(); }
} // namespace timeline
