#pragma once

#include "timeline/model/GMTLBaseUndoCommand.h"
#include "timeline/model/QBaseTrackChunk.h"

#include <QList>
#include <QMap>

class QMediaBlockChunk;

// Leaves the selection empty after undo and before redo.
class GMTLResetSelectCommand : public GMTLBaseMediaCommand
{
public:
    explicit GMTLResetSelectCommand(QGMTimeLineWgt *timeline, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

// A clip's check state, by track index and child index.
class GMTLSetMediaCheckCommand : public GMTLBaseMediaCommand
{
public:
    GMTLSetMediaCheckCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, bool checked,
                             QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

protected:
    void apply(int state);
    int m_trackIndex = -1;
    int m_childIndex = -1;
    bool m_checked;
};

// The same, undone to the stored old state instead of the opposite.
class GMTLMediaCheckStateCommand : public GMTLSetMediaCheckCommand
{
public:
    GMTLMediaCheckStateCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, bool oldChecked, bool checked,
                               QUndoCommand *parent = nullptr);
    void undo() override;

private:
    bool m_oldChecked;
};

// One clip of a drag: where it was before the drag and where it is now.
struct GMTLMediaMoveRecord
{
    int checkState = 0;
    int trackBefore = -1;
    QTLMediaTimeInfo timesBefore;
    int trackAfter = -1;
    QTLMediaTimeInfo timesAfter;
};

// Every step of a clip drag; the steps of one drag (one id) merge into one
// command that goes from before the drag to the latest state.
class GMTLMediaMoveCommands : public GMTLBaseMediaCommand
{
public:
    GMTLMediaMoveCommands(QGMTimeLineWgt *timeline, const QList<QMediaBlockChunk *> &clips, int operation, int id,
                          QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand *other) override;
    const QList<GMTLMediaMoveRecord> &records() const { return m_records; }

private:
    bool applyRecords(bool after);
    QList<GMTLMediaMoveRecord> m_records;
    int m_id;
    int m_operation;
};

// Parents that only hold the commands recorded under them.
class GMTLMediaMoveRelaseCommands : public GMTLBaseUndoCommand
{
public:
    explicit GMTLMediaMoveRelaseCommands(QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

class GMTLAddCombinedMediaCommands : public GMTLBaseUndoCommand
{
public:
    explicit GMTLAddCombinedMediaCommands(QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

struct GMTLGroupBlockRef
{
    int trackIndex = -1;
    qint64 start = 0;
};

using GMTLGroupRefMap = QMap<int, QList<GMTLGroupBlockRef>>;

// A change of the clip groups: the whole table before and after.
class QGMTLGroupChangeCommand : public GMTLBaseMediaCommand
{
public:
    QGMTLGroupChangeCommand(QGMTimeLineWgt *timeline, const QMap<int, QList<QMediaBlockChunk *>> &before,
                            const QMap<int, QList<QMediaBlockChunk *>> &after, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void apply(const GMTLGroupRefMap &refs);
    GMTLGroupRefMap m_before;
    GMTLGroupRefMap m_after;
};
