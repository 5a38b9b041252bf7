// Command bases of the attribute panel. Commands keep no pointers to clips: a clip is found again by
// the model row of its track and its start time, so that a command stays valid after the timeline
// rebuilt its objects.
#pragma once

#include "timeline/model/GMTLBaseUndoCommand.h"

class QGMTimeLineWgt;
class QMediaBlockChunk;
class QTLPlayManager;

class QBaseUndoCommands : public GMTLBaseUndoCommand
{
public:
    explicit QBaseUndoCommands(QUndoCommand *parent = nullptr) : GMTLBaseUndoCommand(parent) {}

    // The first clip on the track of that model row whose start is startTime; null for no
    // timeline, no such track or no such clip.
    static QMediaBlockChunk *findMediaChunk(QGMTimeLineWgt *timeline, int trackRow, qint64 startTime);
    // The model row of the clip's track in the timeline's track manager, -1 when it has none.
    static int trackRowOf(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip);
};

// The current time in milliseconds since the epoch.
qint64 currentMSecsSinceEpoch();

// Plays a clip forwards or backwards: the reverse flag of its picture and sound records, its engine
// data and its mark on the timeline.
class QMediaReverseCommands : public QBaseUndoCommands
{
public:
    QMediaReverseCommands(QTLPlayManager *playManager, QGMTimeLineWgt *timeline, QMediaBlockChunk *clip,
                          bool reversed, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    int trackRow() const { return m_row; }
    qint64 startTime() const { return m_start; }

private:
    void apply(bool reversed);

    QGMTimeLineWgt *m_timeline;
    bool m_reversed;
    int m_row = -1;
    qint64 m_start = 0;
    QTLPlayManager *m_playManager;
};
