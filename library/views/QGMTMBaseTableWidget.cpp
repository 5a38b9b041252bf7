/*
 * Shows library nodes as a table and turns what the user does there into calls on the base widget.
 * Data runs from the node list through the source model and the sort proxy to the view, so the
 * view's indexes belong to the proxy. setNodeList builds the view first, because the other parts
 * take it as an argument, and then connects its signals to the base class slots. Scrolling,
 * searching and showing announce the rows in sight so that thumbnails can be requested. The band
 * state filled on a press decides whether a move selects rows or drags them.
 */
#include "library/views/QGMTMBaseTableWidget.h"

#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMSortModel.h"
#include "library/views/QGMTMTemplateDelegate.h"
#include "library/views/QGMTMTemplateModel.h"
#include "widgets/QCheckHeaderView.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

// View

QGMTMBaseTableView::QGMTMBaseTableView(QWidget *parent) : QGMTableView(parent)
{
    setDragEnabled(true);
    setMouseTracking(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<int>(&QGMTMBaseTableView::verticalValueChange));
    installEventFilter(this);
}

bool QGMTMBaseTableView::multiSelection() const
{
    return selectionMode() == MultiSelection || selectionMode() == ExtendedSelection
        || selectionMode() == ContiguousSelection;
}

bool QGMTMBaseTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalScrollBar() && (event->type() == QEvent::MouseMove
                                           || event->type() == QEvent::MouseButtonPress)) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        if (verticalScrollBar()->rect().contains(pos))
            verticalScrollBar()->setCursor(Qt::ArrowCursor);
    }
    return QGMTableView::eventFilter(watched, event);
}

void QGMTMBaseTableView::verticalValueChange(int)
{
    verticalValueChange();
}

// Announces the rows in sight as a range whose end is one past the last row. With the header
// hidden, a height of 260, rows of 26 and row 5 on top, it sends 5 and 260 / 26 + 5 + 1 = 16,
// meaning rows 5 to 15. The extra row covers the one that pixel scrolling leaves partly visible.
// The end may pass the model's last row, which refreshDataRange tolerates.
void QGMTMBaseTableView::verticalValueChange()
{
    // A view that is not shown has no rows in sight.
    if (!isVisible())
        return;
    const QModelIndex first = indexAt(QPoint(0, 0));
    if (!first.isValid())
        return;
    // A hidden header takes no room, whatever size it was last given.
    const int headerHeight = horizontalHeader() && !horizontalHeader()->isHidden() ? horizontalHeader()->height() : 0;
    // At least 1, because it is used as a divisor.
    const int rowHeight = qMax(1, verticalHeader() ? verticalHeader()->defaultSectionSize() : 1);
    emit emitRefreshDataRange(first.row(), (height() - headerHeight) / rowHeight + first.row() + 1);
}

void QGMTMBaseTableView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags)
{
    if (!rect.isValid()) {
        if (selectionModel())
            selectionModel()->clearSelection();
        return;
    }
    QGMTableView::setSelection(rect, flags);
}

void QGMTMBaseTableView::updateGeometries()
{
    QGMTableView::updateGeometries();
    // Qt's table works out its own step for pixel scrolling whenever it lays itself out, so the
    // step of 4 must be set again after the base call.
    if (verticalScrollMode() == ScrollPerPixel)
        verticalScrollBar()->setSingleStep(4);
}

void QGMTMBaseTableView::selectCellsBetween(const QPoint &a, const QPoint &b,
                                            QItemSelectionModel::SelectionFlags flags)
{
    selectCellsInRect(QRect(a, b).normalized(), flags);
}

// Replaces the selection with the cells the band touches. It tests every cell of the model, not
// only the visible ones, so rows that have scrolled out of sight stay selected while the band
// still covers them. The cost is rows times columns for each mouse move.
void QGMTMBaseTableView::selectCellsInRect(const QRect &rect, QItemSelectionModel::SelectionFlags flags)
{
    if (!multiSelection() || !selectionModel() || !model())
        return;
    if (selectionModel()->hasSelection())
        selectionModel()->clearSelection();
    QItemSelection selection;
    for (int row = 0; row < model()->rowCount(); ++row) {
        for (int column = 0; column < model()->columnCount(); ++column) {
            const QModelIndex index = model()->index(row, column);
            if (visualRect(index).intersects(rect))
                selection.select(index, index);
        }
    }
    // The band passes Rows in the flags, which widens each touched cell to its whole row;
    // onPerformDragList takes only whole rows.
    selectionModel()->select(selection, flags);
}

