#include "widgets/QGMListView.h"

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseSortModel.h"

#include <QCursor>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

struct QGMListView::Private
{
    int hoverRow = -1;
    int hoverColumn = -1;
    QBaseDetailsModel *detailsModel = nullptr;
    QGMBaseSortModel *sortModel = nullptr;
    QBaseIconListDelegate *styleDelegate = nullptr;
    bool toolTipEnabled = false;
    int toolTipDelay = 1000;
    QTimer *toolTipTimer = nullptr;
    QDateTime lastHoverChange;
    bool toolTipShown = false;
    bool dragStarted = false;
};

QGMListView::QGMListView(QWidget *parent)
    : QListView(parent)
    , d(new Private)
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

void QGMListView::setToolTipEnabled(bool on)
{
    d->toolTipEnabled = on;
    d->toolTipTimer->start(100);
}

bool QGMListView::isOverItemButton() const
{
    return d->styleDelegate && d->styleDelegate->isOverItemButton();
}

void QGMListView::setVerticalScrollBar(QScrollBar *bar)
{
    QListView::setVerticalScrollBar(bar);
    connect(bar, &QScrollBar::actionTriggered, this, &QGMListView::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &QGMListView::verticalScrollbarValueChanged);
}

void QGMListView::repaintRow(int row)
{
    if (!model() || row < 0)
        return;
    for (int c = model()->columnCount() - 1; c >= 0; --c) {
        const QModelIndex index = model()->index(row, c);
        if (index.isValid())
            update(index);
    }
}

void QGMListView::setHoverRow(int row)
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

void QGMListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    QPoint pos = event->pos();
    if (d->dragStarted) {
        d->dragStarted = false;
        pos = viewport()->mapFromGlobal(QCursor::pos());
    }
    const int row = indexAt(pos).row();
    const int column = indexAt(event->pos()).column();
    if (row != d->hoverRow || column != d->hoverColumn) {
        d->toolTipShown = false;
        d->lastHoverChange = QDateTime::currentDateTime();
        QToolTip::hideText();
    }
    setHoverRow(row);
    d->hoverColumn = column;
}

void QGMListView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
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

void QGMListView::OnToolTipTimer()
{
    if (d->toolTipShown || !d->lastHoverChange.isValid())
        return;
    if (d->lastHoverChange.msecsTo(QDateTime::currentDateTime()) > d->toolTipDelay) {
        d->toolTipShown = true;
        showToolTip(d->hoverRow, d->hoverColumn);
    }
}

void QGMListView::showToolTip(int row, int column)
{
    if (!d->toolTipEnabled || !model())
        return;
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid())
        return;
    const QString text = showToolTipText(index);
    if (!text.isEmpty())
        QToolTip::showText(QCursor::pos(), text, this);
}

QString QGMListView::showToolTipText(const QModelIndex &index)
{
    if (d->sortModel) {
        const QModelIndex source = index.model() == d->sortModel ? d->sortModel->mapToSource(index) : index;
        return source.data(Qt::DisplayRole).toString();
    }
    if (d->detailsModel)
        return index.data(Qt::DisplayRole).toString();
    return QString();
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
    if (!d->styleDelegate || !d->styleDelegate->isOverItemButton())
        QListView::mouseDoubleClickEvent(event);
}

void QGMListView::startDrag(Qt::DropActions supportedActions)
{
    QListView::startDrag(supportedActions);
    setDragStarted();
}
