// One finished edit of a keyframe's values. The keyframe is found again by its time on the clip; once no
// keyframe is there, undo and redo do nothing.
#pragma once

#include "attributes/QBaseUndoCommands.h"
#include "attributes/QTransformController.h"

class QKeyframingUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QKeyframingUndoCommans(QAttributeModuleWgt *module, const QTransformValueData &oldValues,
                           const QTransformValueData &newValues, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    // The keyframe's time on its clip; -1 when the clip had no active keyframe.
    qint64 keyframeTime() const { return m_time; }
    const QTransformValueData &oldValues() const { return m_old; }
    const QTransformValueData &newValues() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    QTransformValueData m_old;
    QTransformValueData m_new;
    qint64 m_time = -1;
};
