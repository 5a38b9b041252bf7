/*
 * Shows a category's items as a grid of thumbnails with buttons laid over each item. The widget
 * builds a view, a source model, a sort and filter proxy on top of it and a painting delegate the
 * first time it is given nodes, and uses them again after that. Scrolling, a new search text, a
 * style change or showing the widget makes the view report which rows are in sight, and that range
 * goes to the base widget. Button state follows the flags of each node and must be updated again
 * when those change. Mouse handling keeps one shared band state, which tells a selection rectangle
 * from a drag of items.
 */
#include "library/views/QGMTMBaseListWidget.h"

#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMAnimationFrames.h"
#include "library/views/QGMTMSortModel.h"
#include "library/views/QGMTMTemplateDelegate.h"
#include "library/views/QGMTMTemplateModel.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMImageCache.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

using namespace LibraryKeys;

// The pointer may be above or left of the anchor, so the rectangle is normalized before it is
// clipped; an invalid viewport means no clipping. The painter's state is restored for the caller.
void QGMTMRubberBand::paint(QPainter *painter, const QPoint &anchor, const QRect &viewport) const
{
    QRect r = QRect(anchor, currentPoint).normalized();
    if (viewport.isValid())
        r = r.intersected(viewport);
    painter->save();
    painter->fillRect(r, fillColor);
    painter->setPen(QPen(borderColor, 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->restore();
}

// View

QGMTMBaseListView::QGMTMBaseListView(QWidget *parent) : QGMListView(parent) {}

// The modes in which the selection rectangle is painted; in the other modes paintEvent leaves it
// out even if the band is active.
bool QGMTMBaseListView::multiSelection() const
{
    return selectionMode() == MultiSelection || selectionMode() == ExtendedSelection
        || selectionMode() == ContiguousSelection;
}

void QGMTMBaseListView::verticalValueChanged(int)
{
    verticalValueChanged();
}

// Emits the range of rows in sight, counted in the rows of the model the view shows, so after
// sorting and filtering. Nothing is emitted when no item is found at the top left, as in an empty
// list.
void QGMTMBaseListView::verticalValueChanged()
{
    // A view that is not shown has no rows in sight.
    if (!isVisible())
        return;
    if (viewMode() == IconMode) {
        const int s = spacing();
        // Scrolled part way, an item usually covers the top edge; scrolled to the very top, the
        // spacing lies there, so the second probe goes one spacing further down.
        QModelIndex first = indexAt(QPoint(s, 0));
        if (!first.isValid())
            first = indexAt(QPoint(s, s));
        if (!first.isValid())
            return;
        const QRect item = visualRect(first);
        // A partly visible row counts as well, and the range gets one row more as a margin. With
        // spacing 20, items of 101 x 79 and a view of 500 x 400: rows = 499 / 99 = 5, columns =
        // 500 / 121 = 4, so the range ends 4 * 6 = 24 after the first row.
        const int rows = (s + item.height() + height()) / (s + item.height());
        const int columns = width() / (s + item.width());
        emit emitRefreshDataRange(first.row(), columns * (rows + 1) + first.row());
        return;
    }
    const QModelIndex first = indexAt(QPoint(0, 0));
    if (!first.isValid())
        return;
    // The height is kept at 1 or more because it is the divisor in the next line.
    const int itemHeight = qMax(1, visualRect(first).height());
    emit emitRefreshDataRange(first.row(), height() / itemHeight + first.row() + 1);
}

// Decides whether this press can become a drag or a band. The selection is read before the base
// class handles the press, since that call may itself select the item under the pointer.
void QGMTMBaseListView::mousePressEvent(QMouseEvent *event)
{
    m_band.buttonHeld = true;
    m_band.dragArmed = false;
    m_band.pressPoint = event->pos();
    m_band.pressedIndex = indexAt(event->pos());
    // With single or no selection every press counts as being on a selected item, so with dragging
    // enabled a left press arms a drag and no band starts.
    const bool selected = (selectionModel() && selectionModel()->isSelected(m_band.pressedIndex))
        || selectionMode() == NoSelection || selectionMode() == SingleSelection;
    if (dragEnabled() && selected && event->button() == Qt::LeftButton)
        m_band.dragArmed = true;
    // The scroll position at the press is the reference that lets paintEvent move the band's
    // anchor along with the content.
    if (!m_band.dragArmed && multiSelection()) {
        m_pressScrollY = verticalScrollBar()->value();
        m_pressScrollX = horizontalScrollBar()->value();
    }
    QGMListView::mousePressEvent(event);
}

void QGMTMBaseListView::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer keeps being followed over the picture while an animation runs there: leaving the picture
    // area must reach the painter, which ends the animation.
    QGMListView::mouseMoveEvent(event);
    viewport()->setCursor(Qt::CursorShape(m_band.cursorShape));
    // The band becomes active here whatever the selection mode; paintEvent makes the check for
    // multiple selection. Tracking goes off for the time of the band and comes back with the
    // release.
    if (m_band.buttonHeld && !m_band.dragArmed) {
        QToolTip::hideText();
        setMouseTracking(false);
        m_band.active = true;
        m_band.currentPoint = event->pos();
        m_scrollY = verticalScrollBar()->value();
        m_scrollX = horizontalScrollBar()->value();
        viewport()->update();
    }
}

// The base class handles the release while the band state still stands; only then is it cleared,
// and the repaint wipes the last rectangle off the viewport.
void QGMTMBaseListView::mouseReleaseEvent(QMouseEvent *event)
{
    QGMListView::mouseReleaseEvent(event);
    m_band.buttonHeld = false;
    m_band.dragArmed = false;
    m_band.active = false;
    m_pressScrollX = m_pressScrollY = m_scrollX = m_scrollY = 0;
    setMouseTracking(true);
    viewport()->update();
}

// Once the pointer has left the view no more moves arrive that could end a running animation, so
// it is stopped here.
void QGMTMBaseListView::leaveEvent(QEvent *event)
{
    QGMListView::leaveEvent(event);
    QGMTMAniFramesManager::instance()->stopNodeAnimation();
}

void QGMTMBaseListView::startDrag(Qt::DropActions)
{
    // A press on an item that was not selected yet started a band before the drag took over.
    m_band.endForDrag();
    viewport()->update();
    QToolTip::hideText();
    setMouseTracking(false);
    QGMTMAniFramesManager::instance()->stopNodeAnimation();
    // The connected slot runs inside this emit, so mouse tracking stays off until it returns.
    emit emitPerformDragList(selectionModel());
    setMouseTracking(true);
    setDragStarted();
}

void QGMTMBaseListView::paintEvent(QPaintEvent *event)
{
    QGMListView::paintEvent(event);
    if (!m_band.enabled || !m_band.active || !multiSelection())
        return;
    // The anchor stays with the content, not with the screen: a press at y = 100 with the bar at
    // 0, then scrolled to 50, gives 100 + 0 - 50 = 50.
    const QPoint anchor = m_band.pressPoint + QPoint(m_pressScrollX - horizontalScrollBar()->value(),
                                                     m_pressScrollY - verticalScrollBar()->value());
    QPainter painter(viewport());
    m_band.paint(&painter, anchor, viewport()->rect());
}

// Widget

namespace {

const QString kListStyleSheet = QStringLiteral("QListView{background:%1;}");

// A quarter of the picture's width, rounded down, or 0 when the picture can't be loaded;
// placeItemButtons then takes the button's own width.
int quarterWidthOf(const QString &strip)
{
    const QImage image = QGMImageCache::image(strip);
    return image.isNull() ? 0 : image.width() / 4;
}

} // namespace

QGMTMBaseListWidget::QGMTMBaseListWidget(QWidget *parent) : QGMTMBaseViewWidget(parent)
{
    // One entry for each of the styles 0 to 2, from the largest items to the smallest;
    // SetListStyle looks the entry up by its key.
    m_sizes.insert(0, {QSize(101, 79), 0, 20});
    m_sizes.insert(1, {QSize(78, 66), 1, 15});
    m_sizes.insert(2, {QSize(62, 54), 2, 13});
    m_buttons = new QItemButtonList(0);

    const std::pair<QGMStyleButton **, const char *> buttons[] = {
        {&m_playButton, "/image/library/btn_play.png"},
        {&m_pauseButton, "/image/library/btn_pause.png"},
        {&m_deleteButton, "/image/library/btn_delete.png"},
    };
    for (const auto &b : buttons) {
        *b.first = new QGMStyleButton(nullptr);
        const QString path = appFilePath() + QLatin1String(b.second);
        // Without its skin picture the button takes no room in the items.
        if (!(*b.first)->setStateImageFiles(path, path, false))
            (*b.first)->resize(0, 0);
    }
    connect(m_playButton, &QGMStyleButton::emitClickIndex, this, &QGMTMBaseListWidget::OnClickPlay);
    connect(m_pauseButton, &QGMStyleButton::emitClickIndex, this, &QGMTMBaseListWidget::OnClickPause);
    connect(m_deleteButton, &QGMStyleButton::emitClickIndex, this, &QGMTMBaseListWidget::OnClickDelete);
    retranslate();

    for (QGMStyleButton *button : {m_playButton, m_pauseButton, m_deleteButton, setColorButton(), downloadButton(),
                                   downloadFailedButton(), cancelDownloadButton(), addToTimelineButton()})
        m_buttons->addWidget(button);
    m_buttons->setAlignment(Qt::AlignRight);
    m_buttons->setHoverRowOnly(false);
    m_buttons->setSpacing(20);
    m_buttons->updateWidth();
}

// Called from a destructor, this runs this class's own version, so the view goes while the buttons
// its delegate was given still exist.
QGMTMBaseListWidget::~QGMTMBaseListWidget()
{
    releaseViewObjects();
}

void QGMTMBaseListWidget::retranslate()
{
    QGMTMBaseViewWidget::retranslate();
    const std::pair<QGMStyleButton *, QString> texts[] = {
        {m_playButton, tr("Play")}, {m_pauseButton, tr("Pause")}, {m_deleteButton, tr("Delete")}};
    // The buttons are null after releaseViewObjects, hence the test.
    for (const auto &t : texts) {
        if (t.first) {
            t.first->setText(t.second);
            t.first->setToolTip(t.second);
        }
    }
}

// Deletes the view, then the base's objects, then the buttons and last the list that refers to
// them. Pointers are set to null on the way, so a second call finds nothing to delete.
void QGMTMBaseListWidget::releaseViewObjects()
{
    // The view first: it owns the installed scroll bars and is the parent of the models and the painter.
    delete m_view;
    m_view = nullptr;
    // The delegate is a child of the view and has just been deleted with it; only the pointer is
    // left to clear.
    m_delegate = nullptr;
    QGMTMBaseViewWidget::releaseViewObjects();
    for (QGMStyleButton **button : {&m_playButton, &m_pauseButton, &m_deleteButton}) {
        delete *button;
        *button = nullptr;
    }
    delete m_buttons;
    m_buttons = nullptr;
}

// Makes the view once; later calls keep the existing one. Models and delegate take the view as
// their parent, so this has to run before they are made.
void QGMTMBaseListWidget::createListView()
{
    if (m_view)
        return;
    m_view = new QGMTMBaseListView(this);
    m_view->setStyleSheet(kListStyleSheet.arg(QColor(38, 35, 41).name()));
    m_view->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setEditTriggers(QAbstractItemView::CurrentChanged);
    // Items are laid out in batches, whose size SetListStyle sets for each style.
    m_view->setLayoutMode(QListView::Batched);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setAcceptDrops(true);
    m_view->setDragEnabled(true);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view takes ownership of a scroll bar given to it. The connection makes every move of the
    // bar report the rows in sight again.
    if (verticalBar()) {
        m_view->setVerticalScrollBar(verticalBar());
        connect(verticalBar(), &QScrollBar::valueChanged, m_view,
                qOverload<int>(&QGMTMBaseListView::verticalValueChanged));
    }
    if (horizontalBar())
        m_view->setHorizontalScrollBar(horizontalBar());
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setGeometry(rect());
    m_view->show();
}

void QGMTMBaseListWidget::createSourceModel()
{
    if (m_sourceModel)
        return;
    m_sourceModel = new QGMTMTemplateModel(m_view);
    connectImageLookup();
}

void QGMTMBaseListWidget::createSortModel()
{
    if (m_sortModel)
        return;
    auto *proxy = new QGMTMSortModel(m_view);
    QGMViewModelDrawAttribute &draw = proxy->drawAttribute();
    draw.setRowBackgroundColors(QColor(38, 35, 41), QColor(38, 35, 41));
    draw.setHoverColors(QColor(38, 35, 41), QColor(240, 240, 240));
    draw.setRowTextColors(QColor(240, 240, 240), QColor(240, 240, 240));
    proxy->setDynamicSortFilter(true);
    // Key column -1 makes the filter look at all columns; the dynamic setting sorts and filters
    // again when the source data changes.
    proxy->setFilterKeyColumn(-1);
    proxy->sort(0, Qt::AscendingOrder);
    m_sortModel = proxy;
}

void QGMTMBaseListWidget::createItemDelegate()
{
    if (m_delegate)
        return;
    m_delegate = new QGMTMTemplateDelegate(m_view);
    // setHoverOverlay may have been called before there was a delegate, so the remembered value is
    // applied now.
    m_delegate->setHoverOverlay(m_hoverOverlay);
    QFont font = m_view ? m_view->font() : QFont();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    m_delegate->setFont(font);
    m_delegate->setTextAlignment(Qt::AlignCenter);
    m_delegate->setImageBackground(QColor(24, 18, 29));
    m_delegate->setSelectedBackground(QColor(38, 35, 41));
    m_delegate->setSelectedTextColor(QColor(255, 200, 46));
}

// May be called again with another list: the view, models and delegate are made only once, and the
// unique connections keep a signal from reaching its slot twice. The list is kept by pointer, so
// it must live on as long as it is shown here.
void QGMTMBaseListWidget::setNodeList(const QGMTMDataNodeList *nodes)
{
    m_nodes = nodes;
    createListView();
    createSourceModel();
    createSortModel();
    createItemDelegate();
    if (nodes)
        updateNodeButtons(*nodes);

    // The casts rely on createSourceModel and createSortModel having made exactly these types.
    auto *model = static_cast<QGMTMTemplateModel *>(m_sourceModel.data());
    auto *proxy = static_cast<QGMTMSortModel *>(m_sortModel.data());
    proxy->setSourceModel(model);
    m_delegate->setItemButtonList(m_buttons);
    m_view->setSortModel(proxy);
    m_view->setDetailsModel(model);
    m_view->setModel(proxy);
    m_view->setItemDelegate(m_delegate);
    m_view->setStyleDelegate(m_delegate);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(m_view, &QGMTMBaseListView::emitPerformDragList, this, &QGMTMBaseViewWidget::onPerformDragList,
            Qt::UniqueConnection);
    connect(m_view, &QWidget::customContextMenuRequested, this, &QGMTMBaseListWidget::contextMenuRequested,
            Qt::UniqueConnection);
    connect(m_view, &QGMListView::emitCurrentChanged, this, &QGMTMBaseViewWidget::onCurrentChanged,
            Qt::UniqueConnection);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &QGMTMBaseViewWidget::onDoubleClicked,
            Qt::UniqueConnection);
    connect(m_view, &QAbstractItemView::pressed, this, &QGMTMBaseViewWidget::onCurrentIndex, Qt::UniqueConnection);
    connect(m_view, &QGMTMBaseListView::emitCancelSelected, this, &QGMTMBaseViewWidget::onCancelSelected,
            Qt::UniqueConnection);
    connect(m_view, &QGMTMBaseListView::emitRefreshDataRange, this, &QGMTMBaseViewWidget::refreshDataRange,
            Qt::UniqueConnection);
    // The rows come after models, view and delegate are joined; the style comes last because its
    // layout and its report of visible rows need those rows.
    model->setNodeList(nodes);
    SetListStyle(m_style);
}

