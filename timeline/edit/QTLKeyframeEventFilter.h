#pragma once

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"

#include <QList>

class QBaseMediaDataController;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyframeChunk;
class QMediaBlockChunk;
class QMimeData;
class QMouseEvent;
class QTLKeyframeDelegate;
class QTLMediaChunk;
class QTrackView;

// Edits the keyframes of clips on the tracks: a click on a mark selects it
// (and its clip) and moves the play head there, a drag moves it between its
// neighbours, and keyframes dragged in from the attribute panel are dropped
// onto a clip. Keyframe times are source times: a keyframe lies on the
// timeline at clip start + time - left trim. The marks' geometry is the
// keyframe painter's.
class QTLKeyframeEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLKeyframeEventFilter(QTrackView *view);
    ~QTLKeyframeEventFilter() override;

    QTLKeyframeDelegate *keyframeDelegate() const;
    // The clip under a keyframe drag from outside, while the work area decodes the drop.
    QMediaBlockChunk *pressedItem() const;
    QKeyframeChunk *selectedKeyframe() const;

    // One keyframe of a drop, its time relative to the first of the dragged group.
    void addPendingKeyframe(qint64 time, QBaseMediaDataController *values);
    void clearPendingKeyframes();
    int pendingCount() const;

    // No signal, no undo. Null without keyframe support or, without replace, when one lies within 1 ms.
    QKeyframeChunk *createKeyframe(QTLMediaChunk *clip, qint64 time, QBaseMediaDataController *values, bool replace);
    // Called back by the undo commands.
    QKeyframeChunk *addKeyframe(QTLMediaChunk *clip, qint64 time, QBaseMediaDataController *values, bool replace);
    // The user's add: one undo step, the new keyframe selected and under the play head.
    QKeyframeChunk *addKeyframeInfo(QTLMediaChunk *clip, qint64 time, QBaseMediaDataController *values);
    void addKeyframeAtPlayhead(QBaseMediaDataController *values);
    bool removeKeyframe(QTLMediaChunk *clip, QKeyframeChunk *keyframe);
    bool removeKeyframeAt(QTLMediaChunk *clip, qint64 time);
    bool moveKeyframe(QTLMediaChunk *clip, qint64 oldTime, qint64 newTime);
    void clearKeyframeSelection(bool notify);
    bool deleteSelectedKeyframes();
    void seekToKeyframe(QTLMediaChunk *clip, QKeyframeChunk *keyframe);

    // A keyframe drag is taken only from a widget of this process (source) with a token the
    // registry knows; anything else is passed on untouched.
    bool acceptsDrag(const QMimeData *data, const QObject *source) const;
    bool dragEnter(QDragEnterEvent *event, const QObject *source);
    bool dragMove(QDragMoveEvent *event);
    bool dragLeave(QEvent *event);
    bool drop(QDropEvent *event);

    void resetEditState() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void emitKeyframeSelectChange();
    void emitAddedKeyframe(QMediaBlockChunk *clip, QKeyframeChunk *keyframe);
    void emitPressKeyframe(QMediaBlockChunk *clip, QKeyframeChunk *keyframe);
    // The work area decodes the payload during this signal and calls addPendingKeyframe.
    void emitDragAddKeyframe(QMimeData *data);

public slots:
    void deletedBlockChunk(QMediaBlockChunk *clip, bool deleted) override;
    bool changeKeyframeCheck(QKeyframeChunk *keyframe, int state);
    void mediaBlockSelectChange();
    void setMediaKeyframeUnSelect(QTLMediaChunk *clip);
    void playTimeChanged(qlonglong time);

private:
    QKeyframeChunk *keyframeAt(const QPoint &p, QMediaBlockChunk **clip) const;
    bool dropTarget(const QPoint &p, QMediaBlockChunk **clip, qint64 *time) const;
    void setDropClip(QMediaBlockChunk *clip);
    void finishDrop();
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void repaint();

    struct Private;
    Private *d;
};
