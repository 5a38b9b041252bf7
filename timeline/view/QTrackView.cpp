/*
 * Turns viewport points into tracks and items, keeps the scroll range and guide lines in step with
 * the items' pixel positions, and wires the item editors to the shared managers. Rows come from
 * the table model, but horizontal scrolling belongs to an external bar, so an item's x is its
 * content position minus that bar's value. The constructor creates the editors first, because the
 * later setters fetch the transition, motion and head/tail managers through them. Deletions
 * reported by the managers clear the view's and editors' pointers, while undo commands restore
 * clip times here and put off the costly refreshes to the end of their step.
 */
#include "timeline/view/QTrackView.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/edit/QTLMediaBlockEvent.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTrackModel.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackDelegate.h"
#include "widgets/QBaseDetailsModel.h"

#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The model carries the chunk as a void pointer, so it has to be cast back to IBaseChunk before
// dynamic_cast can narrow it. The result is null for an invalid index, an empty pointer or a chunk
// that is not a track.
QTrackItemChunk *trackOfIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return nullptr;
    auto *record = static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>());
    return dynamic_cast<QTrackItemChunk *>(record);
}

using timeline::endOf;

} // namespace

// Sets up a table that leaves sideways scrolling and row headers to outside widgets, then creates
// the editors. The hidden vertical header still decides the row heights, so it has to follow the
// external one.
QTrackView::QTrackView(QGMTimeLineWgt *timeline)
    : QTableView(timeline), m_timeline(timeline)
{
    setBackgroundColor(QColor(21, 25, 28));
    setAcceptDrops(true);
    setMouseTracking(true);
    setFrameStyle(0);
    setSortingEnabled(true);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column fills the whole width, so the table has nothing to scroll sideways; the offset
    // comes from the bar given to setHorizontalBar.
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAutoScroll(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Without this the style's minimum section size would clamp small rows, and they would no
    // longer match the heights set in sectionResizedItem.
    verticalHeader()->setMinimumSectionSize(0);
    // The vertical bar must count pixels, not rows: viewportToContents, rubberBandRect and
    // ensureRowVisible add or subtract its value as a pixel offset.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The item editors in their order of installation on the viewport; the
    // cut editor joins as the last one.
    m_headTailFilter = new QTLHeadTailEventFilter(this);
    // Qt calls the event filter installed last first, so changing the order of these constructions
    // changes which editor sees a viewport event before the others.
    m_speedFilter = new QTLSpeedRateEventFilter(this);
    m_audioFilter = new QTLAudioEventFilter(this);
    m_motionFilter = new QTLMotionEventFilter(this);
    m_keyframeFilter = new QTLKeyframeEventFilter(this);
    m_transitionFilter = new QTLTransitionEventFilter(this);
    m_signFilter = new QTLMediaSignEventFilter(this);
    m_cutFilter = new QTLCutEventFilter(this);
    m_blockEvent = new QTLMediaBlockEvent(this);
}

QTrackView::~QTrackView()
{
    deletePendingBlocks();
    // The editors go before the view: their managers hold items of the tracks.
    delete m_blockEvent;
    delete m_speedFilter;
    delete m_audioFilter;
    delete m_transitionFilter;
    delete m_motionFilter;
    delete m_signFilter;
    delete m_keyframeFilter;
    delete m_headTailFilter;
    // Before the base classes go: the viewport still sends events while it is destroyed.
    delete m_cutFilter;
    m_cutFilter = nullptr;
}

// The manager belongs to the editor's side and is only passed on here. Callers test for null, as
// they do for the motion and head/tail managers below.
QTLTransitionManager *QTrackView::transitionManager() const
{
    return m_transitionFilter ? m_transitionFilter->transitionManager() : nullptr;
}

QTLMotionManager *QTrackView::motionManager() const
{
    return m_motionFilter ? m_motionFilter->motionManager() : nullptr;
}

QTLHeadTailManager *QTrackView::headTailManager() const
{
    return m_headTailFilter ? m_headTailFilter->headTailManager() : nullptr;
}

QTLTimelineInfo *QTrackView::timelineInfo() const { return m_timeline ? m_timeline->timelineInfo() : nullptr; }

// Zero means that the timeline has no fixed length, which is also the answer when there is no
// timeline info; the range and fitting code branch on it.
qint64 QTrackView::fixedDuration() const
{
    QTLTimelineInfo *info = timelineInfo();
    return info ? info->fixedTime() : 0;
}

bool QTrackView::isReverseOrder() const { return m_timeline && m_timeline->isReverseOrder(); }

// ---- wiring ----

void QTrackView::setHorizontalBar(QScrollBar *bar)
{
    // The old bar must stop triggering repaints here, since positions are read from the new one
    // from now on.
    if (m_hBar)
        disconnect(m_hBar, nullptr, this, nullptr);
    m_hBar = bar;
    if (bar)
        connect(bar, &QScrollBar::valueChanged, this, &QTrackView::horizontalValueChange);
}

// The proxy is kept besides being set as the model because modelRowAtPoint needs it to map rows
// back. Call this before setTrackHeaderView, which hands the current model to a header that has
// none and does not follow a later change.
void QTrackView::setSortModel(QTrackSortModel *proxy)
{
    m_sortModel = proxy;
    setModel(proxy);
}

void QTrackView::setTrackHeaderView(QHeaderView *header)
{
    if (!header || header == m_header)
        return;
    m_header = header;
    // A header that already has a model keeps it together with its own selection model; otherwise
    // it shares both with the view, so selecting in one shows in the other.
    if (!header->model()) {
        header->setModel(model());
        if (selectionMode() != QAbstractItemView::NoSelection)
            header->setSelectionModel(selectionModel());
    }
    connect(header, &QHeaderView::sectionResized, this, &QTrackView::sectionResizedItem);
    QHeaderView *own = verticalHeader();
    // QTableView listens to its own vertical header, which is hidden. Passing the external
    // header's signals through it makes the table react as if its own header had been used.
    // Resizing is not forwarded this way: sectionResizedItem handles it, since the track must
    // store the height too.
    connect(header, &QHeaderView::sectionMoved, own, &QHeaderView::sectionMoved);
    connect(header, &QHeaderView::sectionCountChanged, own, &QHeaderView::sectionCountChanged);
    connect(header, &QHeaderView::sectionPressed, own, &QHeaderView::sectionPressed);
    connect(header, &QHeaderView::geometriesChanged, own, &QHeaderView::geometriesChanged);
}

void QTrackView::setTrackDelegate(QTrackDelegate *delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
}

void QTrackView::setTrackManager(QTrackManager *manager)
{
    // Cuts the connections that end in this view, so a replaced manager can no longer report
    // deletions to it.
    if (m_trackManager)
        disconnect(m_trackManager, nullptr, this, nullptr);
    m_trackManager = manager;
    if (m_blockEvent)
        m_blockEvent->setTrackManager(manager);
    // A null manager detaches the view: the block editor has already been told, and there is
    // nothing left to connect.
    if (!manager)
        return;
    manager->setTransitionManager(transitionManager());
    manager->setMotionManager(motionManager());
    connect(manager, &QTrackManager::emitDeletedBlock, this, &QTrackView::blockChunkDeleted);
    // The disconnect above covers this view as receiver, not the editors. UniqueConnection
    // therefore keeps a repeated call with the same manager from delivering a signal twice to an
    // editor.
    if (m_headTailFilter)
        connect(manager, &QTrackManager::emitBlockOperatedChange, m_headTailFilter,
                &QTLHeadTailEventFilter::mediaOperatedTrimChange, Qt::UniqueConnection);
    if (m_cutFilter)
        connect(manager, &QTrackManager::emitBlockSelectChange, m_cutFilter, &QTLCutEventFilter::mediaBlockSelectChange,
                Qt::UniqueConnection);
    if (m_keyframeFilter)
        connect(manager, &QTrackManager::emitBlockSelectChange, m_keyframeFilter,
                &QTLKeyframeEventFilter::mediaBlockSelectChange, Qt::UniqueConnection);
    if (m_speedFilter)
        connect(manager, &QTrackManager::emitBlockOperatedChange, m_speedFilter,
                &QTLSpeedRateEventFilter::mediaOperatedTrimChange, Qt::UniqueConnection);
    if (QTLHeadTailManager *headTails = headTailManager())
        connect(headTails, &QTLHeadTailManager::emitDeleteHeadTail, this, &QTrackView::headTailChunkDeleted,
                Qt::UniqueConnection);
}

void QTrackView::setPlayControl(QTLPlayControl *control)
{
    if (m_playControl)
        disconnect(m_playControl, nullptr, this, nullptr);
    m_playControl = control;
    // Whether a split is possible depends on the play time, so it is tested again on each change
    // of it.
    if (control)
        connect(control, &QTLPlayControl::emitPlayTimeChange, this, &QTrackView::checkSplitEnable);
    if (control && m_keyframeFilter)
        connect(control, &QTLPlayControl::emitPlayTimeChange, m_keyframeFilter,
                &QTLKeyframeEventFilter::playTimeChanged, Qt::UniqueConnection);
}

// Hands the undo manager and the timeline to the three item managers. With a null manager the
// methods ending in InStep or AtStepEnd do their work at once instead of queueing it.
void QTrackView::setUndoManager(QGMTLUndoManager *manager)
{
    m_undoManager = manager;
    if (QTLTransitionManager *transitions = transitionManager()) {
        transitions->setUndoManager(manager);
        transitions->setTimeLineWgt(m_timeline);
    }
    if (QTLHeadTailManager *headTails = headTailManager()) {
        headTails->setUndoManager(manager);
        headTails->setTimeLineWgt(m_timeline);
    }
    if (QTLMotionManager *motions = motionManager()) {
        motions->setUndoManager(manager);
        motions->setTimeLineWgt(m_timeline);
    }
}

// ---- configuration ----

void QTrackView::setBackgroundColor(const QColor &colour)
{
    m_background = colour;
    setStyleSheet(QStringLiteral("QTableView{background:%1;}").arg(colour.name()));
    // An opaque colour is filled by the view's own paint, only where the rows leave it showing (neither the style
    // nor the frame around the viewport fill it first); a translucent one is laid over what lies under the view,
    // by the style as before.
    viewport()->setAttribute(Qt::WA_NoSystemBackground, colour.alpha() == 255);
    setAttribute(Qt::WA_NoSystemBackground, colour.alpha() == 255);
}

void QTrackView::setRubberBandColors(const QColor &fill, const QColor &outline)
{
    m_bandFill = fill;
    m_bandOutline = outline;
}

// ---- queries ----

bool QTrackView::isTrackEditable(const QTrackItemChunk *track) const
{
    if (!track)
        return false;
    // In edit mode 1 a hidden track stays editable and only the lock counts; in the other modes
    // the track must be visible as well.
    if (m_trackEditMode == 1)
        return !track->isLockedKey();
    return track->isVisibleKey() && !track->isLockedKey();
}

// The row is one of the view's model, that is after sorting, not a row of the source model. The
// result is null without a model or for a row that holds no track.
QTrackItemChunk *QTrackView::trackOfRow(int viewRow) const
{
    return model() ? trackOfIndex(model()->index(viewRow, 0)) : nullptr;
}

// True as soon as one selected item has the play time strictly inside it. Lock state and minimum
// lengths are not considered here; collectSplitBlocks and findSplittableClip test those.
bool QTrackView::canSplitAtPlayhead() const
{
    if (!m_playControl || !model())
        return false;
    const qint64 t = m_playControl->playTime();
    for (int row = 0; row < model()->rowCount(); ++row) {
        QTrackItemChunk *track = trackOfRow(row);
        // Saves walking the children of tracks in which nothing is checked.
        if (!track || track->checkedCount() == 0)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *item = static_cast<QBaseTrackChunk *>(node);
            // Check state 2 marks a selected item. Both comparisons are strict: for an item from
            // 100 to 200, time 150 counts, but 100 and 200 do not, as a cut there would leave an
            // empty piece.
            if (item->checkState() == 2 && item->startTime() < t && t < endOf(item))
                return true;
        }
    }
    return false;
}

