#include "SyntheticWaveform.h"
#include "tests/support/RunDelay.h"

#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMediaDataRefresh.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const qint64 S = 1000000;

// The finish signals of one worker object, gathered on the test's thread: a spy connected directly would be
// written by the worker thread while the test reads it.
class FinishLog : public QObject
{
    Q_OBJECT

public:
    explicit FinishLog(QBaseAudioRefreshObject *object)
    {
        connect(
            object, &QBaseAudioRefreshObject::emitAudioDataFinish, this,
            [this](QMediaBlockChunk *clip) {
                clips.push_back(clip);
                emit arrived();
            },
            Qt::QueuedConnection);
    }
    // True once a finish has arrived, waiting up to ms for the first.
    bool any(int ms)
    {
        QSignalSpy arrival(this, &FinishLog::arrived);
        return !clips.empty() || arrival.wait(ms);
    }

    std::vector<QMediaBlockChunk *> clips;

signals:
    void arrived();
};

bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// A source that looks at its stop flag only every 300 ms, as a decoder stuck in a slow read.
float slowPoint(qint64 t)
{
    QThread::msleep(300);
    return syntheticPoint(t);
}

} // namespace

class TestWaveformThreads : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void factoryMakesOneObjectPerClip();
    void creatorOwnership();
    void sameRequestRunsOnce();
    void secondClipDoesNotWaitForTheFirst();
    void newRangeRestartsWithFreshBuffer();
    void refreshNeverWaitsForTheWorker();
    void readerNeverSeesUnwrittenPoints();
    void finishIsDeliveredUntilDisconnected();
    void batchHandsRequestsOnWhenItEnds();
    void clipDeletedMidComputation_data();
    void clipDeletedMidComputation();

private:
    QMediaBlockChunk *addAudioClip(qint64 start);
    SyntheticRefresh *threadOf(QMediaBlockChunk *clip)
    {
        return static_cast<SyntheticRefresh *>(clip->audioController()->audioRefreshObject());
    }

    QGMTimeLineWgt *m_timeline = nullptr;
    QTrackManager *m_manager = nullptr;
    QTrackItemChunk *m_track = nullptr;
    SyntheticCreator *m_creator = nullptr;
};

void TestWaveformThreads::init()
{
    g_syntheticRuns = 0;
    m_timeline = new QGMTimeLineWgt;
    m_manager = m_timeline->trackManager(false);
    m_creator = new SyntheticCreator(200);
    m_manager->mediaDataRefresh()->setCreator(m_creator, true);
    m_track = m_timeline->insertTrack(-1, 0);
}

void TestWaveformThreads::cleanup()
{
    delete m_timeline;
    QCOMPARE(g_syntheticAlive.loadAcquire(), 0); // every thread object went with its clip
}

QMediaBlockChunk *TestWaveformThreads::addAudioClip(qint64 start)
{
    QMediaBlockChunk *clip = m_timeline->createMediaBlock(10 * S, TLMediaAudio);
    clip->setStartTime(start);
    clip->setHasAudio(true);
    m_timeline->addBlockToTrack(m_track, clip, true);
    return clip;
}

void TestWaveformThreads::factoryMakesOneObjectPerClip()
{
    QMediaBlockChunk *clip = addAudioClip(0);
    QCOMPARE(m_creator->created, 1);
    SyntheticRefresh *object = threadOf(clip);
    QVERIFY(object);
    QVERIFY(!object->isRunning()); // not started until asked for points
    m_manager->mediaDataRefresh()->startRefresh(clip);
    QCOMPARE(m_creator->created, 1);
    QCOMPARE(threadOf(clip), object);
    // a clip without audio gets nothing from this factory
    QMediaBlockChunk *silent = m_timeline->createMediaBlock(S, TLMediaVideo);
    silent->setStartTime(20 * S);
    m_timeline->addBlockToTrack(m_track, silent, true);
    QCOMPARE(m_creator->created, 2);
    QVERIFY(!silent->audioController()->audioRefreshObject());
    m_manager->mediaDataRefresh()->startRefresh(nullptr);
}

