/*
 * Holds a clip's motions as children of a private tree node that is made when the first motion is
 * added. Queries made before then answer as if the list were empty. Removing or clearing only
 * detaches motions and leaves their deletion to the caller; those still attached at destruction
 * are deleted with the controller.
 */
#include "timeline/model/QTLMotionController.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"

QTLMotionController::QTLMotionController(QMediaBlockChunk *clip)
    : m_clip(clip)
{
}

QTLMotionController::~QTLMotionController()
{
    // Motions still attached go with their clip.
    if (!m_node)
        return;
    // Copied before detaching, since the emptied node could no longer name the motions to delete.
    const QVector<QTreeNode *> motions = m_node->children();
    m_node->removeAllChildren();
    qDeleteAll(motions);
    delete m_node;
}

bool QTLMotionController::isSupported() const { return attachedItemsSupported(m_clip, m_supportMode); }

void QTLMotionController::addMotion(QMotionBlockChunk *motion, int index)
{
    if (!motion)
        return;
    // QTLMotionManager::removeMotion() finds the clip again through this link.
    motion->setMediaChunk(m_clip);
    if (!m_node) {
        modelwrites::note();
        m_node = new QTreeNode();
    }
    // With 3 motions, index 1 inserts before the second, while -1, 3 or anything beyond appends.
    if (index < 0 || index >= m_node->childCount())
        m_node->appendChild(motion);
    else
        m_node->insertChild(motion, index);
}

void QTLMotionController::removeMotion(QMotionBlockChunk *motion)
{
    if (m_node && motion)
        m_node->removeChild(motion);
}

QMotionBlockChunk *QTLMotionController::motionAt(int index) const
{
    if (!m_node || index < 0 || index >= m_node->childCount())
        return nullptr;
    return static_cast<QMotionBlockChunk *>(m_node->child(index));
}

int QTLMotionController::indexOfMotion(QMotionBlockChunk *motion) const
{
    return m_node ? m_node->indexOfChild(motion) : -1;
}

int QTLMotionController::motionCount() const { return m_node ? m_node->childCount() : 0; }

void QTLMotionController::clearMotions()
{
    if (m_node)
        m_node->removeAllChildren();
}

bool QTLMotionController::hasVisibleMotions() const
{
    if (!m_node)
        return false;
    for (QTreeNode *node : m_node->children()) {
        if (!static_cast<QMotionBlockChunk *>(node)->isHidden())
            return true;
    }
    return false;
}
