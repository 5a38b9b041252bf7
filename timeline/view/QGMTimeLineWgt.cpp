#include "timeline/view/QGMTimeLineWgt.h"

#include "timeline/model/GMTLTrackCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTrackModel.h"
#include "timeline/view/QTrackView.h"

QGMTimeLineWgt::QGMTimeLineWgt(QWidget *parent)
    : QWidget(parent),
      m_info(new QTLTimelineInfo),
      m_undoManager(new QGMTLUndoManager(this)),
      m_trackManager(new QTrackManager),
      m_trackView(new QTrackView(this)),
      m_groupManager(new QTLBlockGroupManager(this)),
      m_model(new QTrackModel(this)),
      m_sortModel(new QTrackSortModel(this))
{
    QTreeNode::setCheckMode(true);
    m_trackManager->setUndoManager(m_undoManager);
    m_trackManager->setTimeLine(this);
    m_trackView->setUndoManager(m_undoManager);
    m_trackManager->setTransitionManager(m_trackView->transitionManager());
    m_trackManager->setMotionManager(m_trackView->motionManager());
    m_groupManager->setTimeLineWgt(this);
    m_groupManager->connectTrackManager(m_trackManager);
    connect(m_trackView, &QTrackView::emitDoubleClickMediaChunk, m_groupManager,
            &QTLBlockGroupManager::OnDoubleClickMediaChunk);
    m_model->setHeaderLabels({tr("Track")}); // one column: the model shows as many as it has labels
    m_sortModel->setSourceModel(m_model);
    m_sortModel->setDynamicSortFilter(true);
    connect(m_trackManager, &QTrackManager::emitAddedTrack, this, &QGMTimeLineWgt::markRowsStale);
    connect(m_trackManager, &QTrackManager::emitDeletedTrack, this, &QGMTimeLineWgt::markRowsStale);
    connect(m_trackManager, &QTrackManager::emitRefreshTrack, this, &QGMTimeLineWgt::markRowsStale);
    connect(m_trackManager, &QTrackManager::emitDeleteAllTrack, this, &QGMTimeLineWgt::markRowsStale);
    connect(m_trackManager, &QTrackManager::emitCombinedMediaChanged, this, &QGMTimeLineWgt::markRowsStale);
    ensureRows();
    // The top row shows the highest track index.
    m_sortModel->sort(0, Qt::DescendingOrder);
}

QGMTimeLineWgt::~QGMTimeLineWgt()
{
    m_sortModel->setSourceModel(nullptr);
    m_model->setRows(nullptr);
    // A running export may keep the manager alive: leave it nothing of ours.
    m_trackManager->setTimeLine(nullptr);
    // Bridges delete their halves while the clips that hold them still exist.
    if (QTLTransitionManager *transitions = m_trackView->transitionManager())
        transitions->deleteAllBridges();
    m_trackManager->setUndoManager(nullptr);
    m_trackManager->setTransitionManager(nullptr); // they go with the track view
    m_trackManager->setMotionManager(nullptr);
    m_trackManager->release();
    delete m_info;
}

QTrackManager *QGMTimeLineWgt::trackManager(bool retain) const
{
    if (retain)
        m_trackManager->retain();
    return m_trackManager;
}

QGMTLUndoManager *QGMTimeLineWgt::undoManager() const { return m_undoManager; }
QTrackView *QGMTimeLineWgt::trackView() const { return m_trackView; }
QTLTimelineInfo *QGMTimeLineWgt::timelineInfo() const { return m_info; }
QTrackSortModel *QGMTimeLineWgt::sortModel() const { return m_sortModel; }

void QGMTimeLineWgt::ensureRows() const
{
    // Moves that emit nothing (swapTrackItem, the reverse track) keep the count
    // but not the order: compare the list itself, which is cheap for tracks.
    const QVector<QTreeNode *> &tracks = m_trackManager->root()->children();
    if (!m_rowsStale && m_rows.size() == tracks.size()) {
        bool same = true;
        for (int i = 0; i < tracks.size() && same; ++i)
            same = m_rows.at(i) == tracks.at(i);
        if (same)
            return;
    }
    m_rowsStale = false;
    m_rows.clear();
    for (QTreeNode *track : m_trackManager->root()->children())
        m_rows.append(track);
    m_model->setRows(&m_rows);
}

int QGMTimeLineWgt::viewRowOfModelRow(int row) const
{
    ensureRows();
    if (row < 0 || row >= m_model->rowCount())
        return -1;
    return m_sortModel->mapFromSource(m_model->index(row, 0)).row();
}

