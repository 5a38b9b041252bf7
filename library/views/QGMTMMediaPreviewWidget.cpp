/*
 * Shows the user's imported media in a list or a table, or a placeholder with an import button
 * while there are no nodes. Nodes belong to the manager once filed, and the views are refreshed
 * from it after each change. Saving flattens each node's descriptor into a MediaCacheInfo record,
 * and loading reverses this in two steps. GetMediaCacheInfos builds nodes and parks them in
 * m_loadedNodes under m_loadedMutex, then GetMediaCacheInfosUpdateUI takes them out and files
 * them. During an import, loadingState drives one progress dialog, which loadingThreadFinished
 * destroys before it reports failures.
 */
#include "library/views/QGMTMMediaPreviewWidget.h"

#include "library/data/MediaCacheInfo.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMFailurePromptedDlg.h"
#include "library/views/QGMLoadingDlg.h"
#include "library/views/QGMMediaInfoDlg.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QLabel>

namespace {

// Builds the descriptor class that matches the record's media type, fills the fields only that
// class has, then the shared ones. The caller owns the result and must expect null for an unknown
// type. A field added here needs its counterpart in cacheFromDescriptor, or it is lost on the next
// save.
QGMTMMediaBaseInfo *descriptorFromCache(const MediaCacheInfo &info)
{
    QGMTMMediaBaseInfo *descriptor = nullptr;
    switch (info.mediaType) {
    case ResourceAudio:
        descriptor = new QGMTMAudioInfo;
        break;
    case ResourcePicture: {
        auto *picture = new QGMTMPictureInfo;
        picture->width = info.width;
        picture->height = info.height;
        descriptor = picture;
        break;
    }
    case ResourceVideo: {
        auto *video = new QGMTMVideoInfo;
        video->width = info.width;
        video->height = info.height;
        video->aspectRatioX = info.aspectRatioX;
        video->aspectRatioY = info.aspectRatioY;
        video->onlyVideo = info.onlyVideo;
        descriptor = video;
        break;
    }
    default:
        // The bin expects a descriptor of a known kind on every node: an unknown record is dropped.
        return nullptr;
    }
    descriptor->filePath = info.resourcesPath;
    descriptor->setTitle(info.fileName);
    descriptor->setThumbnailPath(info.thumbnail);
    descriptor->toolTipText = info.toolTipText;
    descriptor->fileExtName = info.fileExtName;
    descriptor->fileFormat = info.fileFormat;
    descriptor->videoCodec = info.videoCodec;
    descriptor->videoBitRate = info.videoBitRate;
    descriptor->setVideoFrameRate(info.videoFrameRate, info.videoFrameRateScale);
    descriptor->audioCodec = info.audioCodec;
    descriptor->audioBitRate = info.audioBitRate;
    descriptor->audioSampleRate = info.audioSampleRate;
    descriptor->audioChannel = info.audioChannel;
    descriptor->exposureTime = info.exposureTime;
    descriptor->fileSize = qint64(info.fileSize);
    // The clamp comes before the unsigned cast: a stored duration of -1 becomes 0, where a bare
    // cast would give 18446744073709551615.
    descriptor->setDuration(quint64(qMax<qint64>(0, info.duration)));
    descriptor->setTrimStartTime(info.trimStartTime);
    descriptor->setTrimLength(info.trimLength);
    descriptor->createTime = info.createTime;
    descriptor->addTime = info.addTime;
    return descriptor;
}

// The reverse of descriptorFromCache. It returns a plain value copy, so the record stays valid
// after the descriptor is gone.
MediaCacheInfo cacheFromDescriptor(const QGMTMMediaBaseInfo *descriptor)
{
    MediaCacheInfo info;
    info.mediaType = descriptor->resourceType();
    info.resourcesPath = descriptor->filePath;
    info.fileName = descriptor->title();
    info.thumbnail = descriptor->thumbnailPath();
    info.toolTipText = descriptor->toolTipText;
    info.fileExtName = descriptor->fileExtName;
    info.fileFormat = descriptor->fileFormat;
    info.videoCodec = descriptor->videoCodec;
    info.videoBitRate = descriptor->videoBitRate;
    info.videoFrameRate = descriptor->videoFrameRate();
    info.videoFrameRateScale = descriptor->videoFrameRateScale();
    info.audioCodec = descriptor->audioCodec;
    info.audioBitRate = descriptor->audioBitRate;
    info.audioSampleRate = descriptor->audioSampleRate;
    info.audioChannel = descriptor->audioChannel;
    info.exposureTime = descriptor->exposureTime;
    // A negative size is stored as 0, since the record's field is unsigned and a plain cast would
    // turn -1 into a huge number.
    info.fileSize = quint64(qMax<qint64>(0, descriptor->fileSize));
    info.duration = qint64(descriptor->duration());
    info.trimStartTime = descriptor->trimStartTime();
    info.trimLength = descriptor->trimLength();
    info.createTime = descriptor->createTime;
    info.addTime = descriptor->addTime;
    // Size and aspect live in the concrete classes, so the cast picks them. An audio descriptor
    // matches neither branch and leaves these fields as MediaCacheInfo initialises them.
    if (auto *picture = dynamic_cast<const QGMTMPictureInfo *>(descriptor)) {
        info.width = picture->width;
        info.height = picture->height;
    } else if (auto *video = dynamic_cast<const QGMTMVideoInfo *>(descriptor)) {
        info.width = video->width;
        info.height = video->height;
        info.aspectRatioX = video->aspectRatioX;
        info.aspectRatioY = video->aspectRatioY;
        info.onlyVideo = video->onlyVideo;
    }
    return info;
}

} // namespace

