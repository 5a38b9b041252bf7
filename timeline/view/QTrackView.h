#pragma once

#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/view/QTrackDelegate.h"

#include <QBasicTimer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTableView>
#include <vector>

class QAuxiliaryLineDelegate;
class QTLMediaBlockEvent;
class QBaseTrackChunk;
class QGMTLUndoManager;
class QGMTimeLineWgt;
class QHeaderView;
class QMimeData;
class QScrollBar;
class QTLAudioEventFilter;
class QTLCutEventFilter;
class QTLHeadTailEventFilter;
class QTLHeadTailManager;
class QTLKeyframeEventFilter;
class QTLMediaChunk;
class QTLMediaSignEventFilter;
class QTLMotionEventFilter;
class QTLMotionManager;
class QTLPlayControl;
class QTLSpeedRateEventFilter;
class QTLTimelineInfo;
class QTLTransitionEventFilter;
class QTLTransitionManager;
class QEffectHeadTailChunk;
class QMediaBlockChunk;
class QTimeSignView;
class QTrackDelegate;
class QTrackItemChunk;
class QTrackManager;
class QTrackModel;
class QTrackSortModel;
struct QTLMediaTimeInfo;

// The track rows of the timeline: a table with one column and one row per
// track (rows of the sorting proxy), painted by the row delegate. It owns the
// editors of the items attached to clips; models, managers, header, delegate,
// scroll bar, play head, marker ruler and overlay belong to the timeline
// widget and arrive through the wiring setters, so every query tolerates a
// missing collaborator. Horizontal scrolling goes through the timeline's
// shared bar: content x = viewport x + its value.
class QTrackView : public QTableView
{
    Q_OBJECT
public:
    using MediaTypeTextProvider = QString (*)(QTLMediaChunk *);

    explicit QTrackView(QGMTimeLineWgt *timeline);
    ~QTrackView() override;

    // Wiring, called by the timeline widget while it builds itself.
    void setHorizontalBar(QScrollBar *bar);
    QScrollBar *horizontalBar() const { return m_hBar; }
    void setSortModel(QTrackSortModel *proxy);
    void setSourceModel(QTrackModel *model) { m_sourceModel = model; }
    void setTrackHeaderView(QHeaderView *header);
    void setTrackDelegate(QTrackDelegate *delegate);
    QTrackDelegate *trackDelegate() const { return m_delegate; }
    void setTrackManager(QTrackManager *manager);
    QTrackManager *trackManager() const { return m_trackManager; }
    void setGuideLineOverlay(QAuxiliaryLineDelegate *overlay) { m_overlay = overlay; }
    QAuxiliaryLineDelegate *guideLineOverlay() const { return m_overlay; }
    void setPlayControl(QTLPlayControl *control);
    QTLPlayControl *playControl() const { return m_playControl; }
    void setTimeSignView(QTimeSignView *view) { m_timeSignView = view; }
    QTimeSignView *timeSignView() const { return m_timeSignView; }
    QGMTLUndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(QGMTLUndoManager *manager);

    // Configuration by the owners of the timeline.
    void setMouseOperation(int mode) { m_mouseOperation = mode; }
    int mouseOperation() const { return m_mouseOperation; }
    // In mode 1 (all tracks) hidden tracks stay editable and hiding a track keeps its selection.
    void setTrackEditMode(int mode) { m_trackEditMode = mode; }
    int trackEditMode() const { return m_trackEditMode; }
    void setClipEditingEnabled(bool on) { m_clipEditingEnabled = on; }
    bool isClipEditingEnabled() const { return m_clipEditingEnabled; }
    void setAcceptedSuffixes(const QString &text) { m_acceptedSuffixes = text; }
    QString acceptedSuffixes() const { return m_acceptedSuffixes; }
    void setAcceptDroppedFolders(bool on) { m_acceptFolders = on; }
    bool acceptDroppedFolders() const { return m_acceptFolders; }
    void setTimelineSnap(bool on) { m_timelineSnap = on; }
    bool isTimelineSnap() const { return m_timelineSnap; }
    void setBackgroundColor(const QColor &colour);
    QColor backgroundColor() const { return m_background; }
    void setRubberBandColors(const QColor &fill, const QColor &outline);
    QColor rubberBandFill() const { return m_bandFill; }
    QColor rubberBandOutline() const { return m_bandOutline; }
    void setMediaTypeTextProvider(MediaTypeTextProvider provider) { m_typeText = provider; }
    MediaTypeTextProvider mediaTypeTextProvider() const { return m_typeText; }
    void setCanExtendBeyondSource(bool on) { m_beyondSource = on; }
    bool canExtendBeyondSource() const { return m_beyondSource; }
    void setClickToSeek(bool on) { m_clickToSeek = on; }
    bool isClickToSeek() const { return m_clickToSeek; }
    void setMouseEditActive(bool on) { m_mouseEditActive = on; }
    bool isMouseEditActive() const { return m_mouseEditActive; }
    void setToolTipsEnabled(bool on) { m_toolTipsEnabled = on; }
    bool toolTipsEnabled() const { return m_toolTipsEnabled; }
    // Right clicks open the timeline's own menus; off, the view emits emitShowCustomContextMenu.
    void setBuiltInMenus(bool on) { m_builtInMenus = on; }
    bool builtInMenus() const { return m_builtInMenus; }
    // The "Show_Cursor_Jump" preference the work area copies in; fitting of clips added to a combined clip.
    void setCursorJumpPreference(bool on) { m_cursorJump = on; }
    bool cursorJumpPreference() const { return m_cursorJump; }

