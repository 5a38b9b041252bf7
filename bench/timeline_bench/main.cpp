// Builds a timeline of 50 tracks and moves, ripple-deletes, undoes and redoes
// every clip, at 2,000 and at 20,000 clips (40 and 400 clips per track, so the
// per-track paths grow too), and prints the time of each phase, the longest
// single undo step (the undo of one edit of every clip) and the ratio of the
// large to the small size (each phase's median of seven rounds, after a
// warm-up round of each size and with the sizes in turn, on the wall clock
// and in processor time, with the page faults), each beside its goal: ten times the clips should
// cost at most twelve times the time, and undoing an edit of 20,000 clips
// should take under 2 s. A second timeline of the same size, every clip a
// video with one selected keyframe, times deleting every selected keyframe in
// one edit and undoing it (each keyframe that comes back selects its clip).
// An optional third size shows the slope once both sizes are out of the
// processor's caches.
// Usage: timeline_bench [tracks] [small clips per track] [large clips per track] [third clips per track]
//
// timeline_bench paint: paints a 1920 x 1080 timeline of 50 tracks with 1,000,
// 5,000 and 20,000 clips (video with thumbnails, audio, text), with every item
// painter on as the work area sets them: waveforms on all audio clips, fades,
// keyframes on the videos, a speed change on every fifth video, transitions
// on a third of the cuts, opening and closing items and motions on the
// texts. ("paint plain" leaves the items out; a clip count after it paints that size alone.) A frame is a
// horizontal scroll by a quarter page or a vertical scroll by one row, ending
// with a synchronous repaint; frames run through the whole project at the
// fitted zoom and at a zoom that shows about 20 clips per row. The header
// shows names, images and buttons, and a marker every 10 s draws its line
// through the tracks. Runs three rounds, each with its load average, and
// prints the 50th and 95th percentile and the longest frame of each, then the
// spread of the p95 beside its goals at 5,000 and 20,000 clips, and the
// ratios of the sizes.
//
// CB_TIMELINE_BENCH_GRAB=folder saves the first fitted frame of each size there as a PNG;
// CB_TIMELINE_BENCH_FRAMES=1 with a clip count lists every frame's time; CB_TIMELINE_BENCH_KEPT=0 turns the track
// view's kept rows off.
//
// timeline_bench edit [clips]: mouse edits on the track view (edit.cpp); with a clip count, that size alone.

#include "timeline/model/GMTLMediaCommands.h"
#include "tests/support/ClipItems.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "tests/timeline/model/SyntheticWaveform.h"
#include "Shown.h"
#include "bench/LoadAverage.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QUndoStack>
#include <algorithm>
#include <array>
#include <sched.h>
#include <sys/resource.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#endif
#include <cstdio>
#include <vector>

