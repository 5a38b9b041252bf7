// The track view's block commands on a shown project timeline: paste,
// ripple delete, split, trims to the play head, duration changes, cut and
// the selection rules; after each command undo and redo restore the model.

#include "../edit/EditFixture.h"

#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/QBaseTrackChunk.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QTLPlayControl.h"

#include <QSignalSpy>

class TestBlockCommands : public QObject
{
    Q_OBJECT
private slots:
    void pasteKeepsOffsetsAndRows();
    void pasteAtPointCountsTheScroll();
    void pasteAtZeroWhenTheFixedLengthLeavesNoRoom();
    void pasteRebuildsTransitions();
    void rippleDelete();
    void rippleDeleteWithNothingSelectedIsOneEmptyStep();
    void splitAtPlayhead();
    void splitKeepsTransitions();
    void trimToPlayhead_data();
    void trimToPlayhead();
    void changeBlockDurationMovesLaterBlocksOfItsTrack();
    void cutWithNothingSelectedDoesNothing();
    void deselectAllKeepsLockedTracks();
    void selectTrackBlocks();
    void undoOfAMoveGivesBackRangeAndDuration();
};

namespace {

void select(std::initializer_list<QMediaBlockChunk *> clips)
{
    for (QMediaBlockChunk *c : clips)
        c->setCheckState(2);
}

void setPlayTime(EditTimeline &t, qint64 time) { t.timeline->playControl()->setCurrentTime(time, false); }

// Every bridge as "name L[half] R[half]", a half as "clip start+length/partner length" in ms,
// marked when its clip does not hold it on that side.
QString dumpBridges(EditTimeline &t)
{
    auto half = [](QTransitionBlockChunk *h) {
        if (!h)
            return QStringLiteral("-");
        auto *clip = dynamic_cast<QMediaBlockChunk *>(h->mediaChunk());
        if (!clip)
            return QStringLiteral("no clip");
        const bool held = clip->transitionController()->transitionChunk(h->isRightSide()) == h;
        return QStringLiteral("%1+%2/%3%4").arg(clip->startTime() / MS).arg(h->duration() / MS)
            .arg(h->offset() / MS).arg(held ? QString() : QStringLiteral(" stray"));
    };
    QStringList out;
    for (QTreeNode *node : t.view->transitionManager()->bridgeNode()->children()) {
        auto *b = static_cast<QTransitionBridgeChunk *>(node);
        out << QStringLiteral("%1 L[%2] R[%3] %4").arg(QString::fromStdString(b->chunkName()))
                   .arg(half(b->transitionChunk(true))).arg(half(b->transitionChunk(false)))
                   .arg(b->variantData().toString());
    }
    out.sort();
    return out.join(QLatin1Char('\n'));
}

} // namespace

void TestBlockCommands::pasteKeepsOffsetsAndRows()
{
    EditTimeline t(1, 3);
    // Two clips on the top track, one on the track below it.
    QMediaBlockChunk *a = t.clip(t.track(1), 1 * S, 2 * S);
    QMediaBlockChunk *b = t.clip(t.track(1), 4 * S, 1 * S);
    QMediaBlockChunk *c = t.clip(t.track(2), 2 * S, 1 * S);
    select({a, b, c});
    t.view->copySelectedBlocks();
    QVERIFY(!t.view->isClipboardEmpty());
    t.view->clearAllSelection();
    const QString before = t.dump();
    const int steps = t.stack->count();
    // At 20 s nothing is in the way: the copies land on the rows they came from, shifted by 19 s.
    // Model rows: 0 the spacer, 1 the bottom track, 3 the top one, 4 the empty track.
    QCOMPARE(t.manager->trackAt(3), t.track(1));
    setPlayTime(t, 20 * S);
    t.view->pasteAtPlayhead();
    // From row 1 upward the first rows that take both copied rows at 20 s are 1 and 2; the clips
    // keep their offsets to the earliest copied start, and their rows stay one apart.
    QCOMPARE(t.layout(t.manager->trackAt(2)), QStringLiteral("2000+1000 20000+2000 23000+1000"));
    QCOMPARE(t.layout(t.manager->trackAt(1)), QStringLiteral("21000+1000"));
    QCOMPARE(t.manager->checkedCount(), 3);
    QCOMPARE(t.stack->text(steps), QStringLiteral("Paste Media to PlayTime"));
    t.checkUndoRedo(before, steps);
    // At 1.5 s only the empty track has room for the lower copied row: the upper one gets a new track.
    t.stack->undo();
    setPlayTime(t, 1500 * MS);
    t.view->pasteAtPlayhead();
    QCOMPARE(t.layout(t.manager->trackAt(4)), QStringLiteral("2500+1000"));
    QCOMPARE(t.layout(t.manager->trackAt(5)), QStringLiteral("1500+2000 4500+1000"));
    QVERIFY(t.manager->trackAt(6)->isEmptyTrack());
}