    // The editors of the items attached to clips, and their managers.
    QTLTransitionEventFilter *transitionEventFilter() const { return m_transitionFilter; }
    QTLAudioEventFilter *audioEventFilter() const { return m_audioFilter; }
    QTLMotionEventFilter *motionEventFilter() const { return m_motionFilter; }
    QTLHeadTailEventFilter *headTailEventFilter() const { return m_headTailFilter; }
    QTLMediaSignEventFilter *mediaSignEventFilter() const { return m_signFilter; }
    QTLKeyframeEventFilter *keyframeEventFilter() const { return m_keyframeFilter; }
    QTLSpeedRateEventFilter *speedRateEventFilter() const { return m_speedFilter; }
    QTLMediaBlockEvent *mediaBlockEvent() const { return m_blockEvent; }
    QTLCutEventFilter *cutEventFilter() const { return m_cutFilter; }
    QTLTransitionManager *transitionManager() const;
    QTLMotionManager *motionManager() const;
    QTLHeadTailManager *headTailManager() const;
    QGMTimeLineWgt *timeLine() const { return m_timeline; }
    QTLTimelineInfo *timelineInfo() const;
    qint64 fixedDuration() const;
    bool isReverseOrder() const;
    QString blockMimeType() const { return m_blockMimeType; }
    std::vector<qint64> &snapTimes() { return m_snapTimes; }
    bool canAutoExtend() const { return fixedDuration() == 0 && m_endMargin; }

    // Queries shared by the timeline's parts.
    bool isTrackEditable(const QTrackItemChunk *track) const;
    QTrackItemChunk *trackOfRow(int viewRow) const;
    bool canSplitAtPlayhead() const;
    QTLMediaChunk *findSplittableClip(QTrackItemChunk *track, qint64 t, bool selectedOnly) const;
    void collectSplitBlocks(QList<QTLMediaChunk *> &out, qint64 t) const;
    bool fitToFixedLength(QTLMediaChunk *block) const;
    void trackAndBlockAt(const QPoint &p, QTrackItemChunk **track, QTLMediaChunk **block) const;
    int rowAtPoint(const QPoint &p) const;
    int modelRowAtPoint(const QPoint &p) const;
    QPoint viewportToContents(const QPoint &p) const;
    QRect rubberBandRect(const QPoint &a, const QPoint &b) const;
    void ensureRowVisible(int row);
    // Paste: the transitions a copied block carried, kept on the new block and rebuilt once all are placed.
    void keepTransitionRecords(QMediaBlockChunk *block, QMediaBlockChunk *copy);
    // Split: the first part keeps (and shortens) its start transition, the second takes the end one.
    void splitTransitions(QMediaBlockChunk *first, QMediaBlockChunk *second, qint64 firstLength);
    void rebuildPastedTransitions(const QList<QPair<QMediaBlockChunk *, QMediaBlockChunk *>> &pasted);
    // Rebuilds the overlay's guide lines at the next paint (editors outside the view call it).
    void refreshGuideLines();
    bool isCursorInside(QWidget *widget, int left, int top, int right, int bottom) const;
    void matchGuideLines(int row, int x1, int x2);
    // A selected clip's row and edges, for guide lines at the unselected edges they meet.
    struct GuideProbe
    {
        int row, x1, x2;
    };
    // The same lines as matchGuideLines for each probe in turn, with one walk over the clips for all of them.
    void matchGuideLines(const std::vector<GuideProbe> &probes);
    bool canSeekNeighbourClip(bool forward) const;
    void seekNeighbourClip(bool forward);