namespace {

const qint64 S = 1000000;

// A phase's time on the wall clock and in this thread's processor time (on a
// shared machine the wall clock also counts the waits for a core), and the
// page faults it took (memory the phase touched for the first time).
struct Time
{
    double wall = 0, cpu = 0, faults = 0;
};

// The phases, in the order they run and print.
enum Phase { Build, Move, Ripple, Undo, Redo, LongestUndo, KeyframeDelete, KeyframeUndo, PhaseCount };
const char *const phaseNames[PhaseCount] = {"build", "move", "ripple", "undo", "redo",
                                             "longest undo step", "keyframe delete", "keyframe undo"};

struct Phases
{
    // LongestUndo: the undo of the move, an edit of every clip. KeyframeDelete: deleting a
    // selected keyframe from every clip in one edit; KeyframeUndo: its undo.
    std::array<Time, PhaseCount> at;
    Time &operator[](Phase p) { return at[p]; }
    const Time &operator[](Phase p) const { return at[p]; }
    double total() const { return at[Build].wall + at[Move].wall + at[Ripple].wall + at[Undo].wall + at[Redo].wall; }
};

long minorFaults()
{
    rusage usage;
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt : 0;
}

class Lap
{
public:
    Lap() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = threadCpuMs();
        m_faults = minorFaults();
    }
    Time take()
    {
        const Time t{m_wall.nsecsElapsed() / 1e6, threadCpuMs() - m_cpu, double(minorFaults() - m_faults)};
        restart();
        return t;
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
    long m_faults = 0;
};

int clipCount(QTrackManager *manager) { return manager->totalBlockCount(); }

// Under callgrind each phase's counts go to a dump of their own ("keyframe undo 20000"), so that
// cache misses can be read per phase; outside valgrind this does nothing.
void dumpPhase(Phase phase, int clips)
{
    const QByteArray name = QByteArray(phaseNames[phase]) + ' ' + QByteArray::number(clips);
    CALLGRIND_DUMP_STATS_AT(name.constData());
    Q_UNUSED(name);
}

bool keyframeRun(int tracks, int perTrack, Phases &out);

bool run(int tracks, int perTrack, Phases &out)
{
    QGMTimeLineWgt timeline;
    QTrackManager *manager = timeline.trackManager(false);
    QGMTLUndoManager *undo = timeline.undoManager();
    QUndoStack *stack = undo->undoStack();
    {
        // The model run measures the manager alone, from a tree without tracks.
        QGMTLRecordingOff off(undo);
        manager->deleteAllTracks();
    }
    CALLGRIND_DUMP_STATS_AT("setup");
    Lap timer;

    // Each track insertion is an undo step of its own ("Insert Track").
    for (int t = 0; t < tracks; ++t)
        timeline.insertTrack(-1, t);
    {
        QGMTLUndoGroup group(undo, QStringLiteral("build"));
        for (int t = 0; t < tracks; ++t) {
            QTrackItemChunk *track = manager->trackAt(t);
            for (int i = 0; i < perTrack; ++i) {
                QMediaBlockChunk *clip = timeline.createMediaBlock(2 * S, i % 4 == 3 ? TLMediaAudio : TLMediaVideo);
                clip->setStartTime(i * 3 * S);
                clip->setFileDuration(10 * S);
                timeline.addBlockToTrack(track, clip, true);
                recordUndoCommand<GMTLAddMediaCommand>(undo, &timeline, clip);
            }
        }
    }
    out[Build] = timer.take();
    dumpPhase(Build, tracks * perTrack);
    const int built = clipCount(manager);
    const qint64 builtDuration = manager->playDuration();

    {
        // every clip half a second later: gaps are 1 s, so nothing overlaps
        QGMTLUndoGroup group(undo, QStringLiteral("move"));
        for (int t = 0; t < tracks; ++t) {
            const QVector<QTreeNode *> items = manager->trackAt(t)->children();
            for (QTreeNode *node : items) {
                auto *clip = static_cast<QMediaBlockChunk *>(node);
                QTLMediaTimeInfo moved = clip->currentTimeInfo();
                moved.start += S / 2;
                recordUndoCommand<GMTLSetMediaTimeCommand>(undo, &timeline, clip, moved, 1);
                timeline.trackView()->restoreBlockTimes(moved, clip, 1);
            }
        }
    }
    out[Move] = timer.take();
    dumpPhase(Move, tracks * perTrack);

    {
        QGMTLUndoGroup group(undo, QStringLiteral("ripple"));
        for (int t = 0; t < tracks; ++t) {
            const QVector<QTreeNode *> &items = manager->trackAt(t)->children();
            for (int i = 0; i < items.size(); i += 10)
                items.at(i)->setCheckState(2);
        }
        manager->rippleDeleteSelectedBlocks();
    }
    out[Ripple] = timer.take();
    dumpPhase(Ripple, tracks * perTrack);
    const int afterRipple = clipCount(manager);

    {
        Lap step;
        while (stack->canUndo()) {
            // The move, an edit of every clip, is the longest step: its counts apart under callgrind.
            const bool move = stack->undoText() == QLatin1String("move");
            if (move)
                dumpPhase(Undo, tracks * perTrack);
            step.restart();
            stack->undo();
            const Time t = step.take();
            if (move)
                dumpPhase(LongestUndo, tracks * perTrack);
            if (t.wall > out[LongestUndo].wall)
                out[LongestUndo] = t;
        }
    }
    out[Undo] = timer.take();
    dumpPhase(Undo, tracks * perTrack);
    const bool undone = clipCount(manager) == 0 && manager->trackCount() == 0;

    while (stack->canRedo())
        stack->redo();
    out[Redo] = timer.take();
    dumpPhase(Redo, tracks * perTrack);
    const bool redone = clipCount(manager) == afterRipple && manager->trackCount() == tracks;

    const bool keyframesOk = keyframeRun(tracks, perTrack, out);
    if (built != tracks * perTrack || builtDuration <= 0 || !undone || !redone || !keyframesOk) {
        std::printf("  model check failed: built %d, undone %d, redone %d, keyframes %d\n", built, undone, redone,
                    keyframesOk);
        return false;
    }
    return true;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Every size is measured the same way: one round of each as a warm-up, then
// the rounds with the sizes in turn (the order swapped every round, so that a
// slow minute of the machine falls on both), and each phase's median of the
// rounds, so that a phase of a few milliseconds is not judged on one sample.
std::vector<Phases> measure(int tracks, const std::vector<int> &perTrack, int rounds, bool &ok)
{
    const size_t n = perTrack.size();
    std::vector<std::vector<Phases>> samples(n);
    for (size_t i = 0; i < n; ++i) {
        Phases warm;
        ok = run(tracks, perTrack[i], warm) && ok;
    }
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < n; ++k) {
            const size_t i = r % 2 ? n - 1 - k : k;
            Phases p;
            ok = run(tracks, perTrack[i], p) && ok;
            samples[i].push_back(p);
        }
    }
    std::vector<Phases> result(n);
    for (size_t i = 0; i < n; ++i) {
        for (int ph = 0; ph < PhaseCount; ++ph) {
            std::vector<double> wall, cpu, faults;
            for (const Phases &p : samples[i]) {
                wall.push_back(p.at[ph].wall);
                cpu.push_back(p.at[ph].cpu);
                faults.push_back(p.at[ph].faults);
            }
            result[i].at[ph] = {median(wall), median(cpu), median(faults)};
        }
        std::printf("  %6d clips, median of %d rounds (ms; wall / processor time / page faults):\n", tracks * perTrack[i],
                    rounds);
        for (int ph = 0; ph < PhaseCount; ++ph) {
            double lo = 1e300, hi = 0;
            for (const Phases &p : samples[i]) {
                lo = std::min(lo, p.at[ph].wall);
                hi = std::max(hi, p.at[ph].wall);
            }
            std::printf("    %-18s %9.2f / %9.2f / %7.0f   (wall min %.2f, max %.2f)\n", phaseNames[ph],
                        result[i].at[ph].wall, result[i].at[ph].cpu, result[i].at[ph].faults, lo, hi);
        }
    }
    return result;
}