void TestBlockCommands::pasteAtPointCountsTheScroll()
{
    EditTimeline t(1, 2);
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 1 * S);
    t.clip(t.track(1), 60 * S, 1 * S); // room to scroll
    t.view->updateHorizontalRange();
    select({a});
    t.view->copySelectedBlocks();
    t.view->horizontalBar()->setValue(500);
    QCOMPARE(t.view->horizontalBar()->value(), 500);
    // 100 px in the viewport is 600 px of content: 6 s.
    t.view->pasteAtPoint(t.rowPoint(t.rowOf(t.track(2)), 100));
    QCOMPARE(t.layout(t.track(2)), QStringLiteral("6000+1000"));
}

void TestBlockCommands::pasteAtZeroWhenTheFixedLengthLeavesNoRoom()
{
    EditTimeline t(0, 2);
    QMediaBlockChunk *a = t.clip(t.track(1), 1 * S, 1 * S, TLMediaText);
    select({a});
    t.view->copySelectedBlocks();
    t.timeline->timelineInfo()->setFixedTime(10 * S);
    setPlayTime(t, 10 * S - a->minLength());
    t.view->pasteAtPlayhead();
    QCOMPARE(t.layout(t.track(2)), QStringLiteral("0+1000"));
}

void TestBlockCommands::pasteRebuildsTransitions()
{
    EditTimeline t(1, 2);
    QTLTransitionManager *transitions = t.view->transitionManager();
    QVERIFY(transitions);
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 4 * S);
    QMediaBlockChunk *b = t.clip(t.track(1), 4 * S, 4 * S);
    QMediaBlockChunk *c = t.clip(t.track(1), 10 * S, 3 * S);
    {
        QGMTLRecordingOff off(t.timeline->undoManager());
        // A transition over the cut between a and b, and one on c's end only.
        QTransitionBridgeChunk *fade = transitions->createBridge();
        transitions->attachTransitionToBridge(fade, transitions->createTransition(a, 1 * S, 0, false));
        transitions->attachTransitionToBridge(fade, transitions->createTransition(b, 1 * S, 0, true));
        fade->setChunkName("fade");
        fade->setVariantData(QStringLiteral("soft"));
        transitions->addBridge(fade);
        QTransitionBridgeChunk *wipe = transitions->createBridge();
        transitions->attachTransitionToBridge(wipe, transitions->createTransition(c, 1500 * MS, 0, false));
        wipe->setChunkName("wipe");
        transitions->addBridge(wipe);
    }
    const QString original = dumpBridges(t);
    QCOMPARE(original, QStringLiteral("fade L[0+1000/1000] R[4000+1000/1000] soft\n"
                                      "wipe L[10000+1500/0] R[-] "));
    select({a, b, c});
    t.view->copySelectedBlocks();
    t.view->clearAllSelection();
    const QString before = t.dump();
    const int steps = t.stack->count();
    setPlayTime(t, 20 * S);
    t.view->pasteAtPlayhead();
    const QString pasted = dumpBridges(t);
    QCOMPARE(pasted, QStringLiteral("fade L[0+1000/1000] R[4000+1000/1000] soft\n"
                                    "fade L[20000+1000/1000] R[24000+1000/1000] soft\n"
                                    "wipe L[10000+1500/0] R[-] \n"
                                    "wipe L[30000+1500/0] R[-] "));
    // Every half plays its bridge's description: the settings the transition had when it was copied.
    for (QTreeNode *node : transitions->bridgeNode()->children()) {
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        for (bool left : {true, false}) {
            QTransitionBlockChunk *half = bridge->transitionChunk(left);
            if (half && half->mediaChunk()->startTime() >= 20 * S)
                QCOMPARE(half->variantData(), bridge->variantData());
        }
    }
    // The records served the paste only.
    for (QTreeNode *node : t.track(2)->children())
        QCOMPARE(static_cast<QMediaBlockChunk *>(node)->transitionController()->copyInfoCount(), 0);
    t.checkUndoRedo(before, steps);
    QCOMPARE(dumpBridges(t), pasted);
    t.stack->undo();
    QCOMPARE(dumpBridges(t), original);
}

