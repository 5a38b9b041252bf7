// One finished transform edit: the transform values before and after it.
#pragma once

#include "attributes/QBaseUndoCommands.h"
#include "attributes/QTransformController.h"

// The base class is handed the module; this class adds the two records and the step that writes
// one of them.
class QTransformUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QTransformUndoCommans(QAttributeModuleWgt *module, const QTransformValueData &oldValues,
                          const QTransformValueData &newValues, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    const QTransformValueData &oldValues() const { return m_old; }
    const QTransformValueData &newValues() const { return m_new; }

protected:
    // Writes m_old when undo is true, m_new otherwise.
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    // Copies, so the command does not depend on the caller's records staying alive.
    QTransformValueData m_old;
    QTransformValueData m_new;
};