    // Horizontal range of the shared scroll bar.
    int maxBlockExtent() const;
    qint64 maxBlockEnd() const;
    void setHorizontalRange(int extent);
    void updateHorizontalRange();
    int horizontalExtent() const;

    void refreshPlayDuration();
    bool ensureEmptyTrack();
    void resetEditors();
    void clearClipboard();

    void saveBlockTimes(QTLMediaTimeInfo &out, const QMediaBlockChunk *clip) const;
    void restoreBlockTimes(const QTLMediaTimeInfo &times, QMediaBlockChunk *clip, int operation);

    // For commands replayed by undo and redo: the same changes, with what
    // follows them (play duration and scroll range, the selection signal,
    // the split check) done once at the end of the undo step, so that a step
    // of many commands does not walk every track or clip once per command.
    void restoreBlockTimesInStep(const QTLMediaTimeInfo &times, QMediaBlockChunk *clip, int operation);
    bool setBlockCheckedInStep(QMediaBlockChunk *clip, int state);
    void announceSelectionAtStepEnd();
    void refreshExtentAtStepEnd();

    // Selection of clips and of the items attached to them.
    void deselectAllBlocks();
    // Clears the selection of every clip (any track) and announces a change.
    void clearAllSelection();
    // Unchecks every clip without announcing it.
    void uncheckAllBlocks();
    // False when the clip is null or already in that state.
    bool setBlockChecked(QMediaBlockChunk *clip, int state);
    void selectAllBlocks();
    void deleteSelectedBlocks();
    void copySelectedBlocks();
    void cutSelectedBlocks();
    // Splits each listed clip at t into two clips of its track (the right part is a new clip).
    bool splitBlocks(const QList<QTLMediaChunk *> &blocks, qint64 t, bool selectedOnly, QTLMediaChunk *companion,
                     bool keepGroup);
    void selectTrackBlocks(int row);
    void setBlockSelected(QMediaBlockChunk *block, bool select);
    void collectSelectedBlocks(QList<QMediaBlockChunk *> &out) const;
    bool selectionDiffersFrom(const QList<QMediaBlockChunk *> &list) const;
    bool isClipboardEmpty() const;
    // Rows of the track model (source rows); -1 when none fits.
    int findPasteRow(qint64 t, int startRow) const;
    int findFreeRow(qint64 t, qint64 length, int startRow, bool belowOccupied) const;
    // t in microseconds, row a row of the view.
    void pasteBlocks(qint64 t, int row);
    void pasteAtPlayhead();
    // The time under a viewport point (scroll included) and the row under it.
    void pasteAtPoint(const QPoint &point);
    void trimToPlayhead(bool atStart);
    void trimSelectedAt(bool atStart, qint64 t);
    void changeBlockDuration(QMediaBlockChunk *block, qint64 duration);
    void setBlockReversed(QMediaBlockChunk *block, bool reversed);
    void rippleDeleteSelectedBlocks();
    bool addBlocksAtPlayTime(const QList<QMediaBlockChunk *> &blocks, int row, bool checkRowsFromStart);
    bool insertBlocksAtTime(const QList<QMediaBlockChunk *> &blocks, qint64 t, int row, bool checkRowsFromStart);
    void splitAtPlayhead();
    bool splitSelectedAt(qint64 t);

    // Drops: files from other programs, library media of this process as pending blocks.
    bool isSuffixAccepted(const QString &suffix) const;
    // The block type counts only from a widget of this process with a token the registry knows.
    bool isBlockDragAcceptable(const QMimeData *data, const QObject *source) const;
    QMediaBlockChunk *createPendingBlock(qint64 duration, int mediaType);
    const QList<QTLMediaChunk *> &pendingBlocks() const { return m_pendingBlocks; }
    void placePendingBlocks(bool commit);
    void setPendingDragging(bool on);
    void removePendingBlocks();
    void deletePendingBlocks();
    QTrackItemChunk *findDropTrack(const QPoint &p, qint64 length, int &row, bool checkOverlap) const;
    QTrackItemChunk *dropTargetTrack() const { return m_dropTarget; }
    // A viewport point in the empty space under the last row.
    bool isBelowLastTrack(const QPoint &p) const;
    QStringList dropFiles() const { return m_dropFiles; }
    bool dragMoveCore(QDropEvent *event);
    // The drag's source is passed apart: Qt knows it only while a real drag runs.
    bool handleDragEnter(QDropEvent *event, const QObject *source);
    void handleDragLeave();
    bool handleDrop(QDropEvent *event);
    // Before a drop below the last track: the clips the drop commits move onto a new track.
    void moveDropToOwnTrack();
    void setDropEnabled(bool on) { m_dropEnabled = on; }
    // The drag events the track header forwards.
    virtual void headerDragEnterEvent(QDropEvent *event);
    virtual void headerDragLeaveEvent(QDropEvent *event);
    virtual void headerDragMoveEvent(QDropEvent *event);
    virtual void headerDropEvent(QDropEvent *event);
    void refreshAttachedItems();
    // 1 repaint (the tree counts the selection), 2 head-tail editor reset, 4 transition refresh.
    void refreshAttachedItemsByMask(int mask);
    // The same for a command replayed by undo or redo (the bridges follow their clips at the end of the step).
    void refreshAttachedItemsInStep(int mask);
    void deselectHeadTails();

