// Finished edits of a clip's sound: the audio module's values, and the equaliser's style, curve and rate.
#pragma once

#include "attributes/QAudioController.h"
#include "attributes/QAudioEQController.h"
#include "attributes/QBaseUndoCommands.h"

// Holds both states as members rather than references, so the caller's structures may go away once
// the command is built.
class QAudioUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QAudioUndoCommans(QAttributeModuleWgt *module, const QAudioValueData &oldValues, const QAudioValueData &newValues,
                      QUndoCommand *parent = nullptr);

    void undo() override;
    // Does nothing when passFirstRedo() returns false.
    void redo() override;

    const QAudioValueData &oldValues() const { return m_old; }
    const QAudioValueData &newValues() const { return m_new; }

protected:
    // With undo set the old values are written, otherwise the new ones. Controllers other than
    // QAudioController are ignored.
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    QAudioValueData m_old;
    QAudioValueData m_new;
};

// Works like the command above, but for QAudioEQController. The two classes share no state, so an
// edit of one kind leaves the other's values alone.
class QAudioEQUndoCommans : public QBaseAttributeUndoCommands
{
public:
    // Both states are copied with their own band arrays.
    QAudioEQUndoCommans(QAttributeModuleWgt *module, const QAudioEQData &oldValues, const QAudioEQData &newValues,
                        QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    const QAudioEQData &oldValues() const { return m_old; }
    const QAudioEQData &newValues() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;

private:
    QAudioEQData m_old;
    QAudioEQData m_new;
};
