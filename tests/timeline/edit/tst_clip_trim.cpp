// Trimming clip edges with the mouse: bounds by source, neighbours, minimum
// and fixed length, extension past the source in the combiner timeline,
// snapping of the moved edge, and auto-scroll outside the view. Every gesture
// is one undo step that undo and redo replay exactly.

#include "EditFixture.h"

#include "timeline/view/QBlockTipsWgt.h"

class TestClipTrim : public QObject
{
    Q_OBJECT
private slots:
    void trimBounds_data();
    void trimBounds();
    void minimumFromOpeningAndClosingItems();
    void beyondSourceInCombiner();
    void snapDistance_data();
    void snapDistance();
    void snapPairWithSmallestDistance();
    void nearestSnapOffsetTies();
    void snapIndexOfTrackRuns_data();
    void snapIndexOfTrackRuns();
    void tipTextAndPlace();
    void autoScrollIntervals_data();
    void autoScrollIntervals();
    void autoScrollOutsideTheView();
};

// Track: left neighbour 0..1 s, the clip c at 3..6 s (1 s of source before it, 1 s after), right neighbour
// at 9..10 s. The press is on c's left edge (side 1) or right edge (side 2), the drag dx px.
void TestClipTrim::trimBounds_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("dx");
    QTest::addColumn<qint64>("fixed");
    QTest::addColumn<QString>("layout");
    const int video = TLMediaVideo, text = TLMediaText;
    QTest::newRow("left in") << 1 << video << 100 << qint64(0) << "0+1000 4000+2000 9000+1000";
    QTest::newRow("left out stops at source start") << 1 << video << -150 << qint64(0)
                                                     << "0+1000 2000+4000 9000+1000";
    QTest::newRow("text grows to the neighbour") << 1 << text << -250 << qint64(0) << "0+1000 1000+5000 9000+1000";
    QTest::newRow("left to minimum") << 1 << video << 400 << qint64(0) << "0+1000 5999+1 9000+1000";
    QTest::newRow("right out stops at source end") << 2 << video << 250 << qint64(0)
                                                    << "0+1000 3000+4000 9000+1000";
    QTest::newRow("photo right stops at the neighbour") << 2 << int(TLMediaPhoto) << 500 << qint64(0)
                                                         << "0+1000 3000+6000 9000+1000";
    QTest::newRow("right stops at the fixed length") << 2 << text << 500 << 8 * S << "0+1000 3000+5000 9000+1000";
}

void TestClipTrim::trimBounds()
{
    QFETCH(int, side);
    QFETCH(int, type);
    QFETCH(int, dx);
    QFETCH(qint64, fixed);
    QFETCH(QString, layout);
    for (int mode : {1, 0}) {
        EditTimeline t(mode);
        QTrackItemChunk *track = t.track(1);
        t.clip(track, 0, 1 * S);
        QMediaBlockChunk *c = t.clip(track, 3 * S, 3 * S, type, 1 * S, 1 * S);
        c->setMinLength(1000);
        c->setCheckState(2);
        t.clip(track, 9 * S, 1 * S);
        t.timeline->timelineInfo()->setFixedTime(fixed);
        t.view->setTimelineSnap(false);
        const QString before = t.dump();
        const QPoint from = side == 1 ? t.at(track, 3 * S) : t.at(track, 6 * S, -1);
        t.drag(from, from + QPoint(dx, 0));
        QCOMPARE(t.layout(track), layout);
        if (!c->noSourceTime()) {
            // The source stays the same: trims and duration add up to it.
            QCOMPARE(c->trimLeft() + c->duration() + c->trimRight(), 5 * S);
            QVERIFY(c->trimLeft() >= 0 && c->trimRight() >= 0);
        }
        t.checkUndoRedo(before, 0);
        QCOMPARE(t.stack->text(0), QStringLiteral("operate Media MoveCommands :%1").arg(side));
    }
}

void TestClipTrim::minimumFromOpeningAndClosingItems()
{
    EditTimeline t(0);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *c = t.clip(track, 0, 8 * S, TLMediaText);
    c->effectController()->createHeadChunk(2 * S);
    c->effectController()->createTailChunk(1 * S);
    t.view->setTimelineSnap(false);
    const QPoint from = t.at(track, 8 * S, -1);
    t.drag(from, from - QPoint(700, 0));
    QCOMPARE(c->duration(), 3 * S);
}

