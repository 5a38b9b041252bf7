/*
 * Builds the context menus of the library pages and turns a chosen action into a call on the page
 * or one of its signals. A request stores the node, and the index if it came with one, then fills
 * the menu through updateItemMenu for a node or updateSortMenu for the empty area. The actions are
 * created once and live as long as their manager, while the one shared menu is cleared and filled
 * again. Since an action runs after the menu has popped up, it reads the stored node and index at
 * that moment, so both must still be valid then.
 */
#include "library/views/QGMTMMenuManager.h"

#include "editor/common/EditorSkins.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "library/views/QGMTMCommonMenuManager.h"
#include "library/views/QGMTMMediaMenuManager.h"
#include "library/views/QGMTMTemplateModel.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMetaMethod>

namespace {

// Category type bits of the managers.
enum : int {
    // The values are single bits, but the code below compares them whole. A manager type with two
    // bits set, such as 0x22, would match no case and be treated as the default.
    CategoryMedia = 0x1,
    CategoryBackground = 0x2,
    CategoryElement = 0x4,
    CategoryFilter = 0x8,
    CategoryText = 0x20,
    CategorySplitScreen = 0x40,
    CategoryAudio = 0x80,
    CategoryTransitions = 0x200,
    CategoryBehaviour = 0x400,
    CategoryMotion = 0x800,
    CategoryTextCombiner = 0x1000,
    CategoryHeadTail = 0x2000,
};

// These four categories get neither a preview nor a timeline action; the entries for downloading
// and cancelling are still offered to them.
bool offersNothing(int type)
{
    return type == CategoryTransitions || type == CategoryBehaviour || type == CategoryMotion
        || type == CategoryHeadTail;
}

QAction *newAction(QObject *parent, bool checkable = false)
{
    auto *action = new QAction(parent);
    action->setCheckable(checkable);
    return action;
}

void useLibraryIndicators(QGMMenu *menu)
{
    menu->setCheckImageFiles(appFilePath(QStringLiteral("/image/library/btn_check.png")),
                             appFilePath(QStringLiteral("/image/library/btn_uncheck.png")));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

QGMTMMenuManager::QGMTMMenuManager(QObject *parent) : QObject(parent) {}

// The page is held by a QPointer, which turns null when the page is destroyed; this is why the
// operations below test it each time.
void QGMTMMenuManager::setPage(QGMTMBaseDataPreviewWidget *page) { m_page = page; }

QGMTMBaseDataPreviewWidget *QGMTMMenuManager::page() const { return m_page; }

// This is a plain pointer without ownership: the manager must stay alive while it is set here.
void QGMTMMenuManager::setCategoryManager(QGMTMIManager *manager) { m_manager = manager; }

QGMTMBaseListWidget *QGMTMMenuManager::pageListWidget() const { return m_page ? m_page->listWidget() : nullptr; }

QGMTMBaseTableWidget *QGMTMMenuManager::pageTableWidget() const
{
    return m_page ? m_page->tableWidget() : nullptr;
}

// A missing view counts as hidden. isHidden stays false for a shown view whose parent alone is
// hidden.
bool QGMTMMenuManager::viewsHidden() const
{
    QGMTMBaseListWidget *list = pageListWidget();
    QGMTMBaseTableWidget *table = pageTableWidget();
    return (!list || list->isHidden()) && (!table || table->isHidden());
}

QModelIndexList QGMTMMenuManager::selectedRows() const
{
    QGMTMBaseTableWidget *table = pageTableWidget();
    // The table wins when both views are showing. Qt reports a row here only if all of its columns
    // are selected, so the table has to select whole rows.
    if (table && !table->isHidden() && table->view() && table->view()->selectionModel())
        return table->view()->selectionModel()->selectedRows(1);
    QGMTMBaseListWidget *list = pageListWidget();
    if (list && !list->isHidden() && list->view() && list->view()->selectionModel())
        return list->view()->selectionModel()->selectedRows(0);
    return {};
}

QGMTMIResources *QGMTMMenuManager::currentResource() const
{
    return m_node ? m_node->resourceInfo() : nullptr;
}

// Finds a method of the page by name, argument count and argument types, and calls it. The arrays
// come from callPage, which puts a dummy entry in front and passes them from the second entry on,
// so that a call without arguments still has arrays to point into. False means that there is no
// page, that nothing fitted or that the call itself failed.
bool QGMTMMenuManager::invokeOnPage(const char *name, int count, const void *const *values, const int *types,
                                    const bool *pointers) const
{
    QObject *page = m_page.data();
    if (!page)
        return false;
    // The meta-object is that of the page's real class, so slots of a subclass are found although
    // only the base type is known here.
    const QMetaObject *meta = page->metaObject();
    // From the most derived class down, so that a page subclass's own declaration wins.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name || method.parameterCount() != count)
            continue;
        const QList<QByteArray> names = method.parameterTypes();
        bool fits = true;
        for (int p = 0; p < count && fits; ++p) {
            const bool pointerParameter = names.at(p).endsWith('*');
            // An id of 0 on either side means a type unknown to the meta-type system; then only
            // the pointer test above decides. An int argument thus fits resort(int) but not
            // resort(QString), while an unregistered node pointer fits any pointer parameter whose
            // type is unregistered too.
            const int declared = method.parameterType(p);
            if (pointerParameter != pointers[p])
                fits = false;
            else if (types[p] && declared && declared != types[p])
                fits = false;
        }
        if (!fits)
            continue;
        // QMetaMethod::invoke takes at most ten arguments, so callPage must not be given more.
        // Unused entries stay empty.
        QGenericArgument args[10];
        for (int p = 0; p < count; ++p)
            args[p] = QGenericArgument(names.at(p).constData(), values[p]);
        // The values are addresses of the caller's own arguments, so the call has to be direct: it
        // finishes before they go out of scope.
        return method.invoke(page, Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4], args[5],
                             args[6], args[7], args[8], args[9]);
    }
    return false;
}