    // Mouse input: snap times, rubber band, hover, the clip editor's tip.
    void prepareSnapTimes(bool recordMoveState);
    // The same, and in the same walk the selected and the unselected clip that end last (the first of equals).
    void prepareSnapTimes(bool recordMoveState, QMediaBlockChunk *&lastSelected, QMediaBlockChunk *&lastUnselected);
    void collectBlockEdgeTimes(std::vector<qint64> &out) const;
    qint64 nearestTimeDelta(const std::vector<qint64> &snapTimes, const std::vector<qint64> &edgeTimes) const;
    void updateRubberBandSelection();
    void rubberBandMouseMove(QMouseEvent *event);
    void updateHover(const QPoint &viewportPoint);
    void showBlockTip(bool show, const QPoint &position, const QString &text);
    // The rows' last paint is kept; a paint that finds only the view's place changed since (a scroll) moves it
    // and paints again only what came into view and the clips cut at the view's edges. Off, every paint draws
    // all rows as the item view does, and what is kept waits for it to be on again.
    void setKeepsFrames(bool on) { m_keepsFrames = on; }
    bool keepsFrames() const { return m_keepsFrames; }
    // Paints answered by moving the kept frame since the view was made.
    int movedFramePaints() const { return m_movedFrames; }
    bool isRubberBandActive() const { return m_bandActive; }
    QRect rubberBandArea() const { return m_bandRect; }
    bool isCtrlHeld() const { return m_ctrlHeld; }
    bool isInternalDrag() const { return m_internalDrag; }
    bool isAutoScrolling() const { return m_autoScrollTimer.isActive(); }
    QBaseTrackChunk *hoveredItem() const { return m_hoverItem; }
    // The text of the hover tip for an item (a clip, an opening or closing item or a bridge).
    QString hoverTipText(QBaseTrackChunk *item) const;
    // For the item editors: the item under the pointer (null hides the tip), the menu of a
    // transition (the built-in menus have none) and the speed menu.
    void setHoverItem(QBaseTrackChunk *item);
    void showContextMenu(const QPoint &point);
    void showSpeedMenu(const QPoint &point);

public slots:
    void checkSplitEnable(qlonglong t);
    void timeScaleChange();
    void horizontalValueChange(int value);
    void sectionResizedItem(int row, int oldSize, int newSize);
    void blockChunkDeleted(QMediaBlockChunk *clip, bool deleted);
    void headTailChunkDeleted(QEffectHeadTailChunk *item);

signals:
    void emitDropFiles(const QStringList &files);
    void emitDropAddChunk(QMimeData *data);
    void emitShowCustomContextMenu(const QPoint &point);
    void emitCopyBlockChange();
    void emitDragEnter();
    void emitDragLeave();
    void emitFinishDrop();
    void emitStartResize();
    void emitEndResize();
    void emitIsCanSplit(bool can);
    void emitDoubleClickMediaChunk(QMediaBlockChunk *clip);
    void emitSplitMergeGroup(int &merge);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // What a paint of the rows is made from: every write and data arrival, the view's geometry and look, and its
    // place (x, y), which alone may differ for the kept frame to be moved.
    struct FrameKey
    {
        quint64 writes = 0, touches = 0;
        QSize size;
        int format = -1;
        qint64 palette = 0;
        int rows = 0, columns = 0, length = 0, hidden = 0, width = 0, page = 0, xOffset = 0, dpi = 0;
        bool enabled = false;
        int x = 0, y = 0;
        bool sameBesidesPlace(const FrameKey &o) const;
    };
    FrameKey frameKey() const;
    bool paintKeptFrame(QPaintEvent *event);
    QRegion movedFrame(int dx, int dy);
    void paintFramePart(const QRect &part, bool whole);
    QRect rowsArea() const;
    // The rows hide whatever lies under them where they are.
    bool rowsCover() const;
    // The view's background over what a paint of the viewport covers, but under rows that hide it.
    void paintGround(QPainter &painter, const QRegion &painted) const;
    QImage m_frame;
    // Every clip the frame shows, as painted: one whose data arrived since is painted again.
    std::vector<QTrackDelegate::PaintedClip> m_frameClips;
    FrameKey m_frameKey;
    FrameKey m_lastKey;
    bool m_keepsFrames = true;
    int m_movedFrames = 0;

