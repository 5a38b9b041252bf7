/*
 * Shows the cells of a split screen as a single row of tiles that can be selected, edited, emptied
 * or dropped on. The list manager wraps the cells in nodes it owns; the panel gives that node list
 * to a model, a sort proxy stands between model and view, and the delegate paints a tile from the
 * cell behind its index. Because of the proxy, a position in the view is turned into a source row
 * before its node is looked up. User actions leave the panel as signals for the host. Deleting
 * only empties a cell: its row and node stay.
 */
#include "splitscreen/QGMSSSplitScreenListWidget.h"

#include "splitscreen/QGMSSGestureOperatingForm.h"
#include "splitscreen/QGMSSViewControl.h"
#include "splitscreen/QGMSSWatermarkInfo.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimerEvent>

// ---- list manager ----------------------------------------------------------------------------------------------

QGMSSSplitScreenListManager::QGMSSSplitScreenListManager(QObject *parent) : QObject(parent) {}

QGMSSSplitScreenListManager::~QGMSSSplitScreenListManager()
{
    // The nodes die here, before QObject's destructor emits destroyed(), so a handler of that
    // signal can no longer use them.
    deleteNodes();
}

// Frees the nodes but not the cells they point to. Clearing the list keeps a second call from
// deleting the same pointers again.
void QGMSSSplitScreenListManager::deleteNodes()
{
    for (IBaseChunk *node : m_nodes)
        delete node;
    m_nodes.clear();
}

// Builds one node per cell in the given order and then announces the change. The old nodes are
// gone before the signal goes out, so node pointers taken earlier must not be used after this
// call.
void QGMSSSplitScreenListManager::setScreenInfos(const QList<QGMSSSplitScreenInfo *> &cells)
{
    // An empty list is no request to clear: the former nodes stay and no signal is sent.
    if (cells.isEmpty())
        return;
    deleteNodes();
    for (int i = 0; i < cells.size(); ++i) {
        auto *node = new QGMSSSplitScreenNode(cells.at(i));
        // The name is the zero-based position as decimal text, so the first node is "0" although
        // its tile is numbered 1.
        node->setName(QByteArray::number(i));
        m_nodes.append(node);
    }
    // Emitted only once the list is complete, because the panel walks all the nodes in its
    // handler.
    emit emitNodesReplaced();
}

QGMSSSplitScreenNode *QGMSSSplitScreenListManager::node(int i) const
{
    // The static cast relies on setScreenInfos() putting nothing but QGMSSSplitScreenNode objects
    // into the list. An index out of range gives null.
    return i >= 0 && i < m_nodes.size() ? static_cast<QGMSSSplitScreenNode *>(m_nodes.at(i)) : nullptr;
}

// ---- view ------------------------------------------------------------------------------------------------------

QGMSSListView::QGMSSListView(QWidget *parent) : QGMListView(parent) {}

void QGMSSListView::dragEnterEvent(QDragEnterEvent *event)
{
    QGMListView::dragEnterEvent(event);
    // Sent after the base has handled the event, so whatever a listener accepts or ignores has the
    // last word. The event lives only during this call, so listeners need a direct connection and
    // must not keep the pointer.
    emit emitDragEnterEvent(event);
}

void QGMSSListView::dragMoveEvent(QDragMoveEvent *event)
{
    QGMListView::dragMoveEvent(event);
    emit emitDragMoveEvent(event);
}

void QGMSSListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QGMListView::dragLeaveEvent(event);
    emit emitDragLeaveEvent(event);
}

void QGMSSListView::dropEvent(QDropEvent *event)
{
    // The base would try to move rows of the model; a drop here only fills a cell.
    emit emitDropEvent(event);
}

// ---- delegate --------------------------------------------------------------------------------------------------

QGMSSSplitScreenDelegate::QGMSSSplitScreenDelegate(QObject *parent) : QGMListControlStyleDelegate(parent) {}

void QGMSSSplitScreenDelegate::setSelectedFrameWidth(int width)
{
    // A copy is kept because drawImage() draws the selection frame itself and reads the width from
    // here.
    m_frameWidth = width;
    QGMListControlStyleDelegate::setSelectedFrameWidth(width);
}

