#pragma once

#include <QBasicTimer>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QBlockTipsWgt;
class QDropEvent;
class QEffectHeadTailChunk;
class QBaseTrackChunk;
class QKeyEvent;
class QMediaBlockChunk;
class QMouseEvent;
class QTrackItemChunk;
class QTrackManager;
class QTrackView;

// The clip editor of a track view: turns presses, drags and releases on clips
// into selection changes, moves and trims, shows the start/duration tip while
// it works, scrolls the view when the mouse leaves it and closes every gesture
// as one undo step. The view calls it from its own handlers (it is no event
// filter). Times are microseconds; x and y are viewport pixels unless named
// content coordinates (viewport plus scroll values).
//
// Edit modes: 0 none, 1 left edge, 2 right edge, 3 move, 4 opening item's
// inner edge, 5 closing item's inner edge.
class QTLMediaBlockEvent : public QObject
{
    Q_OBJECT
public:
    // Closed ranges [first, second] of move offsets in microseconds.
    using OffsetList = std::vector<std::pair<qint64, qint64>>;

    explicit QTLMediaBlockEvent(QObject *parent);
    ~QTLMediaBlockEvent() override;

    void setTrackManager(QTrackManager *manager);

    bool mousePressEvent(QMouseEvent *event);
    bool mouseMoveEvent(QMouseEvent *event);
    bool mouseReleaseEvent(QMouseEvent *event);
    bool keyPressEvent(QKeyEvent *event);
    bool keyReleaseEvent(QKeyEvent *event);
    void focusOutEvent();
    bool changeEvent(QEvent *event);
    bool leaveEvent();
    void unsetViewCursor();

    int hitTest(int x, int y, QTrackItemChunk **track, QMediaBlockChunk **clip, QEffectHeadTailChunk **item) const;
    QMediaBlockChunk *blockAt(int x, int y) const;

    // Temporary blocks dragged in from outside.
    bool dragMove(QMouseEvent *event);
    void dragLeave();
    bool dropEvent(QDropEvent *event);
    void setDragInProgress(bool on) { m_dragInProgress = on; }
    // A drag of pending blocks: their move copies follow it like a press-and-move of a clip.
    void addProxy(QMediaBlockChunk *proxy) { m_proxies.push_back(proxy); }
    void beginBlockDrag(const QPoint &viewportPoint);
    void endBlockDrag();

    void beginPress(const QPoint &viewportPoint);
    // newTrack: a track made for the added clips, recorded first so that undo takes it away after them.
    void endMoveChunkSet(bool addMode, QTrackItemChunk *newTrack = nullptr);
    void clearProxies();
    const std::vector<QMediaBlockChunk *> &proxies() const { return m_proxies; }
    bool isMouseOperating() const { return m_isMouseOperating; }
    void clearPressed();
    int editMode() const { return m_editMode; }
    unsigned int pressCount() const { return m_pressCount; }
    bool isCtrlHeld() const { return m_ctrlHeld; }
    bool isAutoScrolling() const { return m_autoScrollTimer.isActive(); }
    void showTip(bool show, const QPoint &point, const QString &text);
    QBlockTipsWgt *tipsWidget() const { return m_tips; }

    // Moving (the selection follows the mouse in mode 3).
    bool moveStep(QMouseEvent *event);
    bool canMoveRows(int delta, QMouseEvent *event);
    bool moveRows(int delta);
    bool moveByTime(QMouseEvent *event);
    void feasibleMoveOffsets(QTrackItemChunk *track, OffsetList &offsets, int pressX, int currentX, bool insert);
    void createProxies();
    void pushMoveUndoCommand(QMouseEvent *event);
    void notifyBlocksOperated();
    void updatePlayDurationDuringMove();

