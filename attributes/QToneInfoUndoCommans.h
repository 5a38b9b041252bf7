// One finished tone edit: the four tone values before and after it.
#pragma once

#include "attributes/QBaseUndoCommands.h"
#include "attributes/QToneController.h"

// Keeps its own copies of both value sets, so later edits in the controller cannot change what
// undo restores. Undo applies the old set and redo the new one, apart from the first redo, which
// applies nothing.
class QToneInfoUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QToneInfoUndoCommans(QAttributeModuleWgt *module, const QToneValueData &oldValues, const QToneValueData &newValues,
          QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    const QToneValueData &oldValues() const { return m_old; }
    const QToneValueData &newValues() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    QToneValueData m_old;
    QToneValueData m_new;
};