struct FrameTimes
{
    std::vector<double> ms;
    std::vector<double> cpu;
    // Frames the track view drew by moving the rows it kept.
    int moved = 0;
    double percentile(double p, bool ofCpu = false) const
    {
        std::vector<double> sorted = ofCpu ? cpu : ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(p * (sorted.size() - 1) + 0.5))];
    }
    double maximum() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Every clip a video with one keyframe, all keyframes selected; one edit
// deletes them (the keyframe editor's delete) and one undo brings them back.
bool keyframeRun(int tracks, int perTrack, Phases &out)
{
    QGMTimeLineWgt timeline;
    QTrackManager *manager = timeline.trackManager(false);
    QUndoStack *stack = timeline.undoManager()->undoStack();
    QTLKeyframeEventFilter *keyframes = timeline.trackView()->keyframeEventFilter();
    if (!keyframes)
        return false;
    {
        QGMTLRecordingOff off(timeline.undoManager());
        manager->deleteAllTracks();
        for (int t = 0; t < tracks; ++t) {
            QTrackItemChunk *track = timeline.insertTrack(-1, t);
            for (int i = 0; i < perTrack; ++i) {
                QMediaBlockChunk *clip = timeline.createMediaBlock(2 * S, TLMediaVideo);
                clip->setStartTime(i * 3 * S);
                clip->setFileDuration(10 * S);
                timeline.addBlockToTrack(track, clip, i + 1 == perTrack);
                auto *keyframe = new QKeyframeChunk;
                keyframe->setStartTime(S / 2);
                auto *values = new NumberKeyframeValues(i);
                keyframe->setMediaDataController(values);
                values->release();
                clip->keyframeController()->appendKeyframe(keyframe);
            }
        }
        // Selected once all clips are in: a selection signal clears a keyframe selection of several clips.
        for (int t = 0; t < tracks; ++t)
            for (QTreeNode *node : manager->trackAt(t)->children())
                static_cast<QMediaBlockChunk *>(node)->keyframeController()->keyframeAt(0)->setCheckState(2);
    }
    CALLGRIND_DUMP_STATS_AT("setup");
    Lap timer;
    // One undo step: each deletion records its own group, inside one macro of the stack.
    stack->beginMacro(QStringLiteral("delete keyframes"));
    keyframes->deleteSelectedKeyframes();
    stack->endMacro();
    out[KeyframeDelete] = timer.take();
    dumpPhase(KeyframeDelete, tracks * perTrack);
    int left = 0;
    for (int t = 0; t < tracks; ++t)
        for (QTreeNode *node : manager->trackAt(t)->children())
            left += static_cast<QMediaBlockChunk *>(node)->keyframeController()->keyframeCount();
    // The check above is not part of the undo.
    timer.restart();
    CALLGRIND_DUMP_STATS_AT("check");
    stack->undo();
    out[KeyframeUndo] = timer.take();
    dumpPhase(KeyframeUndo, tracks * perTrack);
    // Every keyframe back, and with it its clip selected.
    int back = 0;
    for (int t = 0; t < tracks; ++t) {
        for (QTreeNode *node : manager->trackAt(t)->children()) {
            auto *clip = static_cast<QMediaBlockChunk *>(node);
            back += clip->keyframeController()->keyframeCount() == 1 && clip->checkState() == 2;
        }
    }
    if (left != 0 || back != tracks * perTrack)
        std::printf("  keyframes: %d left after the delete, %d of %d clips back with a selected keyframe's clip\n", left,
                    back, tracks * perTrack);
    return left == 0 && back == tracks * perTrack;
}

