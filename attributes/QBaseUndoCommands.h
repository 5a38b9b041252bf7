// Command bases of the attribute panel. Commands keep no pointers to clips: a clip is found again by
// the model row of its track and its start time, so that a command stays valid after the timeline
// rebuilt its objects.
#pragma once

#include "timeline/model/GMTLBaseUndoCommand.h"

class QAttributeModuleWgt;
class QBaseMediaInfoController;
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

// A finished edit of an attribute module: the module that pushed it and the clip it edited, kept as
// its track row and start time. Undo and redo find the clip again and hand a whole value set to the
// module's controller while recording is off; the first redo (run by the push) does nothing.
class QBaseAttributeUndoCommands : public QBaseUndoCommands
{
public:
    explicit QBaseAttributeUndoCommands(QAttributeModuleWgt *module, QUndoCommand *parent = nullptr);

    // The current clip of the data changer of the module's controller; null without one.
    virtual QMediaBlockChunk *editBlock() const;
    virtual QAttributeModuleWgt *module() const { return m_module; }

    int trackRow() const { return m_row; }
    qint64 startTime() const { return m_start; }

protected:
    // Finds the clip and the controller and calls apply with recording switched off. False when the
    // context has no timeline, the command no module or controller, or the clip is gone.
    bool applyValues(bool undo);
    // The area's controller operation with the old (undo) or new values.
    virtual void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) = 0;

private:
    QAttributeModuleWgt *m_module;
    int m_row = -1;
    qint64 m_start = 0;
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
