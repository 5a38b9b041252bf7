// Trimming clip edges, resizing opening and closing items, and snapping the
// edges that a step moved onto the view's snap times.

#include "timeline/edit/QTLMediaBlockEvent.h"

#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QTrackView.h"

#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

namespace {

using timeline::endOf;

} // namespace

// Keeps `end` fixed and fits the clip to length `n`, limited in turn by source, neighbour,
// minimum, maximum and timeline start, so a later limit wins over an earlier one. `sourceTotal` is
// the left trim plus the visible length, the most this edge can reveal. With start 100, length 50
// and left trim 20, asking for 80 gives 70: the clip starts at 80 with left trim 0.
void QTLMediaBlockEvent::setLeftEdge(QMediaBlockChunk *c, qint64 end, qint64 n, qint64 sourceTotal,
                                     const QBaseTrackChunk *stop, qint64 minimum) const
{
    if (!c->noSourceTime())
        n = std::min(n, sourceTotal);
    // The neighbour replaces the wanted length instead of capping it, so callers pass `stop` only
    // when it lies within the reach they tested.
    if (stop)
        n = end - endOf(stop);
    // Material appended past the source end sits at the right of the clip. When it is longer than
    // the wanted length, it is added to the minimum, so the left edge cannot be dragged into it.
    if (m_view->canExtendBeyondSource() && c->trimRightAppend() > n)
        minimum += c->trimRightAppend();
    n = std::max(n, minimum);
    if (c->maxLength() > 0)
        n = std::min(n, c->maxLength());
    // Time zero is the last limit and wins even over `minimum`.
    if (end - n < 0)
        n = end;
    c->setStartTime(end - n);
    c->setDuration(n);
    // Left trim and length still add up to `sourceTotal`, which keeps the remaining source content
    // at the same timeline position while the edge moves.
    if (!c->noSourceTime())
        c->setTrimLeft(sourceTotal - n);
}

// Mirror of setLeftEdge: the start stays put and only length and right trims change. `sourceLimit`
// is the right trim plus the visible length, and it caps `n` only when the view forbids going past
// the source.
void QTLMediaBlockEvent::setRightEdge(QMediaBlockChunk *c, qint64 n, qint64 sourceLimit,
                                      const QBaseTrackChunk *stop, qint64 minimum) const
{
    const bool beyond = m_view->canExtendBeyondSource();
    const qint64 F = m_view->fixedDuration();
    if (!c->noSourceTime() && !beyond && n > sourceLimit)
        n = sourceLimit;
    if (stop)
        n = stop->startTime() - c->startTime();
    n = std::max(n, minimum);
    if (c->maxLength() > 0)
        n = std::min(n, c->maxLength());
    // A fixed duration of 0 means no limit. Otherwise the clip may not end after F, even if that
    // leaves it shorter than `minimum`.
    if (F != 0 && c->startTime() + n >= F)
        n = F - c->startTime();
    qint64 trimRight = sourceLimit - n;
    qint64 append = 0;
    if (beyond) {
        const qint64 S = c->fileDuration();
        // B is the source position under the right edge. With a file of 100 and a left trim of 20,
        // length 60 gives B = 80, so 20 is trimmed and nothing appended; length 90 gives B = 110,
        // so nothing is trimmed and 10 is appended.
        const qint64 B = c->trimLeft() + n;
        trimRight = B <= S ? S - B : 0;
        append = B <= S ? 0 : B - S;
    }
    c->setDuration(n);
    if (!c->noSourceTime()) {
        c->setTrimRight(trimRight);
        c->setTrimRightAppend(append);
    }
}