void TestClipTrim::beyondSourceInCombiner()
{
    EditTimeline t(0);
    t.view->setCanExtendBeyondSource(true);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *c = t.clip(track, 0, 3 * S, TLMediaVideo, 1 * S, 1 * S); // source 5 s
    c->setCheckState(2);
    t.view->setTimelineSnap(false);
    const QString before = t.dump();
    QPoint from = t.at(track, 3 * S, -1);
    t.drag(from, from + QPoint(300, 0));
    QCOMPARE(c->duration(), 6 * S);
    QCOMPARE(c->trimRight(), 0);
    QCOMPARE(c->trimRightAppend(), 2 * S);
    t.checkUndoRedo(before, 0);
    // And back: shorter than the source again, the excess returns to the right trim.
    from = t.at(track, 6 * S, -1);
    t.drag(from, from - QPoint(400, 0));
    // Leftward pixels convert to time truncated towards zero: 1 us less than 4 s.
    QCOMPARE(c->duration(), 6 * S + t.timeline->timelineInfo()->posToTime(-400));
    QCOMPARE(c->duration(), 2 * S + 1);
    QCOMPARE(c->trimRight(), 4 * S - c->duration());
    QCOMPARE(c->trimRightAppend(), 0);
    // Without the combiner's permission the source end holds.
    EditTimeline plain(0);
    QTrackItemChunk *other = plain.track(1);
    QMediaBlockChunk *d = plain.clip(other, 0, 3 * S, TLMediaVideo, 1 * S, 1 * S);
    plain.view->setTimelineSnap(false);
    from = plain.at(other, 3 * S, -1);
    plain.drag(from, from + QPoint(300, 0));
    QCOMPARE(d->duration(), 4 * S);
    QCOMPARE(d->trimRightAppend(), 0);
}

// A neighbour on another track ends at 5 s; the clip's right edge (at 3 s) is dragged to 5 s - gap px.
void TestClipTrim::snapDistance_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qint64>("end");
    QTest::newRow("9 px snaps") << 9 << 0 << 5 * S;
    QTest::newRow("10 px does not") << 10 << 0 << 4900 * MS;
    QTest::newRow("on the spot") << 0 << 0 << 5 * S;
    QTest::newRow("ctrl: no snapping") << 9 << int(Qt::ControlModifier) << 4910 * MS;
    QTest::newRow("ctrl+shift snaps") << 9 << int(Qt::ControlModifier | Qt::ShiftModifier) << 5 * S;
}

void TestClipTrim::snapDistance()
{
    QFETCH(int, gap);
    QFETCH(int, modifiers);
    QFETCH(qint64, end);
    for (int mode : {1, 0}) {
        EditTimeline t(mode);
        QTrackItemChunk *one = t.track(1);
        QTrackItemChunk *two = t.track(2);
        t.clip(two, 4 * S, 1 * S);
        QMediaBlockChunk *c = t.clip(one, 0, 3 * S, TLMediaText);
        c->setCheckState(2);
        const QString before = t.dump();
        const QPoint from = t.at(one, 3 * S, -1);
        t.drag(from, from + QPoint(200 - gap, 0), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(c->startTime() + c->duration(), end);
        t.checkUndoRedo(before, 0);
        // Ctrl stays in force until a key release without it (a release event of the Ctrl key carries
        // the state from before it).
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(t.view, &up);
        QVERIFY(!t.view->mediaBlockEvent()->isCtrlHeld());
    }
}

// Two selected clips moved together: each has a snap time close by, the closer pair wins for both.
void TestClipTrim::snapPairWithSmallestDistance()
{
    EditTimeline t(0, 3);
    QTrackItemChunk *one = t.track(1);
    QTrackItemChunk *two = t.track(2);
    QTrackItemChunk *three = t.track(3);
    QMediaBlockChunk *a = t.clip(one, 0, 1 * S);
    QMediaBlockChunk *b = t.clip(two, 0, 1 * S);
    t.clip(three, 3060 * MS, 1 * S);
    t.clip(three, 5 * S, 1 * S);
    a->setCheckState(2);
    b->setCheckState(2);
    // Dragged 3.97 s: the starts lie 90 ms before the snap time 4.06 s, the ends 30 ms before 5 s;
    // the closer pair decides and both clips move by the same 30 ms.
    const QPoint from = t.at(one, 500 * MS);
    t.drag(from, from + QPoint(397, 0));
    QCOMPARE(a->startTime(), 4 * S);
    QCOMPARE(b->startTime(), 4 * S);
}

void TestClipTrim::nearestSnapOffsetTies()
{
    using V = std::vector<qint64>;
    // Equal distance: the snap time listed first wins; the result is edge minus snap time.
    QCOMPARE(QTLMediaBlockEvent::nearestSnapOffset(V{300, 100}, V{200}), qint64(-100));
    QCOMPARE(QTLMediaBlockEvent::nearestSnapOffset(V{100, 300}, V{200}), qint64(100));
    QCOMPARE(QTLMediaBlockEvent::nearestSnapOffset(V{0, 1000, 50}, V{40, 990}), qint64(-10));
    QCOMPARE(QTLMediaBlockEvent::nearestSnapOffset(V{}, V{1}), qint64(0));
    QCOMPARE(QTLMediaBlockEvent::nearestSnapOffset(V{5}, V{}), qint64(0));
}

void TestClipTrim::snapIndexOfTrackRuns_data()
{
    QTest::addColumn<int>("tracks");
    QTest::addColumn<int>("perTrack");
    QTest::addColumn<int>("overlapEvery");
    QTest::newRow("empty") << 0 << 0 << 0;
    QTest::newRow("one time") << 1 << 1 << 0;
    QTest::newRow("one track in order") << 1 << 200 << 0;
    QTest::newRow("odd number of tracks") << 7 << 40 << 0;
    QTest::newRow("overlaps and shared times") << 50 << 60 << 3;
    QTest::newRow("every time out of order") << 3 << 100 << 1;
}

// Snap times listed track by track (start, end, start, ...; overlapping clips break a track's order, and
// tracks share times): the index is the sorted list with each value once at its first place.
void TestClipTrim::snapIndexOfTrackRuns()
{
    QFETCH(int, tracks);
    QFETCH(int, perTrack);
    QFETCH(int, overlapEvery);
    std::vector<qint64> times;
    quint32 seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int t = 0; t < tracks; ++t) {
        qint64 at = qint64(next() % 1000) * 1000;
        for (int i = 0; i < perTrack; ++i) {
            const qint64 length = qint64(1 + next() % 5) * 1000;
            if (overlapEvery && i % overlapEvery == 0)
                at -= qint64(next() % 8) * 1000;
            times.push_back(at);
            times.push_back(at + length);
            at += length + qint64(next() % 3) * 1000;
        }
    }
    QTLMediaBlockEvent::SnapIndex index;
    QTLMediaBlockEvent::buildSnapIndex(times, index);
    QTLMediaBlockEvent::SnapIndex expected;
    for (size_t i = 0; i < times.size(); ++i)
        expected.emplace_back(times[i], i);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end(),
                               [](const auto &a, const auto &b) { return a.first == b.first; }),
                   expected.end());
    QCOMPARE(index.size(), expected.size());
    QVERIFY(index == expected);
}

