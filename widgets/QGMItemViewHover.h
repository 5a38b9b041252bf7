#pragma once

// Hover tracking and delayed tool tips shared by the skinned list and table
// views. The hovered row goes to the models' draw attributes and to the
// view's delegate; a tip shows once the mouse has rested on one cell for
// longer than the delay. Delegate is the view's own delegate class: it needs
// setHoverRow(int) and isOverItemButton().
//
// QGMHoverItemView puts the tracker under a Qt view class. Owner, the class
// built on it, declares the emitCurrentChanged(QModelIndex) and
// emitEnterSelect() signals and the tool-tip slots (templates cannot carry
// signals or slots) and starts the tracker's timer on its OnToolTipTimer().

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include <utility>

template <class Delegate>
struct QGMItemViewHover
{
    explicit QGMItemViewHover(QAbstractItemView *itemView)
        : view(itemView)
    {
    }

    QAbstractItemView *view;
    int hoverRow = -1;
    int hoverColumn = -1;
    QBaseDetailsModel *detailsModel = nullptr;
    QGMBaseSortModel *sortModel = nullptr;
    Delegate *styleDelegate = nullptr;
    bool toolTipEnabled = false;
    int toolTipDelay = 1000;
    QTimer *toolTipTimer = nullptr;
    QDateTime lastHoverChange;
    bool toolTipShown = false;
    bool dragStarted = false;

    void setToolTipEnabled(bool on)
    {
        toolTipEnabled = on;
        toolTipTimer->start(100);
    }

    bool isOverItemButton() const { return styleDelegate && styleDelegate->isOverItemButton(); }

    void repaintRow(int row)
    {
        QAbstractItemModel *model = view->model();
        if (!model || row < 0)
            return;
        for (int c = model->columnCount() - 1; c >= 0; --c) {
            const QModelIndex index = model->index(row, c);
            if (index.isValid())
                view->update(index);
        }
    }

    void setHoverRow(int row)
    {
        if (row == hoverRow)
            return;
        if (sortModel)
            sortModel->drawAttribute().setHoverRow(row);
        if (detailsModel)
            detailsModel->drawAttribute().setHoverRow(row);
        if (sortModel || detailsModel) {
            repaintRow(hoverRow);
            repaintRow(row);
            hoverRow = row;
        }
        if (styleDelegate)
            styleDelegate->setHoverRow(row);
    }

    // Row and column under the mouse. Right after a drag the event's position
    // is stale, so the row is taken from the cursor instead.
    std::pair<int, int> cellUnder(const QMouseEvent *event)
    {
        QPoint pos = event->pos();
        if (dragStarted) {
            dragStarted = false;
            pos = view->viewport()->mapFromGlobal(QCursor::pos());
        }
        return {view->indexAt(pos).row(), view->indexAt(event->pos()).column()};
    }

    // Moves the hover to a cell; a changed cell restarts the tip delay.
    void moveTo(int row, int column, bool changed)
    {
        if (changed) {
            toolTipShown = false;
            lastHoverChange = QDateTime::currentDateTime();
            QToolTip::hideText();
        }
        setHoverRow(row);
        hoverColumn = column;
    }

    void leave()
    {
        if (sortModel)
            sortModel->drawAttribute().setHoverRow(-1);
        if (detailsModel)
            detailsModel->drawAttribute().setHoverRow(-1);
        if (styleDelegate)
            styleDelegate->setHoverRow(-1);
        repaintRow(hoverRow);
        hoverRow = -1;
        hoverColumn = -1;
    }

    // True once when the mouse has rested long enough for the tip.
    bool toolTipDue()
    {
        if (toolTipShown || !lastHoverChange.isValid())
            return false;
        if (lastHoverChange.msecsTo(QDateTime::currentDateTime()) <= toolTipDelay)
            return false;
        toolTipShown = true;
        return true;
    }

    // The cell a tip is asked for, or an invalid index when tips are off.
    QModelIndex toolTipIndex(int row, int column) const
    {
        if (!toolTipEnabled || !view->model())
            return QModelIndex();
        return view->model()->index(row, column);
    }

    void showToolTipText(const QString &text)
    {
        if (!text.isEmpty())
            QToolTip::showText(QCursor::pos(), text, view);
    }

    QString defaultToolTipText(const QModelIndex &index) const
    {
        if (sortModel) {
            const QModelIndex source = index.model() == sortModel ? sortModel->mapToSource(index) : index;
            return source.data(Qt::DisplayRole).toString();
        }
        if (detailsModel)
            return index.data(Qt::DisplayRole).toString();
        return QString();
    }
};

template <class View, class Delegate, class Owner>
class QGMHoverItemView : public View
{
public:
    explicit QGMHoverItemView(QWidget *parent)
        : View(parent)
        , m_hover(this)
    {
    }

    // Registrations; the models and delegate are not owned. The owner also
    // installs the delegate with setItemDelegate.
    void setDetailsModel(QBaseDetailsModel *model) { m_hover.detailsModel = model; }
    void setSortModel(QGMBaseSortModel *model) { m_hover.sortModel = model; }
    void setStyleDelegate(Delegate *delegate) { m_hover.styleDelegate = delegate; }
    void setToolTipEnabled(bool on) { m_hover.setToolTipEnabled(on); }
    bool isOverItemButton() const { return m_hover.isOverItemButton(); }
    void setDragStarted() { m_hover.dragStarted = true; }
    void setHoverRow(int row) { m_hover.setHoverRow(row); }
    int hoverRow() const { return m_hover.hoverRow; }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        View::currentChanged(current, previous);
        if (current.isValid())
            emit static_cast<Owner *>(this)->emitCurrentChanged(current);
    }

    // Tab moves the focus as in any widget; Return reports a selection.
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Tab:
            QWidget::keyPressEvent(event);
            return;
        case Qt::Key_Return:
            if (this->selectionModel() && !this->selectionModel()->selectedRows(1).isEmpty())
                emit static_cast<Owner *>(this)->emitEnterSelect();
            return;
        default:
            QAbstractItemView::keyPressEvent(event);
        }
    }

    // A double click on an item button is the button's, not the item's.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (!m_hover.isOverItemButton())
            View::mouseDoubleClickEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        View::leaveEvent(event);
        m_hover.leave();
    }

    void startDrag(Qt::DropActions supportedActions) override
    {
        View::startDrag(supportedActions);
        setDragStarted();
    }

    QGMItemViewHover<Delegate> m_hover;
};