// Applies item size, spacing, caption and picture margins of a style, then lays the items out
// again. The style is stored even while there is no view, and setNodeList applies it later; a
// value outside 0 to 2 is stored but changes nothing on screen.
void QGMTMBaseListWidget::SetListStyle(int style)
{
    m_style = style;
    // For styles 0 to 2 the fallback counts only when setStyleSizes gave a table without that key.
    const QGMTMListStyleSize entry = m_sizes.value(style, {QSize(102, 88), style, 20});
    if (style < 0 || style > 2 || !m_view)
        return;
    m_view->setViewMode(QListView::IconMode);
    // A category with no more items than this is laid out in a single pass; the rest of a larger
    // one follows from a timer.
    m_view->setBatchSize(style == 0 ? 9900 : 10000);
    m_view->setSpacing(entry.spacing);
    if (auto *model = qobject_cast<QBaseDetailsModel *>(m_sourceModel.data()))
        model->drawAttribute().setItemSize(entry.itemSize.width(), entry.itemSize.height());
    const int h = entry.itemSize.height();
    // Style 0 is 79 high, so its caption starts at 59 and is 20 high; style 2 is 54 high, so it
    // starts at 36 and is 18 high. The bottom margin of the picture is 2 more than the caption's
    // height in both cases, which leaves a small gap between them.
    const int textTop = style == 2 ? h - 18 : h - 20;
    // The caption band: from its top to the item's bottom.
    m_delegate->setTextMargins(0, textTop, 0, 0);
    m_delegate->setImageMargins(2, 2, 2, style == 2 ? 20 : 22);
    placeItemButtons();
    // The first batch is laid out within this call, so the report that follows can find items at
    // their new places.
    m_view->doItemsLayout();
    m_view->verticalValueChanged();
}

