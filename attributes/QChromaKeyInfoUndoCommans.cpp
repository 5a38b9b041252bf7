/*
 * Replays a finished chroma key edit in either direction. Both undo() and redo() go through
 * applyValues(), and apply() then hands the chosen set of key values to the chroma key controller.
 */
#include "attributes/QChromaKeyInfoUndoCommans.h"

QChromaKeyInfoUndoCommans::QChromaKeyInfoUndoCommans(QAttributeModuleWgt *module, const QChromaKeyValueData &oldValues, const QChromaKeyValueData &newValues,
    QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
{
    setText(QStringLiteral("Compositing Undo Commans"));
}

void QChromaKeyInfoUndoCommans::redo()
{
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QChromaKeyInfoUndoCommans::undo()
{
    applyValues(true);
}

void QChromaKeyInfoUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // Any other controller type, or null, casts to null and leaves the clip untouched.
    if (auto *chroma = qobject_cast<QChromaKeyController *>(controller))
        chroma->setChromaKeyValues(clip, undo ? m_old : m_new);
}
