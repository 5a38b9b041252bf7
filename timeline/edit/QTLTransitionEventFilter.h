#pragma once

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"

#include <QModelIndex>
#include <QPoint>

class QDragTransitionBridgeChunk;
class QDropEvent;
class QFileTransitionBridgeChunk;
class QMediaBlockChunk;
class QTLMediaChunk;
class QMimeData;
class QMouseEvent;
class QTLTransitionDelegate;
class QTLTransitionManager;
class QTrackItemChunk;
class QTrackView;
class QTransitionBlockChunk;
class QTransitionBridgeChunk;

// Transitions on the track rows: drops from the library onto a cut or a clip
// end, selection by click, trimming by the handles (both halves of a bridge
// keep one length), and dragging the body across the cut to switch between
// overlap (both halves), prefix (left half only) and postfix (right half
// only). It owns the timeline's transition manager; the transition undo
// commands call the *AndUpdate operations and the on* slots.
class QTLTransitionEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    // 0 none, 1 body, 2 end handle of a right half, 3 start handle of a left half.
    enum PressZone { ZoneNone = 0, ZoneBody = 1, ZoneRightHandle = 2, ZoneLeftHandle = 3 };

    explicit QTLTransitionEventFilter(QTrackView *view);
    ~QTLTransitionEventFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    QGMTLUndoManager *undoManager() const override;
    void showBlockTip(bool show, const QPoint &position, const QString &text) override;

    QTLTransitionManager *transitionManager() const { return m_manager; }
    // Created on first use and emptied then; the work area fills it at drag enter.
    QDragTransitionBridgeChunk *dragBridge();
    QTLTransitionDelegate *transitionDelegate() const;

    // Drag events with the drag's source passed apart (Qt knows it only while a real drag runs).
    bool handleDragEnter(QDropEvent *event, const QObject *source);
    bool handleDragMove(QDropEvent *event);
    bool handleDragLeave(QEvent *event);
    bool handleDrop(QDropEvent *event);

    // The half under a viewport point and its zone; null when nothing is hit.
    QTransitionBlockChunk *hitTest(const QPoint &point, int *zone) const;
    // First row from the point's row up, then down, with a clip that takes transitions; -1 when none.
    int transitionDropRow(const QPoint &point) const;

    // Returns the bridge count before the deletion (0: nothing done).
    int deleteSelectTransition();
    QTransitionBridgeChunk *addBridgeFromFile(QTransitionBridgeChunk *description);
    QFileTransitionBridgeChunk *createFileBridge(QMediaBlockChunk *clip, bool rightSide, qint64 length,
                                                 qint64 partnerLength);
    bool destroyFileBridge(QTransitionBridgeChunk *description);
    qint64 changeBridgeDuration(QTLMediaChunk *bridge, qint64 length);
    bool changeBridgeMode(QTLMediaChunk *bridge, int mode);
    bool isBridgeModeChangeable(QTLMediaChunk *bridge) const;
    // Removes the bridges whose two clips no longer meet on one track.
    void deleteDisconnectBridge(bool notify);
    // Clears the selection of every bridge.
    void checkAllBridges();
    // Re-reads every bridge's clips from its halves (moves and undo replace them) and repaints.
    void refreshBridges();
    // The same for a command replayed by undo or redo: the bridges are re-read
    // once when the undo step ends, not once per command of the step.
    void refreshBridgesAtStepEnd();
    // The clip that meets the clip exactly on that side on its track and takes transitions.
    QMediaBlockChunk *adjacentClip(QMediaBlockChunk *clip, bool left) const;
    // What a half at the clip's start (or end) may take: the clip's length less its other half.
    qint64 roomForHalf(QMediaBlockChunk *clip, bool atStart) const;
    int operationId() const { return m_operationId; }
    void setOperationId(int id) { m_operationId = id; }

    // Called by the transition undo commands while they replay.
    void onBridgeChanged(QTransitionBridgeChunk *bridge, bool notify);
    void onBridgeRemoved(QTransitionBridgeChunk *bridge, bool notify);
    bool onBridgeAdded(QTransitionBridgeChunk *bridge, int checkState);
    void setBridgeDurationAndUpdate(QTransitionBlockChunk *half, qint64 duration);
    bool removeTransitionAndUpdate(QTransitionBlockChunk *half, bool deleteEmptyBridge);
    bool addTransitionAndUpdate(QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half);

signals:
    void emitDragAddTransition(QMimeData *data);
    void emitBrigdeModeChanged(QTransitionBridgeChunk *bridge);

public slots:
    void deleteBridge(QTransitionBridgeChunk *bridge);

private:
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void trimStep(int contentX);
    bool bodyMove(int contentX);
    void showTrimTip();
    bool placeOnClip(int contentX, QMediaBlockChunk *clip);
    void clearDragPreviews();
    void addDroppedBridge();
    void removeBridgesAt(QMediaBlockChunk *leftClip, QMediaBlockChunk *rightClip);
    QTransitionBridgeChunk *buildBridge(QMediaBlockChunk *leftClip, qint64 leftLength, QMediaBlockChunk *rightClip,
                                        qint64 rightLength, QTransitionBridgeChunk *dataSource);
    bool makeBridgeOverlap(QTransitionBridgeChunk *bridge, bool existingIsLeft);
    bool acceptTrans(QTransitionBridgeChunk *bridge, bool keepLeft);
    QTransitionBridgeChunk *selectedBridge() const;
    void syncBridgeClips();
    QTrackItemChunk *trackAt(const QPoint &point) const;
    int contentX(int viewportX) const;
    void repaint();
    void emitOperateChange();

    QTrackView *m_view;
    QTLTransitionManager *m_manager;
    QTransitionBlockChunk *m_pressedHalf = nullptr;
    QTransitionBridgeChunk *m_pressedBridge = nullptr;
    QTransitionBridgeChunk *m_markedBridge = nullptr;
    QMediaBlockChunk *m_oppositeClip = nullptr;
    int m_pressZone = ZoneNone;
    QModelIndex m_pressedIndex;
    bool m_pressed = false;
    QPoint m_pressPos;
    QTransitionBlockChunk *m_movePreviewLeft = nullptr;
    QTransitionBlockChunk *m_movePreviewRight = nullptr;
    QDragTransitionBridgeChunk *m_dragBridge = nullptr;
    int m_operationId = 0;
};
