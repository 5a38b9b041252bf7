/*
 * Records a keyframe edit by the keyframe's start time rather than by pointer, so it still works
 * after the item has been replaced by another at the same time. The constructor captures the time
 * from the active keyframe, and apply() looks the item up again on every undo or redo.
 */
#include "attributes/QKeyframingUndoCommans.h"

#include "attributes/QKeyframingController.h"
#include "engine/QKeyframingMotions.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"

QKeyframingUndoCommans::QKeyframingUndoCommans(QAttributeModuleWgt *module, const QTransformValueData &oldValues,
                                               const QTransformValueData &newValues, QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent)
{
    QKeyframeChunk *item = activeKeyframeItem(editBlock());
    if (!item)
        return;
    m_time = item->startTime();
    m_old = oldValues;
    m_new = newValues;
    setText(QStringLiteral("Keyframing Undo Commans"));
}

void QKeyframingUndoCommans::redo()
{
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QKeyframingUndoCommans::undo()
{
    applyValues(true);
}

void QKeyframingUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    auto *keyframing = qobject_cast<QKeyframingController *>(controller);
    // Time 0 is a valid keyframe, hence >= 0.
    QKeyframeChunk *item = m_time >= 0 ? keyframeItemAt(clip, m_time) : nullptr;
    if (keyframing && item)
        keyframing->setKeyframeData(item, undo ? m_old : m_new);
}
