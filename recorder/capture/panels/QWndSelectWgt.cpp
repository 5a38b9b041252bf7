/*
 * Lets the user pick a window or game to record from a grid of live thumbnails, and holds the
 * small panels whose buttons ask for such a list. Showing the picker enumerates the windows, pairs
 * each kept window record with a list chunk and feeds the chunks through a sort model to the grid.
 * The thumbnails are painted by a separate transparent window laid over the grid's viewport, so
 * scrolling, moving and resizing must realign that window and its rectangles. The picker owns
 * chunks and records, while models and overlay hold plain pointers that must be withdrawn before a
 * deletion.
 */
#include "recorder/capture/panels/QWndSelectWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/devices/QWindowEnumerator.h"
#include "recorder/capture/devices/QWndInfo.h"
#include "recorder/capture/devices/X11Connection.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/IBaseChunk.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMScrollBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

const QColor Dark(24, 24, 24);
const QSize ItemSize(162, 120);
// What these leave of an item is the thumbnail: 162 - 10 - 10 = 142 wide and 120 - 10 - 28 = 82
// high. ItemSize, the margins and ThumbnailSize have to change together.
const QMargins ThumbnailMargins(10, 10, 10, 28);
const QSize ThumbnailSize(142, 82);
const char *const DefaultThumb = "/image/WindowListWgt/DefaultThumb.png";
// How often a tip is looked for while the mouse is over the grid.
constexpr int ToolTipPollMs = 100;

// rebuildList stored the record's address in the chunk as an integer. The result is valid until
// the next clearList, so it must not be kept across a refresh.
QWndInfo *recordOf(const QModelIndex &index)
{
    IBaseChunk *item = QBaseIconListDelegate::chunkOf(index);
    return item ? reinterpret_cast<QWndInfo *>(item->userData()) : nullptr;
}

// Chunk names are UTF-8 bytes, as rebuildList writes them.
QString titleOf(const IBaseChunk *item) { return QString::fromUtf8(item->name()); }

} // namespace

// ---------------------------------------------------------------------------------------------------------------

QViewGridDrawWindows::QViewGridDrawWindows(QWidget *parent) : QDialog(parent)
{
    // Above the picker, which stays on top itself.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                   | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
    // Needed for the places without a thumbnail, where the grid has to show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(false);
    setFocusPolicy(Qt::NoFocus);
    // Sets the outside mask from the start, before any rectangles are known.
    setItemRects({});
}

QViewGridDrawWindows::~QViewGridDrawWindows() = default;

// The rectangles are in grid viewport coordinates. They fit this window without conversion because
// placeOverlay lays it exactly over the viewport.
void QViewGridDrawWindows::setItemRects(const QList<QRect> &rects)
{
    m_rects = rects;
    QRegion shape;
    for (const QRect &rect : rects)
        shape += rect;
    // An empty mask would show the whole window: keep a shape outside it instead.
    setMask(shape.isEmpty() ? QRegion(-2, -2, 1, 1) : shape);
    clearInputShape();
    update();
}

void QViewGridDrawWindows::clearInputShape()
{
    // The window's shape also becomes its input region: take it away again so clicks reach the grid below.
    xcb_connection_t *c = devicesConnection();
    // winId() would create the native window if there were none. Before that there is no shape to
    // change, and showEvent calls this again later.
    if (!c || !testAttribute(Qt::WA_WState_Created))
        return;
    // A set with zero rectangles makes the input region empty, and clicks pass to the window
    // beneath.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(winId()),
                         0, 0, 0, nullptr);
    // xcb queues requests; without the flush the old input region could stay in force for a while.
    xcb_flush(c);
}

void QViewGridDrawWindows::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // By now the native window exists, so a call skipped during construction is made up for.
    clearInputShape();
}