QGMTMMediaPreviewWidget::QGMTMMediaPreviewWidget(QWidget *parent) : QGMTMMediaPageBase(parent)
{
    setAcceptDrops(true);
    m_placeholder = new QGMWidget(this);
    m_placeholder->setBackgroundImageFile(appFilePath() + QStringLiteral("/image/library/bg_media.png"), false);

    m_btnImport = new QGMBaseButton(this);
    const QColor dark(24, 18, 29);
    m_btnImport->setTextColors(dark, dark, dark, QColor(102, 97, 108));
    m_btnImport->setStateImageFile(appFilePath() + QStringLiteral("/image/library/Media_icon.png"), 1);
    m_btnImport->setText(tr("Import"));
    connect(m_btnImport, &QAbstractButton::clicked, this, &QGMTMMediaPreviewWidget::onLoadFile);

    m_lblHint = new QLabel(this);
    m_lblHint->setText(tr("Click here to import media."));
    m_lblHint->setAlignment(Qt::AlignHCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    font.setBold(false);
    m_lblHint->setFont(font);
    QPalette palette = m_lblHint->palette();
    palette.setColor(QPalette::WindowText, QColor(92, 92, 92));
    m_lblHint->setPalette(palette);
    // The label must have its final size before it is placed, because updateDrawLayout centres it
    // by its width.
    m_lblHint->adjustSize();
}

QGMTMMediaPreviewWidget::~QGMTMMediaPreviewWidget()
{
    // Deleting a child widget detaches it from its parent, so QWidget's destructor does not delete
    // it a second time. The dialog may be null here, which delete accepts.
    delete m_btnImport;
    m_btnImport = nullptr;
    delete m_loadingDlg;
    m_loadingDlg = nullptr;
    // Nodes read for a project that was never shown belong to nobody else.
    qDeleteAll(m_loadedNodes);
}

// Null when there is no manager or when it is of another kind, so callers check the result before
// using it.
QGMTMMediaManager *QGMTMMediaPreviewWidget::mediaManager() const
{
    return dynamic_cast<QGMTMMediaManager *>(m_manager);
}

void QGMTMMediaPreviewWidget::retranslate()
{
    QGMTMMediaPageBase::retranslate();
    m_btnImport->setText(tr("Import"));
    m_lblHint->setText(tr("Click here to import media."));
    // A translated text has another width, so the label is resized first and the layout then
    // centres it anew.
    m_lblHint->adjustSize();
    updateDrawLayout();
}

void QGMTMMediaPreviewWidget::updateDrawLayout()
{
    QGMTMMediaPageBase::updateDrawLayout();
    // The label is the last of the three widgets the constructor makes, so once it exists the
    // placeholder and the button exist too.
    if (!m_lblHint)
        return;
    const int w = width();
    const int top = 38; // the media control strip's height
    // Each widget is centred and placed from the bottom of the one above. On a page 800 wide, a
    // placeholder of 200 by 100 goes to x 300, y 98. Its geometry().bottom() is 197, the last row
    // inside it, so the button starts at y 217.
    m_placeholder->move((w - m_placeholder->width()) / 2, top + 60);
    m_btnImport->move((w - m_btnImport->width()) / 2, m_placeholder->geometry().bottom() + 20);
    m_lblHint->move((w - m_lblHint->width()) / 2, m_btnImport->geometry().bottom() + 20);
}

// Switches between the placeholder group and the views; a page without a manager counts as empty.
// With nodes present, style 3 shows the table and any other style the list, so the two are not
// shown together. Call it after a change to the node list, as it reads the manager afresh.
void QGMTMMediaPreviewWidget::showEmptyState()
{
    const bool empty = !m_manager || m_manager->nodes().isEmpty();
    if (m_tool)
        m_tool->setHidden(empty);
    if (empty) {
        if (m_list)
            m_list->hide();
        if (m_table)
            m_table->hide();
    } else if (m_list && m_table) {
        m_table->setVisible(m_listStyle == 3);
        m_list->setVisible(m_listStyle != 3);
    }
    m_btnImport->setVisible(empty);
    m_lblHint->setVisible(empty);
    m_placeholder->setVisible(empty);
    updateDrawLayout();
    update();
}

void QGMTMMediaPreviewWidget::setViewData(QGMTMBaseNode *node)
{
    QGMTMMediaPageBase::setViewData(node);
    if (!m_manager)
        return;
    // This can run more than once for the same manager. The unique connection keeps one change
    // from calling DataListChanged several times.
    if (QGMTMBaseManager *manager = baseManager())
        connect(manager, &QGMTMBaseManager::emitDataListChanged, this, &QGMTMMediaPreviewWidget::DataListChanged,
                Qt::UniqueConnection);
    ListStyleChanged(QGMTMBasePreviewTool::ListStyle(m_listStyle));
    if (m_tool)
        m_tool->setManager(baseManager());
    showEmptyState();
}

// Returns 1 only when the dialog was accepted and the name was changed. Cancelling, accepting
// without a new name, or a node without a media descriptor gives 0.
int QGMTMMediaPreviewWidget::runDetails(QGMTMDataNode *node)
{
    auto *info = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo());
    if (!info)
        return 0;
    QGMMediaInfoDlg dialog(this);
    dialog.setMediaInfo(info);
    const int result = dialog.exec();
    return result == QDialog::Accepted && dialog.isNameChanged() ? 1 : 0;
}

