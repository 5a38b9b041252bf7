/*
 * Shows the recorder's history as a table that can be filtered, sorted and searched, and carries
 * out the actions on its rows: play, rename, locate, delete and trimmed export. Rows are
 * heap-allocated chunks held in m_rows, with the same pointers in m_allItems and in the video or
 * audio list; detachChunk takes a chunk out of these lists before its owner deletes it. The view
 * works with indexes of the sort model, which chunkAtView maps back to chunks. Edits to m_rows
 * need resetModel and then updateViewVisibility. An export goes from OnExport through convertFile
 * to the converter, whose queued signals end in convertedFinish.
 */
#include "recorder/history/QHistoryListWgt.h"

#include "online/MD5Digest.h"
#include "recorder/app/common/HistoryRecord.h"
#include "recorder/app/common/QAskTipDlg.h"
#include "recorder/app/common/QCustomToolTip.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/RecorderHistoryHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/settings/store/RecordConfig.h"
#include "recorder/history/MediaFileHelpers.h"
#include "recorder/history/MediaInfoProbe.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/history/QConvertProgressDlg.h"
#include "recorder/history/QHistoryChunk.h"
#include "recorder/history/QHistoryTableView.h"
#include "recorder/playback/GMInfoManager.h"
#include "recorder/playback/QVideoEditingSettings.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMScrollBar.h"

#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>

