// Moving clips with the mouse in both timelines: collisions, jumps over
// neighbours, limits, several clips on several tracks, row changes, and the
// insertion of the project timeline that splits and pushes on release.
// Every gesture is one undo step that undo and redo replay exactly.

#include "EditFixture.h"

class TestClipMove : public QObject
{
    Q_OBJECT
private slots:
    void moveInTrack_data();
    void moveInTrack();
    void jumpRebasesTheGesture();
    void playDurationFollowsTheDrag_data();
    void playDurationFollowsTheDrag();
    void twoTracksShareOneOffset();
    void rowChange_data();
    void rowChange();
    void insertSplitsAndPushes();
    void plainDragOfTwoClipsIsOneStep();
};

// One clip a at 1..3 s, a neighbour at 5..7 s, dragged by dx pixels (10 ms each).
void TestClipMove::moveInTrack_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dx");
    QTest::addColumn<qint64>("fixed");
    QTest::addColumn<QString>("layout");
    for (int mode : {0, 1}) {
        const QByteArray m = " mode " + QByteArray::number(mode);
        // Mode 1 ignores collisions while dragging and inserts on release.
        QTest::newRow("free space" + m) << mode << 100 << qint64(0) << "2000+2000 5000+2000";
        QTest::newRow("left stops at time 0" + m) << mode << -300 << qint64(0) << "0+2000 5000+2000";
    }
    QTest::newRow("stops at the neighbour mode 0") << 0 << 250 << qint64(0) << "3000+2000 5000+2000";
    QTest::newRow("jumps past the neighbour mode 0") << 0 << 600 << qint64(0) << "5000+2000 7000+2000";
    QTest::newRow("fixed length mode 0") << 0 << 900 << 10 * S << "5000+2000 8000+2000";
    QTest::newRow("into the neighbour mode 1 pushes it") << 1 << 250 << qint64(0) << "3500+2000 5500+2000";
}

void TestClipMove::moveInTrack()
{
    QFETCH(int, mode);
    QFETCH(int, dx);
    QFETCH(qint64, fixed);
    QFETCH(QString, layout);
    EditTimeline t(mode);
    QTrackItemChunk *track = t.track(1);
    // Selected beforehand: the press changes no selection, so undo gives back the dump from before.
    t.clip(track, 1 * S, 2 * S)->setCheckState(2);
    t.clip(track, 5 * S, 2 * S);
    t.timeline->timelineInfo()->setFixedTime(fixed);
    t.view->setTimelineSnap(false);
    const QString before = t.dump();
    const int steps = t.stack->count();
    const QPoint from = t.at(track, 2 * S);
    t.drag(from, from + QPoint(dx, 0));
    QCOMPARE(t.layout(track), layout);
    t.checkUndoRedo(before, steps);
}

void TestClipMove::playDurationFollowsTheDrag_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("longClip");
    QTest::addColumn<qint64>("duration");
    QTest::newRow("the dragged clip ends last") << 400 << false << 7 * S;
    QTest::newRow("a clip left in place ends last") << 100 << false << 5 * S;
    // Of the clips left in place the one ending last counts (0..6 s), not the one starting last (2..5 s).
    QTest::newRow("the longest, not the latest, ends last") << 100 << true << 6 * S;
}

// While a clip is dragged the play duration is the end of whichever ends last: the dragged
// clip or one of the clips it leaves in place (found when the press walks the clips).
void TestClipMove::playDurationFollowsTheDrag()
{
    QFETCH(int, dx);
    QFETCH(bool, longClip);
    QFETCH(qint64, duration);
    EditTimeline t(0, 3);
    QTrackItemChunk *one = t.track(1);
    QTrackItemChunk *two = t.track(2);
    QTrackItemChunk *three = t.track(3);
    QVERIFY(three && three != two);
    QMediaBlockChunk *a = t.clip(one, 1 * S, 2 * S);
    t.clip(two, 2 * S, 3 * S);
    if (longClip)
        t.clip(three, 0, 6 * S);
    t.view->setTimelineSnap(false);
    a->setCheckState(2);
    const QPoint from = t.at(one, 2 * S);
    t.press(from);
    t.move(from + QPoint(dx, 0));
    QCOMPARE(a->startTime(), 1 * S + dx * 10 * MS);
    QCOMPARE(t.manager->playDuration(), duration);
    t.release(from + QPoint(dx, 0));
}

void TestClipMove::jumpRebasesTheGesture()
{
    EditTimeline t(0);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *a = t.clip(track, 1 * S, 2 * S);
    t.clip(track, 5 * S, 2 * S);
    t.view->setTimelineSnap(false);
    const QPoint from = t.at(track, 2 * S);
    t.press(from);
    t.move(from + QPoint(100, 0));
    QCOMPARE(a->startTime(), 2 * S);
    t.move(from + QPoint(300, 0));
    QCOMPARE(a->startTime(), 3 * S); // against the neighbour
    t.move(from + QPoint(600, 0));
    QCOMPARE(a->startTime(), 7 * S); // in the gap beyond it
    // Re-based: moving back 50 px from here moves 500 ms from the new place.
    t.move(from + QPoint(650, 0));
    QCOMPARE(a->startTime(), 7500 * MS);
    t.move(from + QPoint(550, 0));
    QCOMPARE(a->startTime(), 7 * S); // the neighbour's end stops it again
    t.release(from + QPoint(550, 0));
    QCOMPARE(t.stack->count(), 1);
}