// One clip of three seconds every four seconds, kinds in turn; every third
// clip of a track starts where the one before it ends, and every third of
// those cuts carries a transition.
void buildPaintProject(QGMTimeLineWgt &timeline, int tracks, int perTrack, bool items)
{
    const QImage frame = gradientThumbnail();
    QGMTLRecordingOff off(timeline.undoManager());
    for (int t = 1; t < tracks; ++t)
        timeline.appendTrack();
    QTrackManager *manager = timeline.trackManager(false);
    if (items)
        manager->mediaDataRefresh()->setCreator(new SyntheticCreator, true);
    QTLTransitionManager *transitions = timeline.trackView()->transitionManager();
    const int kinds[] = {TLMediaVideo, TLMediaAudio, TLMediaText};
    int n = 0;
    for (int row = 1; row <= tracks; ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        QMediaBlockChunk *previous = nullptr;
        for (int i = 0; i < perTrack; ++i, ++n) {
            const int kind = kinds[n % 3];
            const bool meets = items && previous && i % 3 == 0;
            QMediaBlockChunk *clip = timeline.createMediaBlock(3 * S, kind);
            clip->setStartTime(i * 4 * S);
            clip->setFileDuration(3 * S);
            clip->setChunkName(QStringLiteral("clip %1").arg(n).toStdString());
            clip->setHasAudio(kind == TLMediaAudio);
            if (kind == TLMediaVideo)
                clip->setThumbnail(frame, false);
            if (meets) {
                previous->setDuration(4 * S);
                previous->setFileDuration(4 * S);
            }
            timeline.addBlockToTrack(track, clip, i + 1 == perTrack);
            if (items) {
                addClipItems(clip, n);
                if (meets && (i / 3) % 3 == 0) {
                    bridgeClips(transitions, previous, clip, frame);
                }
            }
            previous = clip;
        }
    }
    timeline.ensureEmptyTrack();
}