// Returns the first clip of the track that can be cut at t, or null. With selectedOnly the clip
// must also be selected.
QTLMediaChunk *QTrackView::findSplittableClip(QTrackItemChunk *track, qint64 t, bool selectedOnly) const
{
    if (!track)
        return nullptr;
    for (QTreeNode *node : track->children()) {
        auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
        // Clips linked to another one, in either direction, are not offered for splitting.
        if (!clip || clip->linkedSourceChunk() || clip->linkedChunk())
            continue;
        if (selectedOnly && clip->checkState() != 2)
            continue;
        if (!(clip->startTime() < t && t < endOf(clip)))
            continue;
        const qint64 left = t - clip->startTime();
        const qint64 right = clip->duration() - left;
        const qint64 withHeadTail = clip->minLengthWithHeadTail(true);
        const qint64 plain = clip->minLengthWithHeadTail(false);
        // Both pieces must reach the same minimum, either the one counting head and tail or the
        // plain one. A clip starting at 100 with duration 50, cut at 130, gives 30 and 20: a plain
        // minimum of 20 allows it, while 25 refuses it unless the other minimum is 20 or less.
        if ((left >= withHeadTail && right >= withHeadTail) || (left >= plain && right >= plain))
            return clip;
    }
    return nullptr;
}

// Appends at most one clip per editable track, in view row order, and leaves what the list already
// holds.
void QTrackView::collectSplitBlocks(QList<QTLMediaChunk *> &out, qint64 t) const
{
    if (!model())
        return;
    for (int row = 0; row < model()->rowCount(); ++row) {
        QTrackItemChunk *track = trackOfRow(row);
        if (!isTrackEditable(track))
            continue;
        if (QTLMediaChunk *clip = findSplittableClip(track, t, true))
            out.append(clip);
    }
}

