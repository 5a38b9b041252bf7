// The progress dialog: its texts and estimates driven tick by tick, and over the real export thread with a clip
// made by ffmpeg: progress, pause and continue, cancel, and the keyboard.
#include "tests/export/dialogs/ExportRunner.h"
#include "tests/export/dialogs/ExportTestSetup.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"

#include <QLabel>
#include <QRegularExpression>

using namespace exporttest;

// Checks QConvertProgressDlg in two ways. Some tests drive a bare dialog by hand through
// startTiming(), setConvertPro() and tick(), so elapsed seconds are counted ticks and no real time
// has to pass. The others run an ExportRunner over a real export, where the converter's signals
// move the dialog and clicks on the dialog go back to the converter. initTestCase() makes one clip
// in m_dir that the engine tests share, while init() and cleanup() give each test its own timeline
// in m_fixture, which mp4Params() and converterInfo() read.
class TestConvertProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timeTexts_data();
    void timeTexts();
    void estimates_data();
    void estimates();
    void progressBackToZeroKeepsAFiniteEstimate();
    void buttonsOnlySignal();

    void progressFromTheEngine();
    void pauseThenContinue();
    void cancelLeavesNothing();
    void escapeDoesNotClose();

private:
    ExportFormatParams mp4Params() const;

    // Holds the clip, the redirected user data and the exported files; QTemporaryDir deletes them
    // all when the test object goes.
    QTemporaryDir m_dir;
    QString m_clip;
    std::unique_ptr<TimelineFixture> m_fixture;
};

void TestConvertProgress::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before the engine and the dialogs are used, because the data folder may be cached
    // on first use.
    usePrivateData(m_dir);
    vlEngineInit(-1);
    registerMediaInfoType();
    m_clip = m_dir.filePath("busy.mkv");
    // The engine tests act on progress values strictly between 0 and 100, so the export must last
    // long enough to report some; noise and six seconds of picture keep the encoder busy.
    QVERIFY(makeBusyClip(m_clip, 640, 360, 6));
}

void TestConvertProgress::init()
{
    m_fixture = std::make_unique<TimelineFixture>(640, 360);
    // The timeline is exactly as long as the clip, which gives pauseThenContinue() its expected
    // 6.0 s.
    fillTimeline(*m_fixture, m_clip, 6 * TimelineFixture::kSecond);
}

void TestConvertProgress::cleanup() { m_fixture.reset(); }

ExportFormatParams TestConvertProgress::mp4Params() const
{
    const QMediaFormatInfo format = m_fixture->manager->mediaFormatInfo();
    ExportFormatParams p;
    // Bit rates in the record are in kbps; converterInfo() multiplies them by 1000 and takes the
    // project's size where width or height is 0.
    computeExportParams("General Video", "4000", HighQuality, &p, &format);
    return p;
}

void TestConvertProgress::timeTexts_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<qint64>("us");
    QTest::addColumn<QString>("text");
    const qint64 s = 1000000;
    QTest::newRow("zero") << true << qint64(0) << "Time Used: 00:00:00";
    QTest::newRow("100 hours used") << true << 100 * 3600 * s << "Time Used: 100:00:00";
    // The text says 12 hours but the switch comes at 13: 12:59:59 is still written out, and one
    // second more gives the fixed phrase.
    QTest::newRow("just under 13 h") << false << (12 * 3600 + 59 * 60 + 59) * s << "Remaining time: 12:59:59";
    QTest::newRow("13 h") << false << 13 * 3600 * s << "Remaining time: More than 12 hours";
    QTest::newRow("negative") << false << qint64(-1) << "Remaining time: Unknown";
    // 61.999999 s is cut to 61 s, not rounded up to 62.
    QTest::newRow("milliseconds dropped") << false << qint64(61999999) << "Remaining time: 00:01:01";
}

void TestConvertProgress::timeTexts()
{
    QFETCH(bool, used);
    QFETCH(qint64, us);
    QFETCH(QString, text);
    QConvertProgressDlg dlg;
    if (used) {
        dlg.setUsedTime(us);
        QCOMPARE(dlg.usedTimeLabel()->text(), text);
    } else {
        dlg.setLeftTime(us);
        QCOMPARE(dlg.leftTimeLabel()->text(), text);
    }
}

