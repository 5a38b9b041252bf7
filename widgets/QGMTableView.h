#pragma once

// Table twin of QGMListView for the library, tag and format tables: the same
// hover tracking, delayed tool tips and double-click rule, from a fixed
// row-table configuration.

#include <QDateTime>
#include <QTableView>

class QBaseDetailsModel;
class QGMBaseSortModel;
class QGMBaseStyleDelegate;
class QTimer;

class QGMTableView : public QTableView
{
    Q_OBJECT
public:
    using ToolTipTextFunction = QString (*)(const QModelIndex &index);

    explicit QGMTableView(QWidget *parent = nullptr);
    ~QGMTableView() override;

    void setDetailsModel(QBaseDetailsModel *model);
    void setSortModel(QGMBaseSortModel *model);
    void setStyleDelegate(QGMBaseStyleDelegate *delegate);
    void setToolTipEnabled(bool on);
    bool isOverItemButton() const;
    void setDragStarted();
    // Replaces the tip text of every item when set.
    void setToolTipTextFunction(ToolTipTextFunction function);
    void setHoverRow(int row);
    int hoverRow() const;

signals:
    void emitCurrentChanged(const QModelIndex &index);
    void emitEnterSelect();

public slots:
    virtual bool isReShowToolTipText(int row, int column);
    virtual QString showToolTipText(const QModelIndex &index);
    void showToolTip(int row, int column);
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