bool QTrackView::fitToFixedLength(QTLMediaChunk *block) const
{
    if (!block)
        return false;
    const qint64 fixed = fixedDuration();
    if (fixed == 0)
        return true;
    if (block->startTime() + block->maxLength() >= fixed)
        return false;
    if (endOf(block) <= fixed)
        return true;
    const qint64 excess = endOf(block) - fixed;
    // The excess is taken from the right append first and only the rest becomes right trim. With
    // an append of 10, an excess of 30 sets the append to 0 and adds 20 to the trim; with an
    // append of 50 it leaves 20 and the trim stays. Blocks without source time have no trims to
    // adjust.
    if (!block->noSourceTime()) {
        const qint64 append = block->trimRightAppend();
        if (excess <= append) {
            block->setTrimRightAppend(append - excess);
        } else {
            block->setTrimRightAppend(0);
            block->setTrimRight(block->trimRight() + (excess - append));
        }
    }
    if (fixed - block->startTime() < block->minLength())
        return false;
    block->setDuration(fixed - block->startTime());
    return true;
}

// Finds the track under a viewport point and the media block drawn there; either output may be
// passed as null.
void QTrackView::trackAndBlockAt(const QPoint &p, QTrackItemChunk **track, QTLMediaChunk **block) const
{
    // A point left of the viewport is moved to x 0 for the row lookup, so it still finds the
    // track, but the test on p.x() below keeps it from hitting a block.
    const int x = std::max(p.x(), 0);
    // Here the outputs are left untouched, so the caller must initialise them.
    if (!rect().contains(x, p.y()))
        return;
    QTrackItemChunk *found = trackOfIndex(indexAt(QPoint(x, p.y())));
    QTLMediaChunk *hit = nullptr;
    QTLTimelineInfo *info = timelineInfo();
    if (found && p.x() >= 0 && info) {
        // Item positions count from the start of the timeline, so the scroll offset has to be
        // added to the viewport x.
        const int contentX = x + (m_hBar ? m_hBar->value() : 0);
        std::vector<QBaseTrackChunk *> items;
        found->collectChunks(items, false);
        for (QBaseTrackChunk *item : items) {
            const int left = item->startPos(info, false);
            // The left edge belongs to the item and the right edge does not: with left 100 and
            // width 50, x 149 hits and 150 misses, so of two adjoining items just one matches.
            if (left <= contentX && contentX < left + item->widthPos(info, false)) {
                // The search ends at the first item covering the point even when it is not a media
                // block; the block is then null.
                hit = dynamic_cast<QTLMediaChunk *>(item);
                break;
            }
        }
    }
    // A reverse track is reported as no track, yet a block found on it is still handed out.
    if (track)
        *track = found && !found->isReverseTrack() ? found : nullptr;
    if (block)
        *block = hit;
}

