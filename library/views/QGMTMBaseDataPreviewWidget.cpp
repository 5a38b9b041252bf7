/*
 * Shows the items of one library category as a page with an optional title, a tool bar, and a list
 * and a table of which one is visible at a time. Both views work on m_rows, a copy of the
 * manager's nodes, so a change to it has to be followed by a refresh of the views. Signals of the
 * views go out through the page's own signals or to its slots, and the tool bar's type and search
 * text go to both sort models. A selection made in one view is mirrored to the other by node,
 * under two guard flags that stop it from echoing back.
 */
#include "library/views/QGMTMBaseDataPreviewWidget.h"

#include <QSet>

#include <algorithm>

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBasePlayObject.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMCommonMenuManager.h"
#include "library/views/QGMTMPreviewTool.h"
#include "library/views/QGMTMTemplateModel.h"
#include "widgets/QGMBaseSortModel.h"

#include "library/data/QGMTMBaseManager.h"

#include <QColorDialog>
#include <QDebug>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRegExp>

using namespace LibraryKeys;

namespace {

// Types without a preview of their own: clicking play on them does nothing.
bool typeWithoutPreview(int type)
{
    switch (type) {
    case 2: case 8: case 32: case 64: case 512: case 1024: case 2048: case 4096: return true;
    default: return false;
    }
}

const int audioType = 128;

} // namespace

// Makes the title and a default menu manager and tool bar, both passed as not shared, so the page
// deletes them. The views are made later, by createViews() or setViewData().
QGMTMBaseDataPreviewWidget::QGMTMBaseDataPreviewWidget(QWidget *parent) : QGMTMPreviewWidget(parent)
{
    m_title = new QGMTMBasePreviewTitle(this);
    setMenuManager(new QGMTMCommonMenuManager, false);
    setPreviewTool(new QGMTMPreviewTool, false);
}

QGMTMBaseDataPreviewWidget::QGMTMBaseDataPreviewWidget(QGMTMIManager *manager, QWidget *parent)
    : QGMTMBaseDataPreviewWidget(parent)
{
    // The views come first, because setManager() ends in reloadNodes(), which fills whatever views
    // exist.
    createViews();
    setManager(manager);
}

QGMTMBaseDataPreviewWidget::~QGMTMBaseDataPreviewWidget()
{
    // The guard is asked instead of m_manager, which may point to a manager deleted before the
    // page. The page then signs off as main view and as further view, so that the manager keeps no
    // pointer to it.
    if (QGMTMBaseManager *manager = m_managerGuard.data()) {
        if (manager->mainView() == this)
            manager->setMainView(nullptr);
        manager->removeView(this);
    }
    // The views were given the address of m_rows. Left to QWidget's destructor, which deletes
    // children after this class's members are gone, they would outlive the list they read.
    delete m_table;
    m_table = nullptr;
    delete m_list;
    m_list = nullptr;
    if (!m_menuShared)
        delete m_menuManager;
    // A shared title or tool bar belongs to someone else. Without a parent it escapes the deletion
    // of children in QWidget's destructor.
    if (m_titleShared && m_title)
        m_title->setParent(nullptr);
    else
        delete m_title;
    if (m_toolShared && m_tool)
        m_tool->setParent(nullptr);
    else
        delete m_tool;
}

QGMTMBaseManager *QGMTMBaseDataPreviewWidget::baseManager() const
{
    // Null when there is no manager or when it is not a QGMTMBaseManager, so callers have to test
    // the result.
    return dynamic_cast<QGMTMBaseManager *>(m_manager);
}

void QGMTMBaseDataPreviewWidget::setManager(QGMTMIManager *manager)
{
    // m_manager is set before anything else, since baseManager() casts that very member.
    m_manager = manager;
    m_managerGuard = baseManager();
    if (m_menuManager)
        m_menuManager->setCategoryManager(manager);
    if (m_tool)
        m_tool->setManager(baseManager());
    if (QGMTMBaseManager *base = baseManager())
        setDragFormat(base->name());
    reloadNodes();
}

void QGMTMBaseDataPreviewWidget::setMenuManager(QGMTMMenuManager *menuManager, bool shared)
{
    if (!menuManager)
        return;
    // A replaced menu manager is deleted only if the page owned it; a shared one stays with its
    // owner, and passing the present one again must not destroy it.
    if (m_menuManager && !m_menuShared && m_menuManager != menuManager)
        delete m_menuManager;
    m_menuManager = menuManager;
    m_menuShared = shared;
    connectMenuManager(m_list);
    connectMenuManager(m_table);
    menuManager->setPage(this);
    if (m_manager)
        menuManager->setCategoryManager(m_manager);
}

