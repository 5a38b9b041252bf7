// Waveform workers on the real engine: a generated tone with a silent second, measured point by
// point on the worker's thread through the creator the play manager installs.
#include "engine/QTLMediaRefreshCreator.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// Microseconds, the unit of the times and steps in these tests: a step of 100000 is 100 ms.
constexpr qint64 kSecond = 1000000;
// A 1 kHz sine of amplitude 0.5: its mean square is 0.125 of full scale.
const float kToneLevel = float(std::sqrt(0.125 * 65535) / (512.0 / 3.0));

using Segments = QList<QTLSpeedSegment>;

} // namespace

// Lets addColumn and QFETCH carry a segment list through the test's data table. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Segments)

class TestWaveformRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void levelOfBlock();
    void sourceTimeThroughSegments_data();
    void sourceTimeThroughSegments();
    void creatorMakesWorkersForClipsWithMedia();
    void levelsFollowTheTone_data();
    void levelsFollowTheTone();
    void speedSegmentsMapThePoints();
    void stoppedRunEmitsNoFinish();
    void deletingTheClipMidRunIsSafe();

private:
    // Gives null when the clip's refresh object is of another type, which the creator test checks
    // with QVERIFY.
    QTLMediaAudioDataRefresh *workerOf(QMediaBlockChunk *clip) const;
    // Runs a request and waits for its finish; the levels computed.
    bool measure(QTLMediaAudioDataRefresh *worker, qint64 from, int count, qint64 step, std::vector<float> &levels);

    QTemporaryDir m_dir;
    QString m_tone;
    std::unique_ptr<TimelineFixture> m_fixture;
    // Set afresh by init(). A test that deletes the clip itself also sets this to null.
    QMediaBlockChunk *m_clip = nullptr;
};

void TestWaveformRefresh::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    // The bracket in the expression is 1 before second 1 and from second 2 on, and 0 between, so
    // the 3 s file is tone, silence, tone. The commas are escaped because a bare comma would end
    // the filter in ffmpeg's syntax.
    m_tone = m_dir.filePath("gap.wav");
    QVERIFY(samples::make(m_tone, {"-f", "lavfi", "-i",
                                   "aevalsrc=0.5*sin(2*PI*1000*t)*(lt(t\\,1)+gte(t\\,2)):s=48000:d=3", "-ac", "1"}));
}

// Qt Test runs this before every test function and every data row, so each measurement starts with
// a new clip and worker.
void TestWaveformRefresh::init()
{
    m_fixture = std::make_unique<TimelineFixture>(64, 48);
    m_clip = m_fixture->addSound(m_fixture->addTrack(), m_tone, 0, 3 * kSecond, 3 * kSecond);
}

void TestWaveformRefresh::cleanup()
{
    m_fixture.reset();
    // The switch is static and would outlive the fixture. Resetting it here rather than in the
    // test covers a QVERIFY that returns early.
    QTLBasePrivateCommonApi::setSpeedRateEnabled(false);
}

QTLMediaAudioDataRefresh *TestWaveformRefresh::workerOf(QMediaBlockChunk *clip) const
{
    return dynamic_cast<QTLMediaAudioDataRefresh *>(clip->audioController()->audioRefreshObject());
}

bool TestWaveformRefresh::measure(QTLMediaAudioDataRefresh *worker, qint64 from, int count, qint64 step,
                                  std::vector<float> &levels)
{
    int finished = 0;
    // Receiver of the connection, living in the test's thread, so a finish emitted on the worker's
    // thread is queued to this one. Being declared after the counter it is destroyed first, which
    // cuts the connection before the counter goes away.
    QObject context;
    connect(worker, &QBaseAudioRefreshObject::emitAudioDataFinish, &context, [&] { ++finished; });
    worker->refresh(from, 0, count, step);
    // Waits for exactly one finish: a run that reports none, or two before the condition is looked
    // at, ends in the timeout and a false result.
    if (!QTest::qWaitFor([&] { return finished == 1; }, 60000))
        return false;
    int computed = 0;
    const float *data = worker->waveData(computed);
    if (computed != count || !data)
        return false;
    // Copied out, so the caller's levels don't depend on the worker's buffer.
    levels.assign(data, data + count);
    // The queued point reports reach the GUI thread too.
    return QTest::qWaitFor([&] { return worker->reportedCount() == count; }, 10000);
}