// Gives the row in the view's sorted order, or -1 where there is no row.
int QTrackView::rowAtPoint(const QPoint &p) const
{
    const QModelIndex index = indexAt(p);
    return index.isValid() ? index.row() : -1;
}

// Gives the row in the source model, which can differ from rowAtPoint once the proxy has sorted
// the tracks; -1 where there is no row.
int QTrackView::modelRowAtPoint(const QPoint &p) const
{
    QModelIndex index = indexAt(p);
    if (!index.isValid())
        return -1;
    if (m_sortModel)
        index = m_sortModel->mapToSource(index);
    return index.isValid() ? index.row() : -1;
}

// The two offsets come from different bars: the external one for x and the table's own for y.
QPoint QTrackView::viewportToContents(const QPoint &p) const
{
    return QPoint(p.x() + (m_hBar ? m_hBar->value() : 0), p.y() + verticalScrollBar()->value());
}

// Takes two corners in content coordinates, in either order, and returns the viewport rectangle.
// An x of -1 marks a corner that is not set and gives an invalid rectangle.
QRect QTrackView::rubberBandRect(const QPoint &a, const QPoint &b) const
{
    if (a.x() == -1 || b.x() == -1)
        return QRect(0, 0, -1, -1);
    const int left = std::min(a.x(), b.x()) - (m_hBar ? m_hBar->value() : 0);
    const int top = std::min(a.y(), b.y()) - verticalScrollBar()->value();
    // QRect counts its bottom right corner as inside, hence the -1. Corners at x 10 and 60 with
    // the bar at 5 give left 5 and right 54, a width of 50.
    return QRect(QPoint(left, top),
                 QPoint(left + std::abs(a.x() - b.x()) - 1, top + std::abs(a.y() - b.y()) - 1));
}