// Gives null for an index whose record is another kind of chunk, so callers have to test the
// result.
QGMSSSplitScreenInfo *QGMSSSplitScreenDelegate::cellOf(const QModelIndex &index)
{
    auto *node = dynamic_cast<QGMSSSplitScreenNode *>(chunkOf(index));
    return node ? node->cell() : nullptr;
}

QSize QGMSSSplitScreenDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The size is fixed whatever the cell holds. The panel's setItemSize() sets it together with
    // the model's item size, and the two have to agree.
    return m_itemSize;
}

// A cell counts as filled by its resource path alone, not by its thumbnail. Null also gives false,
// so a caller that draws the empty look must test for a null cell itself.
static bool hasMedia(const QGMSSSplitScreenInfo *cell)
{
    return cell && !cell->resourceInfo().m_resourcesPath.isEmpty();
}

void QGMSSSplitScreenDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The parts only: the style's own item drawing would put its selection colour under the thumbnail.
    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_HasFocus;
    painter->save();
    // Later parts cover earlier ones: the item buttons come last to stay on top of the picture and
    // the number. The save and restore around them keep pens, brushes and fonts from leaking into
    // the next tile.
    drawBackground(painter, opt, index);
    drawImage(painter, opt, index);
    drawText(painter, opt, index);
    drawItemButtons(painter, opt, index);
    painter->restore();
}

// Prefers the thumbnail held in memory and reads the file only when there is none. A null image
// means there is nothing to show, and drawImage() then leaves the picture out.
QImage QGMSSSplitScreenDelegate::itemImage(const QModelIndex &index) const
{
    const QGMSSSplitScreenInfo *cell = cellOf(index);
    if (!hasMedia(cell))
        return QImage();
    const QGMSSResourceInfo info = cell->resourceInfo();
    if (!info.m_thumbnailImage.isNull())
        return info.m_thumbnailImage;
    // The text is a path and nothing else: "0x..." is a file name like any other.
    return info.m_thumbnail.isEmpty() ? QImage() : QImage(info.m_thumbnail);
}

void QGMSSSplitScreenDelegate::drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    const QGMSSSplitScreenInfo *cell = cellOf(index);
    // Only an empty cell gets the fill and the dashed border; a filled one shows its picture
    // instead.
    if (!cell || hasMedia(cell))
        return;
    painter->fillRect(option.rect, m_fill);
    // The inset keeps the 2 px dashes clear of the selection frame at the tile's edge: a 64 by 64
    // tile gets a 56 by 56 outline.
    const QRect r = option.rect.adjusted(4, 4, -4, -4);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(m_border, 2.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(roundedRectPath(r.x(), r.y(), r.width(), r.height(), m_radius));
    painter->setRenderHint(QPainter::Antialiasing, false);
}

void QGMSSSplitScreenDelegate::drawImage(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (hasMedia(cellOf(index))) {
        const QImage image = itemImage(index);
        if (!image.isNull()) {
            const QRect r = imageRect(option, index);
            painter->fillRect(r, imageBackground());
            // The picture keeps its proportions and is centred, with the background showing in the
            // bars. In a 60 by 60 rectangle a 200 by 100 image becomes 60 by 30 and starts 15 px
            // down.
            const QImage scaled = image.scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter->drawImage(QPoint(r.left() + (r.width() - scaled.width()) / 2,
                                      r.top() + (r.height() - scaled.height()) / 2),
                               scaled);
        }
    }
    // Outside the media test, so empty cells show their selection too, and after the picture, so
    // that the frame lies on top of it.
    if ((option.state & QStyle::State_Selected) && m_frameWidth > 0) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(selectedColor(), m_frameWidth, Qt::SolidLine));
        painter->setBrush(Qt::NoBrush);
        // The pen straddles the line it draws. With the panel's 2 px frame, moving in by 1 px
        // keeps the whole stroke inside the tile.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
}

void QGMSSSplitScreenDelegate::drawText(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QGMListControlStyleDelegate::drawText(painter, option, index);
    const QGMSSSplitScreenInfo *cell = cellOf(index);
    if (!cell || hasMedia(cell))
        return;
    QFont f = font();
    // pixelSize() is -1 for a font set in points, hence the fallback to 13. The panel's 13 px font
    // gives a 23 px number.
    f.setPixelSize((f.pixelSize() > 0 ? f.pixelSize() : 13) + 10);
    painter->setFont(f);
    painter->setPen(m_number);
    // The number follows the row in the view, counted from 1, and is cut with an ellipsis if it is
    // wider than the tile.
    const QString text =
        QFontMetrics(f).elidedText(QString::number(index.row() + 1), Qt::ElideRight, option.rect.width());
    painter->drawText(option.rect, Qt::AlignCenter, text);
}