void TestConvertProgress::estimates_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<double>("progress"); // set before the last tick; < 0 = none
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("left");
    QTest::newRow("first second, no progress") << 1 << -1.0 << "00:00:01" << "00:00:01";
    // Without progress there is no rate to extrapolate from, so the remaining time rises by one
    // second per tick.
    QTest::newRow("standing still grows") << 5 << -1.0 << "00:00:05" << "00:00:05";
    QTest::newRow("60 s at 25") << 60 << 25.0 << "00:01:00" << "00:03:00";
    // The percentage still to go is cut to a whole number: 100 - 25.4 gives 74, and 60 / 25.4 * 74
    // = 174.8, shown as 174 s. Using 74.6 would give 176 s.
    QTest::newRow("60 s at 25.4") << 60 << 25.4 << "00:01:00" << "00:02:54";
    // Less than one percent is left, yet the text stays at one second instead of dropping to zero.
    QTest::newRow("60 s at 99.5") << 60 << 99.5 << "00:01:00" << "00:00:01";
    // One second for 0.001 percent extrapolates to roughly 100000 s, over 27 hours, so the fixed
    // phrase appears.
    QTest::newRow("1 s at 0.001") << 1 << 0.001 << "00:00:01" << "More than 12 hours";
}

void TestConvertProgress::estimates()
{
    QFETCH(int, ticks);
    QFETCH(double, progress);
    QFETCH(QString, used);
    QFETCH(QString, left);
    QConvertProgressDlg dlg;
    dlg.startTiming();
    // Runs one tick short of the row's count; the last tick follows the progress change, so it is
    // the one that computes the expected estimate.
    for (int i = 1; i < ticks; ++i)
        dlg.tick();
    if (progress >= 0)
        dlg.setConvertPro(progress);
    dlg.tick();
    QCOMPARE(dlg.usedTimeLabel()->text(), "Time Used: " + used);
    QCOMPARE(dlg.leftTimeLabel()->text(), "Remaining time: " + left);
}

void TestConvertProgress::progressBackToZeroKeepsAFiniteEstimate()
{
    QConvertProgressDlg dlg;
    dlg.startTiming();
    for (int i = 0; i < 9; ++i)
        dlg.tick();
    dlg.setConvertPro(50.0);
    dlg.tick(); // 10 s for half: 10 s left
    QCOMPARE(dlg.remainingSeconds(), qint64(10));
    // Dividing by zero percent would give no finite rate. The last estimate of 10 s is kept
    // instead and grows by one per tick, to 11 and then 12.
    dlg.setConvertPro(0.0);
    dlg.tick();
    QCOMPARE(dlg.remainingSeconds(), qint64(11));
    dlg.tick();
    QCOMPARE(dlg.remainingSeconds(), qint64(12));
    QCOMPARE(dlg.leftTimeLabel()->text(), QString("Remaining time: 00:00:12"));
    // Progress again: a fresh estimate from the average rate.
    dlg.setConvertPro(20.0);
    dlg.tick();
    // Thirteen ticks have passed by now (9 + 1 + 2 + 1), so 20 percent done leaves 13 / 20 * 80 =
    // 52 s; the grown value of 12 is dropped.
    QCOMPARE(dlg.remainingSeconds(), qint64(13.0 / 20.0 * 80.0));
}

void TestConvertProgress::buttonsOnlySignal()
{
    QConvertProgressDlg dlg;
    dlg.show();
    QCOMPARE(dlg.size(), QSize(516, 211));
    QVERIFY(dlg.pauseButton()->isVisible() && !dlg.continueButton()->isVisible());
    QVERIFY(!dlg.openButton()->isVisible());
    // The dialog may have no close button at all, so a null pointer passes too.
    QVERIFY(!dlg.closeButton() || !dlg.closeButton()->isVisible());
    QSignalSpy stop(&dlg, &QConvertProgressDlg::emitStopExport);
    QSignalSpy pause(&dlg, &QConvertProgressDlg::emitPauseExport);
    QSignalSpy resume(&dlg, &QConvertProgressDlg::emitContinueExport);
    QTest::mouseClick(dlg.pauseButton(), Qt::LeftButton);
    QCOMPARE(pause.count(), 1);
    // The owner decides what shows.
    QVERIFY(dlg.pauseButton()->isVisible() && !dlg.continueButton()->isVisible());
    dlg.setPaused(true);
    QVERIFY(!dlg.pauseButton()->isVisible() && dlg.continueButton()->isVisible());
    QTest::mouseClick(dlg.continueButton(), Qt::LeftButton);
    QCOMPARE(resume.count(), 1);
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    QCOMPARE(stop.count(), 1);
    // Cancel only emits the signal; the dialog stays open until its owner calls done(), as
    // ExportRunner does once the converter reports its end state.
    QVERIFY(dlg.isVisible());
}

