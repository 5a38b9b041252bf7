// Real playback through the player widget: an H.264 / AAC file plays to its end on a sound device
// (a null sink of a private sound server) without dropping pictures, in step with the sound.
#include "player/QBasePlayWidget.h"
#include "player/QBaseVideoWindow.h"
#include "tests/player/TestPlayControl.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"
#include "widgets/QGMVideoShowWidget.h"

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
    emit control.emitPlay();
    QTRY_VERIFY_WITH_TIMEOUT(control.labelPosition > 5000000, 20000);
    w.grab().toImage().save("/tmp/player_shots/playing_video.png");
    QTRY_VERIFY_WITH_TIMEOUT(control.finished == 1, 40000);

    vl_playback_stats stats{};
    QCOMPARE(vlPlayerPlaybackStats(w.player(), &stats), 1);
    qInfo("shown %lld, dropped %lld, drift %lld us, surface %d", (long long)stats.shown, (long long)stats.dropped,
          (long long)stats.max_drift_us, received);
    QCOMPARE(stats.sound_device, 1);
    QVERIFY2(stats.dropped == 0, qPrintable(QString::number(stats.dropped)));
    QVERIFY2(stats.max_drift_us <= 40000, qPrintable(QString::number(stats.max_drift_us)));
    QVERIFY2(stats.shown >= 290, qPrintable(QString::number(stats.shown)));
    QTRY_VERIFY(received >= 290);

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
