// The speed editor on a shown timeline: a segment's right edge dragged in
// the speed strip (held between 100x and 0.01x), a whole-clip rate, freeze
// frames at the play head and removing a segment's speed; each change one
// undo step that undo and redo restore exactly.

#include "AttachedDump.h"

#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QBlockTipsWgt.h"
#include "timeline/view/QTrackDelegate.h"

Q_DECLARE_METATYPE(QTLSpeedSegment)

class TestSpeedFilter : public QObject
{
    Q_OBJECT
private slots:
    void edgeDrag_data();
    void edgeDrag();
    void pressesNotTaken();
    void edgeDragScrollsPastTheViewport();
    void clipRate_data();
    void clipRate();
    void rateAfterRate_data();
    void rateAfterRate();
    void freezeFrames_data();
    void freezeFrames();
    void removeFreezeFrameKeepsMinimum();
    void trimRecomputesSourceValues();
};

namespace {

using Segments = QList<QTLSpeedSegment>;

struct SpeedTimeline : EditTimeline
{
    QTLSpeedRateEventFilter *filter;
    QTLSpeedRateDelegate *painter;

    SpeedTimeline() : EditTimeline(1, 2)
    {
        QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
        filter = view->speedRateEventFilter();
        painter = view->trackDelegate()->blockDelegate()->speedRateDelegate();
    }
    QMediaBlockChunk *speedClip(QTrackItemChunk *t, qint64 start, qint64 length, const Segments &segments = {})
    {
        QMediaBlockChunk *c = clip(t, start, length);
        if (!segments.isEmpty())
            c->speedRateController()->setSpeedList(segments);
        return c;
    }
    // A point in the clip's speed strip at a timeline time.
    QPoint strip(QMediaBlockChunk *c, qint64 time, int dx = 0)
    {
        const QModelIndex index = view->model()->index(rowOf(c->ownerTrack()), 0);
        const QRect block = filter->blockRect(filter->trackRowRect(index), c);
        return QPoint(at(c->ownerTrack(), time).x() + dx, painter->speedBarRect(block).center().y());
    }
    Segments segments(QMediaBlockChunk *c)
    {
        Segments list;
        c->speedRateController()->speedList(list);
        return list;
    }
    QString state() { return dumpAttached(manager); }
    void checkUndoRedo(const QString &before, int stepsBefore)
    {
        const QString after = state();
        QCOMPARE(stack->count(), stepsBefore + 1);
        stack->undo();
        COMPARE_DUMP(state(), before);
        stack->redo();
        COMPARE_DUMP(state(), after);
    }
};

QString text(const Segments &list)
{
    QStringList parts;
    for (const QTLSpeedSegment &s : list)
        parts << QStringLiteral("%1/%2").arg(s.first / MS).arg(s.second / MS);
    return parts.join(QLatin1Char(' '));
}

} // namespace

void TestSpeedFilter::edgeDrag_data()
{
    QTest::addColumn<Segments>("segments");
    QTest::addColumn<qint64>("edge");  // timeline time of the dragged right edge
    QTest::addColumn<int>("dx");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qint64>("duration");
    // Inward until it would play faster than 100x: it stops at source x 0.01.
    QTest::newRow("100x") << Segments{{2 * S, 2 * S}, {2 * S, 2 * S}} << 2 * S << -199 << "2000/20 2000/2000"
                          << 2020 * MS;
    // -150 px is -1 499 999 us (the scale truncates toward zero).
    QTest::newRow("4x") << Segments{{2 * S, 2 * S}, {2 * S, 2 * S}} << 2 * S << -150 << "2000/500 2000/2000"
                        << 2500 * MS + 1;
    // Outward below 0.01x: it stops at source x 100.
    QTest::newRow("0.01x") << Segments{{50 * MS, 50 * MS}, {3950 * MS, 3950 * MS}} << 50 * MS << 595
                           << "50/5000 3950/3950" << 8950 * MS;
}

