/*
 * Runs the media bin: files picked in the dialog, dropped or handed over as paths go to a loader
 * object, whose signals bring descriptors back to addFileToList. A media descriptor either
 * replaces the one of the node already filed under its path or gets a new node and row. Starting
 * an import empties m_added, the arriving files fill it, and the end of loading announces it. List
 * and table show the same nodes; m_listStyle 3 selects the table, other values the list. Removals
 * follow one order: forget the path, remove the node from the manager, refresh the rows, emit
 * emitBinChanged.
 */
#include "library/views/QGMTMBaseMediaPreviewWidget.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "library/views/QGMTMMediaListWidget.h"
#include "library/views/QGMTMMediaTableWidget.h"
#include "library/views/QGMMediaControl.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMShellFileItem.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStandardPaths>

namespace {

// Null until the library module sets one; the starting filter is used until then.
QString &fileFilterText()
{
    // One text for the whole program, so a filter set once applies to each media bin widget.
    static QString text;
    return text;
}

QString startingFileFilter()
{
    static const QString extensions = QStringLiteral(
        "*.m4v *.avi *.mts *.ts *.m2ts *.m2t *.tp *.trp *.mp4 *.mpg *.mpeg *.3gp *.3g2 *.wmv *.asf *.rm *.rmvb *.dat "
        "*.mov *.flv *.f4v *.mkv *.dv *.dvr-ms *.h.264 *.nsv *.vob *.webm *.ogv *.wav *.mp3 *.aac *.m4a *.wma *.ogg "
        "*.ape *.flac *.png *.jpg *.bmp *.webp *.gif *.tiff");
    // Blanks after ";;" and the ";"-separated audio patterns are part of the text as translated.
    return QGMTMBaseMediaPreviewWidget::tr(
               "All Supported Formats(%1);;Apple Video files(*.m4v);;AVI Video files(*.avi);;High-definition "
               "files(*.mts *.ts *.m2ts *.m2t *.tp *.trp);; MPEG4 files(*.mp4 *.m4v);;MPEG files(*.mpg *.mpeg);;3GP "
               "files(*.3gp *.3g2);;Windows Media Video(*.wmv *.asf);; Real Media files(*.rm *.rmvb);;Audio "
               "files(*.wav;*.mp3;*.aac;*.m4a;*.wma;*.ogg;*.ape;*.flac);;Video CD files(*.dat);; Quick Time "
               "files(*.mov);; Flash Video files(*.flv *.f4v);;MKV files(*.mkv);; Digital Video files(*.dv);;Microsoft "
               "Digital Video Recorder(*.dvr-ms);; Raw h.264 Video files(*.h.264);; Nullsoft Stream Video(*.nsv);;"
               "Unprotected VOB Files(*.vob);;WEBM Files(*.webm);;OGV Files(*.ogv);;All files(*.*)")
        .arg(extensions, 0, QLatin1Char(' '));
}

QGMTMMediaBaseInfo *mediaOf(QGMTMIResources *resource)
{
    // Gives null for a null pointer as well as for a resource of another kind, so callers test
    // only the result.
    return dynamic_cast<QGMTMMediaBaseInfo *>(resource);
}

} // namespace