void paintFrame(QGMTimeLineWgt &timeline, FrameTimes &out)
{
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    timeline.repaint();
    out.ms.push_back(timer.nsecsElapsed() / 1e6);
    out.cpu.push_back(threadCpuMs() - cpu);
}

// Through the whole project: quarter pages to the right end, then one row at a time to the bottom.
void sweep(QGMTimeLineWgt &timeline, FrameTimes &out)
{
    QScrollBar *h = timeline.horizontalScrollBar();
    QScrollBar *v = timeline.trackView()->verticalScrollBar();
    const int rowStep = 60;
    h->setValue(0);
    v->setValue(0);
    paintFrame(timeline, out);
    do {
        h->setValue(h->value() + std::max(1, h->pageStep() / 4));
        paintFrame(timeline, out);
    } while (h->value() < h->maximum());
    do {
        v->setValue(v->value() + rowStep);
        paintFrame(timeline, out);
    } while (v->value() < v->maximum());
}

FrameTimes paintRun(int tracks, int clips, bool items)
{
    QGMTimeLineWgt timeline;
    timeline.resize(1920, 1080);
    timeline.show();
    // CB_TIMELINE_BENCH_KEPT=0 paints every frame's rows anew, for a comparison in the same build.
    if (qEnvironmentVariableIsSet("CB_TIMELINE_BENCH_KEPT"))
        timeline.trackView()->setKeepsFrames(qEnvironmentVariableIntValue("CB_TIMELINE_BENCH_KEPT") != 0);
    if (items) {
        // The work area's switches: the audio layer on, keyframe links as wedges.
        QTrackBlockDelegate *blocks = timeline.trackDelegate()->blockDelegate();
        blocks->audioDelegate()->setEnabled(true);
        blocks->keyframeDelegate()->setLinkMode(1);
        blocks->keyframeDelegate()->setLinkMargins(0, 3, -1, 3);
    }
    buildPaintProject(timeline, tracks, clips / tracks, items);
    {
        QGMTLRecordingOff off(timeline.undoManager());
        showHeaderAndMarkers(timeline, timeline.trackView()->maxBlockEnd());
    }
    QCoreApplication::processEvents();
    FrameTimes times;
    // Fitted: the whole project in the width.
    QTimeTickView *ruler = timeline.timeTickView();
    const qint64 end = timeline.trackView()->maxBlockEnd();
    const double width = timeline.horizontalScrollBar()->pageStep();
    ruler->setZoomFactor(width / (end / 1e6) * ruler->referenceDuration() / 1e6 / ruler->tickSpacing());
    // CB_TIMELINE_BENCH_GRAB=folder keeps a picture of the first fitted frame of each size, for a look by eye.
    const QString grabs = qEnvironmentVariable("CB_TIMELINE_BENCH_GRAB");
    if (!grabs.isEmpty()) {
        timeline.horizontalScrollBar()->setValue(0);
        timeline.grab().save(QStringLiteral("%1/paint-%2%3.png").arg(grabs).arg(clips).arg(items ? "" : "-plain"));
    }
    sweep(timeline, times);
    // About 20 clips of 4 s each over the page.
    ruler->setZoomFactor(width / 80.0 * ruler->referenceDuration() / 1e6 / ruler->tickSpacing());
    sweep(timeline, times);
    times.moved = timeline.trackView()->movedFramePaints();
    return times;
}