void QViewGridDrawWindows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode overwrites the pixels with transparency. Blending transparent colour over them
    // would leave the previous thumbnails standing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QWndInfo *record : qAsConst(m_records)) {
        // A record without a registered thumbnail is left transparent, so the icon drawn by
        // QWndPreviewDelegate stays visible there.
        if (record->isThumbnailRegistered()) {
            painter.fillRect(record->thumbnailRect(), Dark);
            record->paintThumbnail(&painter);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------

QGMGridListView::QGMGridListView(QWidget *parent) : QGMListView(parent) {}

QGMGridListView::~QGMGridListView() = default;

void QGMGridListView::setOverlay(QWidget *overlay)
{
    m_overlay = overlay;
    // The filter passes wheel events that land on the overlay on to the grid. A null overlay is
    // allowed, and the other methods check for it.
    if (overlay)
        overlay->installEventFilter(this);
    placeOverlay();
}

void QGMGridListView::placeOverlay()
{
    // The overlay is a window of its own, so it needs the viewport's place in screen coordinates.
    if (m_overlay)
        m_overlay->setGeometry(QRect(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size()));
}

void QGMGridListView::verticalScrollbarValueChanged(int value)
{
    QGMListView::verticalScrollbarValueChanged(value);
    // Sent after the base has scrolled, because the receiver reads the new item rectangles.
    emit emitItemGeometryChange();
}

void QGMGridListView::updateGeometries()
{
    QGMListView::updateGeometries();
    // Layout changes move items without any scrolling, so the thumbnails must be told here as
    // well.
    emit emitItemGeometryChange();
}

void QGMGridListView::showEvent(QShowEvent *event)
{
    QGMListView::showEvent(event);
    placeOverlay();
}

void QGMGridListView::resizeEvent(QResizeEvent *event)
{
    QGMListView::resizeEvent(event);
    placeOverlay();
}

// A click on the grid makes the window manager raise the picker, already active, over the thumbnails: put
// them back on top.
void QGMGridListView::mousePressEvent(QMouseEvent *event)
{
    QGMListView::mousePressEvent(event);
    if (m_overlay)
        m_overlay->raise();
}

void QGMGridListView::mouseReleaseEvent(QMouseEvent *event)
{
    QGMListView::mouseReleaseEvent(event);
    if (m_overlay)
        m_overlay->raise();
}

void QGMGridListView::setToolTipEnabled(bool on)
{
    QGMListView::setToolTipEnabled(on);
    // Polling makes sense only while the mouse is over the grid; otherwise mouseMoveEvent starts
    // it later.
    if (!underMouse())
        m_hover.toolTipTimer->stop();
}

void QGMGridListView::mouseMoveEvent(QMouseEvent *event)
{
    QGMListView::mouseMoveEvent(event);
    // A running timer is left alone, since a restart on each move would push the next tick back
    // for as long as the mouse keeps moving.
    if (m_hover.toolTipEnabled && !m_hover.toolTipTimer->isActive())
        m_hover.toolTipTimer->start(ToolTipPollMs);
}

void QGMGridListView::leaveEvent(QEvent *event)
{
    QGMListView::leaveEvent(event);
    m_hover.toolTipTimer->stop();
}

void QGMGridListView::hideEvent(QHideEvent *event)
{
    QGMListView::hideEvent(event);
    // A hidden view may get no leave event, so the timer is stopped here too.
    m_hover.toolTipTimer->stop();
}

bool QGMGridListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay && event->type() == QEvent::Wheel) {
        // Handled as if the grid had received it, then consumed so that the overlay does not
        // process it as well.
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QGMListView::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------

QWndModel::QWndModel(QObject *parent) : QGmDynamicModel(parent) {}

QVariant QWndModel::data(const QModelIndex &index, int role) const
{
    const IBaseChunk *item = index.isValid() ? recordAt(index.row()) : nullptr;
    if (item) {
        if ((role == Qt::DisplayRole && index.column() == 0) || role == Qt::ToolTipRole)
            return titleOf(item);
        // The icon path wins and the thumbnail path is the fallback when it is empty.
        if (role == Qt::DecorationRole)
            return QString::fromUtf8(item->iconPath().isEmpty() ? item->thumbnailPath() : item->iconPath());
        if (role == Qt::SizeHintRole)
            return m_drawAttribute.itemSize();
    }
    return QGmDynamicModel::data(index, role);
}

int QWndModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QWndSortModel::QWndSortModel(QObject *parent) : QGMBaseSortModel(parent) {}

// The number ranks first and the title decides among equals. In game mode rebuildList gives 0 to
// accepted games and 1 to other windows, so an accepted "Zed" comes before an unlisted "Alpha".
bool QWndSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const IBaseChunk *a = left.isValid() ? QBaseIconListDelegate::chunkOf(left) : nullptr;
    const IBaseChunk *b = right.isValid() ? QBaseIconListDelegate::chunkOf(right) : nullptr;
    if (a && b) {
        if (a->number() != b->number())
            return a->number() < b->number();
        return titleOf(a) < titleOf(b);
    }
    return QGMBaseSortModel::lessThan(left, right);
}