void QGMTMMediaPreviewWidget::showDetails(QGMTMDataNode *node)
{
    if (!node || !node->resourceInfo())
        return;
    if (runDetails(node) == 1) {
        // The name is taken from the descriptor's title after the dialog closes, so node and
        // descriptor agree before the row is refreshed and the change is announced.
        node->setName(node->resourceInfo()->title().toUtf8());
        refreshNode(node);
        emit emitBinChanged();
    }
}

void QGMTMMediaPreviewWidget::clearData()
{
    if (m_manager) {
        const QGMTMDataNodeList nodes = m_manager->nodes();
        // Both views let go of their data for every node before the manager removes the first one.
        // The walk uses a copy of the list, from the last node to the first.
        for (int i = nodes.size() - 1; i >= 0; --i) {
            if (m_list)
                m_list->releaseNodeData(nodes.at(i));
            if (m_table)
                m_table->releaseNodeData(nodes.at(i));
        }
        // The list is read again on each pass, and the loop ends only because removeNode shortens
        // it.
        while (!m_manager->nodes().isEmpty())
            m_manager->removeNode(m_manager->nodes().last());
        reloadNodes();
    }
    showEmptyState();
}

// An empty bin writes nothing, not even its sort style. Nodes without a media descriptor are left
// out, and the others are written in the manager's order.
void QGMTMMediaPreviewWidget::SaveMediaCacheInfos(QDomDocument &document, QDomElement &element)
{
    QGMTMMediaManager *manager = mediaManager();
    if (!manager || manager->nodes().isEmpty())
        return;
    QList<MediaCacheInfo> records;
    for (QGMTMDataNode *node : manager->nodes()) {
        if (auto *descriptor = dynamic_cast<const QGMTMMediaBaseInfo *>(node->resourceInfo()))
            records.append(cacheFromDescriptor(descriptor));
    }
    writeMediaInfos(document, element, records);
    setSortStyle(element, manager->sortStyle());
}