// only: 0 for every size, or one size alone (for a profile of it).
int paintMain(bool items, int only)
{
    const int tracks = 50;
    printLoadAverage();
    std::printf("paint: 1920 x 1080 timeline, %d tracks, %s%s\n", tracks,
                items ? "every item painter on" : "clips only", benchBare() ? "" : ", header and markers shown");
    // Three rounds, each with the load it ran under; the goals are a p95 under 12 ms at 5,000 clips and under
    // 30 ms at 20,000.
    constexpr int Rounds = 3;
    constexpr int Sizes = 3;
    const int sizes[Sizes] = {1000, 5000, 20000};
    if (only > 0) {
        const FrameTimes t = paintRun(tracks, only, items);
        std::printf("  %5d clips: %4zu frames  p50 %6.2f ms  p95 %6.2f ms  (processor time p50 %6.2f ms  p95 %6.2f ms)"
                    ", %d moved\n",
                    only, t.ms.size(), t.percentile(0.5), t.percentile(0.95), t.percentile(0.5, true),
                    t.percentile(0.95, true), t.moved);
        // CB_TIMELINE_BENCH_FRAMES=1 lists every frame's time in the order painted, to find the slow ones.
        if (qEnvironmentVariableIsSet("CB_TIMELINE_BENCH_FRAMES")) {
            for (size_t i = 0; i < t.ms.size(); ++i)
                std::printf("frame %3zu %7.2f ms\n", i, t.ms[i]);
        }
        return 0;
    }
    std::vector<double> p95s[Sizes], means[Sizes];
    double worstLoad = 0;
    for (int round = 0; round < Rounds; ++round) {
        const double load = bench::loadAverage();
        worstLoad = std::max(worstLoad, load);
        std::printf("round %d, load average %.2f\n", round + 1, load);
        for (int i = 0; i < Sizes; ++i) {
            const FrameTimes t = paintRun(tracks, sizes[i], items);
            double sum = 0;
            for (double ms : t.ms)
                sum += ms;
            means[i].push_back(sum / std::max<size_t>(1, t.ms.size()));
            p95s[i].push_back(t.percentile(0.95));
            std::printf("  %5d clips: %4zu frames  p50 %6.2f ms  p95 %6.2f ms  max %6.2f ms  mean %6.2f ms"
                        "  (processor time p50 %6.2f ms  p95 %6.2f ms)\n",
                        sizes[i], t.ms.size(), t.percentile(0.5), p95s[i].back(), t.maximum(), means[i].back(),
                        t.percentile(0.5, true), t.percentile(0.95, true));
            std::fflush(stdout);
        }
    }
    auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::array<double, 3>{v.front(), v[v.size() / 2], v.back()};
    };
    cpu_set_t set;
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    // The goals hold on two quiet cores of their own (the machine's load average counts other cores' work too).
    const double goal = 12.0;
    const double goalLarge = 30.0;
    for (int i = 0; i < Sizes; ++i) {
        const auto p = spread(p95s[i]);
        std::printf("%5d clips: p95 ms min %.2f median %.2f max %.2f\n", sizes[i], p[0], p[1], p[2]);
    }
    const auto large = spread(p95s[1]);
    std::printf("goal at 5,000 clips: p95 under %.0f ms (highest load average %.2f, %d usable cores): %s\n", goal,
                worstLoad, cores, large[1] < goal ? "met" : "missed");
    std::printf("goal at 20,000 clips: p95 under %.0f ms: %s\n", goalLarge,
                spread(p95s[2])[1] < goalLarge ? "met" : "missed");
    std::printf("5k / 1k: p95 x%.2f, mean x%.2f (clips x5)\n", spread(p95s[1])[1] / spread(p95s[0])[1],
                spread(means[1])[1] / spread(means[0])[1]);
    std::printf("20k / 5k: p95 x%.2f, mean x%.2f (clips x4)\n", spread(p95s[2])[1] / spread(p95s[1])[1],
                spread(means[2])[1] / spread(means[1])[1]);
    return 0;
}

} // namespace

