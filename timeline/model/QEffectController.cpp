#include "timeline/model/QEffectController.h"

#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QMediaBlockChunk.h"

QEffectController::QEffectController(QMediaBlockChunk *clip)
    : m_clip(clip)
{
}

QEffectController::~QEffectController()
{
    if (!m_itemNode)
        return;
    const QVector<QTreeNode *> items = m_itemNode->children();
    m_itemNode->removeAllChildren();
    qDeleteAll(items);
    delete m_itemNode;
}

bool QEffectController::isHeadTailValid() const
{
    return m_clip && (m_clip->mediaType() & ~TLMediaAudio) != 0;
}

QEffectHeadTailChunk *QEffectController::headTailChunk(bool head) const
{
    return head ? m_head : m_tail;
}

void QEffectController::setHeadTailChunk(QEffectHeadTailChunk *item)
{
    if (!item || !isHeadTailValid())
        return;
    QEffectHeadTailChunk *&slot = item->isHead() ? m_head : m_tail;
    if (!m_itemNode)
        m_itemNode = new QTreeNode();
    if (slot && slot != item)
        m_itemNode->removeChild(slot);
    slot = item;
    item->setMediaChunk(m_clip);
    if (m_itemNode->indexOfChild(item) < 0)
        m_itemNode->appendChild(item);
}

void QEffectController::removeHeadTailChunk(QEffectHeadTailChunk *item)
{
    if (!item)
        return;
    QEffectHeadTailChunk *&slot = item == m_head ? m_head : m_tail;
    if (slot != item)
        return;
    if (m_itemNode)
        m_itemNode->removeChild(item);
    slot = nullptr;
}

bool QEffectController::isEmpty() const
{
    return !m_itemNode || m_itemNode->childCount() == 0;
}