    // Trimming and snapping.
    bool trimLeftStep(QMouseEvent *event);
    bool trimRightStep(QMouseEvent *event);
    bool resizeHeadTails(QMouseEvent *event);
    void snapSelection(QMouseEvent *event, int kind);
    void collectEdgeTimes(std::vector<qint64> &out, bool selected, int kind) const;
    static qint64 nearestSnapOffset(const std::vector<qint64> &snapTimes, const std::vector<qint64> &edgeTimes);
    // Snap times sorted, each value once with the first place it has in the list.
    using SnapIndex = std::vector<std::pair<qint64, size_t>>;
    static void buildSnapIndex(const std::vector<qint64> &snapTimes, SnapIndex &out);
    static qint64 nearestSnapOffset(const SnapIndex &index, const std::vector<qint64> &edgeTimes);
    void applySnapDelta(qint64 delta, int kind);

    // How long the timer waits for a pointer the given distance outside the view (the distance
    // minus one, as the ticks measure it).
    static int autoScrollInterval(int outside);
    // The operation the model reports for an edit mode: 1 and 2 trim, the rest moves.
    static int operationOf(int editMode) { return editMode == 1 || editMode == 2 ? editMode : 0; }

public slots:
    void mediaDeleted(QMediaBlockChunk *clip);
    void headTailMediaDeleted(QEffectHeadTailChunk *item);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void pressOnEmpty(QMouseEvent *event);
    bool pressSelect(QMouseEvent *event);
    void selectOnPress(bool multi, QMediaBlockChunk *clip);
    bool releaseSelection(QMouseEvent *event);
    void endUndoGroup();
    void updateTip();
    void autoScrollTick();
    void startTimers(const QPoint &position);
    qint64 pixelsToTime(int px) const;
    int horizontalValue() const;
    QTrackItemChunk *rowTrack(int row) const;
    int rowCount() const;
    QTrackItemChunk *trackAtPoint(int x, int y, bool *readable) const;
    // Visits the selected items of every row, skipping the tracks without selection; the visit
    // ends when the function answers false.
    void forSelectedItems(const std::function<bool(int row, QTrackItemChunk *, QBaseTrackChunk *)> &visit) const;
    void prepareSnapTimes(bool recordMoveState);
    // The edge setters shared by the trim steps and the snapping: the clip's new length n is
    // limited by its source (sourceLimit, < 0 for none), by the neighbour given, its minimum and
    // maximum length and the timeline's start or fixed length.
    void setLeftEdge(QMediaBlockChunk *c, qint64 end, qint64 n, qint64 sourceTotal, const QBaseTrackChunk *stop,
                     qint64 minimum) const;
    void setRightEdge(QMediaBlockChunk *c, qint64 n, qint64 sourceLimit, const QBaseTrackChunk *stop,
                      qint64 minimum) const;

    QTrackView *m_view;
    QTrackManager *m_trackManager = nullptr;
    bool m_ctrlHeld = false;
    QBasicTimer m_autoScrollTimer;
    QBasicTimer m_notifyTimer;
    QMediaBlockChunk *m_pressedClip = nullptr;
    QEffectHeadTailChunk *m_pressedHeadTail = nullptr;
    QPersistentModelIndex m_pressedIndex;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_isMouseOperating = false;
    QBlockTipsWgt *m_tips = nullptr;
    int m_editMode = 0;
    bool m_leftButtonDown = false;
    QMediaBlockChunk *m_lastUnselectedClip = nullptr;
    QMediaBlockChunk *m_lastSelectedClip = nullptr;
    unsigned int m_pressCount = 0;
    bool m_dragInProgress = false;
    bool m_multiAtPress = false;
    // Where the last mouse event put the pointer (global): the timers replay it, as the pointer
    // held still outside the view sends no events of its own.
    QPoint m_lastGlobalPos;
    Qt::KeyboardModifiers m_lastModifiers = Qt::NoModifier;
    std::vector<QMediaBlockChunk *> m_proxies;
    // The view's snap list sorted once per press (and after each change of it), not per step.
    SnapIndex m_snapIndex;
    bool m_snapIndexValid = false;
};
