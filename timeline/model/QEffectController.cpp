/*
 * Keeps at most one opening and one closing item for a clip, each held twice: by a pointer for its
 * side and as a child of one item node. The pointers answer which item is on which side, while the
 * node decides what is deleted with the controller, so creating, replacing and removing update
 * both. The node is made when the first item arrives. Copying from another clip ends in the same
 * replace step as setting an item by hand.
 */
#include "timeline/model/QEffectController.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLHeadTailManager.h"

QEffectController::QEffectController(QMediaBlockChunk *clip)
    : m_clip(clip)
{
}

QEffectController::~QEffectController()
{
    if (!m_itemNode)
        return;
    const QVector<QTreeNode *> items = m_itemNode->children();
    // The child list was copied above because detaching empties the node. Items removed or
    // replaced earlier are no longer children, so whoever detached them has to delete them.
    m_itemNode->removeAllChildren();
    qDeleteAll(items);
    delete m_itemNode;
}

bool QEffectController::isHeadTailValid() const
{
    // Clears the audio bit and asks whether another type bit is left: audio alone gives 0 and
    // fails, audio plus another bit passes.
    return m_clip && (m_clip->mediaType() & ~TLMediaAudio) != 0;
}

QEffectHeadTailChunk *QEffectController::headTailChunk(bool head) const
{
    return head ? m_head : m_tail;
}

QEffectHeadTailChunk *QEffectController::createChunk(bool head, qint64 duration)
{
    if (!isHeadTailValid())
        return nullptr;
    // A reference to the member itself, so the assignment below fills m_head or m_tail.
    QEffectHeadTailChunk *&slot = head ? m_head : m_tail;
    if (!slot) {
        slot = new QEffectHeadTailChunk;
        slot->setHead(head);
        slot->setMediaChunk(m_clip);
        if (!m_itemNode) {
            modelwrites::note();
            m_itemNode = new QTreeNode();
        }
        m_itemNode->appendChild(slot);
    }
    slot->setDuration(duration);
    return slot;
}

QEffectHeadTailChunk *QEffectController::createHeadChunk(qint64 duration) { return createChunk(true, duration); }
QEffectHeadTailChunk *QEffectController::createTailChunk(qint64 duration) { return createChunk(false, duration); }

void QEffectController::setHeadTailChunk(QEffectHeadTailChunk *item)
{
    if (!item || !isHeadTailValid())
        return;
    QEffectHeadTailChunk *&slot = item->isHead() ? m_head : m_tail;
    if (!m_itemNode) {
        modelwrites::note();
        m_itemNode = new QTreeNode();
    }
    if (slot && slot != item)
        m_itemNode->removeChild(slot);
    slot = item;
    item->setMediaChunk(m_clip);
    // An item that is already in place must not be attached a second time.
    if (m_itemNode->indexOfChild(item) < 0)
        m_itemNode->appendChild(item);
}

void QEffectController::removeHeadTailChunk(QEffectHeadTailChunk *item)
{
    if (!item)
        return;
    // Whatever is not the head item is tried against the tail slot; the comparison below then
    // turns away an item this clip does not hold.
    QEffectHeadTailChunk *&slot = item == m_head ? m_head : m_tail;
    if (slot != item)
        return;
    if (m_itemNode)
        m_itemNode->removeChild(item);
    slot = nullptr;
}

void QEffectController::collectHeadTailChunks(std::vector<QEffectHeadTailChunk *> &out) const
{
    if (m_head)
        out.push_back(m_head);
    if (m_tail)
        out.push_back(m_tail);
}

bool QEffectController::isEmpty() const
{
    return !m_itemNode || m_itemNode->childCount() == 0;
}

bool QEffectController::applyDurationRatios()
{
    if (!m_clip)
        return false;
    if (m_head)
        m_head->applyDurationRatio();
    if (m_tail)
        m_tail->applyDurationRatio();
    return true;
}

bool QEffectController::updateDurationRatios()
{
    if (m_head)
        m_head->updateDurationRatio();
    if (m_tail)
        m_tail->updateDurationRatio();
    return true;
}

void QEffectController::setDragHeadTailChunk(QEffectHeadTailChunk *item, bool head)
{
    (head ? m_dragHead : m_dragTail) = item;
}

QEffectHeadTailChunk *QEffectController::dragHeadTailChunk(bool head) const
{
    return head ? m_dragHead : m_dragTail;
}

void QEffectController::copyFrom(QEffectController *source)
{
    if (!source || source == this)
        return;
    for (QEffectHeadTailChunk *sourceItem : {source->m_head, source->m_tail}) {
        if (!sourceItem)
            continue;
        // An item already on that side is overwritten in place, so pointers to it stay valid.
        QEffectHeadTailChunk *item = headTailChunk(sourceItem->isHead());
        if (!item)
            item = new QEffectHeadTailChunk;
        QVariant data = sourceItem->variantData();
        if (QTLHeadTailManager *manager = QTLHeadTailManager::instance())
            emit manager->emitHeadTailCopyData(sourceItem, data);
        item->copyHeadTailFrom(sourceItem);
        item->setVariantData(data);
        setHeadTailChunk(item);
        if (item != headTailChunk(item->isHead()))
            delete item; // a clip that takes no items would leak the new one
    }
}