// Sets each button's offset within an item from the model's item size and the delegate's picture
// margins. Both must be up to date, which is why SetListStyle sets them before this call.
void QGMTMBaseListWidget::placeItemButtons()
{
    if (!m_delegate || !m_sourceModel)
        return;
    const QSize size = static_cast<QBaseDetailsModel *>(m_sourceModel.data())->drawAttribute().itemSize();
    const QRect margins = m_delegate->imageMargins();
    const int w = size.width(), h = size.height();
    const int l = margins.left(), t = margins.top(), r = margins.right(), b = margins.bottom();
    const QRect area(l, t, w - r, h - b);
    const std::pair<QGMStyleButton *, const char *> centred[] = {{m_playButton, "/image/library/btn_play.png"},
                                                                 {m_pauseButton, "/image/library/btn_pause.png"}};
    for (const auto &c : centred) {
        if (!c.first)
            continue;
        int bw = quarterWidthOf(appFilePath() + QLatin1String(c.second));
        if (bw == 0)
            bw = c.first->width();
        c.first->setCellOffset(area.left() + (area.width() - bw) / 2, area.top() + (area.height() - c.first->height()) / 2);
    }
    // Top right corner, 5 in from both edges: a button 16 wide in an item 101 wide starts at 101 -
    // 16 - 5 = 80.
    for (QGMStyleButton *button : {m_deleteButton, setColorButton()})
        if (button)
            button->setCellOffset(w - button->width() - 5, 5);
    // These four share one place at the lower right of the picture. The left edge is fixed at 23
    // from the item's right side whatever the button's width, so at 78 in an item 101 wide.
    for (QGMStyleButton *button : {downloadButton(), downloadFailedButton(), cancelDownloadButton(),
                                   addToTimelineButton()})
        if (button)
            button->setCellOffset(w - 23, h - b - 4 - button->height());
}

