/*
 * Checks a restartable worker thread and the refresh queue built on such a thread. EventWorker
 * reports its progress through a shared flag, while RecordingRefresh logs the load, unload and
 * refresh calls it gets from the queue. The queue tests hold the worker at a "gate" item, so that
 * the waiting requests can be inspected without a race, and then release it. The logs are shared
 * between threads and guarded by one mutex, so a test reads them through snapshot() or
 * waitRefreshed().
 */
#include "widgets/QGMBaseViewDataRefresh.h"
#include "widgets/QUtilThread.h"

#include <QMutex>
#include <QWaitCondition>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

// A worker that runs until its stop event is set; the flag outlives the worker.
class EventWorker : public QUtilThread
{
public:
    explicit EventWorker(std::shared_ptr<std::atomic<int>> state) : m_state(std::move(state)) {}
    // Joins here, while m_state and runs still exist; run() uses both, and a base class destructor
    // would run only after they are gone.
    ~EventWorker() override { stopAndWait(); }

    std::atomic<int> runs{0};

protected:
    void run() override
    {
        ++runs;
        *m_state = 1;
        // -1 waits without a time limit, so only the stop event ends the run.
        waitForStopEvent(-1);
        // Give a destructor that forgot to wait a chance to free us first.
        QThread::msleep(20);
        *m_state = 2;
    }

private:
    std::shared_ptr<std::atomic<int>> m_state;
};

// Turns a number into an opaque item pointer that is compared but never dereferenced. Numbers
// start at 1, because item(0) would equal the null default of gate.
static void *item(int n)
{
    return reinterpret_cast<void *>(static_cast<quintptr>(n));
}

// Records every call; loading of the item "gate" blocks until released.
class RecordingRefresh : public QGMBaseViewDataRefresh
{
public:
    ~RecordingRefresh() override
    {
        // The gate must open before stop(): a loadItem() still waiting there could not return, and
        // the worker could not end. Stopping in this destructor also keeps the overrides and lists
        // alive while the worker may still call them.
        release();
        stop();
    }

    void release()
    {
        QMutexLocker lock(&mutex);
        gateOpen = true;
        cond.wakeAll();
    }
    bool waitBlocked()
    {
        // The flag is tested and the wait begun under the same mutex, so the wake-up from
        // loadItem() cannot slip in between. After 5 seconds without it the result is false.
        QMutexLocker lock(&mutex);
        if (!blocked)
            cond.wait(&mutex, 5000);
        return blocked;
    }
    // Takes the list by reference so that the copy is made under the lock; a parameter by value
    // would be copied before the lock is held.
    QList<void *> snapshot(const QList<void *> &list)
    {
        QMutexLocker lock(&mutex);
        return list;
    }
    bool waitRefreshed(int count)
    {
        // Polls for about 2.5 seconds (500 times 5 ms). The inner scope drops the lock before each
        // sleep, or the worker could hardly add its entries.
        for (int i = 0; i < 500; ++i) {
            {
                QMutexLocker lock(&mutex);
                if (refreshed.size() >= count)
                    return true;
            }
            QThread::msleep(5);
        }
        return false;
    }

    QMutex mutex;
    QWaitCondition cond;
    void *gate = nullptr;
    bool gateOpen = false;
    bool blocked = false;
    QList<void *> loads, unloads, refreshed;

protected:
    bool loadItem(void *it) override
    {
        QMutexLocker lock(&mutex);
        loads.append(it);
        if (it == gate && !gateOpen) {
            blocked = true;
            cond.wakeAll();
            // wait() gives up the mutex while it sleeps, so release() and snapshot() can take it.
            // The loop is needed because a wake-up alone does not mean that the gate is open.
            while (!gateOpen)
                cond.wait(&mutex);
        }
        return true;
    }
    bool unloadItem(void *it) override
    {
        QMutexLocker lock(&mutex);
        unloads.append(it);
        return true;
    }
    bool itemRefreshed(void *it) override
    {
        QMutexLocker lock(&mutex);
        refreshed.append(it);
        return true;
    }
};

class tst_QUtilThread : public QObject
{
    Q_OBJECT

private slots:
    void stopEventEndsWorker();
    void restartEndsPreviousRun();
    void workerNeverOutlivesOwner();
    void requestOrderAndDeduplication();
    void queueKeepsFiftyNewest();
    void loadedItemIsOnlyRefreshed();
    void oldestLoadedIsUnloaded();
    void removeItem();
    void stopUnloadsEverything();
};

void tst_QUtilThread::stopEventEndsWorker()
{
    auto state = std::make_shared<std::atomic<int>>(0);
    EventWorker w(state);
    QVERIFY(!w.isStopEventSet());
    QVERIFY(w.start());
    QTRY_COMPARE(state->load(), 1);
    QVERIFY(w.isRunning());
    QVERIFY(!w.waitForStopEvent(10));
    w.setStopEvent();
    QTRY_COMPARE(state->load(), 2);
    // State 2 is written inside run(), shortly before the thread itself ends, so the end needs a
    // wait of its own.
    QTRY_VERIFY(!w.isRunning());
}

void tst_QUtilThread::restartEndsPreviousRun()
{
    auto state = std::make_shared<std::atomic<int>>(0);
    EventWorker w(state);
    w.start();
    QTRY_COMPARE(state->load(), 1);
    w.start(); // stops and joins the first run, then starts again
    QTRY_COMPARE(w.runs.load(), 2);
    // The first run left the state at 2. The second sets it back to 1 just after counting itself
    // in runs, hence another wait.
    QTRY_COMPARE(state->load(), 1);
    QVERIFY(!w.isStopEventSet());
}