// Visits the selected clips of each track with a selection, in start order (descending when not
// `ascending`) together with the next clip in that order, the neighbour that can stop an edge.
static void forSelectedWithNeighbour(QTrackView *view, int rows, bool ascending,
                                     const std::function<void(QMediaBlockChunk *, QBaseTrackChunk *)> &visit)
{
    std::vector<QBaseTrackChunk *> items;
    for (int i = 0; i < rows; ++i) {
        QTrackItemChunk *track = view->trackOfRow(i);
        if (!track || track->checkedCount() == 0)
            continue;
        track->collectChunks(items, ascending);
        for (size_t k = 0; k < items.size(); ++k) {
            auto *c = dynamic_cast<QMediaBlockChunk *>(items[k]);
            // The neighbour may be unselected or not a media clip, and is null for the last item.
            // Trimming moves only the edge facing it, so the neighbour's own facing edge is still
            // in place when it is read, even if it is selected too.
            if (c && c->checkState() == 2)
                visit(c, k + 1 < items.size() ? items[k + 1] : nullptr);
        }
    }
}

bool QTLMediaBlockEvent::trimLeftStep(QMouseEvent *event)
{
    // The offset runs from the press point and is applied to the saved times, so steps do not add
    // up and dragging back restores the clip.
    const qint64 dt = pixelsToTime(m_view->viewportToContents(event->pos()).x() - m_pressX);
    forSelectedWithNeighbour(m_view, rowCount(), false, [&](QMediaBlockChunk *c, QBaseTrackChunk *next) {
        // E is the right edge, which stays fixed. A saved start of 100 and length of 50 with dt =
        // 10 ask for length 40, so the clip starts at 110.
        const qint64 E = c->savedStartTime() + c->savedDuration();
        const qint64 total = c->savedTrimLeft() + c->savedDuration();
        const qint64 wanted = c->noSourceTime() ? c->savedDuration() - dt
                                                : std::min(c->savedDuration() - dt, total);
        // The clips further left end in descending order: only the nearest can stop the edge.
        const bool stops = next && endOf(next) >= E - wanted;
        setLeftEdge(c, E, wanted, total, stops ? next : nullptr, c->minLengthWithHeadTail(true));
    });
    // Snapping reads the times just written by the loop, so it has to come after it.
    snapSelection(event, 1);
    m_view->viewport()->update();
    return true;
}

bool QTLMediaBlockEvent::trimRightStep(QMouseEvent *event)
{
    const qint64 dt = pixelsToTime(m_view->viewportToContents(event->pos()).x() - m_pressX);
    const bool beyond = m_view->canExtendBeyondSource();
    forSelectedWithNeighbour(m_view, rowCount(), true, [&](QMediaBlockChunk *c, QBaseTrackChunk *next) {
        const qint64 R = c->savedTrimRight() + c->savedDuration();
        qint64 wanted = c->savedDuration() + dt;
        if (!c->noSourceTime() && !beyond && wanted > R)
            wanted = R;
        // The clips further right start later, so only the nearest one can stop this edge.
        const bool stops = next && next->startTime() <= c->savedStartTime() + wanted;
        setRightEdge(c, wanted, R, stops ? next : nullptr, c->minLengthWithHeadTail(true));
    });
    snapSelection(event, 2);
    // Runs after snapping, when the clip ends of this step are final.
    updatePlayDurationDuringMove();
    m_view->viewport()->update();
    return true;
}

bool QTLMediaBlockEvent::resizeHeadTails(QMouseEvent *event)
{
    const qint64 dt = pixelsToTime(m_view->viewportToContents(event->pos()).x() - m_pressX);
    const bool head = m_pressedHeadTail && m_pressedHeadTail->isHead();
    // An opening item grows when its edge is dragged right, a closing item when dragged left.
    // Every selected item gets this same change, whichever kind it is.
    const qint64 delta = head ? dt : -dt;
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        QTrackItemChunk *track = rowTrack(i);
        if (!track)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *k = dynamic_cast<QMediaBlockChunk *>(node);
            if (!k)
                continue;
            QEffectHeadTailChunk *o = k->effectController()->headTailChunk(true);
            QEffectHeadTailChunk *t = k->effectController()->headTailChunk(false);
            for (QEffectHeadTailChunk *item : {o, t}) {
                if (!item || item->checkState() != 2)
                    continue;
                QEffectHeadTailChunk *other = item == o ? t : o;
                qint64 n = item->savedDuration() + delta;
                // The two items of a clip may not overlap: in a clip of 100 with a closing item of
                // 30, the opening one gets at most 70. If both are selected, the second is
                // measured against the first one's new length.
                qint64 limit = other ? k->duration() - other->duration() : k->duration();
                if (item->maxLength() > 0)
                    limit = std::min(limit, item->maxLength());
                n = std::max(n, item->minLength());
                // The upper limit is applied last, so it wins over the item's minimum length.
                n = std::min(n, limit);
                item->setDuration(n);
                item->updateDurationRatio();
            }
        }
    }
    m_view->viewport()->update();
    return true;
}