// ---- panel -----------------------------------------------------------------------------------------------------

QGMSSSplitScreenListWidget::QGMSSSplitScreenListWidget(QWidget *parent) : QGMWidget(parent)
{
    setMouseTracking(true);
    // The panel needs keyboard focus of its own for keyPressEvent() to see the Delete key.
    setFocusPolicy(Qt::StrongFocus);
    m_header = new QGMSSViewControl(this);
    m_header->setIcon(QStringLiteral("/image/library/list/item_icon_03.png"));
    m_header->hide();
    m_view = new QGMSSListView(this);

    m_btnEdit = new QGMStyleButton(this);
    m_btnDelete = new QGMStyleButton(this);
    const struct {
        QGMStyleButton *button;
        QString text;
        QString image;
    } buttons[] = {{m_btnEdit, tr("Edit"), QStringLiteral("/image/library/list/btn_browse_edit.png")},
                   {m_btnDelete, tr("Delete"), QStringLiteral("/image/library/list/btn_browse_delete.png")}};
    for (const auto &b : buttons) {
        b.button->setText(b.text);
        b.button->setToolTip(b.text);
        const QString file = appFilePath(b.image);
        if (!b.button->setStateImageFiles(file, file, false))
            b.button->resize(20, 20); // the skin's size, so that the button still has its place
        b.button->setUseCellOffset(true);
        // The buttons start hidden; they are shared by all tiles and reach them through the
        // delegate's button list, not through a layout.
        b.button->hide();
    }
    connect(m_btnEdit, &QGMStyleButton::emitClickIndex, this, &QGMSSSplitScreenListWidget::OnClickEdit);
    connect(m_btnDelete, &QGMStyleButton::emitClickIndex, this, &QGMSSSplitScreenListWidget::OnClickDelete);
    m_buttons = new QItemButtonList(0);
    m_buttons->addWidget(m_btnEdit);
    m_buttons->addWidget(m_btnDelete);

    m_view->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSpacing(15);
    m_view->setLayoutMode(QListView::Batched);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    m_view->setFlow(QListView::LeftToRight);
    // Left to right without wrapping gives one row of tiles that scrolls sideways.
    m_view->setWrapping(false);
    // Must come after setMovement(): Static movement switches drops off on the viewport, and no
    // drag event would arrive.
    m_view->viewport()->setAcceptDrops(true);
    m_view->setDragDropMode(QAbstractItemView::DropOnly);

    m_model = new QGMSSSplitScreenModel(this);
    m_model->setHeaderLabels({QString()}); // one column
    m_model->drawAttribute().setItemSize(64, 64);
    m_proxy = new QGMBaseSortModel(this);
    m_proxy->drawAttribute().setHoverColors(QColor(27, 25, 29), QColor(69, 64, 75));
    m_proxy->drawAttribute().setRowBackgroundColors(QColor(27, 25, 29), QColor(27, 25, 29));
    m_proxy->drawAttribute().setRowTextColors(QColor(69, 64, 75), QColor(69, 64, 75));
    m_delegate = new QGMSSSplitScreenDelegate(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    m_delegate->setFont(font);
    m_delegate->setTextAlignment(Qt::AlignCenter);
    m_delegate->setSelectedFrameWidth(2);
    m_delegate->setSelectedColor(QColor(255, 203, 45));
    m_delegate->setImageBackground(QColor(27, 25, 29));
    m_delegate->setImageMode(2);
    m_delegate->setItemButtonList(m_buttons);
    // From here on the view deals in proxy indexes while m_model holds the nodes, so indexes have
    // to be mapped between the two.
    m_proxy->setSourceModel(m_model);
    m_view->setModel(m_proxy);
    m_view->setItemDelegate(m_delegate);
    m_view->setDetailsModel(m_model);
    m_view->setSortModel(m_proxy);
    m_view->setStyleDelegate(m_delegate);
    // Needs the model, the delegate and both sized buttons, so it cannot move further up.
    setItemSize(64, 64);

    m_vBar = new QGMScrollBar(Qt::Vertical, this);
    m_hBar = new QGMScrollBar(Qt::Horizontal, this);
    m_view->setVerticalScrollBar(m_vBar);
    m_view->setHorizontalScrollBar(m_hBar);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            &QGMSSSplitScreenListWidget::listCustomContextMenuRequested);
    connect(m_view, &QGMSSListView::emitDragEnterEvent, this, &QGMSSSplitScreenListWidget::listViewDragEnterEvent);
    connect(m_view, &QGMSSListView::emitDragMoveEvent, this, &QGMSSSplitScreenListWidget::listViewDragMoveEvent);
    connect(m_view, &QGMSSListView::emitDragLeaveEvent, this, &QGMSSSplitScreenListWidget::listViewDragLeaveEvent);
    connect(m_view, &QGMSSListView::emitDropEvent, this, &QGMSSSplitScreenListWidget::listViewDropEvent);
    connect(m_view, &QGMListView::emitCurrentChanged, this, &QGMSSSplitScreenListWidget::listCurrentChanged);

    m_menu = new QGMMenu(this);
    m_menu->addAction(tr("Delete"), this, &QGMSSSplitScreenListWidget::deleteActTriggered);
}