// Gives the fixed corner of the band in current viewport coordinates. After a press at (100, 60)
// in a cell whose corner was (42, 52), the offset is (58, 8). Once the content has moved up 30
// pixels the cell starts at (42, 22) and the anchor is (100, 30), still on the same spot of the
// cell. A press on empty space has no cell to follow and keeps its raw point.
QPoint QGMTMBaseTableView::bandAnchor() const
{
    if (m_band.pressedIndex.isValid())
        return visualRect(m_band.pressedIndex).topLeft() + m_band.pressOffset;
    return m_band.pressPoint;
}

// Chooses between drag and band before the base class sees the press, because the base handler can
// change the selection tested here. With dragging enabled, a left press on a selected item arms a
// drag; in NoSelection and SingleSelection any left press does. Otherwise a band can start if
// several rows may be selected.
void QGMTMBaseTableView::mousePressEvent(QMouseEvent *event)
{
    m_band.buttonHeld = true;
    m_band.dragArmed = false;
    m_band.pressPoint = event->pos();
    m_band.pressedIndex = indexAt(event->pos());
    const bool selected = (selectionModel() && selectionModel()->isSelected(m_band.pressedIndex))
        || selectionMode() == NoSelection || selectionMode() == SingleSelection;
    if (dragEnabled() && selected && event->button() == Qt::LeftButton)
        m_band.dragArmed = true;
    if (!m_band.dragArmed && multiSelection()) {
        m_band.pressOffset = event->pos() - visualRect(m_band.pressedIndex).topLeft();
        QToolTip::hideText();
        setMouseTracking(false);
    }
    QGMTableView::mousePressEvent(event);
}