void TestBlockCommands::rippleDelete()
{
    EditTimeline t(1, 2);
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 2 * S);
    QMediaBlockChunk *b = t.clip(t.track(1), 2 * S, 3 * S);
    t.clip(t.track(1), 10 * S, 1 * S);
    t.clip(t.track(2), 10 * S, 1 * S); // another track stays
    select({a, b});
    const QString before = t.dump();
    const int steps = t.stack->count();
    t.view->rippleDeleteSelectedBlocks();
    // The gap before the later clip stays: it closes up by exactly the removed 5 s.
    QCOMPARE(t.layout(t.track(1)), QStringLiteral("5000+1000"));
    QCOMPARE(t.layout(t.track(2)), QStringLiteral("10000+1000"));
    QCOMPARE(t.stack->text(t.stack->index() - 1), QStringLiteral("rippleDeleteAllSelectBlock"));
    t.checkUndoRedo(before, steps);
}

void TestBlockCommands::rippleDeleteWithNothingSelectedIsOneEmptyStep()
{
    EditTimeline t(1, 2);
    t.clip(t.track(1), 0, 2 * S);
    const QString before = t.dump();
    const int steps = t.stack->count();
    t.view->rippleDeleteSelectedBlocks();
    QCOMPARE(t.dump(), before);
    QCOMPARE(t.stack->count(), steps + 1);
    QCOMPARE(t.stack->text(steps), QStringLiteral("rippleDeleteAllSelectBlock"));
    // Plain delete with nothing selected opens no group.
    t.view->deleteSelectedBlocks();
    QCOMPARE(t.stack->count(), steps + 1);
}

void TestBlockCommands::splitAtPlayhead()
{
    EditTimeline t(1, 2);
    // 10 s with 1 s trimmed on the left, 2 s on the right.
    QMediaBlockChunk *a = t.clip(t.track(1), 2 * S, 10 * S, TLMediaVideo, 1 * S, 2 * S);
    select({a});
    setPlayTime(t, 6 * S);
    QSignalSpy canSplit(t.view, &QTrackView::emitIsCanSplit);
    const QString before = t.dump();
    const int steps = t.stack->count();
    t.view->splitAtPlayhead();
    std::vector<QBaseTrackChunk *> items;
    t.track(1)->collectChunks(items, true);
    QCOMPARE(int(items.size()), 2);
    QCOMPARE(items[0]->duration(), 4 * S);
    QCOMPARE(items[0]->trimRight(), 8 * S);
    QCOMPARE(items[0]->checkState(), 0);
    QCOMPARE(items[1]->startTime(), 6 * S);
    QCOMPARE(items[1]->duration(), 6 * S);
    QCOMPARE(items[1]->trimLeft(), 5 * S);
    QCOMPARE(items[1]->checkState(), 2);
    QVERIFY(!canSplit.isEmpty());
    QCOMPARE(t.stack->text(steps), QStringLiteral("split select Media for PlayTime"));
    t.checkUndoRedo(before, steps);
}

