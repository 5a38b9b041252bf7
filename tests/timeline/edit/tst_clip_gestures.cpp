// Presses on clips: which edit mode each pixel starts, selection with Ctrl
// and Shift at press and release, right clicks, the rubber band and
// click-to-seek on empty track space.

#include "EditFixture.h"

#include "timeline/view/QTLPlayControl.h"

#include <QSignalSpy>

class TestClipGestures : public QObject
{
    Q_OBJECT
private slots:
    void hitZones_data();
    void hitZones();
    void headTailZones_data();
    void headTailZones();
    void clickSelection_data();
    void clickSelection();
    void rightClickKeepsMultiSelection();
    void rubberBand_data();
    void rubberBand();
    void clickToSeekOnlyWithoutMovement();
};

// Clip 2 s .. 6 s = pixels 200 .. 599 at 100 px/s.
void TestClipGestures::hitZones_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("mode");
    QTest::newRow("left pixel") << 4 * S << 0 << 1;
    QTest::newRow("second pixel") << 4 * S << 1 << 1;
    QTest::newRow("third pixel moves") << 4 * S << 2 << 3;
    QTest::newRow("middle") << 4 * S << 200 << 3;
    QTest::newRow("third pixel before end") << 4 * S << 397 << 3;
    QTest::newRow("two before end") << 4 * S << 398 << 2;
    QTest::newRow("last pixel") << 4 * S << 399 << 2;
    QTest::newRow("after end") << 4 * S << 400 << 0;
    // 40 ms = 4 px: halves.
    QTest::newRow("small clip left half") << 40 * MS << 2 << 1;
    QTest::newRow("small clip right half") << 40 * MS << 3 << 2;
}

void TestClipGestures::hitZones()
{
    QFETCH(qint64, duration);
    QFETCH(int, dx);
    QFETCH(int, mode);
    EditTimeline t(1);
    QTrackItemChunk *track = t.track(1);
    t.clip(track, 2 * S, duration);
    const QPoint p = t.at(track, 2 * S, dx);
    QCOMPARE(t.view->mediaBlockEvent()->hitTest(p.x(), p.y(), nullptr, nullptr, nullptr), mode);
    t.press(p);
    QCOMPARE(t.view->mediaBlockEvent()->editMode(), mode);
    t.release(p);
    QCOMPARE(t.view->mediaBlockEvent()->editMode(), 0);
}

// A text clip 0 .. 10 s with an opening item of 2 s (200 px) and a closing item of 1 s (100 px).
void TestClipGestures::headTailZones_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("mode");
    QTest::newRow("inside the opening item") << 195 << 3;
    QTest::newRow("4 px inside its edge") << 196 << 4;
    QTest::newRow("first pixel after it") << 200 << 4;
    QTest::newRow("beyond it") << 201 << 3;
    QTest::newRow("closing item edge") << 900 << 5;
    QTest::newRow("4 px into the closing item") << 904 << 5;
    QTest::newRow("5 px into it") << 905 << 3;
}

void TestClipGestures::headTailZones()
{
    QFETCH(int, x);
    QFETCH(int, mode);
    EditTimeline t(1);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *c = t.clip(track, 0, 10 * S, TLMediaText);
    c->effectController()->createHeadChunk(2 * S);
    c->effectController()->createTailChunk(1 * S);
    const QPoint p = t.at(track, 0, x);
    QEffectHeadTailChunk *item = nullptr;
    QCOMPARE(t.view->mediaBlockEvent()->hitTest(p.x(), p.y(), nullptr, nullptr, &item), mode);
    if (mode == 4 || mode == 5)
        QCOMPARE(item->isHead(), mode == 4);
}

// Two clips a (selected or not) and b (selected); click on a with modifiers.
void TestClipGestures::clickSelection_data()
{
    QTest::addColumn<bool>("aSelected");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("moveBetween");
    QTest::addColumn<QString>("afterPress");   // selected of a, b
    QTest::addColumn<QString>("afterRelease");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, both = ctrl | shift;
    QTest::newRow("plain on unselected") << false << 0 << false << "20" << "20";
    QTest::newRow("plain on selected keeps all while pressed") << true << 0 << false << "22" << "20";
    QTest::newRow("plain drag keeps all") << true << 0 << true << "22" << "22";
    QTest::newRow("ctrl on unselected") << false << ctrl << false << "22" << "22";
    QTest::newRow("ctrl on selected") << true << ctrl << false << "22" << "02";
    QTest::newRow("shift on unselected") << false << shift << false << "22" << "22";
    QTest::newRow("shift on selected") << true << shift << false << "22" << "02";
    QTest::newRow("ctrl+shift is neither") << false << both << false << "20" << "20";
}

void TestClipGestures::clickSelection()
{
    QFETCH(bool, aSelected);
    QFETCH(int, modifiers);
    QFETCH(bool, moveBetween);
    QFETCH(QString, afterPress);
    QFETCH(QString, afterRelease);
    for (int mode : {1, 0}) {
        EditTimeline t(mode);
        QTrackItemChunk *track = t.track(1);
        QMediaBlockChunk *a = t.clip(track, 1 * S, 2 * S);
        QMediaBlockChunk *b = t.clip(track, 5 * S, 2 * S);
        a->setCheckState(aSelected ? 2 : 0);
        b->setCheckState(2);
        auto state = [&] { return QStringLiteral("%1%2").arg(a->checkState()).arg(b->checkState()); };
        const auto mods = Qt::KeyboardModifiers(modifiers);
        const QString before = t.dump();
        const int steps = t.stack->count();
        const QPoint p = t.at(track, 2 * S);
        t.press(p, mods);
        QCOMPARE(state(), afterPress);
        if (moveBetween) {
            // A drag to free space and back to where it started: the clips end where they were.
            t.move(p + QPoint(50, 0), mods);
            t.move(p, mods);
        }
        t.release(p, mods);
        QCOMPARE(state(), afterRelease);
        if (moveBetween)
            QCOMPARE(t.layout(track), QStringLiteral("1000+2000 5000+2000"));
        else
            QCOMPARE(t.stack->count(), steps);
        Q_UNUSED(before);
    }
}

