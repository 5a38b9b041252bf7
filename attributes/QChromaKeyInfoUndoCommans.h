// One finished chroma key edit: the key values before and after it.
#pragma once

#include "attributes/QBaseUndoCommands.h"
#include "attributes/QChromaKeyController.h"

// Keeps both ends of the edit, so it can be replayed any number of times without asking the
// controller what the values were.
class QChromaKeyInfoUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QChromaKeyInfoUndoCommans(QAttributeModuleWgt *module, const QChromaKeyValueData &oldValues, const QChromaKeyValueData &newValues,
          QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    const QChromaKeyValueData &oldValues() const { return m_old; }
    const QChromaKeyValueData &newValues() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    // Held by value, as the references given to the constructor may not outlive it.
    QChromaKeyValueData m_old;
    QChromaKeyValueData m_new;
};
