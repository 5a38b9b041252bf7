/*
 * Shows the recent projects as table rows with a picture, a text block and a Delete column, and
 * emits emitOpenFile() with the path of a double-clicked one. loadRecentProjects() turns the
 * stored entries into nodes owned by m_rows; m_model presents them, m_proxy filters them, and the
 * delegate fetches the node back through ChunkPointerRole to paint it. The view's indexes belong
 * to the proxy, so slots go through nodeOf() to reach a node. Code that changes m_rows ends with
 * resetModel(), so that the view does not go on with old rows.
 */
#include "editor/QProFileParserWgt.h"

#include "editor/common/EditorSkins.h"
#include "project/RecentProjectList.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QGMTableView.h"
#include "widgets/QItemButtonList.h"

#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPainter>

namespace {

const QColor kBackground(24, 24, 24);
const QColor kRowText(136, 136, 136);
const QColor kHoverBackground(36, 36, 36);
const QColor kSelectedBackground(64, 64, 64);
const QColor kNameText(240, 240, 240);

// Asks through a data role and not by row number, so it needs no mapping between proxy and source
// rows. The node still belongs to the widget's row list.
IBaseChunk *nodeOfIndex(const QModelIndex &index)
{
    return index.isValid() ? static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>()) : nullptr;
}

QString rowText(const IBaseChunk *node, const char *key) { return QString::fromUtf8(node->getString(key)); }

QString recentToolTipText(const QModelIndex &index)
{
    const IBaseChunk *node = nodeOfIndex(index);
    if (!node)
        return QString();
    // The two-argument arg() fills both places in one pass, so a project name that itself contains
    // %2 is shown as it is.
    return QStringLiteral("%1\n%2").arg(QString::fromUtf8(node->name()), rowText(node, RecentRowKey::path));
}

} // namespace

// ---- model --------------------------------------------------------------------------------------------------

QVariant QProFileModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && recordAt(index.row())) {
        // Column 1 answers with the name in lower case to match the lower-cased search text of
        // searchStringChange(). The user still sees the original spelling, because paintDetails()
        // takes the name from the node.
        if (role == Qt::DisplayRole && index.column() == 1)
            return QString::fromUtf8(recordAt(index.row())->name()).toLower();
        // An empty value means the item has no check state, so no check box is drawn for it.
        if (role == Qt::CheckStateRole)
            return QVariant();
    }
    return QBaseDetailsModel::data(index, role);
}

// ---- delegate -----------------------------------------------------------------------------------------------

void QProFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Column 0 is the picture and column 2 is left to the base delegate, which was given the
    // Delete button; the text block is drawn by the default case.
    switch (index.column()) {
    case 0:
        paintPicture(painter, option, index);
        break;
    case 2:
        QGMControlStyleDelegate::paint(painter, option, index);
        break;
    default:
        paintDetails(painter, option, index);
    }
}

// Returns the centred part of the picture that has the target's proportions, so the target is
// filled without distortion and the surplus is cut off. A target without area gets the whole
// picture, which also avoids a division by zero.
QRect QProFileDelegate::pictureSource(const QSize &picture, const QSize &target)
{
    // 64-bit values keep the cross products below from overflowing with large pictures.
    const qint64 tw = target.width(), th = target.height(), pw = picture.width(), ph = picture.height();
    if (tw <= 0 || th <= 0)
        return QRect(QPoint(0, 0), picture);
    // Compares the proportions without dividing. For a 108 x 60 target, a 400 x 100 picture gives
    // 24000 >= 10800, so its sides are cut: width 10800 / 60 = 180, starting at x = 110.
    if (th * pw >= ph * tw) {
        const int width = int(ph * tw / th);
        return QRect(int((pw - width) / 2), 0, width, int(ph));
    }
    // The picture is relatively taller, so top and bottom are cut. 1920 x 1080 on 108 x 60 gives
    // height 115200 / 108 = 1066, starting at y = 7.
    const int height = int(th * pw / tw);
    return QRect(0, int((ph - height) / 2), int(pw), height);
}

