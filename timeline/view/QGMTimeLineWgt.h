#pragma once

#include <QModelIndex>
#include <QWidget>

#include "widgets/QBaseDetailsModel.h"

class QAuxiliaryLineDelegate;
class QGMTLUndoManager;
class QMediaBlockChunk;
class QScrollBar;
class QTLBlockGroupManager;
class QTLMediaChunk;
class QTLMenuManager;
class QTLPlayControl;
class QTLTimelineInfo;
class QTimeSignView;
class QTimeTickView;
class QTrackDelegate;
class QTrackHeaderView;
class QTrackItemChunk;
class QTrackManager;
class QTrackModel;
class QTrackSortModel;
class QTrackView;

// The editor's multi-track timeline as one widget: the time ruler with the
// play head strip and the marker ruler over it, the track header column, the
// track rows, the guide-line overlay and a horizontal scroll bar shared by
// all of them, plus the track manager (one reference), the undo manager, the
// clip groups and the scale record. Every other part reaches them through
// the accessors below.
//
// Tracks show newest on top: the proxy sorts the reverse spacer (height 0)
// first, then the one empty track kept for drops, then the others by
// descending row number. A model row is a track's index in the manager, a
// view row its row in the proxy.
class QGMTimeLineWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QGMTimeLineWgt(QWidget *parent = nullptr);
    ~QGMTimeLineWgt() override;

    // With retain the caller gets a reference of its own and releases it later.
    QTrackManager *trackManager(bool retain) const;
    QGMTLUndoManager *undoManager() const { return m_undoManager; }
    QTrackView *trackView() const { return m_trackView; }
    QTimeTickView *timeTickView() const { return m_ruler; }
    QTLPlayControl *playControl() const { return m_playControl; }
    QTimeSignView *timeSignView() const { return m_timeSignView; }
    QAuxiliaryLineDelegate *auxiliaryLineDelegate() const { return m_overlay; }
    QTrackHeaderView *trackHeaderView() const { return m_header; }
    QTrackDelegate *trackDelegate() const { return m_trackDelegate; }
    QTLBlockGroupManager *blockGroupManager() const { return m_groupManager; }
    QTLMenuManager *menuManager() const { return m_menuManager; }
    QTLTimelineInfo *timelineInfo() const { return m_info; }
    QTrackSortModel *sortModel() const { return m_sortModel; }
    QScrollBar *horizontalScrollBar() const { return m_hBar; }
    QWidget *cornerWidget() const { return m_cornerWidget; }
    bool isReverseOrder() const { return true; }
    bool keysEnabled() const { return m_keysEnabled; }
    QTLMediaChunk *combinedClip() const;

    // Rows and tracks.
    QModelIndex modelIndex(int row, int column = 0) const;
    int viewRowOfModelRow(int row) const;
    int modelRowOfViewRow(int row) const;
    int trackCount() const;
    QTrackItemChunk *trackAtRow(int viewRow) const;
    int rowOfTrack(QTrackItemChunk *track) const;
    void refreshRow(int viewRow);
    void refreshTrack(QTrackItemChunk *track);
    void refreshLastRow();
    void resizeHeaderSection(int row, int size);
    // The first argument is not used; row is a model row (the manager's index).
    QTrackItemChunk *insertTrack(int unused, int row);
    QTrackItemChunk *appendTrack();
    void deleteTrack(int viewRow);
    void deleteEmptyTracks();
    bool ensureEmptyTrack();
    void setRowTrackVisible(int viewRow, bool visible);
    void setRowTrackLocked(int viewRow, bool locked);
    bool isRowTrackVisible(int viewRow, bool *out) const;
    bool isRowTrackLocked(int viewRow, bool *out) const;

    // Clips on tracks; the model work is the track manager's.
    QMediaBlockChunk *createMediaBlock(qint64 length, int mediaType);
    QMediaBlockChunk *copyMediaBlock(QTLMediaChunk *source);
    void setBlockTrim(QTLMediaChunk *block, qint64 trimLeft, qint64 trimRight);
    bool addBlockToTrack(QTrackItemChunk *track, QMediaBlockChunk *clip, bool update);
    bool removeBlockFromTrack(QTrackItemChunk *track, QMediaBlockChunk *clip, bool update);
    // For commands replayed by undo and redo: the clip joins or leaves at once; play duration,
    // scroll range, the selection signal and the rows follow once at the end of the undo step.
    bool addBlockToTrackInStep(QTrackItemChunk *track, QMediaBlockChunk *clip);
    bool removeBlockFromTrackInStep(QTrackItemChunk *track, QMediaBlockChunk *clip);
    QMediaBlockChunk *addStoredBlock(QTrackItemChunk *track, qint64 duration, qint64 start, int mediaType,
                                     qint64 trimLeft, qint64 trimRight);
    void refreshBlock(QTLMediaChunk *block);
    bool setTimelineDuration(qint64 us);

    // Layout and parts.
    void setRulerHeight(int height);
    int rulerHeight() const { return m_rulerHeight; }
    void setHeaderWidth(int width);
    int headerWidth() const { return m_headerWidth; }
    void setCornerWidget(QWidget *widget);
    void setVerticalScrollBar(QScrollBar *bar);
    void setHorizontalScrollBar(QScrollBar *bar);
    void setKeysEnabled(bool on) { m_keysEnabled = on; }
    void setTrackClickSelects(bool on) { m_trackClickSelects = on; }

    // Whole-timeline operations.
    void resetTimeline();
    bool loadCombinedClip(QTLMediaChunk *clip);
    bool addMediaToCombined(QTLMediaChunk *clip);