QGMSSSplitScreenListWidget::~QGMSSSplitScreenListWidget()
{
    stopSelectionTimer();
    // The view lets go of the proxy while both still exist; they are children of the panel and are
    // destroyed only after this body.
    m_view->setModel(nullptr);
    delete m_buttons;
}

// Null is ignored, so a manager cannot be taken away with this call; that happens only when it is
// destroyed.
void QGMSSSplitScreenListWidget::setListManager(QGMSSSplitScreenListManager *manager)
{
    if (!manager)
        return;
    // Also drops the destroyed() handler, so the end of a former manager does not clear the rows
    // of the new one. Setting the same manager again does not connect it twice.
    if (m_listManager)
        disconnect(m_listManager, nullptr, this, nullptr);
    m_listManager = manager;
    connect(manager, &QGMSSSplitScreenListManager::emitNodesReplaced, this, &QGMSSSplitScreenListWidget::nodesReplaced);
    // The nodes are already deleted when this runs, so the model has to drop its rows without
    // looking at them.
    connect(manager, &QObject::destroyed, this, [this] {
        m_listManager = nullptr;
        stopSelectionTimer();
        m_model->setRows(nullptr);
        resetModel(m_model);
    });
    m_header->setTitle(manager->splitScreenName());
    nodesReplaced();
}

void QGMSSSplitScreenListWidget::nodesReplaced()
{
    // A selection still waiting would wait for a row that is gone.
    stopSelectionTimer();
    m_pendingCell = nullptr;
    // The nodes get their button states before the model shows them as rows.
    giveNodesButtons();
    m_model->setRows(m_listManager->nodes());
    resetModel(m_model);
}

// Gives every node a state for each of the two buttons, shown only while the mouse is over the
// tile. An existing state is kept, so repeated calls do not replace it.
void QGMSSSplitScreenListWidget::giveNodesButtons()
{
    for (IBaseChunk *node : *m_listManager->nodes()) {
        for (QGMStyleButton *b : {m_btnEdit, m_btnDelete}) {
            if (node->userMap()->contains(b))
                continue;
            auto *state = new QItemControlState;
            state->onlyOnHoverRow = true;
            state->toolTip = b->toolTip();
            node->userMap()->insert(b, state);
        }
    }
}

void QGMSSSplitScreenListWidget::setPanelColor(const QColor &color)
{
    m_panelColor = color;
    setBackgroundColor(color);
    // name() yields the colour as #rrggbb without its alpha: QColor(27, 25, 29) becomes #1b191d.
    // The colour is kept as well because showEvent() applies the same style again.
    m_view->setStyleSheet(QStringLiteral("QListView{background:%1;}").arg(color.name()));
}