void TestClipTrim::tipTextAndPlace()
{
    EditTimeline t(0, 2, QSize(700, 300));
    QTrackItemChunk *track = t.track(1);
    t.clip(track, 2 * S, 3 * S);
    t.view->setTimelineSnap(false);
    QBlockTipsWgt *tip = t.view->mediaBlockEvent()->tipsWidget();
    const QPoint from = t.at(track, 5 * S, -1);
    t.press(from);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->tipText(), QStringLiteral("Start Time: 00:00:02.000\nDuration: 00:00:03.000"));
    const QSize vp = t.view->viewport()->size();
    // Near the right border the tip stays inside.
    t.move(QPoint(vp.width() - 5, from.y()));
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->x(), vp.width() - tip->width());
    QVERIFY(tip->y() + tip->height() <= vp.height());
    t.release(QPoint(vp.width() - 5, from.y()));
    QVERIFY(!tip->isVisible());
}

void TestClipTrim::autoScrollIntervals_data()
{
    QTest::addColumn<int>("outside");
    QTest::addColumn<int>("interval");
    QTest::newRow("just outside") << 0 << 100;
    QTest::newRow("7") << 7 << 100;
    QTest::newRow("34") << 34 << 4;
    QTest::newRow("70") << 70 << 1;
    QTest::newRow("71") << 71 << 0;
}

void TestClipTrim::autoScrollIntervals()
{
    QFETCH(int, outside);
    QFETCH(int, interval);
    QCOMPARE(QTLMediaBlockEvent::autoScrollInterval(outside), interval);
}

// A trim held 40 px right of the view scrolls 20 px per tick while the mouse stays there, and the
// edge follows; back inside, the scrolling stops.
void TestClipTrim::autoScrollOutsideTheView()
{
    EditTimeline t(0, 2, QSize(600, 300));
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *c = t.clip(track, 0, 3 * S, TLMediaText);
    t.clip(track, 60 * S, 1 * S); // room to scroll into
    t.view->setTimelineSnap(false);
    t.view->updateHorizontalRange();
    QScrollBar *bar = t.view->horizontalBar();
    QVERIFY(bar->maximum() > 1000);
    const QPoint edge = t.at(track, 3 * S, -1);
    const int outside = t.view->viewport()->width() + 40;
    t.press(edge);
    t.move(QPoint(outside, edge.y()));
    QTLMediaBlockEvent *editor = t.view->mediaBlockEvent();
    QVERIFY(editor->isAutoScrolling());
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 60, 10000);
    QCOMPARE(bar->value() % 20, 0);
    // The edge follows the pointer: the content x under it is the scroll value plus the viewport x.
    QTRY_VERIFY_WITH_TIMEOUT(c->duration() > 3 * S + t.timeline->timelineInfo()->posToTime(outside - edge.x()), 10000);
    t.move(QPoint(outside - 100, edge.y()));
    QVERIFY(!editor->isAutoScrolling());
    t.release(QPoint(outside - 100, edge.y()));
    QVERIFY(!editor->isAutoScrolling());
}

QTEST_MAIN(TestClipTrim)
#include "tst_clip_trim.moc"
