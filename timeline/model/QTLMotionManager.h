/*
 * Declares the operations that change the motions of clips and the signals that announce them.
 * Emptying a clip comes in two forms: removeAllMotions() sends signals and creates an undo command
 * for each motion, deleteAllMotions() does neither.
 */
#pragma once

#include <QObject>
#include "widgets/QWriteCount.h"
#include <QVariant>

class QGMTimeLineWgt;
class QGMTLUndoManager;
class QMediaBlockChunk;
class QMotionBlockChunk;
class QTLMediaChunk;

// Adds, removes and copies the motion items of clips, with undo. Items it
// removes are deleted here.
class QTLMotionManager : public QObject
{
    Q_OBJECT
public:
    QTLMotionManager();
    ~QTLMotionManager() override;

    // The undo manager and the timeline widget are borrowed; the destructor does not delete them.
    void setUndoManager(QGMTLUndoManager *manager) { modelwrites::note(); m_undoManager = manager; }
    QGMTLUndoManager *undoManager() const { return m_undoManager; }
    void setTimeLineWgt(QGMTimeLineWgt *timeline) { modelwrites::note(); m_timeline = timeline; }
    QGMTimeLineWgt *timeLineWgt() const { return m_timeline; }

    // The caller owns the new motion until addMotion() attaches it to a clip.
    QMotionBlockChunk *createMotionChunk();
    void addMotion(QMediaBlockChunk *clip, QMotionBlockChunk *motion, int index);
    void appendMotion(QMediaBlockChunk *clip, QMotionBlockChunk *motion) { addMotion(clip, motion, -1); }
    void removeMotion(QMotionBlockChunk *motion);
    void removeAllMotions(QTLMediaChunk *clip);
    void deleteAllMotions(QTLMediaChunk *clip);
    void recordExistingMotions(QTLMediaChunk *clip);
    void copyMotionsWithData(QMediaBlockChunk *target, QTLMediaChunk *source);
    void copyMotions(QMediaBlockChunk *target, QTLMediaChunk *source);
    void copyMotionsFromClip(QMediaBlockChunk *target, QTLMediaChunk *source);

signals:
    // The data is passed by reference so that a directly connected slot can change what the copy
    // gets.
    void emitMotionCopyData(QMotionBlockChunk *motion, QVariant &data);
    void emitAddMotion(QMotionBlockChunk *motion);
    void emitRemoveMotion(QMotionBlockChunk *motion);
    void emitAddMotionFinish(QMotionBlockChunk *motion);
    void emitRemoveMotionFinish(QMotionBlockChunk *motion);

private:
    // CopyWithData passes on the caller's data but attaches silently, CopyPlain announces and
    // records without the data step, and CopyFromClip does both.
    enum CopyMode { CopyWithData, CopyPlain, CopyFromClip };
    void copyMotionsOf(QMediaBlockChunk *target, QTLMediaChunk *source, CopyMode mode);

    QGMTLUndoManager *m_undoManager = nullptr;
    QGMTimeLineWgt *m_timeline = nullptr;
};