void QProFileDelegate::paintPicture(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QGMControlStyleDelegate::paint(painter, option, index);
    const IBaseChunk *node = nodeOfIndex(index);
    if (!node)
        return;
    // A cell of 128 x 80 leaves 108 x 60 for the picture. The black fill comes before the checks
    // below, so a project with no picture, or an unreadable one, shows a black box.
    const QRect target = option.rect.adjusted(10, 10, -10, -10);
    painter->fillRect(target, Qt::black);
    const QString path = QString::fromUtf8(node->thumbnailPath());
    if (path.isEmpty())
        return;
    const QImage picture(path);
    if (picture.isNull())
        return;
    drawImagePart(painter, target, pictureSource(picture.size(), target.size()), &picture);
}

void QProFileDelegate::paintDetails(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QGMControlStyleDelegate::paint(painter, option, index);
    const IBaseChunk *node = nodeOfIndex(index);
    if (!node)
        return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    // Leaves out the lowest pixel line, so what the base delegate painted there remains as a gap
    // between rows.
    const QRect row = option.rect.adjusted(0, 0, 0, -1);
    if (selected)
        painter->fillRect(row, highlightColor());
    else
        painter->fillRect(row, index.data(Qt::BackgroundRole).value<QBrush>());
    // Other columns need just the background; restore() has to be called on this way out too, to
    // match the save() above.
    if (index.column() != 1) {
        painter->restore();
        return;
    }
    const QString name = QString::fromUtf8(node->name());
    const QString lastTime = rowText(node, RecentRowKey::lastTime);
    const QString size = rowText(node, RecentRowKey::size);
    const QString path = rowText(node, RecentRowKey::path);
    const QRect text = option.rect.adjusted(5, 15, -5, -15);
    const int w = text.width();

    // A marked row keeps its own foreground colour even while it is selected.
    const bool marked = index.data(ChunkMarkedRole).toBool();
    painter->setPen(selected && !marked ? highlightedTextColor()
                                        : index.data(Qt::ForegroundRole).value<QBrush>().color());
    QFont font = index.data(Qt::FontRole).value<QFont>();
    painter->setFont(font);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetrics metrics(font);
    // Draws one value on the bottom line, shortened with an ellipsis to its width. The width test
    // matters because a narrow column can make the path's width zero or negative.
    auto drawBottom = [&](int x, int width, const QString &value) {
        if (value.isEmpty() || width <= 0)
            return;
        const QRect r(x, text.top(), width, text.height());
        painter->drawText(r, Qt::AlignLeft | Qt::AlignBottom, metrics.elidedText(value, Qt::ElideRight, width));
    };
    // The time takes 140 pixels and the size 80, so the path starts at 220; changing one width
    // means moving what follows it.
    drawBottom(text.left(), 140, lastTime);
    drawBottom(text.left() + 140, 80, size);
    drawBottom(text.left() + 220, w - 55, path);

    // A 12 pixel font gives a 14 pixel name. pixelSize() is -1 for a font set in points, and
    // qMax() then makes the result 3, which is still a valid size.
    font.setPixelSize(qMax(1, font.pixelSize()) + 2);
    painter->setFont(font);
    painter->setPen(kNameText);
    const QRect nameRect(option.rect.left() + 5, text.top(), w, text.height());
    // The larger font needs its own metrics; those made above would measure the name too narrow
    // and shorten it too late.
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(font).elidedText(name, Qt::ElideRight, w));
    painter->restore();
}

// ---- table widget -------------------------------------------------------------------------------------------

QProFileParserWgt::QProFileParserWgt(QWidget *parent) : QGMWidget(parent)
{
    // The order matters: the model is given the address of m_rows, and loadRecentProjects() uses
    // the button that initTable() creates as a key in each row.
    m_model.setHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    m_model.setRows(&m_rows);
    initMenu();
    initTable();
    loadRecentProjects();
}

QProFileParserWgt::~QProFileParserWgt()
{
    // The view lets go of the model and the model of the row list before the nodes are deleted, so
    // neither can reach a freed node during teardown.
    m_table->setModel(nullptr);
    m_model.setRows(nullptr);
    clearRows();
    // The table is the delegate's parent and would delete it later; deleting it here makes it go
    // before the button list it was given.
    delete m_delegate;
    m_delegate = nullptr;
    // Neither of these was given a parent, so they have to be deleted by hand.
    delete m_deleteButtons;
    delete m_deleteButton;
}

