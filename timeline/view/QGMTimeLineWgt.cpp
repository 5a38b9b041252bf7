/*
 * Builds the timeline widget, wires its parts together and offers the track and clip operations
 * that the rest of the program calls. Tracks live in the track manager's tree; m_rows mirrors its
 * children for the model, and the sort model turns model rows into the view rows used by most
 * methods here. Edits go through the manager, usually with an undo command recorded beside them,
 * and then refresh the rows, the header and the scroll range. Scale and scroll position are shared
 * through m_info, which the ruler and the horizontal bar feed.
 */
#include "timeline/view/QGMTimeLineWgt.h"

#include "timeline/view/QTLMenuManager.h"

#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/GMTLTrackCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTrackModel.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMStyleButton.h"

#include <QDebug>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUndoStack>

namespace {

// Height in pixels of the strip at the bottom of the ruler that layoutChildren gives to the marker
// view.
const int kMarkerBand = 14;

// Named group without a macro: the wrappers around the visible and locked slots.
class GroupOnly
{
public:
    // Whether to open a group is decided once. The pointer stays null if nothing is being
    // recorded, so the destructor closes a group exactly when this constructor opened one, even if
    // recording is switched in between.
    GroupOnly(QGMTLUndoManager *manager, const QString &name)
        : m_manager(manager && manager->isUndoRecording() ? manager : nullptr)
    {
        if (m_manager)
            m_manager->beginUndoEvents(name);
    }
    ~GroupOnly()
    {
        if (m_manager)
            m_manager->endUndoEvents();
    }

private:
    QGMTLUndoManager *m_manager;
};

} // namespace

QGMTimeLineWgt::QGMTimeLineWgt(QWidget *parent)
    : QWidget(parent), m_info(new QTLTimelineInfo)
{
    m_model = new QTrackModel(this);
    m_model->setHeaderLabels({tr("Track")}); // one column: the model shows as many as it has labels
    setFocusPolicy(Qt::ClickFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(31, 36, 42));
    setPalette(pal);
    // The selection counts below rely on the tree counting checked children.
    QTreeNode::setCheckMode(true);

    m_cornerWidget = new QWidget(this);
    m_ruler = new QTimeTickView(this);
    // Copied at the start, so that times can be converted to pixels before the first zoom change.
    m_info->setPixelsPerSecond(m_ruler->pixelsPerSecond());
    connect(m_ruler, &QTimeTickView::emitScaleSencondPixelChange, this, &QGMTimeLineWgt::timeTickScaleChange);
    connect(m_ruler, &QTimeTickView::emitFixedTimeChange, this, &QGMTimeLineWgt::timeTickFixedChange);
    m_trackView = new QTrackView(this);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_hBar->resize(10, 18);
    m_hBar->setMaximum(0);
    // Drawing code reads the scroll offset through m_info, so it has to be told about each new
    // bar; setHorizontalScrollBar does the same.
    m_info->setScrollBar(m_hBar);
    m_trackView->setHorizontalBar(m_hBar);
    m_header = new QTrackHeaderView(m_trackView, Qt::Vertical, this);
    connect(m_header->headerButton(0), &QGMStyleButton::emitClickIndex, this, &QGMTimeLineWgt::onDisableTrack);
    connect(m_header->headerButton(1), &QGMStyleButton::emitClickIndex, this, &QGMTimeLineWgt::onUndisableTrack);
    connect(m_header->headerButton(2), &QGMStyleButton::emitClickIndex, this, &QGMTimeLineWgt::onLockedTrack);
    connect(m_header->headerButton(3), &QGMStyleButton::emitClickIndex, this, &QGMTimeLineWgt::onUnLockedTrack);
    connect(m_header, &QTrackHeaderView::emitTrackMovoTo, this, &QGMTimeLineWgt::trackMoveTo);
    connect(m_header, &QTrackHeaderView::emitTrackClicked, this, &QGMTimeLineWgt::trackClicked);
    // The header has opened the rename's undo group.
    connect(m_header, &QTrackHeaderView::emitChangeTrackName, this, &QGMTimeLineWgt::setTrackName);
    // A right click on a header asks the menu manager for that row's menu, as one in the track view does.
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu manager is created further down, hence the test for null.
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        if (m_menuManager && m_trackView->builtInMenus())
            m_menuManager->popupHeaderMenu(point);
    });

    m_sortModel = new QTrackSortModel(m_trackView);
    m_sortModel->setSourceModel(m_model);
    m_sortModel->setDynamicSortFilter(true);
    m_sortModel->setFilterKeyColumn(-1);
    m_trackView->setSortModel(m_sortModel);
    m_trackView->setSourceModel(m_model);
    m_trackView->setTrackHeaderView(m_header);

    m_trackDelegate = new QTrackDelegate(m_trackView);
    m_trackView->setTrackDelegate(m_trackDelegate);
    m_trackView->setShowGrid(false);

    // Has no Qt parent, because its lifetime is counted with retain() and release(); the
    // destructor gives up this widget's share.
    m_trackManager = new QTrackManager(nullptr);
    m_trackManager->setTimeLine(this);
    m_groupManager = new QTLBlockGroupManager(this);
    m_groupManager->setTimeLineWgt(this);
    m_groupManager->connectTrackManager(m_trackManager);
    connect(m_trackView, &QTrackView::emitDoubleClickMediaChunk, m_groupManager,
            &QTLBlockGroupManager::OnDoubleClickMediaChunk);
    // The rows follow the manager; a leaving track is dropped before the manager deletes it.
    connect(m_trackManager, &QTrackManager::emitAddedTrack, this, [this] { syncRows(); });
    connect(m_trackManager, &QTrackManager::emitRefreshTrack, this, [this] { syncRows(); });
    connect(m_trackManager, &QTrackManager::emitCombinedMediaChanged, this, [this] { syncRows(); });
    connect(m_trackManager, &QTrackManager::emitDeletedTrack, this,
            [this](QTrackItemChunk *track) { syncRows(track); });
    // The list is emptied at once, so the model keeps no pointers to tracks that are going away.
    connect(m_trackManager, &QTrackManager::emitDeleteAllTrack, this, [this] {
        m_rows.clear();
        m_model->setRows(&m_rows);
    });
    syncRows();
    m_trackView->setTrackManager(m_trackManager);

    connectScrollBars();

    m_overlay = new QAuxiliaryLineDelegate(this);
    m_overlay->show();
    m_trackView->setGuideLineOverlay(m_overlay);
    m_playControl = new QTLPlayControl(this);
    m_playControl->setTimelineWidget(this);
    m_trackView->setPlayControl(m_playControl);
    m_overlay->setPlayControl(m_playControl);
    // A child of the play control, so its geometry is given in the play control's coordinates, not
    // in this widget's.
    m_timeSignView = new QTimeSignView(m_playControl);
    m_timeSignView->setPlayControl(m_playControl);
    m_timeSignView->setTimelineWidget(this);
    m_overlay->setTimeSignView(m_timeSignView);
    m_trackView->setTimeSignView(m_timeSignView);
    m_timeSignView->show();
    m_menuManager = new QTLMenuManager(this, this);

    m_undoManager = new QGMTLUndoManager(this);
    m_trackManager->setUndoManager(m_undoManager);
    m_trackView->setUndoManager(m_undoManager);
    m_timeSignView->setUndoManager(m_undoManager);
    m_trackDelegate->setTimelineWidget(this);

    // The starting tracks are made with recording off, so undo cannot take them away.
    m_undoManager->setUndoRecording(false);
    applyTrackOrder();
    insertTrack(-1, m_trackManager->trackCount());
    // Comes after the ordinary track, because the new empty track is appended at the end and then
    // flagged.
    ensureEmptyTrack();
    m_undoManager->setUndoRecording(true);
    layoutChildren();
}

