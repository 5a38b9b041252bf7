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

qint64 endOf(const QBaseTrackChunk *item) { return item->startTime() + item->duration(); }

} // namespace

bool QTLMediaBlockEvent::trimLeftStep(QMouseEvent *event)
{
    const qint64 dt = pixelsToTime(m_view->viewportToContents(event->pos()).x() - m_pressX);
    const bool beyond = m_view->canExtendBeyondSource();
    std::vector<QBaseTrackChunk *> items;
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        QTrackItemChunk *track = rowTrack(i);
        if (!track || track->checkedCount() == 0)
            continue;
        track->collectChunks(items, false);
        for (size_t k = 0; k < items.size(); ++k) {
            auto *c = dynamic_cast<QMediaBlockChunk *>(items[k]);
            if (!c || c->checkState() != 2)
                continue;
            const qint64 E = c->savedStartTime() + c->savedDuration();
            qint64 n = c->savedDuration() - dt;
            if (!c->noSourceTime() && n > c->savedTrimLeft() + c->savedDuration())
                n = c->savedTrimLeft() + c->savedDuration();
            // The clips further left end in descending order: only the nearest can stop the edge.
            if (k + 1 < items.size() && endOf(items[k + 1]) >= E - n)
                n = E - endOf(items[k + 1]);
            qint64 m = c->minLengthWithHeadTail(true);
            if (beyond && c->trimRightAppend() > n)
                m += c->trimRightAppend();
            n = std::max(n, m);
            if (c->maxLength() > 0)
                n = std::min(n, c->maxLength());
            if (E - n < 0)
                n = E;
            c->setStartTime(E - n);
            c->setDuration(n);
            if (!c->noSourceTime())
                c->setTrimLeft(c->savedTrimLeft() + c->savedDuration() - n);
        }
    }
    snapSelection(event, 1);
    m_view->viewport()->update();
    return true;
}

bool QTLMediaBlockEvent::trimRightStep(QMouseEvent *event)
{
    const qint64 dt = pixelsToTime(m_view->viewportToContents(event->pos()).x() - m_pressX);
    const bool beyond = m_view->canExtendBeyondSource();
    const qint64 F = m_view->fixedDuration();
    std::vector<QBaseTrackChunk *> items;
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        QTrackItemChunk *track = rowTrack(i);
        if (!track || track->checkedCount() == 0)
            continue;
        track->collectChunks(items, true);
        for (size_t k = 0; k < items.size(); ++k) {
            auto *c = dynamic_cast<QMediaBlockChunk *>(items[k]);
            if (!c || c->checkState() != 2)
                continue;
            qint64 n = c->savedDuration() + dt;
            const qint64 R = c->savedTrimRight() + c->savedDuration();
            if (!c->noSourceTime() && !beyond && n > R)
                n = R;
            if (k + 1 < items.size() && items[k + 1]->startTime() <= c->savedStartTime() + n)
                n = items[k + 1]->startTime() - c->savedStartTime();
            n = std::max(n, c->minLengthWithHeadTail(true));
            if (c->maxLength() > 0)
                n = std::min(n, c->maxLength());
            if (F != 0 && c->startTime() + n >= F)
                n = F - c->startTime();
            qint64 trimRight = R - n;
            qint64 append = 0;
            if (beyond) {
                const qint64 S = c->fileDuration();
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
    }
    snapSelection(event, 2);
    updatePlayDurationDuringMove();
    m_view->viewport()->update();
    return true;
}

bool QTLMediaBlockEvent::resizeHeadTails(QMouseEvent *event)
{
    const qint64 dt = pixelsToTime(m_view->viewportToContents(event->pos()).x() - m_pressX);
    const bool head = m_pressedHeadTail && m_pressedHeadTail->isHead();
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
                qint64 limit = other ? k->duration() - other->duration() : k->duration();
                if (item->maxLength() > 0)
                    limit = std::min(limit, item->maxLength());
                n = std::max(n, item->minLength());
                n = std::min(n, limit);
                item->setDuration(n);
                item->updateDurationRatio();
            }
        }
    }
    m_view->viewport()->update();
    return true;
}