void TestClipMove::twoTracksShareOneOffset()
{
    for (int mode : {0, 1}) {
        EditTimeline t(mode);
        QTrackItemChunk *one = t.track(1);
        QTrackItemChunk *two = t.track(2);
        QMediaBlockChunk *a = t.clip(one, 1 * S, 1 * S);
        QMediaBlockChunk *b = t.clip(two, 2 * S, 1 * S);
        t.clip(two, 4 * S, 1 * S); // the obstacle of b only
        t.view->setTimelineSnap(false);
        a->setCheckState(2);
        b->setCheckState(2);
        const QString before = t.dump();
        const QPoint from = t.at(one, 1500 * MS);
        t.drag(from, from + QPoint(50, 0));
        QCOMPARE(t.layout(one), QStringLiteral("1500+1000"));
        QCOMPARE(t.layout(two), QStringLiteral("2500+1000 4000+1000"));
        t.checkUndoRedo(before, 0);
        t.stack->undo();
        if (mode == 0) {
            // b stops at its obstacle, and a with it.
            t.drag(from, from + QPoint(250, 0));
            QCOMPARE(t.layout(one), QStringLiteral("2000+1000"));
            QCOMPARE(t.layout(two), QStringLiteral("3000+1000 4000+1000"));
        }
    }
}

// Track 1 holds a at 1..2 s, track 2 holds c at 1.5..3 s; a is dragged one row down.
void TestClipMove::rowChange_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("overlap");
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("two");
    QTest::newRow("free row mode 0") << 0 << false << "" << "1000+1000 5000+1000";
    QTest::newRow("refused on overlap mode 0") << 0 << true << "1000+1000" << "1500+1500";
    QTest::newRow("allowed on overlap mode 1, pushes") << 1 << true << "" << "1000+1000 2000+1500";
}

void TestClipMove::rowChange()
{
    QFETCH(int, mode);
    QFETCH(bool, overlap);
    QFETCH(QString, one);
    QFETCH(QString, two);
    EditTimeline t(mode);
    QTrackItemChunk *top = t.track(1);
    QTrackItemChunk *below = t.track(2);
    t.clip(top, 1 * S, 1 * S)->setCheckState(2);
    if (overlap)
        t.clip(below, 1500 * MS, 1500 * MS);
    else
        t.clip(below, 5 * S, 1 * S);
    t.view->setTimelineSnap(false);
    const QString before = t.dump();
    const QPoint from = t.at(top, 1500 * MS);
    const QPoint to(from.x(), t.at(below, 0).y());
    t.drag(from, to);
    QCOMPARE(t.layout(top), one);
    QCOMPARE(t.layout(below), two);
    if (one.isEmpty() || mode == 1)
        t.checkUndoRedo(before, 0);
}

void TestClipMove::insertSplitsAndPushes()
{
    EditTimeline t(1);
    QTrackItemChunk *one = t.track(1);
    QTrackItemChunk *two = t.track(2);
    t.clip(one, 1 * S, 1 * S)->setCheckState(2);
    // 10 s of a 12 s source, from 1 s into it.
    t.clip(two, 0, 10 * S, TLMediaVideo, 1 * S, 1 * S);
    t.clip(two, 12 * S, 1 * S);
    t.view->setTimelineSnap(false);
    const QString before = t.dump();
    const QPoint from = t.at(one, 1500 * MS);
    // Drop at 4 s on track 2: the long clip splits at 4 s, its right part and the clip after it
    // move right by the dropped span.
    t.drag(from, QPoint(from.x() + 300, t.at(two, 0).y()));
    QCOMPARE(t.layout(one), QString());
    QCOMPARE(t.layout(two), QStringLiteral("0+4000 4000+1000 5000+6000 13000+1000"));
    std::vector<QBaseTrackChunk *> items;
    two->collectChunks(items, true);
    QCOMPARE(items[0]->trimRight(), 7 * S); // 1 s + the 6 s split off
    QCOMPARE(items[2]->trimLeft(), 5 * S);
    QCOMPARE(items[2]->trimRight(), 1 * S);
    t.checkUndoRedo(before, 0);
    QCOMPARE(t.stack->text(0), QStringLiteral("endMoveChunkSet"));
}

void TestClipMove::plainDragOfTwoClipsIsOneStep()
{
    EditTimeline t(1);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *a = t.clip(track, 1 * S, 1 * S);
    QMediaBlockChunk *b = t.clip(track, 3 * S, 1 * S);
    a->setCheckState(2);
    b->setCheckState(2);
    t.view->setTimelineSnap(false);
    const QString before = t.dump();
    const QPoint from = t.at(track, 3500 * MS);
    t.press(from);
    t.move(from + QPoint(40, 0));
    // While dragging, copies move and the clips stay where they were.
    QCOMPARE(t.view->mediaBlockEvent()->proxies().size(), size_t(2));
    QCOMPARE(a->startTime(), 1 * S);
    t.move(from + QPoint(100, 0));
    t.release(from + QPoint(100, 0));
    QCOMPARE(t.layout(track), QStringLiteral("2000+1000 4000+1000"));
    QVERIFY(t.view->mediaBlockEvent()->proxies().empty());
    QCOMPARE(t.stack->count(), 1);
    QCOMPARE(t.stack->text(0), QStringLiteral("endMoveChunkSet"));
    t.checkUndoRedo(before, 0);
}

QTEST_MAIN(TestClipMove)
#include "tst_clip_move.moc"
