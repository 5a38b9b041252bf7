// The idle level meters of the recorder's main window on a real display with a private sound server: a
// microphone plugged in while the window is up, its meter moving only while that microphone is chosen and switched
// on, the system sound's meter reading the output only while something plays into it, no device kept open while
// the window is minimised, no timer ticking for nothing, and a window that stays answering while the sound server
// does not.

#include "recorder/app/MainWindow.h"
#include "recorder/app/common/QLumpProgress.h"
#include "recorder/capture/audio/SelectRecordInputWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include "tests/support/RunDelay.h"

#include <QtTest>

#include "AppTestSetup.h"
#include "tests/recorder/common/RecorderDesktop.h"

using namespace recorder;

namespace {
RecorderDesktop *desktop = nullptr;
}

class RecorderMetersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!desktop->soundUp())
            QSKIP("no private sound server here");
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_panel = m_window->inputPanel();
        QVERIFY(!m_panel->m_btnSwitchMic->isChecked());
    }

    void cleanupTestCase()
    {
        delete m_window;
        for (const QString &module : qAsConst(m_modules))
            pactl({"unload-module", module});
    }

    // The idle window wakes for nothing: no repeating timer shorter than a second runs in any of its windows.
    void idleWindowRunsNoShortTimer()
    {
        QStringList ticking;
        QList<QObject *> roots{qApp};
        for (QWidget *w : QApplication::topLevelWidgets())
            roots << w;
        for (QObject *root : qAsConst(roots)) {
            for (QTimer *timer : root->findChildren<QTimer *>()) {
                if (timer->isActive() && !timer->isSingleShot() && timer->interval() < 1000)
                    ticking << QStringLiteral("%1 ms in %2").arg(timer->interval())
                                   .arg(timer->parent() ? timer->parent()->metaObject()->className() : "?");
            }
        }
        QVERIFY2(ticking.isEmpty(), qPrintable(ticking.join(", ")));
    }

    // Two microphones plugged in while the window is up (remapped monitors of two sinks), a tone played into the
    // first one only. The meter stays still while the microphone is off, moves once it is switched on, falls
    // still when the silent one is chosen, moves again with the first, and stops when the microphone is switched
    // off again.
    void pluggedMicrophoneMeterFollowsChoiceAndSwitch()
    {
        plugMicrophone("feed_usb", "usb_mic", "UsbMic");
        plugMicrophone("feed_quiet", "quiet_mic", "QuietMic");
        m_modules.prepend(pactl({"load-module", "module-sine", "sink=feed_usb", "frequency=440"}));
        QTRY_VERIFY_WITH_TIMEOUT(indexOf("usb_mic (UsbMic)") >= 0 && indexOf("quiet_mic (QuietMic)") >= 0, 10000);
        choose("usb_mic (UsbMic)");
        QCOMPARE(pactl({"get-default-source"}), QString("usb_mic"));

        QVERIFY2(stillFor(1500), "the meter moved while the microphone was switched off");

        m_panel->m_btnSwitchMic->click();
        QVERIFY(QRecordAreaInfo::getInstance()->isAudioSourceOn(QRecordAreaInfo::Microphone));
        QTRY_VERIFY_WITH_TIMEOUT(meter() > 0, 10000);

        choose("quiet_mic (QuietMic)");
        QTRY_COMPARE_WITH_TIMEOUT(meter(), 0, 10000);
        QVERIFY2(stillFor(1000), "the meter moved on the silent microphone");

        choose("usb_mic (UsbMic)");
        QTRY_VERIFY_WITH_TIMEOUT(meter() > 0, 10000);

        m_panel->m_btnSwitchMic->click();
        QVERIFY(!QRecordAreaInfo::getInstance()->isAudioSourceOn(QRecordAreaInfo::Microphone));
        QTRY_COMPARE_WITH_TIMEOUT(meter(), 0, 10000);
        QVERIFY2(stillFor(1000), "the meter moved after the microphone was switched off");
    }

    // The system sound's meter reads the default output's monitor only while something plays into the output:
    // with the output silent no stream of the program is open and the meter stands still; a tone played into it
    // moves the meter, and once the tone ends the stream closes and the meter falls back to zero.
    void systemMeterReadsTheOutputOnlyWhileItPlays()
    {
        QVERIFY(!m_panel->m_btnSwitchMic->isChecked());
        // The desktop's own sink is the output (the sinks plugged above feed the microphones).
        pactl({"set-default-sink", samples::PulseServer::kSink});
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 0, 10000);
        QVERIFY2(systemStillFor(1000), "the system meter moved with nothing playing");
        QCOMPARE(recordStreams(), 0);

        const QString tone = playIntoTheOutput();
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(systemMeter() > 0, 10000);

        pactl({"unload-module", tone});
        m_modules.removeAll(tone);
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(systemMeter(), 0, 10000);
        QVERIFY2(systemStillFor(1000), "the system meter moved after the output fell silent");
    }

    // Minimised, the window keeps no sound device open: the server lists no recording stream of the program until
    // the window comes back, with the microphone's stream only while it is switched on (the output plays, so the
    // system sound's stream is open while the window is seen).
    void minimisedWindowKeepsNoDeviceOpen()
    {
        playIntoTheOutput();
        m_panel->m_btnSwitchMic->click();
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 2, 10000);
        m_window->showMinimized();
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 0, 10000);
        m_window->showNormal();
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 2, 10000);
        m_panel->m_btnSwitchMic->click();
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 1, 10000);
    }

    // A sound server that answers nothing (stopped) while the meters start: the window keeps answering, and the
    // meter moves once the server goes on.
    void slowServerDoesNotHoldTheWindow()
    {
        playIntoTheOutput();
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 1, 10000);
        m_window->showMinimized();
        QTRY_COMPARE_WITH_TIMEOUT(recordStreams(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(systemMeter(), 0, 10000);
        // The server goes on after eight seconds at the latest, whatever the window does meanwhile.
        struct Frozen
        {
            samples::PulseServer &server;
            std::mutex mutex;
            std::condition_variable over;
            bool done = false;
            std::thread watchdog;
            explicit Frozen(samples::PulseServer &s) : server(s)
            {
                server.freeze(true);
                watchdog = std::thread([this] {
                    std::unique_lock<std::mutex> lock(mutex);
                    over.wait_for(lock, std::chrono::seconds(8), [this] { return done; });
                    server.freeze(false);
                });
            }
            ~Frozen()
            {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    done = true;
                }
                over.notify_all();
                watchdog.join();
            }
        };
        auto frozen = std::make_unique<Frozen>(desktop->pulse());
        // The window's own waits for a core lengthen its pauses on a busy machine, not the program's waits for
        // the stopped server.
        const testsupport::RunDelay windowLoad = testsupport::RunDelay::thisThread();
        QElapsedTimer clock;
        clock.start();
        m_window->showNormal();
        m_panel->m_btnSwitchMic->click(); // and the microphone's meter with it
        // The calls above count as the first wait.
        qint64 last = 0, longest = 0;
        do {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
            QTest::qWait(10);
        } while (clock.elapsed() < 3000);
        longest = std::max(longest, clock.elapsed() - last);
        qInfo("longest wait for the window with the server stopped: %lld ms", longest);
        // A look at the devices waits a second at most for the server.
        const qint64 waited = windowLoad.waited() / 1000;
        QVERIFY2(longest - waited < 2500,
                 qPrintable(QStringLiteral("%1 ms, %2 ms waited for a core").arg(longest).arg(waited)));
        frozen.reset();
        QTRY_VERIFY_WITH_TIMEOUT(systemMeter() > 0, 15000);
        m_panel->m_btnSwitchMic->click();
    }

