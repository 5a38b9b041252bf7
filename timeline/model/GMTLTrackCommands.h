#pragma once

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
};

class GMTLSetTrackNameCommand : public GMTLBaseUndoCommand, public GMTLTrackRef
{
public:
    GMTLSetTrackNameCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, const QString &name,
                            QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void apply(const QString &name);
    QString m_oldName;
    QString m_newName;
};

class GMTLSetTrackVisibleCommand : public GMTLBaseUndoCommand, public GMTLTrackRef
{
public:
    GMTLSetTrackVisibleCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, bool visible,
                               QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void apply(bool visible);
    bool m_old;
    bool m_new;
};

class GMTLSetTrackLockedCommand : public GMTLBaseUndoCommand, public GMTLTrackRef
{
public:
    GMTLSetTrackLockedCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, bool locked,
                              QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void apply(bool locked);
    bool m_old;
    bool m_new;
};

class GMTLSetTrackEmptyCommand : public GMTLBaseUndoCommand, public GMTLTrackRef
{
public:
    GMTLSetTrackEmptyCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track, bool empty,
                             QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void apply(bool empty);
    bool m_old;
    bool m_new;
};

class GMTLTrackRowChangeCommand : public GMTLBaseUndoCommand
{
public:
    GMTLTrackRowChangeCommand(QGMTimeLineWgt *timeline, int rowBefore, int rowAfter,
                              QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void move(int from, int to);
    QGMTimeLineWgt *m_timeline;
    int m_rowBefore;
    int m_rowAfter;
};
