/*
 * Keeps an item's times, trims, type flags and snapshots in a private block and turns times into
 * pixels at a given scale. Changing the duration or start also tells the owning track, which is
 * found through the parent node. Two snapshots exist side by side: one is read through the saved
 * getters and the saved flag of the pixel methods, the other through moveStateInfo. Setters that
 * write the private block call modelwrites::note first; a new one must do the same or its change
 * goes uncounted.
 */
#include "timeline/model/QBaseTrackChunk.h"
#include "widgets/QWriteCount.h"

#include <atomic>

#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

// Matches whole values, not single bits: 3 (video and audio together) gives "Unknown", and so do
// TLMediaOther and TLMediaCombined.
const char *mediaTypeName(int mediaType)
{
    switch (mediaType) {
    case TLMediaVideo: return "Video";
    case TLMediaAudio: return "Audio";
    case TLMediaText: return "Text";
    case TLMediaPhoto: return "Photo";
    case TLMediaTemplate: return "Template";
    case TLMediaHeadTail: return "HeadTail";
    case TLMediaTransition: return "Transition";
    default: return "Unknown";
    }
}

bool attachedItemsSupported(const QBaseTrackChunk *clip, int supportMode)
{
    if (!clip)
        return false;
    if (supportMode == 2)
        return true;
    // The mask 0x86 is other (128), text (4) and audio (2). Audio alone leaves 0 and is refused;
    // video with audio, 3, leaves 1 and passes.
    if (supportMode == 1)
        return (clip->mediaType() & ~0x86) != 0;
    return false;
}

struct QBaseTrackChunk::Private
{
    bool isDragItem = false;
    int mediaType = TLMediaVideo;
    qint64 duration = 0;
    qint64 startTime = 0;
    // In thousandths, so 1000 is a factor of 1.0.
    int factorPerMille = 1000;
    qint64 savedDuration = 0;
    qint64 savedStartTime = 0;
    qint64 trimLeft = 0;
    qint64 trimRight = 0;
    qint64 savedTrimLeft = 0;
    qint64 savedTrimRight = 0;
    qint64 trimRightAppend = 0;
    qint64 savedTrimRightAppend = 0;
    qint64 moveOffset = 0;
    QTLMediaTimeInfo moveState;
    int selectionTrackIndex = 0;
    bool noSourceTime = true;
    QImage thumbnail;
    bool haveAudioEnable = false;
    bool havePicture = false;
    int reserved = 0;
    int reservedValues[4] = {0, 0, 0, 0};
    // Neither link is owned: the destructor deletes only this block, so a linked item must be
    // unlinked before it goes away.
    QBaseTrackChunk *linkedChunk = nullptr;
    QBaseTrackChunk *linkedSourceChunk = nullptr;
    quint64 serial = 0;
    // Atomic because touch may run on a worker thread while a view reads the count.
    std::atomic<quint64> revision{0};
};

namespace {
std::atomic<quint64> g_serials{0};
} // namespace

QBaseTrackChunk::QBaseTrackChunk()
    : QTreeNode(QByteArray(), 1, nullptr, false), d(new Private)
{
    // fetch_add returns the count before the addition, so the first item gets serial 1 and 0 stays
    // unused.
    d->serial = g_serials.fetch_add(1, std::memory_order_relaxed) + 1;
    // ownerTrack relies on this mark to tell a parent that is an item from one that is a track.
    setIsFile(true);
    setInt64(QByteArrayLiteral(TRACK_B_MIN_LEN_KEY), 1000);
}

QBaseTrackChunk::~QBaseTrackChunk()
{
    delete d;
}

