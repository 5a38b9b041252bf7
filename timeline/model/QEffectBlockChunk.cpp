/*
 * Places effects and transition halves on the clip that carries them and keeps a list of the
 * checked ones. Start times and pixel positions are relative to the clip: an item sits at the
 * clip's start or against its end, and the shared placement functions work out both cases from the
 * current clip length. Both item classes only choose the end and pass themselves on. Head and tail
 * items also store their length as a percentage of the clip, so it can be reapplied when the clip
 * changes length.
 */
#include "timeline/model/QEffectBlockChunk.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QTransitionBridgeChunk.h"

#include <algorithm>

void QTLCheckedItems::note(QEffectBlockChunk *item, bool checked)
{
    // Items may be made and deleted off the interface thread (project loading).
    QMutexLocker lock(&m_mutex);
    // A slot of 0 or more means the item is already listed, so repeated calls with the same state
    // do nothing.
    if (checked == (item->m_checkSlot >= 0))
        return;
    if (checked) {
        item->m_checkSlot = int(m_items.size());
        modelwrites::note();
        m_items.push_back(item);
        return;
    }
    // The last item takes the leaving one's place.
    QEffectBlockChunk *last = m_items.back();
    modelwrites::note();
    m_items[size_t(item->m_checkSlot)] = last;
    last->m_checkSlot = item->m_checkSlot;
    modelwrites::note();
    m_items.pop_back();
    // Must come last: when the leaving item is itself the last one, the line that moves the slot
    // has just written to it.
    item->m_checkSlot = -1;
}

std::vector<QEffectBlockChunk *> QTLCheckedItems::items() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy made under the lock, so callers can walk it while items are checked or
    // unchecked. The pointers are not owned and hold only as long as the items live.
    return m_items;
}

bool QTLCheckedItems::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.empty();
}

QEffectBlockChunk::QEffectBlockChunk()
{
    setMediaType(TLMediaHeadTail);
}

QEffectBlockChunk::~QEffectBlockChunk() = default;

void QEffectBlockChunk::listCheckState(QTLCheckedItems &items)
{
    // Any state other than 0 counts as checked, a partial one included.
    items.note(this, checkState() != 0);
}

void QEffectBlockChunk::unlistCheckState(QTLCheckedItems &items)
{
    items.note(this, false);
}

namespace QEffectPlacement {

qint64 startTime(const QBaseTrackChunk *item, const QTLMediaChunk *clip, bool atEnd)
{
    if (!clip || !atEnd)
        return 0;
    // The qualified call reads the stored duration past any override. A 1,000,000 us item on a
    // 5,000,000 us clip starts at 4,000,000; one longer than its clip gets a negative start.
    return clip->duration() - item->QBaseTrackChunk::duration();
}

int startPos(const QBaseTrackChunk *item, const QTLMediaChunk *clip, bool atEnd, const QTLTimelineInfo *info,
             bool saved)
{
    if (!clip)
        return 0;
    if (!atEnd)
        return static_cast<int>(item->startPosF(info, saved) + 0.5);
    // An item at the end never starts further right than 2 px before the clip's edge.
    const double c = clip->startPosF(info, false);
    // At the end the saved flag is not used, as the place follows from the current lengths.
    const double e = item->startPosF(info, false);
    const int g = clip->startPos(info, false);
    const int w = static_cast<int>(clip->durationPosF(info, false));
    // Rounds the absolute position, then takes off the clip's left pixel. With the clip at 100.4
    // (pixel 100) and the item 40.3 into it, 141.2 is cut to 141 and the result is 41.
    return std::min(w - 2, static_cast<int>(e + c + 0.5) - g);
}

int widthPos(const QBaseTrackChunk *item, const QTLMediaChunk *clip, const QTLTimelineInfo *info, bool saved)
{
    if (!clip)
        return 0;
    const double c = item->startPosF(info, saved);
    const double e = clip->startPosF(info, false);
    const double g = item->durationPosF(info, saved);
    // The right edge is rounded in absolute pixels and both starts are taken off after that, so
    // the edge agrees with the clip's own rounding. If startPos was held back to 2 px before the
    // edge, the width grows to match.
    const int h = static_cast<int>(g + e + c + 0.5);
    const int width = h - item->startPos(info, saved) - clip->startPos(info, false);
    return width <= 3 ? 4 : width;
}

} // namespace QEffectPlacement

namespace {
QTLCheckedItems &checkedHeadTails()
{
    // Never destroyed: items may outlive static destruction order.
    static auto *items = new QTLCheckedItems;
    return *items;
}
} // namespace

QEffectHeadTailChunk::QEffectHeadTailChunk()
{
    setEffectKind(1);
    setMinLength(1);
}

// Unlisting has to happen here, while the item is still whole; otherwise the list would keep a
// pointer to a deleted item.
QEffectHeadTailChunk::~QEffectHeadTailChunk() { unlistCheckState(checkedHeadTails()); }