QWndPreviewDelegate::QWndPreviewDelegate(QObject *parent) : QGMListControlStyleDelegate(parent) {}

void QWndPreviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const IBaseChunk *item = chunkOf(index);
    const QWndInfo *record = recordOf(index);
    if (!item || !record)
        return;
    const QRect r = option.rect;
    if (index.row() == hoverRow() || (option.state & QStyle::State_Selected)) {
        painter->save();
        // The dark fill goes under the rounded shape so that its four corners show the list
        // background.
        painter->fillRect(r, Dark);
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(r), 2, 2);
        painter->fillPath(path, selectedColor());
        painter->restore();
        drawText(painter, option, index);
    } else {
        QGMListControlStyleDelegate::paint(painter, option, index);
    }
    // A registered thumbnail is painted by the overlay on top of this item, so an icon here would
    // be covered.
    if (record->isThumbnailRegistered())
        return;
    const QString path = QString::fromUtf8(item->iconPath());
    QImage image;
    // Centres the icon in the thumbnail area: a 64x64 image starts (142 - 64) / 2 + 10 = 49 right
    // of and (82 - 64) / 2 + 10 = 19 below the item's corner. A file that does not load draws
    // nothing.
    if (!path.isEmpty() && image.load(path))
        painter->drawImage(r.x() + (ThumbnailSize.width() - image.width()) / 2 + ThumbnailMargins.left(),
                           r.y() + (ThumbnailSize.height() - image.height()) / 2 + ThumbnailMargins.top(), image);
}

// ---------------------------------------------------------------------------------------------------------------

