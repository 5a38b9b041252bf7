/*
 * Declares the undo commands for motions, audio values and opening or closing items of a clip.
 * Adding and removing share one class per kind of item: the base holds a copy, the keys of the
 * clip and the two steps takeOut() and putBack(), and the removal only swaps which step undo and
 * redo call. The audio commands hand their old and new value to GMTLValueCommand and supply just
 * apply(). Build a command while its item is still on the clip, as the keys are read then.
 */
#pragma once

#include "timeline/model/GMTLBaseUndoCommand.h"
#include "timeline/model/QBaseTrackChunk.h"

#include <QList>

class QEffectHeadTailChunk;
class QMediaBlockChunk;
class QMotionBlockChunk;

// Motion items, found again by the clip (track index and start) and their index.
class GMTLAddMotionCommand : public GMTLBaseMediaCommand
{
public:
    GMTLAddMotionCommand(QGMTimeLineWgt *timeline, QMotionBlockChunk *motion, QUndoCommand *parent = nullptr);
    ~GMTLAddMotionCommand() override;
    void undo() override;
    void redo() override;

protected:
    // Both steps are safe to repeat in alternation, as each looks its clip up again and keeps no
    // pointer to the live motion.
    void takeOut();
    void putBack();
    // Owned by the command and deleted with it; clips receive further copies made from it.
    QMotionBlockChunk *m_copy = nullptr;
    int m_trackIndex = -1;
    qint64 m_clipStart = 0;
    // Position among the clip's motions, used both to find the motion and to insert it again at
    // the same place.
    int m_motionIndex = -1;
};

// Inherits the destructor as well, so the copy is freed there and must not be deleted here.
class GMTLRemoveMotionCommand : public GMTLAddMotionCommand
{
public:
    GMTLRemoveMotionCommand(QGMTimeLineWgt *timeline, QMotionBlockChunk *motion, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

class GMTLChangeVolumeCommand : public GMTLValueCommand<double>
{
public:
    GMTLChangeVolumeCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, double oldVolume, double newVolume,
                            QUndoCommand *parent = nullptr);

private:
    void apply(double volume) override;
    int m_trackIndex = -1;
    qint64 m_clipStart = 0;
};

// Fades find their clip by child index.
class GMTLChangeFadeInCommand : public GMTLValueCommand<qint64>
{
public:
    GMTLChangeFadeInCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, qint64 oldLength, qint64 newLength,
                            QUndoCommand *parent = nullptr);

protected:
    void apply(qint64 length) override;
    QMediaBlockChunk *findClip() const;
    int m_trackIndex = -1;
    // Read once at construction; inserting or removing clips outside the undo stack would make it
    // point at another clip.
    int m_childIndex = -1;
};

class GMTLChangeFadeOutCommand : public GMTLChangeFadeInCommand
{
public:
    GMTLChangeFadeOutCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, qint64 oldLength, qint64 newLength,
                             QUndoCommand *parent = nullptr);

protected:
    void apply(qint64 length) override;
};

class GMTLChangeHaveAudioEanbleCommand : public GMTLValueCommand<bool>
{
public:
    GMTLChangeHaveAudioEanbleCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, bool oldFlag, bool newFlag,
                                     QUndoCommand *parent = nullptr);

protected:
    void apply(bool flag) override;
    QMediaBlockChunk *findClip() const;
    int m_trackIndex = -1;
    qint64 m_clipStart = 0;
};

// Reuses the keys and findClip() of the enable command and replaces only the setter called in
// apply().
class GMTLChangeAudioMuteCommand : public GMTLChangeHaveAudioEanbleCommand
{
public:
    GMTLChangeAudioMuteCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, bool oldFlag, bool newFlag,
                               QUndoCommand *parent = nullptr);

protected:
    void apply(bool flag) override;
};

// Opening and closing items, put back from a private copy.
class GMTLAddHeadTailCommand : public GMTLBaseMediaCommand
{
public:
    GMTLAddHeadTailCommand(QGMTimeLineWgt *timeline, QEffectHeadTailChunk *item, QUndoCommand *parent = nullptr);
    ~GMTLAddHeadTailCommand() override;
    void undo() override;
    void redo() override;

protected:
    void takeOut();
    void putBack();
    // Owned by the command. Its isHead() also tells takeOut() which end of the clip to look at.
    QEffectHeadTailChunk *m_copy = nullptr;
    int m_trackIndex = -1;
    qint64 m_clipStart = 0;
};

class GMTLRemoveHeadTailCommand : public GMTLAddHeadTailCommand
{
public:
    GMTLRemoveHeadTailCommand(QGMTimeLineWgt *timeline, QEffectHeadTailChunk *item, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

class GMTLSetHeadTailCheckCommand : public GMTLBaseMediaCommand
{
public:
    GMTLSetHeadTailCheckCommand(QGMTimeLineWgt *timeline, QEffectHeadTailChunk *item, bool checked,
                                QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void apply(int state);
    int m_trackIndex = -1;
    qint64 m_clipStart = 0;
    // 1 for the opening item, 0 for the closing one; together with the track index and the start
    // it identifies the item.
    char m_head = 1;
    bool m_checked;
};

// One dragged item as it was at one step. Only the start in clipTimes serves to find the clip
// again; undo uses savedDuration and redo uses duration.
struct GMTLHeadTailMoveRecord
{
    int checkState = 0;
    char head = 1;
    int trackIndex = -1;
    QTLMediaTimeInfo clipTimes;
    qint64 savedDuration = 0;
    qint64 duration = 0;
};

// Every step of a drag of opening and closing items; one id per drag.
class GMTLHeadTailMoveCommand : public GMTLBaseMediaCommand
{
public:
    GMTLHeadTailMoveCommand(QGMTimeLineWgt *timeline, const QList<QEffectHeadTailChunk *> &items, int id,
                            QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    // Qt tries to merge neighbouring commands with the same id, except -1, so each drag needs a
    // number of its own to remain a separate undo step.
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    bool apply(bool current);
    int m_id;
    QList<GMTLHeadTailMoveRecord> m_records;
};
