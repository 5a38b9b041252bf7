/*
 * Holds the transform values from before and after an edit and writes one set back through the
 * controller; undo and redo differ only in the flag passed to applyValues.
 */
#include "attributes/QTransformUndoCommans.h"

QTransformUndoCommans::QTransformUndoCommans(QAttributeModuleWgt *module, const QTransformValueData &oldValues,
                                             const QTransformValueData &newValues, QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
{
    setText(QStringLiteral("Transform Undo Commans"));
}

void QTransformUndoCommans::redo()
{
    // QUndoStack calls redo as soon as a command is pushed.
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QTransformUndoCommans::undo()
{
    applyValues(true);
}

void QTransformUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // A controller of another type leaves the clip untouched.
    if (auto *transform = qobject_cast<QTransformController *>(controller))
        transform->setTransformData(clip, undo ? m_old : m_new);
}
