#pragma once

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMListView.h"
#include "widgets/QGMWidget.h"
#include "widgets/QTreeNode.h"

#include <QColor>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QVector>

class QGMBaseSortModel;
class QGMMenu;
class QGMScrollBar;
class QGMSSSplitScreenInfo;
class QGMSSViewControl;
class QGMStyleButton;
class QItemButtonList;

// One row of the cell list: a cell of the layout (not owned), named by its position ("0", "1", ...).
class QGMSSSplitScreenNode : public QTreeNode
{
public:
    explicit QGMSSSplitScreenNode(QGMSSSplitScreenInfo *cell = nullptr) : m_cell(cell) {}
    QGMSSSplitScreenInfo *cell() const { return m_cell; }
    void setCell(QGMSSSplitScreenInfo *cell) { m_cell = cell; }

private:
    QGMSSSplitScreenInfo *m_cell;
};

// The nodes of the cell list, one per cell in layout order, and the layout's name.
class QGMSSSplitScreenListManager : public QObject
{
    Q_OBJECT
public:
    explicit QGMSSSplitScreenListManager(QObject *parent = nullptr);
    ~QGMSSSplitScreenListManager() override;

    // A non-empty list replaces every node; an empty one keeps the nodes there are.
    void setScreenInfos(const QList<QGMSSSplitScreenInfo *> &cells);
    QChunkRows *nodes() { return &m_nodes; }
    QGMSSSplitScreenNode *node(int i) const;
    int nodeCount() const { return m_nodes.size(); }
    QString splitScreenName() const { return m_name; }
    void setSplitScreenName(const QString &name) { m_name = name; }

signals:
    // The nodes were deleted and made anew: views over them must let go of the old ones.
    void emitNodesReplaced();

private:
    void deleteNodes();

    QChunkRows m_nodes; // owned QGMSSSplitScreenNode records
    QString m_name;
};

class QGMSSSplitScreenModel : public QGmDynamicModel
{
    Q_OBJECT
public:
    using QGmDynamicModel::QGmDynamicModel;
};

// The list view, reporting every drag event after its own handling.
class QGMSSListView : public QGMListView
{
    Q_OBJECT
public:
    explicit QGMSSListView(QWidget *parent = nullptr);

signals:
    void emitDragEnterEvent(QDragEnterEvent *event);
    void emitDragMoveEvent(QDragMoveEvent *event);
    void emitDragLeaveEvent(QDragLeaveEvent *event);
    void emitDropEvent(QDropEvent *event);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// Paints a cell's item: a dashed placeholder with the cell's number while it is empty, its thumbnail once it has
// media, and the selection frame.
class QGMSSSplitScreenDelegate : public QGMListControlStyleDelegate
{
    Q_OBJECT
public:
    explicit QGMSSSplitScreenDelegate(QObject *parent = nullptr);