QWndSelectWgt::QWndSelectWgt(QWidget *parent) : QGMWidget(parent)
{
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(546, 382);
    setWindowTitle(QString::fromLatin1(RecorderTitle));
    // The picker watches itself for activation changes, see eventFilter.
    installEventFilter(this);

    setLabelStyle(m_labRefresh, 0, 0, 12, tr("Refresh"), true);
    m_labRefresh->hide();
    setColorButtonStyle(m_btnOK);
    m_btnOK->setText(tr("OK"));
    setCommonButtonStyle(m_btnCancel);
    m_btnCancel->setText(tr("Cancel"));
    setWidgetFont(m_btnRefresh, 12);
    m_btnRefresh->setStateImageFile(recorderResDir() + QStringLiteral("/image/WindowListWgt/btn_refresh.png"), 0);
    m_btnRefresh->setText(tr("Refresh"));
    m_btnRefresh->setTextRect(28, 0, 28 + 43, 15);
    m_btnRefresh->setTextColors(QColor(255, 255, 255), QColor(122, 254, 237), QColor(29, 198, 176),
                                QColor(102, 102, 102));

    connect(m_btnCancel, &QAbstractButton::clicked, this, &QWidget::hide);
    connect(m_btnOK, &QAbstractButton::clicked, this, &QWndSelectWgt::OnBtnOK);
    connect(m_btnRefresh, &QAbstractButton::clicked, this, &QWndSelectWgt::OnRefresh);
    connect(m_listView, &QGMGridListView::emitItemGeometryChange, this, &QWndSelectWgt::OnViewItemRectChange);
    connect(m_listView, &QAbstractItemView::doubleClicked, this, &QWndSelectWgt::OnDoubleClick);

    m_scrollBar = new QGMScrollBar(this);
    m_scrollBar->setOrientation(Qt::Vertical);
    setDarkScrollBarStyle(m_scrollBar);
    // Made before the view is set up: the calls below can recompute the view's geometry, which
    // leads to OnViewItemRectChange, and that uses the overlay.
    m_overlay = new QViewGridDrawWindows(this);

    m_listView->setStyleSheet(QStringLiteral("QListView{background:%1;}").arg(Dark.name()));
    m_sortModel = new QWndSortModel(m_listView);
    // Sorting is done by explicit sort() calls unless game mode switches this on.
    m_sortModel->setDynamicSortFilter(false);
    m_sortModel->setFilterKeyColumn(-1);
    m_sortModel->setSourceModel(&m_model);
    // The model keeps a pointer to the member list, so later changes to m_items must be framed by
    // setRows, as clearList and rebuildList do.
    m_model.setRows(&m_items);
    m_listView->setModel(m_sortModel);
    m_listView->setSortModel(m_sortModel);
    m_listView->setDetailsModel(&m_model);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sortModel->sort(0, Qt::AscendingOrder);
    m_sortModel->drawAttribute().setRowBackgroundColors(Dark, Dark);
    m_sortModel->drawAttribute().setHoverColors(QColor(40, 40, 40), Qt::white);
    m_sortModel->drawAttribute().setRowTextColors(Qt::white, Qt::white);
    m_model.drawAttribute().setItemSize(ItemSize.width(), ItemSize.height());
    m_listView->setSpacing(10);
    m_listView->setLayoutMode(QListView::Batched);
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setVerticalScrollBar(m_scrollBar);
    m_listView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_delegate = new QWndPreviewDelegate(m_listView);
    m_delegate->setImageMargins(ThumbnailMargins.left(), ThumbnailMargins.top(), ThumbnailMargins.right(),
                                ThumbnailMargins.bottom());
    // The title starts at 92, right below the thumbnail, which ends at 10 + 82.
    m_delegate->setTextMargins(8, 92, 8, 6);
    m_delegate->setSelectedColor(Qt::white);
    m_delegate->setSelectedTextColor(Dark);
    m_delegate->setImageBackground(QColor(40, 40, 40));
    m_listView->setItemDelegate(m_delegate);
    m_listView->setStyleDelegate(m_delegate);
    m_listView->setOverlay(m_overlay);
    m_listView->setToolTipEnabled(true);
}

QWndSelectWgt::~QWndSelectWgt()
{
    // The overlay is a child and is deleted later by the base destructor, so it can still be told
    // to drop its records here.
    clearList();
}