void TestWaveformThreads::creatorOwnership()
{
    QMediaDataRefresh refresh;
    SyntheticCreator kept;
    refresh.setCreator(&kept, false);
    auto *owned = new SyntheticCreator;
    refresh.setCreator(owned, true); // the unowned one is not deleted
    QCOMPARE(refresh.creator(), owned);
    kept.created = 7;
    QMediaBlockChunk clip;
    clip.setHasAudio(true);
    refresh.startRefresh(&clip);
    QCOMPARE(owned->created, 1);
    // owned creator goes with the refresh object (checked by ASan/leak runs)
    QMediaDataRefresh none;
    QMediaBlockChunk other;
    none.startRefresh(&other); // no creator: nothing
    QVERIFY(!other.existingAudioController() || !other.audioController()->audioRefreshObject());
}

void TestWaveformThreads::sameRequestRunsOnce()
{
    QMediaBlockChunk *clip = addAudioClip(0);
    SyntheticRefresh *object = threadOf(clip);
    object->refresh(0, 4 * S, 400, 10000);
    QVERIFY(object->wait(5000));
    object->refresh(0, 4 * S, 401, 10000);
    QVERIFY(object->wait(5000));
    QCOMPARE(g_syntheticRuns.loadAcquire(), 1);
    object->refresh(0, 4 * S, 402, 10000); // differs by 2: a new computation
    QVERIFY(object->wait(5000));
    QCOMPARE(g_syntheticRuns.loadAcquire(), 2);

    // with speed editing, a change of the clip's speed segments is a new request too
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    object->refresh(0, 4 * S, 402, 10000); // the default segment appears: new
    QVERIFY(object->wait(5000));
    QCOMPARE(g_syntheticRuns.loadAcquire(), 3);
    QCOMPARE(object->speedSegments().size(), 1);
    object->refresh(0, 4 * S, 402, 10000);
    QVERIFY(object->wait(5000));
    QCOMPARE(g_syntheticRuns.loadAcquire(), 3);
    clip->speedRateController()->setSpeedList({{S, 2 * S}, {S, S}});
    object->refresh(0, 4 * S, 402, 10000);
    QVERIFY(object->wait(5000));
    QTLBasePrivateCommonApi::setSpeedRateEnabled(false);
    QCOMPARE(g_syntheticRuns.loadAcquire(), 4);
    QCOMPARE(object->speedSegments().size(), 2);
}

// Two clips asked for at once compute side by side: there are always two workers to be had. Here, after the tests
// above, one worker is waiting for work, and the second request comes before it has woken for the first.
void TestWaveformThreads::secondClipDoesNotWaitForTheFirst()
{
    m_manager->mediaDataRefresh()->setCreator(new SyntheticCreator(0, slowPoint), true);
    QMediaBlockChunk *first = addAudioClip(0);
    QMediaBlockChunk *second = addAudioClip(20 * S);
    threadOf(first)->refresh(0, 10 * S, 40, S / 4); // twelve seconds
    threadOf(second)->refresh(0, 10 * S, 40, S / 4);
    QVERIFY(waitUntil([] { return g_syntheticRuns.loadAcquire() == 2; }));
    QVERIFY(threadOf(first)->computedCount() < 40);
}

void TestWaveformThreads::newRangeRestartsWithFreshBuffer()
{
    QMediaBlockChunk *clip = addAudioClip(0);
    SyntheticRefresh *object = threadOf(clip);
    object->refresh(0, 100 * S, 20000, 5000);
    QVERIFY(waitUntil([&] { return object->computedCount() > 10; }));
    object->refresh(50 * S, 60 * S, 300, 33333); // stops the running one and starts over
    QCOMPARE(object->pointCount(), 300);
    QVERIFY(object->wait(10000));
    QCOMPARE(g_syntheticRuns.loadAcquire(), 2);
    int computed = 0;
    const float *points = object->waveData(computed);
    QCOMPARE(computed, 300);
    for (int i = 0; i < computed; ++i)
        QCOMPARE(points[i], syntheticPoint(50 * S + i * 33333));
    // restart recomputes the same request from zero
    object->restartRefresh();
    QVERIFY(object->wait(10000));
    QCOMPARE(g_syntheticRuns.loadAcquire(), 3);
    QCOMPARE(object->computedCount(), 300);
}

