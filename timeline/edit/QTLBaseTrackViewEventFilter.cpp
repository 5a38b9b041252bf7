/*
 * Holds what the track view's editors share: a name, the view, and the step from rows and blocks
 * to viewport rectangles. The view is taken once, from the parent; with any other parent it stays
 * null, and the methods then return null or empty results or do nothing. Watching starts only when
 * installOnViewport is called.
 */
#include "timeline/edit/QTLBaseTrackViewEventFilter.h"

#include "timeline/model/QBaseTrackChunk.h"
#include "timeline/view/QTrackView.h"

#include <QScrollBar>

struct QTLBaseTrackViewEventFilter::Private
{
    QString name;
    QTrackView *view = nullptr;
};

QTLBaseTrackViewEventFilter::QTLBaseTrackViewEventFilter(QObject *parent)
    : QObject(parent), d(new Private)
{
    d->view = qobject_cast<QTrackView *>(parent);
}

QTLBaseTrackViewEventFilter::~QTLBaseTrackViewEventFilter() { delete d; }

void QTLBaseTrackViewEventFilter::installOnViewport()
{
    if (d->view)
        d->view->viewport()->installEventFilter(this);
}

QTLTimelineInfo *QTLBaseTrackViewEventFilter::timelineInfo() const
{
    return d->view ? d->view->timelineInfo() : nullptr;
}

QTrackView *QTLBaseTrackViewEventFilter::trackView() const { return d->view; }

void QTLBaseTrackViewEventFilter::resetEditState() {}

void QTLBaseTrackViewEventFilter::setName(const QString &name) { d->name = name; }

QString QTLBaseTrackViewEventFilter::name() const { return d->name; }

void QTLBaseTrackViewEventFilter::deletedBlockChunk(QMediaBlockChunk *, bool) {}

QGMTLUndoManager *QTLBaseTrackViewEventFilter::undoManager() const
{
    return d->view ? d->view->undoManager() : nullptr;
}

QRect QTLBaseTrackViewEventFilter::trackRowRect(const QModelIndex &row) const
{
    if (!d->view)
        return QRect();
    const QRect r = d->view->visualRect(row);
    // Only the top edge moves: a row from y 40 to 69 gives 41 to 69.
    return QRect(QPoint(r.left(), r.top() + 1), r.bottomRight());
}

QRect QTLBaseTrackViewEventFilter::blockRect(QRect rowRect, QBaseTrackChunk *block) const
{
    QTLTimelineInfo *info = timelineInfo();
    if (!block || !info)
        return QRect(0, 0, -1, -1);
    const int h = d->view->horizontalBar() ? d->view->horizontalBar()->value() : 0;
    // Block positions are counted from the start of the scrolled content, so the scroll value is
    // taken off. With row left 0, start 500, scroll 120 and width 80, the block spans x 380 to
    // 459; the -1 is there because QRect corners are inclusive.
    const int x1 = rowRect.left() + block->startPos(info, false) - h;
    return QRect(QPoint(x1, rowRect.top()), QPoint(x1 + block->widthPos(info, false) - 1, rowRect.bottom()));
}

void QTLBaseTrackViewEventFilter::showBlockTip(bool show, const QPoint &position, const QString &text)
{
    if (d->view)
        d->view->showBlockTip(show, position, text);
}