QGMTMBaseMediaPreviewWidget::QGMTMBaseMediaPreviewWidget(QGMTMIManager *manager, QWidget *parent)
    : QGMTMBaseDataPreviewWidget(parent)
{
    setAcceptDrops(true);
    m_dropFilter = new QGMShellFileDropFilter(this);
    // Drags that carry text/uri-list are handled by dragEnterEvent and dropEvent below; what the
    // filter itself collects arrives through OnShellFileItems.
    m_dropFilter->setWatchedObject(this);
    installEventFilter(m_dropFilter);
    m_dropFilter->setSkipUrlDrags(true);
    m_thread = new QGMTMLoadingMediaData(this);
    // Qt can carry a custom type through a queued connection, as used between threads, only once
    // it is registered.
    qRegisterMetaType<QGMTMLoadingData>("QGMTMLoadingData");
    m_control = new QGMMediaControl(this);

    connect(m_dropFilter, &QGMShellFileDropFilter::emitShellFileItems, this,
            &QGMTMBaseMediaPreviewWidget::OnShellFileItems);
    connect(m_thread, &QGMTMBaseLoadingData::emitLoadingState, this, &QGMTMBaseMediaPreviewWidget::loadingState);
    connect(m_thread, &QGMTMBaseLoadingData::emitStartFileInfo, this,
            &QGMTMBaseMediaPreviewWidget::loadingStartFileInfo);
    connect(m_thread, &QGMTMBaseLoadingData::emitThreadFinished, this,
            &QGMTMBaseMediaPreviewWidget::loadingThreadFinished);
    connect(m_thread, &QGMTMBaseLoadingData::emitFileInfo, this, &QGMTMBaseMediaPreviewWidget::addFileToList);
    connectControl();

    // The views are made here, where the media list and table are this class's.
    createViews();
    // The manager follows the views and showState comes last: it returns early while a view is
    // missing and reads the manager's nodes to decide what is visible.
    setManager(manager);
    showState();
}

QGMTMBaseMediaPreviewWidget::~QGMTMBaseMediaPreviewWidget()
{
    // The worker ends before the views and nodes it reports to.
    delete m_thread;
    m_thread = nullptr;
    delete m_dropFilter;
    // Qt deletes a widget's children with it, so a control owned elsewhere is detached first.
    if (m_controlNotOwned && m_control)
        m_control->setParent(nullptr);
}

// A null string brings the starting filter back at the next openFileFilter() call; an empty string
// that is not null is kept as it is.
void QGMTMBaseMediaPreviewWidget::setOpenFileFilter(const QString &filter)
{
    fileFilterText() = filter;
}

QString QGMTMBaseMediaPreviewWidget::openFileFilter()
{
    // Filled in on first use and then kept, so the text is in the language active at that moment.
    if (fileFilterText().isNull())
        fileFilterText() = startingFileFilter();
    return fileFilterText();
}

QGMTMMediaListWidget *QGMTMBaseMediaPreviewWidget::mediaList() const
{
    // Null if another class of list stands in m_list; mediaTable() does the same for the table.
    return qobject_cast<QGMTMMediaListWidget *>(m_list);
}

QGMTMMediaTableWidget *QGMTMBaseMediaPreviewWidget::mediaTable() const
{
    return qobject_cast<QGMTMMediaTableWidget *>(m_table);
}

void QGMTMBaseMediaPreviewWidget::connectControl()
{
    if (!m_control)
        return;
    // A control that was replaced without being deleted and is later set again still has its
    // connections. Without UniqueConnection one press would then open the file dialog twice.
    connect(m_control, &QGMTMBaseMediaControl::emitLoadFile, this, &QGMTMBaseMediaPreviewWidget::onLoadFile,
            Qt::UniqueConnection);
    connect(m_control, &QGMTMBaseMediaControl::emitRecord, this, &QGMTMBaseMediaPreviewWidget::emitMediaRecorder,
            Qt::UniqueConnection);
}

void QGMTMBaseMediaPreviewWidget::setMediaControl(QGMTMBaseMediaControl *control, bool notOwned)
{
    // For the control already in place, the delete below would destroy the very object being
    // installed. Such a call changes nothing, the ownership flag included.
    if (!control || control == m_control)
        return;
    // The flag still describes the old control here, so it must be read before the new value
    // overwrites it.
    if (!m_controlNotOwned)
        delete m_control;
    m_controlNotOwned = notOwned;
    m_control = control;
    m_control->setParent(this);
    // setParent() hides a widget, so it has to be shown again.
    m_control->show();
    connectControl();
    updateDrawLayout();
}

void QGMTMBaseMediaPreviewWidget::setControlOnTop(bool onTop)
{
    m_controlOnTop = onTop;
    updateDrawLayout();
}

