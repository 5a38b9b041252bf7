/*
 * Two undo commands that hold a full before and after state of a clip's sound and write one of
 * them back. undo() and redo() pass a direction flag to the base class's applyValues(), and
 * apply() uses such a flag to pick the state, true meaning the old one.
 */
#include "attributes/QAudioUndoCommans.h"

QAudioUndoCommans::QAudioUndoCommans(QAttributeModuleWgt *module, const QAudioValueData &oldValues,
                                     const QAudioValueData &newValues, QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
{
    setText(QStringLiteral("Audio Undo Commans"));
}

void QAudioUndoCommans::redo()
{
    // QUndoStack::push() calls redo() at once, so passFirstRedo() decides whether this call may
    // write to the clip.
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QAudioUndoCommans::undo()
{
    applyValues(true);
}

void QAudioUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // For null or a controller of another class the cast gives null, and the clip is left as it
    // is.
    if (auto *audio = qobject_cast<QAudioController *>(controller))
        audio->setAudioData(clip, undo ? m_old : m_new);
}

QAudioEQUndoCommans::QAudioEQUndoCommans(QAttributeModuleWgt *module, const QAudioEQData &oldValues,
                                         const QAudioEQData &newValues, QUndoCommand *parent)
    : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
{
    setText(QStringLiteral("AudioEQ Undo Commans"));
}

void QAudioEQUndoCommans::redo()
{
    if (!passFirstRedo())
        return;
    applyValues(false);
}

void QAudioEQUndoCommans::undo()
{
    applyValues(true);
}

void QAudioEQUndoCommans::apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo)
{
    // The whole equaliser state goes back in one call, not just the setting that was edited.
    if (auto *eq = qobject_cast<QAudioEQController *>(controller))
        eq->setEqData(clip, undo ? m_old : m_new);
}