void TestBlockCommands::splitKeepsTransitions()
{
    EditTimeline t(1, 2);
    QTLTransitionManager *transitions = t.view->transitionManager();
    QMediaBlockChunk *p = t.clip(t.track(1), 0, 6 * S);
    // 10 s with 1 s trimmed on the left, between p and q.
    QMediaBlockChunk *b = t.clip(t.track(1), 6 * S, 10 * S, TLMediaVideo, 1 * S, 0);
    QMediaBlockChunk *q = t.clip(t.track(1), 16 * S, 4 * S);
    {
        QGMTLRecordingOff off(t.timeline->undoManager());
        auto bridge = [&](QMediaBlockChunk *left, QMediaBlockChunk *right, qint64 length, const char *name) {
            QTransitionBridgeChunk *br = transitions->createBridge();
            transitions->attachTransitionToBridge(br, transitions->createTransition(left, length, 0, false));
            transitions->attachTransitionToBridge(br, transitions->createTransition(right, length, 0, true));
            br->setChunkName(name);
            transitions->addBridge(br);
        };
        bridge(p, b, 5 * S, "long");
        bridge(b, q, 1 * S, "short");
    }
    select({b});
    setPlayTime(t, 10 * S);
    const QString before = t.dump();
    const QString bridgesBefore = dumpBridges(t);
    const int steps = t.stack->count();
    t.view->splitAtPlayhead();
    QCOMPARE(t.layout(t.track(1)), QStringLiteral("0+6000 6000+4000 10000+6000 16000+4000"));
    // The start transition is cut to the 4 s first part (with its partner); the end one moved to the second part.
    QCOMPARE(dumpBridges(t), QStringLiteral("long L[0+4000/4000] R[6000+4000/4000] \n"
                                            "short L[10000+1000/1000] R[16000+1000/1000] "));
    t.checkUndoRedo(before, steps);
    const QString bridgesAfter = dumpBridges(t);
    t.stack->undo();
    QCOMPARE(dumpBridges(t), bridgesBefore);
    t.stack->redo();
    QCOMPARE(dumpBridges(t), bridgesAfter);
}

void TestBlockCommands::trimToPlayhead_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<qint64>("playTime");
    QTest::addColumn<QString>("layout");
    // A 3 s photo at 2 s with a minimum length of 1 s.
    QTest::newRow("end") << false << 4 * S << "2000+2000";
    QTest::newRow("end within the minimum") << false << 2200 * MS << "2000+1000";
    QTest::newRow("start") << true << 3 * S << "3000+2000";
    QTest::newRow("start within the minimum") << true << 4800 * MS << "4000+1000";
    QTest::newRow("outside") << true << 6 * S << "2000+3000";
}

void TestBlockCommands::trimToPlayhead()
{
    QFETCH(bool, atStart);
    QFETCH(qint64, playTime);
    QFETCH(QString, layout);
    EditTimeline t(1, 2);
    QMediaBlockChunk *a = t.clip(t.track(1), 2 * S, 3 * S, TLMediaPhoto);
    a->setInt64(TRACK_B_MIN_LEN_KEY, 1 * S);
    select({a});
    setPlayTime(t, playTime);
    const QString before = t.dump();
    const int steps = t.stack->count();
    t.view->trimToPlayhead(atStart);
    QCOMPARE(t.layout(t.track(1)), layout);
    QCOMPARE(t.stack->count(), steps + 1);
    QCOMPARE(t.stack->text(steps), atStart ? QStringLiteral("trimBlockChunkToPlayhead:start")
                                           : QStringLiteral("trimBlockChunkToPlayhead:end"));
    t.stack->undo();
    QCOMPARE(t.dump(), before);
}

void TestBlockCommands::changeBlockDurationMovesLaterBlocksOfItsTrack()
{
    EditTimeline t(1, 2);
    QMediaBlockChunk *a = t.clip(t.track(1), 2 * S, 3 * S, TLMediaText);
    t.clip(t.track(1), 0, 1 * S, TLMediaText);
    t.clip(t.track(1), 6 * S, 1 * S, TLMediaText);
    t.clip(t.track(2), 6 * S, 1 * S, TLMediaText);
    const QString before = t.dump();
    const int steps = t.stack->count();
    t.view->changeBlockDuration(a, 5 * S);
    QCOMPARE(t.layout(t.track(1)), QStringLiteral("0+1000 2000+5000 8000+1000"));
    QCOMPARE(t.layout(t.track(2)), QStringLiteral("6000+1000"));
    QCOMPARE(t.stack->text(steps), QStringLiteral("changeBkChunkDuration"));
    t.checkUndoRedo(before, steps);
}