QGMTMBaseListWidget *QGMTMBaseMediaPreviewWidget::createListWidget()
{
    auto *list = new QGMTMMediaListWidget(this);
    connect(list, &QGMTMMediaListWidget::emitChangeName, this, &QGMTMBaseMediaPreviewWidget::changeName);
    // This signal names a single node, so the selection plays no part in what is deleted.
    connect(list, &QGMTMBaseListWidget::emitDeleteSelected, this, &QGMTMBaseMediaPreviewWidget::deleteDataNode);
    connect(list, &QGMTMMediaListWidget::signalsListViewMouseDoubleClickEvent, this,
            &QGMTMBaseMediaPreviewWidget::viewMouseDoubleClickEvent);
    connect(list, &QGMTMBaseViewWidget::emitErrorModelIndexList, this,
            &QGMTMBaseMediaPreviewWidget::ErrorModelIndexList);
    return list;
}

QGMTMBaseTableWidget *QGMTMBaseMediaPreviewWidget::createTableWidget()
{
    auto *table = new QGMTMMediaTableWidget(this);
    connect(table, &QGMTMMediaTableWidget::emitChangeName, this, &QGMTMBaseMediaPreviewWidget::changeName);
    connect(table, &QGMTMMediaTableWidget::signalsTableViewMouseDoubleClickEvent, this,
            &QGMTMBaseMediaPreviewWidget::viewMouseDoubleClickEvent);
    connect(table, &QGMTMBaseViewWidget::emitErrorModelIndexList, this,
            &QGMTMBaseMediaPreviewWidget::ErrorModelIndexList);
    return table;
}

void QGMTMBaseMediaPreviewWidget::retranslate()
{
    QGMTMBaseDataPreviewWidget::retranslate();
    if (m_control)
        m_control->retranslate();
}

// Must run before the loader starts, or results of the new import could be lost. Clearing m_added
// frees nothing: the descriptors belong to their nodes.
void QGMTMBaseMediaPreviewWidget::startImport()
{
    m_added.clear();
    m_reimported.clear();
}

void QGMTMBaseMediaPreviewWidget::startUserImport()
{
    // What the user starts always shows its progress and failures, even after a silent hand-over of paths.
    m_showProgress = true;
    startImport();
}

// Unlike the imports started by the user, this one turns on the announcement at the end of loading
// and lets the caller choose whether progress is shown.
void QGMTMBaseMediaPreviewWidget::importPaths(const QStringList &paths, bool showProgress)
{
    m_announce = true;
    m_showProgress = showProgress;
    startImport();
    m_thread->StartTraversalThread(paths);
}

void QGMTMBaseMediaPreviewWidget::importPath(const QString &path, bool showProgress)
{
    importPaths(QStringList{path}, showProgress);
}

QList<QGMShellFileItem> QGMTMBaseMediaPreviewWidget::chooseFiles(const QString &folder)
{
    return getOpenShellFileItems(this, QString(), folder, openFileFilter());
}

void QGMTMBaseMediaPreviewWidget::onLoadFile()
{
    QString folder = QDir::toNativeSeparators(
        readDefaultSetting(QStringLiteral("OpenFile_Item"), QStringLiteral("OpenFile_Item_Value"), QStringLiteral(".")));
    // A "." means that no folder has been remembered yet; the dialog then opens in the user's
    // documents folder.
    if (folder == QLatin1String("."))
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QList<QGMShellFileItem> items = chooseFiles(folder);
    // A cancelled dialog leaves the remembered folder and the lists of the last import untouched.
    if (items.isEmpty())
        return;
    // The folder of the first chosen file is remembered for next time: C:/clips/a.mp4 stores
    // C:/clips.
    writeDefaultSetting(QStringLiteral("OpenFile_Item"), QStringLiteral("OpenFile_Item_Value"),
                        QFileInfo(items.first().path()).absolutePath());
    startUserImport();
    m_thread->StartTraversalShellThread(items);
}

void QGMTMBaseMediaPreviewWidget::OnShellFileItems(QList<QGMShellFileItem> items)
{
    if (items.isEmpty())
        return;
    startUserImport();
    m_thread->StartTraversalShellThread(items);
}

void QGMTMBaseMediaPreviewWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends a drop only to a widget that accepted the drag, so this test decides what can reach
    // dropEvent.
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void QGMTMBaseMediaPreviewWidget::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths << QDir::toNativeSeparators(url.toLocalFile());
    if (paths.isEmpty())
        return;
    // Taken: the source learns that the files were accepted (a copy, never a move).
    event->setDropAction(Qt::CopyAction);
    event->accept();
    startUserImport();
    m_thread->StartTraversalThread(paths);
}

// Files the node under its path together with its serial. The address alone would not do, since a
// later node may be allocated where a deleted one was. A second node with the same path takes over
// the entry.
void QGMTMBaseMediaPreviewWidget::fileNodeByPath(QGMTMDataNode *node)
{
    if (auto *media = node ? mediaOf(node->resourceInfo()) : nullptr)
        m_byPath.insert(media->filePath, qMakePair(node, node->serial()));
}

// Entries may outlive their nodes, so a hit counts only if the node is live with the same serial
// and belongs to the current manager. The live test comes first because owner() reads the node.
QGMTMDataNode *QGMTMBaseMediaPreviewWidget::nodeOfPath(const QString &path) const
{
    const auto it = m_byPath.constFind(path);
    if (it == m_byPath.constEnd() || !QGMTMDataNode::isLive(it->first, it->second))
        return nullptr;
    return it->first->owner() == m_manager ? it->first : nullptr;
}

// Needs the node and its descriptor intact, as the path is read from them; therefore callers run
// it before removeNode.
void QGMTMBaseMediaPreviewWidget::forgetNode(QGMTMDataNode *node)
{
    if (auto *media = node ? mediaOf(node->resourceInfo()) : nullptr) {
        const auto it = m_byPath.find(media->filePath);
        // If another node has since been filed under this path, its entry stays.
        if (it != m_byPath.end() && it->first == node)
            m_byPath.erase(it);
    }
}

// On true the existing node has taken over the descriptor; on false nothing was changed and the
// caller still owns it.
bool QGMTMBaseMediaPreviewWidget::replaceExistingResource(QGMTMIResources *resource)
{
    auto *media = mediaOf(resource);
    if (!media || !m_manager)
        return false;
    QGMTMDataNode *node = nodeOfPath(media->filePath);
    if (!node)
        return false;
    node->setResourceInfo(media); // deletes the old descriptor
    node->fillFromResourceInfo(media);
    // Both views are refreshed, the hidden one too, so that a change of list style shows the new
    // data.
    if (m_list)
        m_list->refreshNode(node);
    if (m_table)
        m_table->refreshNode(node);
    selectResourceRow(resource);
    return true;
}

// Takes ownership of info. The pointer must have been turned into void* from a QGMTMIResources*,
// because a cast back from void* cannot adjust the address to another base.
void QGMTMBaseMediaPreviewWidget::addFileToList(void *info)
{
    auto *resource = static_cast<QGMTMIResources *>(info);
    auto *media = mediaOf(resource);
    if (!media || !m_manager) {
        delete resource;
        return;
    }
    // The same file twice in one import: the node drops the descriptor filed first, which must not be announced.
    QGMTMDataNode *existing = nodeOfPath(media->filePath);
    // Fetched before the replacement deletes the old descriptor. Afterwards the pointer is only
    // compared with the entries of m_added, not followed.
    QGMTMIResources *replaced = existing ? existing->resourceInfo() : nullptr;
    if (replaceExistingResource(resource)) {
        // If a.mp4 arrives twice in one import, m_added ends up with the second descriptor only.
        // If it came from an earlier import, the list does not hold the old one and nothing is
        // removed.
        if (replaced)
            m_added.removeAll(replaced);
        m_reimported.append(media->filePath);
        m_added.append(resource);
        emit emitBinChanged();
        return;
    }
    m_added.append(resource);
    auto *node = new QGMTMDataNode;
    node->setResourceInfo(media);
    node->refreshData();
    // When the manager refuses the node, its descriptor leaves m_added as well, so the final
    // announcement does not name it.
    if (!m_manager->addNode(node)) {
        m_added.removeLast();
        delete node;
        return;
    }
    // Filed only once the manager has accepted the node, because nodeOfPath checks the owner.
    fileNodeByPath(node);
    appendRow(node);
    if (QGMTMBaseManager *manager = baseManager())
        emit manager->emitDataListChanged(this);
    emit emitBinChanged();
    // Read before show() changes it: the list style is applied again only when the list appears,
    // not for every file of an import.
    const bool listWasHidden = m_list && m_list->isHidden();
    if (m_listStyle == 3) {
        m_table->show();
        m_list->hide();
    } else {
        m_table->hide();
        m_list->show();
        if (listWasHidden)
            m_list->SetListStyle(m_listStyle);
    }
    if (m_tool) {
        m_tool->show();
        m_tool->setManager(baseManager());
    }
    updateDrawLayout();
    // Has to follow the show() calls above, since selectResourceRow returns at once for a hidden
    // view.
    selectResourceRow(resource);
}

