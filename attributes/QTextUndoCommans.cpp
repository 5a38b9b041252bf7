/*
 * Undo commands for the text modules of the attribute panel. The value commands hold a complete
 * old and new set, and their apply() hands the chosen one to the controller of the matching type.
 * The combined text command stores two strings and a text index instead. It looks up clip and
 * module afresh on every run, then works through the module's controller or, when there is none,
 * through a temporary one.
 */
#include "attributes/QTextUndoCommans.h"

#include "attributes/QAttributeCombinedText.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"

QTextFontUndoCommans::QTextFontUndoCommans(QAttributeModuleWgt *module, const QTextFontEditorInfo &oldValues,
                                           const QTextFontEditorInfo &newValues, QUndoCommand *parent)
    : QTextValuesUndoCommand(module, oldValues, newValues, parent)
{
    setText(QStringLiteral("Text Font Undo Commans"));
}

void QTextFontUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // The cast gives null for a controller of another type, and the command then does nothing.
    if (auto *font = qobject_cast<QTextFontController *>(controller))
        font->setTextFontData(clip, undo ? m_old : m_new);
}

QTextTransformUndoCommans::QTextTransformUndoCommans(QAttributeModuleWgt *module,
                                                     const QTextTransformValueData &oldValues,
                                                     const QTextTransformValueData &newValues, QUndoCommand *parent)
    : QTextValuesUndoCommand(module, oldValues, newValues, parent)
{
    setText(QStringLiteral("Text Transform Undo Commans"));
}

void QTextTransformUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // Goes through the setter that also signals, so the panel follows when the clip is the one
    // being edited; applyTextTransformData() alone would change only the record.
    if (auto *transform = qobject_cast<QTextTransformController *>(controller))
        transform->setTextTransformData(clip, undo ? m_old : m_new);
}

QTextOutlineUndoCommans::QTextOutlineUndoCommans(QAttributeModuleWgt *module, const QTextOutlineValueData &oldValues,
                                                 const QTextOutlineValueData &newValues, QUndoCommand *parent)
    : QTextValuesUndoCommand(module, oldValues, newValues, parent)
{
    setText(QStringLiteral("Text Outline Undo Commans"));
}

void QTextOutlineUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    if (auto *outline = qobject_cast<QTextOutlineController *>(controller))
        outline->setOutlineData(clip, undo ? m_old : m_new);
}

QTextShadowUndoCommans::QTextShadowUndoCommans(QAttributeModuleWgt *module, const QTextShadowValueData &oldValues,
                                               const QTextShadowValueData &newValues, QUndoCommand *parent)
    : QTextValuesUndoCommand(module, oldValues, newValues, parent)
{
    setText(QStringLiteral("Text Shadow Undo Commans"));
}

void QTextShadowUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // The complete set is restored, not just the value that was edited, so m_old and m_new must
    // both be filled in full.
    if (auto *shadow = qobject_cast<QTextShadowController *>(controller))
        shadow->setShadowData(clip, undo ? m_old : m_new);
}

QTextStyleUndoCommans::QTextStyleUndoCommans(QAttributeModuleWgt *module, const QTextStyleInfo &oldValues,
                                             const QTextStyleInfo &newValues, QUndoCommand *parent)
    : QTextValuesUndoCommand(module, oldValues, newValues, parent)
{
    setText(QStringLiteral("Text Style Undo Commans"));
}

void QTextStyleUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    if (auto *style = qobject_cast<QTextStyleController *>(controller))
        style->setTextStyleValues(clip, undo ? m_old : m_new);
}

QCombinedTextFontUndoCommans::QCombinedTextFontUndoCommans(QAttributeModuleWgt *module, const QString &oldText,
                                                           const QString &newText, QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent)
{
    auto *text = qobject_cast<QAttributeCombinedText *>(module);
    QMediaBlockChunk *combined = editBlock();
    QCombinedTextController *controller = text ? text->textController() : nullptr;
    // Unless a combined clip is being edited and its controller has a text clip, the command stays
    // without texts, label, panel and index.
    if (!combined || combined->mediaType() != TLMediaCombined || !controller || !controller->textClip())
        return;
    m_panel = text->owner();
    // The position among the combined clip's texts identifies the target later, both for the
    // module and for the clip.
    m_index = QTextCombinedSetWgt::textIndexOfModule(module);
    m_old = oldText;
    m_new = newText;
    setText(QStringLiteral("Combined item Text Font Undo Commans"));
}

QAttributeModuleWgt *QCombinedTextFontUndoCommans::module() const
{
    // Asks the panel each time, so the answer is whatever module stands at that index now, or null
    // once the panel is gone.
    return m_panel ? m_panel->moduleForTextIndex(m_index) : nullptr;
}

void QCombinedTextFontUndoCommans::redo()
{
    // QUndoStack calls redo() as soon as a command is pushed, so passFirstRedo() decides whether
    // this call applies the text.
    if (passFirstRedo())
        applyText(false);
}

void QCombinedTextFontUndoCommans::undo()
{
    applyText(true);
}

void QCombinedTextFontUndoCommans::applyText(bool undo)
{
    QGMTimeLineWgt *timeline = undoContext()->timeline;
    if (!timeline || m_index < 0)
        return;
    // Found by track row and start time rather than by a kept pointer. If no text clip turns up
    // there, the command leaves everything unchanged.
    QMediaBlockChunk *combined = findMediaChunk(timeline, trackRow(), startTime());
    QMediaBlockChunk *clip = QTextCombinedSetWgt::textClipAt(combined, m_index);
    if (!clip)
        return;
    const QString &text = undo ? m_old : m_new;
    // Has to be a named local: it lasts until the function returns and so covers both routes
    // below, whereas an unnamed temporary would end on this line.
    QGMTLRecordingOff off(undoContext()->undoManager);
    auto *owner = qobject_cast<QAttributeCombinedText *>(module());
    if (QCombinedTextController *controller = owner ? owner->textController() : nullptr) {
        // Returns at once so that the text is not applied a second time by the fallback.
        controller->setCombinedTextData(clip, text);
        return;
    }
    // With no module for this index, a short-lived controller writes the text, and the refresh
    // goes out through the panel's changer if there is one.
    QCombinedTextController direct;
    if (direct.applyCombinedTextData(clip, text) && m_panel && m_panel->dataChanger())
        emit m_panel->dataChanger()->emitUiSynchrRefreshData(clip);
}
