/*
 * Holds what the library's views share, whichever item view a subclass puts on screen: the
 * thumbnail loader, the models, the scroll bars and the buttons drawn in the items. nodeOfIndex
 * turns a view's index into a node, whose resources the selection slots send on as signals.
 * Thumbnails travel in a loop: a range of rows is requested from the loader, which reports a row
 * back to be refreshed. Button visibility is stored on the nodes, so a changed download state
 * shows after refreshNode or refreshAllNodes. A drag carries a token in place of the resources,
 * and draggedResources looks it up at the drop.
 */
#include "library/views/QGMTMBaseViewWidget.h"

#include "library/views/QGMTMThumbnailFile.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMMotionIconForm.h"
#include "library/views/QGMTMTemplateModel.h"
#include "library/views/QGMTMViewDataRefreshThread.h"
#include "library/views/TextScaleFactor.h"
#include "widgets/IBaseChunk.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMDragTokenRegistry.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMScrollBar.h"

#include <QAbstractItemView>
#include "widgets/QGMStyleButton.h"

#include <QDrag>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPixmap>
#include <QSortFilterProxyModel>

using namespace LibraryKeys;

namespace {

QString g_languageCode;

// The floating icon is what the user sees of the drag, so the drag's own picture is kept invisible. An X
// screen without a compositing manager cannot show a transparent window: it shows such a picture as an
// opaque square beside the pointer. There the picture is one pixel of the icon's centre colour right under
// the pointer's tip, which the cursor covers.
void setDragPicture(QDrag *drag, const QImage &image, const QColor &fallback)
{
    if (translucentWindowsNeedShape()) {
        QImage tip(1, 1, QImage::Format_RGB32);
        tip.fill(image.isNull() ? fallback : image.pixelColor(image.width() / 2, image.height() / 2));
        drag->setPixmap(QPixmap::fromImage(tip));
        drag->setHotSpot(QPoint(0, 0));
        return;
    }
    drag->setHotSpot(image.isNull() ? QPoint(0, 0) : QPoint(image.width() / 2, image.height() / 2));
    QImage invisible(10, 10, QImage::Format_ARGB32);
    invisible.fill(Qt::transparent);
    drag->setPixmap(QPixmap::fromImage(invisible));
}

} // namespace

QGMTMBaseViewWidget::QGMTMBaseViewWidget(QWidget *parent) : QGMTMWidget(parent)
{
    // Qt needs these types registered before it can carry them in queued signals between threads.
    qRegisterMetaType<QGMTMResourceList>();
    qRegisterMetaType<QGMTMDataNodePtrList>();
    createRefreshThread();
    m_verticalBar = new QGMScrollBar(nullptr);
    m_horizontalBar = new QGMScrollBar(Qt::Horizontal, nullptr);

    // One button object serves all rows: each node stores whether it is shown there, and
    // emitClickIndex brings the index that was clicked. The buttons are created without a parent,
    // so releaseViewObjects has to delete them.
    m_setColorButton = createButton(QStringLiteral("/image/library/btn_setcolor.png"));
    m_setColorButton->setText(tr("Set Color"));
    m_setColorButton->setToolTip(tr("Set Color"));
    connect(m_setColorButton, &QGMStyleButton::emitClickIndex, this, &QGMTMBaseViewWidget::OnClickSetColor);

    m_downloadButton = createButton(QStringLiteral("/image/library/btn_download.png"));
    connect(m_downloadButton, &QGMStyleButton::emitClickIndex, this, &QGMTMBaseViewWidget::emitDownload);
    m_downloadFailedButton = createButton(QStringLiteral("/image/library/btn_download_error.png"));
    // A failed item sends the same signal as a first download, so a click on it asks for the
    // download again.
    connect(m_downloadFailedButton, &QGMStyleButton::emitClickIndex, this, &QGMTMBaseViewWidget::emitDownload);
    m_cancelDownloadButton = createButton(QStringLiteral("/image/library/btn_delete_download.png"));
    connect(m_cancelDownloadButton, &QGMStyleButton::emitClickIndex, this,
            &QGMTMBaseViewWidget::emitDeleteDownload);
    m_addToTimelineButton = createButton(QStringLiteral("/image/library/btn_addToProject.png"));
    connect(m_addToTimelineButton, &QGMStyleButton::emitClickIndex, this, &QGMTMBaseViewWidget::emitAddToProject);
    retranslateButtons();
}

QGMTMBaseViewWidget::~QGMTMBaseViewWidget()
{
    releaseViewObjects();
}