void QProFileParserWgt::initMenu()
{
    m_menu = new QGMMenu(this);
    initMenuStyle(m_menu);
    m_actOpenDirs = m_menu->addAction(tr("Open the file location"));
    m_actDelete = m_menu->addAction(tr("Delete"));
    connect(m_actOpenDirs, &QAction::triggered, this, &QProFileParserWgt::ActOPenDirs);
    connect(m_actDelete, &QAction::triggered, this, &QProFileParserWgt::ActDelete);
}

void QProFileParserWgt::initTable()
{
    m_table = new QGMTableView(this);
    m_table->setObjectName(QStringLiteral("recentTable"));
    // The name() of the colour is its #rrggbb form, which keeps the style sheet in step with the
    // background that the proxy's rows use.
    m_table->setStyleSheet(QStringLiteral("QTableView{background:%1;}").arg(kBackground.name()));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setShowGrid(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *vertical = new QGMScrollBar(Qt::Vertical, m_table);
    initScrollBarStyle(vertical);
    m_table->setVerticalScrollBar(vertical);
    auto *horizontal = new QGMScrollBar(Qt::Horizontal, m_table);
    initScrollBarStyle(horizontal);
    m_table->setHorizontalScrollBar(horizontal);
    QFont font = m_table->font();
    font.setPixelSize(12);
    m_table->setFont(font);
    m_model.drawAttribute().setFont(font);

    m_proxy = new QGMBaseSortModel(m_table);
    m_proxy->setSourceModel(&m_model);
    // Rows are filtered again when the source data changes, and key column -1 makes the filter
    // look at all columns.
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setFilterKeyColumn(-1);
    QGMViewModelDrawAttribute &draw = m_proxy->drawAttribute();
    draw.setRowBackgroundColors(kBackground, kBackground);
    draw.setRowTextColors(kRowText, kRowText);
    draw.setHoverColors(kHoverBackground, kRowText);
    draw.setFont(font);

    m_delegate = new QProFileDelegate(m_table);
    m_delegate->setHighlightColor(kSelectedBackground);
    m_delegate->setHighlightedTextColor(kRowText);
    m_delegate->setGridColor(kBackground);

    // One button serves all rows. It reports the index it was clicked for through emitClickIndex,
    // and each node carries its own QItemControlState for it.
    m_deleteButton = new QGMStyleButton(nullptr);
    m_deleteButton->setText(tr("Delete"));
    const QString image = appFilePath(QStringLiteral("/image/loader/view_delete.png"));
    m_deleteButton->setStateImageFiles(image, image, false);
    m_deleteButtons = new QItemButtonList(2);
    m_deleteButtons->setHoverRowOnly(false);
    m_deleteButtons->addWidget(m_deleteButton);
    m_delegate->setItemButtonList(m_deleteButtons);
    connect(m_deleteButton, &QGMStyleButton::emitClickIndex, this, &QProFileParserWgt::OnClickDelete);

    m_table->setModel(m_proxy);
    m_table->setSortModel(m_proxy);
    m_table->setDetailsModel(&m_model);
    m_table->setItemDelegate(m_delegate);
    m_table->setStyleDelegate(m_delegate);
    m_table->setToolTipTextFunction(&recentToolTipText);
    m_table->setToolTipEnabled(true);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(80);
    // The Delete column takes what the two others leave, without pushing the table into scrolling.
    m_table->horizontalHeader()->setMinimumSectionSize(24);
    m_table->horizontalHeader()->setDefaultSectionSize(24);
    // With these two widths the last column starts at 128 + 340 = 468 and takes the rest of the
    // view.
    m_table->setColumnWidth(0, 128);
    m_table->setColumnWidth(1, 340);
    m_table->horizontalHeader()->setStretchLastSection(true);

    connect(m_table, &QAbstractItemView::doubleClicked, this, &QProFileParserWgt::OnDClick);
    connect(m_table, &QWidget::customContextMenuRequested, this, &QProFileParserWgt::contextMenuRequested);
}

// Cuts the folder and the last suffix, so "/a/film.v2.abc" becomes "film.v2". A file name whose
// only dot is its first character leaves nothing, and the fallback then works on the path itself.
QString QProFileParserWgt::projectDisplayName(const QString &path)
{
    const QString name = QFileInfo(path).completeBaseName();
    if (!name.isEmpty())
        return name;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash);
}

void QProFileParserWgt::clearRows()
{
    qDeleteAll(m_rows);
    m_rows.clear();
}