// Scrolls by the least amount that brings the row into view, and not at all when it already fits.
void QTrackView::ensureRowVisible(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QRect r = visualRect(model()->index(row, 0));
    QScrollBar *bar = verticalScrollBar();
    const int v = bar->value();
    const int h = height();
    // The row rectangle is relative to the viewport, so v cancels out of the test. With the bar at
    // 100, a height of 300 and a row bottom of 349, the bar moves by 50 to 150.
    if (v + h < v + r.bottom() + 1)
        bar->setValue(v + (r.bottom() + 1 - h));
    else if (r.top() < 0)
        bar->setValue(v + r.top());
}

// The margins are added to the edges, so negative left and top and positive right and bottom
// values enlarge the area.
bool QTrackView::isCursorInside(QWidget *widget, int left, int top, int right, int bottom) const
{
    if (!widget)
        return false;
    const QRect area = widget->geometry().adjusted(left, top, right, bottom);
    QWidget *owner = parentWidget();
    // A widget's geometry is relative to its parent, so the test holds for widgets that share this
    // view's parent.
    const QPoint cursor = owner ? owner->mapFromGlobal(QCursor::pos()) : QCursor::pos();
    return area.contains(cursor);
}

void QTrackView::matchGuideLines(int row, int x1, int x2) { matchGuideLines(std::vector<GuideProbe>{{row, x1, x2}}); }

// Adds a guide line to the overlay wherever a probe's edge falls exactly on an edge of an
// unselected item or on a visible time sign. Probe positions are content pixels, like those of the
// items.
void QTrackView::matchGuideLines(const std::vector<GuideProbe> &probes)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!m_overlay || !info || !m_trackManager || probes.empty())
        return;
    std::vector<const QTrackItemChunk *> probeTracks;
    int farthest = INT_MIN;
    for (const GuideProbe &probe : probes) {
        // Kept in the same order as the probes, so that index i below names a probe and its track.
        probeTracks.push_back(trackOfRow(probe.row));
        farthest = std::max({farthest, probe.x1, probe.x2});
    }
    const QVector<QTreeNode *> &tracks = m_trackManager->root()->children();
    std::vector<QBaseTrackChunk *> items;
    for (QTreeNode *node : tracks) {
        auto *track = static_cast<QTrackItemChunk *>(node);
        // Hidden tracks give no guide lines, except in edit mode 1.
        if (!track->isVisibleKey() && m_trackEditMode != 1)
            continue;
        track->collectChunks(items, true);
        for (QBaseTrackChunk *item : items) {
            const int l = item->startPos(info, false);
            // In start order: from here on every edge lies past every probe (a clip is at least a pixel wide).
            if (l > farthest)
                break;
            // Selected items are passed over so that a selection being moved does not line up with
            // its own edges.
            if (item->checkState() == 2)
                continue;
            const int r = l + item->widthPos(info, false);
            for (size_t i = 0; i < probes.size(); ++i) {
                const int x1 = probes[i].x1;
                const int x2 = probes[i].x2;
                // On another track, or during mouse operation 1, both probe edges are compared
                // with both item edges. On the probe's own track only touching ends count: beside
                // an item from 100 to 150, a probe starting at 150 gives a line, one starting at
                // 100 does not.
                if (track != probeTracks[i] || m_mouseOperation == 1) {
                    if (x1 == l || x1 == r)
                        m_overlay->addGuideLine(x1);
                    if (x2 == l || x2 == r)
                        m_overlay->addGuideLine(x2);
                } else {
                    if (x1 == r)
                        m_overlay->addGuideLine(r);
                    if (x2 == l)
                        m_overlay->addGuideLine(x2);
                }
            }
        }
    }
    // Time signs belong to no track, so they are compared with both edges of the probes whatever
    // their rows.
    if (m_timeSignView && m_timeSignView->isVisible()) {
        for (const GuideProbe &probe : probes) {
            for (const QTimeSignInfo *sign : m_timeSignView->signList()) {
                const int x = info->timeToPos(sign->time);
                if (x == probe.x1 || x == probe.x2)
                    m_overlay->addGuideLine(x);
            }
        }
    }
}

