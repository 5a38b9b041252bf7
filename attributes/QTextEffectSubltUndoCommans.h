// One finished edit of an effect parameter: the parameter's id and its value before and after. The
// opening and closing text variant finds its item again through the item's clip and side.
#pragma once

#include "attributes/QBaseUndoCommands.h"

class QBaseThirdEffectWgt;

class QTextEffectSubltUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QTextEffectSubltUndoCommans(QBaseThirdEffectWgt *module, int id, double oldValue, double newValue,
                                QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    int paramId() const { return m_id; }
    double oldValue() const { return m_old; }
    double newValue() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

    QBaseThirdEffectWgt *m_effectModule;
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