void QWndSelectWgt::setupUi()
{
    setObjectName(QStringLiteral("QWndSelectWgt"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    const auto button = [this](const char *name) {
        auto *b = new QGMBaseButton(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_btnRefresh = button("m_btnRefresh");
    m_btnOK = button("m_btnOK");
    m_btnCancel = button("m_btnCancel");
    m_listView = new QGMGridListView(this);
    m_listView->setObjectName(QStringLiteral("m_listView"));
    m_labRefresh = new QLabel(this);
    m_labRefresh->setObjectName(QStringLiteral("m_labRefresh"));
    m_labRefresh->setText(QStringLiteral("TextLabel"));
}

// Besides the sorting this selects how rebuildList filters and which target OnBtnOK sets. The list
// is not rebuilt here, so the mode takes effect on its contents with the next show or refresh.
void QWndSelectWgt::setDynamicSortFilter(bool gameMode)
{
    m_gameMode = gameMode;
    m_sortModel->setDynamicSortFilter(gameMode);
}

void QWndSelectWgt::clearList()
{
    // The borrowers let go first: after this line and the next, neither overlay nor model can
    // reach an object deleted below.
    m_overlay->setRecords({});
    m_model.setRows(nullptr);
    for (IBaseChunk *item : qAsConst(m_items))
        delete item;
    m_items.clear();
    // Deleting a chunk does not free the record it points to, so the records are freed separately.
    qDeleteAll(m_records);
    m_records.clear();
}

void QWndSelectWgt::rebuildList()
{
    clearList();
    if (!m_enumerator) {
        m_enumerator = new QWindowEnumerator(this);
        m_enumerator->setDefaultImage(recorderResDir() + QLatin1String(DefaultThumb));
        m_enumerator->setDefaultImageSize(ThumbnailSize);
    }
    // The records belong to the picker from here on: each is either deleted in the loop or kept in
    // m_records for clearList.
    const QList<QWndInfo *> windows = m_enumerator->enumerate();
    const GameLists *lists = RecorderSettings::getInstance()->gameLists;
    const QList<GameRule> accepted = lists->accepted;
    const QList<GameRule> abandoned = lists->abandoned;
    const auto matchesAny = [](const QList<GameRule> &rules, const QWndInfo *window) {
        for (const GameRule &rule : rules) {
            if (rule.matches(window->processName(), QString(), window->title()))
                return true;
        }
        return false;
    };
    for (QWndInfo *record : windows) {
        auto *item = new IBaseChunk;
        if (m_gameMode) {
            // Accepted rules are asked first, so a window that matches both lists stays. One that
            // matches neither is kept too, but sorted after the accepted games.
            if (matchesAny(accepted, record)) {
                item->setNumber(0);
            } else if (matchesAny(abandoned, record)) {
                delete item;
                // A dropped record is not in m_records yet, so nothing else would free it.
                delete record;
                continue;
            } else {
                item->setNumber(1);
            }
        }
        // Without a live thumbnail the delegate needs a picture to draw, and the default one takes
        // its place.
        if (!record->registerThumbnail(m_overlay))
            item->setIconPath((recorderResDir() + QLatin1String(DefaultThumb)).toUtf8());
        item->setName(record->title().toUtf8());
        item->setUserData(reinterpret_cast<qintptr>(record));
        m_items.append(item);
        m_records.append(record);
    }
    m_overlay->setRecords(m_records);
    // Gives the model back the rows that clearList took away; the reset after it makes the views
    // read them.
    m_model.setRows(&m_items);
    resetModel(&m_model);
    // Needed because dynamic sorting is off outside game mode.
    m_sortModel->sort(0, Qt::AscendingOrder);
}

void QWndSelectWgt::OnRefresh()
{
    // Reloaded first, because rebuildList filters by these rules. Showing the picker does not
    // reload them.
    RecorderSettings::getInstance()->gameLists->reload();
    rebuildList();
    // The new records have no rectangles yet, and the overlay mask still describes the old items.
    OnViewItemRectChange();
}

void QWndSelectWgt::OnViewItemRectChange()
{
    QAbstractItemModel *model = m_listView->model();
    QList<QRect> rects;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        // Rows are taken from the view's sorted model, so each record gets the rectangle of the
        // place where it is shown.
        const QModelIndex index = model->index(row, 0);
        QWndInfo *record = recordOf(index);
        if (!record)
            continue;
        // An item at (10, 10) sized 162x120 gives a thumbnail at (20, 20) sized 142x82.
        // Scrolled-out items have rectangles outside the viewport, which the overlay window cuts
        // off.
        const QRect thumbnail = m_listView->visualRect(index).marginsRemoved(ThumbnailMargins);
        record->updateThumbnail(thumbnail);
        if (thumbnail.width() != 0 && thumbnail.height() != 0)
            rects.append(thumbnail);
    }
    m_overlay->setItemRects(rects);
}

void QWndSelectWgt::OnBtnOK()
{
    const QModelIndex current = m_listView->currentIndex();
    QWndInfo *record = current.isValid() ? recordOf(current) : nullptr;
    // OK without a selection simply closes the picker and leaves the present target as it was.
    if (!record) {
        hide();
        return;
    }
    // The target is stored before any signal goes out, so slots already find the new one.
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    if (m_gameMode)
        area->setGameTarget(*record);
    else
        area->setWindowTarget(*record);
    // Copied because a slot of the signals below might refresh the list and delete the record;
    // after the first emit the record is not touched again.
    const QString title = record->title();
    const QString process = record->processName();
    emit emitSelectedWindow(title, record->windowRect());
    // Hiding emits emitHide, so in game mode the receivers see the selected window, then the hide,
    // then the game info.
    hide();
    if (m_gameMode)
        emit emitSelectedGameInfo(title + QStringLiteral(", ") + process);
}

void QWndSelectWgt::OnDoubleClick(const QModelIndex &)
{
    OnBtnOK();
}

void QWndSelectWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // The resize in setupUi can ask for a layout before the list exists.
    if (!m_listView)
        return;
    const int w = width(), h = height();
    m_labRefresh->move(w - m_labRefresh->width() - 20, (34 - m_labRefresh->height()) / 2);
    m_btnRefresh->move(w - m_btnRefresh->width() - 20, (34 - m_btnRefresh->height()) / 2);
    // The buttons are centred in the 50-pixel footer, and OK is placed from the left side of
    // Cancel, so Cancel has to be moved first.
    m_btnCancel->move(w - m_btnCancel->width() - 20, h - 50 + (50 - m_btnCancel->height()) / 2);
    m_btnOK->move(m_btnCancel->x() - m_btnOK->width() - 16, m_btnCancel->y());
    // At 546x382 the list is 544x302 from y = 30 and ends at 332, where the footer begins. The one
    // pixel at each side leaves the frame visible.
    m_listView->setGeometry(1, 30, w - 2, h - 80);
}

void QWndSelectWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), Dark);
    painter.fillRect(0, height() - 50, width(), 50, QColor(31, 31, 31));
    painter.setPen(QColor(64, 64, 64));
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void QWndSelectWgt::showEvent(QShowEvent *event)
{
    // Done before the base handler, so the picker comes up with a current list and the OK state
    // can depend on it.
    rebuildList();
    m_btnOK->setEnabled(!m_records.isEmpty());
    QGMWidget::showEvent(event);
    m_overlay->show();
    // The overlay is aligned with the viewport first; the rectangles set next are relative to it.
    m_listView->placeOverlay();
    OnViewItemRectChange();
}

