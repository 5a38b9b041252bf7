#include "timeline/view/QTrackView.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"

#include <QScrollBar>
#include <algorithm>

QTrackView::QTrackView(QGMTimeLineWgt *timeline)
    : QWidget(timeline), m_timeline(timeline)
{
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
