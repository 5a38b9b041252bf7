/*
 * Declares the object through which transitions are created, joined, copied and removed, and which
 * reports such changes through signals. A transition can be put together from createBridge and
 * createTransition, joined with addTransitionToBridge or attachTransitionToBridge, and entered in
 * the bridge list with addBridge. The undo manager and the timeline start out null, are set from
 * outside and are not deleted here.
 */
#pragma once

#include <QObject>
#include "widgets/QWriteCount.h"
#include <QVariant>

class QGMTimeLineWgt;
class QGMTLUndoManager;
class QTLMediaChunk;
class QTransitionBlockChunk;
class QTransitionBridgeChunk;
class QTreeNode;

// Holds every transition bridge of one timeline and makes all structural
// changes of bridges and halves. Bridges in the bridge list are owned here;
// halves belong to their clips' holders but are deleted here when removed.
// addBridge and removeBridge record their undo commands (under a pending
// parent command when one is set); nothing else records.
class QTLTransitionManager : public QObject
{
    Q_OBJECT
public:
    explicit QTLTransitionManager(QObject *parent = nullptr);
    ~QTLTransitionManager() override;

    void setUndoManager(QGMTLUndoManager *manager) { modelwrites::note(); m_undoManager = manager; }
    QGMTLUndoManager *undoManager() const { return m_undoManager; }
    void setTimeLineWgt(QGMTimeLineWgt *timeline) { modelwrites::note(); m_timeline = timeline; }
    QGMTimeLineWgt *timeLineWgt() const { return m_timeline; }
    QTreeNode *bridgeNode() const { return m_bridgeNode; }
    QTreeNode *copyNode() const { return m_copyNode; }

    QTransitionBridgeChunk *createBridge();
    // The new half belongs to no clip or bridge yet; createTransition is what hands one to a clip.
    QTransitionBlockChunk *createTransitionChunk();
    QTransitionBlockChunk *createTransition(QTLMediaChunk *clip, qint64 duration, qint64 offset, bool rightSide);

    void addBridge(QTransitionBridgeChunk *bridge);
    bool addTransitionToBridge(QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half);
    void attachTransitionToBridge(QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half);

    void setTransitionDuration(QTransitionBlockChunk *half, qint64 duration);
    void emitTransSelectChangeSignal();

    QTransitionBlockChunk *copyTransition(QTransitionBlockChunk *half);
    void clearCopyBridges();

    bool removeTransition(QTransitionBlockChunk *half, bool deleteEmptyBridge);
    bool removeClipTransition(QTLMediaChunk *clip, bool atStart, bool deleteEmptyBridge);
    bool removeTransFromBridge(QTransitionBlockChunk *half, bool deleteEmptyBridge);
    void removeBridge(QTransitionBridgeChunk *bridge, bool useAnchors);
    bool deleteBridge(QTransitionBridgeChunk *bridge);
    bool deleteBridgeIfIncomplete(QTransitionBridgeChunk *bridge);
    void removeSelectedBridge();
    void removeClipTransitions(QTLMediaChunk *clip);
    void clearBridges();
    void deleteAllBridges();

    QTransitionBridgeChunk *selectedBridge() const;
    int selectedBridgeCount() const;
    QTransitionBridgeChunk *findCopyBridge(qint64 key) const;

signals:
    void emitTransSelectChange();
    // Emitted by copyTransition before data is stored, so a change made to data over a direct
    // connection ends up on the copy bridge.
    void emitTransitionBridgeCopyData(QTransitionBridgeChunk *bridge, QVariant &data);
    void emitAddedBridge(QTransitionBridgeChunk *bridge);
    // Emitted by removeBridge before it deletes anything, so a directly connected receiver can
    // still read the bridge and its halves.
    void emitDeleteBridge(QTransitionBridgeChunk *bridge);
    void emitAddedTrans(QTransitionBlockChunk *half);
    void emitDeleteTrans(QTransitionBlockChunk *half);
    // bridge is null when the resized half has none.
    void emitBridgeDurtionChange(QTransitionBridgeChunk *bridge);
    // Sent for the partner whose offset changed, not for the half being added.
    void emitTransDurtionChange(QTransitionBlockChunk *half);
    void emitAddTransBridgeDurtionChange(QTransitionBridgeChunk *bridge);

private:
    // The children must be QTransitionBridgeChunk objects, because the loops over them use static
    // casts.
    QTreeNode *m_bridgeNode;
    // Holds what copyTransition makes until clearCopyBridges or destruction.
    QTreeNode *m_copyNode;
    QGMTLUndoManager *m_undoManager = nullptr;
    QGMTimeLineWgt *m_timeline = nullptr;
};