QGMTimeLineWgt::~QGMTimeLineWgt()
{
    // The views and models are cut off from the rows first, so nothing asks for a track while the
    // tracks are being torn down.
    m_trackView->setModel(nullptr);
    m_header->setModel(nullptr);
    m_sortModel->setSourceModel(nullptr);
    m_model->setRows(nullptr);
    // A running export may keep the manager alive: leave it nothing of ours.
    m_trackManager->setTimeLine(nullptr);
    // Bridges delete their halves while the clips that hold them still exist.
    if (QTLTransitionManager *transitions = m_trackView->transitionManager())
        transitions->deleteAllBridges();
    // The manager may outlive this widget, so its pointers to objects that die with the widget are
    // cleared before release().
    m_trackManager->setUndoManager(nullptr);
    m_trackManager->setTransitionManager(nullptr); // they go with the track view
    m_trackManager->setMotionManager(nullptr);
    m_trackManager->release();
    m_trackManager = nullptr;
    // The delegate is deleted later, with the track view, and must not reach back into this widget
    // by then.
    m_trackDelegate->setTimelineWidget(nullptr);
    delete m_info;
    m_info = nullptr;
}

QTrackManager *QGMTimeLineWgt::trackManager(bool retain) const
{
    // With retain set the caller receives a reference of its own and has to release() it;
    // otherwise the pointer is only borrowed.
    if (retain)
        m_trackManager->retain();
    return m_trackManager;
}

QTLMediaChunk *QGMTimeLineWgt::combinedClip() const { return m_trackManager->ownerChunk(); }

// ---- rows ----

void QGMTimeLineWgt::ensureRows() const
{
    // Moves that emit nothing (swapTrackItem, the reverse track) keep the count
    // but not the order: compare the list itself, which is cheap for tracks.
    const QVector<QTreeNode *> &tracks = m_trackManager->root()->children();
    bool same = m_rows.size() == tracks.size();
    for (int i = 0; i < tracks.size() && same; ++i)
        same = m_rows.at(i) == tracks.at(i);
    if (!same)
        syncRows();
}

void QGMTimeLineWgt::syncRows(QTrackItemChunk *leaving) const
{
    m_rows.clear();
    for (QTreeNode *track : m_trackManager->root()->children()) {
        // The leaving track may still be among the root's children when its signal arrives, so it
        // is filtered out by pointer.
        if (track != leaving)
            m_rows.append(track);
    }
    // The model is given the list's address, and setRows is called again after each rebuild so
    // that it takes in the new contents.
    m_model->setRows(&m_rows);
    applyRowHeights();
}

void QGMTimeLineWgt::applyRowHeights() const
{
    if (!m_trackView || !m_header)
        return;
    // Goes by view rows, since the header and the track view each keep their own section sizes in
    // that order. Both have to agree, or the headers would drift away from their tracks.
    for (int row = 0; row < m_sortModel->rowCount(); ++row) {
        QTrackItemChunk *track = trackOfIndex(m_sortModel->index(row, 0));
        if (!track)
            continue;
        // The reverse track stays in the model as a row but takes up no height.
        const int size = track->isReverseTrack() ? 0 : track->height();
        if (m_header->sectionSize(row) != size)
            m_header->resizeSection(row, size);
        if (m_trackView->rowHeight(row) != size)
            m_trackView->setRowHeight(row, size);
    }
}