void QGMTMMediaPreviewWidget::GetMediaCacheInfos(QDomElement &element)
{
    if (!m_manager)
        return;
    QList<QGMTMDataNode *> built;
    for (const MediaCacheInfo &record : readMediaInfos(element)) {
        if (!QFileInfo::exists(record.resourcesPath))
            continue;
        // The stored thumbnail path is only ever read: a missing thumbnail is made in the program's own cache.
        MediaCacheInfo kept = record;
        // An empty result leaves the stored path in the copy, so the record is kept even when no
        // usable thumbnail was found.
        const QString usable = thumbnailForStored(record.thumbnail, record.resourcesPath);
        if (!usable.isEmpty())
            kept.thumbnail = usable;
        QGMTMMediaBaseInfo *descriptor = descriptorFromCache(kept);
        if (!descriptor)
            continue;
        auto *node = new QGMTMDataNode;
        node->setResourceInfo(descriptor);
        node->refreshData();
        built.append(node);
    }
    const int style = sortStyle(element);
    // Files are checked and nodes built before the lock is taken, so the GUI thread waits only for
    // the handover. Nodes are appended, so a batch not yet collected is kept, while the style is
    // replaced by the latest one.
    std::lock_guard<std::mutex> lock(m_loadedMutex);
    m_loadedNodes.append(built);
    m_loadedSortStyle = style;
}

// Without a media manager it returns before the swap, so the parked nodes stay for a later call or
// for the destructor.
void QGMTMMediaPreviewWidget::GetMediaCacheInfosUpdateUI()
{
    QGMTMMediaManager *manager = mediaManager();
    if (!manager)
        return;
    QList<QGMTMDataNode *> nodes;
    int style = -1;
    {
        std::lock_guard<std::mutex> lock(m_loadedMutex);
        // The swap empties the shared list and the style goes back to -1, so a second call finds
        // nothing to file twice. The lock is released before the manager and the views are
        // touched.
        nodes.swap(m_loadedNodes);
        style = m_loadedSortStyle;
        m_loadedSortStyle = -1;
    }
    for (QGMTMDataNode *node : nodes) {
        // A file the bin already holds keeps its node, as an import of it would.
        const auto *media = dynamic_cast<const QGMTMMediaBaseInfo *>(node->resourceInfo());
        if (media && nodeOfPath(media->filePath)) {
            delete node;
            continue;
        }
        // The manager takes the node only when addNode succeeds; a refused node is still ours and
        // is deleted.
        if (manager->addNode(node))
            fileNodeByPath(node);
        else
            delete node;
    }
    // -1 means no style was handed over, and the manager then keeps its own.
    if (style >= 0)
        manager->setSortStyle(style);
    reloadNodes();
    ListStyleChanged(QGMTMBasePreviewTool::ListStyle(m_listStyle));
    if (m_tool)
        m_tool->setManager(manager);
    refreshBtnControl();
    showEmptyState();
}

// Updates both views, including the one now hidden, so a later change of list style shows the
// right buttons.
void QGMTMMediaPreviewWidget::refreshBtnControl()
{
    if (!m_manager)
        return;
    for (QGMTMDataNode *node : m_manager->nodes()) {
        if (m_list)
            m_list->updateAddToTimelineButton(node);
        if (m_table)
            m_table->updateAddToTimelineButton(node);
    }
}