// Needs at least one item on a visible track. Backward is possible unless the play time is 0,
// forward while it has not passed the end of the last item, hidden tracks included.
bool QTrackView::canSeekNeighbourClip(bool forward) const
{
    if (!m_trackManager || m_trackManager->totalBlockCount() == 0 || !m_playControl)
        return false;
    bool any = false;
    for (QTreeNode *node : m_trackManager->root()->children()) {
        auto *track = static_cast<QTrackItemChunk *>(node);
        if (track->isVisibleKey() && track->childCount() > 0) {
            any = true;
            break;
        }
    }
    if (!any)
        return false;
    const qint64 t = m_playControl->playTime();
    return forward ? maxBlockEnd() >= t : t != 0;
}

// Starts from the farthest target and narrows it to the nearest item start on a visible track.
// With starts at 0, 100 and 250 and an end at 400, time 100 goes forward to 250 and back to 0,
// while time 300 goes forward to 400 and back to 250.
void QTrackView::seekNeighbourClip(bool forward)
{
    if (!m_playControl || !m_trackManager)
        return;
    const qint64 t = m_playControl->playTime();
    qint64 target = forward ? maxBlockEnd() : 0;
    for (QTreeNode *node : m_trackManager->root()->children()) {
        auto *track = static_cast<QTrackItemChunk *>(node);
        if (!track->isVisibleKey())
            continue;
        if (forward) {
            for (QTreeNode *child : track->children()) {
                const qint64 s = static_cast<QBaseTrackChunk *>(child)->startTime();
                // The comparison with t is strict, so a playhead standing on a start moves on
                // instead of staying there.
                if (s > t && s < target)
                    target = s;
            }
        } else {
            for (QTreeNode *child : track->children()) {
                const qint64 s = static_cast<QBaseTrackChunk *>(child)->startTime();
                if (s < t && s > target)
                    target = s;
            }
        }
    }
    m_playControl->setCurrentTime(target, true);
    emit m_playControl->emitPlayTimeEdit(target);
}

// ---- horizontal range ----

int QTrackView::maxBlockExtent() const
{
    QTLTimelineInfo *info = timelineInfo();
    if (!m_trackManager || !info)
        return 0;
    int extent = 0;
    for (QTreeNode *node : m_trackManager->root()->children()) {
        // Only the last item of a track is measured, which relies on the children being kept in
        // time order. Empty tracks have none and add nothing.
        if (QBaseTrackChunk *last = static_cast<QTrackItemChunk *>(node)->lastChunk())
            extent = std::max(extent, last->startPos(info, false) + last->widthPos(info, false));
    }
    return extent;
}

// The counterpart of maxBlockExtent in time instead of pixels, so it does not depend on the scale.
// Hidden tracks count too.
qint64 QTrackView::maxBlockEnd() const
{
    if (!m_trackManager)
        return 0;
    qint64 end = 0;
    for (QTreeNode *node : m_trackManager->root()->children()) {
        if (QBaseTrackChunk *last = static_cast<QTrackItemChunk *>(node)->lastChunk())
            end = std::max(end, endOf(last));
    }
    return end;
}

// Expects the full content width in pixels. Without a bar there is nothing to do.
void QTrackView::setHorizontalRange(int extent)
{
    if (!m_hBar)
        return;
    // Everything fits on one page, so scrolling is switched off; the bar then falls back to 0 by
    // itself.
    if (m_hBar->pageStep() >= extent) {
        m_hBar->setMaximum(0);
        return;
    }
    const int margin = m_timeline && m_timeline->timeTickView() ? m_timeline->timeTickView()->fitMargin() : 1;
    // The maximum is the last scroll position, not the width: extent 1000, margin 1 and a page of
    // 400 give 601.
    m_hBar->setMaximum(extent + margin - m_hBar->pageStep());
}

// After a scale change the pixel positions are different, so the range is always set anew, even in
// the case that updateHorizontalRange leaves alone.
void QTrackView::timeScaleChange()
{
    QTLTimelineInfo *info = timelineInfo();
    if (info) {
        const qint64 fixed = fixedDuration();
        int extent;
        if (fixed != 0)
            extent = info->timeToPos(fixed);
        else
            extent = maxBlockExtent() + (m_endMargin ? 10 : 0);
        setHorizontalRange(extent);
    }
    viewport()->update();
}

