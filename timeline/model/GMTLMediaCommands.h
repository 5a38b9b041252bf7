#pragma once

#include "timeline/model/GMTLBaseUndoCommand.h"
#include "timeline/model/QBaseTrackChunk.h"

class QMediaBlockChunk;
class QTrackItemChunk;

// Undo of a clip placed on a track. The command keeps a complete private copy
// of the clip (times, keys, holders, settings as variant data) and the row of
// its track; undo removes the clip found by the copy's start and duration,
// redo puts a new clip built from the copy back. Anything that held the old
// clip pointer must look the clip up again.
class GMTLAddMediaCommand : public GMTLBaseUndoCommand
{
public:
    GMTLAddMediaCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, QUndoCommand *parent = nullptr);
    ~GMTLAddMediaCommand() override;
    void undo() override;
    void redo() override;

    const QMediaBlockChunk *clipCopy() const { return m_copy; }
    int trackIndex() const { return m_trackIndex; }

protected:
    void keepCopyOf(QMediaBlockChunk *clip);
    void takeClipOff();
    void putClipBack();

    QGMTimeLineWgt *m_timeline;
    int m_trackIndex = -1;
    QMediaBlockChunk *m_copy = nullptr;
};

// The same with the roles exchanged: undo puts the clip back, redo removes it.
class GMTLRemoveMediaCommand : public GMTLAddMediaCommand
{
public:
    GMTLRemoveMediaCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

// Undo of a change of a clip's times (start, length, trims). The clip is
// found by start and duration of the times it has at that moment.
class GMTLMediaTimeChangeCommand : public GMTLBaseUndoCommand
{
public:
    GMTLMediaTimeChangeCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, const QTLMediaTimeInfo &oldTimes,
                               const QTLMediaTimeInfo &newTimes, int operation, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

    QTLMediaTimeInfo oldTimes() const { return m_old; }
    QTLMediaTimeInfo newTimes() const { return m_new; }

protected:
    QMediaBlockChunk *findClip(const QTLMediaTimeInfo &at) const;

    QGMTimeLineWgt *m_timeline;
    int m_operation;
    int m_trackIndex = -1;
    QTLMediaTimeInfo m_old;
    QTLMediaTimeInfo m_new;
};

// Takes the old times from the clip as it is now.
class GMTLSetMediaTimeCommand : public GMTLMediaTimeChangeCommand
{
public:
    GMTLSetMediaTimeCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, const QTLMediaTimeInfo &newTimes,
                            int operation, QUndoCommand *parent = nullptr);
};