QGMStyleButton *QGMTMBaseViewWidget::createButton(const QString &image)
{
    auto *button = new QGMStyleButton(nullptr);
    const QString path = appFilePath() + image;
    // Without its skin picture the button takes no room in the items: nothing is drawn and nothing is hit.
    if (!button->setStateImageFiles(path, path, false))
        button->resize(0, 0);
    return button;
}

void QGMTMBaseViewWidget::createRefreshThread()
{
    m_refreshThread = new QGMTMViewDataRefreshThread(this);
    connect(m_refreshThread, &QGMTMViewDataRefreshThread::emitFinishRefresh, this,
            &QGMTMBaseViewWidget::finishThreadRefresh);
}

void QGMTMBaseViewWidget::retranslateButtons()
{
    const std::pair<QGMStyleButton *, QString> texts[] = {
        {m_downloadButton, tr("Download")},
        {m_downloadFailedButton, tr("Download Failed")},
        {m_cancelDownloadButton, tr("Cancel Download")},
        {m_addToTimelineButton, tr("Add to Timeline")},
    };
    for (const auto &t : texts) {
        if (t.first) {
            t.first->setText(t.second);
            t.first->setToolTip(t.second);
        }
    }
}

void QGMTMBaseViewWidget::retranslate()
{
    retranslateButtons();
}

void QGMTMBaseViewWidget::releaseViewObjects()
{
    // The loader goes first: its worker must not report to models that are gone.
    delete m_refreshThread;
    m_refreshThread = nullptr;
    // The proxy reads from the source model, so it is deleted before it.
    delete m_sortModel.data();
    m_sortModel = nullptr;
    delete m_sourceModel.data();
    m_sourceModel = nullptr;
    for (QGMStyleButton **button : {&m_setColorButton, &m_downloadButton, &m_downloadFailedButton,
                                    &m_cancelDownloadButton}) {
        delete *button;
        *button = nullptr;
    }
    delete m_verticalBar.data();
    m_verticalBar = nullptr;
    delete m_horizontalBar.data();
    m_horizontalBar = nullptr;
    delete m_addToTimelineButton;
    m_addToTimelineButton = nullptr;
}

QImage QGMTMBaseViewWidget::loadedImage(const QGMTMDataNode *node) const
{
    return m_refreshThread && node ? m_refreshThread->cachedImage(node) : QImage();
}

void QGMTMBaseViewWidget::connectImageLookup()
{
    // The lookup goes through loadedImage and so through m_refreshThread at the time of the call.
    // A loader replaced by restartRefreshThread is picked up without connecting again. The lambda
    // holds this widget, so the model must not be used after the widget is gone.
    if (auto *model = dynamic_cast<QGMTMNodeModel *>(m_sourceModel.data()))
        model->setImageLookup([this](const QGMTMDataNode *node) { return loadedImage(node); });
}

// Accepts indexes of the proxy and of the source model; only the proxy's are mapped. The result is
// null for an invalid index or for a row whose chunk is not a data node.
QGMTMDataNode *QGMTMBaseViewWidget::nodeOfIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    QModelIndex source = index;
    if (m_sortModel && index.model() == m_sortModel.data())
        source = m_sortModel->mapToSource(index);
    if (!source.isValid())
        return nullptr;
    // The void pointer has to go back to IBaseChunk first, the type this code expects source
    // models to store. A direct cast to the node type could give a wrong address if the base is
    // not at the start of the object.
    return dynamic_cast<QGMTMDataNode *>(static_cast<IBaseChunk *>(source.internalPointer()));
}

void QGMTMBaseViewWidget::resetSourceModel()
{
    if (auto *model = dynamic_cast<QGMTMNodeModel *>(m_sourceModel.data()))
        model->reloadNodes();
    else if (m_sourceModel)
        resetModel(m_sourceModel.data());
}

// Item buttons

void QGMTMBaseViewWidget::showItemButton(QGMTMDataNode *node, const QObject *button, bool hoverOnly)
{
    if (!node || !button)
        return;
    QItemControlStateMap *map = node->userMap();
    QItemControlState *state = map->value(button, nullptr);
    // The state is created the first time a button is shown on a node and stays in the map
    // afterwards; hiding only sets a flag. The key is the button's address, so two widgets showing
    // the same node keep separate states for their own buttons.
    if (!state) {
        state = new QItemControlState;
        map->insert(button, state);
    }
    state->onlyOnHoverRow = hoverOnly;
    state->hidden = false;
}