namespace {

// Button results that callers compare with the return value of exec(). kOpenFolder shares a box
// with kAskOk after an export, so the two must differ.
constexpr int kAskOk = 1;
constexpr int kAskCancel = 0;
constexpr int kOpenFolder = 2;

// FFmpeg uses one demuxer name for a whole family of containers such as mov and mp4, so the major
// brand is passed along to tell them apart.
QString probeFormatName(const QString &path)
{
    MediaInfoProbe probe(path);
    const QByteArray demuxer = probe.metadata("ffmpeg_format");
    const QByteArray brand = probe.metadata("major_brand");
    return QString::fromStdString(containerNameForDemuxer(demuxer.toStdString(), brand.toStdString()));
}

// Gives folders one spelling, so that a prefix test compares whole folder names: "D:\rec\\a"
// becomes "D:/rec/a/". The closing slash is what keeps "D:/rec/" from matching "D:/records/". An
// empty string becomes "/", so callers must drop blank folders first.
QString normalisedFolder(QString folder)
{
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Returns the result number of the button pressed, after the box has closed. The fixed size is
// applied when both w and h are positive; with the default zeros the box keeps its own sizing,
// which longer texts rely on.
int runMessage(QWidget *parent, const QString &text, const QList<QPair<QString, int>> &buttons, int w = 0,
               int h = 0)
{
    QGMMessageBox box(parent);
    if (w > 0 && h > 0) {
        QGMMessageBoxResource resource = box.resource();
        resource.fixedWidth = w;
        resource.fixedHeight = h;
        box.setResource(resource);
    }
    box.setText(text);
    for (int i = 0; i < buttons.size(); ++i)
        box.addButton(buttons.at(i).first, buttons.at(i).second, i == 0);
    return box.exec();
}

} // namespace

QHistoryListWgt::QHistoryListWgt(QWidget *parent)
    : QGMWidget(parent)
    , m_historyView(new QTableViewEx(this))
    , m_labNothing(new QLabel(this))
    , m_sortModel(new QHistorySortModel(this))
    , m_delegate(new QHistoryDelegateEx(this))
    , m_menu(new QGMMenu(this))
{
    setObjectName(QStringLiteral("QHistoryListWgt"));
    resize(507, 340);
    m_labNothing->setObjectName(QStringLiteral("m_labNothing"));
    m_labNothing->setGeometry(80, 300, 291, 31);
    m_labNothing->setAlignment(Qt::AlignCenter);
    m_labNothing->setText(tr("Nothing here yet!"));
    setTextColor(m_labNothing, QPalette::WindowText, QColor(60, 59, 59));
    setWidgetFont(m_labNothing, 18);
    m_historyView->setObjectName(QStringLiteral("m_historyView"));
    m_historyView->setGeometry(40, 20, 421, 281);

    // Table.
    m_model.setHeaderLabels({QString(), QString()});
    // The model is given the address of m_rows and not a copy, so a change to the list has to be
    // followed by resetModel before the view uses it again.
    m_model.setRows(&m_rows);
    m_sortModel->setSourceModel(&m_model);
    m_sortModel->setDynamicSortFilter(true);
    // -1 makes a Qt filter model look at all columns instead of one.
    m_sortModel->setFilterKeyColumn(-1);
    m_sortModel->drawAttribute().setRowBackgroundColors(QColor(24, 24, 24), QColor(24, 24, 24));
    m_sortModel->drawAttribute().setHoverColors(QColor(40, 78, 76), QColor(215, 242, 33));
    m_sortModel->drawAttribute().setRowTextColors(Qt::white, Qt::white);
    QFont modelFont = m_sortModel->drawAttribute().font();
    modelFont.setPixelSize(11);
    m_sortModel->drawAttribute().setFont(modelFont);
    m_historyView->setSortModel(m_sortModel);
    m_historyView->setDetailsModel(&m_model);
    m_historyView->setItemDelegate(m_delegate);
    m_historyView->setStyleDelegate(m_delegate);
    m_delegate->setDefaultIconFile(recorderResDir() + QStringLiteral("/image/history_dlg/item_icon.png"));
    m_delegate->setNewBadgeFile(recorderResDir() + QStringLiteral("/image/history_dlg/new_add.png"));
    m_delegate->setErrorIconFile(recorderResDir() + QStringLiteral("/image/history_dlg/icon_error.png"));
    m_delegate->setGridColor(QColor(68, 68, 68));
    m_delegate->setHighlightColor(QColor(76, 78, 40));
    m_delegate->setHighlightedTextColor(QColor(215, 242, 33));

    QHeaderView *horizontal = m_historyView->horizontalHeader();
    QHeaderView *vertical = m_historyView->verticalHeader();
    horizontal->setMinimumSectionSize(80);
    m_historyView->setColumnWidth(0, 80);
    m_historyView->setColumnWidth(1, 220);
    // Column 1 takes whatever width column 0 leaves, so the 220 set above is just its starting
    // width.
    horizontal->setStretchLastSection(true);
    // A row of 66 pixels leaves room above and below the 45-pixel-high icon.
    vertical->setDefaultSectionSize(66);
    horizontal->hide();
    vertical->hide();
    m_historyView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_historyView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_historyView->setIconSize(QSize(60, 45));
    m_historyView->setShowGrid(false);
    m_historyView->setStyleSheet(
        QStringLiteral("QTableView{border:none;background:%1;}").arg(QColor(24, 24, 24).name()));
    auto *vbar = new QGMScrollBar(Qt::Vertical, m_historyView);
    setDarkScrollBarStyle(vbar);
    vbar->setFixedWidth(11);
    m_historyView->setVerticalScrollBar(vbar);
    m_historyView->setHorizontalScrollBar(new QGMScrollBar(Qt::Horizontal, m_historyView));
    horizontal->setSortIndicator(0, Qt::DescendingOrder);
    // With this policy Qt emits customContextMenuRequested, which is connected to showTableMenu
    // below.
    m_historyView->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont font = m_historyView->font();
    font.setPixelSize(11);
    m_historyView->setFont(font);

    // Menu.
    setScrollBarColors(m_menu);
    m_actLocation = m_menu->addAction(tr("Open folder"));
    m_actRename = m_menu->addAction(tr("Rename"));
    m_actEdit = m_menu->addAction(tr("Edit"));
    m_actPlay = m_menu->addAction(tr("Play"));
    m_actDelete = m_menu->addAction(tr("&Delete"));
    m_menu->addSeparator();
    m_actDeleteAll = m_menu->addAction(tr("Delete All"));

    connect(m_historyView, &QAbstractItemView::entered, this, &QHistoryListWgt::showToolTip);
    connect(m_historyView, &QAbstractItemView::clicked, this, &QHistoryListWgt::ClickItemView);
    connect(m_historyView, &QAbstractItemView::doubleClicked, this, &QHistoryListWgt::doubleClickItemView);
    connect(m_historyView, &QWidget::customContextMenuRequested, this, &QHistoryListWgt::showTableMenu);
    connect(m_historyView, &QGMTableView::emitCurrentChanged, this, &QHistoryListWgt::OnCurrentIndexChanged);
    connect(&m_model, &QHistorModel::emitChangeName, this, &QHistoryListWgt::ItemNameChange);
    // Queued, so the tip appears after ItemNameChange and the model call that triggered it have
    // returned. The point is worked out when the signal is emitted, while the index is still
    // valid.
    connect(this, &QHistoryListWgt::emitChangeNameFailureToolTip, this, &QHistoryListWgt::changeNameFailureToolTip,
            Qt::QueuedConnection);
    connect(m_actDelete, &QAction::triggered, this, &QHistoryListWgt::ActDeleteFile);
    connect(m_actDeleteAll, &QAction::triggered, this, &QHistoryListWgt::ActDeleteAll);
    connect(m_actPlay, &QAction::triggered, this, &QHistoryListWgt::ActPlayFile);
    connect(m_actLocation, &QAction::triggered, this, &QHistoryListWgt::OnActLocation);
    connect(m_actRename, &QAction::triggered, this, &QHistoryListWgt::OnActRename);
    connect(m_actEdit, &QAction::triggered, this, &QHistoryListWgt::OnActEdit);

    // Has to stay last: it fills m_rows, resets the model and selects a row, which needs the model
    // chain, the view and the connections above.
    loadItems();
}

QHistoryListWgt::~QHistoryListWgt()
{
    // The converter and the progress dialog are created without a parent, so Qt does not delete
    // them for this widget. Both pointers may still be null if nothing was exported.
    delete m_converter;
    delete m_progressDlg;
    // The view and the model let go of the rows before the chunks are freed, so neither can read a
    // deleted chunk. Walking m_rows is enough, because the other lists hold the same pointers.
    m_historyView->setModel(nullptr);
    m_model.setRows(nullptr);
    for (IBaseChunk *chunk : qAsConst(m_rows))
        delete chunk;
    m_rows.clear();
}

// ---- rows

void QHistoryListWgt::loadItems()
{
    QList<HistoryRecord *> records;
    // Missing files and probed formats are settled in one write of the history file.
    readHistoryForList(records, [](const QString &path) { return probeFormatName(path); });
    // Walked backwards, so the last record read becomes the first row: records A, B, C give rows
    // C, B, A. This matches addChunkInFront, which puts later additions at the top.
    for (int i = records.size() - 1; i >= 0; --i) {
        QHistoryChunk *chunk = historyChunkFromRecord(*records.at(i));
        // A chunk carries its own editing settings, so trim and tag values stay with their row
        // when the selection moves on.
        chunk->setUserObject(new QVideoEditingSettings);
        // Kept when its file is missing (a drive not mounted now): marked, and the file may come back.
        chunk->setMissing(!QFileInfo::exists(QString::fromUtf8(chunk->filePath())));
        m_rows.append(chunk);
        m_allItems.append(chunk);
        (chunk->isVideoFile() ? m_videoItems : m_audioItems).append(chunk);
    }
    // The records served to build the chunks and are owned here, so they are freed once the rows
    // exist.
    qDeleteAll(records);
    resetModel();
    // Takes the first row in the view's order, which need not be the first in m_rows. The false
    // flag keeps a missing file from raising a question while the widget is still being built.
    if (m_sortModel->rowCount() > 0) {
        const QModelIndex first = m_sortModel->index(0, 1);
        m_historyView->setCurrentIndex(first);
        handleClick(first, false);
    }
    updateViewVisibility();
}

// Accepts an index of the sort model or of the source model and maps the former. Returns null for
// an invalid index, so callers can pass on the result of indexAt or currentIndex unchecked.
QHistoryChunk *QHistoryListWgt::chunkAtView(const QModelIndex &viewIndex) const
{
    if (!viewIndex.isValid())
        return nullptr;
    const QModelIndex source =
        viewIndex.model() == m_sortModel ? m_sortModel->mapToSource(viewIndex) : viewIndex;
    return historyChunkOf(source);
}

// The point is in viewport coordinates. Blank space below the last row has no index and gives
// null.
QHistoryChunk *QHistoryListWgt::chunkAtPoint(const QPoint &viewportPoint) const
{
    return chunkAtView(m_historyView->indexAt(viewportPoint));
}

// Searches m_allItems, so a row hidden by the filter is found too. The comparison is byte for byte
// and case sensitive, unlike selectItemByPath, and the first match wins.
QHistoryChunk *QHistoryListWgt::findChunk(const QString &path) const
{
    const QByteArray wanted = path.toUtf8();
    for (QHistoryChunk *chunk : m_allItems)
        if (chunk->filePath() == wanted)
            return chunk;
    return nullptr;
}

// Puts the chunk into the three lists it belongs to and passes ownership to m_rows. The model is
// not told: the caller has to call resetModel.
void QHistoryListWgt::addChunkInFront(QHistoryChunk *chunk)
{
    m_rows.prepend(chunk);
    m_allItems.prepend(chunk);
    (chunk->isVideoFile() ? m_videoItems : m_audioItems).prepend(chunk);
}

// Takes the chunk out of every list and pointer but does not delete it; that is left to the
// caller, as is resetModel. Removing it from a list that does not hold it does nothing, so its
// kind need not be checked.
void QHistoryListWgt::detachChunk(QHistoryChunk *chunk)
{
    if (m_editItem == chunk)
        m_editItem = nullptr;
    if (m_currentItem == chunk) {
        // Cleared before the signals go out, so a slot that calls back in does not find the
        // departing chunk as the current one. Closing playback here also comes before callers
        // delete the file from disk.
        m_currentItem = nullptr;
        emit emitClosePlayFile(false);
        emit emitCancelSelect();
    }
    m_rows.removeAll(chunk);
    m_allItems.removeAll(chunk);
    m_videoItems.removeAll(chunk);
    m_audioItems.removeAll(chunk);
}

// The leading :: picks the free function; without it the name would resolve to this member, which
// takes no argument.
void QHistoryListWgt::resetModel()
{
    ::resetModel(&m_model);
}

void QHistoryListWgt::updateViewVisibility()
{
    // Counts the rows left after filtering, so a filter without matches shows the notice as well.
    m_historyView->setVisible(m_sortModel->rowCount() > 0);
    // isHidden() reports the explicit setting made on the line above. isVisible() would also be
    // false while the window itself is not yet shown, and the notice would then appear over a
    // filled list.
    m_labNothing->setVisible(m_historyView->isHidden());
    update();
}

// Looks at the unfiltered rows, so it can be true while the table shows none.
bool QHistoryListWgt::hasItems() const
{
    return !m_rows.isEmpty();
}

// Goes by the view's current index, not by m_currentItem. Empty when no row is current, which
// applySort and showFileType take as nothing to restore.
QString QHistoryListWgt::currentPath() const
{
    const QHistoryChunk *chunk = chunkAtView(m_historyView->currentIndex());
    return chunk ? QString::fromUtf8(chunk->filePath()) : QString();
}

// Without a current row the path is empty and both flags are false.
void QHistoryListWgt::currentItemInfo(QString &path, bool &isVideo, bool &isImage) const
{
    const QHistoryChunk *chunk = chunkAtView(m_historyView->currentIndex());
    path = chunk ? QString::fromUtf8(chunk->filePath()) : QString();
    isVideo = chunk && chunk->isVideoFile();
    isImage = chunk && chunk->isImageFile();
}

// Hands out the chunk's own settings object, so changes made through it are what OnExport and
// writeEditItemTags read later. Null when no row is current.
QVideoEditingSettings *QHistoryListWgt::currentEditSettings() const
{
    const QHistoryChunk *chunk = chunkAtView(m_historyView->currentIndex());
    return chunk ? chunk->userObject<QVideoEditingSettings>() : nullptr;
}

// Message boxes are parented to the top-level window rather than to this panel. The const_cast is
// needed because a const method returns the widget itself when it has no parent.
QWidget *QHistoryListWgt::dialogParent() const
{
    return parentWidget() ? parentWidget()->window() : const_cast<QHistoryListWgt *>(this);
}

// ---- selection

bool QHistoryListWgt::selectItemByPath(const QString &path)
{
    // Walks the filtered and sorted rows, so a path the filter hides gives false; showFileType
    // depends on that answer. Setting the current index comes before handleClick, because
    // handleClick counts the selected rows.
    for (int row = 0; row < m_sortModel->rowCount(); ++row) {
        const QModelIndex index = m_sortModel->index(row, 1);
        const QHistoryChunk *chunk = chunkAtView(index);
        if (chunk && QString::fromUtf8(chunk->filePath()).compare(path, Qt::CaseInsensitive) == 0) {
            m_historyView->setCurrentIndex(index);
            handleClick(index, false);
            m_historyView->scrollTo(index, QAbstractItemView::EnsureVisible);
            return true;
        }
    }
    return false;
}

void QHistoryListWgt::selectItemByRow(int row)
{
    // A row number outside the visible rows is ignored and the selection stays as it was.
    if (row < 0 || row >= m_sortModel->rowCount())
        return;
    const QModelIndex index = m_sortModel->index(row, 1);
    m_historyView->setCurrentIndex(index);
    handleClick(index, false);
    m_historyView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void QHistoryListWgt::reselect(const QString &path)
{
    if (!path.isEmpty())
        selectItemByPath(path);
}

void QHistoryListWgt::showToolTip(const QModelIndex &index)
{
    Q_UNUSED(index);
}

// A click by the user may ask about a missing file; selections made by the code call handleClick
// with false and stay silent.
void QHistoryListWgt::ClickItemView(const QModelIndex &index)
{
    handleClick(index, true);
}

// Makes the row the current and the edited one, then announces it, loads its file without starting
// it and passes on its settings, in that order. With askWhenMissing it finally offers to drop a
// row whose file is gone.
void QHistoryListWgt::handleClick(const QModelIndex &index, bool askWhenMissing)
{
    m_clickPoint = index.isValid() ? QCursor::pos() : QPoint(-1, -1);
    QHistoryChunk *chunk = chunkAtView(index);
    if (!chunk)
        return;
    QHistoryChunk *previousEdit = m_editItem;
    m_currentItem = chunk;
    m_editItem = chunk;
    const bool single = m_historyView->selectionModel()
                        && m_historyView->selectionModel()->selectedRows().size() == 1;
    // A second click on the same row stops here, so the file is not loaded again and the question
    // about a missing file is not repeated. detachChunk clears m_editItem, so the next click after
    // a removal counts as a new choice.
    if (chunk == previousEdit)
        return;

    emit emitCurrentItemChanged(single, chunk->isVideoFile(), chunk->isImageFile());
    const QString path = QString::fromUtf8(chunk->filePath());
    const bool exists = QFileInfo::exists(path);
    // Checked afresh on a change of row, so the mark goes away when a file has come back.
    chunk->setMissing(!exists);
    emit emitPlayFile(path, chunk->isImageFile(), false, 0);
    emit emitEditSettings(chunk->userObject<QVideoEditingSettings>());
    if (exists || !askWhenMissing)
        return;

    const int answer = runMessage(
        dialogParent(), tr("This file might have been renamed, moved, or deleted.Do you\nwant to remove it?"),
        {{tr("Remove"), kAskOk}});
    // Other events can run while the box is open, for example the end of an export that deletes
    // its source row. The list is searched for the pointer value alone, without touching the
    // chunk, and path was copied before the box opened.
    if (answer != kAskOk || !m_allItems.contains(chunk))
        return;
    removeHistoryItem(path);
    detachChunk(chunk);
    delete chunk;
    resetModel();
    updateViewVisibility();
}

// Unlike handleClick this has no shortcut for the same row: the first click of a double click has
// already loaded the file, and the signal must go out again with play set to true.
void QHistoryListWgt::doubleClickItemView(const QModelIndex &index)
{
    QHistoryChunk *chunk = chunkAtView(index);
    if (!chunk)
        return;
    m_currentItem = chunk;
    m_editItem = chunk;
    chunk->setNewFile(false);
    emit emitPlayFile(QString::fromUtf8(chunk->filePath()), chunk->isImageFile(), true, 0);
    emit emitEditSettings(chunk->userObject<QVideoEditingSettings>());
}

// Finds the row again from the point where the menu was opened. On blank space the index is
// invalid and nothing is played.
void QHistoryListWgt::ActPlayFile()
{
    doubleClickItemView(m_historyView->indexAt(m_menuPoint));
}

// Moving to a row by keyboard or mouse takes away its new mark. An index without a chunk means
// that nothing is selected any more, which is reported instead.
void QHistoryListWgt::OnCurrentIndexChanged(const QModelIndex &index)
{
    if (QHistoryChunk *chunk = chunkAtView(index))
        chunk->setNewFile(false);
    else
        emit emitCancelSelect();
}

void QHistoryListWgt::showTableMenu(const QPoint &point)
{
    // Kept because the menu handlers run later and look up their row from this point.
    m_menuPoint = point;
    const QHistoryChunk *chunk = chunkAtPoint(point);
    // Delete depends on the row under the pointer, the next entries on exactly one row being
    // selected. With three rows selected and the pointer on one of them, Delete is enabled while
    // Play and Rename are not.
    m_actDelete->setEnabled(chunk != nullptr);
    const bool single = m_historyView->selectionModel()->selectedRows().size() == 1;
    m_actPlay->setEnabled(single);
    m_actLocation->setEnabled(single);
    m_actRename->setEnabled(single);
    // An image carries both the video and the image flag, so this test turns Edit off for
    // snapshots and leaves it on for recordings and audio.
    m_actEdit->setEnabled(single && !(chunk && chunk->isVideoFile() && chunk->isImageFile()));
    m_actDeleteAll->setEnabled(true);
    // The point belongs to the viewport, so it is the viewport that has to map it to the screen.
    m_menu->popup(m_historyView->viewport()->mapToGlobal(point));
}

void QHistoryListWgt::OnActEdit()
{
    const QModelIndex index = m_historyView->indexAt(m_menuPoint);
    QHistoryChunk *chunk = chunkAtView(index);
    if (!chunk)
        return;
    // The clicked row is made current first, so its file and settings have been announced before
    // emitEdit asks for editing.
    if (chunk != m_currentItem)
        ClickItemView(index);
    emit emitEdit();
}

void QHistoryListWgt::OnActLocation()
{
    if (const QHistoryChunk *chunk = chunkAtPoint(m_menuPoint))
        openFolderAndSelect(chunk->filePath());
}

void QHistoryListWgt::OnLocateCurrentItem()
{
    // The button works on the selection, whereas OnActLocation works on the row under the menu.
    // With several rows selected the first in the returned list is used.
    const QModelIndexList rows = m_historyView->selectionModel()->selectedRows(1);
    if (rows.isEmpty())
        return;
    if (const QHistoryChunk *chunk = chunkAtView(rows.first()))
        openFolderAndSelect(chunk->filePath());
}

// ---- rename

void QHistoryListWgt::OnActRename()
{
    const QModelIndex index = m_historyView->indexAt(m_menuPoint);
    if (!index.isValid())
        return;
    // Edit triggers are switched off, so this call is what opens the editor, in column 1 whichever
    // column was clicked. The text entered comes back through the model's emitChangeName to
    // ItemNameChange.
    m_historyView->edit(index.sibling(index.row(), 1));
}

// Swaps the base name and keeps the folder and the last extension: "D:/rec/a.b.mp4" with "trip"
// gives "D:/rec/trip.mp4". Expects forward slashes. A name without a dot gets no extension, and a
// path without a slash still works, since lastIndexOf then gives -1 and the folder part is empty.
QString QHistoryListWgt::renamedPath(const QString &oldPath, const QString &newName)
{
    const int slash = oldPath.lastIndexOf(QLatin1Char('/'));
    const QString oldName = oldPath.mid(slash + 1);
    const int dot = oldName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : oldName.mid(dot);
    return oldPath.left(slash + 1) + newName + extension;
}

// Here the index belongs to the source model, so it goes to historyChunkOf directly. The file on
// disk is renamed first; the history entry and the chunk follow only if that worked, which keeps
// the three in step.
void QHistoryListWgt::ItemNameChange(const QModelIndex &index, const QString &name)
{
    QHistoryChunk *chunk = historyChunkOf(index);
    if (!chunk)
        return;
    // Windows refuses these characters in file names. The two slashes would also turn a rename
    // into a move to another folder.
    static const QString forbidden = QStringLiteral("/:*\"<>|?\\");
    for (const QChar c : name) {
        if (forbidden.contains(c)) {
            emit emitChangeNameFailureToolTip(m_historyView->itemGlobalCenter(index), 0);
            return;
        }
    }
    const QString oldPath = QString::fromUtf8(chunk->filePath());
    const QString newPath = renamedPath(oldPath, name);
    if (newPath == oldPath)
        return;
    // An open file may refuse to be renamed, so playback of this row is closed first, with the
    // request to keep the time. The unchanged name was sorted out above, so it does not interrupt
    // playback.
    const bool isCurrent = chunk == m_currentItem;
    if (isCurrent)
        emit emitClosePlayFile(true);
    // Stays the old path on each failure below, so playback resumes with the file that really
    // exists.
    QString resultPath = oldPath;
    // QFile::rename also refuses an existing target, but checking first lets the user see the
    // duplicate message instead of the one about another application.
    if (QFileInfo::exists(newPath)) {
        emit emitChangeNameFailureToolTip(m_historyView->itemGlobalCenter(index), 1);
    } else if (!QFile::rename(oldPath, newPath)) {
        emit emitChangeNameFailureToolTip(m_historyView->itemGlobalCenter(index), 2);
    } else {
        renameHistoryItem(oldPath, newPath);
        chunk->setFilePath(newPath.toUtf8());
        chunk->setFileName(newPath.mid(newPath.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
        resultPath = newPath;
        // Just this row has changed its text and the list is the same, so one refresh replaces the
        // full reset.
        refreshIndex(&m_model, index);
    }
    // Reopens the file, paused, at the time last reported through OnSetCurrentPlayTime.
    if (isCurrent)
        emit emitPlayFile(resultPath, chunk->isImageFile(), false, m_playTime);
}

// The kind is the number ItemNameChange sends: 0 for a forbidden character, 1 for a name in use, 2
// for a failed rename. Other numbers show nothing.
void QHistoryListWgt::changeNameFailureToolTip(QPoint point, int kind)
{
    QString text;
    switch (kind) {
    case 0: text = tr("Edit failed. The file name contains special characters."); break;
    case 1: text = tr("Edit failed. The file name is duplicated."); break;
    case 2: text = tr("Edit failed. The file may be opened in other application."); break;
    default: return;
    }
    QCustomToolTip::showCustomToolTip(parentWidget() ? parentWidget() : this, point, text,
                                      recorderResDir() + QStringLiteral("/image/common/rect.png"), QSize(280, 30));
}

void QHistoryListWgt::OnSetCurrentPlayTime(qlonglong time)
{
    // ItemNameChange reads this after emitting emitClosePlayFile(true), so a slot that stores the
    // time during that signal is early enough.
    m_playTime = time;
}

// ---- delete

bool QHistoryListWgt::confirmRemoval(const QString &question, bool &deleteFiles)
{
    // Reset first, because the dialog writes the state of its check box through the pointer. The
    // flag has meaning only when the function returns true; any result other than OK counts as a
    // refusal.
    deleteFiles = false;
    QAskTipDlg ask(dialogParent());
    ask.setText(question);
    ask.addButton(tr("OK"), kAskOk, true);
    ask.addButton(tr("Cancel"), kAskCancel, false);
    ask.setCheckText(tr("Delete local file(s) as well"));
    ask.setDontAskFlag(&deleteFiles);
    return ask.exec() == kAskOk;
}

// Deletes the chunks passed in, so the caller's pointers are dead afterwards. With eachFromHistory
// false the history file is left alone, for a caller that clears it in one go.
void QHistoryListWgt::removeChunks(const QList<QHistoryChunk *> &chunks, bool deleteFiles, bool eachFromHistory)
{
    QStringList paths;
    QStringList stopFolders;
    for (QHistoryChunk *chunk : chunks) {
        // The path and the stop folder are copied while the chunk and its history entry still
        // exist, as both are needed again after the chunks are gone.
        const QString path = QString::fromUtf8(chunk->filePath());
        paths << path;
        stopFolders << historyPreferencePath(path);
        detachChunk(chunk);
        if (eachFromHistory)
            removeHistoryItem(path);
    }
    qDeleteAll(chunks);
    resetModel();
    // Disk work comes last, after detachChunk has asked for playback to close. The two lists run
    // in parallel, and a file goes before its folder is looked at, since only an empty folder can
    // be removed.
    if (deleteFiles) {
        for (int i = 0; i < paths.size(); ++i) {
            QFile::remove(paths.at(i));
            removeEmptyFolders(paths.at(i), {stopFolders.at(i)});
        }
    }
}

void QHistoryListWgt::ActDeleteFile()
{
    const QModelIndexList selected = m_historyView->selectionModel()->selectedRows(1);
    if (selected.isEmpty())
        return;
    bool deleteFiles = false;
    if (!confirmRemoval(tr("Are you sure to remove the selected file(s) from the list?"), deleteFiles))
        return;
    // The chunks are gathered before anything is removed, because the selected indexes no longer
    // hold after the model reset.
    QList<QHistoryChunk *> chunks;
    for (const QModelIndex &index : selected)
        if (QHistoryChunk *chunk = chunkAtView(index))
            chunks.append(chunk);
    removeChunks(chunks, deleteFiles, true);
    updateViewVisibility();
}

void QHistoryListWgt::ActDeleteAll()
{
    if (m_sortModel->rowCount() == 0)
        return;
    bool deleteFiles = false;
    if (!confirmRemoval(tr("    Are you sure to remove all files from the list?       "), deleteFiles))
        return;
    QList<QHistoryChunk *> chunks;
    for (int row = 0; row < m_sortModel->rowCount(); ++row)
        if (QHistoryChunk *chunk = chunkAtView(m_sortModel->index(row, 1)))
            chunks.append(chunk);
    // false, because clearHistory() below empties the stored history at once instead of entry by
    // entry.
    removeChunks(chunks, deleteFiles, false);
    clearHistory();
    updateViewVisibility();
}

void QHistoryListWgt::removeEmptyFolders(const QString &filePath, const QStringList &stopFolders)
{
    // Only inside the recorder's own output folders (or the item's stop folder): a file elsewhere keeps its
    // folders, and the walk never climbs out of the output folder that holds the file.
    QStringList stops = stopFolders;
    if (RecorderSettings *settings = RecorderSettings::getInstance()) {
        stops << settings->outputPaths->videoFolder << settings->outputPaths->audioFolder
              << settings->outputPaths->snapshotFolder;
    }
    QString folder = normalisedFolder(QFileInfo(filePath).absolutePath());
    QString stop;
    for (const QString &candidate : qAsConst(stops)) {
        // normalisedFolder would turn a blank setting into "/", which is a prefix of every
        // absolute Unix path.
        if (candidate.trimmed().isEmpty())
            continue;
        const QString normal = normalisedFolder(QDir::cleanPath(candidate));
        // The longest matching folder wins. For D:/rec/video/trip/a.mp4 with the stops D:/rec/ and
        // D:/rec/video/, the walk may remove trip but leaves video in place.
        if (folder.startsWith(normal, Qt::CaseSensitive) && normal.size() > stop.size())
            stop = normal;
    }
    if (stop.isEmpty())
        return;
    // Ends as soon as the folder is as long as the stop folder, so the stop folder itself is kept
    // even when empty.
    while (folder.size() > stop.size() && folder.startsWith(stop)) {
        QDir dir(folder);
        // Hidden and system entries count as content too. The first folder that holds anything
        // ends the walk, as its parents cannot be empty either.
        if (!dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            return;
        if (!QDir().rmdir(folder))
            return;
        // Searching from -2 skips the closing slash, so "D:/rec/a/" finds the slash after rec and
        // becomes "D:/rec/".
        const int slash = folder.lastIndexOf(QLatin1Char('/'), -2);
        if (slash < 0)
            return;
        folder = folder.left(slash + 1);
    }
}

// For files whose rows are already gone, such as the source replaced by an export. Rows still in
// the list go through removeChunks.
void QHistoryListWgt::disposeFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile::remove(path);
        removeEmptyFolders(path, {historyPreferencePath(path)});
    }
}

// ---- filter, sort, search

void QHistoryListWgt::showFileType(int type)
{
    // Read before the filter changes, since the new filter may hide the current row. The same file
    // stays selected if it is still shown; otherwise the first row is taken, or the selection is
    // cancelled when none is left.
    const QString path = currentPath();
    m_sortModel->setFileType(type);
    updateViewVisibility();
    if (!path.isEmpty() && selectItemByPath(path))
        return;
    if (m_sortModel->rowCount() == 0) {
        emit emitCancelSelect();
        return;
    }
    selectItemByRow(0);
}

void QHistoryListWgt::applySort(int mode, bool ascending)
{
    // The reset below loses the current row, so its path is kept and selected again. handleClick
    // then finds the same chunk in m_editItem and returns early, so sorting does not reload the
    // file.
    const QString path = currentPath();
    // Set before sort(), so the new order is built with the new mode. The column stays 1 for every
    // mode.
    m_sortModel->setSortMode(mode);
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_historyView->horizontalHeader()->setSortIndicator(1, order);
    m_sortModel->sort(1, order);
    resetModel();
    reselect(path);
}

void QHistoryListWgt::OnSearchString(const QString &text)
{
    if (m_rows.isEmpty())
        return;
    m_sortModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_sortModel->setCustomFilterFixedString(text);
}

// ---- snapshots and tags

void QHistoryListWgt::OnAddSnapshot(const QString &path)
{
    HistoryRecord record = addSnapshotToHistory(path);
    // Path handling here looks for forward slashes, in renamedPath for instance, so the row must
    // not keep backslashes.
    record.filePath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QHistoryChunk *chunk = historyChunkFromRecord(record);
    chunk->setUserObject(new QVideoEditingSettings);
    // First in m_rows, but the sort model still decides where the row shows. The new snapshot is
    // not selected.
    addChunkInFront(chunk);
    resetModel();
    updateViewVisibility();
}

bool QHistoryListWgt::writeEditItemTags()
{
    // Without an edited row or settings the result is false and no message appears; the message is
    // kept for a write that really failed.
    if (!m_editItem)
        return false;
    auto *settings = m_editItem->userObject<QVideoEditingSettings>();
    if (!settings)
        return false;
    VEAudioTagInfo tags;
    settings->audioTag(tags);
    if (GMInfoManager::writeTags(tags, QString::fromUtf8(m_editItem->filePath())))
        return true;
    runMessage(dialogParent(), tr("Failed to set audio tag into the file!"), {{tr("OK"), kAskOk}});
    return false;
}

// ---- export

void QHistoryListWgt::OnExport(bool replace)
{
    if (!m_editItem)
        return;
    auto *settings = m_editItem->userObject<QVideoEditingSettings>();
    if (!settings)
        return;
    VEEditConfig config;
    settings->config(config);
    // Both ends at zero mean that no trim was set, so there is nothing to export. One of them is
    // enough: start 0 with end 5000 goes ahead.
    if (config.trimStart == 0 && config.trimEnd == 0)
        return;
    // Stored after the checks, so a refused export cannot leave a replace request behind.
    // convertedFinish reads it and clears it.
    m_deleteSource = replace;
    convertFile(config);
}

void QHistoryListWgt::convertFile(VEEditConfig config)
{
    if (!m_editItem)
        return;
    // The dialog and the converter are made at the first export and reused, so their signals are
    // connected once.
    if (!m_progressDlg) {
        m_progressDlg = new recorder::QConvertProgressDlg(nullptr);
        connect(m_progressDlg, &recorder::QConvertProgressDlg::emitCancel, this, &QHistoryListWgt::cancelConvert);
    }
    if (!m_converter) {
        m_converter = new GMConverterObject(nullptr);
        // Queued because convertedStart opens a modal dialog: called directly, it would hold up
        // the emitting converter until that dialog closed.
        connect(m_converter, &GMConverterObject::emitConvertedStart, this, &QHistoryListWgt::convertedStart,
                Qt::QueuedConnection);
        connect(m_converter, &GMConverterObject::emitConvertedFinish, this, &QHistoryListWgt::convertedFinish,
                Qt::QueuedConnection);
        connect(m_converter, &GMConverterObject::emitConvertProgress, this, &QHistoryListWgt::convertProgress,
                Qt::QueuedConnection);
    }
    ConvertConfig job;
    // Comes first, since it clears the job and creates the outputConfig that the next lines write
    // to.
    getConvertParamConfig(job, m_editItem);
    job.editConfig = config;
    job.outputConfig->trimStart = qint64(config.trimStart);
    // A length, not an end point: start 2000 and end 5000 give 3000. An end of 0 means no end was
    // set and is passed on as length 0 instead of a negative number. Both values are widened
    // before the subtraction.
    job.outputConfig->trimLength = config.trimEnd == 0 ? 0 : qint64(config.trimEnd) - qint64(config.trimStart);
    job.outputConfig->editConfig = config;
    m_converter->setConvertConfig(job);
    m_converter->startConvert();
}

void QHistoryListWgt::getConvertParamConfig(ConvertConfig &config, QHistoryChunk *chunk)
{
    // Cleared before the null check, so a call without a chunk leaves an empty config rather than
    // values from an earlier job.
    config.clear();
    if (!chunk)
        return;
    EngineOutputConfig output;
    const QString format = QString::fromUtf8(chunk->formatName());
    qDebug() << "------format:" << format;
    const QByteArray lower = format.toLower().toUtf8();
    // An unknown format leaves the engine config at its default.
    if (!lower.isEmpty())
        output.setFormatName(lower.constData());
    config.outputConfig = new EngineOutputConfig(output);
    config.sourcePath = QString::fromUtf8(chunk->filePath());
    const OutputPaths *folders = RecorderSettings::getInstance()->outputPaths;
    QString folder = folders->videoFolder;
    // The image test sits inside the video branch because a snapshot counts as video as well; what
    // is not video goes to the audio folder.
    if (!chunk->isVideoFile())
        folder = folders->audioFolder;
    else if (chunk->isImageFile())
        folder = folders->snapshotFolder;
    QDir().mkpath(folder);
    config.outputFolder = withSeparator(folder);
    config.extension = QString::fromUtf8(chunk->extension());
    config.sourceFileName = QString::fromUtf8(chunk->fileName());
}

void QHistoryListWgt::convertedStart()
{
    if (!m_progressDlg)
        return;
    m_progressDlg->setProgress(0);
    if (QWidget *window = dialogParent()) {
        const QRect frame = window->frameGeometry();
        m_progressDlg->move(frame.center() - QPoint(m_progressDlg->width() / 2, m_progressDlg->height() / 2));
    }
    // Blocks here until the dialog is closed, normally by done() in convertedFinish. The queued
    // progress and finish signals still arrive, because the dialog runs its own event loop.
    m_progressDlg->exec();
}

void QHistoryListWgt::convertProgress(uint percent)
{
    if (m_progressDlg)
        m_progressDlg->setProgress(float(percent));
}

void QHistoryListWgt::cancelConvert()
{
    // Asks the converter to stop and nothing more; closing the dialog and resetting m_deleteSource
    // are left to convertedFinish.
    if (m_converter)
        m_converter->stopConvert();
}

// Starts from what is known about the source, then overwrites what belongs to the new file: path,
// size, times, duration and picture. Title, artist, format and the like are carried over. The
// source is looked up in the stored history, then among the rows; failing both, it is taken as a
// video with the extension from the job.
HistoryRecord QHistoryListWgt::recordForExport(const ConvertConfig &config) const
{
    HistoryRecord record;
    if (const HistoryRecord *stored = readHistoryItem(config.sourcePath)) {
        // A copy, so the changes below do not reach the stored entry of the source.
        record = *stored;
    } else if (const QHistoryChunk *source = findChunk(config.sourcePath)) {
        // The source's entry may be gone from the file meanwhile: its row still knows everything.
        record.title = QString::fromUtf8(source->name());
        record.artist = QString::fromUtf8(source->artist());
        record.album = QString::fromUtf8(source->album());
        record.genre = QString::fromUtf8(source->genre());
        record.resolution = QString::fromUtf8(source->resolution());
        record.extension = QString::fromUtf8(source->extension());
        record.format = QString::fromUtf8(source->formatName());
        record.isVideo = source->isVideoFile();
        record.isImage = source->isImageFile();
    } else {
        record.extension = config.extension;
        record.isVideo = true;
    }
    const QString path = config.outputPath;
    const QFileInfo info(path);
    record.filePath = path;
    record.fileSize = info.size();
    record.size = sizeToText(quint64(info.size()));
    // Some file systems keep no creation time; the time of the last change stands in for it.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    record.createTimeText = created.toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    record.createTime = created.toMSecsSinceEpoch();
    record.time = mediaFileDurationText(path);
    record.duration = mediaFileDuration(path);
    record.isNew = false;

    // The name is the MD5 of the output path, so the same path leads to the same picture and an
    // existing one is reused.
    const QString thumbnail = recorderTempDir() + QLatin1Char('/')
                              + QString::fromStdString(MD5Digest(path.toUtf8().toStdString()).toHexString())
                              + QStringLiteral(".jpg");
    if (!QFileInfo::exists(thumbnail)) {
        // Stretched to 60 by 45, the icon size of the table, without keeping the proportions. A
        // file without a cover image saves nothing.
        const QImage picture = mediaFileCoverImage(path);
        if (!picture.isNull())
            picture.scaled(60, 45, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(thumbnail, "JPG");
    }
    // Tests the file and not the save, so a failed save also leaves the path empty instead of
    // pointing at nothing.
    record.imagePath = QFileInfo::exists(thumbnail) ? thumbnail : QString();
    return record;
}

void QHistoryListWgt::convertedFinish(bool success)
{
    // Ends the modal loop started in convertedStart, before another box is opened.
    if (m_progressDlg)
        m_progressDlg->done(0);
    const ConvertConfig config = m_converter ? m_converter->convertConfig() : ConvertConfig();
    if (!success) {
        // Cleared on failure too, so the source is kept and the next export does not inherit the
        // request.
        m_deleteSource = false;
        runMessage(dialogParent(), tr("Export failed!"), {{tr("OK"), kAskOk}});
        emit emitConvertFinish();
        return;
    }

    // Built before the source row is removed below, because recordForExport may have to read that
    // row.
    const HistoryRecord record = recordForExport(config);
    addHistoryItem(&record);
    QHistoryChunk *chunk = historyChunkFromRecord(record);
    // The row shows the title from the job when there is one, otherwise the file name.
    chunk->setFileName(config.outputTitle.isEmpty() ? QFileInfo(config.outputPath).fileName().toUtf8()
                                                    : config.outputTitle.toUtf8());
    // The record was stored with isNew false; the mark is set on the row alone.
    chunk->setNewFile(true);
    chunk->setUserObject(new QVideoEditingSettings);

    if (m_deleteSource) {
        // The file this export was made from, whichever row is current now.
        if (QHistoryChunk *source = findChunk(config.sourcePath)) {
            // Copied out because the chunk is deleted before its file. detachChunk asks for
            // playback to close, so the file is let go before it is removed.
            const QString sourcePath = QString::fromUtf8(source->filePath());
            detachChunk(source);
            delete source;
            disposeFiles({sourcePath});
        }
        m_deleteSource = false;
    }
    addChunkInFront(chunk);
    resetModel();
    updateViewVisibility();

    // A folder renamed or moved while the trim ran took the file where it went: the user learns where.
    const bool moved = QDir::cleanPath(QFileInfo(config.outputPath).absolutePath()) != QDir::cleanPath(config.outputFolder);
    const QString text = moved ? tr("Export successfully!") + QLatin1Char('\n')
                                     + tr("The output folder was renamed or moved while the export ran. The file is "
                                          "in its new place:\n%1")
                                           .arg(QDir::toNativeSeparators(config.outputPath))
                               : tr("Export successfully!");
    // The fixed size suits the short text. The text with a path can be longer, so zeros let the
    // box size itself.
    const int answer = runMessage(dialogParent(), text, {{tr("OK"), kAskOk}, {tr("Open folder"), kOpenFolder}},
                                  moved ? 0 : 316, moved ? 0 : 146);
    if (answer == kOpenFolder)
        openFolderAndSelect(config.outputPath.toUtf8());
    // Sent after the box is closed, as in the failure branch, so listeners hear of the end once
    // the user has answered.
    emit emitConvertFinish();
}

// ---- drawing

void QHistoryListWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // The table fills the whole widget, so the geometry set in the constructor lasts only until
    // the first layout.
    m_historyView->setGeometry(rect());
}

void QHistoryListWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    // Centred on painting, so the notice follows a change of size without a resize handler. Moving
    // a widget to where it already is does nothing, so this does not cause endless repaints.
    m_labNothing->move((width() - m_labNothing->width()) / 2, (height() - m_labNothing->height()) / 2);
}