private:
    QString pactl(const QStringList &args)
    {
        QString out;
        return desktop->pulse().pactl(args, &out) ? out : QStringLiteral("<failed>");
    }
    void plugMicrophone(const QString &sink, const QString &source, const QString &description)
    {
        m_modules.prepend(pactl({"load-module", "module-null-sink", "sink_name=" + sink}));
        m_modules.prepend(pactl({"load-module", "module-remap-source", "master=" + sink + ".monitor",
                                 "source_name=" + source, "source_properties=device.description=" + description}));
    }
    int indexOf(const QString &entry) const { return m_panel->m_cmbMicDevice->findText(entry); }
    // As a user picks an entry of the list.
    void choose(const QString &entry)
    {
        const int index = indexOf(entry);
        QVERIFY(index >= 0);
        m_panel->m_cmbMicDevice->setCurrentIndex(index);
        emit m_panel->m_cmbMicDevice->activated(index);
    }
    int meter() const { return m_panel->m_MicVolumePro->valuePercent(); }
    int systemMeter() const { return m_panel->m_SystemVolumePro->valuePercent(); }
    bool stillFor(int ms) { return zeroFor(ms, [this] { return meter(); }); }
    bool systemStillFor(int ms) { return zeroFor(ms, [this] { return systemMeter(); }); }
    bool zeroFor(int ms, const std::function<int()> &value)
    {
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < ms) {
            if (value() != 0)
                return false;
            QTest::qWait(50);
        }
        return true;
    }
    // A tone into the default output (the desktop's null sink); the module's number.
    QString playIntoTheOutput()
    {
        const QString module =
            pactl({"load-module", "module-sine", QStringLiteral("sink=") + samples::PulseServer::kSink, "frequency=440"});
        m_modules.prepend(module);
        return module;
    }
    // The recording streams of clients (the remapped microphones read their sinks through streams of their own).
    int recordStreams()
    {
        int n = 0;
        for (const QString &line : pactl({"list", "source-outputs", "short"}).split('\n', Qt::SkipEmptyParts))
            n += line.contains("protocol-native") ? 1 : 0;
        return n;
    }

    MainWindow *m_window = nullptr;
    SelectRecordInputWgt *m_panel = nullptr;
    QStringList m_modules;
};

int main(int argc, char **argv)
{
    RecorderDesktop display;
    if (!display.start(RecorderDesktop::Sound))
        return 77;
    desktop = &display;
    QApplication app(argc, argv);
    RecorderMetersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordermeters.moc"
