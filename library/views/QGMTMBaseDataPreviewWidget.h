#pragma once

#include "library/data/QGMTMBaseManager.h"
#include "library/views/QGMTMBasePreviewTool.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "library/views/QGMTMPreviewWidget.h"

#include <QItemSelection>
#include <QModelIndex>
#include <QPointer>
#include <QVector>

class QGMTMBaseListWidget;
class QGMTMBaseNode;
class QGMTMBaseTableWidget;
class QGMTMDataNode;
class QGMTMMenuManager;

Q_DECLARE_METATYPE(QGMTMIResources *)

// One library category as a page: a title, a tool bar (type filter, search, list style) and either the
// thumbnail list or the details table of the category's items. Clicks in the views become the page's signals
// (preview, add to the timeline, current item, selection cancelled); the download slots are the downloadable
// page's and do nothing here.
//
// The page keeps its own copy of the manager's node vector, which both views show: the manager removes a node
// from the page (removeNodeRows) before it deletes it.
class QGMTMBaseDataPreviewWidget : public QGMTMPreviewWidget
{
    Q_OBJECT
public:
    explicit QGMTMBaseDataPreviewWidget(QWidget *parent = nullptr);
    // A page of the manager's items without a category node (the views are made at once).
    explicit QGMTMBaseDataPreviewWidget(QGMTMIManager *manager, QWidget *parent = nullptr);
    ~QGMTMBaseDataPreviewWidget() override;

    // The context-menu manager: a null one changes nothing; a shared one is not deleted with the page.
    void setMenuManager(QGMTMMenuManager *menuManager, bool shared);
    QGMTMMenuManager *menuManager() const { return m_menuManager; }
    void setPreviewTool(QGMTMBasePreviewTool *tool, bool shared);
    QGMTMBasePreviewTool *previewTool() const { return m_tool; }
    QGMTMBasePreviewTitle *title() const { return m_title; }
    void setTitleShared(bool shared) { m_titleShared = shared; }

    // Hides the title and makes both view widgets; then connectViewSignals.
    void createViews();
    void connectViewSignals();
    void clearCurrentIndexes();
    void selectNode(QGMTMDataNode *node);
    void refreshNode(QGMTMDataNode *node);
    bool queueThumbnailRefresh(QGMTMDataNode *node);
    void restartThumbnailRefresh(bool announceRows = true);
    // The type filter hides every item whose tag occurs in the text.
    void setTypeFilter(const QString &text);
    void setSearchPattern(const QString &text);
    void setDragFormat(const QString &format);
    QString dragFormat() const { return m_dragFormat; }
    // After the manager's data changed: views follow the style, the tool bar shows only with items.
    void reloadData();

    // The manager's calls: a node leaves both views (and their loaders) before the manager deletes it; the
    // rows are read again; both views go back to their first row.
    void removeNodeRows(QGMTMDataNode *node);
    void reloadNodes();
    void resetLists();

    QGMTMIManager *manager() const { return m_manager; }
    void setManager(QGMTMIManager *manager);
    QGMTMBaseListWidget *listWidget() const { return m_list; }
    QGMTMBaseTableWidget *tableWidget() const { return m_table; }
    const QVector<QGMTMDataNode *> &rows() const { return m_rows; }
    bool showsEmptyState() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    int listStyle() const { return m_listStyle; }
    int spacing() const { return m_spacing; }
    QString typeFilter() const { return m_typeFilter; }

    void updateDrawLayout() override;

