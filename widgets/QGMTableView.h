#pragma once

// Table twin of QGMListView for the library, tag and format tables: the same
// hover tracking, delayed tool tips and double-click rule, from a fixed
// row-table configuration.

#include "widgets/QGMItemViewHover.h"

#include <QDateTime>
#include <QTableView>

class QBaseDetailsModel;
class QGMBaseSortModel;
class QGMBaseStyleDelegate;
class QTimer;

class QGMTableView : public QGMHoverItemView<QTableView, QGMBaseStyleDelegate, QGMTableView>
{
    Q_OBJECT
public:
    using ToolTipTextFunction = QString (*)(const QModelIndex &index);

    explicit QGMTableView(QWidget *parent = nullptr);
    ~QGMTableView() override;

    // setDetailsModel, setSortModel, setStyleDelegate, setToolTipEnabled,
    // isOverItemButton, setDragStarted, setHoverRow and hoverRow come from
    // QGMHoverItemView.
    // Replaces the tip text of every item when set.
    void setToolTipTextFunction(ToolTipTextFunction function);

signals:
    void emitCurrentChanged(const QModelIndex &index);
    void emitEnterSelect();

public slots:
    virtual bool isReShowToolTipText(int row, int column);
    virtual QString showToolTipText(const QModelIndex &index);
    void showToolTip(int row, int column);
    void OnToolTipTimer();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    ToolTipTextFunction m_toolTipFunction = nullptr;
};