void QGMTMMenuManager::preview()
{
    if (m_page)
        m_page->player(m_index);
}

void QGMTMMenuManager::pause()
{
    if (m_page)
        m_page->pause(m_index);
}

void QGMTMMenuManager::addToTimeline()
{
    if (!m_node || !m_page)
        return;
    // The page's signal goes out in two forms: first with the resource of the clicked node, then,
    // if a view is showing, with the list of all selected ones. With three rows selected, that
    // makes one single resource and one list of three.
    emit m_page->emitAddTimeline(currentResource());
    if (viewsHidden())
        return;
    QGMTMResourceList resources;
    for (const QModelIndex &index : selectedRows())
        if (QGMTMDataNode *node = QGMTMNodeView::nodeOf(index))
            resources.append(node->resourceInfo());
    emit m_page->emitAddTimeline(resources);
}

void QGMTMMenuManager::silenceSplitToTimeline()
{
    if (m_node && m_page)
        emit m_page->emitSilenceSplitToTimeline(currentResource());
}

void QGMTMMenuManager::deleteData()
{
    // The node only proves that an item was clicked; the page gets no argument and picks the nodes
    // to delete itself.
    if (m_node && m_page)
        m_page->deleteSelectedDataNode();
}

void QGMTMMenuManager::deleteAllData()
{
    if (m_node && m_page)
        callPage("deleteALLDataNode");
}

void QGMTMMenuManager::openfile()
{
    // The cast gives null for a resource that is not a media file, and also for a node without a
    // resource.
    const auto *media = m_node ? dynamic_cast<const QGMTMMediaBaseInfo *>(m_node->resourceInfo()) : nullptr;
    if (!media || media->filePath.isEmpty())
        return;
    QString path = media->filePath;
    // Works on a copy, so the stored path stays as it is: "C:/a//b.mp4" becomes "C:/a/b.mp4".
    path.replace(QLatin1String("//"), QLatin1String("/"));
    openFolderAndSelect(path.toUtf8());
}