void TestWaveformRefresh::levelOfBlock()
{
    const std::vector<uint16_t> full(256, 65535), none(256, 0);
    // The root of 65535 is about 256, and 256 / (512 / 3) = 1.5 is the top of the scale. The tone
    // comes to 90.5 / 170.7, about 0.53.
    QVERIFY(std::fabs(QTLMediaAudioDataRefresh::levelOf(full.data(), 256) - 1.5f) < 1e-3f);
    QCOMPARE(QTLMediaAudioDataRefresh::levelOf(none.data(), 256), 0.0f);
    QCOMPARE(QTLMediaAudioDataRefresh::levelOf(nullptr, 0), 0.0f);
}

void TestWaveformRefresh::sourceTimeThroughSegments_data()
{
    QTest::addColumn<Segments>("segments");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<qint64>("source");
    // A lone segment isn't scaled: 0.5 s stays 0.5 s although the lengths, source first and
    // timeline second, give twice the speed.
    QTest::newRow("one segment: unchanged") << Segments{{2000000, 1000000}} << qint64(500000) << qint64(500000);
    // 1 s of source from the first segment, then 0.5 s of timeline at double speed: 1 + 0.5 * 2 =
    // 2 s.
    QTest::newRow("second at twice the speed")
        << Segments{{1000000, 1000000}, {2000000, 1000000}} << qint64(1500000) << qint64(2000000);
    // A segment with no source length counts on at normal speed: 1 + 0.5 = 1.5 s.
    QTest::newRow("held picture") << Segments{{1000000, 1000000}, {0, 1000000}} << qint64(1500000) << qint64(1500000);
    // The first segment takes no timeline but its source second still counts: 1 + 0.5 * 2 = 2 s.
    QTest::newRow("no timeline length skipped")
        << Segments{{1000000, 0}, {2000000, 1000000}, {1000000, 1000000}} << qint64(500000) << qint64(2000000);
}

void TestWaveformRefresh::sourceTimeThroughSegments()
{
    QFETCH(Segments, segments);
    QFETCH(qint64, t);
    QFETCH(qint64, source);
    // Passed in and out: the call leaves the segment it found here as a starting point for the
    // next one, and -1 means none is remembered yet.
    int segment = -1;
    QCOMPARE(QTLMediaAudioDataRefresh::sourceTimeAt(segments, t, segment), source);
    // Asked again from the remembered segment, and from a stale one.
    QCOMPARE(QTLMediaAudioDataRefresh::sourceTimeAt(segments, t, segment), source);
    segment = 0;
    QCOMPARE(QTLMediaAudioDataRefresh::sourceTimeAt(segments, t, segment), source);
}

void TestWaveformRefresh::creatorMakesWorkersForClipsWithMedia()
{
    QVERIFY(workerOf(m_clip)); // installed by the play manager
    QTLMediaRefreshCreator creator;
    QVERIFY(!creator.create(nullptr));
    QMediaBlockChunk text;
    text.setMediaType(TLMediaText);
    QVERIFY(!creator.create(&text));
    text.setMediaType(TLMediaAudio);
    // Declared after the chunk it was made for, so it is destroyed before it.
    std::unique_ptr<QBaseAudioRefreshObject> worker(creator.create(&text));
    QVERIFY(worker);
    // Without a delegate (or settings) a request computes nothing.
    worker->refresh(0, 0, 10, 100000);
    QVERIFY(!worker->isRunning());
    int computed = -1;
    static_cast<QTLMediaAudioDataRefresh *>(worker.get())->waveData(computed);
    QCOMPARE(computed, 0);
}