void QGMTMMediaPreviewWidget::addToProject(const QModelIndex &index)
{
    QGMTMDataNode *node = nodeOfIndex(index);
    auto *descriptor = node ? dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()) : nullptr;
    // The disk is checked at the moment of adding, since a file can vanish after its import. A
    // missing file, or a node without a media descriptor, ends the call silently.
    if (!descriptor || !QFileInfo::exists(descriptor->filePath))
        return;
    QGMTMMediaPageBase::addToProject(index);
}

int QGMTMMediaPreviewWidget::runRemovalPrompt(const QStringList &paths)
{
    QGMFailurePromptedDlg dialog(this);
    dialog.setErrorText(tr("The selected files contain non-existent files, do you want to remove those files?"));
    dialog.setFailedFiles(paths);
    return dialog.exec();
}

void QGMTMMediaPreviewWidget::ErrorModelIndexList(const QGMTMDataNodePtrList &nodes)
{
    // The prompt is passed as a callback that calls the virtual runRemovalPrompt, so an override
    // of it decides the answer here too.
    removeMissingAfterPrompt(nodes, [this](const QStringList &paths) { return runRemovalPrompt(paths); });
}

void QGMTMMediaPreviewWidget::DataListChanged(QObject *origin)
{
    // A change this page announced itself is skipped.
    if (origin == this || !m_manager)
        return;
    const int style = mediaManager() ? mediaManager()->sortStyle() : 0;
    // Taken before showEmptyState, which may show the list. SetListStyle is applied below only
    // when the list went from hidden to shown and the style is 0 to 2; style 3 is the table.
    // isVisibleTo asks about the list relative to this page, so the test also works while the page
    // itself is not on screen.
    const bool listWasHidden = m_list && m_list->isHidden();
    copyRows();
    resortViews(style);
    showEmptyState();
    if (m_list && listWasHidden && m_list->isVisibleTo(this) && m_listStyle >= 0 && m_listStyle <= 2)
        m_list->SetListStyle(m_listStyle);
    if (m_tool)
        m_tool->setManager(baseManager());
    updateDrawLayout();
}

void QGMTMMediaPreviewWidget::refreshDataList()
{
    QGMTMMediaPageBase::refreshDataList();
    showEmptyState();
}

void QGMTMMediaPreviewWidget::addFileToList(void *info)
{
    QGMTMMediaPageBase::addFileToList(info);
    // The base call comes first because it may file the node this test looks for. isHidden is true
    // only after an explicit hide, so the group is hidden once, even if the page is not on screen.
    if (m_manager && !m_manager->nodes().isEmpty() && !m_btnImport->isHidden()) {
        m_btnImport->hide();
        m_lblHint->hide();
        m_placeholder->hide();
    }
}

// The dialog is made on the first report of an import and reused for the later ones. Its stop
// signal is connected only at that point, and only if the import thread already exists.
void QGMTMMediaPreviewWidget::loadingState(QGMTMLoadingData state)
{
    if (!m_loadingDlg) {
        m_loadingDlg = new QGMLoadingDlg(this);
        if (importThread())
            connect(m_loadingDlg, &QGMLoadingDlg::seedStopAddFile, importThread(),
                    &QGMTMLoadingMediaData::StopTraversalThread);
        m_loadingDlg->setModal(true);
    }
    m_loadingDlg->setAddingPath(state.text);
    m_loadingDlg->setAddedText(state.detailText);
    m_loadingDlg->setProgressValue(float(state.progress));
    m_loadingDlg->setVisible(showsProgress());
}

void QGMTMMediaPreviewWidget::loadingThreadFinished(QStringList failures)
{
    // The modal progress dialog must be gone before the failure dialog runs its own event loop.
    // The null pointer makes the next import create a new one.
    delete m_loadingDlg;
    m_loadingDlg = nullptr;
    QGMTMMediaPageBase::loadingThreadFinished(failures);
    if (showsProgress() && !failures.isEmpty()) {
        QGMFailurePromptedDlg dialog(this);
        dialog.setErrorText(tr("Failed to import files."));
        dialog.setFailedFiles(failures);
        dialog.exec();
    }
}
