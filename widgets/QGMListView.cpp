#include "widgets/QGMListView.h"

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMItemViewHover.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

struct QGMListView::Private : QGMItemViewHover<QBaseIconListDelegate>
{
    using QGMItemViewHover::QGMItemViewHover;
};

QGMListView::QGMListView(QWidget *parent)
    : QListView(parent)
    , d(new Private(this))
{
    setAcceptDrops(true);
    setMouseTracking(true);
    setViewMode(QListView::IconMode);
    setFrameStyle(0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    d->toolTipTimer = new QTimer(this);
    connect(d->toolTipTimer, &QTimer::timeout, this, &QGMListView::OnToolTipTimer);
}

QGMListView::~QGMListView()
{
    delete d;
}

void QGMListView::setDetailsModel(QBaseDetailsModel *model) { d->detailsModel = model; }
void QGMListView::setSortModel(QGMBaseSortModel *model) { d->sortModel = model; }
void QGMListView::setStyleDelegate(QBaseIconListDelegate *delegate) { d->styleDelegate = delegate; }
void QGMListView::setDragStarted() { d->dragStarted = true; }
int QGMListView::hoverRow() const { return d->hoverRow; }
int QGMListView::hoverColumn() const { return d->hoverColumn; }

void QGMListView::setToolTipEnabled(bool on) { d->setToolTipEnabled(on); }
bool QGMListView::isOverItemButton() const { return d->isOverItemButton(); }
void QGMListView::setHoverRow(int row) { d->setHoverRow(row); }

void QGMListView::setVerticalScrollBar(QScrollBar *bar)
{
    QListView::setVerticalScrollBar(bar);
    connect(bar, &QScrollBar::actionTriggered, this, &QGMListView::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &QGMListView::verticalScrollbarValueChanged);
}

void QGMListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const auto cell = d->cellUnder(event);
    d->moveTo(cell.first, cell.second, cell.first != d->hoverRow || cell.second != d->hoverColumn);
}

void QGMListView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    d->leave();
}

void QGMListView::OnToolTipTimer()
{
    if (d->toolTipDue())
        showToolTip(d->hoverRow, d->hoverColumn);
}

void QGMListView::showToolTip(int row, int column)
{
    const QModelIndex index = d->toolTipIndex(row, column);
    if (index.isValid())
        d->showToolTipText(showToolTipText(index));
}

QString QGMListView::showToolTipText(const QModelIndex &index)
{
    return d->defaultToolTipText(index);
}

void QGMListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (current.isValid())
        emit emitCurrentChanged(current);
}

void QGMListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
        QWidget::keyPressEvent(event);
        return;
    case Qt::Key_Return:
        if (selectionModel() && !selectionModel()->selectedRows(1).isEmpty())
            emit emitEnterSelect();
        return;
    case Qt::Key_Backspace:
        emit emitKeyBackspace();
        return;
    default:
        QAbstractItemView::keyPressEvent(event);
    }
}

void QGMListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!d->isOverItemButton())
        QListView::mouseDoubleClickEvent(event);
}

void QGMListView::startDrag(Qt::DropActions supportedActions)
{
    QListView::startDrag(supportedActions);
    setDragStarted();
}
