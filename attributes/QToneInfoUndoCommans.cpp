/*
 * Sends one of the two stored value sets through applyValues, with apply choosing the set by its
 * undo flag.
 */
#include "attributes/QToneInfoUndoCommans.h"

QToneInfoUndoCommans::QToneInfoUndoCommans(QAttributeModuleWgt *module, const QToneValueData &oldValues, const QToneValueData &newValues,
    QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
{
    setText(QStringLiteral("QTone Undo Commans"));
}

void QToneInfoUndoCommans::redo()
{
    // The redo run by the push is skipped, as the edit has already been made by then.
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QToneInfoUndoCommans::undo()
{
    applyValues(true);
}

void QToneInfoUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // A controller of another type casts to null and is left alone.
    if (auto *tone = qobject_cast<QToneController *>(controller)) {
        const QToneValueData &v = undo ? m_old : m_new;
        tone->setToneData(clip, v.brightness, v.saturation, v.contrast, v.hue);
    }
}