// Looks the node up by path and adds its row to the visible view's selection. In the table the
// Rows flag widens this to the full row; for the list NoUpdate is zero and adds no flag.
void QGMTMBaseMediaPreviewWidget::selectResourceRow(QGMTMIResources *resource)
{
    QGMTMBaseViewWidget *widget = m_listStyle == 3 ? static_cast<QGMTMBaseViewWidget *>(m_table)
                                                   : static_cast<QGMTMBaseViewWidget *>(m_list);
    if (!widget || widget->isHidden() || !resource)
        return;
    QAbstractItemView *view = m_listStyle == 3 ? static_cast<QAbstractItemView *>(m_table->view())
                                               : static_cast<QAbstractItemView *>(m_list->view());
    auto *media = mediaOf(resource);
    QGMTMDataNode *node = media ? nodeOfPath(media->filePath) : nullptr;
    if (!node || !view || !view->selectionModel())
        return;
    // There is no valid index for a node without a row in the view's sort model; it is then left
    // unselected.
    const QModelIndex index = widget->proxyIndexOfNode(node);
    if (!index.isValid())
        return;
    // Added to what is selected, as Select does, with neighbouring rows joined: an import selects every file it
    // files and must not pay more for each one than for the first.
    addToSelection(view->selectionModel(), QItemSelection(index, index),
                   m_listStyle == 3 ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
}

void QGMTMBaseMediaPreviewWidget::loadingThreadFinished(QStringList)
{
    // The current tag's filter is applied again once for the whole import, before anyone hears of
    // the new files.
    if (QGMTMBaseManager *manager = baseManager())
        FilterTypeChanged(manager->currentTag());
    // Files that replaced an existing entry are announced too. The pointers are borrowed from the
    // nodes, so receivers must not delete them.
    if (m_announce)
        emit emitLoadingMediaFile(m_added);
}

void QGMTMBaseMediaPreviewWidget::loadingStartFileInfo()
{
    // Files are only ever added to the selection as they arrive, so clearing it here leaves the
    // imported ones as the selection.
    clearViewSelection();
}

void QGMTMBaseMediaPreviewWidget::clearViewSelection()
{
    QAbstractItemView *view = m_listStyle == 3 ? static_cast<QAbstractItemView *>(m_table ? m_table->view() : nullptr)
                                               : static_cast<QAbstractItemView *>(m_list ? m_list->view() : nullptr);
    if (view && view->selectionModel())
        view->selectionModel()->clearSelection();
}

void QGMTMBaseMediaPreviewWidget::showState()
{
    if (!m_list || !m_table)
        return;
    // An empty bin hides the tool bar and both views, leaving the control strip. With nodes
    // present, style 3 shows the table and any other style the list.
    const bool empty = !m_manager || m_manager->nodes().isEmpty();
    if (m_tool)
        m_tool->setHidden(empty);
    m_list->setHidden(empty || m_listStyle == 3);
    m_table->setHidden(empty || m_listStyle != 3);
    // Hidden strips take no room in the layout, so it is computed after visibility is settled.
    updateDrawLayout();
}

void QGMTMBaseMediaPreviewWidget::resetViewData()
{
    if (!m_manager)
        return;
    restartThumbnailRefresh();
    // The reset comes before the rows are copied and the views refreshed, so that these work from
    // the manager's new state.
    m_manager->reset();
    m_byPath.clear();
    if (m_tool)
        m_tool->setManager(baseManager());
    copyRows();
    if (m_list)
        m_list->refreshAllNodes();
    if (m_table)
        m_table->refreshAllNodes();
    // Reads the node list as the reset left it, so it belongs at the end.
    showState();
    update();
}

// showState follows the base's refresh so that removing the last node also hides the tool bar and
// the views.
void QGMTMBaseMediaPreviewWidget::refreshDataList()
{
    QGMTMBaseDataPreviewWidget::refreshDataList();
    showState();
}

void QGMTMBaseMediaPreviewWidget::deleteDataNode(QGMTMDataNode *node)
{
    if (!m_manager || !node)
        return;
    forgetNode(node);
    m_manager->removeNode(node);
    refreshDataList();
    // Sent after the rows are refreshed, so receivers find manager and views in agreement.
    emit emitBinChanged();
}

// Goes by which view is visible, not by m_listStyle, and prefers the table if both are. With all
// set it takes the rows of the view's model, not the manager's nodes; with neither view visible
// the result is empty.
QList<QGMTMDataNode *> QGMTMBaseMediaPreviewWidget::visibleSelection(bool all) const
{
    QList<QGMTMDataNode *> nodes;
    const bool table = m_table && !m_table->isHidden();
    const bool list = m_list && !m_list->isHidden();
    if (!table && !list)
        return nodes;
    QAbstractItemView *view = table ? static_cast<QAbstractItemView *>(m_table->view())
                                    : static_cast<QAbstractItemView *>(m_list->view());
    // The column from which indexes are taken: 1 in the table, 0 in the list. Three list rows give
    // (0,0), (1,0) and (2,0).
    const int column = table ? 1 : 0;
    QModelIndexList rows;
    if (all) {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            rows << view->model()->index(r, column);
    } else if (view->selectionModel()) {
        rows = view->selectionModel()->selectedRows(column);
    }
    for (const QModelIndex &index : rows)
        if (QGMTMDataNode *node = nodeOfIndex(index))
            nodes << node;
    return nodes;
}

void QGMTMBaseMediaPreviewWidget::deleteSelectedDataNode()
{
    if (!m_manager)
        return;
    // Nodes are collected before the first removal, so changing rows cannot disturb the loop, and
    // a single refresh serves the whole selection.
    const QList<QGMTMDataNode *> nodes = visibleSelection(false);
    if (nodes.isEmpty())
        return;
    for (int i = nodes.size() - 1; i >= 0; --i) {
        forgetNode(nodes[i]);
        m_manager->removeNode(nodes[i]);
    }
    refreshDataList();
    emit emitBinChanged();
}

void QGMTMBaseMediaPreviewWidget::deleteALLDataNode()
{
    if (!m_manager)
        return;
    // Takes the rows of the visible view only; without any, no change is signalled.
    const QList<QGMTMDataNode *> nodes = visibleSelection(true);
    if (nodes.isEmpty())
        return;
    for (int i = nodes.size() - 1; i >= 0; --i) {
        forgetNode(nodes[i]);
        m_manager->removeNode(nodes[i]);
    }
    refreshDataList();
    emit emitBinChanged();
}

void QGMTMBaseMediaPreviewWidget::removeMissingAfterPrompt(const QGMTMDataNodePtrList &nodes,
                                                           const std::function<int(const QStringList &)> &ask)
{
    if (nodes.isEmpty() || !m_manager)
        return;
    QStringList paths;
    // Gives one path per node in the same order, with an empty string where the node has no media
    // descriptor. This reads the nodes, so it happens before the prompt.
    for (QGMTMDataNode *node : nodes) {
        auto *descriptor = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo());
        paths << (descriptor ? descriptor->filePath : QString());
    }
    // An answer of 0 keeps everything; any other value goes on to the removal.
    if (ask(paths) == 0)
        return;
    // The prompt ran an event loop: only nodes still in the library are removed.
    QGMTMDataNodePtrList present;
    // Only addresses are compared, so a node deleted during the prompt is not read. The second
    // test drops repeats: A, B, A becomes A, B.
    for (QGMTMDataNode *node : nodes)
        if (m_manager->nodes().contains(node) && !present.contains(node))
            present << node;
    deleteDataNodeList(present);
}

