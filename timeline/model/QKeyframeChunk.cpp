/*
 * Holds keyframes, their value records and the controller that keeps the keyframes of one item.
 * Keyframe times are stored in source time and turned into timeline time by adding the clip's
 * start and subtracting its left trim; sorting works on stored times, the drag range on timeline
 * times. The controller makes its node with the first keyframe and owns what hangs there. Copying
 * sets the support mode, clears the target and appends fresh copies.
 */
#include "timeline/model/QKeyframeChunk.h"
#include "widgets/QWriteCount.h"

namespace {
QTLCheckedItems &checkedKeyframes()
{
    // Never destroyed: items may outlive static destruction order.
    static auto *items = new QTLCheckedItems;
    return *items;
}
} // namespace

QKeyframeChunk::QKeyframeChunk()
{
    setEffectKind(8);
}

QKeyframeChunk::~QKeyframeChunk() { unlistCheckState(checkedKeyframes()); }

void QKeyframeChunk::setCheckState(int state)
{
    QEffectBlockChunk::setCheckState(state);
    // Runs after the base call because the list entry is derived from the check state just set.
    listCheckState(checkedKeyframes());
}

const QTLCheckedItems &QKeyframeChunk::checkedItems() { return checkedKeyframes(); }

void QKeyframeChunk::copyKeyframeFrom(QKeyframeChunk *source)
{
    if (!source)
        return;
    setStartTime(source->startTime());
    setEffectParam(source->effectParam());
    cloneDataControllerFrom(source);
}

bool QKeyframeChunk::hasSameValues(QKeyframeChunk *other) const
{
    // Values are compared only when both keyframes have a data controller; in other cases, a null
    // keyframe included, the answer is true.
    if (other && mediaDataController() && other->mediaDataController())
        return mediaDataController()->isEqual(other->mediaDataController());
    return true;
}

qint64 QKeyframeChunk::timelineTime() const
{
    const QTLMediaChunk *clip = mediaChunk();
    // With a stored time of 5000, a clip start of 20000 and a left trim of 2000, the keyframe lies
    // at 23000.
    return clip ? startTime() + clip->startTime() - clip->trimLeft() : startTime();
}

QBaseKeyframeInfo::QBaseKeyframeInfo(void *values)
    : QBaseMediaDataController(values), m_values(values)
{
}

QBaseKeyframeInfo::~QBaseKeyframeInfo() = default;
void *QBaseKeyframeInfo::data() const { return m_values; }
QBaseMediaDataController *QBaseKeyframeInfo::clone() const { return nullptr; }
bool QBaseKeyframeInfo::isEqual(const QBaseMediaDataController *) const { return false; }

QTLKeyframeController::QTLKeyframeController(QTLMediaChunk *owner)
    : m_owner(owner)
{
}

QTLKeyframeController::~QTLKeyframeController()
{
    clearKeyframes();
    delete m_node;
}

bool QTLKeyframeController::isSupported() const { return attachedItemsSupported(m_owner, m_supportMode); }

void QTLKeyframeController::addKeyframe(QKeyframeChunk *keyframe, int index)
{
    if (!keyframe)
        return;
    keyframe->setMediaChunk(m_owner);
    if (!m_node) {
        modelwrites::note();
        m_node = new QTreeNode();
    }
    // An index outside the current children, such as -1 or the child count itself, appends.
    if (index < 0 || index >= m_node->childCount())
        m_node->appendChild(keyframe);
    else
        m_node->insertChild(keyframe, index);
}

void QTLKeyframeController::removeKeyframe(QKeyframeChunk *keyframe)
{
    if (m_node && keyframe)
        m_node->removeChild(keyframe);
    // The caller may delete the removed keyframe, so the current pointer must not keep it.
    if (m_current == keyframe) {
        modelwrites::note();
        m_current = nullptr;
    }
}

int QTLKeyframeController::keyframeCount() const { return m_node ? m_node->childCount() : 0; }

QKeyframeChunk *QTLKeyframeController::keyframeAt(int index) const
{
    if (!m_node || index < 0 || index >= m_node->childCount())
        return nullptr;
    // The cast relies on the node holding nothing but keyframes, which code adding children
    // through keyframeNode() must respect.
    return static_cast<QKeyframeChunk *>(m_node->child(index));
}

void QTLKeyframeController::sortedKeyframes(std::vector<QKeyframeChunk *> &out, bool ascending) const
{
    out.clear();
    if (!m_node)
        return;
    for (QTreeNode *node : m_node->children()) {
        auto *keyframe = static_cast<QKeyframeChunk *>(node);
        const qint64 t = keyframe->startTime();
        auto it = out.begin();
        // Insert after every element that does not sort after it: equal times keep node order.
        while (it != out.end() && (ascending ? (*it)->startTime() <= t : (*it)->startTime() >= t))
            ++it;
        out.insert(it, keyframe);
    }
}

bool QTLKeyframeController::keyframeRange(QKeyframeChunk *keyframe, qint64 &low, qint64 &high) const
{
    // On failure low and high are left untouched, so callers must check the result before using
    // them.
    if (!m_owner || !m_node || !keyframe || m_node->indexOfChild(keyframe) < 0)
        return false;
    std::vector<QKeyframeChunk *> sorted;
    sortedKeyframes(sorted, true);
    const qint64 s = m_owner->startTime();
    const qint64 d = m_owner->duration();
    const qint64 t = m_owner->trimLeft();
    low = s;
    high = s + d;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] != keyframe)
            continue;
        // Example with clip start 20000, duration 10000, trim 2000 and keyframes at 4000, 6000 and
        // 9000: for the middle one low is 4000 + 18000 + 1000 = 23000 and high is 9000 + 18000 -
        // 1000 = 26000. A neighbour hidden by the trim cannot push the limit outside the clip,
        // because max and min hold it to 20000 and 30000.
        if (i > 0)
            low = std::max(s, sorted[i - 1]->startTime() + s - t + 1000);
        if (i + 1 < sorted.size())
            high = std::min(s + d, sorted[i + 1]->startTime() + s - t - 1000);
        break;
    }
    return true;
}

void QTLKeyframeController::addKeyframeCopies(const std::vector<QKeyframeChunk *> &keyframes)
{
    for (QKeyframeChunk *source : keyframes) {
        auto *copy = new QKeyframeChunk;
        copy->copyKeyframeFrom(source);
        appendKeyframe(copy);
    }
}

void QTLKeyframeController::clearKeyframes()
{
    modelwrites::note();
    m_current = nullptr;
    if (!m_node)
        return;
    const QVector<QTreeNode *> keyframes = m_node->children();
    // Detached before deletion, so the node keeps no pointers to deleted keyframes and can be
    // filled again.
    m_node->removeAllChildren();
    qDeleteAll(keyframes);
}

void QTLKeyframeController::copyFrom(QTLKeyframeController *source)
{
    if (!source || source == this)
        return;
    // The mode comes first because isSupported reads it. If this owner then takes no keyframes,
    // its existing ones stay; otherwise they are cleared even when the source has none.
    setSupportMode(source->supportMode());
    if (!isSupported())
        return;
    clearKeyframes();
    if (!source->m_node)
        return;
    std::vector<QKeyframeChunk *> keyframes;
    for (QTreeNode *node : source->m_node->children())
        keyframes.push_back(static_cast<QKeyframeChunk *>(node));
    addKeyframeCopies(keyframes);
}