void QGMTMMenuManager::details()
{
    if (m_node && m_page)
        callPage("showDetails", m_node);
}

void QGMTMMenuManager::rename()
{
    // The media page renames the node it is given; after a request on the empty area there is none.
    if (m_node && m_page)
        callPage("rename", m_node);
}

void QGMTMMenuManager::import()
{
    if (m_page)
        callPage("onLoadFile");
}

// The download operations hand over the stored index, or nothing for the "all" variants, and do
// not ask for a current node.
void QGMTMMenuManager::deleteDownloadedRes()
{
    if (m_page)
        m_page->deleteDownloadedRes(m_index);
}

void QGMTMMenuManager::download()
{
    if (m_page)
        m_page->download(m_index);
}

void QGMTMMenuManager::downloadAll()
{
    if (m_page)
        m_page->downloadAll();
}

void QGMTMMenuManager::redownload()
{
    if (m_page)
        m_page->redownload(m_index);
}

void QGMTMMenuManager::undownload()
{
    if (m_page)
        m_page->deleteDownload(m_index);
}

void QGMTMMenuManager::undownloadAll()
{
    if (m_page)
        m_page->deleteDownloadAll();
}

// The comparison with the kept style must come before setSortStyle, or the old value would be
// gone. With style 4 kept, choosing 4 calls resort(4), while choosing 2 stores 2 first and then
// calls refreshSort(2). A manager of another category stores nothing and gets refreshSort.
void QGMTMMenuManager::sortBy(int style)
{
    if (!m_page)
        return;
    auto *media = dynamic_cast<QGMTMMediaManager *>(m_manager);
    // The order already kept, chosen again, changes nothing the project keeps.
    const bool kept = media && media->sortStyle() == style;
    if (media)
        media->setSortStyle(style);
    callPage(kept ? "resort" : "refreshSort", style);
}

// These numbers are the ones QGMTMMediaSortModel::lessThan switches on, and each is also one more
// than the action's position in m_sortActions. A change in one place needs the same change in the
// others.
void QGMTMMenuManager::nameSort() { sortBy(1); }
void QGMTMMenuManager::durationSort() { sortBy(2); }
void QGMTMMenuManager::typeSort() { sortBy(3); }
void QGMTMMenuManager::sizeSort() { sortBy(4); }
void QGMTMMenuManager::dateSort() { sortBy(5); }

// ---------------------------------------------------------------------------------------------------------------

