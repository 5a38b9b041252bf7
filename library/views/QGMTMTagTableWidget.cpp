/*
 * Shows the children of a group node as a one-column table of icons, with two arrow buttons laid
 * over it in place of scroll bars. Nodes go from setViewData() into the tag model, through the
 * sort proxy to the view, and the delegate paints their icons; a change of the current row comes
 * back as emitSelectedTag(). The view re-emits wheel and mouse moves so that the widget can update
 * the arrows. One shared timer fades both arrows out, and entering an arrow stops it.
 */
#include "library/views/QGMTMTagTableWidget.h"

#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMViewDataRefreshThread.h"
#include "library/views/QOpacityAnimation.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QCheckHeaderView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMHelpers.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

namespace {

QGMTMBaseNode *nodeOfVariant(const QVariant &value)
{
    // A void pointer carries no type, so it must be cast back to the type it was stored as,
    // IBaseChunk, before dynamic_cast can test for the node class. A variant without a pointer
    // gives null.
    auto *chunk = static_cast<IBaseChunk *>(value.value<void *>());
    return dynamic_cast<QGMTMBaseNode *>(chunk);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

QGMTMTagTableView::QGMTMTagTableView(QWidget *parent) : QGMTMBaseTableView(parent) {}

QString QGMTMTagTableView::showToolTipText(const QModelIndex &index)
{
    const QGMTMBaseNode *node = index.isValid() ? nodeOfVariant(index.data(ChunkPointerRole)) : nullptr;
    // This is the string that QGMTMBasePanelTag::retranslate() writes into the child nodes, so it
    // follows the library language after that call.
    return node ? QString::fromUtf8(node->getString(LibraryKeys::CategoryToolTip)) : QString();
}

void QGMTMTagTableView::wheelEvent(QWheelEvent *event)
{
    // Calls the scroll area's handler directly and so bypasses the table classes in between. The
    // signal follows the scroll, so a receiver reads the new scroll bar position.
    QAbstractScrollArea::wheelEvent(event);
    emit emitWheelEvent(event);
}

void QGMTMTagTableView::mouseMoveEvent(QMouseEvent *event)
{
    QGMTMBaseTableView::mouseMoveEvent(event);
    emit emitMouseMoveEvent(event);
}

void QGMTMTagTableView::updateGeometries()
{
    QGMTMBaseTableView::updateGeometries();
    // The base call may set its own step, so the 4 px step is applied after it on each update. It
    // makes sense in pixel mode alone; in item mode it would mean four rows.
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        verticalScrollBar()->setSingleStep(4);
}

// ---------------------------------------------------------------------------------------------------------------

QGMTMTagModel::QGMTMTagModel(QObject *parent) : QBaseDetailsModel(parent) {}

void QGMTMTagModel::setNodeList(const QVector<QTreeNode *> &nodes)
{
    // The list is replaced between the begin and end of a reset, so that views drop their old
    // indexes instead of using them on the new rows.
    beginResetModel();
    m_nodes.clear();
    for (QTreeNode *node : nodes)
        m_nodes.append(node);
    m_rows = &m_nodes;
    endResetModel();
}

QVariant QGMTMTagModel::data(const QModelIndex &index, int role) const
{
    const IBaseChunk *record = index.isValid() ? recordAt(index.row()) : nullptr;
    if (record) {
        // The decoration is handed out as the icon's path, not as a picture; the delegate obtains
        // the picture itself in iconImage().
        if (role == Qt::DecorationRole)
            return QString::fromUtf8(record->iconPath());
        // An empty value tells the view that the row has no check box, whatever the base model
        // would answer.
        if (role == Qt::CheckStateRole)
            return QVariant();
    }
    return QBaseDetailsModel::data(index, role);
}

// ---------------------------------------------------------------------------------------------------------------

QGMTMTagDelegate::QGMTMTagDelegate(QObject *parent) : QGMControlStyleDelegate(parent) {}

// Null is allowed: iconImage() then loads pictures from the node's path.
void QGMTMTagDelegate::setImageCache(QGMTMViewDataRefreshThread *loader) { m_cache = loader; }

QImage QGMTMTagDelegate::iconImage(const QGMTMBaseNode *node) const
{
    if (!node)
        return QImage();
    if (m_cache) {
        // A null image from the cache counts as not loaded yet, and the picture is read from its
        // path for this call. That result is not stored here, so later calls read it again until
        // the cache has it.
        const QImage cached = m_cache->cachedImage(node);
        if (!cached.isNull())
            return cached;
    }
    const QString path = QString::fromUtf8(node->iconPath());
    return path.isEmpty() ? QImage() : QImage(path);
}

void QGMTMTagDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base paints first, so the icon lies on top of the cell's background.
    QGMControlStyleDelegate::paint(painter, option, index);
    const QGMTMBaseNode *node = nodeOfVariant(index.data(ChunkPointerRole));
    if (!node || index.column() != 0)
        return;
    const QImage image = iconImage(node);
    if (image.isNull())
        return;
    const int iw = image.width();
    // The picture holds two frames, one above the other: the normal one on top and the selected
    // one below. A 32 by 64 picture in a 50 by 50 cell gives a 32 px frame and margins of 9 px,
    // and a selected row reads from y 32.
    const int frame = image.height() / 2;
    const QRect cell = option.rect;
    const int dx = (cell.width() - iw) / 2;
    const int dy = (cell.height() - frame) / 2;
    const QRect target = cell.adjusted(dx, dy, -dx, -dy);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect source(0, selected ? frame : 0, iw, frame);
    drawImagePart(painter, target, source, &image);
}

// ---------------------------------------------------------------------------------------------------------------

QGMTMTagTableWidget::QGMTMTagTableWidget(QWidget *parent) : QGMTMBasePanelTag(parent)
{
    m_view = new QGMTMTagTableView(this);
    connect(m_view, &QGMTMTagTableView::emitWheelEvent, this, &QGMTMTagTableWidget::viewWheelEvent);
    connect(m_view, &QGMTMTagTableView::emitMouseMoveEvent, this, &QGMTMTagTableWidget::viewMouseMoveEvent);
    m_view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both scroll bars are hidden, but the vertical one still holds the range and position that
    // the arrow buttons read and change.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_horizontalHeader = new QCheckHeaderView(Qt::Horizontal, m_view);
    m_horizontalHeader->setSectionsClickable(true);
    m_horizontalHeader->setCheckBoxVisible(false);
    m_horizontalHeader->setTristate(false);
    m_horizontalHeader->setStretchLastSection(true);
    m_horizontalHeader->setSortIndicatorShown(true);
    m_horizontalHeader->setSortIndicator(-1, Qt::AscendingOrder);
    m_verticalHeader = new QCheckHeaderView(Qt::Vertical, m_view);
    m_verticalHeader->setSectionsClickable(true);
    m_verticalHeader->setCheckBoxVisible(false);
    m_verticalHeader->setTristate(true);
    m_verticalHeader->setStretchLastSection(false);
    m_verticalHeader->setSortIndicatorShown(false);
    m_verticalHeader->setSortIndicator(0, Qt::AscendingOrder);

    m_model = new QGMTMTagModel(m_view);
    m_model->setHeaderLabels({QString(), QString()});

    m_sortModel = new QGMBaseSortModel(m_view);
    QGMViewModelDrawAttribute &draw = m_sortModel->drawAttribute();
    draw.setRowBackgroundColors(QColor(49, 49, 49), QColor(49, 49, 49));
    draw.setHoverColors(QColor(49, 49, 49), QColor(24, 18, 29));
    draw.setRowTextColors(QColor(24, 18, 29), QColor(24, 18, 29));
    m_sortModel->setDynamicSortFilter(true);
    // Column -1 makes the filter look at all columns.
    m_sortModel->setFilterKeyColumn(-1);

    m_delegate = new QGMTMTagDelegate(m_view);
    m_delegate->setHighlightColor(QColor(49, 49, 49));
    m_delegate->setHighlightedTextColor(QColor(255, 203, 45));
    // The alpha of 0 makes the grid lines invisible.
    m_delegate->setGridColor(QColor(68, 78, 84, 0));
    m_delegate->setCheckEnabled(false);

    m_sortModel->setSourceModel(m_model);
    m_view->setSortModel(m_sortModel);
    m_view->setDetailsModel(m_model);
    m_view->setModel(m_sortModel);
    m_view->setItemDelegate(m_delegate);
    m_view->setStyleDelegate(m_delegate);
    m_view->setHorizontalHeader(m_horizontalHeader);
    m_view->setVerticalHeader(m_verticalHeader);

    m_view->setWordWrap(false);
    // The column settings refer to sections by number. Those exist once the model and the header
    // are attached to the view, so this block must stay below those calls.
    m_horizontalHeader->setSectionResizeMode(0, QHeaderView::Fixed);
    m_view->setColumnWidth(0, 50);
    m_view->setColumnWidth(1, 50);
    m_view->setColumnHidden(1, true);
    m_verticalHeader->setMinimumSectionSize(50);
    m_verticalHeader->setDefaultSectionSize(50);
    m_horizontalHeader->hide();
    m_verticalHeader->hide();

    m_btnUp = new QGMBaseButton(this);
    m_btnDown = new QGMBaseButton(this);
    m_btnUp->setStateImageFile(appFilePath(QStringLiteral("/image/library/btn_up.png")), 0);
    m_btnDown->setStateImageFile(appFilePath(QStringLiteral("/image/library/btn_down.png")), 0);

    m_upFade = new QOpacityAnimation(m_btnUp);
    m_downFade = new QOpacityAnimation(m_btnDown);
    m_upFade->setDuration(200);
    m_downFade->setDuration(200);
    // A transparent arrow would still take the clicks meant for the rows under it: hidden until it applies.
    m_upFade->setOpacity(0);
    m_downFade->setOpacity(0);

    connect(m_btnUp, &QGMBaseButton::clicked, this, &QGMTMTagTableWidget::onUpBtn);
    connect(m_btnDown, &QGMBaseButton::clicked, this, &QGMTMTagTableWidget::onDownBtn);
    for (QGMBaseButton *button : {m_btnUp, m_btnDown}) {
        connect(button, &QGMBaseButton::mouseEnter, this, &QGMTMTagTableWidget::btnMouseEnter);
        connect(button, &QGMBaseButton::mouseLeave, this, &QGMTMTagTableWidget::btnMouseLeave);
    }
}

QGMTMTagTableWidget::~QGMTMTagTableWidget()
{
    // The fades were built on the buttons, so they are deleted while the buttons still exist.
    delete m_upFade;
    delete m_downFade;
    delete m_btnUp;
    delete m_btnDown;
}

QGMTMBaseNode *QGMTMTagTableWidget::nodeOfProxyIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // Indexes of the proxy are mapped and others are taken as source indexes, because a proxy row
    // is not a valid row number for the tag model once sorting or filtering changes the order.
    const QModelIndex source = index.model() == m_sortModel ? m_sortModel->mapToSource(index) : index;
    return source.isValid() ? dynamic_cast<QGMTMBaseNode *>(m_model->recordAt(source.row())) : nullptr;
}

