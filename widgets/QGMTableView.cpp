#include "widgets/QGMTableView.h"

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMBaseStyleDelegate.h"
#include "widgets/QGMItemViewHover.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

struct QGMTableView::Private : QGMItemViewHover<QGMBaseStyleDelegate>
{
    using QGMItemViewHover::QGMItemViewHover;
    ToolTipTextFunction toolTipFunction = nullptr;
};

QGMTableView::QGMTableView(QWidget *parent)
    : QTableView(parent)
    , d(new Private(this))
{
    setAcceptDrops(true);
    setMouseTracking(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    verticalHeader()->hide();
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setShowGrid(false);
    setSortingEnabled(true);
    setFrameStyle(0);
    verticalHeader()->setDefaultSectionSize(27);
    setContextMenuPolicy(Qt::CustomContextMenu);
    d->toolTipTimer = new QTimer(this);
    connect(d->toolTipTimer, &QTimer::timeout, this, &QGMTableView::OnToolTipTimer);
}

QGMTableView::~QGMTableView()
{
    delete d;
}

void QGMTableView::setDetailsModel(QBaseDetailsModel *model) { d->detailsModel = model; }
void QGMTableView::setSortModel(QGMBaseSortModel *model) { d->sortModel = model; }
void QGMTableView::setStyleDelegate(QGMBaseStyleDelegate *delegate) { d->styleDelegate = delegate; }
void QGMTableView::setDragStarted() { d->dragStarted = true; }
void QGMTableView::setToolTipTextFunction(ToolTipTextFunction function) { d->toolTipFunction = function; }
int QGMTableView::hoverRow() const { return d->hoverRow; }

void QGMTableView::setToolTipEnabled(bool on) { d->setToolTipEnabled(on); }
bool QGMTableView::isOverItemButton() const { return d->isOverItemButton(); }
void QGMTableView::setHoverRow(int row) { d->setHoverRow(row); }

bool QGMTableView::isReShowToolTipText(int row, int column)
{
    return row != d->hoverRow || column != d->hoverColumn;
}

void QGMTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const auto cell = d->cellUnder(event);
    d->moveTo(cell.first, cell.second, isReShowToolTipText(cell.first, cell.second));
}

void QGMTableView::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    d->leave();
}

void QGMTableView::OnToolTipTimer()
{
    if (d->toolTipDue())
        showToolTip(d->hoverRow, d->hoverColumn);
}

void QGMTableView::showToolTip(int row, int column)
{
    const QModelIndex index = d->toolTipIndex(row, column);
    if (!index.isValid())
        return;
    QString text = showToolTipText(index);
    if (d->toolTipFunction)
        text = d->toolTipFunction(index);
    d->showToolTipText(text);
}

QString QGMTableView::showToolTipText(const QModelIndex &index)
{
    return d->defaultToolTipText(index);
}

void QGMTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        emit emitCurrentChanged(current);
}

void QGMTableView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
        QWidget::keyPressEvent(event);
        return;
    case Qt::Key_Return:
        if (selectionModel() && !selectionModel()->selectedRows(1).isEmpty())
            emit emitEnterSelect();
        return;
    default:
        QAbstractItemView::keyPressEvent(event);
    }
}

void QGMTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!d->isOverItemButton())
        QTableView::mouseDoubleClickEvent(event);
}

void QGMTableView::startDrag(Qt::DropActions supportedActions)
{
    QAbstractItemView::startDrag(supportedActions);
    setDragStarted();
}