QGMTMMBaseMenuManager::QGMTMMBaseMenuManager(QObject *parent) : QGMTMMenuManager(parent)
{
    m_menu = new QGMMenu;

    m_preview = newAction(this);
    m_play = newAction(this);
    m_pause = newAction(this);
    m_addToTimeline = newAction(this);
    m_silenceSplit = newAction(this);
    m_delete = newAction(this);
    m_deleteAll = newAction(this);
    m_rename = newAction(this);
    m_openFile = newAction(this);
    m_details = newAction(this);
    m_deleteDownloaded = newAction(this);
    m_download = newAction(this);
    m_downloadAll = newAction(this);
    m_cancelDownload = newAction(this);
    m_cancelAllDownloads = newAction(this);
    m_redownload = newAction(this);

    // The lambdas drop the checked flag that triggered carries and call virtual methods, so an
    // override in a subclass takes effect without a new connection.
    connect(m_preview, &QAction::triggered, this, [this] { preview(); });
    connect(m_play, &QAction::triggered, this, [this] { preview(); });
    connect(m_pause, &QAction::triggered, this, [this] { pause(); });
    connect(m_addToTimeline, &QAction::triggered, this, [this] { addToTimeline(); });
    connect(m_silenceSplit, &QAction::triggered, this, [this] { silenceSplitToTimeline(); });
    connect(m_delete, &QAction::triggered, this, [this] { deleteData(); });
    connect(m_deleteAll, &QAction::triggered, this, [this] { deleteAllData(); });
    connect(m_rename, &QAction::triggered, this, [this] { rename(); });
    connect(m_openFile, &QAction::triggered, this, [this] { openfile(); });
    connect(m_details, &QAction::triggered, this, [this] { details(); });
    connect(m_deleteDownloaded, &QAction::triggered, this, [this] { deleteDownloadedRes(); });
    connect(m_download, &QAction::triggered, this, [this] { download(); });
    connect(m_downloadAll, &QAction::triggered, this, [this] { downloadAll(); });
    connect(m_cancelDownload, &QAction::triggered, this, [this] { undownload(); });
    connect(m_cancelAllDownloads, &QAction::triggered, this, [this] { undownloadAll(); });
    connect(m_redownload, &QAction::triggered, this, [this] { redownload(); });

    m_import = newAction(this);
    m_sortMenu = new QGMMenu;
    useLibraryIndicators(m_sortMenu);
    m_sortName = newAction(this, true);
    m_sortDuration = newAction(this, true);
    m_sortType = newAction(this, true);
    m_sortSize = newAction(this, true);
    m_sortDate = newAction(this, true);
    // The order matters: updateSortMenu takes the action at position i for style i + 1.
    m_sortActions = {m_sortName, m_sortDuration, m_sortType, m_sortSize, m_sortDate};
    for (QAction *action : m_sortActions)
        m_sortMenu->addAction(action);
    connect(m_import, &QAction::triggered, this, [this] { import(); });
    connect(m_sortName, &QAction::triggered, this, [this] { nameSort(); });
    connect(m_sortDuration, &QAction::triggered, this, [this] { durationSort(); });
    connect(m_sortType, &QAction::triggered, this, [this] { typeSort(); });
    connect(m_sortSize, &QAction::triggered, this, [this] { sizeSort(); });
    connect(m_sortDate, &QAction::triggered, this, [this] { dateSort(); });

    // The actions have no text until this call. An override in a subclass is not reached from
    // here, because that part of the object does not exist yet.
    QGMTMMBaseMenuManager::retranslate();
}

QGMTMMBaseMenuManager::~QGMTMMBaseMenuManager()
{
    // Neither menu was given a parent, so both are deleted here; the actions go with this object
    // as its children.
    delete m_menu;
    delete m_sortMenu;
}

// Sets all texts on the existing actions, so calling it again after a change of language keeps
// connections and check marks.
void QGMTMMBaseMenuManager::retranslate()
{
    m_preview->setText(tr("Preview"));
    m_play->setText(tr("Play"));
    m_pause->setText(tr("Pause"));
    m_addToTimeline->setText(tr("Add to Timeline"));
    m_silenceSplit->setText(tr("Add to Timeline (Silence Detection)"));
    m_import->setText(tr("Import files"));
    m_delete->setText(tr("Delete"));
    m_deleteAll->setText(tr("Delete All"));
    m_rename->setText(tr("Rename"));
    m_openFile->setText(tr("Open File"));
    m_details->setText(tr("File Details"));
    m_deleteDownloaded->setText(tr("Delete Downloaded Resources"));
    m_download->setText(tr("Download Resource"));
    m_downloadAll->setText(tr("Download All Resources"));
    m_cancelDownload->setText(tr("Cancel Download"));
    m_cancelAllDownloads->setText(tr("Cancel All Downloads"));
    m_redownload->setText(tr("Re-Download"));
    m_sortName->setText(tr("Name"));
    m_sortDuration->setText(tr("Duration"));
    m_sortType->setText(tr("Type"));
    m_sortSize->setText(tr("Size"));
    m_sortDate->setText(tr("Date Created"));
    m_sortMenu->setTitle(tr("Sort By"));
}