void QGMTMTagTableWidget::setViewData(QGMTMBaseNode *node)
{
    // A null node is ignored and the old rows stay, unlike in the base class, which would store
    // the null.
    if (!node)
        return;
    QGMTMBasePanelTag::setViewData(node);
    m_nodes = node->children();
    m_model->setNodeList(m_nodes);
    m_view->selectRow(0);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The unique connection keeps repeated calls from announcing one change several times. On the
    // first call row 0 is selected before the connection exists, so that selection is not
    // announced through it.
    connect(m_view, &QGMTableView::emitCurrentChanged, this, &QGMTMTagTableWidget::viewPressed,
            Qt::UniqueConnection);
}

void QGMTMTagTableWidget::SetSelectedTag(int row)
{
    if (!m_view)
        return;
    QGMTMBasePanelTag::SetSelectedTag(row);
    m_view->selectRow(row);
    // Emitted explicitly, so that choosing the row that is already current is announced as well;
    // viewPressed() answers to changes alone.
    emit emitSelectedTag(nodeOfProxyIndex(m_view->currentIndex()));
}

void QGMTMTagTableWidget::viewPressed(const QModelIndex &index) { emit emitSelectedTag(nodeOfProxyIndex(index)); }

// With a range of 0 to 150 the up arrow applies from 1 on and the down arrow up to 149. When the
// rows fit, minimum and maximum are equal and neither applies.
bool QGMTMTagTableWidget::upArrowApplies() const
{
    const QScrollBar *bar = m_view->verticalScrollBar();
    return bar->minimum() != bar->maximum() && bar->value() != bar->minimum();
}

