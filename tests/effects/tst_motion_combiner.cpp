// The motion combiner: which motion runs at which local time for enter and exit halves, repeated,
// looped and end-anchored motions, and how motions chain on one frame.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"
#include "effects/WMMotionCombiner.h"

#include <QtTest>

namespace {

using Run = QPair<int, qint64>; // motion index, local time
using Runs = QVector<Run>;

// The timing of one motion in a test row. The defaults describe a single run at the clip's start
// with no duration, which the combiner skips, so each row sets only what it is about.
struct Timing
{
    bool transition = false, enter = true, loop = false, anchorEnd = false;
    qint64 extra = 0, offset = 0, duration = 0, gap = 0;
    int count = 1;
};

// Puts a row's timing into the engine's own record: transition and enter go to flag1 and flag2,
// gap becomes the delay between runs.
QMotionSettingData record(const Timing &t)
{
    QMotionSettingData s;
    s.flag1 = t.transition;
    s.flag2 = t.enter;
    setSettingsExtra(s, t.extra);
    s.bLoop = t.loop;
    s.nLoopCount = t.count;
    s.startTime = t.offset;
    s.duration = t.duration;
    s.delay = t.gap;
    s.anchorEnd = t.anchorEnd;
    return s;
}

// A motion that notes when it runs and what it saw, moves the box by one and may paint the mask.
class Probe : public IWatermarkMotioner
{
public:
    // mask and paint are independent: mask is only what paintsMask() reports, while paint is the
    // value written to the mask's first byte, with -1 for no painting. A probe can thus report a
    // mask without touching one.
    Probe(int id, const QMotionSettingData &s, Runs *log, bool mask = false, int paint = -1)
        : m_id(id), m_settings(s), m_log(log), m_mask(mask), m_paint(paint)
    {
    }
    // Notes the state before changing it, so seenX holds what the earlier motions left. Each run
    // adds exactly one to x, so the final x also tells how many motions ran.
    bool evaluate(MotionFrame *f) override
    {
        m_log->append({m_id, f->localTime});
        seenX = f->running.x;
        seenBaseX = f->base.x;
        f->running.x += 1.0;
        // The written flag goes up only after the byte is painted: the first painter of a frame
        // finds it still down, the next one finds it raised.
        if (m_paint >= 0 && f->running.mask) {
            paintMaskByte(f->running, f->running.mask, quint8(m_paint));
            f->running.maskWritten = true;
        }
        return true;
    }
    bool paintsMask() const override { return m_mask; }
    void setSettings(QMotionSettingData s) override { m_settings = s; }
    QMotionSettingData *settings(QMotionSettingData *out) const override
    {
        *out = m_settings;
        return out;
    }
    bool setValue(const char *, double) override { return false; }
    double value(const char *) const override { return 0.0; }

    double seenX = -1, seenBaseX = -1;

private:
    int m_id;
    QMotionSettingData m_settings;
    // Not owned. The probes of a test share one log, which makes the order across motions visible.
    Runs *m_log;
    bool m_mask;
    int m_paint;
};

} // namespace

// Test columns need types known to Qt's meta-type system, and the macro specialises a global
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Timing)
Q_DECLARE_METATYPE(QVector<Timing>)

class TestMotionCombiner : public QObject
{
    Q_OBJECT

private slots:
    void windows_data();
    void windows();
    void chainsInListOrder();
    void listKeeping();
};