void QGMTMBaseDataPreviewWidget::connectMenuManager(QGMTMBaseViewWidget *view)
{
    if (!view || !m_menuManager)
        return;
    // Both setMenuManager() and connectViewSignals() come here for the same pair. The unique
    // connection keeps one request from reaching the menu manager twice.
    connect(view, qOverload<QGMTMDataNode *, const QPoint &>(&QGMTMBaseViewWidget::emitContextMenuRequested),
            m_menuManager, qOverload<QGMTMDataNode *, const QPoint &>(&QGMTMMenuManager::ContextMenuRequested),
            Qt::UniqueConnection);
    connect(view, qOverload<const QModelIndex &, const QPoint &>(&QGMTMBaseViewWidget::emitContextMenuRequested),
            m_menuManager, qOverload<const QModelIndex &, const QPoint &>(&QGMTMMenuManager::ContextMenuRequested),
            Qt::UniqueConnection);
}

void QGMTMBaseDataPreviewWidget::setPreviewTool(QGMTMBasePreviewTool *tool, bool shared)
{
    if (!tool)
        return;
    if (m_tool && m_tool != tool && !m_toolShared)
        delete m_tool;
    m_tool = tool;
    m_toolShared = shared;
    tool->setListStyle(m_listStyle);
    tool->setParent(this);
    // Changing the parent hides a widget in Qt, so the visibility is set after setParent(). The
    // bar shows just when the manager has nodes.
    tool->setHidden(!m_manager || m_manager->nodes().isEmpty());
    connect(tool, &QGMTMBasePreviewTool::emitFilterTypeChanged, this, &QGMTMBaseDataPreviewWidget::FilterTypeChanged);
    connect(tool, &QGMTMBasePreviewTool::emitSearchString, this, &QGMTMBaseDataPreviewWidget::SearchString);
    connect(tool, &QGMTMBasePreviewTool::emitListStyleChanged, this, &QGMTMBaseDataPreviewWidget::ListStyleChanged);
    if (m_manager)
        tool->setManager(baseManager());
}

QGMTMBaseListWidget *QGMTMBaseDataPreviewWidget::createListWidget()
{
    return new QGMTMBaseListWidget(this);
}

QGMTMBaseTableWidget *QGMTMBaseDataPreviewWidget::createTableWidget()
{
    return new QGMTMBaseTableWidget(this);
}

// Creates whichever view is missing, then connects them. setViewData() can also create views, and
// connects them itself only if it found no list.
void QGMTMBaseDataPreviewWidget::createViews()
{
    m_title->hide();
    if (!m_list) {
        m_list = createListWidget();
        m_list->setNodeList(&m_rows);
    }
    if (!m_table) {
        m_table = createTableWidget();
        m_table->setNodeList(&m_rows);
        // The page starts with the list. A child widget not hidden by hand would appear together
        // with its parent.
        m_table->hide();
    }
    // A format set before the views existed was only remembered, and reaches them here.
    if (!m_dragFormat.isEmpty())
        setDragFormat(m_dragFormat);
    connectViewSignals();
}

// Binds the page to a category node: creates missing views, takes over the node's manager and list
// mode, fills the rows and restores the selection. With a null node the views are still created,
// but the rows and the manager stay as they were.
void QGMTMBaseDataPreviewWidget::setViewData(QGMTMBaseNode *node)
{
    m_node = node;
    m_title->hide();
    // Noted before the list is created, so that the signals are connected at the end just once; a
    // second connection would deliver each signal twice.
    const bool first = !m_list;
    if (!m_list) {
        m_list = createListWidget();
        m_list->setNodeList(&m_rows);
    }
    if (!m_table) {
        m_table = createTableWidget();
        m_table->setNodeList(&m_rows);
    }
    if (node) {
        m_manager = node->manager();
        m_managerGuard = baseManager();
        if (QGMTMBaseManager *manager = baseManager()) {
            // The first page to arrive becomes the manager's main view, and one that finds that
            // place taken is added as a further view.
            if (!manager->mainView())
                manager->setMainView(this);
            else
                manager->addView(this);
        }
        m_listStyle = node->listMode();
        if (m_manager) {
            if (m_menuManager)
                m_menuManager->setCategoryManager(m_manager);
            // The rows are copied before the refresh, as the views read m_rows and not the
            // manager.
            copyRows();
            m_list->refreshAllNodes();
            m_table->refreshAllNodes();
            if (QGMTMBaseManager *manager = baseManager())
                setDragFormat(manager->name());
            m_title->setTitle(QString::fromUtf8(node->name()));
            if (m_tool)
                m_tool->setManager(baseManager());
        }
        ListStyleChanged(QGMTMBasePreviewTool::ListStyle(m_listStyle));
        // The tool bar shows exactly while the category has items, as the views do.
        if (m_tool)
            m_tool->setHidden(!m_manager || m_manager->nodes().isEmpty());
        updateDrawLayout();
        // The selection comes last, because finding the node's index needs the filled models.
        if (QGMTMBaseManager *manager = baseManager())
            selectNode(manager->currentNode());
    }
    if (first)
        connectViewSignals();
}

