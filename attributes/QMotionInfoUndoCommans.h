// One finished motion edit: the six timing values before and after it. The command finds its module
// again by its place in the motion page (modules are rebuilt often) and the motion item by its place
// in the clip's motion list; with no module showing the item it writes the item directly.
#pragma once

#include "attributes/QAttrubuteMotion.h"
#include "attributes/QBaseUndoCommands.h"

class QMotionInfoUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QMotionInfoUndoCommans(QAttrubuteMotion *module, const QMotionValueData &oldValues,
                           const QMotionValueData &newValues, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;
    QAttributeModuleWgt *module() const override;

    const QMotionValueData &oldValues() const { return m_old; }
    const QMotionValueData &newValues() const { return m_new; }
    bool isValid() const { return m_valid; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    void applyToMotion(bool undo);

    QVideoMotionSetWgt *m_panel = nullptr;
    int m_moduleIndex = -1;
    int m_motionIndex = -1;
    bool m_valid = false;
    QMotionValueData m_old;
    QMotionValueData m_new;
};
