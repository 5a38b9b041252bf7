/*
 * Carries out a page's commands on its items: queueing and cancelling downloads, clearing leftover
 * partials, deleting the selection and adding items read from a configuration file. Slots that get
 * an index first turn it into a node, and every request to download passes through queueNode,
 * which decides from the node's download state. Rows only mirror the nodes of the category
 * manager, so adding and deleting change the manager first and bring the views up to date
 * afterwards.
 */
#include "library/views/QGMTMCommonDataPreviewWidget.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMConfigClass.h"
#include "library/data/QGMTMDownloadManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>

using namespace LibraryKeys;

namespace {

// Compared with the manager's resource type: only custom items of this type have their data file
// deleted along with their node.
const int textCombinerType = 4096;

} // namespace

QGMTMCommonDataPreviewWidget::QGMTMCommonDataPreviewWidget(QWidget *parent) : QGMTMBaseDataPreviewWidget(parent) {}

void QGMTMCommonDataPreviewWidget::setViewData(QGMTMBaseNode *node)
{
    QGMTMBaseDataPreviewWidget::setViewData(node);
}

QString QGMTMCommonDataPreviewWidget::downloadFolder()
{
    return userLibraryPath() + QStringLiteral("/Temp");
}

bool QGMTMCommonDataPreviewWidget::removePartialFile(const QString &savePath)
{
    if (savePath.isEmpty())
        return true;
    const QFileInfo part(savePath + QStringLiteral("_tmp"));
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too and such
    // a link reaches the refusal below.
    if (!part.exists() && !part.isSymLink())
        return true;
    // The save path is a node property: a partial elsewhere (or a link out of the folder) is not ours to delete.
    const QString folder = QFileInfo(downloadFolder()).canonicalFilePath();
    // Resolving the directory removes ".." and linked folders: a save path of Temp/../a.mp4
    // resolves outside Temp and is refused.
    const QString canonical = QFileInfo(part.absolutePath()).canonicalFilePath() + QLatin1Char('/') + part.fileName();
    // An empty folder means Temp does not exist; without that test the prefix would be just "/"
    // and match any absolute path. The added slash keeps a sibling such as Temp2 from passing as
    // Temp.
    if (folder.isEmpty() || part.isSymLink() || !part.isFile()
        || !canonical.startsWith(folder + QLatin1Char('/')))
        return false;
    return QFile::remove(canonical);
}

QGMTMDataNode *QGMTMCommonDataPreviewWidget::currentDataNode() const
{
    if (!m_list || !m_list->view())
        return nullptr;
    return nodeOfIndex(m_list->view()->currentIndex());
}

void QGMTMCommonDataPreviewWidget::queueNode(QGMTMDataNode *node)
{
    if (!node || !node->getBool(NeedDownload))
        return;
    // 0 is not downloaded and -1 is failed; a node in another state is left alone, so repeated
    // requests do not queue it again.
    const int state = node->getInt(DownloadState);
    if (state == -1)
        removePartialFile(node->stringKey(SavePath));
    if (state == 0 || state == -1)
        QGMTMDownloadManager::instance()->addDownload(node);
}

void QGMTMCommonDataPreviewWidget::download(const QModelIndex &index)
{
    queueNode(nodeOfIndex(index));
}

void QGMTMCommonDataPreviewWidget::redownload(const QModelIndex &index)
{
    QGMTMDataNode *node = nodeOfIndex(index);
    if (node && node->getBool(NeedDownload) && node->getInt(DownloadState) == -1)
        queueNode(node);
}

void QGMTMCommonDataPreviewWidget::downloadAll()
{
    if (!m_list || !m_list->sortModel())
        return;
    // Walking the proxy instead of the source model leaves out rows hidden by the filter.
    QAbstractItemModel *model = m_list->sortModel();
    for (int row = 0; row < model->rowCount(); ++row)
        queueNode(nodeOfIndex(model->index(row, 0)));
}

void QGMTMCommonDataPreviewWidget::deleteDownload(const QModelIndex &index)
{
    if (QGMTMDataNode *node = nodeOfIndex(index))
        QGMTMDownloadManager::instance()->cancelDownload(node);
}

void QGMTMCommonDataPreviewWidget::deleteDownloadAll()
{
    QGMTMDownloadManager::instance()->stopAllDownloads();
}

void QGMTMCommonDataPreviewWidget::deleteDownloadedRes(const QModelIndex &index)
{
    QGMTMDataNode *node = nodeOfIndex(index);
    if (!node)
        return;
    // Back at 0, the node is accepted by queueNode again; refreshNode comes last so that the
    // buttons follow the new state.
    node->setInt(DownloadState, 0);
    setStockItemDownloaded(node->stringKey(Id), false);
    removePartialFile(node->stringKey(SavePath));
    refreshNode(node);
}

void QGMTMCommonDataPreviewWidget::deleteSelectedDataNode()
{
    if ((!m_list || m_list->isHidden()) && (!m_table || m_table->isHidden()))
        return;
    // One of the two views is present and not hidden here, so when the list is not, m_table can be
    // used without a null test.
    QAbstractItemView *view = nullptr;
    int column = 0;
    if (m_list && !m_list->isHidden()) {
        view = m_list->view();
    } else {
        view = m_table->view();
        column = 1;
    }
    // Nodes are collected before anything is removed, because removals would make the selection's
    // indexes stale.
    QList<QGMTMDataNode *> nodes;
    if (view && view->selectionModel())
        for (const QModelIndex &index : view->selectionModel()->selectedRows(column))
            if (QGMTMDataNode *node = nodeOfIndex(index))
                nodes.append(node);
    QGMTMBaseManager *manager = baseManager();
    if (manager) {
        for (int i = nodes.size() - 1; i >= 0; --i) {
            QGMTMDataNode *node = nodes.at(i);
            if (node->getBool(Custom) && manager->resourceType() == textCombinerType)
                manager->deleteDataFile(node);
            manager->removeNode(node);
        }
    }
    refreshDataList();
}

bool QGMTMCommonDataPreviewWidget::addNewMediaConfig(const QString &path)
{
    QGMTMBaseManager *manager = baseManager();
    if (!manager)
        return false;
    bool accepted = false;
    for (QGMTMBaseResources *descriptor : manager->readConfigDescriptors(path)) {
        if (descriptor->id().isEmpty()) {
            delete descriptor;
            continue;
        }
        auto *node = new QGMTMDataNode;
        node->setResourceInfo(descriptor);
        node->refreshData();
        node->setStringKey(Duration, descriptor->durationText());
        // A node the manager refuses still belongs to this loop and is deleted here.
        if (!manager->addNode(node)) {
            delete node;
            continue;
        }
        accepted = true;
        // The page's rows mirror the manager's nodes: both views take the new row, then its thumbnail.
        copyRows();
        if (m_list)
            m_list->refreshAllNodes();
        if (m_table)
            m_table->refreshAllNodes();
        queueThumbnailRefresh(node);
    }
    // One accepted item is enough for true; listeners are told once, after the whole file.
    if (accepted) {
        emit manager->emitDataListChanged(this);
        if (m_tool)
            m_tool->setManager(manager);
        reloadData();
    }
    return accepted;
}