QGMMenu *QGMTMMBaseMenuManager::updateItemMenu()
{
    // The actions belong to this object and not to the menu, so clearing takes them out without
    // destroying them.
    m_menu->clear();
    m_menu->addAction(m_delete);
    m_menu->addAction(m_deleteAll);
    m_menu->addAction(m_rename);
    m_menu->addAction(m_openFile);
    m_menu->addAction(m_details);
    return m_menu;
}

QGMMenu *QGMTMMBaseMenuManager::updateSortMenu()
{
    m_menu->clear();
    m_menu->addAction(m_import);
    m_menu->addMenu(m_sortMenu);
    // Only the media category keeps a sort style; any other manager leaves the marks as they are.
    const auto *media = dynamic_cast<const QGMTMMediaManager *>(m_manager);
    // The sort actions are in no exclusive group, so a click toggles only the clicked one; the
    // marks are put right here before the menu opens. Style 3 checks the action at position 2 and
    // unchecks the rest, style 0 unchecks all of them, and -1 skips the loop.
    const int style = media ? media->sortStyle() : -1;
    if (style >= 0 && style <= m_sortActions.size())
        for (int i = 0; i < m_sortActions.size(); ++i)
            m_sortActions.at(i)->setChecked(i + 1 == style);
    return m_menu;
}

void QGMTMMBaseMenuManager::ContextMenuRequested(const QModelIndex &index, const QPoint &pos)
{
    // Only this overload stores an index; a request made with a node leaves the previous one in
    // place.
    m_index = index;
    // This reaches the most derived node overload. An invalid index stands for the empty area and
    // becomes a null node.
    ContextMenuRequested(index.isValid() ? QGMTMNodeView::nodeOf(index) : nullptr, pos);
}

void QGMTMMBaseMenuManager::ContextMenuRequested(QGMTMDataNode *node, const QPoint &pos)
{
    // The node must be stored before the menu is built, because the update methods read it to
    // choose their entries.
    m_node = node;
    QGMMenu *menu = node ? updateItemMenu() : updateSortMenu();
    // A null menu means that nothing opens. popup returns at once, without waiting for a choice.
    if (menu)
        menu->popup(pos);
}

// ---------------------------------------------------------------------------------------------------------------

QGMTMCommonMenuManager::QGMTMCommonMenuManager(QObject *parent) : QGMTMMBaseMenuManager(parent) {}

void QGMTMCommonMenuManager::ContextMenuRequested(QGMTMDataNode *node, const QPoint &pos)
{
    QGMTMMBaseMenuManager::ContextMenuRequested(node, pos);
}

void QGMTMCommonMenuManager::ContextMenuRequested(const QModelIndex &index, const QPoint &pos)
{
    QGMTMMBaseMenuManager::ContextMenuRequested(index, pos);
}

