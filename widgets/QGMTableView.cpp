#include "widgets/QGMTableView.h"

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMBaseStyleDelegate.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>

struct QGMTableView::Private
{
    int hoverRow = -1;
    int hoverColumn = -1;
    QBaseDetailsModel *detailsModel = nullptr;
    QGMBaseSortModel *sortModel = nullptr;
    QGMBaseStyleDelegate *styleDelegate = nullptr;
    bool toolTipEnabled = false;
    int toolTipDelay = 1000;
    QTimer *toolTipTimer = nullptr;
    QDateTime lastHoverChange;
    bool toolTipShown = false;
    bool dragStarted = false;
    ToolTipTextFunction toolTipFunction = nullptr;
};

QGMTableView::QGMTableView(QWidget *parent)
    : QTableView(parent)
    , d(new Private)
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

void QGMTableView::setToolTipEnabled(bool on)
{
    d->toolTipEnabled = on;
    d->toolTipTimer->start(100);
}

bool QGMTableView::isOverItemButton() const
{
    return d->styleDelegate && d->styleDelegate->isOverItemButton();
}

void QGMTableView::repaintRow(int row)
{
    if (!model() || row < 0)
        return;
    for (int c = model()->columnCount() - 1; c >= 0; --c) {
        const QModelIndex index = model()->index(row, c);
        if (index.isValid())
            update(index);
    }
}

void QGMTableView::setHoverRow(int row)
{
    if (row == d->hoverRow)
        return;
    if (d->sortModel)
        d->sortModel->drawAttribute().setHoverRow(row);
    if (d->detailsModel)
        d->detailsModel->drawAttribute().setHoverRow(row);
    if (d->sortModel || d->detailsModel) {
        repaintRow(d->hoverRow);
        repaintRow(row);
        d->hoverRow = row;
    }
    if (d->styleDelegate)
        d->styleDelegate->setHoverRow(row);
}

bool QGMTableView::isReShowToolTipText(int row, int column)
{
    return row != d->hoverRow || column != d->hoverColumn;
}

void QGMTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    QPoint pos = event->pos();
    if (d->dragStarted) {
        d->dragStarted = false;
        pos = viewport()->mapFromGlobal(QCursor::pos());
    }
    const int row = indexAt(pos).row();
    const int column = indexAt(event->pos()).column();
    if (isReShowToolTipText(row, column)) {
        d->toolTipShown = false;
        d->lastHoverChange = QDateTime::currentDateTime();
        QToolTip::hideText();
    }
    setHoverRow(row);
    d->hoverColumn = column;
}

void QGMTableView::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    if (d->sortModel)
        d->sortModel->drawAttribute().setHoverRow(-1);
    if (d->detailsModel)
        d->detailsModel->drawAttribute().setHoverRow(-1);
    if (d->styleDelegate)
        d->styleDelegate->setHoverRow(-1);
    repaintRow(d->hoverRow);
    d->hoverRow = -1;
    d->hoverColumn = -1;
}

void QGMTableView::OnToolTipTimer()
{
    if (d->toolTipShown || !d->lastHoverChange.isValid())
        return;
    if (d->lastHoverChange.msecsTo(QDateTime::currentDateTime()) > d->toolTipDelay) {
        d->toolTipShown = true;
        showToolTip(d->hoverRow, d->hoverColumn);
    }
}

void QGMTableView::showToolTip(int row, int column)
{
    if (!d->toolTipEnabled || !model())
        return;
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid())
        return;
    QString text = showToolTipText(index);
    if (d->toolTipFunction)
        text = d->toolTipFunction(index);
    if (!text.isEmpty())
        QToolTip::showText(QCursor::pos(), text, this);
}

QString QGMTableView::showToolTipText(const QModelIndex &index)
{
    if (d->sortModel) {
        const QModelIndex source = index.model() == d->sortModel ? d->sortModel->mapToSource(index) : index;
        return source.data(Qt::DisplayRole).toString();
    }
    if (d->detailsModel)
        return index.data(Qt::DisplayRole).toString();
    return QString();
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
    if (!d->styleDelegate || !d->styleDelegate->isOverItemButton())
        QTableView::mouseDoubleClickEvent(event);
}

void QGMTableView::startDrag(Qt::DropActions supportedActions)
{
    QAbstractItemView::startDrag(supportedActions);
    setDragStarted();
}