void QGMTMBaseViewWidget::hideItemButton(QGMTMDataNode *node, const QObject *button)
{
    if (!node || !button)
        return;
    // No entry is made for a button that was never shown, since isItemButtonShown treats a missing
    // state as hidden.
    if (QItemControlState *state = node->userMap()->value(button, nullptr))
        state->hidden = true;
}

// Writes hoverOnly whenever node and button are given, even for a hidden button. With either of
// them null it returns before touching hoverOnly, so the caller should set a starting value.
bool QGMTMBaseViewWidget::isItemButtonShown(const QGMTMDataNode *node, const QObject *button, bool *hoverOnly)
{
    if (!node || !button)
        return false;
    const QItemControlState *state = const_cast<QGMTMDataNode *>(node)->userMap()->value(button, nullptr);
    if (hoverOnly)
        *hoverOnly = state && state->onlyOnHoverRow;
    return state && !state->hidden;
}

// This method and the two below share out the download states so that at most one of their buttons
// shows: 0 gives Download, -1 gives Download Failed, 1 and 2 give Cancel Download. When a download
// fails and the state goes from 1 to -1, all three must run, so that Cancel is hidden as well as
// Failed shown.
void QGMTMBaseViewWidget::updateDownloadButton(QGMTMDataNode *node)
{
    if (!node)
        return;
    if (m_downloadButtonsEnabled && node->getBool(NeedDownload) && node->getInt(DownloadState) == 0)
        showItemButton(node, m_downloadButton, false);
    else
        hideItemButton(node, m_downloadButton);
}

void QGMTMBaseViewWidget::updateDownloadFailedButton(QGMTMDataNode *node)
{
    if (!node)
        return;
    if (m_downloadButtonsEnabled && node->getBool(NeedDownload) && node->getInt(DownloadState) == -1)
        showItemButton(node, m_downloadFailedButton, false);
    else
        hideItemButton(node, m_downloadFailedButton);
}

void QGMTMBaseViewWidget::updateCancelDownloadButton(QGMTMDataNode *node)
{
    if (!node)
        return;
    const int state = node->getInt(DownloadState);
    if (m_downloadButtonsEnabled && node->getBool(NeedDownload) && (state == 1 || state == 2))
        showItemButton(node, m_cancelDownloadButton, true);
    else
        hideItemButton(node, m_cancelDownloadButton);
}

void QGMTMBaseViewWidget::updateSetColorButton(QGMTMDataNode *node)
{
    // Only the background category's plain-colour item has the button; other nodes are left as they are.
    if (!QGMTMNodeView::colourBackground(node))
        return;
    if (m_colorButtonEnabled)
        showItemButton(node, m_setColorButton, true);
    else
        hideItemButton(node, m_setColorButton);
}

void QGMTMBaseViewWidget::updateAddToTimelineButton(QGMTMDataNode *node)
{
    if (!node)
        return;
    if (!m_addButtonShown || QGMTMNodeView::awaitsDownload(node))
        hideItemButton(node, m_addToTimelineButton);
    else
        showItemButton(node, m_addToTimelineButton, m_addButtonHoverOnly);
}

void QGMTMBaseViewWidget::setAddToTimelineButton(bool shown, bool hoverOnly)
{
    m_addButtonShown = shown;
    m_addButtonHoverOnly = hoverOnly;
    refreshAllNodes();
}

// The button states are settled first, so the rows are read again with their new buttons.
void QGMTMBaseViewWidget::refreshAllNodes()
{
    if (m_nodes)
        updateNodeButtons(*m_nodes);
    resetSourceModel();
}

// Updates one node without resetting the model. The button states are set even when the filter
// hides the row, so they are right once it reappears; only the refresh of the cells is skipped.
void QGMTMBaseViewWidget::refreshNode(QGMTMDataNode *node)
{
    if (!node)
        return;
    updateDownloadButton(node);
    updateDownloadFailedButton(node);
    updateCancelDownloadButton(node);
    updateSetColorButton(node);
    updateAddToTimelineButton(node);
    const QModelIndex found = proxyIndexOfNode(node);
    if (!found.isValid())
        return;
    for (int c = 0; c < m_sortModel->columnCount(); ++c)
        refreshIndex(m_sortModel.data(), m_sortModel->index(found.row(), c));
}