void QEffectHeadTailChunk::setCheckState(int state)
{
    QEffectBlockChunk::setCheckState(state);
    // Runs after the base call because it reads the new state back through checkState().
    listCheckState(checkedHeadTails());
}

const QTLCheckedItems &QEffectHeadTailChunk::checkedItems() { return checkedHeadTails(); }

qint64 QEffectHeadTailChunk::startTime() const
{
    return QEffectPlacement::startTime(this, mediaChunk(), !m_head);
}

int QEffectHeadTailChunk::startPos(const QTLTimelineInfo *info, bool saved) const
{
    return QEffectPlacement::startPos(this, mediaChunk(), !m_head, info, saved);
}

int QEffectHeadTailChunk::widthPos(const QTLTimelineInfo *info, bool saved) const
{
    return QEffectPlacement::widthPos(this, mediaChunk(), info, saved);
}

// Copies length and ratio as they are, without fitting them to this item's clip;
// applyDurationRatio does that. The check state is not copied.
void QEffectHeadTailChunk::copyHeadTailFrom(QEffectHeadTailChunk *source)
{
    if (!source)
        return;
    setHead(source->isHead());
    setDuration(source->duration());
    setChunkName(source->chunkName());
    setFactorPerMille(source->factorPerMille());
    setMediaType(source->mediaType());
    setThumbnail(source->thumbnail(), true);
    setVariantData(source->variantData());
    setDurationRatio(source->durationRatio());
    setStartRatio(source->startRatio());
    setEffectParam(source->effectParam());
    copyReservedValues(source);
    cloneDataControllerFrom(source);
}

void QEffectHeadTailChunk::applyDurationRatio()
{
    QTLMediaChunk *clip = mediaChunk();
    if (!clip)
        return;
    double ratio = durationRatio();
    const qint64 clipLength = clip->duration();
    const qint64 minimum = minLength();
    // A ratio of 25 on a 2,000,000 us clip gives 500,000 us.
    qint64 length = static_cast<qint64>(clipLength * ratio / 100.0);
    if (length < minimum) {
        length = minimum;
        // Raises the ratio to match the enforced minimum, so both describe the same length. On a
        // clip shorter than the minimum it goes above 100; on an empty clip the old ratio stays.
        if (clipLength > 0)
            ratio = double(minimum) / double(clipLength) * 100.0;
    }
    setDurationRatio(ratio);
    setDuration(length);
}

void QEffectHeadTailChunk::updateDurationRatio()
{
    QTLMediaChunk *clip = mediaChunk();
    if (!clip || clip->duration() == 0)
        return; // a ratio of a zero-length clip is undefined; keep the old one
    setDurationRatio(double(duration()) / double(clip->duration()) * 100.0);
}

void QEffectHeadTailChunk::resetItem()
{
    setMediaType(0);
    setDuration(0);
}

QTransitionBlockChunk::QTransitionBlockChunk()
{
    setEffectKind(2);
    setMinLength(1000);
}

// A left half lies against the end of its clip and a right half at the start, so the two meet at
// the cut.
qint64 QTransitionBlockChunk::startTime() const
{
    return QEffectPlacement::startTime(this, mediaChunk(), !m_rightSide);
}

int QTransitionBlockChunk::startPos(const QTLTimelineInfo *info, bool saved) const
{
    return QEffectPlacement::startPos(this, mediaChunk(), !m_rightSide, info, saved);
}

int QTransitionBlockChunk::widthPos(const QTLTimelineInfo *info, bool saved) const
{
    return QEffectPlacement::widthPos(this, mediaChunk(), info, saved);
}

qint64 QTransitionBlockChunk::duration() const { return QBaseTrackChunk::duration(); }

void QTransitionBlockChunk::copyTransitionFrom(QTransitionBlockChunk *source)
{
    if (!source)
        return;
    setChunkName(source->chunkName());
    setFactorPerMille(source->factorPerMille());
    setRightSide(source->isRightSide());
    setDuration(source->duration());
    setOffset(source->offset());
    setMediaType(source->mediaType());
    setEffectKind(source->effectKind());
    setEffectParam(source->effectParam());
    setThumbnail(source->thumbnail(), true);
    setVariantData(source->variantData());
    copyReservedValues(source);
}

// Set the side first, since it decides which half of the bridge this item registers as. Passing
// null only drops the pointer: m_bridgeKey keeps the last bridge's key, and the old bridge is not
// told.
void QTransitionBlockChunk::setBridgeChunk(QTransitionBridgeChunk *bridge)
{
    modelwrites::note();
    m_bridge = nullptr;
    m_bridge = bridge;
    if (bridge) {
        modelwrites::note();
        m_bridgeKey = bridge->bridgeKey();
        bridge->setTransitionChunk(this, !isRightSide());
    }
}