    void applyBlockTimes(const QTLMediaTimeInfo &times, QMediaBlockChunk *clip, int operation);
    void forgetHoveredItem();

    QGMTimeLineWgt *m_timeline;
    QTrackModel *m_sourceModel = nullptr;
    QTrackSortModel *m_sortModel = nullptr;
    QHeaderView *m_header = nullptr;
    QTrackDelegate *m_delegate = nullptr;
    bool m_endMargin = true;
    std::vector<qint64> m_snapTimes;
    bool m_timelineSnap = true;
    QAuxiliaryLineDelegate *m_overlay = nullptr;
    QString m_acceptedSuffixes;
    QString m_blockMimeType = QStringLiteral("image/x-timeLine-block");
    int m_mouseOperation = 0;
    int m_trackEditMode = 0;
    bool m_acceptFolders = true;
    QColor m_bandOutline = Qt::yellow;
    QColor m_bandFill = QColor(0, 0, 255, 10);
    bool m_clickToSeek = false;
    QTrackManager *m_trackManager = nullptr;
    QScrollBar *m_hBar = nullptr;
    QColor m_background = Qt::red;
    QTLPlayControl *m_playControl = nullptr;
    QTimeSignView *m_timeSignView = nullptr;
    bool m_mouseEditActive = false;
    MediaTypeTextProvider m_typeText = nullptr;
    QGMTLUndoManager *m_undoManager = nullptr;
    QTLAudioEventFilter *m_audioFilter = nullptr;
    QTLTransitionEventFilter *m_transitionFilter = nullptr;
    QTLMotionEventFilter *m_motionFilter = nullptr;
    QTLSpeedRateEventFilter *m_speedFilter = nullptr;
    QTLMediaSignEventFilter *m_signFilter = nullptr;
    QTLKeyframeEventFilter *m_keyframeFilter = nullptr;
    QTLHeadTailEventFilter *m_headTailFilter = nullptr;
    QTLCutEventFilter *m_cutFilter = nullptr;
    bool m_clipEditingEnabled = true;
    bool m_beyondSource = false;
    bool m_cursorJump = false;

    void resetRubberBand();
    void autoScrollStep();
    // Shared by the block commands.
    bool isMouseEditing() const;
    bool holdsCurrentCommand() const;
    bool isTrackUsable(const QTrackItemChunk *track) const;
    int sourceRowCount() const;
    QTrackItemChunk *trackOfSourceRow(int row) const;
    int toSourceRow(int viewRow) const;
    int toViewRow(int sourceRow) const;
    void clearAttachedSelections();
    bool isDragStillInside() const;
    QList<QTLMediaChunk *> m_pendingBlocks;
    QList<QTLMediaChunk *> m_committedBlocks;
    QStringList m_dropFiles;
    QPoint m_dragPoint = QPoint(-1, -1);
    QPoint m_dropPoint = QPoint(-1, -1);
    QTrackItemChunk *m_dropTarget = nullptr;
    bool m_externalDragInside = false;
    bool m_headerDrag = false;
    bool m_dropEnabled = true;

    QTLMediaBlockEvent *m_blockEvent = nullptr;
    // Rubber band, in content coordinates; its rectangle in viewport coordinates.
    bool m_bandActive = false;
    QPoint m_bandStart = QPoint(-1, -1);
    QPoint m_bandEnd = QPoint(-1, -1);
    QRect m_bandRect = QRect(0, 0, -1, -1);
    bool m_movedSincePress = false;
    bool m_paintGuideLines = false;
    bool m_dragOver = false;
    bool m_ctrlHeld = false;
    QBasicTimer m_autoScrollTimer;
    bool m_internalDrag = false;
    QPoint m_lastDragPos;
    // Global position of the last mouse move: the rubber band's auto-scroll replays it.
    QPoint m_lastMouseGlobal;
    int m_autoScrollMargin = 16;
    int m_autoScrollCount = 0;
    QBasicTimer m_toolTipTimer;
    QBaseTrackChunk *m_hoverItem = nullptr;
    bool m_toolTipsEnabled = true;
    QMediaBlockChunk *m_hoverClip = nullptr;
    bool m_builtInMenus = true;
};