// Most rows probe both edges of a window, since a window includes its start and excludes its end.
// For the enter half, the clip starts at 1000000 and the extra is 500000, so it opens at 500000
// and closes at 1000000 + 1000000 = 2000000; local time counts from the opening and reaches
// 1499999.
void TestMotionCombiner::windows_data()
{
    QTest::addColumn<QVector<Timing>>("motions");
    QTest::addColumn<qint64>("clipStart");
    QTest::addColumn<qint64>("clipDuration");
    QTest::addColumn<QVector<qint64>>("times");
    QTest::addColumn<QVector<Runs>>("expected"); // one list of runs per time

    Timing enter;
    enter.transition = true;
    enter.duration = 1000000;
    enter.extra = 500000;
    QTest::newRow("enter half with extra")
        << QVector<Timing>{enter} << qint64(1000000) << qint64(5000000)
        << QVector<qint64>{499999, 500000, 1999999, 2000000}
        << QVector<Runs>{{}, {{0, 0}}, {{0, 1499999}}, {}};

    // The exit half mirrors this at the clip's end, 6000000: it opens one duration earlier, at
    // 5000000, and the extra carries it past the end to 6500000.
    Timing exit = enter;
    exit.enter = false;
    QTest::newRow("exit half with extra")
        << QVector<Timing>{exit} << qint64(1000000) << qint64(5000000)
        << QVector<qint64>{4999999, 5000000, 6499999, 6500000}
        << QVector<Runs>{{}, {{0, 0}}, {{0, 1499999}}, {}};

    // An entering half whose extra reaches before time 0 wraps as an unsigned time and never opens.
    QTest::newRow("window before time 0")
        << QVector<Timing>{enter} << qint64(200000) << qint64(5000000)
        << QVector<qint64>{0, 100000, 200000, 1000000}
        << QVector<Runs>{{}, {}, {}, {}};

    // A run and its gap take 1500000 together, so the three runs start at 1000000, 2500000 and
    // 4000000. Time 3200000 is 700000 into the second; 2000000 falls in a gap, and nothing runs
    // from 5000000 on.
    Timing repeated;
    repeated.duration = 1000000;
    repeated.gap = 500000;
    repeated.count = 3;
    QTest::newRow("count 3 with gaps")
        << QVector<Timing>{repeated} << qint64(1000000) << qint64(9500000)
        << QVector<qint64>{1000000, 1999999, 2000000, 2500000, 3200000, 4000000, 4999999, 5000000, 5400000, 6000000}
        << QVector<Runs>{{{0, 0}}, {{0, 999999}}, {}, {{0, 0}}, {{0, 700000}}, {{0, 0}}, {{0, 999999}}, {}, {}, {}};

    // Looping overrides the count of 3 kept from above: the fifth run starts at 7000000, so
    // 7100000 gives 100000. The seventh starts at 10000000 and is cut off at the clip's end,
    // 10500000, halfway through.
    Timing looped = repeated;
    looped.loop = true;
    QTest::newRow("loop cut at the clip end")
        << QVector<Timing>{looped} << qint64(1000000) << qint64(9500000)
        << QVector<qint64>{7100000, 8300000, 10000000, 10499999, 10500000}
        << QVector<Runs>{{{0, 100000}}, {}, {{0, 0}}, {{0, 499999}}, {}};

    // The first run fills 4000000 to 5000000, exactly up to the clip's end; the second would start
    // at 5500000 and never comes.
    Timing late = repeated;
    late.offset = 4000000;
    QTest::newRow("repetitions cut at the clip end")
        << QVector<Timing>{late} << qint64(0) << qint64(5000000)
        << QVector<qint64>{3999999, 4000000, 4999999, 5000000}
        << QVector<Runs>{{}, {{0, 0}}, {{0, 999999}}, {}};

    // With anchorEnd the run is placed to finish at the clip's end: 6000000 - 1000000 gives a
    // start of 5000000.
    Timing anchored;
    anchored.duration = 1000000;
    anchored.anchorEnd = true;
    QTest::newRow("anchored at the end")
        << QVector<Timing>{anchored} << qint64(1000000) << qint64(5000000)
        << QVector<qint64>{4999999, 5000000, 5999999, 6000000}
        << QVector<Runs>{{}, {{0, 0}}, {{0, 999999}}, {}};

    // For an anchored motion the offset counts back from the clip's end, so the run finishes at
    // 5000000 and starts at 4000000.
    Timing anchoredEarly = anchored;
    anchoredEarly.offset = 1000000;
    QTest::newRow("anchored before the end")
        << QVector<Timing>{anchoredEarly} << qint64(1000000) << qint64(5000000)
        << QVector<qint64>{3999999, 4000000, 4999999, 5000000}
        << QVector<Runs>{{}, {{0, 0}}, {{0, 999999}}, {}};

    // Three runs do not fit a two-second clip: they start at the clip's start instead.
    Timing anchoredLong = anchored;
    anchoredLong.count = 3;
    QTest::newRow("anchored runs clipped at the start")
        << QVector<Timing>{anchoredLong} << qint64(1000000) << qint64(2000000)
        << QVector<qint64>{999999, 1000000, 2500000, 2999999}
        << QVector<Runs>{{}, {{0, 0}}, {{0, 500000}}, {{0, 999999}}};

    // An anchored loop still counts its runs from the clip's start: 2300000 is 300000 into the
    // second. The offset only moves the stop forward, from 6000000 to 5500000, which cuts the last
    // run at 499999.
    Timing anchoredLoop = anchored;
    anchoredLoop.loop = true;
    anchoredLoop.offset = 500000;
    QTest::newRow("anchored loop from the clip start")
        << QVector<Timing>{anchoredLoop} << qint64(1000000) << qint64(5000000)
        << QVector<qint64>{1000000, 2300000, 5499999, 5500000}
        << QVector<Runs>{{{0, 0}}, {{0, 300000}}, {{0, 499999}}, {}};

    Timing zero;
    Timing beyond = repeated;
    beyond.offset = 6000000;
    // Time 500000 matters here: were the negative offset accepted, the second repetition would
    // start at -1000000 + 1500000 = 500000 and show up in the log.
    Timing negative = repeated;
    negative.offset = -1000000;
    QTest::newRow("skipped: no duration, offset past the clip, negative offset")
        << QVector<Timing>{zero, beyond, negative} << qint64(0) << qint64(5000000)
        << QVector<qint64>{0, 500000, 4999999}
        << QVector<Runs>{{}, {}, {}};

    QTest::newRow("empty list") << QVector<Timing>{} << qint64(0) << qint64(5000000) << QVector<qint64>{0, 100}
                                << QVector<Runs>{{}, {}};

    // Enter half, a placed motion and the exit half of one clip: each in its own window, in order.
    Timing placed;
    // The placed motion starts at 1000000 + 500000 = 1500000, inside the enter half's window, so
    // at 1600000 both run, each with its own local time: 1100000 and 100000.
    placed.offset = 500000;
    placed.duration = 1000000;
    Timing exitShort = exit;
    exitShort.extra = 0;
    QTest::newRow("three kinds at once")
        << QVector<Timing>{enter, placed, exitShort} << qint64(1000000) << qint64(5000000)
        << QVector<qint64>{1600000, 5500000}
        << QVector<Runs>{{{0, 1100000}, {1, 100000}}, {{2, 500000}}};
}

