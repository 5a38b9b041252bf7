/*
 * Puts an effect parameter back to its old or new value when an edit is undone or redone. The
 * plain command hands the value to the effect controller of its module, for the clip that apply()
 * receives. The head and tail variant goes its own way through applyToItem(): it notes the clip's
 * track row, its start time and the side when created, and looks the item up from these on every
 * run.
 */
#include "attributes/QTextEffectSubltUndoCommans.h"

#include "attributes/QAttrubuteTextHeadTail.h"
#include "attributes/QBaseThirdEffectWgt.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QThirdEffectController.h"
#include "attributes/QUndoManager.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"

QTextEffectSubltUndoCommans::QTextEffectSubltUndoCommans(QBaseThirdEffectWgt *module, int id, double oldValue,
                                                         double newValue, QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_effectModule(module), m_id(id), m_old(oldValue), m_new(newValue)
{
    setText(QStringLiteral("Text Effect Undo Commans"));
}

void QTextEffectSubltUndoCommans::redo()
{
    // QUndoStack::push() calls redo() at once, when the edit has already been made;
    // passFirstRedo() tells that call from a real redo.
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QTextEffectSubltUndoCommans::undo()
{
    applyValues(true);
}

void QTextEffectSubltUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    Q_UNUSED(controller)
    QThirdEffectController *effects = m_effectModule ? m_effectModule->effectController() : nullptr;
    // The module is held by a QPointer, which turns null when the module is deleted; the command
    // then does nothing.
    if (!effects)
        return;
    double value = undo ? m_old : m_new;
    effects->setEffectParam(clip, m_id, &value);
}

QTextHeadTailEffectSubltUndoCommans::QTextHeadTailEffectSubltUndoCommans(QBaseThirdEffectWgt *module, int id,
                                                                         double oldValue, double newValue,
                                                                         QUndoCommand *parent)
    : QTextEffectSubltUndoCommans(module, id, oldValue, newValue, parent)
{
    // The position is noted instead of the item's pointer, so a later run does not depend on that
    // object still existing. If no item is being edited, the row stays -1.
    setText(QStringLiteral("Text HeadTail Effect Undo Commans"));
    QBaseMediaInfoController *c = module ? module->controller() : nullptr;
    QMediaDataChanger *changer = c ? c->dataChanger() : nullptr;
    QEffectHeadTailChunk *item = changer ? changer->editHeadTail() : nullptr;
    auto *clip = item ? dynamic_cast<QMediaBlockChunk *>(item->mediaChunk()) : nullptr;
    QGMTimeLineWgt *timeline = undoContext()->timeline;
    if (!clip || !timeline)
        return;
    m_head = item->isHead();
    m_itemRow = trackRowOf(timeline, clip);
    m_itemStart = clip->getStartTime();
}

void QTextHeadTailEffectSubltUndoCommans::redo()
{
    if (!passFirstRedo())
        return;
    applyToItem(false);
}

void QTextHeadTailEffectSubltUndoCommans::undo()
{
    applyToItem(true);
}

void QTextHeadTailEffectSubltUndoCommans::applyToItem(bool undo)
{
    // The cast gives null both for a deleted module and for one of another type, and the test
    // below covers either case.
    auto *module = qobject_cast<QAttrubuteTextHeadTail *>(m_effectModule.data());
    QHeadTailThirdEffContrller *effects = module ? module->headTailEffectController() : nullptr;
    QMediaBlockChunk *clip = findMediaChunk(undoContext()->timeline, m_itemRow, m_itemStart);
    QEffectController *items = clip ? clip->effectController() : nullptr;
    QEffectHeadTailChunk *item = items ? items->headTailChunk(m_head) : nullptr;
    if (!effects || !item)
        return;
    // The guard needs a name: it then lives to the end of the function and covers the write below,
    // where an unnamed temporary would be gone before it.
    QGMTLRecordingOff off(undoContext()->undoManager);
    double value = undo ? m_old : m_new;
    effects->setHeadTailEffectParam(item, m_id, &value);
}
