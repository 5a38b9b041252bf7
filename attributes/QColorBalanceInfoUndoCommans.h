// One finished colour balance edit: the three balance values before and after it.
#pragma once

#include "attributes/QBaseUndoCommands.h"
#include "attributes/QColorBalanceController.h"

// Stores complete value sets rather than a difference, so replaying does not depend on what the
// clip holds at that moment.
class QColorBalanceInfoUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QColorBalanceInfoUndoCommans(QAttributeModuleWgt *module, const QColorBalanceValueData &oldValues, const QColorBalanceValueData &newValues,
          QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    const QColorBalanceValueData &oldValues() const { return m_old; }
    const QColorBalanceValueData &newValues() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    // Never changed after construction; undo and redo just choose between this set and the other
    // one.
    QColorBalanceValueData m_old;
    QColorBalanceValueData m_new;
};