// Routes the signals of both views to the page and its menu manager, and couples the two selection
// models. It relies on the caller to run it once per pair of views, since these connections are
// not unique ones.
void QGMTMBaseDataPreviewWidget::connectViewSignals()
{
    for (QGMTMBaseViewWidget *view : {static_cast<QGMTMBaseViewWidget *>(m_list), static_cast<QGMTMBaseViewWidget *>(m_table)}) {
        if (!view)
            continue;
        connect(view, &QGMTMBaseViewWidget::emitCurrentChanged, this, &QGMTMBaseDataPreviewWidget::emitCurrentChanged);
        connect(view, &QGMTMBaseViewWidget::emitCurrentIndex, this, &QGMTMBaseDataPreviewWidget::emitCurrentIndex);
        connect(view, &QGMTMBaseViewWidget::emitCurrentIndexAndResourcesList, this,
                &QGMTMBaseDataPreviewWidget::emitCurrentIndexAndResourcesList);
        connect(view, &QGMTMBaseViewWidget::emitCancelSelected, this, &QGMTMBaseDataPreviewWidget::emitCancelSelected);
        connect(view, &QGMTMBaseViewWidget::emitDownload, this, &QGMTMBaseDataPreviewWidget::download);
        connect(view, &QGMTMBaseViewWidget::emitDeleteDownload, this, &QGMTMBaseDataPreviewWidget::deleteDownload);
        connect(view, &QGMTMBaseViewWidget::emitPlayer, this, &QGMTMBaseDataPreviewWidget::player);
        // The table has no pause button.
        if (view == m_list)
            connect(view, &QGMTMBaseViewWidget::emitPausePlay, this, &QGMTMBaseDataPreviewWidget::pause);
        connect(view, &QGMTMBaseViewWidget::emitSetColor, this, &QGMTMBaseDataPreviewWidget::setColor);
        connect(view, &QGMTMBaseViewWidget::emitAddToProject, this, &QGMTMBaseDataPreviewWidget::addToProject);
        connectMenuManager(view);
    }
    if (m_list && m_list->view() && m_list->view()->selectionModel())
        connect(m_list->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &QGMTMBaseDataPreviewWidget::listSelectionChanged);
    if (m_table && m_table->view() && m_table->view()->selectionModel())
        connect(m_table->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &QGMTMBaseDataPreviewWidget::tableSelectionChanged);
}

void QGMTMBaseDataPreviewWidget::copyRows()
{
    m_rows.clear();
    if (m_manager)
        for (QGMTMDataNode *node : m_manager->nodes())
            m_rows.append(node);
    // The current row is kept if it still exists and otherwise moved to the nearest end: row 7
    // with 3 nodes becomes 2, -1 becomes 0, and an empty list gives -1.
    m_currentRow = m_rows.isEmpty() ? -1 : qBound(0, m_currentRow, m_rows.size() - 1);
}

// Adds one node at the end without a full refresh: each view's node model gets just this node. If
// no row was current, the current row becomes 0.
void QGMTMBaseDataPreviewWidget::appendRow(QGMTMDataNode *node)
{
    m_rows.append(node);
    if (m_currentRow < 0)
        m_currentRow = 0;
    for (QGMTMBaseViewWidget *view : {static_cast<QGMTMBaseViewWidget *>(m_list),
                                      static_cast<QGMTMBaseViewWidget *>(m_table)}) {
        if (!view)
            continue;
        view->refreshNode(node);
        if (auto *model = qobject_cast<QGMTMNodeModel *>(view->sourceModel()))
            model->appendNode(node);
    }
}

// Picks the visible view: none for an empty category, the table for style 3, the list for any
// other value. Only styles 0 to 2 are passed on to the list, so another number shows it in the
// style it already had.
void QGMTMBaseDataPreviewWidget::applyStyleVisibility(bool styleTheList)
{
    if (!m_list || !m_table || !m_manager)
        return;
    if (m_manager->nodes().isEmpty()) {
        m_list->hide();
        m_table->hide();
    } else if (m_listStyle == 3) {
        m_list->hide();
        m_table->show();
    } else {
        m_list->show();
        m_table->hide();
        if (styleTheList && m_listStyle >= 0 && m_listStyle <= 2)
            m_list->SetListStyle(m_listStyle);
    }
}