void QBaseTrackChunk::setThumbnail(const QImage &image, bool scale)
{
    // A null image is stored as it is, which clears the old thumbnail.
    if (image.isNull() || !scale) {
        modelwrites::note();
        d->thumbnail = image;
    } else {
        modelwrites::note();
        // Fits the picture into 100 x 100 with its proportions kept: 1920 x 1080 becomes 100 x 56.
        // Smaller pictures are enlarged.
        d->thumbnail = image.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
}

qint64 QBaseTrackChunk::startTime() const { return d->startTime; }
qint64 QBaseTrackChunk::duration() const { return d->duration; }
qint64 QBaseTrackChunk::trimRightAppend() const { return d->trimRightAppend; }
void QBaseTrackChunk::setTrimRightAppend(qint64 value) { modelwrites::note(); d->trimRightAppend = value; }
int QBaseTrackChunk::factorPerMille() const { return d->factorPerMille; }
double QBaseTrackChunk::factor() const { return d->factorPerMille / 1000.0; }
qint64 QBaseTrackChunk::blockDuration() const { return d->duration; }
void QBaseTrackChunk::setMinLength(qint64 value) { setInt64(QByteArrayLiteral(TRACK_B_MIN_LEN_KEY), value); }
qint64 QBaseTrackChunk::minLength() const { return getInt64(QByteArrayLiteral(TRACK_B_MIN_LEN_KEY)); }
void QBaseTrackChunk::setMaxLength(qint64 value) { setInt64(QByteArrayLiteral(TRACK_B_MAX_LEN_KEY), value); }
qint64 QBaseTrackChunk::maxLength() const { return getInt64(QByteArrayLiteral(TRACK_B_MAX_LEN_KEY)); }

// Also resets the three flags derived from the type, so a flag that should differ must be set
// after this call. Text (4), for instance, has no source time, no audio and no picture; video (1)
// has all three.
void QBaseTrackChunk::setMediaType(int type)
{
    modelwrites::note();
    d->mediaType = type;
    setNoSourceTime(!(type & (TLMediaVideo | TLMediaAudio)));
    setHaveAudioEnable(type & (TLMediaVideo | TLMediaAudio));
    setHavePicture(type & (TLMediaVideo | TLMediaTemplate));
}

int QBaseTrackChunk::mediaType() const { return d->mediaType; }
void QBaseTrackChunk::setNoSourceTime(bool on) { modelwrites::note(); d->noSourceTime = on; }
bool QBaseTrackChunk::noSourceTime() const { return d->noSourceTime; }
void QBaseTrackChunk::setHaveAudioEnable(bool on) { modelwrites::note(); d->haveAudioEnable = on; }
bool QBaseTrackChunk::haveAudioEnable() const { return d->haveAudioEnable; }
void QBaseTrackChunk::setHavePicture(bool on) { modelwrites::note(); d->havePicture = on; }
bool QBaseTrackChunk::havePicture() const { return d->havePicture; }

// Overwrites the previous snapshot. The current values stay as they are, and the snapshot from
// saveMoveState is not touched.
void QBaseTrackChunk::saveOperateState()
{
    modelwrites::note();
    d->savedDuration = d->duration;
    d->savedStartTime = d->startTime;
    d->savedTrimLeft = d->trimLeft;
    d->savedTrimRight = d->trimRight;
    d->savedTrimRightAppend = d->trimRightAppend;
}

double QBaseTrackChunk::startPosF(const QTLTimelineInfo *info, bool saved) const
{
    // The current start goes through the virtual startTime, so attached items that compute their
    // start are placed by it; the saved start is the stored field.
    return timeConvertPos(info, saved ? d->savedStartTime : startTime());
}

double QBaseTrackChunk::durationPosF(const QTLTimelineInfo *info, bool saved) const
{
    return timeConvertPos(info, saved ? d->savedDuration : duration());
}

namespace {

// Pixels as int: a time far out (a stored 2^62 us) gives more pixels than an int holds, and NaN none at
// all. Half the int range each way, so that an end minus a start still fits.
int toPixel(double x)
{
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    if (!std::isfinite(x))
        return x > 0 ? int(kLimit) : x < 0 ? -int(kLimit) : 0;
    return static_cast<int>(std::clamp(x, -kLimit, kLimit));
}

} // namespace

int QBaseTrackChunk::startPos(const QTLTimelineInfo *info, bool saved) const
{
    // toPixel cuts off the fraction, so adding 0.5 first rounds: 10.4 gives 10 and 10.6 gives 11.
    return toPixel(startPosF(info, saved) + 0.5);
}

int QBaseTrackChunk::widthPos(const QTLTimelineInfo *info, bool saved) const
{
    // Rounds the end rather than the width, so an item that starts where this one ends meets it
    // without a gap or overlap. Start 10.4 and length 5.3 end at 15.7, pixel 16, and the width is
    // 16 - 10 = 6, though 5.3 alone would round to 5. Very short items still get 3 pixels.
    const int end = toPixel(startPosF(info, saved) + durationPosF(info, saved) + 0.5);
    const int width = end - startPos(info, saved);
    return width < 3 ? 3 : width;
}

void QBaseTrackChunk::copyReservedValues(const QBaseTrackChunk *source)
{
    if (!source)
        return;
    modelwrites::note();
    d->reserved = source->d->reserved;
    for (int i = 0; i < 4; ++i) {
        modelwrites::note();
        d->reservedValues[i] = source->d->reservedValues[i];
    }
}

void QBaseTrackChunk::setChunkName(const std::string &name) { setName(QByteArray::fromStdString(name)); }
std::string QBaseTrackChunk::chunkName() const { return name().toStdString(); }
// Stores the value without checking it against minLength or maxLength; callers keep to those
// limits. An unchanged value returns early, so the track is not told for nothing.
void QBaseTrackChunk::setDuration(qint64 value)
{
    if (value == d->duration)
        return;
    modelwrites::note();
    d->duration = value;
    if (QTrackItemChunk *track = ownerTrack())
        track->itemTimesChanged();
}

void QBaseTrackChunk::setStartTime(qint64 value)
{
    const qint64 old = d->startTime;
    modelwrites::note();
    d->startTime = value;
    // The sort value must be in step before the track hears of the change, since sorted inserts
    // order by it.
    setSortValue(static_cast<double>(value));
    if (old != value) {
        // The old start goes along because the item itself already holds the new one.
        if (QTrackItemChunk *track = ownerTrack())
            track->startTimeChanged(this, old);
    }
}

void QBaseTrackChunk::setTrimLeft(qint64 value) { modelwrites::note(); d->trimLeft = value; }
qint64 QBaseTrackChunk::trimLeft() const { return d->trimLeft; }
void QBaseTrackChunk::setTrimRight(qint64 value) { modelwrites::note(); d->trimRight = value; }
qint64 QBaseTrackChunk::trimRight() const { return d->trimRight; }
void QBaseTrackChunk::setTempCheck(int state) { setInt(QByteArrayLiteral(TRACK_TEMP_CHECK_KEY), state); }
int QBaseTrackChunk::tempCheck() const { return getInt(QByteArrayLiteral(TRACK_TEMP_CHECK_KEY)); }
void QBaseTrackChunk::setDragging(bool on) { setBool(QByteArrayLiteral(TRACK_B_DRAGING_KEY), on); }
bool QBaseTrackChunk::isDragging() const { return getBool(QByteArrayLiteral(TRACK_B_DRAGING_KEY)); }
void QBaseTrackChunk::setDragItem(bool on) { modelwrites::note(); d->isDragItem = on; }
bool QBaseTrackChunk::isDragItem() const { return d->isDragItem; }
// Zero is stored as 1, so factor() gives 0.001 and a division by a factor set here cannot hit
// zero.
void QBaseTrackChunk::setFactorPerMille(int value) { modelwrites::note(); d->factorPerMille = value == 0 ? 1 : value; }

void QBaseTrackChunk::saveMoveState() { modelwrites::note(); d->moveState = currentTimeInfo(); }
QTLMediaTimeInfo QBaseTrackChunk::moveStateInfo() const { return d->moveState; }

// Reads the stored fields, not the virtual getters. For an item that computes its start from its
// clip, info.start is therefore the stored start and can differ from startTime().
QTLMediaTimeInfo QBaseTrackChunk::currentTimeInfo() const
{
    QTLMediaTimeInfo info;
    info.start = d->startTime;
    info.duration = d->duration;
    info.trimLeft = d->trimLeft;
    info.trimRight = d->trimRight;
    info.trimRightAppend = d->trimRightAppend;
    return info;
}

qint64 QBaseTrackChunk::savedStartTime() const { return d->savedStartTime; }
qint64 QBaseTrackChunk::savedDuration() const { return d->savedDuration; }
qint64 QBaseTrackChunk::savedTrimLeft() const { return d->savedTrimLeft; }
qint64 QBaseTrackChunk::savedTrimRight() const { return d->savedTrimRight; }
void QBaseTrackChunk::setMoveOffset(int offset) { modelwrites::note(); d->moveOffset = offset; }
// The field is 64 bits wide but is set from an int, so the cast loses nothing.
int QBaseTrackChunk::moveOffset() const { return static_cast<int>(d->moveOffset); }
void QBaseTrackChunk::setLinkedChunk(QBaseTrackChunk *chunk) { modelwrites::note(); d->linkedChunk = chunk; }
QBaseTrackChunk *QBaseTrackChunk::linkedChunk() const { return d->linkedChunk; }
void QBaseTrackChunk::setLinkedSourceChunk(QBaseTrackChunk *chunk) { modelwrites::note(); d->linkedSourceChunk = chunk; }
QBaseTrackChunk *QBaseTrackChunk::linkedSourceChunk() const { return d->linkedSourceChunk; }
bool QBaseTrackChunk::hasNoLinkedSource() const { return d->linkedSourceChunk == nullptr; }
void QBaseTrackChunk::setSelectionTrackIndex(int row) { modelwrites::note(); d->selectionTrackIndex = row; }
int QBaseTrackChunk::selectionTrackIndex() const { return d->selectionTrackIndex; }
QImage QBaseTrackChunk::thumbnail() const { return d->thumbnail; }

double QBaseTrackChunk::timeConvertPos(const QTLTimelineInfo *info, qint64 t) const
{
    if (!info) {
        qWarning("Warning:timeConvertPos TimelineInfo() is empty %d", mediaType());
        return 0;
    }
    return info->timeToPosF(t);
}

QTrackItemChunk *QBaseTrackChunk::ownerTrack() const
{
    // An attached item has another item as its parent, which is marked as a file, and so it gets
    // null here. Its time changes then notify no track.
    QTreeNode *p = parent();
    if (!p || p->isFile())
        return nullptr;
    return dynamic_cast<QTrackItemChunk *>(p);
}

quint64 QBaseTrackChunk::serial() const { return d->serial; }
quint64 QBaseTrackChunk::revision() const { return d->revision.load(std::memory_order_acquire); }
namespace {
std::atomic<quint64> g_touches{0};
}

void QBaseTrackChunk::touch()
{
    // The item's own count moves before the global one, so a reader that sees the new touches()
    // value also finds the new revision().
    d->revision.fetch_add(1, std::memory_order_acq_rel);
    g_touches.fetch_add(1, std::memory_order_acq_rel);
}

quint64 QBaseTrackChunk::touches() { return g_touches.load(std::memory_order_acquire); }