void QTLMediaBlockEvent::snapSelection(QMouseEvent *event, int kind)
{
    if (event && event->modifiers() == Qt::ControlModifier)
        m_ctrlHeld = true;
    if (!m_view->isTimelineSnap() || m_ctrlHeld)
        return;
    QTLTimelineInfo *info = m_view->timelineInfo();
    if (!info)
        return;
    std::vector<qint64> edges;
    collectEdgeTimes(edges, true, kind);
    const qint64 s = nearestSnapOffset(m_view->snapTimes(), edges);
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

qint64 QTLMediaBlockEvent::nearestSnapOffset(const std::vector<qint64> &snapTimes,
                                             const std::vector<qint64> &edgeTimes)
{
    if (snapTimes.empty() || edgeTimes.empty())
        return 0;
    // Same answer as visiting every pair (snap times outer, edges inner, a later pair winning only
    // when strictly closer), without the product: each edge looks up its nearest snap times, and a
    // tie goes to the snap time listed first, then to the earlier edge.
    std::vector<std::pair<qint64, size_t>> sorted;
    sorted.reserve(snapTimes.size());
    for (size_t i = 0; i < snapTimes.size(); ++i)
        sorted.emplace_back(snapTimes[i], i);
    std::sort(sorted.begin(), sorted.end());
    // Keep each value once, with the first position it has in the list.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const auto &a, const auto &b) { return a.first == b.first; }),
                 sorted.end());
    qint64 bestDistance = -1;
    size_t bestSnap = 0;
    size_t bestEdge = 0;
    qint64 best = 0;
    for (size_t j = 0; j < edgeTimes.size(); ++j) {
        const qint64 e = edgeTimes[j];
        auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(e, size_t(0)));
        for (auto cand : {it, it == sorted.begin() ? sorted.end() : it - 1}) {
            if (cand == sorted.end())
                continue;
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
    const bool beyond = m_view->canExtendBeyondSource();
    const qint64 F = m_view->fixedDuration();
    std::vector<QBaseTrackChunk *> items;
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        QTrackItemChunk *track = rowTrack(i);
        if (!track || track->checkedCount() == 0)
            continue;
        if (kind == 0) {
            for (QTreeNode *node : track->children()) {
                auto *c = static_cast<QBaseTrackChunk *>(node);
                if (c->checkState() == 2)
                    c->setStartTime(c->startTime() - s);
            }
            continue;
        }
        track->collectChunks(items, kind == 2);
        for (size_t k = 0; k < items.size(); ++k) {
            auto *c = dynamic_cast<QMediaBlockChunk *>(items[k]);
            if (!c || c->checkState() != 2)
                continue;
            QBaseTrackChunk *next = k + 1 < items.size() ? items[k + 1] : nullptr;
            if (kind == 1) {
                const qint64 E = endOf(c);
                const qint64 trimBefore = c->trimLeft();
                qint64 n = c->duration() + s;
                if (!c->noSourceTime())
                    n = std::min(n, c->duration() + trimBefore);
                if (next && endOf(next) >= c->startTime() - as)
                    n = E - endOf(next);
                qint64 m = c->minLength();
                if (beyond && c->trimRightAppend() > n)
                    m += c->trimRightAppend();
                n = std::max(n, m);
                if (c->maxLength() > 0)
                    n = std::min(n, c->maxLength());
                if (E - n < 0)
                    n = E;
                const qint64 durationBefore = c->duration();
                c->setStartTime(E - n);
                c->setDuration(n);
                if (!c->noSourceTime())
                    c->setTrimLeft(durationBefore + trimBefore - n);
            } else {
                qint64 n = c->duration() - s;
                const qint64 R = c->duration() + c->trimRight();
                if (!c->noSourceTime() && !beyond && n > R)
                    n = R;
                if (next && next->startTime() <= endOf(c) + as)
                    n = next->startTime() - c->startTime();
                n = std::max(n, c->minLength());
                if (c->maxLength() > 0)
                    n = std::min(n, c->maxLength());
                if (F != 0 && c->startTime() + n >= F)
                    n = F - c->startTime();
                qint64 trimRight = R - n;
                qint64 append = 0;
                if (beyond) {
                    const qint64 S = c->fileDuration();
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
        }
    }
}