void TestWaveformThreads::refreshNeverWaitsForTheWorker()
{
    m_manager->mediaDataRefresh()->setCreator(new SyntheticCreator(0, slowPoint), true);
    QMediaBlockChunk *clip = addAudioClip(0);
    SyntheticRefresh *object = threadOf(clip);
    object->refresh(0, S, 4, S / 4);
    QVERIFY(waitUntil([&] { return g_syntheticRuns.loadAcquire() == 1; }));

    // Each new request supersedes the running and the queued one without waiting for either (the worker is
    // asleep in its 1.2 s of points). The threads' waits for a core on a busy machine are excused.
    const testsupport::RunDelay load;
    QElapsedTimer timer;
    timer.start();
    object->refresh(0, 2 * S, 5, S / 5);
    object->refresh(0, 3 * S, 6, S / 6);
    object->refresh(S, 2 * S, 3, S / 3);
    const qint64 took = timer.elapsed() - load.waited() / 1000;
    QVERIFY2(took < 150, qPrintable(QStringLiteral("%1 ms, waited %2 us").arg(took).arg(load.waited())));
    // Readers see the latest request at once, with nothing computed yet.
    QCOMPARE(object->pointCount(), 3);
    QCOMPARE(object->rangeFrom(), S);
    int computed = -1;
    object->waveData(computed);
    QCOMPARE(computed, 0);

    QVERIFY(object->wait(10000));
    QCOMPARE(g_syntheticRuns.loadAcquire(), 2); // the first and the last; the queued ones never ran
    const float *points = object->waveData(computed);
    QCOMPARE(computed, 3);
    for (int i = 0; i < computed; ++i)
        QCOMPARE(points[i], syntheticPoint(S + i * (S / 3)));
}

void TestWaveformThreads::readerNeverSeesUnwrittenPoints()
{
    QMediaBlockChunk *clip = addAudioClip(0);
    clip->setTrimLeft(3 * S);
    SyntheticRefresh *object = threadOf(clip);
    object->refresh(0, 10 * S, 3000, 3333);
    int checks = 0;
    while (object->isRunning() || checks == 0) {
        int computed = 0;
        const float *points = object->waveData(computed);
        if (computed > 0)
            QCOMPARE(points[computed - 1], syntheticPoint(3 * S + (computed - 1) * qint64(3333)));
        ++checks;
        QThread::usleep(100);
    }
    QVERIFY(checks > 1);
}

void TestWaveformThreads::finishIsDeliveredUntilDisconnected()
{
    QMediaBlockChunk *clip = addAudioClip(0);
    SyntheticRefresh *object = threadOf(clip);
    FinishLog finished(object);
    object->refresh(0, S, 50, 20000);
    QVERIFY(finished.any(5000));
    QCOMPARE(finished.clips.front(), clip);
    // removing the clip from its track disconnects the timeline from the thread
    m_manager->removeBlockChunk(m_track, clip, true);
    QVERIFY(!QObject::disconnect(object, &QBaseAudioRefreshObject::emitAudioDataFinish,
                                 m_manager->mediaDataRefresh(), &QMediaDataRefresh::AudioDataFinishRefresh));
    delete clip;
}