// Replaces the whole table and applies the current style again, so visible items change size at
// once.
void QGMTMBaseListWidget::setStyleSizes(const QGMTMListStyleSizes &sizes)
{
    m_sizes = sizes;
    SetListStyle(m_style);
}

// Play shows only while the node is not playing, pause only while it is, so a node never has both
// once both methods have run. After a change of the playing flag both are needed, as refreshNode
// does. The result is also written to the node.
void QGMTMBaseListWidget::updatePlayButton(QGMTMDataNode *node)
{
    if (!node)
        return;
    const bool shown = m_playShown && !QGMTMNodeView::awaitsDownload(node) && !node->getBool(NowPlaying);
    if (shown)
        showItemButton(node, m_playButton, m_playHoverOnly);
    else
        hideItemButton(node, m_playButton);
    node->setBool("is_show_playbtn", shown);
}

void QGMTMBaseListWidget::updatePauseButton(QGMTMDataNode *node)
{
    if (!node)
        return;
    const bool shown = m_pauseShown && !QGMTMNodeView::awaitsDownload(node) && node->getBool(NowPlaying);
    if (shown)
        showItemButton(node, m_pauseButton, m_pauseHoverOnly);
    else
        hideItemButton(node, m_pauseButton);
    node->setBool("is_show_pausebtn", shown);
}