QModelIndex QGMTimeLineWgt::modelIndex(int row, int column) const
{
    // The rows are checked against the tree before any lookup, because a stale list could hand out
    // the wrong track.
    ensureRows();
    return m_sortModel->index(row, column);
}

int QGMTimeLineWgt::viewRowOfModelRow(int row) const
{
    ensureRows();
    // Rows outside the model give -1, as does a row that the sort model filters out.
    if (row < 0 || row >= m_model->rowCount())
        return -1;
    const QModelIndex mapped = m_sortModel->mapFromSource(m_model->index(row, 0));
    return mapped.isValid() ? mapped.row() : -1;
}

int QGMTimeLineWgt::modelRowOfViewRow(int row) const
{
    ensureRows();
    if (row < 0 || row >= m_sortModel->rowCount())
        return -1;
    const QModelIndex mapped = m_sortModel->mapToSource(m_sortModel->index(row, 0));
    return mapped.isValid() ? mapped.row() : -1;
}

int QGMTimeLineWgt::trackCount() const
{
    ensureRows();
    // Counts the rows of the sort model, so the empty track and the reverse track are included.
    return m_sortModel->rowCount();
}

QTrackItemChunk *QGMTimeLineWgt::trackAtRow(int viewRow) const { return trackOfIndex(modelIndex(viewRow)); }

QTrackItemChunk *QGMTimeLineWgt::trackOfIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // Indexes here come from the sort model, whose internal pointer is not the chunk. The chunk is
    // therefore fetched through a role, as IBaseChunk, before the cast to a track.
    auto *record = static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>());
    return dynamic_cast<QTrackItemChunk *>(record);
}

int QGMTimeLineWgt::rowOfTrack(QTrackItemChunk *track) const
{
    if (!track)
        return -1;
    ensureRows();
    // Searches the view rows one by one; a track that is not shown gives -1.
    for (int row = 0; row < m_sortModel->rowCount(); ++row) {
        if (trackOfIndex(m_sortModel->index(row, 0)) == track)
            return row;
    }
    return -1;
}

void QGMTimeLineWgt::refreshRow(int viewRow)
{
    ensureRows();
    int row = modelRowOfViewRow(viewRow);
    if (row < 0)
        row = viewRow;
    // The header is addressed by view row and the model by its own row, which differ under the
    // descending sort.
    m_header->headerDataChanged(Qt::Vertical, viewRow, viewRow);
    m_model->refreshRow(row);
}

void QGMTimeLineWgt::refreshTrack(QTrackItemChunk *track) { refreshRow(rowOfTrack(track)); }

void QGMTimeLineWgt::refreshLastRow() { refreshRow(m_trackManager->trackCount() - 1); }

void QGMTimeLineWgt::resizeHeaderSection(int row, int size) { m_header->resizeSection(row, size); }

void QGMTimeLineWgt::initHeaderStates(QTrackItemChunk *track)
{
    setHeaderStates(track, 0, false); // visible: hide button shown, show button kept out
    setHeaderStates(track, 2, false); // unlocked
}

// Buttons first and first + 1 form a pair; one of them is always hidden.
void QGMTimeLineWgt::setHeaderStates(QTrackItemChunk *track, int first, bool firstValue)
{
    QItemControlStateMap *map = track->userMap();
    for (int i = 0; i < 2; ++i) {
        const QObject *button = m_header->headerButton(first + i);
        // The states are stored per track under the button's address, and a missing one is created
        // on first use.
        QItemControlState *state = map->value(button);
        if (!state) {
            state = new QItemControlState;
            map->insert(button, state);
        }
        // With firstValue false the first button shows and the second is hidden. Hiding a track
        // passes true for pair 0, so button 0 goes away and button 1, which shows the track again,
        // appears.
        state->hidden = i == 0 ? firstValue : !firstValue;
    }
}

// The row is a model row from 0 to the track count, and anything else gives null. The first
// argument is ignored.
QTrackItemChunk *QGMTimeLineWgt::insertTrack(int, int row)
{
    if (row < 0 || row > m_trackManager->trackCount())
        return nullptr;
    QTrackItemChunk *track = m_trackManager->createTrack();
    initHeaderStates(track);
    track->setName(tr("Track").toUtf8());
    track->setTrackName("Track");
    // The empty track stays last.
    if (row == m_trackManager->trackCount()) {
        // With three tracks and the empty one last, a request for row 3 becomes row 2, and the
        // empty track moves to row 3.
        QTrackItemChunk *last = m_trackManager->trackAt(row - 1);
        if (last && last->isEmptyTrack())
            --row;
    }
    // Set before the insertion, because the row sync that follows takes the row's height from the
    // track.
    track->setHeight(m_header->defaultSectionSize());
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("Insert Track"));
        m_trackManager->insertTrack(track, row);
    }
    ensureRows();
    return track;
}

QTrackItemChunk *QGMTimeLineWgt::appendTrack() { return insertTrack(-1, m_trackManager->trackCount()); }

QTrackItemChunk *QGMTimeLineWgt::getEmptyTrack() const
{
    ensureRows();
    for (int row = 0; row < m_sortModel->rowCount(); ++row) {
        QTrackItemChunk *track = trackOfIndex(m_sortModel->index(row, 0));
        if (track && track->isEmptyTrack())
            return track;
    }
    return nullptr;
}