bool QGMTMTagTableWidget::downArrowApplies() const
{
    const QScrollBar *bar = m_view->verticalScrollBar();
    return bar->minimum() != bar->maximum() && bar->value() != bar->maximum();
}

void QGMTMTagTableWidget::onUpBtn()
{
    QScrollBar *bar = m_view->verticalScrollBar();
    if (bar->value() > bar->minimum())
        bar->setValue(bar->value() - ScrollStep);
    updateArrowsNow();
}

void QGMTMTagTableWidget::onDownBtn()
{
    QScrollBar *bar = m_view->verticalScrollBar();
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + ScrollStep);
    updateArrowsNow();
}

void QGMTMTagTableWidget::btnMouseEnter(QEvent *) { m_hideTimer.stop(); }

// Starting a running QBasicTimer replaces its old deadline, so the last of the mouse handlers to
// run decides when the arrows fade.
void QGMTMTagTableWidget::btnMouseLeave(QEvent *) { m_hideTimer.start(1000, this); }

void QGMTMTagTableWidget::viewWheelEvent(QWheelEvent *) { updateArrowsNow(); }

void QGMTMTagTableWidget::viewMouseMoveEvent(QMouseEvent *)
{
    updateArrowsNow();
    m_hideTimer.start(1000, this);
}

