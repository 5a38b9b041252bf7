// timeline_bench edit: mouse editing on the real track view. 50 tracks with
// 1,000, 5,000 and 20,000 clips, in both mouse-operation modes; 300 edits of
// each kind (move in the track, move to another row, left trim, right trim)
// as synthetic mouse events on the viewport. An edit is timed from the press
// to the end of the release (model changed, undo step pushed); every move of
// it is also timed with a synchronous repaint of the viewport (a frame).
// Each edit is undone afterwards (untimed) so that all edits see the same
// layout. The header and a marker every 10 s are shown (their times join
// the snap points). Prints p50, p95 and maximum per kind and the ratios of the
// sizes, beside the goal of a p95 under 10 ms at 20,000 clips.
// The eight item editors of the view are installed as in the editor and the
// item painters are on as the work area sets them; every clip carries two
// keyframes and a motion (its button is drawn and hit-tested), every fifth
// a fade. A hover (pointer moved over clips without a button, three steps
// across a clip, each with a synchronous repaint) is timed like a drag step:
// hovering must cost no more than dragging.

#include "Shown.h"
#include "tests/support/ClipItems.h"

#include "timeline/edit/QTLMediaBlockEvent.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackView.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const qint64 S = 1000000;
const int kTracks = 50;
const int kEdits = 300;
constexpr int Sizes = 3;
const int kSizes[Sizes] = {1000, 5000, 20000};
const char *const kKinds[4] = {"move in track", "move to row", "left trim", "right trim"};

struct Samples
{
    std::vector<double> ms;
    double percentile(double p) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
    }
    double maximum() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

struct Result
{
    Samples edit[4];
    Samples editCpu[4];
    Samples frame;
    Samples hover;
    int failures = 0;
};

// Two keyframes clear of the press points (source times, the clip starts 1 s into its file),
// a motion, and on every fifth clip a fade in and out.
void addItems(QMediaBlockChunk *clip, int n)
{
    for (qint64 t : {1300000LL, 1900000LL}) {
        auto *keyframe = new QKeyframeChunk;
        keyframe->setStartTime(t);
        auto *values = new NumberKeyframeValues(int(t / 1000000));
        keyframe->setMediaDataController(values);
        values->release();
        clip->keyframeController()->appendKeyframe(keyframe);
    }
    auto *motion = new QMotionBlockChunk;
    motion->setEffectParam(1);
    clip->motionController()->appendMotion(motion);
    if (n % 5 == 0) {
        clip->setHasAudio(true);
        clip->audioController()->setFadeIn(S / 2);
        clip->audioController()->setFadeOut(S / 2);
    }
}

