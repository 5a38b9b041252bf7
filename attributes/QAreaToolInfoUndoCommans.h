// One finished area tool edit: the tool values before and after it.
#pragma once

#include "attributes/QBaseUndoCommands.h"
#include "attributes/QAreaToolController.h"

// Keeps both value sets as full copies, so later edits cannot alter what undo() or redo() brings
// back. Those two choose the direction, and apply() passes the matching set to the controller for
// the given clip.
class QAreaToolInfoUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QAreaToolInfoUndoCommans(QAttributeModuleWgt *module, const QAreaToolValueData &oldValues, const QAreaToolValueData &newValues,
          QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    const QAreaToolValueData &oldValues() const { return m_old; }
    const QAreaToolValueData &newValues() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    QAreaToolValueData m_old;
    QAreaToolValueData m_new;
};