// Keeps a track without clips ready at the end. Returns true only if a new one was made, which
// happens when none exists or when the present one has received a clip and so becomes an ordinary
// track.
bool QGMTimeLineWgt::ensureEmptyTrack()
{
    QTrackItemChunk *empty = getEmptyTrack();
    if (empty && empty->childCount() == 0)
        return false;
    if (empty) {
        recordUndoCommand<GMTLSetTrackEmptyCommand>(m_undoManager, this, empty, false);
        // The old flag has to go before appendTrack(), since insertTrack would otherwise put the
        // new track in front of the one that is still flagged.
        empty->setEmptyTrack(false);
        refreshTrack(empty);
    }
    QTrackItemChunk *track = appendTrack();
    if (!track)
        return false;
    recordUndoCommand<GMTLSetTrackEmptyCommand>(m_undoManager, this, track, true);
    track->setEmptyTrack(true);
    // The empty flag moves the track in the sorted order.
    m_sortModel->invalidate();
    // Heights are kept by view row, so they are applied again once the order has changed.
    applyRowHeights();
    refreshTrack(track);
    return true;
}

void QGMTimeLineWgt::deleteTrack(int viewRow)
{
    QTrackItemChunk *track = trackAtRow(viewRow);
    // The empty, reverse and main tracks can't be deleted; a row without a track is ignored too.
    if (!track || track->isEmptyTrack() || track->isReverseTrack() || track->isMainTrack())
        return;
    const int checked = m_trackManager->root()->checkedCount();
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("delect this Track"));
        // The clips leave their groups while the track still holds them, and both changes form one
        // undo group.
        m_groupManager->removeTrackFromGroups(track);
        m_trackManager->removeTrack(track);
    }
    ensureRows();
    // The selection is announced only if checked clips went with the track.
    if (m_trackManager->root()->checkedCount() != checked)
        m_trackManager->emitBlockSelectChangeSignal();
}

void QGMTimeLineWgt::deleteEmptyTracks()
{
    if (m_trackManager->trackCount() == 3)
        return;
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("delect Empty Track"));
        m_trackManager->removeEmptyTracks();
        // If two tracks or fewer remain, an ordinary one is added inside the same undo group.
        if (m_trackManager->trackCount() <= 2)
            appendTrack();
    }
    syncRows();
}

void QGMTimeLineWgt::setRowTrackVisible(int viewRow, bool visible)
{
    const QModelIndex index = modelIndex(viewRow);
    if (!index.isValid())
        return;
    // Opens a named group around the single command; the slots for the header buttons below do the
    // same.
    GroupOnly group(m_undoManager, QStringLiteral("QGMTimeLineWgt::setRowTrackVisible"));
    setTrackVisible(index, visible);
}

void QGMTimeLineWgt::setRowTrackLocked(int viewRow, bool locked)
{
    const QModelIndex index = modelIndex(viewRow);
    if (!index.isValid())
        return;
    GroupOnly group(m_undoManager, QStringLiteral("QGMTimeLineWgt::setRowTrackLocked"));
    setTrackLocked(index, locked);
}

// The result says whether the row has a track. The value itself goes to out, which may be null and
// is left alone when there is no track.
bool QGMTimeLineWgt::isRowTrackVisible(int viewRow, bool *out) const
{
    QTrackItemChunk *track = trackAtRow(viewRow);
    if (!track)
        return false;
    if (out)
        *out = track->isVisibleKey();
    return true;
}

bool QGMTimeLineWgt::isRowTrackLocked(int viewRow, bool *out) const
{
    QTrackItemChunk *track = trackAtRow(viewRow);
    if (!track)
        return false;
    if (out)
        *out = track->isLockedKey();
    return true;
}

void QGMTimeLineWgt::setTrackVisible(const QModelIndex &index, bool visible)
{
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track)
        return;
    // The button pair changes here and not in the manager, so code that sets the manager's flag
    // directly has to update the header states itself.
    setHeaderStates(track, 0, !visible);
    m_trackManager->emitTrackOpeateChangeSignal();
    recordUndoCommand<GMTLSetTrackVisibleCommand>(m_undoManager, this, track, visible);
    m_trackManager->setTrackVisible(track, visible);
    refreshTrack(track);
    m_trackView->viewport()->update();
}

void QGMTimeLineWgt::setTrackLocked(const QModelIndex &index, bool locked)
{
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track)
        return;
    // Pair 2 works like pair 0: locking hides button 2 and shows button 3, which unlocks.
    setHeaderStates(track, 2, locked);
    m_trackManager->emitTrackOpeateChangeSignal();
    recordUndoCommand<GMTLSetTrackLockedCommand>(m_undoManager, this, track, locked);
    m_trackManager->setTrackLocked(track, locked);
    refreshTrack(track);
    m_trackView->viewport()->update();
}

void QGMTimeLineWgt::setTrackName(const QModelIndex &index, const QString &name)
{
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track)
        return;
    recordUndoCommand<GMTLSetTrackNameCommand>(m_undoManager, this, track, name);
    // Stored as UTF-8, the form QTrackModel expects when it reads the header name back.
    track->setTrackName(name.toUtf8().toStdString());
    refreshTrack(track);
}

void QGMTimeLineWgt::onDisableTrack(const QModelIndex &index)
{
    GroupOnly group(m_undoManager, QStringLiteral("QGMTimeLineWgt::onDisableTrack"));
    setTrackVisible(index, false);
}

void QGMTimeLineWgt::onUndisableTrack(const QModelIndex &index)
{
    GroupOnly group(m_undoManager, QStringLiteral("QGMTimeLineWgt::onUndisableTrack"));
    setTrackVisible(index, true);
}

void QGMTimeLineWgt::onLockedTrack(const QModelIndex &index)
{
    GroupOnly group(m_undoManager, QStringLiteral("QGMTimeLineWgt::onLockedTrack"));
    setTrackLocked(index, true);
}

void QGMTimeLineWgt::onUnLockedTrack(const QModelIndex &index)
{
    GroupOnly group(m_undoManager, QStringLiteral("QGMTimeLineWgt::onUnLockedTrack"));
    setTrackLocked(index, false);
}