    void setBorderColor(const QColor &color) { m_border = color; }
    void setFillColor(const QColor &color) { m_fill = color; }
    void setNumberColor(const QColor &color) { m_number = color; }
    void setSelectedFrameWidth(int width);
    // Every item has this size.
    void setItemSize(const QSize &size) { m_itemSize = size; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The cell behind an item, null when there is none.
    static QGMSSSplitScreenInfo *cellOf(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QImage itemImage(const QModelIndex &index) const override;
    void drawBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawImage(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor m_border = QColor(69, 64, 75);
    int m_radius = 5;
    QColor m_fill = QColor(27, 25, 29);
    QColor m_number = QColor(69, 64, 75);
    int m_frameWidth = 0;
    QSize m_itemSize = QSize(64, 64);
};

// The strip of cells under the split-screen preview: selects a cell, takes drops of library media onto a cell
// and empties cells (item button, context menu, Delete key).
class QGMSSSplitScreenListWidget : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMSSSplitScreenListWidget(QWidget *parent = nullptr);
    ~QGMSSSplitScreenListWidget() override;

    void setListManager(QGMSSSplitScreenListManager *manager);
    QGMSSSplitScreenListManager *listManager() const { return m_listManager; }
    void setMimeType(const QString &type) { m_mimeType = type; }
    QString mimeType() const { return m_mimeType; }
    void setPanelColor(const QColor &color);
    QColor panelColor() const { return m_panelColor; }
    void setItemSize(int width, int height);
    void setSpacing(int spacing);

    QGMSSViewControl *header() const { return m_header; }
    QGMSSListView *view() const { return m_view; }
    QGMSSSplitScreenModel *model() const { return m_model; }
    QGMBaseSortModel *proxy() const { return m_proxy; }
    QGMSSSplitScreenDelegate *delegate() const { return m_delegate; }
    QGMMenu *menu() const { return m_menu; }
    QGMStyleButton *editButton() const { return m_btnEdit; }
    QGMStyleButton *deleteButton() const { return m_btnDelete; }
    QGMScrollBar *verticalBar() const { return m_vBar; }
    QGMScrollBar *horizontalBar() const { return m_hBar; }
    // The cell shown at a view point, null over a gap.
    QGMSSSplitScreenInfo *cellAt(const QPoint &viewPoint) const;
    // The proxy index of a cell's row; invalid when the row is not there (yet).
    QModelIndex proxyIndexOf(const QGMSSSplitScreenInfo *cell) const;
    bool isSelectionPending() const { return m_timerId != -1; }

signals:
    void emitListWidgetDragEnterEvent(QDragEnterEvent *event, const QModelIndex &index);
    void emitListWidgetDragMoveInEvent(QDragMoveEvent *event, const QModelIndex &index);
    void emitListWidgetDragMoveOutEvent(QDragMoveEvent *event);
    void emitListWidgetDragLeaveEvent(QDragLeaveEvent *event);
    void emitListWidgetDropEvent(QDropEvent *event, const QModelIndex &index);
    void emitListSelectedChanged(QGMSSSplitScreenInfo *cell);
    void emitListUpdateSplitScreenInfo(QGMSSSplitScreenInfo *cell);
    void emitSplitScreenEdit(QGMSSSplitScreenNode *node);

public slots:
    void setSelectIndex(QGMSSSplitScreenInfo *cell);
    void refreshIndexFromInfo(QGMSSSplitScreenInfo *cell);
    void listViewDragEnterEvent(QDragEnterEvent *event);
    void listViewDragMoveEvent(QDragMoveEvent *event);
    void listViewDragLeaveEvent(QDragLeaveEvent *event);
    void listViewDropEvent(QDropEvent *event);
    void listCurrentChanged(const QModelIndex &index);
    void listCustomContextMenuRequested(const QPoint &point);
    void deleteActTriggered();
    void OnClickEdit(const QModelIndex &index);
    void OnClickDelete(const QModelIndex &index);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void updateDrawLayout() override;

private:
    QGMSSSplitScreenNode *nodeOf(const QModelIndex &proxyIndex) const;
    QModelIndex sourceIndexAt(const QPoint &viewPoint) const;
    void emptyCell(QGMSSSplitScreenInfo *cell);
    void giveNodesButtons();
    bool selectPending();
    void stopSelectionTimer();
    void nodesReplaced();

    QGMSSViewControl *m_header = nullptr;
    bool m_headerShown = false; // never set: the header stays hidden
    QGMSSListView *m_view = nullptr;
    QGMSSSplitScreenModel *m_model = nullptr;
    QGMBaseSortModel *m_proxy = nullptr;
    QGMSSSplitScreenDelegate *m_delegate = nullptr;
    QGMSSSplitScreenListManager *m_listManager = nullptr;
    QString m_mimeType;
    QItemButtonList *m_buttons = nullptr;
    QGMStyleButton *m_btnEdit = nullptr;
    QGMStyleButton *m_btnDelete = nullptr;
    QGMScrollBar *m_vBar = nullptr;
    QGMScrollBar *m_hBar = nullptr;
    QGMMenu *m_menu = nullptr;
    QPoint m_menuPoint;
    QColor m_panelColor = QColor(38, 35, 41);
    QGMSSSplitScreenInfo *m_pendingCell = nullptr;
    int m_timerId = -1;
};