void TestMotionCombiner::windows()
{
    QFETCH(QVector<Timing>, motions);
    QFETCH(qint64, clipStart);
    QFETCH(qint64, clipDuration);
    QFETCH(QVector<qint64>, times);
    QFETCH(QVector<Runs>, expected);

    Runs log;
    // The combiner is handed plain pointers, so each probe is allocated on its own and keeps its
    // address while the vector grows. Declared before the combiner, the probes also outlive it.
    std::vector<std::unique_ptr<Probe>> probes;
    WMMotionCombiner c;
    c.setClipTiming(clipStart, clipDuration, 7, 9);
    for (int i = 0; i < motions.size(); ++i) {
        // The id is the motion's place in the list, which is what the expected runs name.
        probes.push_back(std::make_unique<Probe>(i, record(motions[i]), &log));
        QVERIFY(c.addMotioner(probes.back().get()));
    }
    for (int i = 0; i < times.size(); ++i) {
        log.clear();
        OverlayState s;
        s.x = 0.25;
        QVERIFY(c.evaluate(&s, nullptr, nullptr, times[i], 40000));
        QCOMPARE(log, expected[i]);
        // A fresh overlay for each time, so x shows that the motions' changes reach the caller's
        // state: two runs give 2.25, none leaves 0.25.
        QCOMPARE(s.x, 0.25 + expected[i].size());
    }
    const WMMotionCombiner::ClipTiming t = c.clipTiming();
    QCOMPARE(t.start, clipStart);
    QCOMPARE(t.duration, clipDuration);
    // The trims differ from each other so that swapped values would show.
    QCOMPARE(t.trimLeft, 7LL);
    QCOMPARE(t.trimRight, 9LL);
}