// `kind` selects what the step moved: 0 whole clips, 1 left edges, 2 right edges. One offset,
// taken from the closest pair of edge and snap time, is applied to the whole selection.
void QTLMediaBlockEvent::snapSelection(QMouseEvent *event, int kind)
{
    // The flag is only set here, so snapping stays off after the key is let go, until the flag is
    // reset elsewhere.
    if (event && event->modifiers() == Qt::ControlModifier)
        m_ctrlHeld = true;
    if (!m_view->isTimelineSnap() || m_ctrlHeld)
        return;
    QTLTimelineInfo *info = m_view->timelineInfo();
    if (!info)
        return;
    std::vector<qint64> edges;
    collectEdgeTimes(edges, true, kind);
    const std::vector<qint64> &snaps = m_view->snapTimes();
    // The index is built once and reused by later steps; whoever changes the snap times has to
    // clear m_snapIndexValid.
    if (!m_snapIndexValid) {
        buildSnapIndex(snaps, m_snapIndex);
        m_snapIndexValid = true;
    }
    const qint64 s = nearestSnapOffset(m_snapIndex, edges);
    // The offset is a time, so it is converted to a screen distance first: the pull has the same
    // reach at any zoom level.
    if (s != 0 && info->timeToPos(std::abs(s)) < 10)
        applySnapDelta(s, kind);
}

void QTLMediaBlockEvent::collectEdgeTimes(std::vector<qint64> &out, bool selected, int kind) const
{
    out.clear();
    const qint64 F = m_view->fixedDuration();
    const int rows = rowCount();
    bool done = false;
    for (int i = 0; i < rows && !done; ++i) {
        QTrackItemChunk *track = rowTrack(i);
        if (!track || (selected && track->checkedCount() == 0))
            continue;
        for (QTreeNode *node : track->children()) {
            auto *c = static_cast<QBaseTrackChunk *>(node);
            if ((c->checkState() == 2) != selected)
                continue;
            const qint64 s = c->startTime();
            const qint64 e = endOf(c);
            // An edge that has no room left ends the walk over all rows, not just this track.
            // Edges gathered before it stay in the list.
            if ((kind == 1 && s <= 0) || (kind == 2 && c->minLength() >= c->duration())
                || (kind == 2 && F != 0 && e >= F)) {
                done = true;
                break;
            }
            if (!selected || kind == 0 || kind == 1)
                out.push_back(s);
            if (!selected || kind == 0 || kind == 2)
                out.push_back(e);
        }
    }
    std::sort(out.begin(), out.end());
}

