#pragma once

// Icon-mode list view of the library grids and preset lists. It tracks the
// item under the mouse for the models' draw attributes and its delegate, shows
// a delayed tool tip for the hovered item, turns Return and Backspace into
// signals and ignores double clicks that land on an item button.

#include "widgets/QGMItemViewHover.h"

#include <QDateTime>
#include <QListView>

class QBaseDetailsModel;
class QBaseIconListDelegate;
class QGMBaseSortModel;
class QScrollBar;
class QTimer;

class QGMListView : public QGMHoverItemView<QListView, QBaseIconListDelegate, QGMListView>
{
    Q_OBJECT
public:
    explicit QGMListView(QWidget *parent = nullptr);
    ~QGMListView() override;

    // setDetailsModel, setSortModel, setStyleDelegate, setToolTipEnabled,
    // isOverItemButton, setDragStarted, setHoverRow and hoverRow come from
    // QGMHoverItemView.
    void setVerticalScrollBar(QScrollBar *bar);
    int hoverColumn() const;

signals:
    void emitCurrentChanged(const QModelIndex &index);
    void emitEnterSelect();
    void emitKeyBackspace();

public slots:
    void showToolTip(int row, int column);
    virtual QString showToolTipText(const QModelIndex &index);
    void OnToolTipTimer();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
