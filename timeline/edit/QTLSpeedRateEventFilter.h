#pragma once

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"
#include "timeline/model/QTLSpeedRateController.h"

#include <QList>

class QMediaBlockChunk;
class QMouseEvent;
class QTLMediaChunk;
class QTLSpeedRateDelegate;
class QTrackView;

// Edits the playback speed of clips. A clip's speed is a list of segments
// laid end to end over its whole source (first: source length, second:
// timeline length; a segment without source is a freeze frame); the clip's
// trims and duration place its window on that list. The right edge of a
// segment in the speed strip is dragged to change its length and so its rate;
// a click selects a segment; the menus and dialogs call the operations below.
// Every change the user makes is one undo step.
class QTLSpeedRateEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLSpeedRateEventFilter(QTrackView *view);
    ~QTLSpeedRateEventFilter() override;

    static bool isTimeInsideItem(QTLMediaChunk *item, qint64 time);
    // Asked with 0: the cut before the window, 1: the visible part, 2: the cut after.
    static qint64 segmentVisiblePart(QTLMediaChunk *clip, qint64 start, qint64 length, int part);
    void applySpeedState(QTLMediaChunk *clip, const SpeedEditState *state);
    QTLSpeedRateDelegate *speedRateDelegate() const;
    SpeedEditState currentState(QMediaBlockChunk *clip) const;

    bool speedSegmentAt(const QPoint &point, QMediaBlockChunk **clip, qint64 *segmentStart, qint64 *sourceLength,
                        qint64 *length);
    bool setMediaSpeedDuration(QMediaBlockChunk *clip, qint64 position, qint64 length);
    bool deleteMediaSpeed(QMediaBlockChunk *clip, qint64 position);
    // The rate actually used is written back; 0 when refused.
    qint64 setMediaFileSpeedRate(QMediaBlockChunk *clip, double &rate);
    void addFreezeFrameSelected();
    bool insertFreezeFrameAt(qint64 time, bool refresh);
    bool initMediaSpeedData(QTLMediaChunk *clip, QList<QTLSpeedSegment> list);

    void resetEditState() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QMediaBlockChunk *selectedClip() const;
    QMediaBlockChunk *dragClip() const;

public slots:
    void mediaOperatedTrimChange(QMediaBlockChunk *clip, int operation);
    void deletedBlockChunk(QMediaBlockChunk *clip, bool deleted) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool segmentParts(QTLMediaChunk *clip, qint64 position, qint64 &before, qint64 &visible, qint64 &after);
    struct SegmentHit
    {
        qint64 start = 0;
        qint64 sourceLength = 0;
        qint64 length = 0;
        bool nearEdge = false;
    };
    bool hitSpeedSegment(QMediaBlockChunk *clip, const QPoint &point, SegmentHit &hit);
    QMediaBlockChunk *clipAtSpeedBar(const QPoint &point, QRect *stripRect = nullptr);
    bool setSegmentLength(QMediaBlockChunk *clip, qint64 position, qint64 newLength);
    bool removeSpeedSegment(QMediaBlockChunk *clip, qint64 position);
    bool insertFreezeFrame(QMediaBlockChunk *clip, qint64 position);
    void pushSpeedUndo(QMediaBlockChunk *clip, const SpeedEditState &oldState, const SpeedEditState &newState,
                       const QString &name);
    void commitDragUndo();
    void showSpeedTip(const QPoint &cursor);
    void refreshView();
    bool mousePressEvent(QMouseEvent *event);
    bool mouseMoveEvent(QMouseEvent *event);
    bool mouseReleaseEvent(QMouseEvent *event);

    struct Private;
    Private *d;
};