    // The node behind an index of either view's proxy (or source) model; null when none.
    static QGMTMDataNode *nodeOfIndex(const QModelIndex &index);

signals:
    void emitPreviewPlayer(QGMTMIResources *resource);
    void emitAddTimeline(QGMTMIResources *resource);
    void emitAddTimeline(const QGMTMResourceList &resources);
    void emitSilenceSplitToTimeline(QGMTMIResources *resource);
    void emitCurrentChanged(QGMTMIResources *resource);
    void emitCurrentIndex(QGMTMIResources *resource);
    void emitCurrentIndexAndResourcesList(QGMTMIResources *resource, const QGMTMResourceList &resources);
    void emitCancelSelected(QGMTMIResources *resource);
    void nodeRefreshed(QGMTMDataNode *node);

public slots:
    virtual void retranslate() override;
    virtual void setViewData(QGMTMBaseNode *node);
    virtual QGMTMBaseNode *viewData() const { return m_node; }
    virtual void clearSelection();
    virtual void deleteDownload(const QModelIndex &) {}
    virtual void deleteDownloadAll() {}
    virtual void deleteDownloadedRes(const QModelIndex &) {}
    virtual void redownload(const QModelIndex &) {}
    virtual void download(const QModelIndex &) {}
    virtual void downloadAll() {}
    virtual void player(const QModelIndex &index);
    virtual void pause(const QModelIndex &index);
    virtual void setColor(const QModelIndex &index);
    virtual void addToProject(const QModelIndex &index);
    virtual void deleteSelectedDataNode();
    void setHiddenTitle(bool hidden);
    void setHiddenTool(bool hidden);
    virtual void ListStyleChanged(QGMTMBasePreviewTool::ListStyle style);
    virtual void FilterTypeChanged(const QGMTMTagEntry *type);
    virtual void SearchString(const QString &text);
    void listSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void tableSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    // After this page changed the node list: both views read it again, the manager tells the other pages, and
    // views and tool bar show only with items.
    virtual void refreshDataList();
    // Another page of the category changed the node list.
    virtual void DataListChanged(QObject *origin);

protected:
    virtual QGMTMBaseListWidget *createListWidget();
    virtual QGMTMBaseTableWidget *createTableWidget();
    void paintEvent(QPaintEvent *event) override;
    QGMTMBaseManager *baseManager() const;
    // The colour picker of Set Color; a page under test may answer without a dialog.
    virtual QColor pickColor(const QColor &initial);
    // The page's rows become the manager's nodes again.
    void copyRows();
    // A node the manager just appended: one row more in both views, nothing else read again.
    void appendRow(QGMTMDataNode *node);

    QGMTMBaseNode *m_node = nullptr;
    QGMTMBaseListWidget *m_list = nullptr;
    QGMTMBaseTableWidget *m_table = nullptr;
    QGMTMIManager *m_manager = nullptr;
    // Tells the destructor whether the manager still exists to forget this page.
    QPointer<QGMTMBaseManager> m_managerGuard;
    QGMTMBasePreviewTitle *m_title = nullptr;
    bool m_titleShared = false;
    QGMTMBasePreviewTool *m_tool = nullptr;
    bool m_toolShared = false;
    int m_listStyle = 0;
    QGMTMMenuManager *m_menuManager = nullptr;
    bool m_menuShared = false;
    int m_spacing = 1;

    // Adds rows to a view's selection with its ranges joined where rows follow each other, so that a selection
    // grown one row at a time stays a few ranges and each step costs the same.
    static void addToSelection(QItemSelectionModel *model, const QItemSelection &rows,
                               QItemSelectionModel::SelectionFlags flags);

private:
    void connectMenuManager(QGMTMBaseViewWidget *view);
    // Shows the list or the table by the style, or neither for an empty category.
    void applyStyleVisibility(bool styleTheList);
    void mirrorSelection(QAbstractItemView *from, QGMTMBaseViewWidget *fromWidget, QAbstractItemView *to,
                         QGMTMBaseViewWidget *toWidget);
    // Only rows were added: the same rows are added to the other view.
    void mirrorAddedRows(const QItemSelection &added, QAbstractItemView *from, QAbstractItemView *to,
                         QGMTMBaseViewWidget *toWidget);

    bool m_listMirroring = false;
    bool m_tableMirroring = false;
    QString m_dragFormat;
    QString m_typeFilter;
    QVector<QGMTMDataNode *> m_rows;
    int m_currentRow = -1;
};
