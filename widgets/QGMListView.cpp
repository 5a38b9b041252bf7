/*
 * Feeds mouse, timer and key events of an icon-mode list into the hover state m_hover, which the
 * base view supplies. A mouse move finds the cell and updates the hover; the timer later asks
 * whether a tool tip is due and shows it for that same cell. The text passes through a virtual
 * method, so a subclass can change it alone.
 */
#include "widgets/QGMListView.h"

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseSortModel.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

QGMListView::QGMListView(QWidget *parent)
    : QGMHoverItemView(parent)
{
    setAcceptDrops(true);
    // Without tracking, moves arrive only while a button is held and the hover would not follow
    // the mouse.
    setMouseTracking(true);
    setViewMode(QListView::IconMode);
    setFrameStyle(0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_hover.toolTipTimer = new QTimer(this);
    connect(m_hover.toolTipTimer, &QTimer::timeout, this, &QGMListView::OnToolTipTimer);
}

QGMListView::~QGMListView() = default;

int QGMListView::hoverColumn() const { return m_hover.hoverColumn; }

void QGMListView::setVerticalScrollBar(QScrollBar *bar)
{
    QListView::setVerticalScrollBar(bar);
    connect(bar, &QScrollBar::actionTriggered, this, &QGMListView::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &QGMListView::verticalScrollbarValueChanged);
}

void QGMListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const auto cell = m_hover.cellUnder(event);
    // The comparison is evaluated before moveTo() runs, while m_hover still holds the previous
    // cell.
    m_hover.moveTo(cell.first, cell.second, cell.first != m_hover.hoverRow || cell.second != m_hover.hoverColumn);
}

void QGMListView::OnToolTipTimer()
{
    if (m_hover.toolTipDue())
        showToolTip(m_hover.hoverRow, m_hover.hoverColumn);
}

void QGMListView::showToolTip(int row, int column)
{
    const QModelIndex index = m_hover.toolTipIndex(row, column);
    if (index.isValid())
        m_hover.showToolTipText(showToolTipText(index));
}

QString QGMListView::showToolTipText(const QModelIndex &index)
{
    return m_hover.defaultToolTipText(index);
}

void QGMListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace) {
        // Returning here keeps Backspace from the base view, which gets the other keys.
        emit emitKeyBackspace();
        return;
    }
    QGMHoverItemView::keyPressEvent(event);
}
