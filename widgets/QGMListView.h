#pragma once

// Icon-mode list view of the library grids and preset lists. It tracks the
// item under the mouse for the models' draw attributes and its delegate, shows
// a delayed tool tip for the hovered item, turns Return and Backspace into
// signals and ignores double clicks that land on an item button.

#include <QDateTime>
#include <QListView>

class QBaseDetailsModel;
class QBaseIconListDelegate;
class QGMBaseSortModel;
class QScrollBar;
class QTimer;

class QGMListView : public QListView
{
    Q_OBJECT
public:
    explicit QGMListView(QWidget *parent = nullptr);
    ~QGMListView() override;

    // Registrations; the models and delegate are not owned. The owner also
    // installs the delegate with setItemDelegate.
    void setDetailsModel(QBaseDetailsModel *model);
    void setSortModel(QGMBaseSortModel *model);
    void setStyleDelegate(QBaseIconListDelegate *delegate);
    void setToolTipEnabled(bool on);
    bool isOverItemButton() const;
    void setDragStarted();
    void setVerticalScrollBar(QScrollBar *bar);
    void setHoverRow(int row);
    int hoverRow() const;
    int hoverColumn() const;

signals:
    void emitCurrentChanged(const QModelIndex &index);
    void emitEnterSelect();
    void emitKeyBackspace();

public slots:
    void showToolTip(int row, int column);
    virtual QString showToolTipText(const QModelIndex &index);
    void OnToolTipTimer();

protected slots:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    struct Private;
    Private *d;
};