void send(QWidget *vp, QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons held)
{
    const QPoint global = vp->mapToGlobal(p);
    QCursor::setPos(global);
    QMouseEvent ev(type, p, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(vp, &ev);
}

Result run(int clips, int mode)
{
    Result out;
    QGMTimeLineWgt timeline;
    QTrackView *view = timeline.trackView();
    view->setMouseOperation(mode);
    QTrackManager *manager = timeline.trackManager(false);
    QUndoStack *stack = timeline.undoManager()->undoStack();
    timeline.resize(1920, 1080);
    {
        // The work area's painter switches: the audio layer on, keyframe links as wedges.
        QTrackBlockDelegate *blocks = timeline.trackDelegate()->blockDelegate();
        blocks->audioDelegate()->setEnabled(true);
        blocks->keyframeDelegate()->setLinkMode(1);
        blocks->keyframeDelegate()->setLinkMargins(0, 3, -1, 3);
    }
    {
        QGMTLRecordingOff off(timeline.undoManager());
        for (int i = 1; i < kTracks; ++i)
            timeline.insertTrack(0, 1);
        // 2 s clips every 5 s; odd rows shifted by 2.5 s so that a clip fits on the next row.
        const int perTrack = clips / kTracks;
        for (int k = 0; k < kTracks; ++k) {
            QTrackItemChunk *track = timeline.trackAtRow(k + 2);
            for (int i = 0; i < perTrack; ++i) {
                QMediaBlockChunk *c = timeline.createMediaBlock(2 * S, TLMediaVideo);
                c->setStartTime(i * 5 * S + (k % 2) * 2500000);
                c->setTrimLeft(1 * S);
                c->setTrimRight(1 * S);
                c->setFileDuration(4 * S);
                timeline.addBlockToTrack(track, c, false);
                addItems(c, k * perTrack + i);
            }
        }
        showHeaderAndMarkers(timeline, perTrack * 5 * S);
    }
    timeline.show();
    QCoreApplication::processEvents();
    QTLTimelineInfo *info = timeline.timelineInfo();
    QTimeTickView *ruler = timeline.timeTickView();
    ruler->setZoomFactor(20.0 * ruler->referenceDuration() / 1e6 / ruler->tickSpacing());
    view->updateHorizontalRange();
    QCoreApplication::processEvents();
    QWidget *vp = view->viewport();
    std::mt19937 random(7);
    const int perTrack = clips / kTracks;
    for (int kind = 0; kind < 4; ++kind) {
        for (int n = 0; n < kEdits; ++n) {
            const int row = 2 + int(random() % (kTracks - 1)); // a row with one below it
            const int index = 1 + int(random() % (perTrack - 2));
            QTrackItemChunk *track = timeline.trackAtRow(row);
            std::vector<QBaseTrackChunk *> items;
            track->collectChunks(items, true);
            QBaseTrackChunk *clip = items[index];
            view->ensureRowVisible(row + 1);
            view->ensureRowVisible(row);
            view->horizontalBar()->setValue(std::max(0, clip->startPos(info, false) - 600));
            QCoreApplication::processEvents();
            const QRect r = view->visualRect(view->model()->index(row, 0));
            const int left = clip->startPos(info, false) - view->horizontalBar()->value();
            const int width = clip->widthPos(info, false);
            QPoint from;
            QPoint to;
            switch (kind) {
            // Moves take the clip beside its motion button (at its left end) and its keyframes.
            case 0: from = QPoint(left + width * 3 / 4, r.center().y()); to = from + QPoint(30, 0); break;
            case 1: from = QPoint(left + width * 3 / 4, r.center().y()); to = from + QPoint(0, r.height()); break;
            case 2: from = QPoint(left, r.center().y()); to = from + QPoint(20, 0); break;
            default: from = QPoint(left + width - 1, r.center().y()); to = from + QPoint(-20, 0); break;
            }
            // The index, not the count: after an undo the next push replaces the undone command, count unchanged.
            const int before = stack->index();
            QElapsedTimer edit;
            const double cpuStart = threadCpuMs();
            edit.start();
            double repaintMs = 0;
            double repaintCpu = 0;
            send(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            for (int step = 1; step <= 3; ++step) {
                QElapsedTimer frame;
                frame.start();
                send(vp, QEvent::MouseMove, from + (to - from) * step / 3, Qt::NoButton, Qt::LeftButton);
                const qint64 moved = frame.nsecsElapsed();
                const double cpuMoved = threadCpuMs();
                vp->repaint();
                repaintCpu += threadCpuMs() - cpuMoved;
                const qint64 painted = frame.nsecsElapsed();
                out.frame.ms.push_back(painted / 1e6);
                repaintMs += (painted - moved) / 1e6;
            }
            send(vp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            // The edit without the forced repaints: those belong to the frames.
            out.edit[kind].ms.push_back(edit.nsecsElapsed() / 1e6 - repaintMs);
            out.editCpu[kind].ms.push_back(threadCpuMs() - cpuStart - repaintCpu);
            if (stack->index() == before)
                ++out.failures;
            else
                stack->undo();
        }
    }
    // Hovers: the pointer crosses a clip in three steps without a button, each step with a repaint.
    for (int n = 0; n < kEdits; ++n) {
        const int row = 2 + int(random() % (kTracks - 1));
        const int index = 1 + int(random() % (perTrack - 2));
        std::vector<QBaseTrackChunk *> items;
        timeline.trackAtRow(row)->collectChunks(items, true);
        QBaseTrackChunk *clip = items[index];
        view->ensureRowVisible(row);
        view->horizontalBar()->setValue(std::max(0, clip->startPos(info, false) - 600));
        QCoreApplication::processEvents();
        const QRect r = view->visualRect(view->model()->index(row, 0));
        const int left = clip->startPos(info, false) - view->horizontalBar()->value();
        const int width = clip->widthPos(info, false);
        for (int step = 0; step < 3; ++step) {
            // Over the motion button, the clip body and the end of the clip.
            const QPoint at(left + 8 + (width - 10) * step / 2, r.center().y());
            QElapsedTimer frame;
            frame.start();
            send(vp, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            vp->repaint();
            out.hover.ms.push_back(frame.nsecsElapsed() / 1e6);
        }
    }
    if (manager->totalBlockCount() != perTrack * kTracks)
        ++out.failures;
    return out;
}

} // namespace

// only: 0 for every size, or one size alone (for a profile of it).
int editMain(int only)
{
    printLoadAverage();
    std::printf("edit: 1920 x 1080 timeline, %d tracks, %d edits of each kind, 3 moves per edit%s\n", kTracks, kEdits,
                benchBare() ? "" : ", header and markers shown");
    bool ok = true;
    for (int mode : {1, 0}) {
        Result r[Sizes];
        if (only > 0) {
            const Result one = run(only, mode);
            std::printf("mode %d, %d clips, p95 ms (processor time):", mode, only);
            for (int kind = 0; kind < 4; ++kind)
                std::printf("%s %s %.2f (%.2f)", kind ? "," : "", kKinds[kind], one.edit[kind].percentile(0.95),
                            one.editCpu[kind].percentile(0.95));
            std::printf("\n");
            continue;
        }
        for (int i = 0; i < Sizes; ++i)
            r[i] = run(kSizes[i], mode);
        std::printf("mode %d\n", mode);
        for (int kind = 0; kind < 4; ++kind) {
            for (int i = 0; i < Sizes; ++i)
                std::printf("  %-14s %5d clips: p50 %6.2f ms  p95 %6.2f ms  max %6.2f ms  (processor time p95 %6.2f ms)\n",
                            kKinds[kind], kSizes[i], r[i].edit[kind].percentile(0.5),
                            r[i].edit[kind].percentile(0.95), r[i].edit[kind].maximum(),
                            r[i].editCpu[kind].percentile(0.95));
            std::printf("  %-14s 5k / 1k: p50 x%.2f  p95 x%.2f; 20k / 5k: p50 x%.2f  p95 x%.2f%s\n", kKinds[kind],
                        r[1].edit[kind].percentile(0.5) / r[0].edit[kind].percentile(0.5),
                        r[1].edit[kind].percentile(0.95) / r[0].edit[kind].percentile(0.95),
                        r[2].edit[kind].percentile(0.5) / r[1].edit[kind].percentile(0.5),
                        r[2].edit[kind].percentile(0.95) / r[1].edit[kind].percentile(0.95),
                        r[2].edit[kind].percentile(0.95) < 10 ? "  (goal p95 < 10 ms at 20,000: met)"
                                                              : "  (goal p95 < 10 ms at 20,000: missed)");
        }
        for (int i = 0; i < Sizes; ++i)
            std::printf("  %-14s %5d clips: p50 %6.2f ms  p95 %6.2f ms  max %6.2f ms\n", "drag frame",
                        kSizes[i], r[i].frame.percentile(0.5), r[i].frame.percentile(0.95),
                        r[i].frame.maximum());
        std::printf("  %-14s 5k / 1k: p50 x%.2f  p95 x%.2f\n", "drag frame",
                    r[1].frame.percentile(0.5) / r[0].frame.percentile(0.5),
                    r[1].frame.percentile(0.95) / r[0].frame.percentile(0.95));
        for (int i = 0; i < Sizes; ++i) {
            const double ratio = r[i].hover.percentile(0.95) / r[i].frame.percentile(0.95);
            std::printf("  %-14s %5d clips: p50 %6.2f ms  p95 %6.2f ms  max %6.2f ms  hover / drag p95 x%.2f%s\n",
                        "hover frame", kSizes[i], r[i].hover.percentile(0.5), r[i].hover.percentile(0.95),
                        r[i].hover.maximum(), ratio, ratio > 1.0 ? "  (hover costs more than a drag step)" : "");
        }
        if (r[0].failures || r[1].failures || r[2].failures) {
            std::printf("  edits that pushed no undo step: %d, %d and %d\n", r[0].failures, r[1].failures,
                        r[2].failures);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