public slots:
    void setTrackVisible(const QModelIndex &index, bool visible);
    void setTrackLocked(const QModelIndex &index, bool locked);
    void setTrackName(const QModelIndex &index, const QString &name);
    void trackExchange(int, int) {}
    void trackMoveTo(int fromViewRow, int toViewRow);
    QTrackItemChunk *getEmptyTrack() const;
    void onDisableTrack(const QModelIndex &index);
    void onUndisableTrack(const QModelIndex &index);
    void onLockedTrack(const QModelIndex &index);
    void onUnLockedTrack(const QModelIndex &index);
    void timeTickScaleChange();
    void timeTickFixedChange();
    void barRangeChange(int min, int max);
    void trackClicked(int viewRow);
    void HScrollBarPressed();
    void HScrollBarReleased();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshAtStepEnd();
    QTrackItemChunk *trackOfIndex(const QModelIndex &index) const;
    void ensureRows() const;
    void syncRows(QTrackItemChunk *leaving = nullptr) const;
    void applyRowHeights() const;
    void applyTrackOrder();
    void connectScrollBars();
    void connectHorizontalBar();
    void layoutChildren();
    void initHeaderStates(QTrackItemChunk *track);
    void setHeaderStates(QTrackItemChunk *track, int first, bool firstValue);

    QTimeTickView *m_ruler = nullptr;
    QTrackHeaderView *m_header = nullptr;
    QTrackView *m_trackView = nullptr;
    QScrollBar *m_hBar = nullptr;
    bool m_hBarExternal = false;
    QTrackModel *m_model = nullptr;
    QTrackSortModel *m_sortModel = nullptr;
    QTrackDelegate *m_trackDelegate = nullptr;
    QTrackManager *m_trackManager = nullptr;
    int m_rulerHeight = 40;
    int m_headerWidth = 100;
    QAuxiliaryLineDelegate *m_overlay = nullptr;
    QTLPlayControl *m_playControl = nullptr;
    QGMTLUndoManager *m_undoManager = nullptr;
    QTimeSignView *m_timeSignView = nullptr;
    QTLBlockGroupManager *m_groupManager = nullptr;
    QTLMenuManager *m_menuManager = nullptr;
    bool m_cornerWidgetExternal = false;
    QWidget *m_cornerWidget = nullptr;
    bool m_keysEnabled = true;
    QTLTimelineInfo *m_info = nullptr;
    bool m_trackClickSelects = false;
    mutable QChunkRows m_rows;
};