void QGMTimeLineWgt::trackMoveTo(int fromViewRow, int toViewRow)
{
    if (fromViewRow == toViewRow)
        return;
    // Both tracks are looked up before the move, because afterwards the same view rows can stand
    // for other tracks.
    QTrackItemChunk *moved = trackAtRow(fromViewRow);
    QTrackItemChunk *target = trackAtRow(toViewRow);
    if (!moved || !target)
        return;
    // The manager can refuse the move; in that case no command is recorded and the rows stay as
    // they are.
    if (!m_trackManager->trackMoveInstallToTrack(moved, target))
        return;
    // Not every move sends a signal, so the rows are rebuilt by hand.
    syncRows();
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("track change row"));
    recordUndoCommand<GMTLTrackRowChangeCommand>(m_undoManager, this, fromViewRow, toViewRow);
}

void QGMTimeLineWgt::trackClicked(int viewRow)
{
    QTrackItemChunk *track = trackAtRow(viewRow);
    if (track && track->childCount() > 0 && m_trackClickSelects)
        m_trackView->selectTrackBlocks(viewRow);
}

// While the user holds the slider, the play control stops following the scroll position, so the
// two don't pull against each other; releasing it turns following on again.
void QGMTimeLineWgt::HScrollBarPressed() { m_playControl->setFollowScroll(false); }
void QGMTimeLineWgt::HScrollBarReleased() { m_playControl->setFollowScroll(true); }

// ---- clips ----

QMediaBlockChunk *QGMTimeLineWgt::createMediaBlock(qint64 length, int mediaType)
{
    QMediaBlockChunk *clip = m_trackManager->createMediaBlock(length, mediaType);
    if (clip)
        clip->setBool(MEDIA_IS_IN_KEY, true);
    return clip;
}

QMediaBlockChunk *QGMTimeLineWgt::copyMediaBlock(QTLMediaChunk *source)
{
    auto *from = dynamic_cast<QMediaBlockChunk *>(source);
    // Only media blocks can be copied; other chunks and null give null.
    if (!from)
        return nullptr;
    QMediaBlockChunk *copy = m_trackManager->createMediaBlock(from->duration(), from->mediaType());
    if (copy)
        copy->copyFrom(from);
    return copy;
}

void QGMTimeLineWgt::setBlockTrim(QTLMediaChunk *block, qint64 trimLeft, qint64 trimRight)
{
    if (!block)
        return;
    block->setTrimLeft(trimLeft);
    block->setTrimRight(trimRight);
}

bool QGMTimeLineWgt::addBlockToTrack(QTrackItemChunk *track, QMediaBlockChunk *clip, bool update)
{
    if (!track || !clip)
        return false;
    // Added unchecked and checked again, so that the new track counts it.
    const int state = clip->checkState();
    clip->setCheckState(0);
    m_trackManager->addBlockChunk(track, clip);
    // The clip comes back with the check state it had before, so adding it does not change its
    // selection.
    clip->setCheckState(state);
    // A clip put back (undo) rejoins its group, or leaves a group that is gone.
    if (clip->groupIndex() != -1)
        m_groupManager->restoreGroupsOf({clip});
    // Without update the caller takes over the play duration, scroll range, repaint and selection
    // signal, which pays off when many clips are added in a row.
    if (!update)
        return true;
    const qint64 end = clip->startTime() + clip->duration();
    if (m_trackManager->comparePlayDuration(end) != -1)
        m_trackManager->setPlayDuration(end);
    m_trackView->updateHorizontalRange();
    m_trackView->viewport()->update();
    m_trackManager->emitBlockSelectChangeSignal();
    refreshTrack(track);
    return true;
}

bool QGMTimeLineWgt::removeBlockFromTrack(QTrackItemChunk *track, QMediaBlockChunk *clip, bool update)
{
    if (!track || !clip)
        return false;
    m_trackManager->removeBlockChunk(track, clip, true);
    if (!update)
        return true;
    // The clip's times are read after it has left the track, so the removal must not delete it.
    const qint64 end = clip->startTime() + clip->duration();
    if (m_trackManager->comparePlayDuration(end) != -1)
        m_trackView->refreshPlayDuration();
    m_trackView->updateHorizontalRange();
    m_trackView->viewport()->update();
    m_trackManager->emitBlockSelectChangeSignal();
    return true;
}

bool QGMTimeLineWgt::addBlockToTrackInStep(QTrackItemChunk *track, QMediaBlockChunk *clip)
{
    if (!m_undoManager)
        return addBlockToTrack(track, clip, true);
    // With an undo manager the costly refreshes are put off to the end of the step, so a step that
    // adds many clips does not repeat them for each one. Without one there is no step to wait for,
    // and the refresh happens at once.
    if (!addBlockToTrack(track, clip, false))
        return false;
    refreshAtStepEnd();
    return true;
}

bool QGMTimeLineWgt::removeBlockFromTrackInStep(QTrackItemChunk *track, QMediaBlockChunk *clip)
{
    if (!m_undoManager)
        return removeBlockFromTrack(track, clip, true);
    if (!removeBlockFromTrack(track, clip, false))
        return false;
    refreshAtStepEnd();
    return true;
}

void QGMTimeLineWgt::refreshAtStepEnd()
{
    m_trackView->refreshExtentAtStepEnd();
    m_trackView->announceSelectionAtStepEnd();
    // The tracks a step touched may be gone by its end: every row is refreshed once.
    m_undoManager->runAtStepEnd(this, 0, [this] {
        ensureRows();
        const int rows = m_sortModel->rowCount();
        if (rows > 0)
            m_header->headerDataChanged(Qt::Vertical, 0, rows - 1);
        for (int row = 0; row < m_trackManager->trackCount(); ++row)
            m_model->refreshRow(row);
    });
}

