// Real playback through the player widget: an H.264 / AAC file plays to its end on a sound device
// (a null sink of a private sound server) without dropping pictures, in step with the sound.
#include "player/QBasePlayWidget.h"
#include "player/QBaseVideoWindow.h"
#include "tests/player/TestPlayControl.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

class TestPlayWidgetRealtime : public QObject {
    Q_OBJECT

private slots:
    void playsToTheEndOnASoundDevice();
};

void TestPlayWidgetRealtime::playsToTheEndOnASoundDevice()
{
    QTemporaryDir dir;
    samples::PulseServer server;
    if (!server.start())
        QSKIP("pulseaudio is not installed");
    server.use();
    vlEngineInit(0);
    const QString file = dir.filePath("hd.mp4");
    QVERIFY(samples::make(file, {"-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=10", "-f", "lavfi", "-i",
                                 "sine=f=440:d=10", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                 "-c:a", "aac", "-shortest"}));

    TestPlayControl control;
    QBasePlayWidget w(nullptr, true);
    w.setPlayControl(&control);
    w.resize(660, 380);
    w.show();
    QVERIFY(w.openFile(file));
    QVERIFY(w.player());
    const qint64 duration = w.duration();
    QVERIFY2(qAbs(duration - 10000000) < 100000, qPrintable(QString::number(duration)));

    // Pictures the surface receives (counted on the GUI thread).
    auto *window = qobject_cast<QBaseVideoWindow *>(w.videoWindow());
    int received = 0;
    QObject counter;
    connect(window->renderSurface(), &QGMVideoShowWidget::emitDrawImageData, &counter, [&] { ++received; },
            Qt::QueuedConnection);

    // Play once the first picture is on the surface, as a viewer would.
    QTRY_VERIFY(!window->renderSurface()->currentFrame().isNull());
    // Drops and drift are looked at every 50 ms while it plays: what is new in a look must be covered by the time
    // the program's threads waited for a core in that look and the one before (a busy machine). A stall of the
    // player's own (asleep, blocked, stopped) is no such waiting and fails, on a busy machine too.
    const qint64 frame = 1000000 / 30;
    testsupport::RunDelay load;
    vl_playback_stats stats{};
    qint64 waited = 0, previousWait = 0;
    int64_t lastDropped = 0, lastDrift = 0;
    QString unexcused;
    const auto look = [&] {
        if (vlPlayerPlaybackStats(w.player(), &stats) != 1)
            return;
        const qint64 now = load.waited(), recent = now - waited + previousWait;
        previousWait = now - waited;
        waited = now;
        const QString when = QStringLiteral(" at %1 us, %2 us waited for a core then").arg(control.labelPosition).arg(recent);
        if (unexcused.isEmpty() && stats.dropped - lastDropped > (recent + frame / 2) / frame)
            unexcused = QStringLiteral("%1 dropped in one look").arg(stats.dropped - lastDropped) + when;
        if (unexcused.isEmpty() && stats.max_drift_us > lastDrift && stats.max_drift_us > 40000 + recent)
            unexcused = QStringLiteral("drift %1 us").arg(stats.max_drift_us) + when;
        lastDropped = stats.dropped;
        lastDrift = stats.max_drift_us;
    };
    bool shot = false;
    emit control.emitPlay();
    QElapsedTimer playing;
    playing.start();
    while (control.finished != 1 && playing.elapsed() < 40000) {
        QTest::qWait(50);
        look();
        if (!shot && control.labelPosition > 5000000) {
            w.grab().toImage().save("/tmp/player_shots/playing_video.png");
            shot = true;
        }
    }
    QCOMPARE(control.finished, 1);
    QVERIFY(shot);
    look();

    const QString figures = QStringLiteral("shown %1, dropped %2, drift %3 us, surface %4, waited for a core %5 us")
                                .arg(stats.shown).arg(stats.dropped).arg(stats.max_drift_us).arg(received).arg(waited);
    qInfo("%s", qPrintable(figures));
    QCOMPARE(stats.sound_device, 1);
    QVERIFY2(unexcused.isEmpty(), qPrintable(unexcused + "; " + figures));
    QVERIFY2(stats.shown >= 290 - stats.dropped, qPrintable(figures));
    QTRY_VERIFY2(received >= 290 - stats.dropped, qPrintable(figures));

    // Progress and time label went up while playing, to the end.
    QVERIFY(control.percents.size() > 50);
    QVERIFY(control.labelPositions.size() > 50);
    int rising = 0;
    for (int i = 1; i < control.labelPositions.size(); ++i)
        rising += control.labelPositions[i] > control.labelPositions[i - 1];
    QVERIFY2(rising > 50, qPrintable(QString::number(rising)));
    QVERIFY(control.percents.contains(100.0));
    // Stop at the end rewound the player.
    QVERIFY(!control.playing);
    QCOMPARE(control.percent, 0.0);
    QCOMPARE(control.labelPosition, 0ull);
    QCOMPARE(w.position(), 0);
    QVERIFY(!w.isPlaying());
}

QTEST_MAIN(TestPlayWidgetRealtime)
#include "tst_play_widget_realtime.moc"