void QGMTMBaseDataPreviewWidget::ListStyleChanged(QGMTMBasePreviewTool::ListStyle style)
{
    m_listStyle = style;
    if (m_tool)
        m_tool->setListStyle(style);
    applyStyleVisibility(true);
    // The style is stored under the category node's name, so a page without a node changes its
    // look but writes nothing.
    if (m_node)
        writeListType(QString::fromUtf8(m_node->name()), style);
    updateDrawLayout();
}

// Turns the chosen type into a text of what to leave out: all markers of the manager minus those
// of the type. With the tokens "-a-ba-c-" and the type "a" the result is "-ba-c-". A type without
// markers gives an empty text.
void QGMTMBaseDataPreviewWidget::FilterTypeChanged(const QGMTMTagEntry *type)
{
    QGMTMBaseManager *manager = baseManager();
    if (!manager || !type)
        return;
    manager->setCurrentTag(type);
    QString filter;
    const QString key = type->leafMarkers;
    if (!key.isEmpty()) {
        QString tokens = manager->tagTokens();
        bool found = false;
        for (const QString &part : key.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
            // Whole markers only: the type "a" must not take "ba" with it.
            const QString marker = QLatin1Char('-') + part + QLatin1Char('-');
            if (tokens.contains(marker)) {
                // One dash stays behind, so the neighbours keep theirs: taking "-b-" out of
                // "-a-b-c-" leaves "-a-c-", where "-c-" can still be found.
                tokens.replace(marker, QStringLiteral("-"));
                found = true;
            }
        }
        filter = found ? tokens : key;
    }
    setTypeFilter(filter);
}

void QGMTMBaseDataPreviewWidget::setTypeFilter(const QString &text)
{
    // Both sort models get the same text, so that list and table hold the same nodes and a
    // selected row can be found again in the other view.
    m_typeFilter = text;
    for (QGMTMBaseViewWidget *view : {static_cast<QGMTMBaseViewWidget *>(m_list), static_cast<QGMTMBaseViewWidget *>(m_table)})
        if (view)
            if (auto *proxy = qobject_cast<QGMBaseSortModel *>(view->sortModel()))
                proxy->setExclusionText(text);
}

void QGMTMBaseDataPreviewWidget::SearchString(const QString &text)
{
    const QRegExp expression(text, Qt::CaseInsensitive, QRegExp::RegExp);
    // pattern() returns the text as it was typed; it is then handed on as a fixed string and not
    // as an expression.
    setSearchPattern(expression.pattern());
}

void QGMTMBaseDataPreviewWidget::setSearchPattern(const QString &text)
{
    for (QGMTMBaseViewWidget *view : {static_cast<QGMTMBaseViewWidget *>(m_list), static_cast<QGMTMBaseViewWidget *>(m_table)}) {
        if (!view)
            continue;
        if (auto *proxy = qobject_cast<QGMBaseSortModel *>(view->sortModel())) {
            proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
            proxy->setCustomFilterFixedString(text);
        }
    }
    // The filter changes which rows are in sight without any scrolling, so the scroll handlers are
    // called by hand.
    if (m_list && m_list->view())
        m_list->view()->verticalValueChanged();
    if (m_table && m_table->view())
        m_table->view()->verticalValueChange();
}

void QGMTMBaseDataPreviewWidget::setDragFormat(const QString &format)
{
    // Remembered as well as applied, since the views may not exist yet; createViews() passes it
    // on.
    m_dragFormat = format;
    if (m_list)
        m_list->setDragMimeType(format);
    if (m_table)
        m_table->setDragMimeType(format);
}

QGMTMDataNode *QGMTMBaseDataPreviewWidget::nodeOfIndex(const QModelIndex &index)
{
    return QGMTMNodeView::nodeOf(index);
}

// Starts the preview of an item. Nodes still waiting for their download are ignored, sounds go to
// the shared player manager, and other types with a preview send their resource through
// emitPreviewPlayer.
void QGMTMBaseDataPreviewWidget::player(const QModelIndex &index)
{
    QGMTMDataNode *node = nodeOfIndex(index);
    if (!node || QGMTMNodeView::awaitsDownload(node))
        return;
    // The node's own manager decides the type, and the page's manager only stands in for a node
    // without an owner. With neither, the type is 0 and the item takes the signal path below.
    const QGMTMIManager *manager = node->owner() ? static_cast<QGMTMIManager *>(node->owner()) : m_manager;
    const int type = manager ? manager->resourceType() : 0;
    if (typeWithoutPreview(type))
        return;
    if (type == audioType) {
        QGMTMPlayerManager::instance()->playNode(node);
        return;
    }
    if (node->resourceInfo())
        emit emitPreviewPlayer(node->resourceInfo());
}