void QGMSSSplitScreenListWidget::setItemSize(int width, int height)
{
    m_model->drawAttribute().setItemSize(width, height);
    m_delegate->setItemSize(QSize(width, height));
    m_btnEdit->setCellOffset(3, 3);
    // Places the button 3 px from the right edge: a 64 px tile and a 20 px button give 64 - 20 - 3
    // = 41. The offset depends on the button's width, so it has to be set again if that changes.
    m_btnDelete->setCellOffset(width - m_btnDelete->width() - 3, 3);
    m_view->doItemsLayout();
}

void QGMSSSplitScreenListWidget::setSpacing(int spacing)
{
    m_view->setSpacing(spacing);
}

QGMSSSplitScreenNode *QGMSSSplitScreenListWidget::nodeOf(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return nullptr;
    // Takes indexes of the proxy as well as of the source model, so callers need not know which
    // kind a signal delivered. Only the row counts.
    const QModelIndex source = proxyIndex.model() == m_proxy ? m_proxy->mapToSource(proxyIndex) : proxyIndex;
    return dynamic_cast<QGMSSSplitScreenNode *>(m_model->recordAt(source.row()));
}

QModelIndex QGMSSSplitScreenListWidget::sourceIndexAt(const QPoint &viewPoint) const
{
    return m_proxy->mapToSource(m_view->indexAt(viewPoint));
}

QGMSSSplitScreenInfo *QGMSSSplitScreenListWidget::cellAt(const QPoint &viewPoint) const
{
    QGMSSSplitScreenNode *node = nodeOf(m_view->indexAt(viewPoint));
    return node ? node->cell() : nullptr;
}

// Searches the rows the proxy has at the moment and compares cells by pointer. The index is meant
// for immediate use, since a model reset makes it stale; an invalid one means no row was found.
QModelIndex QGMSSSplitScreenListWidget::proxyIndexOf(const QGMSSSplitScreenInfo *cell) const
{
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        QGMSSSplitScreenNode *node = nodeOf(index);
        if (node && node->cell() == cell)
            return index;
    }
    return QModelIndex();
}

// Selects the cell's tile at once if its row exists, otherwise tries again every 100 ms. The wait
// ends when the row turns up, the nodes are replaced or the manager is destroyed, so call this
// after the manager has its new cells.
void QGMSSSplitScreenListWidget::setSelectIndex(QGMSSSplitScreenInfo *cell)
{
    if (!cell)
        return;
    m_pendingCell = cell;
    if (selectPending()) {
        stopSelectionTimer();
        return;
    }
    // The row may not have been fetched yet; only the latest request waits for it.
    if (m_timerId == -1)
        m_timerId = startTimer(100, Qt::CoarseTimer);
}

bool QGMSSSplitScreenListWidget::selectPending()
{
    const QModelIndex index = proxyIndexOf(m_pendingCell);
    if (!index.isValid())
        return false;
    m_view->setCurrentIndex(index);
    m_view->update(index);
    return true;
}

void QGMSSSplitScreenListWidget::stopSelectionTimer()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    // -1 stands for no running timer, which lets this be called at any time and lets
    // setSelectIndex() see that it may start one.
    m_timerId = -1;
}

void QGMSSSplitScreenListWidget::timerEvent(QTimerEvent *event)
{
    // Timers other than the selection timer belong to the base class.
    if (event->timerId() != m_timerId)
        return QGMWidget::timerEvent(event);
    if (!m_listManager || selectPending())
        stopSelectionTimer();
}

void QGMSSSplitScreenListWidget::refreshIndexFromInfo(QGMSSSplitScreenInfo *cell)
{
    const QModelIndex index = proxyIndexOf(cell);
    // The search gives a proxy index, but refreshIndex() is called on the source model, so it is
    // mapped back first. A cell without a row is passed over.
    if (index.isValid())
        refreshIndex(m_model, m_proxy->mapToSource(index));
}

void QGMSSSplitScreenListWidget::listCurrentChanged(const QModelIndex &index)
{
    QGMSSSplitScreenNode *node = nodeOf(index);
    // Nothing is sent when there is no current tile, so the host keeps the last cell it was told
    // about.
    if (node && node->cell())
        emit emitListSelectedChanged(node->cell());
}

// The common end of the tile button, the menu entry and the Delete key. The cell is cleared first,
// so both the repaint and the host already find it without media.
void QGMSSSplitScreenListWidget::emptyCell(QGMSSSplitScreenInfo *cell)
{
    if (!cell)
        return;
    cell->clearMedia();
    refreshIndexFromInfo(cell);
    emit emitListUpdateSplitScreenInfo(cell);
}