// Without a fixed length and without an end margin the range stays as it is, so edits do not move
// it; timeScaleChange does set it in that case.
void QTrackView::updateHorizontalRange()
{
    QTLTimelineInfo *info = timelineInfo();
    if (!info)
        return;
    const qint64 fixed = fixedDuration();
    if (fixed != 0)
        setHorizontalRange(int(info->timeToPosF(fixed)));
    else if (m_endMargin)
        setHorizontalRange(maxBlockExtent() + 10);
}

// Reverses setHorizontalRange: a page of 400 and a maximum of 601 give 1001, margin included. The
// result is at least one page wide.
int QTrackView::horizontalExtent() const
{
    if (!m_hBar)
        return 0;
    return m_hBar->maximum() == 0 ? m_hBar->pageStep() : m_hBar->pageStep() + m_hBar->maximum();
}

void QTrackView::refreshPlayDuration()
{
    if (m_trackManager)
        m_trackManager->setPlayDuration(-1);
}

bool QTrackView::ensureEmptyTrack() { return m_timeline && m_timeline->ensureEmptyTrack(); }

// Makes the view and the listed editors let go of the items they are working on. The cut editor is
// not in the list, and the head/tail editor gets a second, separate reset.
void QTrackView::resetEditors()
{
    if (m_blockEvent)
        m_blockEvent->clearPressed();
    m_hoverItem = nullptr;
    m_hoverClip = nullptr;
    for (QTLBaseTrackViewEventFilter *filter : std::initializer_list<QTLBaseTrackViewEventFilter *>{
             m_headTailFilter, m_speedFilter, m_audioFilter, m_motionFilter, m_keyframeFilter, m_transitionFilter,
             m_signFilter}) {
        if (filter)
            filter->resetEditState();
    }
    if (m_headTailFilter)
        m_headTailFilter->resetEditor();
}

// The signal follows the clearing, so receivers that look at the clipboard find it empty.
void QTrackView::clearClipboard()
{
    if (!m_trackManager)
        return;
    m_trackManager->clearClipboard();
    emit emitCopyBlockChange();
}

// ---- slots ----

void QTrackView::checkSplitEnable(qlonglong) { emit emitIsCanSplit(canSplitAtPlayhead()); }

void QTrackView::horizontalValueChange(int) { viewport()->update(); }

// Follows a resize in the external header: the track stores the height, and the hidden header
// takes it over so the rows stay level with the headers. Rows without a track are ignored.
void QTrackView::sectionResizedItem(int row, int, int newSize)
{
    QTrackItemChunk *track = trackOfRow(row);
    if (!track)
        return;
    track->setHeight(newSize);
    verticalHeader()->resizeSection(row, newSize);
}

// Clears what points at a deleted clip before an event can use it again. A call with deleted false
// changes nothing.
void QTrackView::blockChunkDeleted(QMediaBlockChunk *clip, bool deleted)
{
    if (!deleted || !clip)
        return;
    // The editors drop what they keep of the clip; the painters keep nothing.
    if (m_blockEvent)
        m_blockEvent->mediaDeleted(clip);
    if (m_hoverItem == clip)
        forgetHoveredItem();
    if (m_hoverClip == clip)
        m_hoverClip = nullptr;
    for (QTLBaseTrackViewEventFilter *filter :
         std::initializer_list<QTLBaseTrackViewEventFilter *>{m_audioFilter, m_motionFilter, m_speedFilter,
                                                              m_signFilter, m_keyframeFilter}) {
        if (filter)
            filter->deletedBlockChunk(clip, deleted);
    }
    viewport()->update();
}

// Does the same for a head or tail item, which only the block editor and the hover state are asked
// to forget here.
void QTrackView::headTailChunkDeleted(QEffectHeadTailChunk *item)
{
    if (m_blockEvent)
        m_blockEvent->headTailMediaDeleted(item);
    if (m_hoverItem == item)
        forgetHoveredItem();
    viewport()->update();
}

void QTrackView::forgetHoveredItem()
{
    // The tip describes the item that is gone; a pending one would name it too.
    m_toolTipTimer.stop();
    QToolTip::hideText();
    m_hoverItem = nullptr;
}

void QTrackView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // The range is derived from the bar's page step, so it is worked out again when the view
    // appears.
    updateHorizontalRange();
}

// ---- block times and selection (used by the undo commands) ----

void QTrackView::saveBlockTimes(QTLMediaTimeInfo &out, const QMediaBlockChunk *clip) const
{
    // A null clip leaves the output as the caller filled it.
    if (clip)
        out = clip->currentTimeInfo();
}