void QTLMediaBlockEvent::buildSnapIndex(const std::vector<qint64> &snapTimes, SnapIndex &sorted)
{
    sorted.clear();
    sorted.reserve(snapTimes.size());
    // The list comes track by track, each mostly in time order: merging its ordered runs costs a few passes
    // where a sort of tens of thousands of times would cost many.
    std::vector<size_t> runs{0};
    for (size_t i = 0; i < snapTimes.size(); ++i) {
        // Equal neighbours do not break a run. The times 0, 50, 90, 20, 70 give the run starts 0
        // and 3, and the end mark 5 is added after the loop.
        if (i > 0 && snapTimes[i] < snapTimes[i - 1])
            runs.push_back(i);
        sorted.emplace_back(snapTimes[i], i);
    }
    runs.push_back(sorted.size());
    // Positions are distinct: the merged order is the one sorting the pairs gives.
    while (runs.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t r = 0; r + 1 < runs.size(); r += 2) {
            // With an odd number of runs the last has no partner and is carried over unmerged to
            // the next pass.
            const size_t last = r + 2 < runs.size() ? runs[r + 2] : runs[r + 1];
            if (r + 2 < runs.size())
                std::inplace_merge(sorted.begin() + runs[r], sorted.begin() + runs[r + 1], sorted.begin() + last);
            merged.push_back(last);
        }
        runs.swap(merged);
    }
    // Keep each value once, with the first position it has in the list.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const auto &a, const auto &b) { return a.first == b.first; }),
                 sorted.end());
}

// Builds a fresh index on each call; for repeated lookups in the same list, keep a SnapIndex and
// use the other overload.
qint64 QTLMediaBlockEvent::nearestSnapOffset(const std::vector<qint64> &snapTimes,
                                             const std::vector<qint64> &edgeTimes)
{
    SnapIndex sorted;
    buildSnapIndex(snapTimes, sorted);
    return nearestSnapOffset(sorted, edgeTimes);
}

qint64 QTLMediaBlockEvent::nearestSnapOffset(const SnapIndex &sorted, const std::vector<qint64> &edgeTimes)
{
    // Same answer as visiting every pair (snap times outer, edges inner, a later pair winning only
    // when strictly closer), without the product: each edge looks up its nearest snap times, and a
    // tie goes to the snap time listed first, then to the earlier edge.
    if (sorted.empty() || edgeTimes.empty())
        return 0;
    qint64 bestDistance = -1;
    size_t bestSnap = 0;
    size_t bestEdge = 0;
    qint64 best = 0;
    for (size_t j = 0; j < edgeTimes.size(); ++j) {
        const qint64 e = edgeTimes[j];
        // Position 0 makes the search stop at the first value not below `e`. As values are unique,
        // only that entry and the one before it can be nearest.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(e, size_t(0)));
        for (auto cand : {it, it == sorted.begin() ? sorted.end() : it - 1}) {
            if (cand == sorted.end())
                continue;
            // The sign matters: subtracting the result from the edge lands it on the snap time.
            // For snap times 100 and 200 and an edge at 140, the result is 40.
            const qint64 d = e - cand->first;
            const qint64 dist = d < 0 ? -d : d;
            const bool better = bestDistance < 0 || dist < bestDistance
                || (dist == bestDistance && (cand->second < bestSnap || (cand->second == bestSnap && j < bestEdge)));
            if (better) {
                bestDistance = dist;
                bestSnap = cand->second;
                bestEdge = j;
                best = d;
            }
        }
    }
    return best;
}

void QTLMediaBlockEvent::applySnapDelta(qint64 s, int kind)
{
    if (s == 0)
        return;
    const qint64 as = std::abs(s);
    if (kind == 0) {
        forSelectedItems([s](int, QTrackItemChunk *, QBaseTrackChunk *c) {
            c->setStartTime(c->startTime() - s);
            return true;
        });
        return;
    }
    forSelectedWithNeighbour(m_view, rowCount(), kind == 2, [&](QMediaBlockChunk *c, QBaseTrackChunk *next) {
        if (kind == 1) {
            const bool stops = next && endOf(next) >= c->startTime() - as;
            // Adding `s` to the length moves the start back by `s`: a start at 104 with a snap
            // time of 100 gives s = 4. The limits of setLeftEdge still apply, so the edge may end
            // up short of the snap time.
            setLeftEdge(c, endOf(c), c->duration() + s, c->duration() + c->trimLeft(), stops ? next : nullptr,
                        c->minLength());
        } else {
            const bool stops = next && next->startTime() <= endOf(c) + as;
            setRightEdge(c, c->duration() - s, c->duration() + c->trimRight(), stops ? next : nullptr,
                         c->minLength());
        }
    });
}
