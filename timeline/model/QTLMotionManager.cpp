/*
 * Changes the motions of clips and ties the changes to signals and undo commands. Calls that take
 * a clip go through supportedHolder() and quietly do nothing when the clip can't have motions.
 * Adding or removing a single motion sends a pair of signals and hands a command to the undo
 * helpers, whereas deleteAllMotions() and the CopyWithData mode do neither.
 */
#include "timeline/model/QTLMotionManager.h"

#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"

#include <QtDebug>

namespace {
// Null for a null clip, for one that isn't a QMediaBlockChunk and for one whose motions aren't
// supported at present.
QTLMotionController *supportedHolder(QTLMediaChunk *clip)
{
    auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
    if (!block || !block->motionController()->isSupported())
        return nullptr;
    return block->motionController();
}
} // namespace

QTLMotionManager::QTLMotionManager() = default;
QTLMotionManager::~QTLMotionManager() = default;

QMotionBlockChunk *QTLMotionManager::createMotionChunk() { return new QMotionBlockChunk; }

void QTLMotionManager::addMotion(QMediaBlockChunk *clip, QMotionBlockChunk *motion, int index)
{
    if (!clip || !motion)
        return;
    QTLMotionController *holder = supportedHolder(clip);
    // The motion was not taken over, so it still belongs to the caller.
    if (!holder)
        return;
    holder->addMotion(motion, index);
    emit emitAddMotion(motion);
    emit emitAddMotionFinish(motion);
    recordUndoCommand<GMTLAddMotionCommand>(m_undoManager, m_timeline, motion);
}

void QTLMotionManager::removeMotion(QMotionBlockChunk *motion)
{
    if (!motion)
        return;
    auto *clip = dynamic_cast<QMediaBlockChunk *>(motion->mediaChunk());
    if (!clip)
        return;
    // The command is built first because it needs a motion that still exists. The first signal
    // goes out before the holder detaches the motion, the second after that but before the delete,
    // so listeners can still read it.
    pushUndoCommand<GMTLRemoveMotionCommand>(m_undoManager, m_timeline, motion);
    emit emitRemoveMotion(motion);
    clip->motionController()->removeMotion(motion);
    emit emitRemoveMotionFinish(motion);
    const void *address = motion;
    delete motion;
    qDebug() << "delete motion---->" << address;
}

void QTLMotionManager::removeAllMotions(QTLMediaChunk *clip)
{
    QTLMotionController *holder = supportedHolder(clip);
    if (!holder || !holder->motionNode())
        return;
    // Backwards, because each removal shifts the later indexes: three motions go as 2, 1, 0.
    for (int i = holder->motionCount() - 1; i >= 0; --i)
        removeMotion(holder->motionAt(i));
    holder->clearMotions();
}

void QTLMotionManager::deleteAllMotions(QTLMediaChunk *clip)
{
    QTLMotionController *holder = supportedHolder(clip);
    if (!holder || !holder->motionNode())
        return;
    const QVector<QTreeNode *> motions = holder->motionNode()->children();
    holder->clearMotions();
    qDeleteAll(motions);
}

void QTLMotionManager::recordExistingMotions(QTLMediaChunk *clip)
{
    QTLMotionController *holder = supportedHolder(clip);
    if (!holder)
        return;
    for (int i = holder->motionCount() - 1; i >= 0; --i)
        recordUndoCommand<GMTLAddMotionCommand>(m_undoManager, m_timeline, holder->motionAt(i));
}

void QTLMotionManager::copyMotionsOf(QMediaBlockChunk *target, QTLMediaChunk *source, CopyMode mode)
{
    QTLMotionController *targetHolder = supportedHolder(target);
    QTLMotionController *sourceHolder = supportedHolder(source);
    // If both were the same clip, clearing the target below would empty the source before it is
    // read.
    if (!targetHolder || !sourceHolder || targetHolder == sourceHolder)
        return;
    targetHolder->clearMotions();
    if (!sourceHolder->motionNode())
        return;
    const QVector<QTreeNode *> motions = sourceHolder->motionNode()->children();
    for (QTreeNode *node : motions) {
        auto *sourceMotion = static_cast<QMotionBlockChunk *>(node);
        QMotionBlockChunk *copy = createMotionChunk();
        copy->copyMotionFrom(sourceMotion);
        if (mode != CopyPlain) {
            QVariant data = sourceMotion->variantData();
            // Listeners can alter the data through the reference before the copy receives it.
            emit emitMotionCopyData(sourceMotion, data);
            copy->setVariantData(data);
        }
        // CopyWithData attaches directly; the other two modes go through addMotion() and so send
        // signals and record undo.
        if (mode == CopyWithData)
            targetHolder->appendMotion(copy);
        else
            addMotion(target, copy, -1);
    }
}

void QTLMotionManager::copyMotionsWithData(QMediaBlockChunk *target, QTLMediaChunk *source)
{
    copyMotionsOf(target, source, CopyWithData);
}

void QTLMotionManager::copyMotions(QMediaBlockChunk *target, QTLMediaChunk *source)
{
    copyMotionsOf(target, source, CopyPlain);
}

void QTLMotionManager::copyMotionsFromClip(QMediaBlockChunk *target, QTLMediaChunk *source)
{
    copyMotionsOf(target, source, CopyFromClip);
}
