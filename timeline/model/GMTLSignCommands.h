/*
 * Declares undo commands for four kinds of timeline edit: ruler signs, signs on a clip, keyframes
 * on a clip, and a clip's speed segments. The commands hold copied values and lookup keys, so a
 * step does not depend on the edited object staying alive. Add and remove commands share a pair of
 * protected helpers through a common base, while value changes go through a single change()
 * override. The clip commands look their clip up again by track index and start time, so steps
 * have to run in stack order.
 */
#pragma once

#include "timeline/model/GMTLBaseUndoCommand.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTimeSignInfo.h"

#include <QCoreApplication>

class QKeyframeChunk;
class QBaseMediaDataController;
class QTimeSignView;
struct QTLMediaTimeInfo;
class QTLMediaChunk;

// Markers of the timeline ruler.
class GMTLBaseSignCommand : public GMTLBaseUndoCommand
{
public:
    GMTLBaseSignCommand(QTimeSignView *ruler, const QTimeSignInfo *sign, QUndoCommand *parent);
    ~GMTLBaseSignCommand() override;

protected:
    void removeFromRuler();
    void addToRuler();
    QTimeSignView *m_ruler;
    // Starts null. The sign is passed in as a pointer to const, so this separate pointer is what
    // the command itself works with.
    QTimeSignInfo *m_copy = nullptr;
};

class GMTLAddSignCommand : public GMTLBaseSignCommand
{
public:
    GMTLAddSignCommand(QTimeSignView *ruler, const QTimeSignInfo *sign, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

class GMTLRemoveSignCommand : public GMTLBaseSignCommand
{
public:
    GMTLRemoveSignCommand(QTimeSignView *ruler, const QTimeSignInfo *sign, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

// Does not override undo() or redo(): both directions go through change(), which gets the value in
// place now and the value to put there.
class GMTLSignChangeCommand : public GMTLChangeCommand<QTimeSignInfo, GMTLBaseSignCommand>
{
public:
    GMTLSignChangeCommand(QTimeSignView *ruler, const QTimeSignInfo *sign, const QTimeSignInfo &oldInfo,
                          const QTimeSignInfo &newInfo, QUndoCommand *parent = nullptr);

private:
    void change(const QTimeSignInfo &at, const QTimeSignInfo &to) override;
};

// Commands on something a clip carries; the clip is found by track index and start.
class GMTLBaseMediaSignCommand : public GMTLBaseMediaCommand
{
public:
    GMTLBaseMediaSignCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, QUndoCommand *parent);

protected:
    QMediaBlockChunk *findClip() const;
    // The key of the clip, -1 while no track is known. A pointer could dangle once another step
    // deletes and rebuilds the clip. A step that moves the clip has to be undone before this one,
    // or the start no longer matches.
    int m_trackIndex = -1;
    qint64 m_clipStart = 0;
};

class GMTLAddMediaSignCommand : public GMTLBaseMediaSignCommand
{
public:
    GMTLAddMediaSignCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, const QTimeSignInfo &sign,
                            QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

protected:
    void removeSign();
    void addSign();
    // Held by value, so it outlives the sign on the clip.
    QTimeSignInfo m_sign;
};

// Inherits addSign() and removeSign(), so adding and removing use the same stored sign and clip
// key; only the two directions are overridden.
class GMTLRemoveMediaSignCommand : public GMTLAddMediaSignCommand
{
public:
    GMTLRemoveMediaSignCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, const QTimeSignInfo &sign,
                               QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

class GMTLMediaSignChangeCommand : public GMTLChangeCommand<QTimeSignInfo, GMTLBaseMediaSignCommand>
{
public:
    GMTLMediaSignChangeCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, const QTimeSignInfo &oldInfo,
                               const QTimeSignInfo &newInfo, QUndoCommand *parent = nullptr);

private:
    void change(const QTimeSignInfo &at, const QTimeSignInfo &to) override;
};

class GMTLAddKeyframeCommand : public GMTLBaseMediaSignCommand
{
public:
    GMTLAddKeyframeCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, QKeyframeChunk *keyframe,
                           QUndoCommand *parent = nullptr);
    ~GMTLAddKeyframeCommand() override;
    void undo() override;
    void redo() override;

protected:
    void removeKeyframe();
    void addKeyframe();

private:
    // What puts the keyframe back: its time and a copy of its values (one
    // reference held), not a whole keyframe item per step.
    bool m_valid = false;
    qint64 m_time = 0;
    // A raw pointer: the reference it holds is not given back by itself, which is why the class
    // declares a destructor.
    QBaseMediaDataController *m_values = nullptr;
};

class GMTLRemoveKeyframeCommand : public GMTLAddKeyframeCommand
{
public:
    GMTLRemoveKeyframeCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, QKeyframeChunk *keyframe,
                              QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

// The constructor receives no keyframe, only two times, so the time at which the keyframe
// currently lies also serves to find it on the clip.
class GMTLKeyframeTimeChangeCommand : public GMTLChangeCommand<qint64, GMTLBaseMediaSignCommand>
{
public:
    GMTLKeyframeTimeChangeCommand(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, qint64 oldTime, qint64 newTime,
                                  QUndoCommand *parent = nullptr);

private:
    void change(qint64 from, qint64 to) override;
};

// A clip's speed segments together with its times.
class GMTLMediaAddMultiSpeedCommands : public GMTLBaseUndoCommand
{
public:
    GMTLMediaAddMultiSpeedCommands(QGMTimeLineWgt *timeline, QTLMediaChunk *clip,
                                   const QList<QTLSpeedSegment> &newSegments, const QTLMediaTimeInfo &newTimes,
                                   QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

protected:
    // Takes both states ready made, for subclasses. The public constructor is given only the new
    // segments and times.
    GMTLMediaAddMultiSpeedCommands(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, const SpeedEditState &oldState,
                                   const SpeedEditState &newState, QUndoCommand *parent);
    QGMTimeLineWgt *m_timeline;
    int m_trackIndex = -1;
    int m_checkState = 0;
    // Whole states before and after the edit, kept by value, so neither depends on the clip's
    // current segments.
    SpeedEditState m_old;
    SpeedEditState m_new;
};

// Adds only a constructor; undo and redo are the inherited ones.
class GMTLMediaChangeMultiSpeedCommands : public GMTLMediaAddMultiSpeedCommands
{
public:
    GMTLMediaChangeMultiSpeedCommands(QGMTimeLineWgt *timeline, QTLMediaChunk *clip, const SpeedEditState &oldState,
                                      const SpeedEditState &newState, QUndoCommand *parent = nullptr);
};
