#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QBaseTrackChunk;
class QGMTLUndoManager;
class QMediaBlockChunk;
class QTLTimelineInfo;
class QTrackView;

// Common base of the track view's item editors. Each editor is a child of the
// view and watches the view's viewport as an event filter; the last one
// installed sees an event first, and one that returns true from eventFilter
// ends its way. The base keeps the editor's name and its view and offers the
// geometry and services that every editor needs.
class QTLBaseTrackViewEventFilter : public QObject
{
    Q_OBJECT
public:
    // parent is the track view (or null for an editor that works on nothing).
    explicit QTLBaseTrackViewEventFilter(QObject *parent);
    ~QTLBaseTrackViewEventFilter() override;

    void installOnViewport();
    QTLTimelineInfo *timelineInfo() const;
    QTrackView *trackView() const;

    virtual void resetEditState();
    virtual void setName(const QString &name);
    virtual QString name() const;
    virtual QGMTLUndoManager *undoManager() const;
    // The row's rectangle without its separator line (the top one, tracks show in reverse order).
    virtual QRect trackRowRect(const QModelIndex &row) const;
    // The block's rectangle inside a row rectangle, in viewport coordinates; null rectangle for no block.
    virtual QRect blockRect(QRect rowRect, QBaseTrackChunk *block) const;
    virtual void showBlockTip(bool show, const QPoint &position, const QString &text);

public slots:
    virtual void deletedBlockChunk(QMediaBlockChunk *clip, bool flag);

private:
    struct Private;
    Private *d;
};