int QGMTimeLineWgt::modelRowOfViewRow(int row) const
{
    ensureRows();
    if (row < 0 || row >= m_sortModel->rowCount())
        return -1;
    return m_sortModel->mapToSource(m_sortModel->index(row, 0)).row();
}

QTrackItemChunk *QGMTimeLineWgt::trackAtRow(int viewRow) const
{
    return trackOfIndex(modelIndex(viewRow));
}

QModelIndex QGMTimeLineWgt::modelIndex(int viewRow) const
{
    ensureRows();
    return m_sortModel->index(viewRow, 0);
}

QTrackItemChunk *QGMTimeLineWgt::trackOfIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    auto *record = static_cast<IBaseChunk *>(index.data(Qt::UserRole + 3).value<void *>());
    return dynamic_cast<QTrackItemChunk *>(record);
}

QTrackItemChunk *QGMTimeLineWgt::insertTrack(int, int row)
{
    if (row < 0 || row > m_trackManager->trackCount())
        return nullptr;
    QTrackItemChunk *track = m_trackManager->createTrack();
    track->setName(tr("Track").toUtf8());
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("Insert Track"));
        m_trackManager->insertTrack(track, row);
    }
    return track;
}

void QGMTimeLineWgt::deleteTrack(int viewRow)
{
    QTrackItemChunk *track = trackAtRow(viewRow);
    if (!track || track->isEmptyTrack() || track->isReverseTrack() || track->isMainTrack())
        return;
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("delect this Track"));
        m_trackManager->removeTrack(track);
    }
}

void QGMTimeLineWgt::refreshTrack(QTrackItemChunk *track)
{
    ensureRows();
    const int row = m_trackManager->trackIndex(track);
    if (row >= 0)
        m_model->refreshRow(row);
}

void QGMTimeLineWgt::trackMoveTo(int fromViewRow, int toViewRow)
{
    if (fromViewRow == toViewRow)
        return;
    QTrackItemChunk *moved = trackAtRow(fromViewRow);
    QTrackItemChunk *target = trackAtRow(toViewRow);
    if (!moved || !target)
        return;
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("track change row"));
        m_trackManager->trackMoveInstallToTrack(moved, target);
        recordUndoCommand<GMTLTrackRowChangeCommand>(m_undoManager, this, fromViewRow, toViewRow);
    }
}

QMediaBlockChunk *QGMTimeLineWgt::createMediaBlock(qint64 length, int mediaType)
{
    QMediaBlockChunk *clip = m_trackManager->createMediaBlock(length, mediaType);
    if (clip)
        clip->setBool(MEDIA_IS_IN_KEY, true);
    return clip;
}

void QGMTimeLineWgt::addBlockToTrack(QTrackItemChunk *track, QMediaBlockChunk *clip, bool update)
{
    if (!track || !clip)
        return;
    const int state = clip->checkState();
    m_trackManager->addBlockChunk(track, clip);
    clip->setCheckState(state);
    // A clip put back (undo) rejoins its group, or leaves a group that is gone.
    if (clip->groupIndex() != -1)
        m_groupManager->restoreGroupsOf({clip});
    if (!update)
        return;
    const qint64 end = clip->startTime() + clip->duration();
    if (m_trackManager->comparePlayDuration(end) != -1)
        m_trackManager->setPlayDuration(end);
    m_trackView->updateHorizontalRange();
    m_trackView->update();
    m_trackManager->emitBlockSelectChangeSignal();
    refreshTrack(track);
}

void QGMTimeLineWgt::removeBlockFromTrack(QTrackItemChunk *track, QMediaBlockChunk *clip, bool update)
{
    if (!track || !clip)
        return;
    m_trackManager->removeBlockChunk(track, clip, true);
    if (!update)
        return;
    m_trackView->refreshPlayDuration();
    m_trackView->updateHorizontalRange();
    m_trackView->update();
    m_trackManager->emitBlockSelectChangeSignal();
}

void QGMTimeLineWgt::setTrackVisible(const QModelIndex &index, bool visible)
{
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track)
        return;
    recordUndoCommand<GMTLSetTrackVisibleCommand>(m_undoManager, this, track, visible);
    m_trackManager->setTrackVisible(track, visible);
    refreshTrack(track);
}

void QGMTimeLineWgt::setTrackLocked(const QModelIndex &index, bool locked)
{
    QTrackItemChunk *track = trackOfIndex(index);
    if (!track)
        return;
    recordUndoCommand<GMTLSetTrackLockedCommand>(m_undoManager, this, track, locked);
    m_trackManager->setTrackLocked(track, locked);
    refreshTrack(track);
}