// When shown at all, this button appears only under the pointer, unlike play and pause, where the
// caller chooses.
void QGMTMBaseListWidget::updateDeleteButton(QGMTMDataNode *node)
{
    if (!node)
        return;
    if (m_deleteShown)
        showItemButton(node, m_deleteButton, true);
    else
        hideItemButton(node, m_deleteButton);
}

void QGMTMBaseListWidget::refreshNode(QGMTMDataNode *node)
{
    if (!node)
        return;
    updateDownloadButton(node);
    updateDownloadFailedButton(node);
    updateCancelDownloadButton(node);
    updatePlayButton(node);
    updatePauseButton(node);
    updateDeleteButton(node);
    updateAddToTimelineButton(node);
    updateSetColorButton(node);
    // A node that the filter hides has no proxy index: its buttons are updated all the same, only
    // the repaint is left out.
    const QModelIndex found = proxyIndexOfNode(node);
    if (found.isValid() && m_view)
        m_view->update(found);
}

// The same updates as refreshNode for a whole list, but without repaints; null entries are
// skipped.
void QGMTMBaseListWidget::updateNodeButtons(const QGMTMDataNodeList &nodes)
{
    for (QGMTMDataNode *node : nodes) {
        if (!node)
            continue;
        updateDownloadButton(node);
        updateDownloadFailedButton(node);
        updateCancelDownloadButton(node);
        updatePlayButton(node);
        updatePauseButton(node);
        updateDeleteButton(node);
        updateAddToTimelineButton(node);
        updateSetColorButton(node);
    }
}

