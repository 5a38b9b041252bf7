/*
 * Replays a finished colour balance edit. The direction flag given to applyValues() decides in
 * apply() whether the old or the new three values reach the controller.
 */
#include "attributes/QColorBalanceInfoUndoCommans.h"

QColorBalanceInfoUndoCommans::QColorBalanceInfoUndoCommans(QAttributeModuleWgt *module, const QColorBalanceValueData &oldValues, const QColorBalanceValueData &newValues,
    QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
{
    setText(QStringLiteral("QColorBalance Undo Commans"));
}

void QColorBalanceInfoUndoCommans::redo()
{
    // QUndoStack calls redo() on push, when the edit is already in place.
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QColorBalanceInfoUndoCommans::undo()
{
    applyValues(true);
}

void QColorBalanceInfoUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    if (auto *balance = qobject_cast<QColorBalanceController *>(controller))
        balance->setColorBalanceValues(clip, undo ? m_old : m_new);
}