void QGMSSSplitScreenListWidget::OnClickDelete(const QModelIndex &index)
{
    QGMSSSplitScreenNode *node = nodeOf(index);
    if (node)
        emptyCell(node->cell());
}

void QGMSSSplitScreenListWidget::OnClickEdit(const QModelIndex &index)
{
    if (QGMSSSplitScreenNode *node = nodeOf(index))
        emit emitSplitScreenEdit(node);
}

void QGMSSSplitScreenListWidget::deleteActTriggered()
{
    // The cell is looked up only now, from the point where the menu was opened; a click beside the
    // tiles gives null, which emptyCell() ignores.
    emptyCell(cellAt(m_menuPoint));
}

void QGMSSSplitScreenListWidget::listCustomContextMenuRequested(const QPoint &point)
{
    // popup() returns before an entry is chosen, so the point has to be stored for
    // deleteActTriggered().
    m_menuPoint = point;
    m_menu->popup(mapToGlobal(QPoint(0, 0)) + point);
}

bool QGMSSSplitScreenListWidget::event(QEvent *e)
{
    // Accepting the override makes Qt deliver Delete as an ordinary key press; otherwise a
    // shortcut on the same key elsewhere in the window could take it before keyPressEvent().
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->matches(QKeySequence::Delete)) {
        e->accept();
        return true;
    }
    return QGMWidget::event(e);
}

void QGMSSSplitScreenListWidget::keyPressEvent(QKeyEvent *event)
{
    QGMWidget::keyPressEvent(event);
    if (!event->matches(QKeySequence::Delete) || !m_listManager)
        return;
    // The selection is copied before the loop, so a host that changes it in answer to
    // emptyCell()'s signal does not disturb the iteration.
    const QModelIndexList rows = m_view->selectionModel() ? m_view->selectionModel()->selectedIndexes() : QModelIndexList();
    for (const QModelIndex &index : rows) {
        if (QGMSSSplitScreenNode *node = nodeOf(index))
            emptyCell(node->cell());
    }
}

void QGMSSSplitScreenListWidget::showEvent(QShowEvent *event)
{
    QGMWidget::showEvent(event);
    m_view->setStyleSheet(QStringLiteral("QListView{background:%1;}").arg(m_panelColor.name()));
}

void QGMSSSplitScreenListWidget::updateDrawLayout()
{
    // The 36 px are taken from the view only while the header is shown: a panel 200 px high leaves
    // 164 px for the tiles with it and 200 px without.
    const int top = m_headerShown ? 36 : 0;
    m_header->setGeometry(0, 0, width(), 36);
    m_view->setGeometry(0, top, width(), height() - top);
}

// Drags: the format decides; indexes go out as indexes of the source model.

void QGMSSSplitScreenListWidget::listViewDragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasFormat(m_mimeType)) {
        event->ignore();
        return;
    }
    // The index is invalid when the pointer is between tiles, so receivers have to check it.
    emit emitListWidgetDragEnterEvent(event, sourceIndexAt(event->pos()));
}

void QGMSSSplitScreenListWidget::listViewDragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasFormat(m_mimeType)) {
        event->ignore();
        return;
    }
    const QModelIndex index = sourceIndexAt(event->pos());
    if (index.isValid()) {
        emit emitListWidgetDragMoveInEvent(event, index);
        // Set after the signal, so over a tile the panel's choice of action replaces a listener's.
        // accept() keeps that action, whereas acceptProposedAction() would bring back the one the
        // source proposed.
        event->setDropAction(cellDropAction(event));
        event->accept();
    } else {
        emit emitListWidgetDragMoveOutEvent(event);
        event->ignore();
    }
}

void QGMSSSplitScreenListWidget::listViewDragLeaveEvent(QDragLeaveEvent *event)
{
    emit emitListWidgetDragLeaveEvent(event);
}

void QGMSSSplitScreenListWidget::listViewDropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(m_mimeType)) {
        event->ignore();
        return;
    }
    // The panel neither fills the cell nor accepts the drop; both are left to the receiver, which
    // may also get an invalid index for a drop beside the tiles.
    emit emitListWidgetDropEvent(event, sourceIndexAt(event->pos()));
}