// Puts saved times back and refreshes at once. This walks the tracks on each call, so commands
// touching many clips use restoreBlockTimesInStep.
void QTrackView::restoreBlockTimes(const QTLMediaTimeInfo &times, QMediaBlockChunk *clip, int operation)
{
    if (!clip)
        return;
    applyBlockTimes(times, clip, operation);
    if (m_trackManager)
        m_trackManager->setPlayDuration(-1);
    updateHorizontalRange();
    viewport()->update();
}

// The clip must not be null; both callers check that first. The manager is told after the five
// values are set, so it does not see a half restored clip.
void QTrackView::applyBlockTimes(const QTLMediaTimeInfo &times, QMediaBlockChunk *clip, int operation)
{
    clip->setDuration(times.duration);
    clip->setStartTime(times.start);
    clip->setTrimLeft(times.trimLeft);
    clip->setTrimRight(times.trimRight);
    clip->setTrimRightAppend(times.trimRightAppend);
    if (m_trackManager)
        m_trackManager->operateBlock(clip, operation);
}

namespace {

// What the view leaves for the end of an undo step.
enum StepEndKind { StepExtent, StepSelection, StepSplitCheck };

} // namespace

void QTrackView::restoreBlockTimesInStep(const QTLMediaTimeInfo &times, QMediaBlockChunk *clip, int operation)
{
    // There is no step to wait for, so the immediate version does the whole job.
    if (!m_undoManager) {
        restoreBlockTimes(times, clip, operation);
        return;
    }
    if (!clip)
        return;
    applyBlockTimes(times, clip, operation);
    refreshExtentAtStepEnd();
    viewport()->update();
}

// Restoring 50 clips in one step queues this under the same owner and kind, so the tracks are
// walked once instead of 50 times.
void QTrackView::refreshExtentAtStepEnd()
{
    if (!m_undoManager) {
        refreshPlayDuration();
        updateHorizontalRange();
        return;
    }
    // Both walk every track: once for the whole step.
    m_undoManager->runAtStepEnd(this, StepExtent, [this] {
        refreshPlayDuration();
        updateHorizontalRange();
        viewport()->update();
    });
}

// Returns true only when the state really changed; a null clip or an unchanged state queues no
// signal.
bool QTrackView::setBlockCheckedInStep(QMediaBlockChunk *clip, int state)
{
    if (!m_undoManager)
        return setBlockChecked(clip, state);
    if (!clip || clip->checkState() == state)
        return false;
    clip->setCheckState(state);
    announceSelectionAtStepEnd();
    if (state == 2)
        m_undoManager->runAtStepEnd(this, StepSplitCheck, [this] { emit emitIsCanSplit(canSplitAtPlayhead()); });
    viewport()->update();
    return true;
}

void QTrackView::announceSelectionAtStepEnd()
{
    if (!m_undoManager || !m_trackManager) {
        if (m_trackManager)
            m_trackManager->emitBlockSelectChangeSignal();
        return;
    }
    // Each receiver walks the selected clips' tracks: one signal per step, not one per clip.
    m_undoManager->runAtStepEnd(this, StepSelection, [this] {
        // Tested again because this runs later, when the manager may have been taken away.
        if (m_trackManager)
            m_trackManager->emitBlockSelectChangeSignal();
    });
}

void QTrackView::refreshAttachedItems() { refreshAttachedItemsByMask(7); }

// The mask adds up 1 for a repaint, 2 for resetting the head/tail editor and 4 for rebuilding and
// checking the transition bridges. So 5 repaints and handles bridges, and 7 does everything.
void QTrackView::refreshAttachedItemsByMask(int mask)
{
    if ((mask & 2) && m_headTailFilter)
        m_headTailFilter->resetEditor();
    if ((mask & 1))
        viewport()->update();
    if ((mask & 4) && m_transitionFilter) {
        m_transitionFilter->refreshBridges();
        m_transitionFilter->checkAllBridges();
    }
}

// Bit 4 is taken out of the immediate part: a mask of 6 resets the head/tail editor now and leaves
// the bridge refresh to the end of the step. The bridge check still runs right away.
void QTrackView::refreshAttachedItemsInStep(int mask)
{
    refreshAttachedItemsByMask(mask & ~4);
    if ((mask & 4) && m_transitionFilter) {
        m_transitionFilter->refreshBridgesAtStepEnd();
        m_transitionFilter->checkAllBridges();
    }
}

void QTrackView::deselectHeadTails()
{
    if (m_headTailFilter)
        m_headTailFilter->resetEditor();
}