QModelIndex QGMTMBaseViewWidget::proxyIndexOfNode(QGMTMDataNode *node) const
{
    if (!m_sortModel || !node)
        return QModelIndex();
    // By pointer in the source rows, then through the proxy: no row's data is read, so filing and mirroring a
    // selection stay cheap in a full bin.
    if (auto *source = qobject_cast<QBaseDetailsModel *>(m_sortModel->sourceModel())) {
        // Converted once to the type that recordAt is compared with, so both sides of the
        // comparison are addresses of the same base.
        const IBaseChunk *chunk = node;
        for (int row = 0, rows = source->rowCount(); row < rows; ++row)
            if (source->recordAt(row) == chunk)
                return m_sortModel->mapFromSource(source->index(row, 0));
        return QModelIndex();
    }
    for (int row = 0; row < m_sortModel->rowCount(); ++row) {
        const QModelIndex index = m_sortModel->index(row, 0);
        if (nodeOfIndex(index) == node)
            return index;
    }
    return QModelIndex();
}

QList<QModelIndex> QGMTMBaseViewWidget::indexesOfColumn(int column) const
{
    QList<QModelIndex> indexes;
    if (!m_sortModel)
        return indexes;
    for (int row = 0; row < m_sortModel->rowCount(); ++row)
        indexes.append(m_sortModel->index(row, column));
    return indexes;
}

void QGMTMBaseViewWidget::setFilterText(const QString &text)
{
    if (auto *proxy = qobject_cast<QGMBaseSortModel *>(m_sortModel.data()))
        proxy->setCustomFilterFixedString(text);
}

void QGMTMBaseViewWidget::releaseNodeData(QGMTMDataNode *node)
{
    if (m_refreshThread && node)
        m_refreshThread->removeItem(node);
}

// The new loader starts without requests from here, so rows are loaded again only after the next
// refreshDataRange or refreshNodeImage.
void QGMTMBaseViewWidget::restartRefreshThread()
{
    if (!m_refreshThread)
        return;
    delete m_refreshThread;
    createRefreshThread();
}

// Thumbnails

void QGMTMBaseViewWidget::refreshDataRange(int first, int last)
{
    if (!m_sortModel || !m_refreshThread)
        return;
    QList<void *> nodes;
    // The end is exclusive: 5 and 16 cover rows 5 to 15. A row past the end of the model gives an
    // invalid index and is skipped, so callers may round the range up.
    for (int row = first; row < last; ++row) {
        QGMTMDataNode *node = nodeOfIndex(m_sortModel->index(row, 0));
        if (!node)
            continue;
        // The loader is given only node pointers, so the proxy row is left on the node;
        // finishThreadRefresh is later called with a row.
        node->setInt("index_row", row);
        nodes.append(node);
    }
    m_refreshThread->requestItems(nodes);
}

// False means that the node has no row in the proxy, perhaps because it is filtered out, or that
// there is no loader. True says only that the picture was requested, not that it has arrived.
bool QGMTMBaseViewWidget::refreshNodeImage(QGMTMDataNode *node)
{
    const QModelIndex index = proxyIndexOfNode(node);
    if (!index.isValid() || !m_refreshThread)
        return false;
    node->setInt("index_row", index.row());
    m_refreshThread->requestItems({node});
    return true;
}

void QGMTMBaseViewWidget::finishThreadRefresh(int row)
{
    if (!m_sortModel)
        return;
    refreshIndex(m_sortModel.data(), m_sortModel->index(row, 0));
}

// View events

void QGMTMBaseViewWidget::onCurrentChanged(const QModelIndex &index)
{
    if (QGMTMDataNode *node = nodeOfIndex(index))
        emit emitCurrentChanged(node->resourceInfo());
}

void QGMTMBaseViewWidget::onCurrentIndex(const QModelIndex &index)
{
    if (QGMTMDataNode *node = nodeOfIndex(index)) {
        emit emitCurrentIndex(node->resourceInfo());
        emit emitCurrentIndexAndResourcesList(node->resourceInfo(), QGMTMResourceList());
    }
}

void QGMTMBaseViewWidget::onCancelSelected(const QModelIndex &index)
{
    if (QGMTMDataNode *node = nodeOfIndex(index))
        emit emitCancelSelected(node->resourceInfo());
}

// The download signal goes out for any valid index, whatever the node's download state, so the
// receiver has to deal with items that need none.
void QGMTMBaseViewWidget::onDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    emit emitDownload(index);
    if (m_doubleClickPlay)
        emit emitPlayer(index);
}

void QGMTMBaseViewWidget::OnClickSetColor(const QModelIndex &index)
{
    emit emitSetColor(index);
}

