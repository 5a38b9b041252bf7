// One finished edit of an effect parameter: the parameter's id and its value before and after. The
// opening and closing text variant finds its item again through the item's clip and side.
#pragma once

#include "attributes/QBaseThirdEffectWgt.h"
#include "attributes/QBaseUndoCommands.h"

#include <QPointer>

class QTextEffectSubltUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QTextEffectSubltUndoCommans(QBaseThirdEffectWgt *module, int id, double oldValue, double newValue,
                                QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;
    // Null once the module is gone (a motion page deletes its modules on every rebuild).
    QAttributeModuleWgt *module() const override { return m_effectModule.data(); }

    int paramId() const { return m_id; }
    double oldValue() const { return m_old; }
    double newValue() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

    QPointer<QBaseThirdEffectWgt> m_effectModule;
    int m_id;
    double m_old;
    double m_new;
};

class QTextHeadTailEffectSubltUndoCommans : public QTextEffectSubltUndoCommans
{
public:
    QTextHeadTailEffectSubltUndoCommans(QBaseThirdEffectWgt *module, int id, double oldValue, double newValue,
                                        QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    bool isHead() const { return m_head; }
    int itemTrackRow() const { return m_itemRow; }
    qint64 itemClipStart() const { return m_itemStart; }

private:
    void applyToItem(bool undo);

    bool m_head = true;
    int m_itemRow = -1;
    qint64 m_itemStart = 0;
};
