#pragma once

// One gesture on the preview as one undo step. Every drag step of a gesture pushes a command with the
// gesture's press stamp; the stack merges them, so the step keeps the press-time element as its old
// item and the last step's as its new one. The clip is kept as its track row and start time and found
// again at undo and redo.

#include "attributes/QBaseUndoCommands.h"
#include "player/gesture/QGestureSubject.h"
#include "player/QBaseGestureSubject.h"

#include <QPointer>

class QBaseGestrueUndoCommans : public QBaseUndoCommands
{
public:
    explicit QBaseGestrueUndoCommans(QUndoCommand *parent = nullptr) : QBaseUndoCommands(parent) {}
};

class QGestrueUndoCommans : public QBaseGestrueUndoCommans
{
public:
    // Stays empty (undo and redo do nothing) unless the subject is given and both items carry the same
    // key of a clip of the subject's timeline.
    QGestrueUndoCommans(QGestureSubject *subject, const GestureItem &newItem, const GestureItem &oldItem,
                        QUndoCommand *parent = nullptr);
    ~QGestrueUndoCommans() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override;

    bool isEmpty() const { return !m_subject; }
    int trackIndex() const { return m_trackIndex; }
    qint64 clipStart() const { return m_clipStart; }
    const GestureItem &newItem() const { return m_newItem; }
    const GestureItem &oldItem() const { return m_oldItem; }

private:
    void restore(GestureItem item);

    QPointer<QGestureSubject> m_subject; // a private subject may go before the stack
    int m_trackIndex = -1;
    qint64 m_clipStart = 0;
    GestureItem m_newItem;
    GestureItem m_oldItem;
};
