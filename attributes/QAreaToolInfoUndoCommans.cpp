/*
 * Replays a recorded area tool edit by handing the old or new value set to the controller.
 */
#include "attributes/QAreaToolInfoUndoCommans.h"

QAreaToolInfoUndoCommans::QAreaToolInfoUndoCommans(QAttributeModuleWgt *module, const QAreaToolValueData &oldValues, const QAreaToolValueData &newValues,
    QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
{
    setText(QStringLiteral("QAreaTool Undo Commans"));
}

void QAreaToolInfoUndoCommans::redo()
{
    // Qt runs redo() when a command is pushed, at which point the edit is already in the record.
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QAreaToolInfoUndoCommans::undo()
{
    applyValues(true);
}

void QAreaToolInfoUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // A controller of another type is ignored.
    if (auto *tool = qobject_cast<QAreaToolController *>(controller))
        tool->setAreaToolValues(clip, undo ? m_old : m_new);
}