QMediaBlockChunk *QGMTimeLineWgt::addStoredBlock(QTrackItemChunk *track, qint64 duration, qint64 start,
                                                  int mediaType, qint64 trimLeft, qint64 trimRight)
{
    QMediaBlockChunk *clip = m_trackManager->addMediaBlock(track, duration, start, mediaType, trimLeft, trimRight);
    // Only the scroll range is brought up to date; the selection signal and the row refresh are
    // left to the caller.
    m_trackView->updateHorizontalRange();
    return clip;
}

void QGMTimeLineWgt::refreshBlock(QTLMediaChunk *block)
{
    if (auto *clip = dynamic_cast<QMediaBlockChunk *>(block))
        m_trackManager->emitRefreshBlockSignal(clip);
}

bool QGMTimeLineWgt::setTimelineDuration(qint64 us)
{
    // The ruler and the track manager each keep the value; m_info takes it from the ruler in
    // timeTickFixedChange.
    m_ruler->setFixedTime(us);
    m_trackManager->setFixedPlayDuration(us);
    return true;
}

// ---- zoom and scroll ----

void QGMTimeLineWgt::timeTickScaleChange()
{
    // Keeps the play head at the same place on screen while zooming. The null tests are there
    // because the ruler is connected before the play control and the track view exist.
    qint64 t = m_playControl ? m_playControl->playTime() : 0;
    int x0 = m_info->timeToPos(t);
    if (m_playControl && x0 > m_hBar->maximum() + m_hBar->pageStep()) {
        // The play head lies beyond the content: first to the next clip start.
        m_trackView->seekNeighbourClip(true);
        t = m_playControl->playTime();
        x0 = m_info->timeToPos(t);
    }
    const int v = m_hBar->value();
    // The old position and scroll value must be read before this line, since the new scale changes
    // what timeToPos returns.
    m_info->setPixelsPerSecond(m_ruler->pixelsPerSecond());
    if (m_trackView)
        m_trackView->timeScaleChange();
    // With the play head at 400 and scroll 100 it shows at 300. If the scale doubles, it moves to
    // 800, the bar is set to 800 + 100 - 400 = 500, and it still shows at 300. A maximum of 0
    // means there is nothing to scroll.
    if (m_hBar->maximum() > 0)
        m_hBar->setValue(m_info->timeToPos(t) + v - x0);
}

void QGMTimeLineWgt::timeTickFixedChange()
{
    m_info->setFixedTime(m_ruler->fixedTime());
    timeTickScaleChange();
}

void QGMTimeLineWgt::barRangeChange(int, int max)
{
    if (max == 0)
        return;
    // In the descending order row 0 is the reverse track, which has no height; both headers are
    // held at 0 when the range changes.
    m_trackView->verticalHeader()->resizeSection(0, 0);
    m_header->resizeSection(0, 0);
}

// ---- layout ----

void QGMTimeLineWgt::connectScrollBars()
{
    if (!m_header || !m_trackView)
        return;
    QScrollBar *bar = m_trackView->verticalScrollBar();
    // Scrolling in the header drives the track view's bar, and that bar in turn sets the header's
    // offset. Unique connections let this method run again after a bar is replaced without
    // doubling any of them.
    connect(m_header->verticalScrollBar(), &QScrollBar::valueChanged, bar, &QScrollBar::setValue,
            Qt::UniqueConnection);
    connect(bar, &QScrollBar::valueChanged, m_header, &QHeaderView::setOffset, Qt::UniqueConnection);
    connect(bar, &QScrollBar::rangeChanged, m_header, &QTrackHeaderView::barRangeChange, Qt::UniqueConnection);
    connect(bar, &QScrollBar::rangeChanged, this, &QGMTimeLineWgt::barRangeChange, Qt::UniqueConnection);
    connectHorizontalBar();
}

void QGMTimeLineWgt::connectHorizontalBar()
{
    if (!m_trackView || !m_ruler || !m_hBar)
        return;
    connect(m_hBar, &QScrollBar::valueChanged, m_ruler, &QTimeTickView::setStartValue, Qt::UniqueConnection);
    connect(m_hBar, &QScrollBar::sliderPressed, this, &QGMTimeLineWgt::HScrollBarPressed, Qt::UniqueConnection);
    connect(m_hBar, &QScrollBar::sliderReleased, this, &QGMTimeLineWgt::HScrollBarReleased, Qt::UniqueConnection);
}

void QGMTimeLineWgt::applyTrackOrder()
{
    if (m_trackManager->addReverseTrack())
        syncRows();
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_trackView->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_trackManager->renumberTracks();
    m_trackDelegate->setReverseOrder(true);
    m_header->setReverseOrder(true);
    m_trackView->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    // Descending order turns lessThan around. With two ordinary tracks the view shows the reverse
    // track, the empty track, then the higher index and the lower one.
    m_trackView->sortByColumn(0, Qt::DescendingOrder);
    m_trackView->verticalHeader()->setDefaultSectionSize(m_header->defaultSectionSize());
    syncRows();
}

void QGMTimeLineWgt::setRulerHeight(int height)
{
    m_rulerHeight = height;
    layoutChildren();
}

void QGMTimeLineWgt::setHeaderWidth(int width)
{
    m_headerWidth = width;
    layoutChildren();
}

