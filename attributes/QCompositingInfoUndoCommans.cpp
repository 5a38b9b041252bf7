/*
 * Replays a finished compositing edit. All five values travel together through apply() to the
 * controller, which writes them to the clip and updates the module if needed.
 */
#include "attributes/QCompositingInfoUndoCommans.h"

QCompositingInfoUndoCommans::QCompositingInfoUndoCommans(QAttributeModuleWgt *module, const QCompositingValueData &oldValues, const QCompositingValueData &newValues,
    QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
{
    setText(QStringLiteral("Compositing Undo Commans"));
}

void QCompositingInfoUndoCommans::redo()
{
    // A false result ends the call before anything is written to the clip.
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QCompositingInfoUndoCommans::undo()
{
    applyValues(true);
}

void QCompositingInfoUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    if (auto *compositing = qobject_cast<QImageCommonController *>(controller))
        compositing->setCompositingValues(clip, undo ? m_old : m_new);
}
