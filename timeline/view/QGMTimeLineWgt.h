#pragma once

#include <QModelIndex>
#include <QWidget>

#include "widgets/QBaseDetailsModel.h"

class QGMTLUndoManager;
class QMediaBlockChunk;
class QTLBlockGroupManager;
class QTLTimelineInfo;
class QTrackItemChunk;
class QTrackManager;
class QTrackModel;
class QTrackSortModel;
class QTrackView;

// The editor's timeline widget: owns the track manager (one reference), the
// undo manager, the scale and the track view, and shows the tracks through a
// track model behind a sorting proxy. Track indexes of the manager are model
// rows; the sorted order the user sees is the view row.
class QGMTimeLineWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QGMTimeLineWgt(QWidget *parent = nullptr);
    ~QGMTimeLineWgt() override;

    // With retain the caller gets a reference of its own and releases it later.
    QTrackManager *trackManager(bool retain) const;
    QGMTLUndoManager *undoManager() const;
    QTrackView *trackView() const;
    QTLBlockGroupManager *blockGroupManager() const { return m_groupManager; }
    QTLTimelineInfo *timelineInfo() const;
    QTrackSortModel *sortModel() const;

    int viewRowOfModelRow(int row) const;
    int modelRowOfViewRow(int row) const;
    QTrackItemChunk *trackAtRow(int viewRow) const;
    QModelIndex modelIndex(int viewRow) const;

    QTrackItemChunk *insertTrack(int unused, int row);
    void deleteTrack(int viewRow);
    void refreshTrack(QTrackItemChunk *track);
    void trackMoveTo(int fromViewRow, int toViewRow);

    QMediaBlockChunk *createMediaBlock(qint64 length, int mediaType);
    void addBlockToTrack(QTrackItemChunk *track, QMediaBlockChunk *clip, bool update);
    void removeBlockFromTrack(QTrackItemChunk *track, QMediaBlockChunk *clip, bool update);

public slots:
    void setTrackVisible(const QModelIndex &index, bool visible);
    void setTrackLocked(const QModelIndex &index, bool locked);

private:
    QTrackItemChunk *trackOfIndex(const QModelIndex &index) const;
    // The model shows the manager's track list; any track change marks it stale
    // and the next look-up rebuilds it, after the manager has finished the change.
    void markRowsStale() { m_rowsStale = true; }
    void ensureRows() const;

    QTLTimelineInfo *m_info;
    QGMTLUndoManager *m_undoManager;
    QTrackManager *m_trackManager;
    QTrackView *m_trackView;
    QTLBlockGroupManager *m_groupManager;
    QTrackModel *m_model;
    QTrackSortModel *m_sortModel;
    mutable QChunkRows m_rows;
    mutable bool m_rowsStale = true;
};
