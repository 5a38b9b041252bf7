#pragma once

#include <QDomDocument>

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMWidget.h"
#include "widgets/QGMScrollBar.h"

#include <QDrag>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QGMStyleButton;
class QGMTMViewDataRefreshThread;
class QItemSelectionModel;
class QMimeData;

using QGMTMResourceList = QList<QGMTMIResources *>;
Q_DECLARE_METATYPE(QGMTMResourceList)
using QGMTMDataNodePtrList = QList<QGMTMDataNode *>;
Q_DECLARE_METATYPE(QGMTMDataNodePtrList)

// The base of every widget that shows library nodes in a view (the thumbnail list and the details table). The
// subclass builds the view, its source model and painter; the base owns the sort proxy, the thumbnail loader and
// the hand-off of visible rows to it, the five item buttons (Set Color, Download, Download Failed, Cancel
// Download, Add to Timeline) with the rule of which one an item shows, the forwarding of view events as signals,
// and the drag of the selected items to the timeline.
//
// The drag carries a token of this process's drag registry under the drag format, never an address; the token
// names the dragged descriptors, in selection order, until the drag has ended.
class QGMTMBaseViewWidget : public QGMTMWidget
{
    Q_OBJECT
public:
    explicit QGMTMBaseViewWidget(QWidget *parent = nullptr);
    ~QGMTMBaseViewWidget() override;

    void retranslate() override;
    // The subclass keeps the vector (not owned) and builds models, proxy, painter and view.
    virtual void setNodeList(const QGMTMDataNodeList *nodes) = 0;
    // The node's button states, then its row repainted.
    virtual void refreshNode(QGMTMDataNode *node);
    // Queues the node's thumbnail; false when no row shows it.
    virtual bool refreshNodeImage(QGMTMDataNode *node);
    // The subclass applies the button rules (the base's and its own) to every node of the vector.
    virtual void updateNodeButtons(const QGMTMDataNodeList &nodes) = 0;
    // The selected nodes that must not be dragged; none in the base.
    virtual QGMTMDataNodePtrList undraggableNodes(QItemSelectionModel *selection);

    void setDragMimeType(const QString &type) { m_dragMimeType = type; }
    QString dragMimeType() const { return m_dragMimeType; }
    void setDoubleClickPlay(bool on) { m_doubleClickPlay = on; }
    bool doubleClickPlay() const { return m_doubleClickPlay; }
    // No page switches the Set Color button on; it stays available for one that wants it.
    void setColorButtonEnabled(bool on) { m_colorButtonEnabled = on; }
    bool colorButtonEnabled() const { return m_colorButtonEnabled; }
    void setAddToTimelineButton(bool shown, bool hoverOnly);
    void refreshAllNodes();

    QModelIndex proxyIndexOfNode(QGMTMDataNode *node) const;
    QList<QModelIndex> indexesOfColumn(int column) const;
    void setFilterText(const QString &text);
    // Withdraws the node from the thumbnail loader (a load of it in progress ends first).
    void releaseNodeData(QGMTMDataNode *node);
    void restartRefreshThread();

    void updateDownloadButton(QGMTMDataNode *node);
    void updateDownloadFailedButton(QGMTMDataNode *node);
    void updateCancelDownloadButton(QGMTMDataNode *node);
    void updateSetColorButton(QGMTMDataNode *node);
    void updateAddToTimelineButton(QGMTMDataNode *node);

    const QGMTMDataNodeList *nodeList() const { return m_nodes; }
    QSortFilterProxyModel *sortModel() const { return m_sortModel; }
    QAbstractItemModel *sourceModel() const { return m_sourceModel; }
    QGMTMViewDataRefreshThread *refreshThread() const { return m_refreshThread; }
    QGMScrollBar *verticalBar() const { return m_verticalBar; }
    QGMScrollBar *horizontalBar() const { return m_horizontalBar; }
    QGMStyleButton *setColorButton() const { return m_setColorButton; }
    QGMStyleButton *downloadButton() const { return m_downloadButton; }
    QGMStyleButton *downloadFailedButton() const { return m_downloadFailedButton; }
    QGMStyleButton *cancelDownloadButton() const { return m_cancelDownloadButton; }
    QGMStyleButton *addToTimelineButton() const { return m_addToTimelineButton; }
    // The node's thumbnail as the loader holds it; null when not loaded.
    QImage loadedImage(const QGMTMDataNode *node) const;
    QDrag *lastDrag() const { return m_drag; }