void QGMTMBaseDataPreviewWidget::pause(const QModelIndex &index)
{
    QGMTMDataNode *node = nodeOfIndex(index);
    if (!node)
        return;
    const QGMTMIManager *manager = node->owner() ? static_cast<QGMTMIManager *>(node->owner()) : m_manager;
    // pausePlay() takes no node, so the index only serves to check that the row is a sound.
    if (manager && manager->resourceType() == audioType)
        QGMTMPlayerManager::instance()->pausePlay();
}

QColor QGMTMBaseDataPreviewWidget::pickColor(const QColor &initial)
{
    // Cancelling the dialog returns an invalid colour, which setColor() takes as no change.
    return QColorDialog::getColor(initial, nullptr, QString());
}

void QGMTMBaseDataPreviewWidget::setColor(const QModelIndex &index)
{
    QGMTMDataNode *node = nodeOfIndex(index);
    auto *background = node ? dynamic_cast<QGMTMBackgroundInfo *>(node->resourceInfo()) : nullptr;
    if (!background)
        return;
    const QColor chosen = pickColor(QColor::fromRgba(quint32(background->colour)));
    if (!chosen.isValid())
        return;
    // The colour is an ARGB value kept in a signed int: opaque red, 0xFFFF0000, is stored as
    // -65536, and the quint32 cast above turns it back. It is stored before the signals, so
    // receivers read the new value.
    background->colour = int(chosen.rgba());
    emit emitCurrentIndex(background);
    emit emitCurrentIndexAndResourcesList(background, QGMTMResourceList{background});
}

void QGMTMBaseDataPreviewWidget::addToProject(const QModelIndex &index)
{
    QGMTMDataNode *node = nodeOfIndex(index);
    if (!node || !node->resourceInfo())
        return;
    qDebug() << "addToProject--->" << node;
    emit emitAddTimeline(QGMTMResourceList{node->resourceInfo()});
}

void QGMTMBaseDataPreviewWidget::deleteSelectedDataNode()
{
    qDebug() << "--------------deleteSelectedDataNode----------------";
}

// The layout has to run again here, because updateDrawLayout() gives the space of a hidden title
// to the views.
void QGMTMBaseDataPreviewWidget::setHiddenTitle(bool hidden)
{
    m_title->setHidden(hidden);
    updateDrawLayout();
}

void QGMTMBaseDataPreviewWidget::setHiddenTool(bool hidden)
{
    if (m_tool)
        m_tool->setHidden(hidden);
    updateDrawLayout();
}

// Only the list is cleared by hand; if that changes its selection, listSelectionChanged() empties
// the table's too.
void QGMTMBaseDataPreviewWidget::clearSelection()
{
    if (m_list && m_list->view())
        m_list->view()->clearSelection();
}

