#include "timeline/view/QTrackView.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTransitionManager.h"

#include <QScrollBar>
#include <algorithm>

QTrackView::QTrackView(QGMTimeLineWgt *timeline)
    : QWidget(timeline), m_timeline(timeline)
{
    m_transitionFilter = new QTLTransitionEventFilter(this);
    m_audioFilter = new QTLAudioEventFilter(this);
    m_motionFilter = new QTLMotionEventFilter(this);
    m_headTailFilter = new QTLHeadTailEventFilter(this);
    m_signFilter = new QTLMediaSignEventFilter(this);
    m_keyframeFilter = new QTLKeyframeEventFilter(this);
    m_speedFilter = new QTLSpeedRateEventFilter(this);
}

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

void QTrackView::deselectAllBlocks()
{
    QTrackManager *manager = m_timeline->trackManager(false);
    if (!manager)
        return;
    if (m_headTailFilter)
        m_headTailFilter->resetEditor();
    const int before = manager->checkedCount();
    for (QTreeNode *node : manager->root()->children()) {
        auto *track = static_cast<QTrackItemChunk *>(node);
        if (!isTrackEditable(track))
            continue;
        for (QTreeNode *item : track->children())
            item->setCheckState(0);
    }
    if (manager->checkedCount() != before)
        manager->emitBlockSelectChangeSignal();
}

void QTrackView::setBlockChecked(QMediaBlockChunk *clip, int state)
{
    if (!clip)
        return;
    clip->setCheckState(state);
    if (QTrackManager *manager = m_timeline->trackManager(false))
        manager->emitBlockSelectChangeSignal();
    update();
}

void QTrackView::refreshAttachedItems() { refreshAttachedItemsByMask(7); }

void QTrackView::refreshAttachedItemsByMask(int mask)
{
    if ((mask & 2) && m_headTailFilter)
        m_headTailFilter->resetEditor();
    if ((mask & 1))
        update(); // the selection is counted by the tree nodes; the view only repaints
    if ((mask & 4) && m_transitionFilter)
        m_transitionFilter->refreshBridges();
}

bool QTrackView::isTrackEditable(const QTrackItemChunk *track) const
{
    if (!track)
        return false;
    if (m_editMode == 1)
        return !track->isLockedKey();
    return track->isVisibleKey() && !track->isLockedKey();
}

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

void QTrackView::refreshPlayDuration()
{
    if (QTrackManager *manager = m_timeline->trackManager(false))
        manager->setPlayDuration(-1);
}

void QTrackView::updateHorizontalRange()
{
    QTLTimelineInfo *info = m_timeline->timelineInfo();
    QScrollBar *bar = info->scrollBar();
    QTrackManager *manager = m_timeline->trackManager(false);
    if (!bar || !manager)
        return;
    int range = 0;
    if (manager->playDuration() > 0) {
        range = info->timeToPos(manager->playDuration());
    } else {
        qint64 furthest = 0;
        for (QTreeNode *track : manager->root()->children()) {
            if (QBaseTrackChunk *last = static_cast<QTrackItemChunk *>(track)->lastChunk())
                furthest = std::max(furthest, last->startTime() + last->duration());
        }
        range = info->timeToPos(furthest) + 10;
    }
    bar->setRange(0, range);
}

void QTrackView::saveBlockTimes(QTLMediaTimeInfo &out, const QMediaBlockChunk *clip) const
{
    if (clip)
        out = clip->currentTimeInfo();
}

void QTrackView::restoreBlockTimes(const QTLMediaTimeInfo &times, QMediaBlockChunk *clip, int operation)
{
    if (!clip)
        return;
    clip->setDuration(times.duration);
    clip->setStartTime(times.start);
    clip->setTrimLeft(times.trimLeft);
    clip->setTrimRight(times.trimRight);
    clip->setTrimRightAppend(times.trimRightAppend);
    if (QTrackManager *manager = m_timeline->trackManager(false)) {
        manager->operateBlock(clip, operation);
        manager->setPlayDuration(-1);
    }
    updateHorizontalRange();
    update();
}

namespace {
bool g_speedEditingEnabled = false;
} // namespace

bool speedEditingEnabled() { return g_speedEditingEnabled; }
void setSpeedEditingEnabled(bool on) { g_speedEditingEnabled = on; }
