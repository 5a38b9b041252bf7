// The start-up load thread and its splash: progress before each step, a stop between steps, and how the splash
// ends.

#include "editor/QLibraryLoadingDlg.h"
#include "editor/QProjectLoadThread.h"
#include "widgets/QGMBaseProgress.h"

#include <QLabel>
#include <QSemaphore>
#include <QtTest>

#include <thread>

namespace {

// A step that records that it ran and, when asked, waits on the test before it returns.
struct Step
{
    QGMBaseLoadObject task;
    QSemaphore started, release;
    // Written on the load thread and read on the test's, hence atomic. hold is a plain bool
    // because it is set before the thread starts.
    std::atomic<bool> ran{false};
    bool hold = false;

    // The callback carries only an integer, so the step's address travels as a quintptr and is
    // turned back here.
    static void work(quintptr self)
    {
        auto *step = reinterpret_cast<Step *>(self);
        step->ran = true;
        step->started.release();
        if (step->hold)
            step->release.acquire();
    }

    // The callback keeps this address, so a step must stay where it was built; the tests hold
    // steps on the stack or behind unique_ptr.
    explicit Step(const QString &tip)
    {
        task.setLoadTips(tip);
        task.setCallback(&Step::work, reinterpret_cast<quintptr>(this));
    }
};

} // namespace

class tst_LoadSplash : public QObject
{
    Q_OBJECT

private slots:
    // Each step adds 1 / (tasks + 1), cut to four decimals, and the finish takes the last share.
    // Two tasks give 0.3333 a step and so end at 0.9999, not 1.
    void progressBeforeEachStep_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QList<double>>("progress");
        QTest::newRow("none") << 0 << QList<double>{1.0};
        QTest::newRow("one") << 1 << QList<double>{0.5, 1.0};
        QTest::newRow("two") << 2 << QList<double>{0.3333, 0.6666, 0.9999};
        QTest::newRow("three") << 3 << QList<double>{0.25, 0.5, 0.75, 1.0};
    }

    void progressBeforeEachStep()
    {
        QFETCH(int, tasks);
        QFETCH(QList<double>, progress);
        // Declared before the thread, so destroyed after it: the thread holds plain pointers to
        // the tasks.
        std::vector<std::unique_ptr<Step>> steps;
        QProjectLoadThread thread;
        for (int i = 0; i < tasks; ++i) {
            steps.push_back(std::make_unique<Step>(QStringLiteral("step %1").arg(i)));
            thread.addTask(&steps.back()->task);
        }
        // The splash as main builds it: queued signals into its label and bar, closed by the finish.
        QLibraryLoadingDlg splash;
        splash.setLoadThread(&thread);
        QList<double> seen;
        QStringList tips;
        // With the splash as context the lambdas run on the test's thread, so the lists need no
        // lock. Values queued before the finish are handled before it closes the splash, so the
        // lists are complete when exec returns.
        connect(&thread, &QProjectLoadThread::emitLoadProgress, &splash, [&](double v) { seen << v; });
        connect(&thread, &QProjectLoadThread::emitLoadTips, &splash, &QLibraryLoadingDlg::setLoadText);
        connect(&thread, &QProjectLoadThread::emitLoadTips, &splash, [&](const QString &t) { tips << t; });
        connect(&thread, &QProjectLoadThread::emitLoadProgress, &splash, &QLibraryLoadingDlg::setLoadProgress);
        connect(&thread, &QProjectLoadThread::emitLoadFinish, &splash, &QLibraryLoadingDlg::OnFinishClose);
        // Nothing here starts the thread: the splash does so itself while it runs. 1 is the result
        // of a close by the finish signal.
        QCOMPARE(splash.exec(), 1);
        QVERIFY(thread.isStarted());
        // The finish is signalled from a thread that may still be running, so it is waited for
        // before it and the steps are destroyed.
        QVERIFY(thread.wait(30000));
        QCOMPARE(seen.size(), progress.size());
        for (int i = 0; i < seen.size(); ++i)
            QVERIFY2(qAbs(seen.at(i) - progress.at(i)) < 1e-9, qPrintable(QString::number(seen.at(i))));
        QCOMPARE(splash.progressBar()->value(), progress.last() * 100.0);
        QCOMPARE(tips.size(), tasks);
        if (tasks)
            QCOMPARE(splash.loadTextLabel()->text(), QStringLiteral("step %1").arg(tasks - 1));
        for (const auto &step : steps)
            QVERIFY(step->ran);
    }

    void stopInTheSecondOfThree()
    {
        Step first("first"), second("second"), third("third");
        second.hold = true;
        QProjectLoadThread thread;
        for (Step *s : {&first, &second, &third})
            thread.addTask(&s->task);
        QSignalSpy finished(&thread, &QProjectLoadThread::emitLoadFinish);
        thread.startLoading();
        // Once this succeeds the first step is done and the second is held inside its callback, so
        // the stop surely falls in the middle.
        QVERIFY(second.started.tryAcquire(1, 30000));
        // stopLoading waits for the running step, which lets go only once the cancel has reached it.
        std::thread releaser([&] {
            while (!second.task.isCancel())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            second.release.release();
        });
        thread.stopLoading();
        releaser.join();
        QVERIFY(!thread.isRunning());
        QVERIFY(first.ran);
        QVERIFY(!third.ran);
        // The cancel reaches every task, the finished one and the one that never ran included.
        QVERIFY(first.task.isCancel() && third.task.isCancel());
        // A stopped load signals its finish too, so a splash waiting for it would still close.
        QTRY_COMPARE(finished.count(), 1);
    }

    void splashWithoutThreadClosesItself()
    {
        QLibraryLoadingDlg splash;
        QElapsedTimer timer;
        timer.start();
        // With no thread to wait for, exec ends by itself with 0, unlike the 1 after a finished
        // load.
        QCOMPARE(splash.exec(), 0);
        QVERIFY(timer.elapsed() < 10000);
    }
};

QTEST_MAIN(tst_LoadSplash)
#include "tst_loadsplash.moc"
