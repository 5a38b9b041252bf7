/*
 * Replays a motion edit by looking everything up again at undo or redo time instead of keeping
 * pointers to the clip or the motion item. The constructor records the panel, the module's index
 * and the item's index, and marks the command valid only when the clip supports motions. Both
 * undo() and redo() end in applyToMotion(), which writes through the module if it shows that item
 * and directly otherwise.
 */
#include "attributes/QMotionInfoUndoCommans.h"

#include "attributes/QAttributeObservers.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"

QMotionInfoUndoCommans::QMotionInfoUndoCommans(QAttrubuteMotion *module, const QMotionValueData &oldValues,
                                               const QMotionValueData &newValues, QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent)
{
    setText(QStringLiteral("Motion Undo Commans"));
    m_panel = module ? module->owner() : nullptr;
    m_moduleIndex = m_panel ? m_panel->indexOfModule(module) : -1;
    QMediaBlockChunk *clip = editBlock();
    // Leaving here keeps m_valid false, which turns later undo and redo calls into no-ops. Past
    // this point module is not null, since m_panel was obtained from it.
    if (!m_panel || !clip || !clip->motionController()->isSupported())
        return;
    // The page lists only the items of its kind: the item is found by its place among all the clip's items.
    m_motionIndex = clip->motionController()->indexOfMotion(module->motionController()->motionChunk());
    m_old = oldValues;
    m_new = newValues;
    m_valid = true;
}

QAttributeModuleWgt *QMotionInfoUndoCommans::module() const
{
    return m_panel ? m_panel->moduleAt(m_moduleIndex) : nullptr;
}

void QMotionInfoUndoCommans::redo()
{
    // QUndoStack::push() calls redo() at once, so passFirstRedo() decides whether this call may
    // write.
    if (!passFirstRedo())
        return;
    applyToMotion(false);
}

void QMotionInfoUndoCommans::undo()
{
    applyToMotion(true);
}

void QMotionInfoUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // Empty because the values belong to a motion item, which applyToMotion() finds itself.
    Q_UNUSED(controller)
    Q_UNUSED(clip)
    Q_UNUSED(undo)
}

void QMotionInfoUndoCommans::applyToMotion(bool undo)
{
    if (!m_valid)
        return;
    QMediaBlockChunk *clip = findMediaChunk(undoContext()->timeline, trackRow(), startTime());
    QTLMotionController *motions = clip ? clip->motionController() : nullptr;
    QMotionBlockChunk *motion = motions && motions->isSupported() ? motions->motionAt(m_motionIndex) : nullptr;
    if (!motion)
        return;
    const QMotionValueData &values = undo ? m_old : m_new;
    // Stays in scope until the function returns, so it spans both write paths and the signal.
    QGMTLRecordingOff off(undoContext()->undoManager);
    auto *shown = qobject_cast<QAttrubuteMotion *>(module());
    QMotionContrioller *c = shown ? shown->motionController() : nullptr;
    // The module now at the stored index may show a different item after a rebuild, so the item
    // itself is compared before writing through it.
    if (c && c->motionChunk() == motion) {
        c->setMotionValues(motion, values);
        return;
    }
    // No module shows the item now: write it directly and let the motion views redraw it.
    QMotionContrioller::writeMotionValues(motion, values);
    QMediaDataChanger *changer = m_panel->dataChanger();
    if (QMotionsChunkObserver *observer = changer ? changer->motionsChunkObserver() : nullptr)
        emit observer->emitRefreshMotionChunk(motion);
}