// One undraggable node in the selection replaces the menu with the error signal, even if another
// item was clicked. The index may be invalid after a click on empty space. The position is added
// to this widget's origin, so the view must start at (0, 0): origin (200, 100) and position (30,
// 40) give (230, 140).
void QGMTMBaseViewWidget::requestContextMenu(QAbstractItemView *view, const QPoint &pos)
{
    const QModelIndex index = view->indexAt(pos);
    const QGMTMDataNodePtrList problems = undraggableNodes(view->selectionModel());
    if (problems.isEmpty())
        emit emitContextMenuRequested(index, mapToGlobal(QPoint(0, 0)) + pos);
    else
        emit emitErrorModelIndexList(problems);
}

// The base class refuses nothing; an empty list lets both the context menu and the drag go ahead.
QGMTMDataNodePtrList QGMTMBaseViewWidget::undraggableNodes(QItemSelectionModel *)
{
    return QGMTMDataNodePtrList();
}

// Drag

QMimeData *QGMTMBaseViewWidget::createDragMimeData(quint64 token, const QString &text) const
{
    auto *data = new QMimeData;
    // Without a mime type the data stays empty, text included, so a drop target finds nothing to
    // take. With one, only the encoded token travels and the resources stay in the registry.
    if (!m_dragMimeType.isEmpty()) {
        data->setText(text);
        data->setData(m_dragMimeType, QGMDragTokenRegistry::encode(token));
    }
    return data;
}

// The receiving side of createDragMimeData. If the registry's answer holds no resource list, the
// conversion gives an empty one.
QGMTMResourceList QGMTMBaseViewWidget::draggedResources(const QMimeData *data, const QString &type,
                                                       const QObject *source)
{
    return QGMDragTokenRegistry::instance().resolve(data, type, source).value<QGMTMResourceList>();
}

void QGMTMBaseViewWidget::onPerformDragList(QItemSelectionModel *selection)
{
    if (!selection || !selection->hasSelection())
        return;
    const QGMTMDataNodePtrList refused = undraggableNodes(selection);
    if (!refused.isEmpty()) {
        emit emitErrorModelIndexList(refused);
        return;
    }
    // Gives one index per row, and only for rows selected across all their columns.
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty())
        return;
    QString text;
    QImage image;
    // Text and icon come from the current item alone, however many rows are dragged. The loader's
    // picture is tried first, and the file is read only when there is none.
    if (QGMTMDataNode *current = nodeOfIndex(selection->currentIndex())) {
        text = QString::fromUtf8(current->name());
        image = loadedImage(current);
        if (image.isNull()) {
            const QString path = QGMTMNodeView::imagePath(current);
            image = readThumbnailPicture(path);
        }
    }
    QGMTMResourceList resources;
    for (const QModelIndex &row : rows) {
        QGMTMDataNode *node = nodeOfIndex(row);
        if (!node)
            continue;
        // One item still to be downloaded keeps the whole selection from being dragged.
        if (QGMTMNodeView::awaitsDownload(node))
            return;
        resources.append(node->resourceInfo());
    }

    delete m_drag;
    m_drag = new QDrag(this);
    // A local object that lives until exec has returned, because the drop looks the token up while
    // the drag is still running.
    QGMDragToken token(QVariant::fromValue(resources));
    // Fits the picture into 50 by 50 without distorting it: 1920 by 1080 becomes 50 by 28. Smaller
    // pictures are enlarged.
    if (!image.isNull())
        image = image.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!image.isNull()) {
        QGMTMMotionIconForm::setIconEnabled(true);
        if (QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance()) {
            icon->setIconImage(image);
            icon->setCount(rows.size());
            icon->setFixedSize(image.size());
            icon->startFollow();
        }
    }
    setDragPicture(m_drag, image, palette().color(QPalette::Base));
    m_drag->setMimeData(createDragMimeData(token.token(), text));
    if (m_drag->exec(Qt::CopyAction) == Qt::CopyAction) {
        delete m_drag;
        m_drag = nullptr;
    }
    // Reached whether the drop was accepted or cancelled, so the floating icon does not stay on
    // screen.
    QGMTMMotionIconForm::destroyIcon();
}

// Library-wide values

void QGMTMBaseViewWidget::setLibraryTextPreviewFactor(int factor)
{
    // Negative factors become 0 before the conversion; otherwise -5 would wrap round to a huge
    // unsigned value.
    setTextScaleFactor(unsigned(qMax(0, factor)));
}

int QGMTMBaseViewWidget::libraryTextPreviewFactor()
{
    return int(textScaleFactor());
}

void QGMTMBaseViewWidget::setLibraryLanguageCode(const QString &code)
{
    g_languageCode = code;
}

QString QGMTMBaseViewWidget::libraryLanguageCode()
{
    return g_languageCode;
}
