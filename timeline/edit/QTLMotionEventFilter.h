#pragma once

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"

class QDropEvent;
class QFileMotionBlockChunk;
class QMediaBlockChunk;
class QMimeData;
class QMotionBlockChunk;
class QMouseEvent;
class QTLMotionDelegate;
class QTLMotionManager;
class QTrackView;

// Motions on the track rows: a motion dragged from the library lands on a
// clip that takes its kind; the motion button on a clip with motions lights
// on hover and, clicked, selects the clip and tells the attribute panel. It
// owns the timeline's motion manager; the motion undo commands call the
// *AndUpdate operations.
class QTLMotionEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLMotionEventFilter(QTrackView *view);
    ~QTLMotionEventFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    QTLMotionManager *motionManager() const { return m_manager; }
    // The drag item, created on first call; the work area fills it at drag enter.
    QMotionBlockChunk *dragMotion();
    QTLMotionDelegate *motionDelegate() const;

    // Drag events with the drag's source passed apart (Qt knows it only while a real drag runs).
    bool handleDragEnter(QDropEvent *event, const QObject *source);
    bool handleDragMove(QDropEvent *event);
    bool handleDragLeave(QEvent *event);
    bool handleDrop(QDropEvent *event);
    // First row from the point's row up, then down, with a clip that takes the dragged kind; -1 when none.
    int motionDropRow(const QPoint &point) const;
    // The clip whose motion button holds the viewport point, or null.
    QMediaBlockChunk *motionButtonAt(const QPoint &point) const;

    QFileMotionBlockChunk *createFileMotion(QMediaBlockChunk *clip);
    void destroyFileMotion(QMotionBlockChunk *item);
    QMotionBlockChunk *addMotionFromFile(QMotionBlockChunk *description);
    void removeMotionByUi(QMotionBlockChunk *motion);

    // Called by the motion undo commands while they replay.
    void insertMotionAndUpdate(QMediaBlockChunk *clip, QMotionBlockChunk *motion, int index);
    void removeMotionAndUpdate(QMotionBlockChunk *motion);

signals:
    void emitDragAddMotion(QMimeData *data);
    // A clip's motion button was clicked.
    void emitPressMotionCtrl(QMediaBlockChunk *clip);

public slots:
    void deletedBlockChunk(QMediaBlockChunk *clip, bool flag) override;

private:
    bool mousePress(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    void previewMotionAt(const QPoint &point);
    bool takesDragKind(QMediaBlockChunk *clip) const;
    bool dragUsable() const;
    void resetDragMotion();
    void repaint();

    QTrackView *m_view;
    QTLMotionManager *m_manager;
    bool m_dragActive = false;
    QMotionBlockChunk *m_dragMotion = nullptr;
    QMediaBlockChunk *m_pressedClip = nullptr;
    bool m_pressed = false;
};