    // Shows the item button in the node's item (hover-only or always); creates its record on first use.
    static void showItemButton(QGMTMDataNode *node, const QObject *button, bool hoverOnly);
    // Hides it; a node that never showed the button gets no record.
    static void hideItemButton(QGMTMDataNode *node, const QObject *button);
    // Shown in the node's item, and whether only under the mouse.
    static bool isItemButtonShown(const QGMTMDataNode *node, const QObject *button, bool *hoverOnly = nullptr);

    // The MIME data of a drag of these descriptors under the token (the text is the current item's name).
    QMimeData *createDragMimeData(quint64 token, const QString &text) const;
    // The descriptors behind a drop's data of this type, in drag order, when the drag came from this process.
    static QGMTMResourceList draggedResources(const QMimeData *data, const QString &type, const QObject *source);

    static void setLibraryTextPreviewFactor(int factor);
    static int libraryTextPreviewFactor();
    static void setLibraryLanguageCode(const QString &code);
    static QString libraryLanguageCode();

signals:
    void emitContextMenuRequested(QGMTMDataNode *node, const QPoint &pos);
    void emitContextMenuRequested(const QModelIndex &index, const QPoint &pos);
    void emitCurrentChanged(QGMTMIResources *resource);
    void emitCurrentIndex(QGMTMIResources *resource);
    void emitCurrentIndexAndResourcesList(QGMTMIResources *resource, const QGMTMResourceList &list);
    void emitCancelSelected(QGMTMIResources *resource);
    void emitDownload(const QModelIndex &index);
    void emitDeleteDownload(const QModelIndex &index);
    void emitPlayer(const QModelIndex &index);
    void emitPausePlay(const QModelIndex &index);
    void emitSetColor(const QModelIndex &index);
    void emitErrorModelIndexList(const QGMTMDataNodePtrList &nodes);
    void emitAddToProject(const QModelIndex &index);

public slots:
    virtual void onCurrentChanged(const QModelIndex &index);
    virtual void onCurrentIndex(const QModelIndex &index);
    virtual void onCancelSelected(const QModelIndex &index);
    virtual void onPerformDragList(QItemSelectionModel *selection);
    virtual void contextMenuRequested(const QPoint &pos) = 0;
    virtual void onDoubleClicked(const QModelIndex &index);
    virtual void OnClickSetColor(const QModelIndex &index);
    void refreshDataRange(int first, int last);
    void finishThreadRefresh(int row);

protected:
    // A right click at pos on the view: the menu for the item there, or the list of selected items whose
    // files are missing.
    void requestContextMenu(QAbstractItemView *view, const QPoint &pos);
    virtual void createSourceModel() = 0;
    virtual void createSortModel() = 0;
    virtual void releaseViewObjects();

    // The node of a proxy (or source) index of this widget's models; null when none.
    QGMTMDataNode *nodeOfIndex(const QModelIndex &index) const;
    // Resets the source model with the node vector read again.
    void resetSourceModel();
    // Makes the loader's images reach the source model's decoration.
    void connectImageLookup();

    // Guarded: the models have the view as parent and the view owns the installed scroll bars, so a subclass
    // that deletes its view first leaves nothing here to delete twice.
    const QGMTMDataNodeList *m_nodes = nullptr;
    QPointer<QSortFilterProxyModel> m_sortModel;
    QPointer<QAbstractItemModel> m_sourceModel;

private:
    void createRefreshThread();
    QGMStyleButton *createButton(const QString &image);
    void retranslateButtons();

    QGMTMViewDataRefreshThread *m_refreshThread = nullptr;
    QString m_dragMimeType;
    QPointer<QGMScrollBar> m_verticalBar;
    QPointer<QGMScrollBar> m_horizontalBar;
    bool m_doubleClickPlay = false;
    QGMStyleButton *m_setColorButton = nullptr;
    bool m_colorButtonEnabled = false;
    QGMStyleButton *m_downloadButton = nullptr;
    QGMStyleButton *m_downloadFailedButton = nullptr;
    QGMStyleButton *m_cancelDownloadButton = nullptr;
    bool m_downloadButtonsEnabled = true;
    QGMStyleButton *m_addToTimelineButton = nullptr;
    bool m_addButtonShown = false;
    bool m_addButtonHoverOnly = false;
    QPointer<QDrag> m_drag; // the toolkit may delete a finished drag itself
};