// Switches at once, for input that follows in quick succession, where updateArrowsAnimated() fades
// instead when the pointer enters.
void QGMTMTagTableWidget::updateArrowsNow()
{
    m_upFade->setOpacity(upArrowApplies() ? 1 : 0);
    m_downFade->setOpacity(downArrowApplies() ? 1 : 0);
}

void QGMTMTagTableWidget::updateArrowsAnimated()
{
    const QScrollBar *bar = m_view->verticalScrollBar();
    if (bar->minimum() == bar->maximum()) {
        m_upFade->fadeOut();
        m_downFade->fadeOut();
        return;
    }
    if (bar->value() == bar->minimum())
        m_upFade->fadeOut();
    else
        m_upFade->fadeIn();
    if (bar->value() == bar->maximum())
        m_downFade->fadeOut();
    else
        m_downFade->fadeIn();
}

void QGMTMTagTableWidget::enterEvent(QEvent *event)
{
    QGMTMBasePanelTag::enterEvent(event);
    updateArrowsAnimated();
}

void QGMTMTagTableWidget::leaveEvent(QEvent *event)
{
    QGMTMBasePanelTag::leaveEvent(event);
    // Half the delay used inside the widget, since the pointer has left the area the arrows serve.
    m_hideTimer.start(500, this);
}

void QGMTMTagTableWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hideTimer.timerId()) {
        // Timers other than the hide timer belong to the base classes and must be passed on.
        QGMTMBasePanelTag::timerEvent(event);
        return;
    }
    // A QBasicTimer repeats until stopped; without this the fade-out would start again at each
    // interval.
    m_hideTimer.stop();
    m_upFade->fadeOut();
    m_downFade->fadeOut();
}

void QGMTMTagTableWidget::resizeEvent(QResizeEvent *event)
{
    QGMTMBasePanelTag::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_view->setGeometry(0, 0, w, h);
    m_btnUp->move((w - m_btnUp->width()) / 2, 0);
    m_btnDown->move((w - m_btnDown->width()) / 2, h - m_btnDown->height());
    // The arrows overlap the view, which fills the whole widget, so they must be on top to be seen
    // and clicked.
    m_btnUp->raise();
    m_btnDown->raise();
    // Read after the view has its new geometry: a taller widget may now show all rows, and the
    // arrows then have nothing to scroll.
    const QScrollBar *bar = m_view->verticalScrollBar();
    if (bar->minimum() == bar->maximum()) {
        m_upFade->fadeOut();
        m_downFade->fadeOut();
    }
}

void QGMTMTagTableWidget::showEvent(QShowEvent *event)
{
    QGMTMBasePanelTag::showEvent(event);
    if (m_view)
        m_view->setStyleSheet(QStringLiteral("QTableView{background:%1;}").arg(backgroundColor().name()));
}