void TestConvertProgress::progressFromTheEngine()
{
    ExportRunner runner;
    QList<double> values;
    QString leftWhileRunning;
    connect(runner.dialog().progressBar(), &QGMBaseProgress::valueChanged, this, [&](double v) {
        values << v;
        if (v > 0 && v < 100 && leftWhileRunning.isEmpty()) {
            // Ticks by hand at the first value between 0 and 100, since a fast export could end
            // before a second has passed and leave no estimate to read.
            runner.dialog().tick();
            leftWhileRunning = runner.dialog().leftTimeLabel()->text();
        }
    });
    const QString out = m_dir.filePath("progress.mp4");
    QCOMPARE(runner.run(converterInfo(*m_fixture, mp4Params(), out)), int(QTLConverterManager::Done));
    QVERIFY(!values.isEmpty());
    QCOMPARE(values.last(), 100.0);
    const int intermediate = int(std::count_if(values.begin(), values.end(), [](double v) { return v > 0 && v < 100; }));
    QVERIFY2(intermediate >= 2, qPrintable(QString("values: %1").arg(values.size())));
    // Progress must never step backwards during an export.
    QVERIFY(std::is_sorted(values.begin(), values.end()));
    // Only a clock time matches, so "Unknown" and "More than 12 hours" both fail here.
    QVERIFY2(QRegularExpression("^Remaining time: \\d\\d:\\d\\d:\\d\\d$").match(leftWhileRunning).hasMatch(),
             qPrintable(leftWhileRunning));
    // The end states close the dialog without changing its text, so the one set for Running
    // remains.
    QCOMPARE(runner.dialog().stateLabel()->text(), QString("Exporting..."));
    QVERIFY(QFile::exists(out));
}

void TestConvertProgress::pauseThenContinue()
{
    ExportRunner runner;
    QConvertProgressDlg &dlg = runner.dialog();
    bool paused = false;
    double pausedAt = -1, afterWait = -1;
    QString pausedText;
    bool continueShown = false;
    connect(dlg.progressBar(), &QGMBaseProgress::valueChanged, this, [&](double v) {
        if (paused || v <= 0 || v >= 100)
            return;
        // Set before the click is queued, so later progress values do not queue a second one.
        paused = true;
        // Clicked from the event loop, as a user would.
        QTimer::singleShot(0, this, [&] {
            QTest::mouseClick(dlg.pauseButton(), Qt::LeftButton);
            // On a timeout this macro returns from the lambda only. The test function goes on, and
            // pausedText and continueShown keep their initial values and fail the checks below.
            QTRY_VERIFY_WITH_TIMEOUT(runner.converter().isPaused(), 10000);
            pausedText = dlg.stateLabel()->text();
            continueShown = dlg.continueButton()->isVisible() && !dlg.pauseButton()->isVisible();
            QTest::qWait(600); // past a paused poll
            pausedAt = dlg.progressBar()->value();
            QTest::qWait(1200);
            afterWait = dlg.progressBar()->value();
            QTest::mouseClick(dlg.continueButton(), Qt::LeftButton);
        });
    });
    const QString out = m_dir.filePath("paused.mp4");
    QCOMPARE(runner.run(converterInfo(*m_fixture, mp4Params(), out)), int(QTLConverterManager::Done));
    QVERIFY(paused);
    QCOMPARE(pausedText, QString("Export paused..."));
    QVERIFY(continueShown);
    QVERIFY(pausedAt > 0);
    // No progress may arrive during the 1.2 s between the two readings.
    QCOMPARE(afterWait, pausedAt);
    QCOMPARE(dlg.stateLabel()->text(), QString("Exporting..."));
    const QJsonObject probed = samples::probe(out);
    // The pause must neither lengthen nor shorten the result: the file still lasts as long as the
    // timeline, within 0.1 s.
    QVERIFY(std::fabs(probed.value("format").toObject().value("duration").toString().toDouble() - 6.0) < 0.1);
    QCOMPARE(samples::stream(probed, "video").value("codec_name").toString(), QString("h264"));
}

void TestConvertProgress::cancelLeavesNothing()
{
    const QString folder = m_dir.filePath("cancel");
    QVERIFY(QDir().mkpath(folder));
    // Hidden entries are listed as well, so a leftover temporary file would show up in the
    // comparison.
    const QStringList before = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    ExportRunner runner;
    bool cancelled = false;
    connect(runner.dialog().progressBar(), &QGMBaseProgress::valueChanged, this, [&](double v) {
        if (cancelled || v <= 0 || v >= 100)
            return;
        cancelled = true;
        // Queued so that the click runs from the dialog's event loop, after the progress signal
        // has been delivered.
        QTimer::singleShot(0, this, [&] { QTest::mouseClick(runner.dialog().cancelButton(), Qt::LeftButton); });
    });
    const int end = runner.run(converterInfo(*m_fixture, mp4Params(), folder + "/cancelled.mp4"));
    QVERIFY(cancelled);
    QCOMPARE(end, int(QTLConverterManager::Cancelled));
    // ExportRunner deletes the partial output before it closes the dialog, so the folder is
    // already back to its first state when run() returns.
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), before);
}

void TestConvertProgress::escapeDoesNotClose()
{
    QConvertProgressDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    // 0 is also QDialog::Rejected, so the visibility check above is what tells an ignored Escape
    // from a rejected dialog.
    QCOMPARE(dlg.result(), 0);
}

// The class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestConvertProgress)
#include "tst_convertprogress.moc"