void QProFileParserWgt::loadRecentProjects()
{
    // Frees the nodes of an earlier load, so the function can be called again without leaking or
    // doubling rows.
    clearRows();
    const QVector<RecentProjectEntry> entries = RecentProjectList::instance()->entries();
    // Runs backwards, so entries A, B, C become rows C, B, A and the entry stored last comes
    // first.
    for (int i = entries.size() - 1; i >= 0; --i) {
        const RecentProjectEntry &entry = entries.at(i);
        const QFileInfo file(entry.path);
        // A project whose file has been moved or deleted gets no row, while its entry in the
        // recent list is left alone.
        if (!file.isFile())
            continue;
        auto *node = new IBaseChunk(false);
        node->setName(projectDisplayName(entry.path).toUtf8());
        node->setThumbnailPath(entry.image.toUtf8());
        node->setString(RecentRowKey::path, entry.path.toUtf8());
        node->setString(RecentRowKey::duration, entry.time.toUtf8());
        node->setString(RecentRowKey::size, sizeText(file.size()).toUtf8());
        node->setString(RecentRowKey::lastTime,
                        file.lastModified().toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")).toUtf8());
        // Keyed by the button's address, so the button must already exist and must not be replaced
        // while rows are alive.
        node->userMap()->insert(m_deleteButton, new QItemControlState);
        m_rows.append(node);
    }
    resetModel(&m_model);
}

void QProFileParserWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    if (m_table)
        m_table->setGeometry(rect());
}

// Accepts an index of the proxy or of m_model and returns the row's node, or null for an invalid
// index. The mapping is needed because filtering shifts rows: the first visible row may be source
// row 4.
IBaseChunk *QProFileParserWgt::nodeOf(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return nullptr;
    const QModelIndex source = proxyIndex.model() == m_proxy ? m_proxy->mapToSource(proxyIndex) : proxyIndex;
    return source.isValid() ? m_model.recordAt(source.row()) : nullptr;
}

QModelIndex QProFileParserWgt::firstSelectedRow() const
{
    // Asks for column 1, so the result is one index per selected row. It belongs to the view's
    // model, the proxy, and has to go through nodeOf().
    const QModelIndexList rows = m_table->selectionModel() ? m_table->selectionModel()->selectedRows(1)
                                                           : QModelIndexList();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void QProFileParserWgt::searchStringChange(const QString &text)
{
    // The search text and column 1 are both in lower case already; the insensitive setting also
    // covers columns whose text is not.
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setCustomFilterFixedString(text.toLower());
}

void QProFileParserWgt::OnDClick(const QModelIndex &index)
{
    if (const IBaseChunk *node = nodeOf(index))
        emit emitOpenFile(rowText(node, RecentRowKey::path));
}

void QProFileParserWgt::contextMenuRequested(const QPoint &)
{
    // The pointer's global position is used, so the view's local point needs no conversion. Both
    // actions work on the selected row, not on the point clicked, and do nothing without a
    // selection.
    m_menu->popup(QCursor::pos());
}

void QProFileParserWgt::ActOPenDirs()
{
    if (const IBaseChunk *node = nodeOf(firstSelectedRow()))
        openFolderAndSelect(node->getString(RecentRowKey::path));
}

void QProFileParserWgt::ActDelete() { OnClickDelete(firstSelectedRow()); }

// Reached from the row's button and from the menu, so the question is asked on both ways. A null
// node, as with no selection, ends it before the question.
void QProFileParserWgt::OnClickDelete(const QModelIndex &index)
{
    IBaseChunk *node = nodeOf(index);
    if (!node)
        return;
    if (QGMMessageBox::showMessage(m_table, tr("Are you sure you want to delete this project?"), QString(),
                                   QGMMessageBox::WarningIcon, QGMMessageBox::YesNoSet)
        != QGMMessageBox::YesResult)
        return;
    // The path is read from the node, so the stored entry has to be removed before the node is
    // deleted.
    RecentProjectList::instance()->removePath(rowText(node, RecentRowKey::path));
    const int row = m_rows.indexOf(node);
    // indexOf() returns -1 for a node that is not in the list; it is then neither removed nor
    // deleted.
    if (row >= 0) {
        m_rows.remove(row);
        delete node;
    }
    resetModel(&m_model);
}