void TestMotionCombiner::chainsInListOrder()
{
    // Both motions cover the whole clip, so time 1000 lies in both windows and only the list order
    // decides who goes first.
    Timing always;
    always.duration = 10000000;
    Runs log;
    Probe first(0, record(always), &log, true, 255), second(1, record(always), &log, true, 255);
    WMMotionCombiner c;
    c.setClipTiming(0, 10000000, 0, 0);
    c.addMotioner(&first);
    c.addMotioner(&second);

    quint8 mask[64] = {};
    std::fill(mask, mask + 64, quint8(255));
    OverlayState s;
    s.x = 0.5;
    s.frameWidth = 64;
    s.frameHeight = 1;
    s.mask = mask;
    s.maskSize = 64;
    s.maskStride = 64;
    const OverlayState partner;
    QVERIFY(c.evaluate(&s, &partner, nullptr, 1000, 40000));
    QCOMPARE(log, (Runs{{0, 1000}, {1, 1000}}));
    // The second sees what the first wrote; both see the untouched base.
    QCOMPARE(first.seenX, 0.5);
    QCOMPARE(second.seenX, 1.5);
    // The base stays at 0.5 although the running x is 1.5 by then.
    QCOMPARE(second.seenBaseX, 0.5);
    QCOMPARE(s.x, 2.5);
    // The first wrote its byte, the second multiplied into it.
    QCOMPARE(int(mask[0]), 254);
    QVERIFY(s.maskWritten);
}

void TestMotionCombiner::listKeeping()
{
    Runs log;
    Timing t;
    t.duration = 1000;
    // The second probe reports a mask but paints none, which is enough for anyPaintsMask().
    Probe plain(0, record(t), &log), masked(1, record(t), &log, true);
    WMMotionCombiner c;
    c.setClipTiming(0, 5000, 0, 0);
    QVERIFY(!c.anyPaintsMask());
    QVERIFY(!c.addMotioner(nullptr));
    QVERIFY(!c.removeMotioner(nullptr));
    QVERIFY(!c.removeMotioner(&plain));
    QVERIFY(c.addMotioner(&plain));
    QVERIFY(!c.anyPaintsMask());
    QVERIFY(c.addMotioner(&masked));
    // The same motion may be listed twice; each entry counts and runs by itself.
    QVERIFY(c.addMotioner(&plain));
    QVERIFY(c.anyPaintsMask());
    QCOMPARE(c.motionerCount(), 3);
    // Only the first equal entry goes; the order of the rest stays.
    QVERIFY(c.removeMotioner(&plain));
    QCOMPARE(c.motionerCount(), 2);
    OverlayState s;
    c.evaluate(&s, nullptr, nullptr, 0, 40000);
    // The list was plain, masked, plain. Had the last equal entry gone instead of the first,
    // motion 0 would run before motion 1.
    QCOMPARE(log, (Runs{{1, 0}, {0, 0}}));
    // Once the only mask painter is gone the answer turns back to no, so it follows the current
    // list.
    QVERIFY(c.removeMotioner(&masked));
    QVERIFY(!c.anyPaintsMask());
    QVERIFY(c.removeMotioner(&plain));
    QCOMPARE(c.motionerCount(), 0);

    // The real engine's motioners in a combiner: the name's row decides the mask.
    CWKMotionerManager *m = CWKMotionerManager::instance();
    CWatermarkMotioner *radar = m->createMotioner("Radar");
    CWatermarkMotioner *rotate = m->createMotioner("Rotate");
    c.addMotioner(rotate);
    QVERIFY(!c.anyPaintsMask());
    c.addMotioner(radar);
    QVERIFY(c.anyPaintsMask());
    // Both leave the combiner before they are released, so its list never holds a motioner already
    // given back to the manager.
    c.removeMotioner(radar);
    c.removeMotioner(rotate);
    m->releaseMotioner(radar);
    m->releaseMotioner(rotate);
}

QTEST_MAIN(TestMotionCombiner)
#include "tst_motion_combiner.moc"