void QGMTimeLineWgt::setCornerWidget(QWidget *widget)
{
    if (!widget)
        return;
    // Only the built-in widget is deleted here. One that a caller supplied earlier stays a child
    // of the timeline and is not deleted on replacement.
    if (!m_cornerWidgetExternal)
        delete m_cornerWidget;
    m_cornerWidget = widget;
    m_cornerWidgetExternal = true;
    widget->setParent(this);
    widget->setGeometry(QRect(QPoint(0, 0), QPoint(m_headerWidth - 1, m_rulerHeight - 1)));
    widget->show();
}

void QGMTimeLineWgt::setVerticalScrollBar(QScrollBar *bar)
{
    if (!bar) {
        qWarning("QAbstractScrollArea::setVerticalScrollBar: Cannot set a null scroll bar");
        return;
    }
    // Qt deletes the former bar along with its connections, so they are made anew for the new one.
    m_trackView->setVerticalScrollBar(bar);
    connectScrollBars();
}

void QGMTimeLineWgt::setHorizontalScrollBar(QScrollBar *bar)
{
    if (!bar || bar == m_hBar)
        return;
    QScrollBar *old = m_hBar;
    // The new bar takes over the old one's state, so the view does not jump. The range comes
    // before the position and value, which would otherwise be clamped to the new bar's own limits.
    bar->setInvertedAppearance(old->invertedAppearance());
    bar->setInvertedControls(old->invertedControls());
    bar->setRange(old->minimum(), old->maximum());
    bar->setOrientation(old->orientation());
    bar->setPageStep(old->pageStep());
    bar->setSingleStep(old->singleStep());
    bar->setSliderDown(old->isSliderDown());
    bar->setSliderPosition(old->sliderPosition());
    bar->setTracking(old->hasTracking());
    bar->setValue(old->value());
    bar->setParent(this);
    // The member is changed first, because connectHorizontalBar works on m_hBar.
    m_hBar = bar;
    connectHorizontalBar();
    m_info->setScrollBar(bar);
    // The track view lets go of the old bar before it is deleted.
    m_trackView->setHorizontalBar(bar);
    // A bar that came from a caller is not deleted when it is replaced; only the built-in one is.
    if (!m_hBarExternal)
        delete old;
    m_hBarExternal = true;
    bar->show();
    layoutChildren();
}

void QGMTimeLineWgt::layoutChildren()
{
    if (!m_trackView || !m_ruler || !m_hBar)
        return;
    const int w = width();
    const int h = height();
    QScrollBar *vBar = m_trackView->verticalScrollBar();
    // A hidden vertical bar takes no width, so the ruler and the horizontal bar then reach the
    // right edge.
    const int vw = vBar && vBar->isVisible() ? vBar->width() : 0;
    const int hb = m_hBar->height();
    const int rh = m_rulerHeight;
    const int hw = m_headerWidth;
    // Takes inclusive edges, hence the -1 in the calls. For a widget of 1000 by 600 with header
    // width 200, ruler height 40, vertical bar 10 and horizontal bar 18, the ruler spans x 200 to
    // 989, the tracks y 40 to 581 and the horizontal bar y 582 to 599.
    auto rectOf = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
    if (m_cornerWidget)
        m_cornerWidget->setGeometry(rectOf(0, 0, hw - 1, rh - 1));
    const QRect rulerRect = rectOf(hw, 0, w - 1 - vw, rh - 1);
    m_ruler->setGeometry(rulerRect);
    m_playControl->setGeometry(rulerRect);
    // Visibility is tested relative to the play control, so the strip is also placed while the
    // whole window is still hidden. With a ruler height of 40 it covers y 26 to 39.
    if (m_timeSignView && m_timeSignView->isVisibleTo(m_playControl))
        m_timeSignView->setGeometry(rectOf(0, rulerRect.height() - kMarkerBand, rulerRect.width() - 1,
                                           rulerRect.height() - 1));
    m_header->setGeometry(rectOf(0, rh, hw - 1, h - 1 - hb));
    const QRect viewRect = rectOf(hw, rh, w - 1, h - 1 - hb);
    m_trackView->setGeometry(viewRect);
    m_hBar->setGeometry(rectOf(viewRect.left(), viewRect.bottom() + 1, viewRect.right() - vw,
                               viewRect.bottom() + hb));
    // One page is the width of the tracks that can be seen, and a single step is a quarter of it:
    // 790 and 197 in the example above.
    m_hBar->setPageStep(viewRect.width() - vw);
    m_hBar->setSingleStep((viewRect.width() - vw) / 4);
    m_trackView->updateHorizontalRange();
    m_overlay->setGeometry(rectOf(rulerRect.left(), rulerRect.top(), rulerRect.right(), viewRect.bottom() - 1));
    // Creation order is the stacking order; the overlay and the play head stay on top.
    m_overlay->raise();
    m_playControl->raise();
}

void QGMTimeLineWgt::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QRegion shown = event->region();
    // The track view's viewport paints every pixel of itself.
    QWidget *port = m_trackView->viewport();
    // That area is cut out of the clip so that it isn't filled twice. It is left in when the
    // viewport lacks the attribute, because it then relies on the background painted here.
    if (m_trackView->isVisible() && port->testAttribute(Qt::WA_NoSystemBackground))
        shown -= QRect(port->mapTo(this, QPoint()), port->size());
    painter.setClipRegion(shown);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

void QGMTimeLineWgt::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // In an opaque colour every pixel is painted here or by a child over it: nothing of the window under the
    // timeline shows, so it need not be painted first.
    if (event->type() == QEvent::PaletteChange)
        setAttribute(Qt::WA_OpaquePaintEvent, palette().color(QPalette::Window).alpha() == 255);
}