int editMain(int only);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "paint") {
        // Speed data exists only while speed editing is on, as in the editor.
        QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
        const bool plain = argc > 2 && QByteArray(argv[2]) == "plain";
        const int only = argc > 2 + plain ? atoi(argv[2 + plain]) : 0;
        return paintMain(!plain, only);
    }
    if (argc > 1 && QByteArray(argv[1]) == "edit") {
        // The editor edits with speed editing on, so the speed painter and editor take part.
        QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
        return editMain(argc > 2 ? atoi(argv[2]) : 0);
    }
    const int tracks = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int small = argc > 2 ? std::max(1, atoi(argv[2])) : 40;
    const int large = argc > 3 ? std::max(1, atoi(argv[3])) : 400;
    const int third = argc > 4 ? std::max(0, atoi(argv[4])) : 0;
    // CB_TIMELINE_BENCH_ROUNDS=1 makes a short run (under valgrind); the figures want the seven.
    const int rounds = std::max(1, qEnvironmentVariableIsSet("CB_TIMELINE_BENCH_ROUNDS")
                                       ? qEnvironmentVariableIntValue("CB_TIMELINE_BENCH_ROUNDS")
                                       : 7);
    const double ratioGoal = 12;
    const double undoGoalMs = 2000;

    printLoadAverage();
    bool ok = true;
    std::vector<int> sizes{small, large};
    if (third > 0)
        sizes.push_back(third);
    std::printf("%d tracks x", tracks);
    for (int perTrack : sizes)
        std::printf(" %d", perTrack);
    std::printf(" clips (warm-up round, then %d rounds with the sizes in turn):\n", rounds);
    const std::vector<Phases> measured = measure(tracks, sizes, rounds, ok);
    const Phases &a = measured[0];
    const Phases &b = measured[1];

    const double clipRatio = double(large) / small;
    // The goal scales with the size ratio: linear with room, 12 for ten times the clips.
    const double goal = ratioGoal * clipRatio / 10;
    // The wall clock decides the goal; the processor time beside it leaves out the waits for a core.
    for (const bool cpu : {false, true}) {
        auto ratio = [cpu, &a, &b](int ph) {
            return cpu ? b.at[ph].cpu / a.at[ph].cpu : b.at[ph].wall / a.at[ph].wall;
        };
        double worst = 0;
        std::printf("\n%d / %d clips (x%.1f), medians, %s:", tracks * large, tracks * small, clipRatio,
                    cpu ? "processor time" : "wall clock");
        for (int ph = 0; ph < PhaseCount; ++ph) {
            std::printf("%s %s x%.2f", ph ? "," : "", phaseNames[ph], ratio(ph));
            if (ph != Build)
                worst = std::max(worst, ratio(ph));
        }
        std::printf("\nlargest ratio of the bulk edits and their undo and redo%s: x%.2f (goal at most x%.1f) %s\n",
                    cpu ? " (processor time)" : "", worst, goal, worst <= goal ? "met" : "NOT met");
    }
    std::printf("undo of an edit of %d clips: %.1f ms, processor time %.1f ms (goal under %.0f ms) %s\n",
                tracks * large, b[LongestUndo].wall, b[LongestUndo].cpu, undoGoalMs,
                b[LongestUndo].wall < undoGoalMs ? "met" : "NOT met");
    if (third > 0) {
        // Both sizes out of the caches: the slope that is left is the code's own.
        const Phases &c = measured[2];
        std::printf("clips x%.1f -> cost x%.2f (from %d to %d clips); per phase, medians, wall clock:",
                    double(third) / large, c.total() / b.total(), tracks * large, tracks * third);
        for (int ph = 0; ph < PhaseCount; ++ph)
            std::printf("%s %s x%.2f", ph ? "," : "", phaseNames[ph], c.at[ph].wall / b.at[ph].wall);
        std::printf("\n");
    }
    std::printf("load average at the end: %.2f\n", bench::loadAverage());
    return ok ? 0 : 1;
}
