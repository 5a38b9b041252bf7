#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QUndoCommand;
class QUndoStack;

// Wraps the editor's QUndoStack with what timeline edits need on top of it:
//  - named undo groups with a nesting depth (beginUndoEvents/endUndoEvents);
//    every user edit opens one group and one stack macro of the same name;
//  - a recording switch that commands turn off while they replay a change, so
//    that replaying never records;
//  - a pending parent command: while set, newly recorded commands become its
//    children (their first redo marked done) instead of being pushed.
// A model operation records only while isInUndoEvent() and undoStack() are
// true (see recordUndoCommand). A stack handed in by setUndoStack is shared
// with other managers and is never deleted here.
class QGMTLUndoManager : public QObject
{
    Q_OBJECT
public:
    explicit QGMTLUndoManager(QObject *parent = nullptr);
    ~QGMTLUndoManager() override;

    QUndoStack *undoStack() const;
    void setUndoStack(QUndoStack *stack);

    void beginUndoEvents(const QString &name);
    void endUndoEvents();
    QString undoEventName() const;
    int undoEventDepth() const;

    void setUndoRecording(bool on);
    bool isUndoRecording() const;
    bool isInUndoEvent() const;

    void setParentCommand(QUndoCommand *command);
    QUndoCommand *parentCommand() const;

    // True when a model operation should record its command now.
    bool canRecord() const;

    // Work that every command replayed in one stack step would repeat (a
    // selection signal, a walk over all bridges or tracks): kept once per
    // owner and kind, it runs when the step ends (the stack's index changes)
    // or, for a command replayed outside a stack, from the event loop. A later
    // call for the same owner and kind replaces the earlier one; the work of
    // an owner that is gone is dropped. Without a stack it runs at once.
    void runAtStepEnd(QObject *owner, int kind, std::function<void()> work);
    // Runs what is waiting now, in the order it was first asked for.
    void runStepEndWork();

private:
    void watchStack();

    struct Private;
    Private *d;
};

// Runs the group protocol around a user edit: group and macro of one name
// are opened only while recording is on, and closed in reverse order. Under
// a pending parent command only the group is opened: the parent collects it.
class QGMTLUndoGroup
{
public:
    QGMTLUndoGroup(QGMTLUndoManager *manager, const QString &name);
    ~QGMTLUndoGroup();
    QGMTLUndoGroup(const QGMTLUndoGroup &) = delete;
    QGMTLUndoGroup &operator=(const QGMTLUndoGroup &) = delete;

private:
    QGMTLUndoManager *m_manager;
    bool m_group = false;
    bool m_macro = false;
};

// Switches recording off for the lifetime of the guard and restores the
// value it found, on every path out of a command's undo or redo.
class QGMTLRecordingOff
{
public:
    explicit QGMTLRecordingOff(QGMTLUndoManager *manager);
    ~QGMTLRecordingOff();
    QGMTLRecordingOff(const QGMTLRecordingOff &) = delete;
    QGMTLRecordingOff &operator=(const QGMTLRecordingOff &) = delete;

private:
    QGMTLUndoManager *m_manager;
    bool m_was = false;
};
