// The recorder program's smaller parts on their own: the recording bar's time text and level meters, the
// countdown, the completion warning, the auto-stop refresh, and the main window's pure helpers.

#include "recorder/app/MainWindow.h"
#include "recorder/app/QReciprocalDlg.h"
#include "recorder/app/QRecordingToolbarWgt.h"
#include "recorder/app/QShutdownTipsDlg.h"
#include "recorder/app/common/QLumpProgress.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <vector>

using namespace recorder;

// Drives the bar, the dialogs and the helper functions directly: a test calls a slot such as
// OnVolTurnToZero or OnReciprocalCount itself, where the program's timer would, and reads the
// state left behind. Just the two tests that call exec() run an event loop. QtTest runs
// initTestCase first, then each slot, once for every row of its _data partner where there is one.
// Widgets are built anew inside each test; what the tests share is the redirected environment and
// the settings singleton, which autoStopRefresh changes.
class RecorderPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before any test slot runs, so code that resolves its folders through XDG or HOME
        // lands in the temporary directory instead of the user's own configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + "/data"));
        qputenv("HOME", QFile::encodeName(m_home.path()));
        setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    }

    void timeText_data()
    {
        QTest::addColumn<quint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << "00:00:00";
        // 3725000000 microseconds are 3725 seconds: 3600 + 2 * 60 + 5. Part seconds are cut off,
        // not rounded, as the next row shows.
        QTest::newRow("1h 2m 5s") << quint64(3725000000ull) << "01:02:05";
        QTest::newRow("just under a second") << quint64(999999) << "00:00:00";
        // The hours field grows to three digits; it neither wraps at 24 nor stops at 99.
        QTest::newRow("100 hours") << quint64(360000000000ull) << "100:00:00";
    }
    void timeText()
    {
        QFETCH(quint64, micros);
        QFETCH(QString, text);
        QCOMPARE(recordTimeText(micros), text);
        // The bar's label has to show the same text as the free function, so the two cannot drift
        // apart unnoticed.
        QRecordingToolbarWgt bar;
        bar.RecordTime(micros);
        QCOMPARE(bar.m_labTime->text(), text);
    }

    void blockLevels_data()
    {
        QTest::addColumn<int>("sample");
        QTest::addColumn<unsigned>("level");
        // The rows fit a division by 32 that drops the remainder: 3200 / 32 = 100, 3199 / 32 = 99,
        // 31 / 32 = 0. 65535 would give 2047 and is held at 100.
        QTest::newRow("3200 is full") << 3200 << 100u;
        QTest::newRow("3199") << 3199 << 99u;
        QTest::newRow("31 is silent") << 31 << 0u;
        QTest::newRow("capped") << 65535 << 100u;
    }
    void blockLevels()
    {
        QFETCH(int, sample);
        QFETCH(unsigned, level);
        // All 480 samples are equal, so the expected level follows from the value alone, however
        // the block is summed up.
        const std::vector<uint16_t> block(480, uint16_t(sample));
        QCOMPARE(blockLevel(block.data(), uint32_t(block.size())), level);
    }

    void smoothing()
    {
        unsigned v = 0;
        QList<unsigned> rising;
        for (int i = 0; i < 4; ++i)
            rising << (v = smoothLevel(v, 100));
        // The values fit (7 * old + new) / 8 in whole numbers: 100 / 8 = 12, then (84 + 100) / 8 =
        // 23, (161 + 100) / 8 = 32 and (224 + 100) / 8 = 40.
        QCOMPARE(rising, (QList<unsigned>{12, 23, 32, 40}));
        for (int i = 0; i < 200; ++i)
            v = smoothLevel(v, 100);
        // The dropped remainder sets the resting point: from 93, (651 + 100) / 8 is 93 again, so a
        // steady full signal goes no higher.
        QCOMPARE(v, 93u); // settles below the level, never 100
        QList<unsigned> falling;
        for (int i = 0; i < 4; ++i)
            falling << (v = smoothLevel(v, 0));
        // Falling uses the same step with a new level of 0, starting from the settled 93: 651 / 8
        // = 81, 567 / 8 = 70, 490 / 8 = 61, 427 / 8 = 53.
        QCOMPARE(falling, (QList<unsigned>{81, 70, 61, 53}));
        unsigned faint = 0;
        for (int i = 0; i < 50; ++i)
            faint = smoothLevel(faint, 8);
        QCOMPARE(faint, 1u); // a faint signal never shows as silence
        // Here 1 / 8 would drop to 0, so a level above zero needs a lower limit of 1 to stay
        // visible.
        QCOMPARE(smoothLevel(0, 1), 1u);
    }

    // Planar blocks: channel 0 then channel 1; more channels than two feed only the first two meters.
    void waveData_data()
    {
        QTest::addColumn<uint32_t>("channels");
        QTest::addColumn<uint32_t>("perChannel");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<unsigned>("left");
        QTest::addColumn<unsigned>("right");
        // The expected levels are one smoothing step up from 0, not the block's own level: 100
        // gives 12, and 50 gives 50 / 8 = 6 in the five-channel row.
        QTest::newRow("mono feeds the left meter") << 1u << 100u << true << 12u << 0u;
        QTest::newRow("five channels feed two") << 5u << 100u << true << 12u << 6u;
        QTest::newRow("no samples leave the meters") << 2u << 0u << true << 0u << 0u;
        QTest::newRow("invalid block ignored") << 2u << 100u << false << 0u << 0u;
    }
    void waveData()
    {
        QFETCH(uint32_t, channels);
        QFETCH(uint32_t, perChannel);
        QFETCH(bool, valid);
        QFETCH(unsigned, left);
        QFETCH(unsigned, right);
        // At least one sample per channel is allocated, so the row with no samples still passes a
        // pointer to real storage and tests the count, not a null pointer.
        std::vector<uint16_t> samples(size_t(std::max<uint32_t>(perChannel, 1)) * channels, 0);
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < perChannel; ++i)
                samples[size_t(c) * perChannel + i] = c == 0 ? 3200 : 1600; // levels 100 and 50
        QRecordingToolbarWgt bar;
        bar.OnSetAudioWaveData(samples.data(), perChannel, channels, valid);
        QCOMPARE(bar.level(0), left);
        QCOMPARE(bar.level(1), right);
        QCOMPARE(bar.m_leftMeter->valuePercent(), int(left));
        QCOMPARE(bar.m_rightMeter->valuePercent(), int(right));
    }

    void zeroSamplesKeepShownLevels()
    {
        QRecordingToolbarWgt bar;
        std::vector<uint16_t> loud(200, 3200);
        for (int i = 0; i < 10; ++i)
            bar.OnSetAudioWaveData(loud.data(), 100, 2, true);
        const unsigned before = bar.level(0);
        // Ten steps towards 100 bring the meter to 71. A block of zero samples taken as silence
        // would then pull it down to 62, which the comparisons below would catch.
        QVERIFY(before > 50);
        bar.OnSetAudioWaveData(loud.data(), 0, 2, true);
        QCOMPARE(bar.level(0), before);
        QCOMPARE(bar.m_leftMeter->valuePercent(), int(before));
    }

    void pauseFallsOffInFiveTicks()
    {
        QRecordingToolbarWgt bar;
        QSignalSpy paused(&bar, &QRecordingToolbarWgt::emitPauseRecord);
        bar.m_leftMeter->setValue(100);
        bar.m_rightMeter->setValue(45);
        // Pausing reports the pause at once and starts the timer that lets the meters sink. No
        // event loop runs here, so the timer cannot fire and the loop below supplies exactly five
        // ticks.
        bar.OnBtnPause();
        QCOMPARE(paused.count(), 1);
        QVERIFY(bar.falloffTimer()->isActive());
        for (int tick = 1; tick <= 5; ++tick) {
            // The timer must still be active before each tick, the fifth included; it is the fifth
            // tick that stops it, with both meters at 0 whether they began at 100 or 45.
            QVERIFY(bar.falloffTimer()->isActive());
            bar.OnVolTurnToZero();
        }
        QCOMPARE(bar.m_leftMeter->valuePercent(), 0);
        QCOMPARE(bar.m_rightMeter->valuePercent(), 0);
        QVERIFY(!bar.falloffTimer()->isActive());
        QSignalSpy resumed(&bar, &QRecordingToolbarWgt::emitContinueRecord);
        // Restarted by hand to stand for a fall-off still under way: continuing has to stop it, or
        // later ticks would keep lowering the meters of a running recording.
        bar.falloffTimer()->start();
        bar.OnBtnContinue();
        QVERIFY(!bar.falloffTimer()->isActive());
        QCOMPARE(resumed.count(), 1);
    }

    void barLayout()
    {
        QRecordingToolbarWgt bar;
        bar.resize(600, 44);
        bar.setMode(1);
        // The bar is never shown, so isVisible() would be false for every child; isHidden() tells
        // whether the button itself was hidden.
        QVERIFY(bar.m_btnSnapshot->isHidden());
        // With the snapshot button hidden, the cut button closes up to the minimize button,
        // keeping the 20 px gap. In mode 0 it is placed from the snapshot button instead.
        QCOMPARE(bar.m_btnCut->x(), bar.m_btnMin->x() - bar.m_btnCut->width() - 20);
        QCOMPARE(bar.m_btnMin->x(), 600 - bar.m_btnMin->width() - 27);
        bar.setMode(0);
        QVERIFY(!bar.m_btnSnapshot->isHidden());
        QCOMPARE(bar.m_btnCut->x(), bar.m_btnSnapshot->x() - bar.m_btnCut->width() - 20);
        // The meters are placed from a fixed right edge at x = 311: the right meter ends there and
        // the left one ends 3 px before it, whatever their widths.
        QCOMPARE(bar.m_rightMeter->x(), 311 - bar.m_rightMeter->width());
        QCOMPARE(bar.m_leftMeter->x(), bar.m_rightMeter->x() - bar.m_leftMeter->width() - 3);
        bar.setRunning(true);
        QVERIFY(!bar.m_btnPause->isHidden());
        QVERIFY(bar.m_btnPlay->isHidden());
    }

    // 3 for ten ticks (after a blank first tick), 2 for ten, 1 for nine, then the dialog hides itself.
    void countdownSequence()
    {
        QReciprocalDlg dialog;
        QCOMPARE(dialog.shownDigit(), 0);
        QString seen;
        // Ticks are given by hand until count() reaches 0, so the string records one digit per
        // tick: 10 + 10 + 9 + 1 = 30 ticks.
        while (dialog.count() > 0) {
            dialog.OnReciprocalCount();
            seen += QString::number(dialog.shownDigit());
        }
        QCOMPARE(seen, QString("3333333333" "2222222222" "111111111" "0"));
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.size(), QSize(345, 308));
    }

    void countdownRunsThreeSeconds()
    {
        QReciprocalDlg dialog;
        QElapsedTimer timer;
        timer.start();
        dialog.exec();
        // exec() returns once the countdown closes its dialog. There is just a lower bound, 100 ms
        // short of three seconds, because a busy machine can make the run longer.
        QVERIFY2(timer.elapsed() >= 2900, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(dialog.count(), 0);
    }

    void shutdownWarningCounts()
    {
        QShutdownTipsDlg dialog;
        dialog.setSleep(true);
        QCOMPARE(dialog.currentText(), QString("Computer will sleep after 30 seconds."));
        QSignalSpy finished(&dialog, &QDialog::finished);
        for (int tick = 1; tick <= 30; ++tick) {
            dialog.OnCountDown();
            // The text shows the count before the tick lowers it: 30 for the first two seconds.
            if (tick == 1)
                QVERIFY(dialog.wrappedText().contains("30 seconds"));
            QCOMPARE(dialog.secondsLeft(), 30 - tick);
        }
        // After 30 ticks secondsLeft() is 0 while the text still says 1, because the last tick
        // wrote its text before lowering the count. The dialog stays open until one more tick.
        QVERIFY(dialog.wrappedText().contains("1 seconds"));
        QVERIFY(finished.isEmpty());
        dialog.OnCountDown(); // the 31st second accepts
        QCOMPARE(finished.count(), 1);
        // The signal's argument is the dialog's result: 1 is QDialog::Accepted, the same result
        // the action button gives in the next test.
        QCOMPARE(finished.first().first().toInt(), 1);
        dialog.setSleep(false);
        // The message starts from 30 again although the countdown above has run out.
        QCOMPARE(dialog.currentText(), QString("Computer will shut down after 30 seconds."));
    }

    void shutdownWarningButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("action") << 0 << 1;
        QTest::newRow("cancel") << 1 << 0;
    }
    void shutdownWarningButtons()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        QShutdownTipsDlg dialog;
        // The second argument is the result exec() returns for that button, and buttons() is
        // indexed in the order of adding: index 0 gives 1, index 1 gives 0.
        dialog.addButton("Sleep", 1, true);
        dialog.addButton("Cancel", 0, false);
        dialog.startCountDown();
        QVERIFY(dialog.tickTimer()->isActive());
        // Scheduled before exec(), which blocks: the click has to come from inside the dialog's
        // own event loop. Either button must also stop the tick timer.
        QTimer::singleShot(50, [&] { dialog.buttons().at(button)->click(); });
        QCOMPARE(dialog.exec(), result);
        QVERIFY(!dialog.tickTimer()->isActive());
    }

    void autoStopRefresh()
    {
        AutoStopSettings *rule = RecorderSettings::getInstance()->autoStop;
        QRecordingAutoStopWgt box;
        const QDateTime future = QDateTime::currentDateTime().addSecs(600);
        // A stop time still ahead is left exactly as it is; one that has passed, set further down,
        // is moved to an hour from now.
        rule->stopTime = future;
        box.loadSettings();
        QCOMPARE(rule->stopTime, future);
        rule->stopTime = QDateTime::currentDateTime().addSecs(-60);
        const QDateTime before = QDateTime::currentDateTime();
        box.loadSettings();
        // The moment loadSettings() reads the clock is unknown, so the new time is bracketed by
        // clock readings taken before and after the call.
        QVERIFY(rule->stopTime >= before.addSecs(3600));
        QVERIFY(rule->stopTime <= QDateTime::currentDateTime().addSecs(3600));
    }

    void commandLine()
    {
        // Every argument, the program path and the last one included, is followed by a newline.
        QCOMPARE(commandLineMessage({"/opt/Recorder", "cutbench", "[:Only_Audio_Mode]"}),
                 QString("/opt/Recorder\ncutbench\n[:Only_Audio_Mode]\n"));
    }

    void storedArea_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::newRow("whole") << "100*50_800*600" << true << QPoint(100, 50) << QSize(800, 600);
        QTest::newRow("no underscore") << "100*50" << false << QPoint(0, 0) << QSize(640, 480);
        // The position is read before the size fails, so it is kept while the size falls back to
        // 640 x 480.
        QTest::newRow("size without star") << "100*50_800" << false << QPoint(100, 50) << QSize(640, 480);
        // The separators alone decide success: parts that are not numbers become 0, and the call
        // still returns true.
        QTest::newRow("not numbers") << "a*b_c*d" << true << QPoint(0, 0) << QSize(0, 0);
    }
    void storedArea()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        QPoint p;
        // A default QSize is -1 x -1, so the 640 x 480 expected for broken text has to be written
        // by the parser.
        QSize s;
        QCOMPARE(parseRecordArea(text, p, s), ok);
        QCOMPARE(p, pos);
        QCOMPARE(s, size);
    }

    void outputNames()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        const QString first = outputPathFor(folder, "20240131154502123", "mp4");
        QCOMPARE(first, dir.path() + "/REC_20240131154502123.mp4");
        QVERIFY(!first.contains("//"));
        // Creates an empty file so that the name is taken: the next call must add (1), and after
        // the second file (2).
        QFile(first).open(QIODevice::WriteOnly);
        const QString second = outputPathFor(folder, "20240131154502123", "mp4");
        QCOMPARE(second, dir.path() + "/REC_20240131154502123(1).mp4");
        QFile(second).open(QIODevice::WriteOnly);
        // The folder comes without its trailing slash this time and must give the same form of
        // path.
        QCOMPARE(outputPathFor(dir.path(), "20240131154502123", "mp4"), dir.path() + "/REC_20240131154502123(2).mp4");
    }

    // The bar (600 x 44) beside an area on a 1600 x 1000 screen; the area is grown by 3 px on every side, and the
    // bar is kept on the screen.
    void barBesideArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("room");
        QTest::addColumn<QPoint>("pos");
        // QRect::right() is 100 + 640 - 1 = 739, grown to 742, where the bar's right end goes; the
        // bottom, 579, grows to 582 and the bar starts one pixel lower. There is room to the right
        // as well, so below comes first.
        QTest::newRow("below, right-aligned") << QRect(100, 100, 640, 480) << true << QPoint(742 - 600, 583);
        QTest::newRow("right of it") << QRect(0, 0, 800, 990) << true << QPoint(802, 0);
        // Narrower than the bar by the left edge, or close to the top: the bar stays on the screen.
        QTest::newRow("below a narrow area") << QRect(40, 50, 360, 200) << true << QPoint(0, 253);
        QTest::newRow("right of a tall area") << QRect(10, 1, 300, 990) << true << QPoint(312, 0);
        // The grown bottom is 992, leaving 8 px for a bar 44 px high, and 1502 + 600 passes the
        // right edge. The left side has room too, so above is tried before left.
        QTest::newRow("above") << QRect(900, 500, 600, 490) << true << QPoint(1502 - 600, 497 - 44);
        QTest::newRow("left of it") << QRect(700, 0, 900, 990) << true << QPoint(697 - 600, 992 - 44);
        QTest::newRow("full screen: none") << QRect(0, 0, 1600, 1000) << false << QPoint();
    }
    void barBesideArea()
    {
        QFETCH(QRect, area);
        QFETCH(bool, room);
        QFETCH(QPoint, pos);
        QPoint p;
        QCOMPARE(barPositionBesideArea(area, QSize(600, 44), QRect(0, 0, 1600, 1000), p), room);
        // Without room the position has no meaning, so just the return value is checked.
        if (room)
            QCOMPARE(p, pos);
    }

    void webcamOverlayPlace_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<double>("fx0");
        QTest::addColumn<double>("fy0");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<double>("fx");
        QTest::addColumn<double>("fy");
        // The free space is halved and the area's origin added: (1280 - 320) / 2 + 100 = 580 and
        // (720 - 180) / 2 + 100 = 370. The fractions leave the origin out: 480 / 1280 = 270 / 720
        // = 0.375.
        QTest::newRow("centre") << 4 << QRect(100, 100, 1280, 720) << 0.0 << 0.0 << QPoint(580, 370) << 0.375 << 0.375;
        QTest::newRow("bottom right") << 8 << QRect(0, 0, 1280, 720) << 0.0 << 0.0 << QPoint(960, 540) << 0.75 << 0.75;
        // With alignment -1 the fractions are the input: 0.5 * 1000 = 500 and 0.25 * 800 = 200,
        // and they come back unchanged.
        QTest::newRow("dragged") << -1 << QRect(0, 0, 1000, 800) << 0.5 << 0.25 << QPoint(500, 200) << 0.5 << 0.25;
    }
    void webcamOverlayPlace()
    {
        QFETCH(int, alignment);
        QFETCH(QRect, area);
        QFETCH(double, fx0);
        QFETCH(double, fy0);
        QFETCH(QPoint, pos);
        QFETCH(double, fx);
        QFETCH(double, fy);
        // x and y go in as the stored fractions and come back as those of the chosen place, so
        // copies are passed and compared afterwards.
        double x = fx0, y = fy0;
        QCOMPARE(webcamOverlayPosition(alignment, area, QSize(320, 180), x, y), pos);
        QCOMPARE(x, fx);
        QCOMPARE(y, fy);
    }

    void editorSocketNeedsTheExecutable()
    {
        QTemporaryDir dir;
        QVERIFY(editorSocketIn(dir.path()).isEmpty());
        // An empty file of this name is enough to get a socket name; without it the name is empty.
        // Just the prefix is compared.
        QFile exe(dir.path() + "/Cutbench");
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        const QString name = editorSocketIn(dir.path());
        QVERIFY(name.startsWith("qtsingleapp-cutben-"));
    }

private:
    // Deleted together with the test object, so the folders named in the environment exist for as
    // long as the tests run.
    QTemporaryDir m_home;
};

// Creates the QApplication the widgets need, then the test object, so initTestCase changes the
// environment after the application has started. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(RecorderPartsTest)
#include "tst_recorderparts.moc"