void QGMTimeLineWgt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void QGMTimeLineWgt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // isVisible() is false for every child until the window is shown, so a layout made earlier may
    // have left out the vertical bar's width.
    layoutChildren();
}

// ---- whole timeline ----

void QGMTimeLineWgt::resetTimeline()
{
    // The previous recording state is kept and put back at the end, so a caller that had already
    // turned recording off finds it still off.
    const bool recording = m_undoManager->isUndoRecording();
    m_undoManager->setUndoRecording(false);
    // Bridges and editors refer to clips, so they are cleared before the tracks and their clips
    // are deleted.
    if (QTLTransitionManager *transitions = m_trackView->transitionManager())
        transitions->deleteAllBridges();
    m_trackView->resetEditors();
    m_timeSignView->clearSigns();
    m_trackManager->deleteAllTracks();
    m_groupManager->clearGroups();
    syncRows();
    // Builds the same starting set of tracks as the constructor, again without undo.
    applyTrackOrder();
    insertTrack(-1, m_trackManager->trackCount());
    ensureEmptyTrack();
    syncRows();
    m_trackManager->setPlayDuration(-1);
    m_playControl->resetPlayTime();
    m_trackView->updateHorizontalRange();
    m_trackManager->emitBlockSelectChangeSignal();
    if (QTLTransitionManager *transitions = m_trackView->transitionManager())
        transitions->emitTransSelectChangeSignal();
    m_trackView->clearClipboard();
    m_undoManager->setUndoRecording(recording);
}

bool QGMTimeLineWgt::loadCombinedClip(QTLMediaChunk *clip)
{
    const bool recording = m_undoManager->isUndoRecording();
    m_undoManager->setUndoRecording(false);
    auto *combined = dynamic_cast<QMediaBlockChunk *>(clip);
    bool done = false;
    // Anything but a combined clip is turned down before the timeline is touched, and the result
    // is false.
    if (combined && combined->mediaType() == TLMediaCombined) {
        if (QTLTransitionManager *transitions = m_trackView->transitionManager())
            transitions->deleteAllBridges();
        m_trackView->resetEditors();
        m_timeSignView->clearSigns();
        if (m_trackManager->setCombinedClip(combined)) {
            // The tracks come from the combined clip and have not passed through insertTrack, so
            // they get the default height here. No ordinary track is added either, only an empty
            // one if it is missing.
            for (QTreeNode *node : m_trackManager->root()->children())
                static_cast<QTrackItemChunk *>(node)->setHeight(m_header->defaultSectionSize());
            syncRows();
            applyTrackOrder();
            ensureEmptyTrack();
            syncRows();
            m_trackManager->setPlayDuration(-1);
            m_playControl->resetPlayTime();
            m_trackView->updateHorizontalRange();
            m_trackManager->emitBlockSelectChangeSignal();
            if (QTLTransitionManager *transitions = m_trackView->transitionManager())
                transitions->emitTransSelectChangeSignal();
            if (QTLHeadTailManager *headTails = m_trackView->headTailManager())
                headTails->emitHeadTailSelectChangeSignal();
            m_trackView->clearClipboard();
            done = true;
        }
    }
    // Reached on failure as well, so recording is restored on every path.
    m_undoManager->setUndoRecording(recording);
    return done;
}

bool QGMTimeLineWgt::addMediaToCombined(QTLMediaChunk *clip)
{
    auto *media = dynamic_cast<QMediaBlockChunk *>(clip);
    auto *owner = m_trackManager->ownerChunk();
    // Works only while a combined clip is open, since the new clip is fitted to that owner.
    if (!media || !owner)
        return false;
    // With the preference set, the clip is placed by its start and duration ratios inside the
    // owner; otherwise it takes the owner's full duration.
    if (m_trackView->cursorJumpPreference()) {
        QCombinerTrackManger fitter;
        fitter.setMediaChunk(owner);
        fitter.placeInnerClip(media, media->startRatio(), media->durationRatio());
    } else {
        media->setDuration(owner->duration());
    }
    // Comes after the fitting, so a clip without a file length gets the duration it has just been
    // given.
    if (media->fileDuration() == 0)
        media->setFileDuration(media->duration());
    QUndoStack *stack = m_undoManager->undoStack();
    auto *container = new GMTLAddCombinedMediaCommands(nullptr);
    container->setText(QStringLiteral("addMediaToCombined"));
    // QUndoStack takes ownership and calls redo() at once, so the container goes in empty and the
    // steps below are recorded after it.
    stack->push(container);
    // If a parent command is already set, it stays in place; only a parent set here is cleared
    // again.
    const bool ownParent = !m_undoManager->parentCommand();
    if (ownParent)
        m_undoManager->setParentCommand(container);
    m_undoManager->beginUndoEvents(QStringLiteral("addMediaToCombined"));
    m_trackView->refreshAttachedItems();
    QTrackItemChunk *track = appendTrack();
    if (!track) {
        // On failure the container is undone, and the events and the parent command are closed
        // just as on success; otherwise later edits would end up in this step.
        stack->undo();
        m_undoManager->endUndoEvents();
        if (ownParent)
            m_undoManager->setParentCommand(nullptr);
        return false;
    }
    addBlockToTrack(track, media, true);
    // addBlockToTrack has already announced the selection, with the clip's old check state. The
    // clip is checked only now, so the signal is sent again at the end.
    media->setCheckState(2);
    recordUndoCommand<GMTLAddMediaCommand>(m_undoManager, this, media);
    refreshTrack(track);
    m_undoManager->endUndoEvents();
    if (ownParent)
        m_undoManager->setParentCommand(nullptr);
    m_trackManager->emitBlockSelectChangeSignal();
    return true;
}