void TestSpeedFilter::edgeDrag()
{
    QFETCH(Segments, segments);
    QFETCH(qint64, edge);
    QFETCH(int, dx);
    QFETCH(QString, expected);
    QFETCH(qint64, duration);
    SpeedTimeline t;
    QMediaBlockChunk *c = t.speedClip(t.track(1), 0, 4 * S, segments);
    QVERIFY(hasSpeedBar(c));
    // The press selects the clip; selection is no edit.
    c->setCheckState(2);
    const QString before = t.state();
    const int steps = t.stack->count();
    // One pixel left of the edge: the split cursor shows while hovering.
    const QPoint from = t.strip(c, edge, -1);
    t.move(from, Qt::NoModifier, Qt::NoButton);
    QCOMPARE(t.view->viewport()->cursor().shape(), Qt::SplitHCursor);
    t.drag(from, from + QPoint(dx, 0));
    QCOMPARE(text(t.segments(c)), expected);
    QCOMPARE(c->duration(), duration);
    QCOMPARE(c->speedRateController()->activePoint(), qint64(0));
    QCOMPARE(t.stack->command(t.stack->count() - 1)->text().isEmpty(), false);
    t.checkUndoRedo(before, steps);
}

void TestSpeedFilter::pressesNotTaken()
{
    SpeedTimeline t;
    QMediaBlockChunk *plain = t.speedClip(t.track(1), 0, 2 * S);
    QMediaBlockChunk *fast = t.speedClip(t.track(2), 0, 2 * S, {{4 * S, 2 * S}});
    // A right press on a strip is the menu's.
    t.press(t.strip(fast, S), Qt::NoModifier, Qt::RightButton);
    t.release(t.strip(fast, S), Qt::NoModifier, Qt::RightButton);
    QVERIFY(!t.filter->selectedClip());
    // A clip without a speed change shows no strip: the clip editor takes the press.
    t.press(t.strip(plain, S));
    QVERIFY(!t.filter->selectedClip());
    t.release(t.strip(plain, S));
    QCOMPARE(plain->checkState(), 2);
    // A click inside a segment selects it, records nothing.
    const QString before = t.state();
    t.press(t.strip(fast, S));
    t.release(t.strip(fast, S));
    QCOMPARE(t.filter->selectedClip(), fast);
    QCOMPARE(fast->speedRateController()->activePoint(), qint64(0));
    QCOMPARE(t.stack->count(), 0);
    // An edge drag that ends where it started records nothing either.
    const QPoint edge = t.strip(fast, 2 * S, -1);
    t.press(edge);
    t.move(edge + QPoint(30, 0));
    t.move(edge);
    t.release(edge);
    QCOMPARE(t.stack->count(), 0);
    Q_UNUSED(before);
}

// An edge dragged past the viewport's right side scrolls the view while the button stays down.
void TestSpeedFilter::edgeDragScrollsPastTheViewport()
{
    SpeedTimeline t;
    QMediaBlockChunk *c = t.speedClip(t.track(1), 0, 4 * S, {{2 * S, 2 * S}, {2 * S, 2 * S}});
    t.clip(t.track(2), 0, 30 * S); // room to scroll into
    t.view->updateHorizontalRange();
    QScrollBar *bar = t.view->horizontalBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    const QPoint from = t.strip(c, 2 * S, -1);
    t.press(from);
    QCOMPARE(t.filter->dragClip(), c);
    const QPoint outside(t.view->viewport()->width() + 40, from.y());
    t.move(outside);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 2000);
    // The tip shows the dragged segment's label.
    QCOMPARE(t.view->mediaBlockEvent()->tipsWidget()->tipText(),
             QTLSpeedRateDelegate::speedLabel(t.segments(c).first().first, t.segments(c).first().second));
    t.release(outside);
    const int stopped = bar->value();
    QTest::qWait(300);
    QCOMPARE(bar->value(), stopped);
    QVERIFY(!t.filter->dragClip());
}