void TestClipGestures::rightClickKeepsMultiSelection()
{
    EditTimeline t(1);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *a = t.clip(track, 1 * S, 2 * S);
    QMediaBlockChunk *b = t.clip(track, 5 * S, 2 * S);
    QMediaBlockChunk *c = t.clip(track, 8 * S, 1 * S);
    a->setCheckState(2);
    b->setCheckState(2);
    // An owner with menus of its own: the view tells it of the click.
    t.view->setBuiltInMenus(false);
    QSignalSpy menu(t.view, &QTrackView::emitShowCustomContextMenu);
    t.press(t.at(track, 2 * S), Qt::NoModifier, Qt::RightButton);
    t.release(t.at(track, 2 * S), Qt::NoModifier, Qt::RightButton);
    QCOMPARE(a->checkState() + b->checkState() + c->checkState(), 4);
    QCOMPARE(menu.count(), 1);
    // On an unselected clip only that clip stays selected.
    t.press(t.at(track, 8 * S + 500 * MS), Qt::NoModifier, Qt::RightButton);
    t.release(t.at(track, 8 * S + 500 * MS), Qt::NoModifier, Qt::RightButton);
    QCOMPARE(QStringLiteral("%1%2%3").arg(a->checkState()).arg(b->checkState()).arg(c->checkState()),
             QStringLiteral("002"));
}

// Tracks 1 and 2 hold clips at 1..2 s and 4..5 s; the band goes from a point to another.
void TestClipGestures::rubberBand_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("fromAbove");
    QTest::addColumn<QString>("selected"); // track 1's two clips, then track 2's
    QTest::newRow("plain") << false << false << "1010";
    QTest::newRow("ctrl toggles against the saved state") << true << false << "1001";
    QTest::newRow("from the top edge") << false << true << "1010";
}

void TestClipGestures::rubberBand()
{
    QFETCH(bool, ctrl);
    QFETCH(bool, fromAbove);
    QFETCH(QString, selected);
    EditTimeline t(1);
    QTrackItemChunk *one = t.track(1);
    QTrackItemChunk *two = t.track(2);
    QMediaBlockChunk *clips[4] = {t.clip(one, 1 * S, 1 * S), t.clip(one, 4 * S, 1 * S), t.clip(two, 1 * S, 1 * S),
                                  t.clip(two, 4 * S, 1 * S)};
    if (ctrl) {
        // Track 2's clips start selected: Ctrl turns the one under the band off and keeps the other.
        clips[2]->setCheckState(2);
        clips[3]->setCheckState(2);
    }
    QSignalSpy changes(t.manager, &QTrackManager::emitBlockSelectChange);
    // From below the last row (no track there, so a Ctrl press keeps the selection) up into track 1,
    // or from the top edge of the view down to track 2.
    const QRect below = t.view->visualRect(t.view->model()->index(t.rowOf(two), 0));
    const QPoint start = fromAbove ? QPoint(t.at(one, 500 * MS).x(), 0)
                                   : QPoint(t.at(one, 500 * MS).x(), below.bottom() + 20);
    const QPoint end = fromAbove ? t.at(two, 1500 * MS) : t.at(one, 1500 * MS);
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    t.view->verticalScrollBar()->setValue(0);
    t.press(start, mods);
    QVERIFY(t.view->isRubberBandActive());
    t.move(start + QPoint(30, fromAbove ? 30 : -30), mods);
    t.move(end, mods);
    QString got;
    for (QMediaBlockChunk *c : clips)
        got += QString::number(c->checkState() / 2);
    // With the band still open, a second pass over the same area changes nothing more.
    t.move(end, mods);
    t.release(end, mods);
    QString after;
    for (QMediaBlockChunk *c : clips)
        after += QString::number(c->checkState() / 2);
    QCOMPARE(got, selected);
    QCOMPARE(after, selected);
    QVERIFY(changes.count() >= 1);
    QVERIFY(!t.view->isRubberBandActive());
}

void TestClipGestures::clickToSeekOnlyWithoutMovement()
{
    EditTimeline t(1);
    QTrackItemChunk *track = t.track(1);
    // The clicks fall on empty track space before the clip, inside the project: a pick past its end stops there.
    t.clip(track, 6 * S, 4 * S);
    t.view->setClickToSeek(true);
    QTLPlayControl *play = t.timeline->playControl();
    QSignalSpy edits(play, &QTLPlayControl::emitPlayTimeEdit);
    const QPoint p = t.at(track, 3 * S);
    t.press(p);
    t.release(p);
    QCOMPARE(play->playTime(), 3 * S);
    QCOMPARE(edits.count(), 1);
    t.press(t.at(track, 5 * S));
    t.move(t.at(track, 5 * S, 4));
    t.release(t.at(track, 5 * S, 4));
    QCOMPARE(play->playTime(), 3 * S);
    QCOMPARE(edits.count(), 1);
}

QTEST_MAIN(TestClipGestures)
#include "tst_clip_gestures.moc"
