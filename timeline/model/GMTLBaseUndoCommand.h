#pragma once

#include "timeline/model/QGMTLUndoManager.h"

#include <QString>
#include <QUndoCommand>
#include <QUndoStack>
#include <type_traits>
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

// The two values of a change, from before and after it, kept by the commands below. Base is the
// command they build on; its constructor arguments follow the two values.
template <class Value, class Base>
class GMTLTwoValueCommand : public Base
{
protected:
    // Plain numbers go by value, everything else by reference.
    using Arg = std::conditional_t<std::is_scalar<Value>::value, Value, const Value &>;

    template <class... BaseArgs>
    GMTLTwoValueCommand(Arg oldValue, Arg newValue, BaseArgs &&...baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), m_old(oldValue), m_new(newValue)
    {
    }

    Value m_old;
    Value m_new;
};

// A command that sets one value: undo applies the value from before the change, every redo after
// the first the value it set.
template <class Value, class Base = GMTLBaseMediaCommand>
class GMTLValueCommand : public GMTLTwoValueCommand<Value, Base>
{
public:
    void undo() override { apply(this->m_old); }
    void redo() override
    {
        if (this->passFirstRedo())
            apply(this->m_new);
    }

protected:
    using typename GMTLTwoValueCommand<Value, Base>::Arg;
    using GMTLTwoValueCommand<Value, Base>::GMTLTwoValueCommand;
    virtual void apply(Arg value) = 0;
};

// A command that moves something found by its old key to a new one: undo changes from the new
// value back to the old, every redo after the first from the old to the new.
template <class Value, class Base = GMTLBaseMediaCommand>
class GMTLChangeCommand : public GMTLTwoValueCommand<Value, Base>
{
public:
    void undo() override { change(this->m_new, this->m_old); }
    void redo() override
    {
        if (this->passFirstRedo())
            change(this->m_old, this->m_new);
    }

protected:
    using typename GMTLTwoValueCommand<Value, Base>::Arg;
    using GMTLTwoValueCommand<Value, Base>::GMTLTwoValueCommand;
    virtual void change(Arg from, Arg to) = 0;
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