// Requests made during a batch (a paint of the track view) are computed once it ends, nested or not, and one waited
// for inside it is handed on at once rather than waited for forever.
void TestWaveformThreads::batchHandsRequestsOnWhenItEnds()
{
    m_manager->mediaDataRefresh()->setCreator(new SyntheticCreator(0), true);
    std::vector<SyntheticRefresh *> objects;
    for (int i = 0; i < 24; ++i)
        objects.push_back(threadOf(addAudioClip(i * 20 * S)));
    std::vector<std::unique_ptr<FinishLog>> finished;
    for (SyntheticRefresh *object : objects)
        finished.emplace_back(new FinishLog(object));
    {
        QBaseAudioRefreshObject::Batch outer;
        {
            QBaseAudioRefreshObject::Batch inner;
            for (int i = 0; i < 12; ++i)
                objects[size_t(i)]->refresh(0, 10 * S, 100 + i, 100000);
        }
        for (int i = 12; i < 24; ++i)
            objects[size_t(i)]->refresh(0, 10 * S, 100 + i, 100000);
    }
    // Awaited by their signals alone: wait() would hand them on itself.
    for (size_t i = 0; i < objects.size(); ++i) {
        QVERIFY2(finished[i]->any(20000), qPrintable(QString::number(i)));
        QCOMPARE(objects[i]->computedCount(), 100 + int(i));
    }
    QCOMPARE(g_syntheticRuns.loadAcquire(), 24);
    {
        QBaseAudioRefreshObject::Batch paint;
        objects[3]->refresh(0, 10 * S, 50, 200000);
        QVERIFY(objects[3]->wait(20000));
        QCOMPARE(objects[3]->computedCount(), 50);
    }
    QCOMPARE(g_syntheticRuns.loadAcquire(), 25);
    objects[3]->refresh(0, 10 * S, 103, 100000);
    QVERIFY(objects[3]->wait(20000));
    // Asking again for what is computed, in a batch or not, runs nothing.
    {
        QBaseAudioRefreshObject::Batch again;
        for (int i = 0; i < 24; ++i)
            objects[size_t(i)]->refresh(0, 10 * S, 100 + i, 100000);
    }
    for (SyntheticRefresh *object : objects)
        QVERIFY(!object->isRunning());
    QCOMPARE(g_syntheticRuns.loadAcquire(), 26);
}

void TestWaveformThreads::clipDeletedMidComputation_data()
{
    QTest::addColumn<int>("path");
    QTest::newRow("delete selected") << 0;
    QTest::newRow("ripple delete") << 1;
    QTest::newRow("remove track") << 2;
    QTest::newRow("undo of the clip's addition") << 3;
    QTest::newRow("timeline closed") << 4;
}

void TestWaveformThreads::clipDeletedMidComputation()
{
    QFETCH(int, path);
    QList<QPointer<SyntheticRefresh>> objects;
    QGMTLUndoManager *undo = m_timeline->undoManager();
    QList<QMediaBlockChunk *> clips;
    {
        QGMTLUndoGroup group(undo, QStringLiteral("add"));
        for (int i = 0; i < 3; ++i) {
            clips << addAudioClip(i * 10 * S);
            recordUndoCommand<GMTLAddMediaCommand>(undo, m_timeline, clips.last());
        }
    }
    for (QMediaBlockChunk *clip : clips) {
        objects << threadOf(clip);
        // long enough that every thread is still computing when its clip goes
        threadOf(clip)->refresh(0, 1000 * S, 1000000, 1000);
        clip->setCheckState(2);
    }
    // The workers are fewer than the clips on a machine of few cores (two at the least): a computation beyond
    // them waits in the queue, and its clip goes from there. Every one is under way, two at least computing.
    QVERIFY(waitUntil([&] {
        int computing = 0;
        for (auto &o : objects)
            computing += o->computedCount() >= 5;
        return computing >= 2;
    }));
    for (auto &o : objects)
        QVERIFY(o->isRunning());

    switch (path) {
    case 0: m_manager->deleteSelectedBlocks(); break;
    case 1: m_manager->rippleDeleteSelectedBlocks(); break;
    case 2: m_manager->removeTrack(m_track); break;
    case 3: undo->undoStack()->undo(); break;
    case 4:
        delete m_timeline;
        m_timeline = nullptr;
        break;
    }
    for (auto &o : objects)
        QVERIFY(o.isNull());
    QCOMPARE(g_syntheticAlive.loadAcquire(), 0);
    // finish signals queued before the stop must not reach anything freed
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestWaveformThreads)
#include "tst_waveform_threads.moc"
