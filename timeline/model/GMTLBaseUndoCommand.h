#pragma once

#include "timeline/model/QGMTLUndoManager.h"

#include <QString>
#include <QUndoCommand>
#include <QUndoStack>
#include <utility>

class QGMTimeLineWgt;

// Base of every timeline command. A command is built at the moment the model
// changes, so its first redo (run by QUndoStack::push) must not apply the
// change again: subclasses start redo with `if (!passFirstRedo()) return;`.
// Commands keep keys (track index, clip start, ...) instead of item pointers,
// because undo and redo delete and recreate items.
class GMTLBaseUndoCommand : public QUndoCommand
{
public:
    explicit GMTLBaseUndoCommand(QUndoCommand *parent = nullptr);
    ~GMTLBaseUndoCommand() override;

    // False at the first call (and notes that the first redo has passed), true afterwards.
    bool passFirstRedo();
    void setFirstRedoDone(bool done) { m_firstRedoDone = done; }
    bool isFirstRedoDone() const { return m_firstRedoDone; }

    void setMergeKey(const QString &key) { m_mergeKey = key; }
    QString mergeKey() const { return m_mergeKey; }
    void setMergeSerial(qint64 serial) { m_mergeSerial = serial; }
    qint64 mergeSerial() const { return m_mergeSerial; }

private:
    bool m_firstRedoDone = false;
    QString m_mergeKey;
    qint64 m_mergeSerial = -1;
};

// A command that reaches the model through the timeline widget.
class GMTLBaseMediaCommand : public GMTLBaseUndoCommand
{
public:
    GMTLBaseMediaCommand(QGMTimeLineWgt *timeline, QUndoCommand *parent = nullptr);
    QGMTimeLineWgt *timeLine() const { return m_timeline; }

private:
    QGMTimeLineWgt *m_timeline;
};

// The recording rule shared by every model operation: nothing unless the
// manager is inside a group with a stack; under a pending parent the command
// becomes its child with its first redo marked done; otherwise it is pushed
// (and push runs the redo that the command skips). Returns the command or null.
template <class Command, class... Args>
Command *recordUndoCommand(QGMTLUndoManager *manager, Args &&...args)
{
    if (!manager || !manager->canRecord())
        return nullptr;
    if (QUndoCommand *parent = manager->parentCommand()) {
        auto *command = new Command(std::forward<Args>(args)..., parent);
        command->setFirstRedoDone(true);
        return command;
    }
    auto *command = new Command(std::forward<Args>(args)..., nullptr);
    manager->undoStack()->push(command);
    return command;
}

// The remove operations push their command even while a parent is pending.
template <class Command, class... Args>
Command *pushUndoCommand(QGMTLUndoManager *manager, Args &&...args)
{
    if (!manager || !manager->canRecord())
        return nullptr;
    auto *command = new Command(std::forward<Args>(args)..., nullptr);
    manager->undoStack()->push(command);
    return command;
}
