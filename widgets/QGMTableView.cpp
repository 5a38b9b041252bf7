/*
 * Sets up a row-selecting table and connects mouse and timer events to the shared hover state in
 * m_hover. A mouse move passes on the cell under the pointer; when the timer fires and a tip is
 * due, showToolTip resolves the hovered cell to an index, asks for its text and hands that over
 * for display. Subclasses can override the text and the test for a new cell.
 */
#include "widgets/QGMTableView.h"

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMBaseStyleDelegate.h"

#include <QHeaderView>
#include <QTimer>

QGMTableView::QGMTableView(QWidget *parent)
    : QGMHoverItemView(parent)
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
    m_hover.toolTipTimer = new QTimer(this);
    connect(m_hover.toolTipTimer, &QTimer::timeout, this, &QGMTableView::OnToolTipTimer);
}

QGMTableView::~QGMTableView() = default;

void QGMTableView::setToolTipTextFunction(ToolTipTextFunction function) { m_toolTipFunction = function; }

bool QGMTableView::isReShowToolTipText(int row, int column)
{
    return row != m_hover.hoverRow || column != m_hover.hoverColumn;
}

void QGMTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const auto cell = m_hover.cellUnder(event);
    // The comparison is made while m_hover still holds the cell from before this move.
    m_hover.moveTo(cell.first, cell.second, isReShowToolTipText(cell.first, cell.second));
}

void QGMTableView::OnToolTipTimer()
{
    if (m_hover.toolTipDue())
        showToolTip(m_hover.hoverRow, m_hover.hoverColumn);
}

void QGMTableView::showToolTip(int row, int column)
{
    const QModelIndex index = m_hover.toolTipIndex(row, column);
    if (!index.isValid())
        return;
    QString text = showToolTipText(index);
    // A function that is set wins even if it returns an empty string.
    if (m_toolTipFunction)
        text = m_toolTipFunction(index);
    m_hover.showToolTipText(text);
}

QString QGMTableView::showToolTipText(const QModelIndex &index)
{
    return m_hover.defaultToolTipText(index);
}