void TestWaveformRefresh::levelsFollowTheTone_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QList<int>>("tone");   // points in the tone
    QTest::addColumn<QList<int>>("silent"); // points in the gap
    // A step of 40 ms or more seeks for every point.
    QTest::newRow("seeking, 100 ms") << qint64(0) << 30 << qint64(100000) << QList<int>{0, 5, 9, 20, 25, 29}
                                     << QList<int>{10, 12, 15, 19};
    // A smaller step walks on through the decoded sound.
    QTest::newRow("walking, 10 ms") << qint64(950000) << 20 << qint64(10000) << QList<int>{0, 1, 2, 3}
                                    << QList<int>{6, 10, 19};
}

void TestWaveformRefresh::levelsFollowTheTone()
{
    QFETCH(qint64, from);
    QFETCH(int, count);
    QFETCH(qint64, step);
    QFETCH(QList<int>, tone);
    QFETCH(QList<int>, silent);
    std::vector<float> levels;
    QVERIFY(measure(workerOf(m_clip), from, count, step, levels));
    for (int i : tone)
        QVERIFY2(std::fabs(levels[i] - kToneLevel) < 0.08f * kToneLevel,
                 qPrintable(QString("point %1: %2, expected %3").arg(i).arg(levels[i]).arg(kToneLevel)));
    for (int i : silent)
        QVERIFY2(levels[i] < 0.01f, qPrintable(QString("point %1: %2").arg(i).arg(levels[i])));
}

void TestWaveformRefresh::speedSegmentsMapThePoints()
{
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    // One second as recorded, then two seconds of source over one second of timeline.
    m_clip->speedRateController()->setSpeedList({{kSecond, kSecond}, {2 * kSecond, kSecond}});
    std::vector<float> levels;
    QVERIFY(measure(workerOf(m_clip), 0, 20, 100000, levels));
    for (int i : {0, 5, 9, 15, 17, 19}) // timeline 1.5 s and on is source 2 s and on: the tone again
        QVERIFY2(std::fabs(levels[i] - kToneLevel) < 0.08f * kToneLevel, qPrintable(QString("point %1").arg(i)));
    // Points 10 to 14 lie at 1.0 to 1.4 s, which is source 1.0 to 1.8 s at double speed, inside
    // the gap. Without the mapping, points 15, 17 and 19 above would be silent too.
    for (int i : {10, 12, 14})
        QVERIFY2(levels[i] < 0.01f, qPrintable(QString("point %1: %2").arg(i).arg(levels[i])));
}

void TestWaveformRefresh::stoppedRunEmitsNoFinish()
{
    QTLMediaAudioDataRefresh *worker = workerOf(m_clip);
    int finished = 0;
    QObject context;
    connect(worker, &QBaseAudioRefreshObject::emitAudioDataFinish, &context, [&] { ++finished; });
    // 200000 points of 50 ms span 10000 s, far past the 3 s clip, to keep the worker busy until it
    // is stopped.
    const int count = 200000;
    worker->refresh(0, 0, count, 50000);
    QVERIFY(QTest::qWaitFor([&] { return worker->computedCount() > 0; }, 30000));
    QVERIFY(worker->stopRefresh());
    QVERIFY(!worker->isRunning());
    QVERIFY(worker->computedCount() < count);
    // Runs the event loop, so that a finish already queued would be delivered and counted before
    // the check.
    QTest::qWait(100);
    QCOMPARE(finished, 0);
}

void TestWaveformRefresh::deletingTheClipMidRunIsSafe()
{
    QTLMediaAudioDataRefresh *worker = workerOf(m_clip);
    worker->refresh(0, 0, 200000, 50000);
    QVERIFY(QTest::qWaitFor([&] { return worker->computedCount() > 0; }, 30000));
    QTrackItemChunk *track = m_clip->ownerTrack();
    // Taken off its track before the delete, so the fixture's teardown in cleanup() doesn't meet a
    // dead clip.
    m_fixture->tracks->removeBlockChunk(track, m_clip, true);
    delete m_clip; // its audio holder stops and deletes the worker first
    m_clip = nullptr;
    // Gives events still queued from the deleted worker a chance to be handled while the test is
    // running.
    QTest::qWait(50);
}

QTEST_MAIN(TestWaveformRefresh)
#include "tst_waveform_refresh.moc"