void tst_QUtilThread::workerNeverOutlivesOwner()
{
    auto state = std::make_shared<std::atomic<int>>(0);
    auto *w = new EventWorker(state);
    w->start();
    QTRY_COMPARE(state->load(), 1);
    delete w;
    // The destructor returned only after run() had finished.
    QCOMPARE(state->load(), 2);
}

void tst_QUtilThread::requestOrderAndDeduplication()
{
    RecordingRefresh r;
    r.gate = item(100);
    r.requestItems({item(100)});
    QVERIFY(r.waitBlocked());
    r.requestItems({item(1), item(2), item(3)});
    r.requestItems({item(4), item(5)});
    // A newer request goes in front of the older ones as a block and keeps its own order: 4, 5
    // before 1, 2, 3.
    QCOMPARE(r.queuedItems(), (QList<void *>{item(4), item(5), item(1), item(2), item(3)}));
    r.requestItems({item(2)}); // moves, never queued twice
    QCOMPARE(r.queuedItems(), (QList<void *>{item(2), item(4), item(5), item(1), item(3)}));
    r.release();
    // Six refreshes are the gate item and five distinct queued items; the repeated item 2 adds
    // none.
    QVERIFY(r.waitRefreshed(6));
    QCOMPARE(r.snapshot(r.refreshed), (QList<void *>{item(100), item(2), item(4), item(5), item(1), item(3)}));
}

void tst_QUtilThread::queueKeepsFiftyNewest()
{
    RecordingRefresh r;
    r.gate = item(1000);
    r.requestItems({item(1000)});
    QVERIFY(r.waitBlocked());
    QList<void *> fifty;
    for (int i = 1; i <= 50; ++i)
        fifty.append(item(i));
    // Fills the queue exactly to its limit of 50, while the gate item is already taken out and
    // does not count.
    r.requestItems(fifty);
    QCOMPARE(r.queuedItems().size(), 50);
    r.requestItems({item(51)});
    const QList<void *> q = r.queuedItems();
    QCOMPARE(q.size(), 50);
    QCOMPARE(q.first(), item(51));
    QCOMPARE(q.last(), item(49)); // item 50, the last queued, was dropped
    r.requestItems(QList<void *>());
    QCOMPARE(r.queuedItems().size(), 50);
}

void tst_QUtilThread::loadedItemIsOnlyRefreshed()
{
    RecordingRefresh r;
    r.requestItems({item(1)});
    QVERIFY(r.waitRefreshed(1));
    r.requestItems({item(1)});
    QVERIFY(r.waitRefreshed(2));
    // The second request brings another itemRefreshed() but no second loadItem().
    QCOMPARE(r.snapshot(r.loads), QList<void *>{item(1)});
    QCOMPARE(r.snapshot(r.refreshed), (QList<void *>{item(1), item(1)}));
}

void tst_QUtilThread::oldestLoadedIsUnloaded()
{
    RecordingRefresh r;
    int next = 1;
    while (next <= 201) {
        QList<void *> batch;
        // Batches of 40 stay below the queue limit of 50; all 201 at once would lose items.
        // Waiting for each batch leaves the queue empty for the next one: five batches of 40, then
        // item 201 alone.
        for (int i = 0; i < 40 && next <= 201; ++i)
            batch.append(item(next++));
        r.requestItems(batch);
        QVERIFY(r.waitRefreshed(next - 1));
    }
    QCOMPARE(r.loadedItems().size(), 201);
    QVERIFY(r.snapshot(r.unloads).isEmpty());
    r.requestItems({item(202)});
    QVERIFY(r.waitRefreshed(202));
    // Item 202 exceeds the limit of 201 loaded items, so item 1, the one loaded first, has to go.
    QCOMPARE(r.snapshot(r.unloads), QList<void *>{item(1)});
    QCOMPARE(r.loadedItems().size(), 201);
    QCOMPARE(r.loadedItems().last(), item(202));
}

void tst_QUtilThread::removeItem()
{
    RecordingRefresh r;
    r.gate = item(100);
    r.requestItems({item(100)});
    QVERIFY(r.waitBlocked());
    r.requestItems({item(1)});
    // removeItem waits for the item in progress, so it runs beside the test.
    std::thread remover([&r]() { r.removeItem(item(1)); });
    // The queue empties while the gate is still shut, so the entry is taken out before
    // removeItem() waits for the item in progress.
    QTRY_VERIFY(r.queuedItems().isEmpty());
    r.release();
    remover.join();
    QVERIFY(r.waitRefreshed(1));
    // Item 1 was removed before it was loaded, so there is nothing to unload.
    QVERIFY(r.snapshot(r.unloads).isEmpty());
    r.removeItem(item(100)); // loaded: unloaded
    QCOMPARE(r.snapshot(r.unloads), QList<void *>{item(100)});
    QVERIFY(r.loadedItems().isEmpty());
}

void tst_QUtilThread::stopUnloadsEverything()
{
    RecordingRefresh r;
    r.requestItems({item(1), item(2), item(3)});
    QVERIFY(r.waitRefreshed(3));
    QVERIFY(r.stop());
    // Items are unloaded in the order in which they were loaded.
    QCOMPARE(r.snapshot(r.unloads), (QList<void *>{item(1), item(2), item(3)}));
    QVERIFY(r.loadedItems().isEmpty());
    QVERIFY(!r.isRunning());
}

QTEST_MAIN(tst_QUtilThread)
#include "tst_QUtilThread.moc"
