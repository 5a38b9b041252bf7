#pragma once

#include "widgets/QTreeNode.h"

#include "timeline/model/GMTLBaseUndoCommand.h"

class QTrackItemChunk;

// Undo of changes to whole tracks. Each command keeps the track's row among
// the manager's tracks (or, for a row change, the two view rows) and finds the
// track again through the timeline widget when it runs.

// The key the track commands share: widget and track row.
class GMTLTrackRef
{
public:
    GMTLTrackRef(QGMTimeLineWgt *timeline, int trackIndex);
    int trackIndex() const { return m_trackIndex; }

protected:
    // The track at the stored row, or null.
    QTrackItemChunk *findTrack() const;
    int viewRow() const;

    QGMTimeLineWgt *m_timeline;
    int m_trackIndex;
};

class GMTLAddTrackCommand : public GMTLBaseUndoCommand, public GMTLTrackRef
{
public:
    GMTLAddTrackCommand(QGMTimeLineWgt *timeline, int row, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    QTreeNode::ChildRoom m_room;
};

class GMTLRemoveTrackCommand : public GMTLBaseUndoCommand, public GMTLTrackRef
{
public:
    GMTLRemoveTrackCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    QString m_name;
    bool m_visible = true;
    bool m_locked = false;
    bool m_empty = false;
    QTreeNode::ChildRoom m_room;
};

class GMTLSetTrackNameCommand : public GMTLValueCommand<QString, GMTLBaseUndoCommand>, public GMTLTrackRef
{
public:
    GMTLSetTrackNameCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, const QString &name,
                            QUndoCommand *parent = nullptr);

private:
    void apply(const QString &name) override;
};

class GMTLSetTrackVisibleCommand : public GMTLValueCommand<bool, GMTLBaseUndoCommand>, public GMTLTrackRef
{
public:
    GMTLSetTrackVisibleCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, bool visible,
                               QUndoCommand *parent = nullptr);

private:
    void apply(bool visible) override;
};

class GMTLSetTrackLockedCommand : public GMTLValueCommand<bool, GMTLBaseUndoCommand>, public GMTLTrackRef
{
public:
    GMTLSetTrackLockedCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, bool locked,
                              QUndoCommand *parent = nullptr);

private:
    void apply(bool locked) override;
};

class GMTLSetTrackEmptyCommand : public GMTLValueCommand<bool, GMTLBaseUndoCommand>, public GMTLTrackRef
{
public:
    GMTLSetTrackEmptyCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, bool empty,
                             QUndoCommand *parent = nullptr);

private:
    void apply(bool empty) override;
};

// The two view rows are the old and the new value.
class GMTLTrackRowChangeCommand : public GMTLChangeCommand<int, GMTLBaseUndoCommand>
{
public:
    GMTLTrackRowChangeCommand(QGMTimeLineWgt *timeline, int rowBefore, int rowAfter,
                              QUndoCommand *parent = nullptr);

private:
    void change(int from, int to) override;
    QGMTimeLineWgt *m_timeline;
};
