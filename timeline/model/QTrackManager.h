#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

class QBaseTrackChunk;
class QGMTimeLineWgt;
class QGMTLUndoManager;
class QEffectHeadTailChunk;
class QMediaBlockChunk;
class QMediaDataRefresh;
class QTLMotionManager;
class QTLTransitionManager;
class QTrackItemChunk;

// Owns the timeline's track tree and is the one place through which tracks
// and clips are added, removed, reordered, copied and selected.
//
// Guarantees after every operation:
//  - the root's children are the tracks in row order and every track's
//    index() equals its row (insertTrack, removeTrack and the move slots keep
//    it; addReverseTrack leaves the renumbering to the timeline widget);
//  - every change goes out as a signal (the play manager, the views and the
//    work area listen); clips split off another clip (linked source set) are
//    added and removed without block signals;
//  - the play duration is the end of the latest item unless a fixed duration
//    freezes it.
// Undo: while the undo manager is inside a group the operation records the
// command that undoes it (insertTrack under a pending parent command, the
// remove operations always pushed). Commands get the timeline widget, through
// which they find tracks and clips again by key.
// Ownership: the manager owns the root, the tracks, their items, the
// clipboard copies and the media data refresh; removeBlockChunk and
// removeReverseTrack only detach. In a manager serving a combined clip the
// root and everything below it belong to that clip.
// Counted by hand: the count starts at 1, release() deletes at zero.
class QTrackManager : public QObject
{
    Q_OBJECT
public:
    explicit QTrackManager(QObject *parent = nullptr);
    ~QTrackManager() override;

    // The first manager constructed while none is registered.
    static QTrackManager *currentManager();

    void retain();
    void release();
    int referenceCount() const;

    void setUndoManager(QGMTLUndoManager *manager);
    QGMTLUndoManager *undoManager() const;
    void setTimeLine(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timeLine() const;
    void setTransitionManager(QTLTransitionManager *manager);
    QTLTransitionManager *transitionManager() const;
    void setMotionManager(QTLMotionManager *manager);
    QTLMotionManager *motionManager() const;

    QMediaBlockChunk *ownerChunk() const;
    QTrackItemChunk *root() const;
    QMediaDataRefresh *mediaDataRefresh() const;
    const QList<QMediaBlockChunk *> &clipboardList() const;
    qint64 clipboardStart() const;
    int clipboardTrackRow() const;

    QTrackItemChunk *createTrack();
    int trackCount() const;
    int trackIndex(const QTrackItemChunk *track) const;
    QTrackItemChunk *trackAt(int row) const;
    int checkedCount() const;
    int totalBlockCount() const;
    void insertTrack(QTrackItemChunk *track, int row);
    void removeTrack(QTrackItemChunk *track);
    void removeEmptyTracks();
    void deleteAllTracks();
    void renumberTracks();
    QTrackItemChunk *trackAbove(const QTrackItemChunk *track) const;
    bool addReverseTrack();
    bool removeReverseTrack();
    void setTrackVisible(QTrackItemChunk *track, bool visible);
    void setTrackLocked(QTrackItemChunk *track, bool locked);
    void setAllHeadTailChecked(bool checked);
    // The checked opening and closing items of the clips on this manager's tracks (visible ones only, on
    // request), found through the program's checked items rather than by walking the clips.
    void checkedHeadTails(std::vector<QEffectHeadTailChunk *> &out, bool visibleTracksOnly) const;

    QMediaBlockChunk *createMediaBlock(qint64 duration, int mediaType);
    QMediaBlockChunk *addMediaBlock(QTrackItemChunk *track, qint64 duration, qint64 start, int mediaType,
                                    qint64 trimLeft, qint64 trimRight);
    void addBlockChunk(QTrackItemChunk *track, QMediaBlockChunk *clip);
    void removeBlockChunk(QTrackItemChunk *track, QMediaBlockChunk *clip, bool stopRefresh);
    void operateBlock(QMediaBlockChunk *clip, int operation);
    bool copyBlockChunk(QMediaBlockChunk *destination, QMediaBlockChunk *source);
    void selectedBlocks(QList<QMediaBlockChunk *> &out);
    void blocksOfType(QList<QMediaBlockChunk *> &out, int mediaType);
    void deleteSelectedBlocks();
    void rippleDeleteSelectedBlocks();
    bool copySelectedBlocks();
    void clearClipboard();
    bool setCombinedClip(QMediaBlockChunk *clip);

    qint64 playDuration() const;
    void setPlayDuration(qint64 t);
    void setFixedPlayDuration(qint64 t);
    int comparePlayDuration(qint64 t) const;

    void emitTrackOpeateChangeSignal();
    void emitBlockSelectChangeSignal();
    void emitRefreshBlockSignal(QMediaBlockChunk *clip);
    void emitBlockChunkCopyDataSignal(QMediaBlockChunk *clip, QVariant &data);

signals:
    void emitDeleteAllTrack();
    void emitAddedTrack(QTrackItemChunk *track);
    void emitRefreshTrack(QTrackItemChunk *track);
    void emitDeletedTrack(QTrackItemChunk *track);
    void emitAddedBlock(QMediaBlockChunk *clip);
    void emitDeletedBlock(QMediaBlockChunk *clip, bool stopRefresh);
    void emitTrackVisible(QTrackItemChunk *track, bool visible);
    void emitTrackLocked(QTrackItemChunk *track, bool locked);
    void emitPlayDurationChange(qlonglong duration);
    void emitTrackOpeateChange();
    void emitRefreshBlock(QMediaBlockChunk *clip);
    void emitBlockOperatedChange(QMediaBlockChunk *clip, int operation);
    void emitBlockSelectChange();
    void emitBlockChunkCopyData(QMediaBlockChunk *clip, QVariant &data);
    void emitBlockChunkCopyAudioData(QMediaBlockChunk *clip, QVariant &data);
    void emitBlockRefreshMediaData(QMediaBlockChunk *clip);
    void emitSpeedRateChange(QMediaBlockChunk *clip);
    void emitSpeedMultiChange(QMediaBlockChunk *clip);
    void emitKeyframeChange(QMediaBlockChunk *clip);
    void emitCombinedMediaChanged();

public slots:
    bool swapTrackItem(QTrackItemChunk *first, QTrackItemChunk *second);
    bool trackMoveInstallToTrack(QTrackItemChunk *moved, QTrackItemChunk *target);

private:
    void passOperationIntoCombined(QMediaBlockChunk *clip, int operation);
    void deselectTrackContent(QTrackItemChunk *track);
    void releaseAttachedItems(QMediaBlockChunk *clip);
    bool recording() const;

    struct Private;
    Private *d;
};
