#pragma once

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"

class QDropEvent;
class QEffectHeadTailChunk;
class QMediaBlockChunk;
class QMimeData;
class QTLHeadTailDelegate;
class QTLHeadTailManager;
class QTrackView;

// Opening and closing items: an effect dragged from the library is previewed
// on the clip half under the pointer and replaces the clip's item of that side
// on drop. Selecting and resizing the items is the clip editor's; this filter
// only takes drags. It owns the timeline's head/tail manager; the item undo
// commands call the on* operations.
class QTLHeadTailEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLHeadTailEventFilter(QTrackView *view);
    ~QTLHeadTailEventFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    QTLHeadTailManager *headTailManager() const { return m_manager; }
    QTLHeadTailManager *headTailManagerOf() const { return m_manager; }
    // The drag item, created on first call; the work area fills it at drag enter.
    QEffectHeadTailChunk *createHeadTailChunk();
    QTLHeadTailDelegate *headTailDelegate() const;

    // Drag events with the drag's source passed apart (Qt knows it only while a real drag runs).
    bool handleDragEnter(QDropEvent *event, const QObject *source);
    bool handleDragMove(QDropEvent *event);
    bool handleDragLeave(QEvent *event);
    bool handleDrop(QDropEvent *event);
    // First row from the point's row up, then down, with a clip of the type that takes items; -1 when none.
    int headTailDropRow(const QPoint &point, int mediaType) const;

    void deleteSelectHeadTail();
    // Unchecks every opening and closing item.
    void clearHeadTailSelection();
    // Drops the preview items a drag left on the clips.
    void resetEditor();
    void setShowWhileResizing(bool on) { m_showWhileResizing = on; }
    bool showWhileResizing() const { return m_showWhileResizing; }
    void setFollowClipRange(bool on) { m_followClipRange = on; }
    bool followClipRange() const { return m_followClipRange; }
    bool relaxesMinLength(QMediaBlockChunk *clip) const;
    qint64 roomForHeadTail(QMediaBlockChunk *clip, bool opening) const;

    // Called by the item undo commands while they replay.
    void onHeadTailChanged(QMediaBlockChunk *clip, QEffectHeadTailChunk *item, bool notify);
    void onHeadTailRemoved(QEffectHeadTailChunk *item, bool notify);
    bool onHeadTailAdded(QEffectHeadTailChunk *item, int checkState);
    bool setHeadTailDurationAndUpdate(QEffectHeadTailChunk *item, qint64 length);

signals:
    void emitDragAddHeadTail(QMimeData *data);

public slots:
    void mediaOperateStart();
    void mediaOperateEnd();
    void mediaOperatedTrimChange(QMediaBlockChunk *clip, int operation);

private:
    bool placeOnClip(int contentX, QMediaBlockChunk *clip);
    void detachDragItem();
    bool addDroppedItem();
    void repaint();

    QTrackView *m_view;
    QTLHeadTailManager *m_manager;
    bool m_dragActive = false;
    qint64 m_dragLength = 0;
    QEffectHeadTailChunk *m_dragItem = nullptr;
    bool m_showWhileResizing = false;
    bool m_followClipRange = false;
};
