// The marker ruler: adding at the play head, dragging with snapping, clicks
// that only move the play head, picking among markers at one place, and
// deleting all with undo.

#include "../edit/EditFixture.h"

#include <QSignalSpy>

class TestMarkerRuler : public QObject
{
    Q_OBJECT
private slots:
    void addAtPlayTime();
    void dragSnapsWithinFivePixels_data();
    void dragSnapsWithinFivePixels();
    void clickMovesOnlyThePlayHead();
    void laterMarkerIsPicked();
    void clearAndUndo();
};

namespace {

void mouse(QWidget *w, QEvent::Type type, int x, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint p(x, w->height() - 7);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, p, w->mapToGlobal(p), button, held, mods);
    QApplication::sendEvent(w, &ev);
}

} // namespace

void TestMarkerRuler::addAtPlayTime()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    t.timeline->playControl()->setCurrentTime(2 * S, false);
    QTimeSignInfo *first = nullptr;
    QCOMPARE(ruler->addSignAtPlayTime(&first), 1);
    QVERIFY(first);
    QCOMPARE(first->time, 2 * S);
    const int steps = t.stack->count();
    QCOMPARE(t.stack->text(steps - 1), QStringLiteral("QTimeSignView::addSign"));
    QTimeSignInfo *again = nullptr;
    QCOMPARE(ruler->addSignAtPlayTime(&again), 0);
    QCOMPARE(again, first);
    QCOMPARE(t.stack->count(), steps);
    QCOMPARE(ruler->markerCount(), 1);
}

void TestMarkerRuler::dragSnapsWithinFivePixels_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<qint64>("time");
    // A marker at 1 s dragged toward a clip edge at 2 s (100 px per second).
    QTest::newRow("4 px short snaps") << 96 << Qt::KeyboardModifiers(Qt::NoModifier) << 2 * S;
    QTest::newRow("5 px short stays") << 95 << Qt::KeyboardModifiers(Qt::NoModifier) << 1950 * MS;
    QTest::newRow("ctrl never snaps") << 96 << Qt::KeyboardModifiers(Qt::ControlModifier) << 1960 * MS;
}

void TestMarkerRuler::dragSnapsWithinFivePixels()
{
    QFETCH(int, dx);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(qint64, time);
    EditTimeline t(1, 1);
    t.clip(t.track(1), 2 * S, 1 * S);
    t.timeline->playControl()->setCurrentTime(8 * S, false);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo *marker = ruler->addSign(1 * S);
    const int steps = t.stack->count();
    mouse(ruler, QEvent::MouseButtonPress, 100);
    mouse(ruler, QEvent::MouseMove, 100 + dx, mods);
    QCOMPARE(marker->time, time);
    mouse(ruler, QEvent::MouseButtonRelease, 100 + dx, mods);
    QCOMPARE(t.stack->count(), steps + 1);
    QCOMPARE(t.stack->text(steps), QStringLiteral("QTimeSignView::mouseReleaseEvent"));
    QCOMPARE(t.timeline->playControl()->playTime(), time);
    t.stack->undo();
    QCOMPARE(ruler->signAt(0)->time, 1 * S);
}

void TestMarkerRuler::clickMovesOnlyThePlayHead()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    ruler->addSign(3 * S);
    const int steps = t.stack->count();
    mouse(ruler, QEvent::MouseButtonPress, 301);
    mouse(ruler, QEvent::MouseButtonRelease, 301);
    QCOMPARE(t.stack->count(), steps);
    QCOMPARE(ruler->signAt(0)->time, 3 * S);
    QCOMPARE(t.timeline->playControl()->playTime(), 3 * S);
}

void TestMarkerRuler::laterMarkerIsPicked()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo *a = ruler->addSign(2 * S);
    QTimeSignInfo *b = ruler->addSign(2 * S + 20 * MS);
    QCOMPARE(ruler->markerAt(201), b);
    QCOMPARE(ruler->markerAt(196), a);
    QVERIFY(!ruler->markerAt(230));
}

void TestMarkerRuler::clearAndUndo()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo info;
    info.name = QStringLiteral("intro");
    info.comment = QStringLiteral("first take");
    info.time = 1 * S;
    ruler->addSignWithInfo(info);
    info.name = QStringLiteral("outro");
    info.time = 4 * S;
    ruler->addSignWithInfo(info);
    const int steps = t.stack->count();
    ruler->clear();
    QCOMPARE(ruler->markerCount(), 0);
    QCOMPARE(t.stack->count(), steps + 1);
    t.stack->undo();
    QCOMPARE(ruler->markerCount(), 2);
    QTimeSignInfo *outro = ruler->signAt(ruler->indexOfSignAt(4 * S));
    QVERIFY(outro);
    QCOMPARE(outro->name, QStringLiteral("outro"));
    QCOMPARE(outro->comment, QStringLiteral("first take"));
    t.stack->redo();
    QCOMPARE(ruler->markerCount(), 0);
}

QTEST_MAIN(TestMarkerRuler)
#include "tst_marker_ruler.moc"