void TestBlockCommands::cutWithNothingSelectedDoesNothing()
{
    EditTimeline t(1, 2);
    t.clip(t.track(1), 0, 1 * S);
    QSignalSpy copied(t.view, &QTrackView::emitCopyBlockChange);
    const QString before = t.dump();
    t.view->setFocus();
    QTest::keyClick(t.view, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(copied.count(), 0);
    QCOMPARE(t.dump(), before);
}

void TestBlockCommands::deselectAllKeepsLockedTracks()
{
    EditTimeline t(1, 2);
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 1 * S);
    QMediaBlockChunk *b = t.clip(t.track(2), 0, 1 * S);
    t.manager->setTrackLocked(t.track(2), true);
    select({a, b});
    t.view->deselectAllBlocks();
    QCOMPARE(a->checkState(), 0);
    QCOMPARE(b->checkState(), 2);
    // Select all takes only editable tracks, and is refused while a gesture holds a command.
    t.view->selectAllBlocks();
    QCOMPARE(a->checkState(), 2);
}

void TestBlockCommands::selectTrackBlocks()
{
    EditTimeline t(1, 2);
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 1 * S);
    QMediaBlockChunk *b = t.clip(t.track(2), 0, 1 * S);
    QMediaBlockChunk *c = t.clip(t.track(2), 2 * S, 1 * S);
    select({a});
    QSignalSpy changed(t.manager, &QTrackManager::emitBlockSelectChange);
    t.view->selectTrackBlocks(t.rowOf(t.track(2)));
    QCOMPARE(a->checkState(), 0);
    QCOMPARE(b->checkState(), 2);
    QCOMPARE(c->checkState(), 2);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!t.view->selectionDiffersFrom({b, c}));
    QVERIFY(t.view->selectionDiffersFrom({b, a}));
}

// A step of many time changes leaves the scroll range and the play duration
// for its end: they must be right when undo and redo return.
void TestBlockCommands::undoOfAMoveGivesBackRangeAndDuration()
{
    EditTimeline t(0, 2);
    QList<QMediaBlockChunk *> clips;
    for (int i = 0; i < 4; ++i)
        clips << t.clip(t.track(1 + i % 2), i * 3 * S, 2 * S);
    t.view->updateHorizontalRange();
    const int rangeBefore = t.view->horizontalBar()->maximum();
    const qint64 durationBefore = t.manager->playDuration();
    QCOMPARE(durationBefore, 11 * S);
    {
        QGMTLUndoGroup group(t.timeline->undoManager(), QStringLiteral("move"));
        for (QMediaBlockChunk *c : clips) {
            QTLMediaTimeInfo moved = c->currentTimeInfo();
            moved.start += 40 * S;
            recordUndoCommand<GMTLSetMediaTimeCommand>(t.timeline->undoManager(), t.timeline, c, moved, 1);
            t.view->restoreBlockTimes(moved, c, 1);
        }
    }
    const int rangeAfter = t.view->horizontalBar()->maximum();
    QVERIFY(rangeAfter > rangeBefore + 3000); // 40 s at 100 px/s
    QCOMPARE(t.manager->playDuration(), 51 * S);
    QSignalSpy durations(t.manager, &QTrackManager::emitPlayDurationChange);

    t.stack->undo();
    QCOMPARE(t.view->horizontalBar()->maximum(), rangeBefore);
    QCOMPARE(t.manager->playDuration(), durationBefore);
    QCOMPARE(durations.count(), 1);
    t.stack->redo();
    QCOMPARE(t.view->horizontalBar()->maximum(), rangeAfter);
    QCOMPARE(t.manager->playDuration(), 51 * S);
    QCOMPARE(durations.count(), 2);
}

QTEST_MAIN(TestBlockCommands)
#include "tst_block_commands.moc"
