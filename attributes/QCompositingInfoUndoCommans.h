// One finished compositing edit: denoise, sharpness, blur and blend mode before and after it.
#pragma once

#include "attributes/QBaseUndoCommands.h"
#include "attributes/QImageCommonController.h"

// Undo and redo restore every compositing value, including those the edit did not touch, because
// each stored set is written as a whole.
class QCompositingInfoUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QCompositingInfoUndoCommans(QAttributeModuleWgt *module, const QCompositingValueData &oldValues, const QCompositingValueData &newValues,
          QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    const QCompositingValueData &oldValues() const { return m_old; }
    const QCompositingValueData &newValues() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    // A private copy, so later changes to the controller's current data do not alter this command.
    QCompositingValueData m_old;
    QCompositingValueData m_new;
};