void TestSpeedFilter::clipRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("next");  // start of the next clip, -1 for none
    QTest::addColumn<double>("usedRate");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("segments");
    QTest::newRow("half speed, room") << 0.5 << -1LL << 0.5 << 8 * S << "4000/8000";
    // 8 s would run into the clip at 5 s: cut there, the rate follows.
    QTest::newRow("half speed, cut at next") << 0.5 << 5 * S << 0.8 << 5 * S << "4000/5000";
    QTest::newRow("double speed") << 2.0 << 5 * S << 2.0 << 2 * S << "4000/2000";
    QTest::newRow("exactly 1") << 1.0 << -1LL << 1.0 << 4 * S << "4000/4000";
    // No rate to divide by: refused, nothing changes.
    QTest::newRow("zero") << 0.0 << -1LL << 0.0 << 0LL << "";
}

void TestSpeedFilter::clipRate()
{
    QFETCH(double, rate);
    QFETCH(qint64, next);
    QFETCH(double, usedRate);
    QFETCH(qint64, duration);
    QFETCH(QString, segments);
    SpeedTimeline t;
    QMediaBlockChunk *c = t.speedClip(t.track(1), 0, 4 * S);
    if (next >= 0)
        t.clip(t.track(1), next, S);
    t.segments(c); // the default segment, stored on first read
    const QString before = t.state();
    const int steps = t.stack->count();
    double asked = rate;
    QCOMPARE(t.filter->setMediaFileSpeedRate(c, asked), duration);
    if (duration == 0) {
        QCOMPARE(t.stack->count(), steps);
        COMPARE_DUMP(t.state(), before);
        return;
    }
    QCOMPARE(asked, usedRate);
    QCOMPARE(c->duration(), duration);
    QCOMPARE(text(t.segments(c)), segments);
    QCOMPARE(c->trimLeft() + c->duration() + c->trimRight(), t.segments(c).first().second);
    t.checkUndoRedo(before, steps);
}

void TestSpeedFilter::rateAfterRate_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<qint64>("trim"); // cut from each end of a 4 s source
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("trimLeft");
    QTest::addColumn<QString>("segments");
    QTest::newRow("slowest preset, then normal") << 0.01 << 1.0 << 0LL << 4 * S << 0LL << "4000/4000";
    QTest::newRow("half, then double") << 0.5 << 2.0 << 0LL << 2 * S << 0LL << "4000/2000";
    QTest::newRow("double, then normal, trimmed") << 2.0 << 1.0 << S << 2 * S << S << "4000/4000";
    QTest::newRow("double, trimmed") << 2.0 << 2.0 << S << S << S / 2 << "4000/2000";
}

void TestSpeedFilter::rateAfterRate()
{
    // The second rate applies to the source the clip shows, not to the length the first one gave.
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(qint64, trim);
    QFETCH(qint64, duration);
    QFETCH(qint64, trimLeft);
    QFETCH(QString, segments);
    SpeedTimeline t;
    QMediaBlockChunk *c = t.speedClip(t.track(1), 0, 4 * S);
    c->setTrimLeft(trim);
    c->setTrimRight(trim);
    c->setDuration(4 * S - 2 * trim);
    t.segments(c);
    double rate = first;
    QVERIFY(t.filter->setMediaFileSpeedRate(c, rate) > 0);
    rate = second;
    QCOMPARE(t.filter->setMediaFileSpeedRate(c, rate), duration);
    QCOMPARE(c->duration(), duration);
    QCOMPARE(c->trimLeft(), trimLeft);
    QCOMPARE(text(t.segments(c)), segments);
    QCOMPARE(c->trimLeft() + c->duration() + c->trimRight(), t.segments(c).first().second);
}