void QGMTMBaseDataPreviewWidget::clearCurrentIndexes()
{
    // NoUpdate drops the current index and leaves the selected rows alone.
    if (m_list && m_list->view() && m_list->view()->selectionModel())
        m_list->view()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    if (m_table && m_table->view() && m_table->view()->selectionModel())
        m_table->view()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Selects the node in the list, from where the mirroring carries it to the table. A node without
// an index in the list's sort model leaves the selection as it is.
void QGMTMBaseDataPreviewWidget::selectNode(QGMTMDataNode *node)
{
    if (!node || !m_list || !m_list->view() || !m_list->view()->selectionModel())
        return;
    const QModelIndex index = m_list->proxyIndexOfNode(node);
    if (index.isValid())
        m_list->view()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Replaces the selection of one view with that of the other. Rows are matched by node and not by
// number, so the two sort models need not agree on the order.
void QGMTMBaseDataPreviewWidget::mirrorSelection(QAbstractItemView *from, QGMTMBaseViewWidget *fromWidget,
                                                 QAbstractItemView *to, QGMTMBaseViewWidget *toWidget)
{
    if (!from || !to || !from->selectionModel() || !to->selectionModel())
        return;
    Q_UNUSED(fromWidget);
    // Rows with any selected cell: a table cell selected alone still names its row.
    QList<int> selectedRows;
    QSet<int> seen;
    for (const QModelIndex &index : from->selectionModel()->selectedIndexes())
        if (!seen.contains(index.row())) {
            seen.insert(index.row());
            selectedRows.append(index.row());
        }
    QItemSelection rows;
    QModelIndex first;
    for (int row : selectedRows) {
        const QModelIndex index = from->model()->index(row, 0);
        const QModelIndex other = toWidget->proxyIndexOfNode(nodeOfIndex(index));
        if (!other.isValid())
            continue;
        if (!first.isValid())
            first = other;
        rows.select(other, other);
    }
    // One call for all rows changes the selection in one step. When no row was matched, the empty
    // selection clears the target.
    to->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (first.isValid())
        to->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

// Adds rows to what is already selected. The union is built here, with touching ranges joined, and
// then set in one step, so the model holds few ranges even after many single additions.
void QGMTMBaseDataPreviewWidget::addToSelection(QItemSelectionModel *model, const QItemSelection &rows,
                                                QItemSelectionModel::SelectionFlags flags)
{
    if (!model || rows.isEmpty())
        return;
    QItemSelection all = model->selection();
    all.append(rows);
    if ((flags & QItemSelectionModel::Rows) && model->model()) {
        // Whole rows, as the Rows flag would make them, so that rows of one column and of all columns join.
        const QAbstractItemModel *items = model->model();
        // In a model with four columns, a range over column 0 becomes columns 0 to 3. Without
        // this, it could not be joined with a range that already spans the whole row.
        for (QItemSelectionRange &range : all) {
            const int last = items->columnCount(range.parent()) - 1;
            if (last >= 0 && (range.left() != 0 || range.right() != last))
                range = QItemSelectionRange(items->index(range.top(), 0, range.parent()),
                                            items->index(range.bottom(), last, range.parent()));
        }
    }
    // Ranges of the same parent and columns that touch or overlap become one.
    std::sort(all.begin(), all.end(), [](const QItemSelectionRange &a, const QItemSelectionRange &b) {
        // Sorted by columns and then by top row, ranges that can be joined stand next to each
        // other, so comparing with the last joined one is enough.
        if (a.left() != b.left())
            return a.left() < b.left();
        if (a.right() != b.right())
            return a.right() < b.right();
        return a.top() < b.top();
    });
    QItemSelection joined;
    for (const QItemSelectionRange &range : all) {
        if (!range.isValid())
            continue;
        if (!joined.isEmpty()) {
            const QItemSelectionRange &last = joined.last();
            // The + 1 joins neighbours as well as overlaps: rows 2 to 4 and 5 to 6 become 2 to 6,
            // while 2 to 4 and 6 stay apart, as 6 is more than 4 + 1.
            if (last.parent() == range.parent() && last.left() == range.left() && last.right() == range.right()
                && range.top() <= last.bottom() + 1) {
                // A range that ends inside the last one adds nothing and is dropped.
                if (range.bottom() > last.bottom())
                    joined.last() = QItemSelectionRange(last.topLeft(), range.bottomRight());
                continue;
            }
        }
        joined.append(range);
    }
    // ClearAndSelect loses nothing here, because the old selection is already part of the joined
    // one.
    model->select(joined, QItemSelectionModel::ClearAndSelect | flags);
}

// Carries only newly selected rows across, so extending a large selection does not look up every
// selected node again. It cannot remove rows; mirrorSelection() does that.
void QGMTMBaseDataPreviewWidget::mirrorAddedRows(const QItemSelection &added, QAbstractItemView *from,
                                                 QAbstractItemView *to, QGMTMBaseViewWidget *toWidget)
{
    if (!from || !to || !from->selectionModel() || !to->selectionModel())
        return;
    QItemSelection rows;
    QSet<int> seen;
    for (const QModelIndex &index : added.indexes()) {
        if (seen.contains(index.row()))
            continue;
        seen.insert(index.row());
        const QModelIndex other = toWidget->proxyIndexOfNode(nodeOfIndex(from->model()->index(index.row(), 0)));
        if (other.isValid())
            rows.select(other, other);
    }
    addToSelection(to->selectionModel(), rows, QItemSelectionModel::Rows);
    // A current index the target already has is left in place, since the rows are only an
    // addition.
    if (!to->selectionModel()->currentIndex().isValid() && !rows.isEmpty())
        to->selectionModel()->setCurrentIndex(rows.first().topLeft(), QItemSelectionModel::NoUpdate);
}

void QGMTMBaseDataPreviewWidget::listSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The guard lasts exactly as long as the mirrored change: a selection that comes out unchanged sends no
    // signal and must not leave the guard set for the user's next change.
    if (m_tableMirroring || !m_list || !m_table)
        return;
    m_listMirroring = true;
    // Adding a row with Ctrl and a click deselects nothing and takes the short way. A plain click
    // on another row drops the old one, so the whole selection is mirrored.
    if (deselected.isEmpty())
        mirrorAddedRows(selected, m_list->view(), m_table->view(), m_table);
    else
        mirrorSelection(m_list->view(), m_list, m_table->view(), m_table);
    m_listMirroring = false;
}

// The counterpart of listSelectionChanged(). When that one changes the table, this slot is called
// while m_listMirroring is set and returns, which ends the exchange after one step.
void QGMTMBaseDataPreviewWidget::tableSelectionChanged(const QItemSelection &selected,
                                                       const QItemSelection &deselected)
{
    if (m_listMirroring || !m_list || !m_table)
        return;
    m_tableMirroring = true;
    if (deselected.isEmpty())
        mirrorAddedRows(selected, m_table->view(), m_list->view(), m_list);
    else
        mirrorSelection(m_table->view(), m_table, m_list->view(), m_list);
    m_tableMirroring = false;
}

void QGMTMBaseDataPreviewWidget::refreshNode(QGMTMDataNode *node)
{
    // Nodes that this page does not show are ignored, and no signal is sent for them.
    if (!m_rows.contains(node))
        return;
    if (m_list)
        m_list->refreshNode(node);
    if (m_table)
        m_table->refreshNode(node);
    emit nodeRefreshed(node);
}

bool QGMTMBaseDataPreviewWidget::queueThumbnailRefresh(QGMTMDataNode *node)
{
    bool queued = false;
    // The call stands before the || on purpose: the other way round, a list that had queued the
    // node would keep the table from being asked.
    if (m_list)
        queued = m_list->refreshNodeImage(node) || queued;
    if (m_table)
        queued = m_table->refreshNodeImage(node) || queued;
    return queued;
}

void QGMTMBaseDataPreviewWidget::restartThumbnailRefresh(bool announceRows)
{
    if (m_list)
        m_list->restartRefreshThread();
    if (m_table)
        m_table->restartRefreshThread();
    if (announceRows) {
        if (m_list && m_list->view())
            m_list->view()->verticalValueChanged();
        if (m_table && m_table->view())
            m_table->view()->verticalValueChange();
    }
}

void QGMTMBaseDataPreviewWidget::removeNodeRows(QGMTMDataNode *node)
{
    // The node leaves both thumbnail loaders first (a load of it in progress ends before), as its manager
    // deletes it next.
    if (m_list)
        m_list->releaseNodeData(node);
    if (m_table)
        m_table->releaseNodeData(node);
    // Both views have let go of the node by now, even if it turns out to have no row here.
    const int row = m_rows.indexOf(node);
    if (row < 0)
        return;
    m_rows.remove(row);
    // Removing the last of 4 rows while it is current moves the current row from 3 to 2; removing
    // the only row gives -1.
    if (m_currentRow >= m_rows.size())
        m_currentRow = m_rows.size() - 1;
    if (m_list)
        m_list->refreshAllNodes();
    if (m_table)
        m_table->refreshAllNodes();
}

// Takes the nodes from the manager again and then updates the page. reloadData() alone redraws
// from the rows already copied.
void QGMTMBaseDataPreviewWidget::reloadNodes()
{
    copyRows();
    reloadData();
}

void QGMTMBaseDataPreviewWidget::reloadData()
{
    // Without a manager copyRows() leaves no rows, and the refresh lets the views show that.
    if (!m_manager) {
        if (m_list)
            m_list->refreshAllNodes();
        if (m_table)
            m_table->refreshAllNodes();
        return;
    }
    if (m_tool)
        m_tool->setManager(baseManager());
    applyStyleVisibility(true);
    if (m_tool)
        m_tool->setHidden(m_manager->nodes().isEmpty());
    if (m_list)
        m_list->refreshAllNodes();
    if (m_table)
        m_table->refreshAllNodes();
    updateDrawLayout();
    update(); // the empty-category text comes or goes
}

// Takes over a changed node list and announces it through the manager. Unlike reloadData(), it
// does nothing until both views exist, and it also applies the current type filter again.
void QGMTMBaseDataPreviewWidget::refreshDataList()
{
    if (!m_manager || !m_list || !m_table)
        return;
    copyRows();
    m_table->refreshAllNodes();
    m_list->refreshAllNodes();
    // The page names itself as the origin, which DataListChanged() compares with its own page so
    // as not to reload a second time.
    if (QGMTMBaseManager *manager = baseManager())
        emit manager->emitDataListChanged(this);
    if (m_manager->nodes().isEmpty()) {
        if (m_tool)
            m_tool->hide();
        m_list->hide();
        m_table->hide();
    } else {
        if (m_tool)
            m_tool->show();
        if (m_listStyle == 3) {
            m_table->show();
        } else {
            // Asked before show(), which would change the answer. A list that was already on
            // screen keeps its style without having it set again.
            const bool wasHidden = m_list->isHidden();
            m_list->show();
            if (wasHidden && m_listStyle >= 0 && m_listStyle <= 2)
                m_list->SetListStyle(m_listStyle);
        }
    }
    if (m_tool) {
        QGMTMBaseManager *manager = baseManager();
        m_tool->setManager(manager);
        // The filter is derived again from the manager's current tag after the rows have changed;
        // without a tag, FilterTypeChanged() returns and the old filter stays.
        if (manager)
            FilterTypeChanged(manager->currentTag());
    }
    updateDrawLayout();
    update();
}

void QGMTMBaseDataPreviewWidget::resetLists()
{
    m_currentRow = m_rows.isEmpty() ? -1 : 0;
}

void QGMTMBaseDataPreviewWidget::setCurrentRow(int row)
{
    // A row outside the list means no current row; it is not moved to the nearest one as in
    // copyRows().
    m_currentRow = (row >= 0 && row < m_rows.size()) ? row : -1;
}

void QGMTMBaseDataPreviewWidget::DataListChanged(QObject *origin)
{
    if (origin != this)
        reloadNodes();
}

void QGMTMBaseDataPreviewWidget::retranslate()
{
    if (m_tool)
        m_tool->retranslate();
    if (m_menuManager)
        m_menuManager->retranslate();
    if (m_list)
        m_list->retranslate();
    if (m_table)
        m_table->retranslate();
}

// Stacks title, tool bar and view from the top, with m_spacing between them. With only a 30 px
// tool bar, a page height of 500 and a spacing of 4, the views start at 34 and are 466 high,
// ending at the page's edge.
void QGMTMBaseDataPreviewWidget::updateDrawLayout()
{
    QGMTMPreviewWidget::updateDrawLayout();
    const int W = width();
    const int H = height();
    const int s = m_spacing;
    // isHidden() tells whether the title itself was hidden. isVisible() would also be false while
    // the page is not yet on screen, and a layout made then would leave the bars out.
    const bool titleShown = m_title && !m_title->isHidden();
    const bool toolShown = m_tool && !m_tool->isHidden();
    const int h = titleShown ? m_title->height() : 0;
    const int t = toolShown ? m_tool->height() : 0;
    QRect listRect;
    QRect tableRect;
    if (!titleShown && !toolShown) {
        listRect = QRect(0, 0, W, H - s);
        tableRect = QRect(0, s, W, H - s);
    } else if (!titleShown) {
        // List and table get the same rectangle, so switching the style needs no move.
        m_tool->setGeometry(0, 0, W, t);
        listRect = tableRect = QRect(0, t + s, W, H - s - t);
    } else if (!toolShown) {
        m_title->setGeometry(0, 0, W, h);
        listRect = tableRect = QRect(0, h + s, W, H - s - h);
    } else {
        m_title->setGeometry(0, 0, W, h);
        m_tool->setGeometry(0, h + s, W, t);
        listRect = tableRect = QRect(0, h + t + 2 * s, W, H - 2 * s - h - t);
    }
    if (m_list)
        m_list->setGeometry(listRect);
    if (m_table)
        m_table->setGeometry(tableRect);
}

namespace {

constexpr int kMediaCategory = 1;
constexpr int kTextCombinerCategory = 4096;

QString emptyCategoryText(int type)
{
    // tr() is called through the page's class because this is a free function, so the texts are
    // looked up under that class's context.
    if (type == kTextCombinerCategory)
        return QGMTMBaseDataPreviewWidget::tr("No text combinations yet.\nIn the advanced text editor, save a text "
                                              "combination as a preset to find it here.");
    return QGMTMBaseDataPreviewWidget::tr("This category has no items yet.");
}

} // namespace

void QGMTMBaseDataPreviewWidget::paintEvent(QPaintEvent *event)
{
    QGMTMPreviewWidget::paintEvent(event);
    if (m_table) {
        // The block ends this painter before the next one begins, as a widget can have just one
        // active painter at a time.
        QPainter painter(this);
        painter.fillRect(m_table->geometry(), m_table->backgroundColor());
    }
    // An empty category says so instead of showing a blank page; the media bin has its own import placeholder.
    if (m_manager && m_manager->resourceType() != kMediaCategory && m_manager->nodes().isEmpty()) {
        QPainter painter(this);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(QColor(92, 92, 92));
        // On a page of 400 x 300 the text gets 360 x 220 px, starting 60 px from the top.
        const QRect area = rect().adjusted(20, 60, -20, -20);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, emptyCategoryText(m_manager->resourceType()));
    }
}