void QGMTMBaseTableView::mouseMoveEvent(QMouseEvent *event)
{
    QGMTableView::mouseMoveEvent(event);
    viewport()->setCursor(Qt::CursorShape(m_band.cursorShape));
    // A held button without an armed drag means a band. In a single-row mode active can still
    // become true here, but selectCellsInRect and paintEvent both check multiSelection and do
    // nothing.
    if (m_band.buttonHeld && !m_band.dragArmed) {
        m_band.active = true;
        m_band.currentPoint = event->pos();
        selectCellsBetween(bandAnchor(), m_band.currentPoint,
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        viewport()->update();
    }
}

void QGMTMBaseTableView::mouseReleaseEvent(QMouseEvent *event)
{
    m_band.buttonHeld = false;
    setMouseTracking(true);
    QGMTableView::mouseReleaseEvent(event);
    m_band.dragArmed = false;
    m_band.active = false;
    viewport()->update();
}

// A drop can end the gesture without a mouse release reaching the view, so the band state is
// cleared here too. Otherwise the next move would go on selecting.
void QGMTMBaseTableView::dropEvent(QDropEvent *event)
{
    QGMTableView::dropEvent(event);
    m_band.buttonHeld = false;
    m_band.active = false;
    viewport()->update();
}

// Replaces Qt's own drag. The signal leads to onPerformDragList, which returns only when the drag
// is over, so mouse tracking stays off for its whole length. Nothing is emitted unless a press
// armed the drag, which keeps a band from turning into one.
void QGMTMBaseTableView::startDrag(Qt::DropActions)
{
    QToolTip::hideText();
    setMouseTracking(false);
    if (dragEnabled() && m_band.dragArmed)
        emit emitPerformDragList(selectionModel());
    setMouseTracking(true);
    setDragStarted();
}

void QGMTMBaseTableView::paintEvent(QPaintEvent *event)
{
    QGMTableView::paintEvent(event);
    if (!m_band.enabled || !m_band.active || !multiSelection())
        return;
    QPainter painter(viewport());
    m_band.paint(&painter, bandAnchor(), viewport()->rect());
}

// Widget

namespace {

const QString kTableStyleSheet = QStringLiteral("QTableView{background:%1;}");

void setButtonImage(QGMStyleButton *button, const char *image)
{
    const QString path = appFilePath() + QLatin1String(image);
    button->setStateImageFiles(path, path, false);
}

} // namespace

QGMTMBaseTableWidget::QGMTMBaseTableWidget(QWidget *parent) : QGMTMBaseViewWidget(parent)
{
    m_thumbnailButtons = new QItemButtonList(0);
    m_thumbnailButtons->addWidget(setColorButton());
    m_rowButtons = new QItemButtonList(3);
    setButtonImage(downloadButton(), "/image/library/btn_download_table.png");
    setButtonImage(downloadFailedButton(), "/image/library/btn_download_error_table.png");
    setButtonImage(cancelDownloadButton(), "/image/library/btn_delete_download_table.png");
    setButtonImage(addToTimelineButton(), "/image/library/btn_addToProject_table.png");
    for (QGMStyleButton *button : {downloadButton(), downloadFailedButton(), cancelDownloadButton(),
                                   addToTimelineButton()})
        m_rowButtons->addWidget(button);
    for (QItemButtonList *list : {m_thumbnailButtons, m_rowButtons}) {
        list->setAlignment(Qt::AlignCenter);
        list->setHoverRowOnly(false);
        list->setSpacing(20);
        list->updateWidth();
    }
}

// A virtual call in a destructor stops at this class, so a subclass's override is not run from
// here. The base destructor calls its own version again and finds the pointers already null.
QGMTMBaseTableWidget::~QGMTMBaseTableWidget()
{
    releaseViewObjects();
}

void QGMTMBaseTableWidget::releaseViewObjects()
{
    // The view first: it owns the headers and the installed scroll bars and is the parent of the models.
    delete m_view;
    m_view = nullptr;
    m_horizontalHeader = nullptr;
    m_verticalHeader = nullptr;
    m_delegate = nullptr;
    // Runs after the view is gone. The base class holds the bars and models through guarded
    // pointers, which turn null when the view takes those objects with it, so nothing is deleted
    // twice.
    QGMTMBaseViewWidget::releaseViewObjects();
    delete m_thumbnailButtons;
    m_thumbnailButtons = nullptr;
    delete m_rowButtons;
    m_rowButtons = nullptr;
}

void QGMTMBaseTableWidget::createTableView()
{
    if (m_view)
        return;
    m_view = new QGMTMBaseTableView(this);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (verticalBar()) {
        // Installing a bar makes Qt delete the view's previous one, and the connection made in the
        // view's constructor goes with it. The new bar therefore needs its own connection.
        m_view->setVerticalScrollBar(verticalBar());
        connect(verticalBar(), &QScrollBar::valueChanged, m_view,
                qOverload<int>(&QGMTMBaseTableView::verticalValueChange));
    }
    if (horizontalBar())
        m_view->setHorizontalScrollBar(horizontalBar());
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setGeometry(rect());
    m_view->show();
}

void QGMTMBaseTableWidget::createHorizontalHeader()
{
    if (m_horizontalHeader || !m_view)
        return;
    m_horizontalHeader = new QCheckHeaderView(Qt::Horizontal, m_view);
    m_horizontalHeader->setSectionsClickable(true);
    m_horizontalHeader->setCheckBoxVisible(false);
    m_horizontalHeader->setTristate(false);
    m_horizontalHeader->setStretchLastSection(true);
    m_horizontalHeader->setSortIndicatorShown(false);
    m_horizontalHeader->setSortIndicator(1, Qt::AscendingOrder);
    m_horizontalHeader->setSectionClickable(0, false);
}

void QGMTMBaseTableWidget::createVerticalHeader()
{
    if (m_verticalHeader || !m_view)
        return;
    m_verticalHeader = new QCheckHeaderView(Qt::Vertical, m_view);
    m_verticalHeader->setSectionsClickable(true);
    m_verticalHeader->setCheckBoxVisible(false);
    m_verticalHeader->setTristate(true);
    m_verticalHeader->setStretchLastSection(false);
    m_verticalHeader->setSortIndicatorShown(false);
    m_verticalHeader->setSortIndicator(0, Qt::AscendingOrder);
}

void QGMTMBaseTableWidget::createSourceModel()
{
    if (m_sourceModel)
        return;
    QGMTMTableModel *model = newSourceModel();
    QFont font = model->drawAttribute().font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    model->drawAttribute().setFont(font);
    model->setHeaderLabels({QString(), QString(), QString(), QString()});
    m_sourceModel = model;
    // Reads m_sourceModel, so it must follow the assignment.
    connectImageLookup();
}

// This method and the two below pass m_view to the new object, so createTableView has to run
// before them.
QGMTMTableModel *QGMTMBaseTableWidget::newSourceModel() { return new QGMTMTableModel(m_view); }

QGMTMSortModel *QGMTMBaseTableWidget::newSortModel() { return new QGMTMSortModel(m_view); }

QGMTMTableDelegate *QGMTMBaseTableWidget::newItemDelegate() { return new QGMTMTableDelegate(m_view); }

void QGMTMBaseTableWidget::createSortModel()
{
    if (m_sortModel)
        return;
    QGMTMSortModel *proxy = newSortModel();
    QGMViewModelDrawAttribute &draw = proxy->drawAttribute();
    draw.setRowBackgroundColors(QColor(44, 41, 48), QColor(38, 35, 41));
    draw.setHoverColors(QColor(69, 64, 74), QColor(240, 240, 240));
    draw.setRowTextColors(QColor(240, 240, 240), QColor(240, 240, 240));
    proxy->setDynamicSortFilter(true);
    // With -1 Qt tests all columns, so a search text keeps a row when any of its cells matches.
    proxy->setFilterKeyColumn(-1);
    m_sortModel = proxy;
}

void QGMTMBaseTableWidget::createItemDelegate()
{
    if (m_delegate)
        return;
    m_delegate = newItemDelegate();
    m_delegate->setCheckEnabled(false);
    m_delegate->setHighlightColor(QColor(105, 99, 111));
    m_delegate->setHighlightedTextColor(QColor(240, 240, 240));
}

// Can be called again with another list: the creation steps skip what already exists and the
// wiring is repeated. The list is kept by pointer and not copied, so it must stay alive while the
// table uses it. With null the table is still built and only the button states are skipped.
void QGMTMBaseTableWidget::setNodeList(const QGMTMDataNodeList *nodes)
{
    m_nodes = nodes;
    if (nodes)
        updateNodeButtons(*nodes);
    createTableView();
    createHorizontalHeader();
    createVerticalHeader();
    createSourceModel();
    createSortModel();
    createItemDelegate();

    // These casts are unchecked, so an override of createSourceModel or createSortModel must leave
    // objects of these types in the members.
    auto *model = static_cast<QGMTMTableModel *>(m_sourceModel.data());
    auto *proxy = static_cast<QGMTMSortModel *>(m_sortModel.data());
    proxy->setSourceModel(model);
    m_delegate->setItemButtonList(m_thumbnailButtons);
    m_delegate->setItemButtonList(m_rowButtons);
    m_view->setSortModel(proxy);
    m_view->setDetailsModel(model);
    m_view->setModel(proxy);
    m_view->setItemDelegate(m_delegate);
    m_view->setStyleDelegate(m_delegate);
    m_view->setHorizontalHeader(m_horizontalHeader);
    m_view->setVerticalHeader(m_verticalHeader);
    m_view->setWordWrap(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    model->setNodeList(nodes);
    if (!m_headerLabels.isEmpty())
        setHeaderLabels(m_headerLabels);

    // The view survives repeated calls of this method, and without Qt::UniqueConnection each call
    // would make the slots run once more per signal.
    connect(m_view, &QGMTableView::emitCurrentChanged, this, &QGMTMBaseViewWidget::onCurrentChanged,
            Qt::UniqueConnection);
    connect(m_view, &QAbstractItemView::pressed, this, &QGMTMBaseViewWidget::onCurrentIndex, Qt::UniqueConnection);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &QGMTMBaseViewWidget::onDoubleClicked,
            Qt::UniqueConnection);
    connect(m_view, &QGMTMBaseTableView::emitCancelSelected, this, &QGMTMBaseViewWidget::onCancelSelected,
            Qt::UniqueConnection);
    connect(m_view, &QGMTMBaseTableView::emitPerformDragList, this, &QGMTMBaseViewWidget::onPerformDragList,
            Qt::UniqueConnection);
    connect(m_view, &QWidget::customContextMenuRequested, this, &QGMTMBaseTableWidget::contextMenuRequested,
            Qt::UniqueConnection);
    connect(m_view, &QGMTMBaseTableView::emitRefreshDataRange, this, &QGMTMBaseViewWidget::refreshDataRange,
            Qt::UniqueConnection);

    // Section settings need a header that is attached and has a model behind it, so they come
    // after setModel and setHorizontalHeader.
    m_view->setColumnWidth(0, 42);
    m_horizontalHeader->setSectionResizeMode(0, QHeaderView::Fixed);
    m_horizontalHeader->hide();
    // Though hidden, this header still sets the row height, and verticalValueChange divides by its
    // default size of 26.
    m_verticalHeader->setMinimumSectionSize(26);
    m_verticalHeader->setDefaultSectionSize(26);
    m_verticalHeader->hide();
}

void QGMTMBaseTableWidget::updateNodeButtons(const QGMTMDataNodeList &nodes)
{
    for (QGMTMDataNode *node : nodes) {
        if (!node)
            continue;
        updateDownloadButton(node);
        updateDownloadFailedButton(node);
        updateCancelDownloadButton(node);
        updateAddToTimelineButton(node);
        updateSetColorButton(node);
    }
}

void QGMTMBaseTableWidget::setHeaderLabels(const QStringList &labels)
{
    m_headerLabels = labels;
    if (auto *model = qobject_cast<QGMTMTableModel *>(m_sourceModel.data())) {
        model->setHeaderLabels(labels);
        model->reloadNodes();
    }
}

// Without a view the width is dropped, as are the band colours and the cursor shape below, so call
// these setters after setNodeList. A later setNodeList puts column 0 back to 42.
void QGMTMBaseTableWidget::setColumnWidth(int column, int width)
{
    if (m_view)
        m_view->setColumnWidth(column, width);
}

// Filtering can bring other rows into sight without moving the scroll bar, so the range is
// announced by hand.
void QGMTMBaseTableWidget::setSearchPattern(const QString &text)
{
    if (m_sortModel)
        m_sortModel->setFilterFixedString(text);
    if (m_view)
        m_view->verticalValueChange();
}

void QGMTMBaseTableWidget::setBandFillColor(const QColor &color)
{
    if (m_view)
        m_view->setBandFillColor(color);
}

void QGMTMBaseTableWidget::setBandBorderColor(const QColor &color)
{
    if (m_view)
        m_view->setBandBorderColor(color);
}

void QGMTMBaseTableWidget::setItemCursorShape(int shape)
{
    if (m_view)
        m_view->setItemCursorShape(shape);
}

// The signal goes out first; then the clicked row is selected and made current. No Clear flag is
// passed, so rows selected earlier stay selected. Rows in the second call widens the selection
// from one cell to the row.
void QGMTMBaseTableWidget::OnClickSetColor(const QModelIndex &index)
{
    QGMTMBaseViewWidget::OnClickSetColor(index);
    if (!m_view || !m_view->selectionModel() || !index.isValid())
        return;
    m_view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
}

void QGMTMBaseTableWidget::contextMenuRequested(const QPoint &pos)
{
    if (!m_view || !rect().contains(pos))
        return;
    requestContextMenu(m_view, pos);
}

void QGMTMBaseTableWidget::updateDrawLayout()
{
    if (m_view)
        m_view->setGeometry(0, 0, width(), height());
}

void QGMTMBaseTableWidget::showEvent(QShowEvent *event)
{
    QGMTMBaseViewWidget::showEvent(event);
    if (!m_view)
        return;
    m_view->setStyleSheet(kTableStyleSheet.arg(backgroundColor().name()));
    // Announcements made while the view was hidden were dropped, so the rows in sight are
    // announced now.
    m_view->verticalValueChange();
}