void QWndSelectWgt::hideEvent(QHideEvent *event)
{
    emit emitHide();
    // The overlay is a separate window and is taken down with the picker. The records stay until
    // the next show rebuilds the list.
    m_overlay->hide();
    QGMWidget::hideEvent(event);
}

void QWndSelectWgt::moveEvent(QMoveEvent *event)
{
    QGMWidget::moveEvent(event);
    // The overlay does not follow the picker by itself.
    m_listView->placeOverlay();
}

void QWndSelectWgt::changeEvent(QEvent *event)
{
    QGMWidget::changeEvent(event);
    // Change events can arrive while the constructor is still at work and there is no list yet.
    if (m_listView)
        m_listView->placeOverlay();
}

bool QWndSelectWgt::eventFilter(QObject *watched, QEvent *event)
{
    // Losing the activation closes the picker, much like a popup. The overlay accepts no focus and
    // shows without activating, so raising it does not trigger this.
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        hide();
        return true;
    }
    // The picker is mapped after its overlay and comes up above it: put the overlay back on top.
    if (watched == this && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Expose))
        m_overlay->raise();
    return QGMWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------

QSelectTargetWgt::QSelectTargetWgt(const char *objectName, const QSize &formSize, const char *buttonName,
                                   const QString &text, int textWidth, QWidget *parent)
    : QGMWidget(parent), m_textWidth(textWidth)
{
    setObjectName(QLatin1String(objectName));
    resize(formSize);
    // The button's text is elided to m_textWidth pixels in OnSetText; the initial text is set in
    // full.
    m_button = new QGMBaseButton(this);
    m_button->setObjectName(QLatin1String(buttonName));
    setMenuButtonStyle(m_button, 128, 22);
    m_button->setText(text);
    connect(m_button, &QAbstractButton::clicked, this, &QSelectTargetWgt::OnBtnList);
}