QGMMenu *QGMTMCommonMenuManager::updateItemMenu()
{
    // Without a manager or a type the result is null and no menu opens, unlike the empty menu
    // returned in other cases.
    const int type = m_manager ? m_manager->resourceType() : 0;
    if (!type)
        return nullptr;
    m_menu->clear();
    if (!m_node)
        return m_menu;

    const bool needDownload = m_node->getBool(LibraryKeys::NeedDownload);
    const int state = m_node->getInt(LibraryKeys::DownloadState);
    const bool custom = m_node->getBool(LibraryKeys::Custom);
    // Only the audio category uses this: a playing item offers Pause, any other Play.
    QAction *playOrPause = m_node->getBool(LibraryKeys::NowPlaying) ? m_pause : m_play;

    if (needDownload) {
        // A resource that needs downloading shows entries by its state: 0 or -1 offers the
        // download, 1 or 2 the cancelling, and the installed state the use of it. Any other state
        // leaves the menu empty.
        if (state == 0 || state == -1) {
            // The action outlives the menu, so a disabled state from earlier would otherwise still
            // be in force.
            m_download->setEnabled(true);
            m_menu->addAction(m_download);
            m_menu->addAction(m_downloadAll);
        } else if (state == 1 || state == 2) {
            m_menu->addAction(m_cancelDownload);
            m_menu->addAction(m_cancelAllDownloads);
        } else if (state == DownloadInstalled && !offersNothing(type)) {
            switch (type) {
            case CategoryText:
            case CategoryFilter:
            case CategoryElement:
            case CategoryBackground:
            case CategoryTextCombiner:
                break;
            case CategoryAudio:
                m_menu->addAction(playOrPause);
                m_menu->addSeparator();
                break;
            default:
                m_menu->addAction(m_preview);
                m_menu->addSeparator();
                break;
            }
            m_menu->addAction(m_addToTimeline);
        }
        return m_menu;
    }

    if (offersNothing(type))
        return m_menu;
    // This list differs from the one for downloaded resources. An element gets Preview here but
    // not there, and a split screen gets it there but not here.
    switch (type) {
    case CategoryText:
    case CategoryFilter:
    case CategoryBackground:
    case CategorySplitScreen:
    case CategoryTextCombiner:
        break;
    case CategoryAudio:
        m_menu->addAction(playOrPause);
        m_menu->addSeparator();
        break;
    default:
        m_menu->addAction(m_preview);
        m_menu->addSeparator();
        break;
    }
    // Delete is offered only in this branch, for custom resources that need no download.
    if (custom)
        m_menu->addAction(m_delete);
    m_menu->addAction(m_addToTimeline);
    return m_menu;
}

// ---------------------------------------------------------------------------------------------------------------

QGMTMMediaMenuManager::QGMTMMediaMenuManager(QObject *parent) : QGMTMMBaseMenuManager(parent)
{
    // The base constructor has already created both menus, so they can be styled here.
    initMenuStyle(m_sortMenu);
    useLibraryIndicators(m_sortMenu);
    initMenuStyle(m_menu);
}

void QGMTMMediaMenuManager::ContextMenuRequested(QGMTMDataNode *node, const QPoint &pos)
{
    QGMTMMBaseMenuManager::ContextMenuRequested(node, pos);
}

QGMMenu *QGMTMMediaMenuManager::updateItemMenu()
{
    m_menu->clear();
    if (viewsHidden())
        return m_menu;
    // With several rows selected, the entries that concern a single node, such as Preview, Rename
    // and File Details, are left out. The count comes from the visible view's selection, not from
    // the clicked node.
    if (selectedRows().size() >= 2) {
        m_menu->addAction(m_delete);
        m_menu->addAction(m_deleteAll);
        m_menu->addSeparator();
        m_menu->addAction(m_addToTimeline);
        return m_menu;
    }
    m_menu->addAction(m_preview);
    m_menu->addAction(m_delete);
    m_menu->addAction(m_deleteAll);
    m_menu->addAction(m_rename);
    m_menu->addSeparator();
    m_menu->addAction(m_addToTimeline);
    const QGMTMIResources *resource = currentResource();
    const int kind = resource ? resource->resourceType() : 0;
    // The silence entry is added for video and audio alone; a node without a resource has kind 0.
    if (kind == ResourceVideo || kind == ResourceAudio)
        m_menu->addAction(m_silenceSplit);
    m_menu->addSeparator();
    m_menu->addAction(m_openFile);
    m_menu->addSeparator();
    m_menu->addAction(m_details);
    return m_menu;
}

// Sends the resource itself through a signal of the page, where preview() calls the page's player
// with the stored index. Without a current node the resource is null.
void QGMTMMediaMenuManager::previewTriggered()
{
    if (m_page)
        emit m_page->emitPreviewPlayer(currentResource());
}

// Goes through the virtual method, so an override of addToTimeline applies here too.
void QGMTMMediaMenuManager::addToTimelineTriggered() { addToTimeline(); }