void TestSpeedFilter::freezeFrames_data()
{
    QTest::addColumn<Segments>("segments");
    QTest::addColumn<qint64>("next");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::newRow("fills the gap to the next clip") << Segments{} << 6 * S << 1 * S << "1000/1000 0/2000 3000/3000";
    QTest::newRow("room: 5 s") << Segments{} << -1LL << 1 * S << "1000/1000 0/5000 3000/3000";
    QTest::newRow("at the start") << Segments{} << -1LL << 0LL << "0/5000 4000/4000";
    QTest::newRow("touching the next clip") << Segments{} << 4 * S << 1 * S << "";
    QTest::newRow("at a joint") << Segments{{2 * S, 2 * S}, {2 * S, 2 * S}} << -1LL << 2 * S << "";
    QTest::newRow("in a freeze frame") << Segments{{1 * S, 1 * S}, {0, 2 * S}, {1 * S, 1 * S}} << -1LL << 2 * S
                                       << "";
}

void TestSpeedFilter::freezeFrames()
{
    QFETCH(Segments, segments);
    QFETCH(qint64, next);
    QFETCH(qint64, at);
    QFETCH(QString, expected);
    SpeedTimeline t;
    QMediaBlockChunk *c = t.speedClip(t.track(1), 0, 4 * S, segments);
    if (next >= 0)
        t.clip(t.track(1), next, S);
    c->setCheckState(2);
    t.timeline->playControl()->setCurrentTime(at, false);
    t.segments(c);
    const QString before = t.state();
    const int steps = t.stack->count();
    const qint64 length = c->duration();
    if (expected.isEmpty()) {
        if (next < 0)
            QTest::ignoreMessage(QtWarningMsg, "can't add speed,speedRateDuration");
        t.filter->addFreezeFrameSelected();
        QCOMPARE(t.stack->count(), steps);
        COMPARE_DUMP(t.state(), before);
        return;
    }
    t.filter->addFreezeFrameSelected();
    QCOMPARE(text(t.segments(c)), expected);
    QCOMPARE(c->duration(), length + (next >= 0 ? next - 4 * S : 5 * S));
    QCOMPARE(t.stack->command(t.stack->count() - 1)->text(), QStringLiteral("add Speed Info Selected"));
    t.checkUndoRedo(before, steps);
}

// A freeze frame that was nearly the whole clip leaves at least 1 ms, taken from the right trim first.
void TestSpeedFilter::removeFreezeFrameKeepsMinimum()
{
    SpeedTimeline t;
    QMediaBlockChunk *c = t.speedClip(t.track(1), 0, 5 * S, {{1 * S, 1 * S}, {0, 5 * S}});
    c->setTrimLeft(1 * S);
    c->setTrimRight(0);
    c->setDuration(5 * S);
    const QString before = t.state();
    const int steps = t.stack->count();
    QVERIFY(t.filter->deleteMediaSpeed(c, 2 * S));
    QCOMPARE(text(t.segments(c)), QStringLiteral("1000/1000"));
    QCOMPARE(c->duration(), qint64(1000));
    QCOMPARE(c->trimLeft(), 1 * S - 1000);
    QCOMPARE(c->trimRight(), qint64(0));
    t.checkUndoRedo(before, steps);
    // A segment at rate 1 has no speed to remove.
    QVERIFY(!t.filter->deleteMediaSpeed(c, 0));
}

void TestSpeedFilter::trimRecomputesSourceValues()
{
    SpeedTimeline t;
    // 8 s of source over 4 s of timeline (2x), 1 s trimmed on each side of the list.
    QMediaBlockChunk *c = t.speedClip(t.track(1), 0, 2 * S, {{8 * S, 4 * S}});
    c->setFileDuration(8 * S);
    c->setTrimLeft(1 * S);
    c->setTrimRight(1 * S);
    emit t.manager->emitBlockOperatedChange(c, 1);
    QTLSpeedRateController *speed = c->speedRateController();
    QCOMPARE(speed->speedTrimLeft(), 2 * S);
    QCOMPARE(speed->speedTrimRight(), 2 * S);
    QCOMPARE(speed->speedDuration(), 4 * S);
    // A move (operation 0) leaves them.
    c->setTrimLeft(0);
    emit t.manager->emitBlockOperatedChange(c, 0);
    QCOMPARE(speed->speedTrimLeft(), 2 * S);
}

QTEST_MAIN(TestSpeedFilter)
#include "tst_speed_filter.moc"
