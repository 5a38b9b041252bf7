#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <type_traits>

class QAction;
class QGMMenu;
class QGMTMBaseDataPreviewWidget;
class QGMTMBaseListWidget;
class QGMTMBaseTableWidget;
class QGMTMDataNode;
class QGMTMIManager;
class QGMTMIResources;

// The context menus of one library page. The page installs its manager and tells it the page and the page's
// category manager; a right click on an item or on the empty area of a view reaches ContextMenuRequested, which
// builds the menu that fits and pops it up. A chosen action becomes a call on the page or one of its signals.
//
// The media page's own operations (Import files, Delete All, Rename, File Details, sorting) belong to a page class
// of their own and are reached through the page's meta-object by slot name; a page that lacks one is left alone.
class QGMTMMenuManager : public QObject
{
    Q_OBJECT
public:
    explicit QGMTMMenuManager(QObject *parent = nullptr);

    virtual void setPage(QGMTMBaseDataPreviewWidget *page);
    virtual void setCategoryManager(QGMTMIManager *manager);
    virtual void retranslate() {}
    // The item menu for the current node, or null for none.
    virtual QGMMenu *updateItemMenu() = 0;
    // The menu of the empty area, or null for none.
    virtual QGMMenu *updateSortMenu() = 0;

    QGMTMBaseDataPreviewWidget *page() const;
    QGMTMIManager *categoryManager() const { return m_manager; }
    QGMTMDataNode *currentNode() const { return m_node; }
    QModelIndex currentIndex() const { return m_index; }

public slots:
    virtual void ContextMenuRequested(QGMTMDataNode *node, const QPoint &pos) = 0;
    virtual void ContextMenuRequested(const QModelIndex &index, const QPoint &pos) = 0;

    virtual void preview();
    virtual void pause();
    virtual void addToTimeline();
    virtual void silenceSplitToTimeline();
    virtual void deleteData();
    virtual void deleteAllData();
    virtual void openfile();
    virtual void details();
    virtual void rename();
    virtual void import();
    virtual void deleteDownloadedRes();
    virtual void download();
    virtual void downloadAll();
    virtual void redownload();
    virtual void undownload();
    virtual void undownloadAll();
    virtual void nameSort();
    virtual void durationSort();
    virtual void typeSort();
    virtual void sizeSort();
    virtual void dateSort();

protected:
    // The list and table widgets whose selection the media menus count; the page's own by default.
    virtual QGMTMBaseListWidget *pageListWidget() const;
    virtual QGMTMBaseTableWidget *pageTableWidget() const;
    // The selected rows of the visible view (the table's column 1, else the list's column 0); none when both are
    // hidden or missing.
    QModelIndexList selectedRows() const;
    bool viewsHidden() const;
    QGMTMIResources *currentResource() const;
    void sortBy(int style);

    // Calls the page's method of that name whose parameters take these arguments; false when the page has none.
    template <typename... Args>
    bool callPage(const char *name, const Args &...args) const
    {
        const void *values[] = {nullptr, static_cast<const void *>(&args)...};
        const int types[] = {0, metaTypeOf<Args>()...};
        const bool pointers[] = {false, std::is_pointer<Args>::value...};
        return invokeOnPage(name, int(sizeof...(Args)), values + 1, types + 1, pointers + 1);
    }

    QPointer<QGMTMBaseDataPreviewWidget> m_page;
    QGMTMIManager *m_manager = nullptr;
    QGMTMDataNode *m_node = nullptr;
    QModelIndex m_index;

private:
    template <typename T>
    static int metaTypeOf()
    {
        if constexpr (QMetaTypeId2<T>::Defined)
            return qMetaTypeId<T>();
        else
            return 0;
    }
    bool invokeOnPage(const char *name, int count, const void *const *values, const int *types,
                      const bool *pointers) const;
};

// Creates every action and the "Sort By" submenu and builds the empty area's menu (Import files and Sort By).
class QGMTMMBaseMenuManager : public QGMTMMenuManager
{
    Q_OBJECT
public:
    explicit QGMTMMBaseMenuManager(QObject *parent = nullptr);
    ~QGMTMMBaseMenuManager() override;

    void retranslate() override;
    // Delete, Delete All, Rename, Open File, File Details.
    QGMMenu *updateItemMenu() override;
    QGMMenu *updateSortMenu() override;

    QGMMenu *contextMenu() const { return m_menu; }
    QGMMenu *sortMenu() const { return m_sortMenu; }
    const QList<QAction *> &sortActions() const { return m_sortActions; }

    QAction *previewAction() const { return m_preview; }
    QAction *playAction() const { return m_play; }
    QAction *pauseAction() const { return m_pause; }
    QAction *addToTimelineAction() const { return m_addToTimeline; }
    QAction *silenceSplitAction() const { return m_silenceSplit; }
    QAction *importAction() const { return m_import; }
    QAction *deleteAction() const { return m_delete; }
    QAction *deleteAllAction() const { return m_deleteAll; }
    QAction *renameAction() const { return m_rename; }
    QAction *openFileAction() const { return m_openFile; }
    QAction *detailsAction() const { return m_details; }
    QAction *deleteDownloadedAction() const { return m_deleteDownloaded; }
    QAction *downloadAction() const { return m_download; }
    QAction *downloadAllAction() const { return m_downloadAll; }
    QAction *cancelDownloadAction() const { return m_cancelDownload; }
    QAction *cancelAllDownloadsAction() const { return m_cancelAllDownloads; }
    QAction *redownloadAction() const { return m_redownload; }

public slots:
    void ContextMenuRequested(QGMTMDataNode *node, const QPoint &pos) override;
    void ContextMenuRequested(const QModelIndex &index, const QPoint &pos) override;

protected:
    QGMMenu *m_menu = nullptr;
    QAction *m_preview = nullptr;
    QAction *m_play = nullptr;
    QAction *m_pause = nullptr;
    QAction *m_addToTimeline = nullptr;
    QAction *m_silenceSplit = nullptr;
    QAction *m_import = nullptr;
    QGMMenu *m_sortMenu = nullptr;
    QAction *m_sortName = nullptr;
    QAction *m_sortDuration = nullptr;
    QAction *m_sortType = nullptr;
    QAction *m_sortSize = nullptr;
    QAction *m_sortDate = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_deleteAll = nullptr;
    QAction *m_rename = nullptr;
    QAction *m_openFile = nullptr;
    QAction *m_details = nullptr;
    QAction *m_deleteDownloaded = nullptr;
    QAction *m_download = nullptr;
    QAction *m_downloadAll = nullptr;
    QAction *m_cancelDownload = nullptr;
    QAction *m_cancelAllDownloads = nullptr;
    QAction *m_redownload = nullptr;
    QList<QAction *> m_sortActions;
};