void QGMTMBaseMediaPreviewWidget::deleteDataNodeList(const QGMTMDataNodePtrList &nodes)
{
    if (!m_manager || !m_list || !m_list->view())
        return;
    // The list's selection is remembered as nodes, because indexes need not survive the refresh
    // below.
    QList<QGMTMDataNode *> kept;
    if (QItemSelectionModel *selection = m_list->view()->selectionModel())
        for (const QModelIndex &index : selection->selectedRows(0))
            if (QGMTMDataNode *node = nodeOfIndex(index))
                kept << node;
    for (QGMTMDataNode *node : nodes) {
        // Taken out before the node is removed, so kept holds no pointer to a removed node. With
        // A, B, C selected and B deleted, A and C remain.
        kept.removeAll(node);
        forgetNode(node);
        m_manager->removeNode(node);
    }
    refreshDataList();
    emit emitBinChanged();
    // The rows that were selected and survived are selected again.
    if (kept.isEmpty() || !m_list->view()->selectionModel())
        return;
    // Collected first and applied in one call, so the selection changes once instead of once per
    // node. Nodes without a row are skipped.
    QItemSelection selection;
    for (QGMTMDataNode *node : kept) {
        const QModelIndex index = m_list->proxyIndexOfNode(node);
        if (index.isValid())
            selection.select(index, index);
    }
    m_list->view()->selectionModel()->select(selection,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Only opens the editor in the current view; the new text comes back through emitChangeName to
// changeName.
void QGMTMBaseMediaPreviewWidget::rename(QGMTMDataNode *node)
{
    if (!m_manager || !node)
        return;
    QGMTMBaseViewWidget *widget = m_listStyle == 3 ? static_cast<QGMTMBaseViewWidget *>(m_table)
                                                   : static_cast<QGMTMBaseViewWidget *>(m_list);
    QAbstractItemView *view = m_listStyle == 3 ? static_cast<QAbstractItemView *>(m_table->view())
                                               : static_cast<QAbstractItemView *>(m_list->view());
    QModelIndex index = widget->proxyIndexOfNode(node);
    if (!index.isValid())
        return;
    // The table edits its name in column 1, the same column visibleSelection reads.
    if (m_listStyle == 3)
        index = index.sibling(index.row(), 1);
    view->setCurrentIndex(index);
    view->edit(index);
}

void QGMTMBaseMediaPreviewWidget::changeName(const QModelIndex &index, const QString &text)
{
    QGMTMDataNode *node = nodeOfIndex(index);
    if (!m_manager || !node)
        return;
    QGMTMBaseResources *descriptor = node->resourceInfo();
    // An editor closed on the name it had changes nothing.
    const bool renamed = !descriptor || descriptor->title() != text;
    // The name is held twice, as UTF-8 bytes in the node and as a title in the descriptor, and
    // both are kept in step.
    node->setName(text.toUtf8());
    if (descriptor)
        descriptor->setTitle(text);
    if (m_list)
        m_list->refreshNode(node);
    if (m_table)
        m_table->refreshNode(node);
    // Confirming "Clip" as "Clip" refreshes the rows but does not report the bin as changed.
    if (renamed)
        emit emitBinChanged();
}

// Reports the bin as changed after sorting; resort() does the same work without that signal.
void QGMTMBaseMediaPreviewWidget::refreshSort(QGMTMMedieSortStyle style)
{
    resort(style);
    emit emitBinChanged();
}

void QGMTMBaseMediaPreviewWidget::resort(QGMTMMedieSortStyle style)
{
    if (QGMTMBaseManager *manager = baseManager())
        emit manager->emitDataListChanged(this);
    resortViews(style);
}

void QGMTMBaseMediaPreviewWidget::resortViews(QGMTMMedieSortStyle style)
{
    // The hidden view is sorted as well, so switching between list and table keeps the order.
    for (QGMTMBaseViewWidget *widget : {static_cast<QGMTMBaseViewWidget *>(m_list),
                                        static_cast<QGMTMBaseViewWidget *>(m_table)}) {
        if (!widget)
            continue;
        // A sort model of another class gets no style but is still invalidated below.
        if (auto *proxy = qobject_cast<QGMTMMediaSortModel *>(widget->sortModel()))
            proxy->setSortStyle(style);
        // The rows get their current data first; invalidate() then makes the proxy filter and sort
        // on it.
        widget->refreshAllNodes();
        if (widget->sortModel())
            widget->sortModel()->invalidate();
    }
}

void QGMTMBaseMediaPreviewWidget::ListStyleChanged(QGMTMBasePreviewTool::ListStyle style)
{
    QGMTMBaseDataPreviewWidget::ListStyleChanged(style);
    // Focus moves only for styles 0 to 3 and a bin with nodes, as showState keeps both views
    // hidden while it is empty.
    if (!m_list || !m_table || !m_manager || m_manager->nodes().isEmpty() || style < 0 || style > 3)
        return;
    if (style == 3)
        m_table->view()->setFocus();
    else
        m_list->view()->setFocus();
}

bool QGMTMBaseMediaPreviewWidget::event(QEvent *event)
{
    // Accepting the override makes Qt deliver Delete as an ordinary key press instead of
    // triggering a shortcut bound to it, so that keyPressEvent can handle it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        event->accept();
        return true;
    }
    return QGMTMBaseDataPreviewWidget::event(event);
}

void QGMTMBaseMediaPreviewWidget::keyPressEvent(QKeyEvent *event)
{
    // The base handles the key first, so its work is done before the deletion rebuilds the rows.
    QGMTMBaseDataPreviewWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Delete)
        deleteSelectedDataNode();
}

void QGMTMBaseMediaPreviewWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    onLoadFile();
}

void QGMTMBaseMediaPreviewWidget::viewMouseDoubleClickEvent(QMouseEvent *)
{
    onLoadFile();
}

// Stacks title and tool bar from the top and gives the rest to the views. With a height of 400,
// spacing 10, a 38 px control at the bottom, a 30 px title and a 28 px tool bar, bottom is 352,
// the strips start at 0 and 40, and the views get y 78 and height 274.
void QGMTMBaseMediaPreviewWidget::updateDrawLayout()
{
    const int W = width();
    const int H = height();
    const int s = m_spacing;
    const int c = m_control ? m_control->height() : 0;
    // isHidden() is used because isVisible() would also be false while a parent is not shown yet.
    const bool titleShown = m_title && !m_title->isHidden();
    const bool toolShown = m_tool && !m_tool->isHidden();
    int y = 0;
    int bottom = H;
    if (m_control) {
        if (m_controlOnTop) {
            m_control->setGeometry(0, 0, W, c);
            y = c;
        } else {
            m_control->setGeometry((W - W) / 2, H - c, W, c);
            bottom = H - s - c;
        }
    }
    const auto place = [&](QWidget *w, int h) {
        // A gap goes only between strips: the first one at the very top gets none, but below a
        // control on top it starts at the control's height plus the spacing.
        if (y > 0)
            y += s;
        w->setGeometry(0, y, W, h);
        y += h;
    };
    if (titleShown)
        place(m_title, m_title->height());
    if (toolShown)
        place(m_tool, m_tool->height());
    if (y > 0)
        y += s;
    // Both views get the same rectangle, hidden or not, so they can be swapped in place. In a
    // window too low for the strips the height stops at 0 instead of going negative.
    const QRect views(0, y, W, qMax(0, bottom - y));
    if (m_list)
        m_list->setGeometry(views);
    if (m_table)
        m_table->setGeometry(views);
}
