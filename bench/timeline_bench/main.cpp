// Builds a timeline of 50 tracks and moves, ripple-deletes, undoes and redoes
// every clip, at 1,000 and at 10,000 clips (20 and 200 clips per track, so the
// per-track paths grow too), and prints the time of each phase and the ratio.
// A third run at twice the large size shows the slope once both sizes are out
// of the processor's caches.
// Usage: timeline_bench [tracks] [small clips per track] [large clips per track]

#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const qint64 S = 1000000;

struct Phases
{
    double build = 0, move = 0, ripple = 0, undo = 0, redo = 0;
    double total() const { return build + move + ripple + undo + redo; }
};

double msSince(QElapsedTimer &timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return ms;
}

int clipCount(QTrackManager *manager) { return manager->totalBlockCount(); }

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
    QElapsedTimer timer;
    timer.start();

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
    out.build = msSince(timer);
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
    out.move = msSince(timer);

    {
        QGMTLUndoGroup group(undo, QStringLiteral("ripple"));
        for (int t = 0; t < tracks; ++t) {
            const QVector<QTreeNode *> &items = manager->trackAt(t)->children();
            for (int i = 0; i < items.size(); i += 10)
                items.at(i)->setCheckState(2);
        }
        manager->rippleDeleteSelectedBlocks();
    }
    out.ripple = msSince(timer);
    const int afterRipple = clipCount(manager);

    while (stack->canUndo())
        stack->undo();
    out.undo = msSince(timer);
    const bool undone = clipCount(manager) == 0 && manager->trackCount() == 0;

    while (stack->canRedo())
        stack->redo();
    out.redo = msSince(timer);
    const bool redone = clipCount(manager) == afterRipple && manager->trackCount() == tracks;

    std::printf("  %6d clips: build %8.1f ms  move %8.1f ms  ripple %8.1f ms  undo %8.1f ms  redo %8.1f ms"
                "  total %8.1f ms\n",
                built, out.build, out.move, out.ripple, out.undo, out.redo, out.total());
    if (built != tracks * perTrack || builtDuration <= 0 || !undone || !redone) {
        std::printf("  model check failed: built %d, undone %d, redone %d\n", built, undone, redone);
        return false;
    }
    return true;
}

Phases best(int tracks, int perTrack, int rounds, bool &ok)
{
    Phases result;
    for (int r = 0; r < rounds; ++r) {
        Phases p;
        ok = run(tracks, perTrack, p) && ok;
        if (r == 0 || p.total() < result.total())
            result = p;
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tracks = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int small = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    const int large = argc > 3 ? std::max(1, atoi(argv[3])) : 200;
    const int rounds = 3;

    bool ok = true;
    std::printf("%d tracks x %d clips (best of %d):\n", tracks, small, rounds);
    const Phases a = best(tracks, small, rounds, ok);
    std::printf("%d tracks x %d clips (best of %d):\n", tracks, large, rounds);
    const Phases b = best(tracks, large, rounds, ok);
    std::printf("%d tracks x %d clips (best of %d):\n", tracks, 2 * large, rounds);
    const Phases c = best(tracks, 2 * large, rounds, ok);

    const double clipRatio = double(large) / small;
    std::printf("\nclips x%.1f -> cost x%.2f (build x%.2f, move x%.2f, ripple x%.2f, undo x%.2f, redo x%.2f)\n",
                clipRatio, b.total() / a.total(), b.build / a.build, b.move / a.move, b.ripple / a.ripple,
                b.undo / a.undo, b.redo / a.redo);
    std::printf("clips x2.0 -> cost x%.2f (from %d to %d clips)\n", c.total() / b.total(), tracks * large,
                tracks * large * 2);
    return ok ? 0 : 1;
}