void QSelectTargetWgt::setIcon(const QString &path)
{
    // A path that cannot be loaded leaves a null image, and paintEvent then draws the card without
    // an icon.
    m_icon = QImage(path);
    update();
}

void QSelectTargetWgt::OnSetText(const QString &text)
{
    // The tooltip carries the full text, since the button may show a shortened one.
    m_button->setText(QFontMetrics(m_button->font()).elidedText(text, Qt::ElideRight, m_textWidth));
    m_button->setToolTip(text);
}

void QSelectTargetWgt::OnSetBtnCheckedFalse()
{
    m_button->setChecked(false);
}

void QSelectTargetWgt::OnBtnList()
{
    // rect().bottomLeft() is still inside the button, so the + 1 gives the first row below it, in
    // screen coordinates for a list that opens there.
    emit emitShowList(m_button->mapToGlobal(m_button->rect().bottomLeft() + QPoint(0, 1)));
}

void QSelectTargetWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    if (m_button)
        m_button->move(18, 84);
}

void QSelectTargetWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Dark);
    QPainterPath card;
    // Relative radii are percentages of half the side: on a 236x248 panel 5 means about 5.9 by 6.2
    // pixels.
    card.addRoundedRect(QRectF(rect()), 5, 5, Qt::RelativeSize);
    painter.fillPath(card, QColor(49, 49, 49));
    // Centred across the panel and in the space above the button: with the button at 84, an icon
    // 40 high starts at 22.
    if (!m_icon.isNull())
        painter.drawImage((width() - m_icon.width()) / 2, (m_button->y() - m_icon.height()) / 2, m_icon);
}

QSelectWindowWgt::QSelectWindowWgt(QWidget *parent)
    : QSelectTargetWgt("QSelectWindowWgt", QSize(236, 248), "m_btnWnds", tr("Select window"), 94, parent)
{
    setIcon(recorderResDir() + QStringLiteral("/image/icon_big_window.png"));
    // Passes the base signal on under this panel's own name, with the same position.
    connect(this, &QSelectTargetWgt::emitShowList, this, &QSelectWindowWgt::emitShowWindowList);
}

QSelectGameWgt::QSelectGameWgt(QWidget *parent)
    : QSelectTargetWgt("QSelectGameWgt", QSize(400, 300), "m_btnGames", tr("Select game"), 110, parent)
{
    // Gives the panel its first icon, so it starts in the state without a game.
    setHasGame(false);
    connect(this, &QSelectTargetWgt::emitShowList, this, &QSelectGameWgt::emitShowGameList);
}

void QSelectGameWgt::setHasGame(bool hasGame)
{
    m_hasGame = hasGame;
    // setIcon loads the file and schedules the repaint, so the change shows without further calls.
    setIcon(recorderResDir()
            + (hasGame ? QStringLiteral("/image/icon_big_has_game.png") : QStringLiteral("/image/icon_big_no_game.png")));
}