// The flags are stored before the nodes are refreshed, because updatePlayButton reads them from
// the members.
void QGMTMBaseListWidget::setPlayButtonShown(bool shown, bool hoverOnly)
{
    m_playShown = shown;
    m_playHoverOnly = hoverOnly;
    refreshAllNodes();
}

void QGMTMBaseListWidget::setPauseButtonShown(bool shown, bool hoverOnly)
{
    m_pauseShown = shown;
    m_pauseHoverOnly = hoverOnly;
    refreshAllNodes();
}

void QGMTMBaseListWidget::setDeleteButtonShown(bool shown)
{
    m_deleteShown = shown;
    refreshAllNodes();
}

void QGMTMBaseListWidget::setHoverOverlay(bool on)
{
    m_hoverOverlay = on;
    if (m_delegate)
        m_delegate->setHoverOverlay(on);
}

// Goes straight to the view and is not remembered here, so a call before the view exists has no
// effect. The same holds for the border colour and the cursor shape.
void QGMTMBaseListWidget::setBandFillColor(const QColor &color)
{
    if (m_view)
        m_view->setBandFillColor(color);
}

void QGMTMBaseListWidget::setBandBorderColor(const QColor &color)
{
    if (m_view)
        m_view->setBandBorderColor(color);
}

void QGMTMBaseListWidget::setItemCursorShape(int shape)
{
    if (m_view)
        m_view->setItemCursorShape(shape);
}

// A new filter changes which rows are in sight without moving the scroll bar, so the range is
// reported by hand. An empty text lets all rows through.
void QGMTMBaseListWidget::setSearchPattern(const QString &text)
{
    if (m_sortModel)
        m_sortModel->setFilterFixedString(text);
    if (m_view)
        m_view->verticalValueChanged();
}

// The index must belong to the proxy, because that is the model the view's selection model works
// on; an invalid index changes nothing.
void QGMTMBaseListWidget::makeCurrent(const QModelIndex &index)
{
    if (m_view && m_view->selectionModel() && index.isValid())
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
}

// Listeners get the play request before the current item moves to the clicked one.
void QGMTMBaseListWidget::OnClickPlay(const QModelIndex &index)
{
    emit emitPlayer(index);
    makeCurrent(index);
}

void QGMTMBaseListWidget::OnClickPause(const QModelIndex &index)
{
    emit emitPausePlay(index);
}

// The index is turned into its node before the signal goes out; an index without a node emits
// nothing.
void QGMTMBaseListWidget::OnClickDelete(const QModelIndex &index)
{
    if (QGMTMDataNode *node = nodeOfIndex(index))
        emit emitDeleteSelected(node);
}

void QGMTMBaseListWidget::OnClickSetColor(const QModelIndex &index)
{
    QGMTMBaseViewWidget::OnClickSetColor(index);
    makeCurrent(index);
}

// The view fills this widget from its origin, so the position can be tested against the widget's
// own rectangle.
void QGMTMBaseListWidget::contextMenuRequested(const QPoint &pos)
{
    if (!m_view || m_view->isDragging() || !rect().contains(pos))
        return;
    requestContextMenu(m_view, pos);
}

void QGMTMBaseListWidget::updateDrawLayout()
{
    if (m_view)
        m_view->setGeometry(0, 0, width(), height());
}

// While hidden, the view reports no rows, so changes made in that time are caught up with here.
// The background colour is read again as well, replacing the one set when the view was made.
void QGMTMBaseListWidget::showEvent(QShowEvent *event)
{
    QGMTMBaseViewWidget::showEvent(event);
    if (!m_view)
        return;
    m_view->setStyleSheet(kListStyleSheet.arg(backgroundColor().name()));
    m_view->verticalValueChanged();
}
