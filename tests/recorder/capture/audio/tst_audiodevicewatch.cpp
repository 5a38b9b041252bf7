// The device watch against private PulseAudio servers: one change notice for a burst of server events, none while
// nothing changes, and a server lost and another come up in its place.
#include "recorder/capture/audio/QAudioDeviceWatch.h"
#include "tests/vidloom/PulseServer.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstAudioDeviceWatch : public QObject
{
    Q_OBJECT

private slots:
    void changesAreReported()
    {
        samples::PulseServer server;
        if (!server.start())
            QSKIP("pulseaudio cannot start here");
        server.use();
        QAudioDeviceWatch watch;
        QSignalSpy changed(&watch, &QAudioDeviceWatch::changed);
        QVERIFY(watch.start());
        QTRY_VERIFY_WITH_TIMEOUT(watch.isConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 5000);

        // Nothing happens on the server: nothing is reported.
        QTest::qWait(500);
        QCOMPARE(changed.count(), 1);

        // A sink and its monitor come as several events: the owner hears of them.
        QString module;
        QVERIFY(server.pactl({"load-module", "module-null-sink", "sink_name=plugged"}, &module));
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 2, 5000);
        // A volume change is a change too.
        const int before = changed.count();
        QVERIFY(server.pactl({"set-sink-volume", "plugged", "40%"}));
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() > before, 5000);
        const int settled = changed.count();
        watch.stop();
        QVERIFY(!watch.isWatching());
        QVERIFY(server.pactl({"unload-module", module}));
        QTest::qWait(300);
        QCOMPARE(changed.count(), settled);
    }

    void lostServerIsFoundAgain()
    {
        auto first = std::make_unique<samples::PulseServer>();
        if (!first->start())
            QSKIP("pulseaudio cannot start here");
        first->use();
        QAudioDeviceWatch watch;
        QSignalSpy changed(&watch, &QAudioDeviceWatch::changed);
        QVERIFY(watch.start());
        QTRY_VERIFY_WITH_TIMEOUT(watch.isConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 5000);

        first->kill();
        QTRY_VERIFY_WITH_TIMEOUT(!watch.isConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 5000);

        samples::PulseServer second;
        QVERIFY(second.start());
        second.use();
        QTRY_VERIFY_WITH_TIMEOUT(watch.isConnected(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 5000);
        QVERIFY(second.pactl({"load-module", "module-null-sink", "sink_name=after"}));
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 4, 5000);
    }
};

QTEST_GUILESS_MAIN(TstAudioDeviceWatch)
#include "tst_audiodevicewatch.moc"
