// How recordings end other than by the user, and what follows a stop, with the recorder's main window on a private
// display (Xvfb, openbox, a private sound server and a private bus standing in for the system bus): the clock-time
// rule, the completion actions reaching a fake login manager, a window target closed or minimised mid-recording,
// a minimised window target restored at the start, the wait for a minimised game window, a sound server that
// dies (audio only) or goes and comes back mid-recording, the chosen microphone unplugged and plugged back, and a
// microphone missing at the start.

#include "recorder/app/MainWindow.h"
#include "recorder/app/QShutdownTipsDlg.h"
#include "recorder/app/TargetWindow.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/audio/SelectRecordInputWgt.h"
#include "recorder/capture/audio/VLAudioDev.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/QWndInfo.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"

#include "../settings/RecorderTestHome.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/PulseServer.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "AppTestSetup.h"
#include "tests/recorder/common/RecorderDesktop.h"

#include <X11/Xutil.h>

using namespace recorder;
using namespace apptest;

class FakeLogin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList calls;

public slots:
    void Suspend(bool interactive) { calls << QStringLiteral("Suspend %1").arg(interactive); }
    void PowerOff(bool interactive) { calls << QStringLiteral("PowerOff %1").arg(interactive); }
};

namespace {
samples::PulseServer *g_pulse = nullptr;
qint64 g_displayServer = 0; // the display server's process id
qint64 g_windowManager = 0;  // the window manager's
FakeLogin *g_login = nullptr;

const char *const AccidentText =
    "Recording has automatically stopped because the locked recording window was detected to be minimized or "
    "closed. To avoid this, please make sure that the specified window is not minimized or closed during recording.";
const char *const GameWaitStart = "Please manually open the game window to your desktop,";

// A window of a second process, the target of window and game mode.
class TargetProcess
{
public:
    qint64 id = 0;
    bool start(const QRect &r)
    {
        m_process.start(QStringLiteral(DEVICE_TEST_WINDOWS),
                        {QStringLiteral("target:%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())});
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && waited.elapsed() < 20000)
            m_process.waitForReadyRead(200);
        const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
        id = words.size() == 3 ? words.at(2).toLongLong() : 0;
        return id != 0;
    }
    void close() { stopTestProcess(m_process); }
    qint64 processId() const { return m_process.processId(); }
    ~TargetProcess() { close(); }

private:
    QProcess m_process;
};

// Iconifies the window as a user would, through the window manager.
void minimise(qint64 id)
{
    Display *dpy = XOpenDisplay(nullptr);
    XIconifyWindow(dpy, Window(id), DefaultScreen(dpy));
    XSync(dpy, False);
    XCloseDisplay(dpy);
}
} // namespace

class RecorderStopsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->outputPaths->videoFolder = m_home.path() + "/out";
        settings->outputPaths->audioFolder = m_home.path() + "/out";
        settings->general->remindGameRecording = false;
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        settings->general->showCountDown = false;
        QRecordAreaInfo::getInstance()->setAreaPos(100, 100);
        QRecordAreaInfo::getInstance()->setAreaSize(320, 240);
        m_window->AreaRectChange();
    }
    void cleanupTestCase() { delete m_window; }
    void init()
    {
        RecorderSettings::getInstance()->general->showCountDown = false;
        m_window->showNormal();
        selectMode(0);
    }
    void cleanup()
    {
        if (m_window->isRecording())
            m_window->StopRecord(false);
        RecorderSettings::getInstance()->autoStop->isAuto = false;
    }

    // A stop time 3 s ahead ends the recording at that time; the rule is then switched off.
    void clockTimeRule()
    {
        BoxCloser closer;
        AutoStopSettings *rule = setRule(1, 0, 0, false);
        rule->stopTime = QDateTime::currentDateTime().addMSecs(3000);
        // The rule is checked each second and a capture takes a moment to start and to end: a busy machine adds
        // to both what the recorder, the display server it captures and the sound server wait for a core.
        const testsupport::RunDelay load({::getpid(), pid_t(g_displayServer), pid_t(g_pulse->processId())});
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        const QString path = m_window->lastOutputPath();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000 + load.waited() / 1000);
        const qint64 late = rule->stopTime.msecsTo(QDateTime::currentDateTime());
        qInfo("stopped %lld ms after the time, %lld us waited for a core", late, load.waited());
        QVERIFY2(late >= 0 && late - load.waited() / 1000 < 1500,
                 qPrintable(QStringLiteral("%1 ms, waited %2 us").arg(late).arg(load.waited())));
        QVERIFY(!rule->isAuto);
        // A capture that starts late for want of a core holds that much less of the time before the stop; it
        // holds no more than the three seconds to the stop time, the stop's lateness and a picture's length.
        const double seconds = durationOf(path);
        QVERIFY2(seconds > 1.5 - load.waited() / 1e6 && seconds < 3.0 + late / 1000.0 + 0.5,
                 qPrintable(QStringLiteral("%1 s, stopped %2 ms late, waited %3 us").arg(seconds).arg(late).arg(load.waited())));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
    }

    // A stop time already past moves to one hour after the start; the recording goes on.
    void pastClockTimeMovesOn()
    {
        AutoStopSettings *rule = setRule(1, 0, 0, false);
        rule->stopTime = QDateTime::currentDateTime().addSecs(-60);
        const QDateTime started = QDateTime::currentDateTime();
        m_window->StartRecord(false);
        QVERIFY(qAbs(started.addSecs(3600).secsTo(rule->stopTime)) <= 5);
        QTest::qWait(800);
        QVERIFY(m_window->isRecording());
        m_window->StopRecord(true);
        QVERIFY(!rule->isAuto);
    }

    // After a stop with a rule on, sleep or shut-down is offered; its button reaches the login manager, Cancel
    // does nothing; a manual stop offers it too.
    void completion_data()
    {
        QTest::addColumn<int>("complete");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("sleep") << 2 << 800 << "Sleep" << "Computer will sleep after 30 seconds."
                               << QStringList{"Suspend 0"};
        QTest::newRow("shut down") << 3 << 800 << "Shut down" << "Computer will shut down after 30 seconds."
                                   << QStringList{"PowerOff 0"};
        QTest::newRow("cancel") << 3 << 800 << "Cancel" << "Computer will shut down after 30 seconds."
                                << QStringList();
        QTest::newRow("manual stop") << 3 << 600000 << "Shut down" << "Computer will shut down after 30 seconds."
                                     << QStringList{"PowerOff 0"};
    }
    void completion()
    {
        QFETCH(int, complete);
        QFETCH(int, length);
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        g_login->calls.clear();
        BoxCloser closer;
        closer.keep = [](QGMMessageBox *box) { return qobject_cast<QShutdownTipsDlg *>(box) != nullptr; };
        QStringList shown;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *tips = qobject_cast<QShutdownTipsDlg *>(w);
                if (!tips || !tips->isVisible())
                    continue;
                shown << tips->wrappedText().simplified();
                for (QGMBaseButton *b : tips->buttons())
                    if (b->text() == button)
                        QTest::mouseClick(b, Qt::LeftButton);
            }
        });
        answer.start(100);
        AutoStopSettings *rule = setRule(0, complete, quint64(length), false);
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        if (length > 100000) {
            QTest::qWait(500);
            m_window->StopRecord(true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), text);
        QTRY_COMPARE(g_login->calls, calls);
        QTest::qWait(300);
        QCOMPARE(g_login->calls, calls);
        QVERIFY(!rule->isAuto);
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
    }

    // A window target that is closed or minimised mid-recording ends it: the file is complete and the user is
    // told why.
    void windowTargetLost_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("closed") << true;
        QTest::newRow("minimised") << false;
    }
    void windowTargetLost()
    {
        QFETCH(bool, close);
        BoxCloser closer;
        TargetProcess target;
        QVERIFY(target.start(QRect(400, 300, 360, 240)));
        useTarget(false, target.id);
        selectMode(4);
        QVERIFY(m_window->recordButton()->isEnabled());
        // A capture that starts late for want of a core holds that much less of the 1.2 s.
        const testsupport::RunDelay load({::getpid(), pid_t(g_displayServer), pid_t(g_pulse->processId())});
        m_window->OnBtnRecord();
        QVERIFY(m_window->isRecording());
        const QString path = m_window->lastOutputPath();
        QTest::qWait(1200);
        if (close)
            target.close();
        else
            minimise(target.id);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
        QTRY_COMPARE(closer.texts, QStringList{AccidentText});
        QVERIFY2(durationOf(path) > 0.8 - load.waited() / 1e6,
                 qPrintable(QStringLiteral("%1: %2 s, waited %3 us").arg(path).arg(durationOf(path)).arg(load.waited())));
        QVERIFY(readAll(recorderDataDir() + "/History.xml").contains(QFileInfo(path).fileName().toUtf8()));
        useTarget(false, 0);
    }

    // A minimised window target is brought back when the recording starts.
    void minimisedWindowTargetIsRestored()
    {
        BoxCloser closer;
        TargetProcess target;
        QVERIFY(target.start(QRect(400, 300, 360, 240)));
        minimise(target.id);
        QTRY_VERIFY(targetWindowMinimised(target.id));
        useTarget(false, target.id);
        selectMode(4);
        m_window->OnBtnRecord();
        QVERIFY(m_window->isRecording());
        QVERIFY(!targetWindowMinimised(target.id));
        QTest::qWait(800);
        QVERIFY(m_window->isRecording());
        m_window->StopRecord(true);
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
        useTarget(false, 0);
    }

    // Game mode with a minimised game: the wait box is up until the game comes back, then the recording starts;
    // when the game closes instead, the user is told it is gone.
    void gameWait_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restored") << true;
        QTest::newRow("closed") << false;
    }
    void gameWait()
    {
        QFETCH(bool, restore);
        BoxCloser closer;
        closer.keep = [](QGMMessageBox *box) { return box->wrappedText().startsWith(GameWaitStart); };
        TargetProcess game;
        QVERIFY(game.start(QRect(300, 200, 400, 300)));
        minimise(game.id);
        QTRY_VERIFY(targetWindowMinimised(game.id));
        useTarget(true, game.id);
        selectMode(3);
        QVERIFY(m_window->recordButton()->isEnabled());
        bool waitBoxSeen = false;
        QElapsedTimer sinceBack;
        // From the restore on, what the recorder, the display server, the window manager, the game and the sound
        // server wait for a core is added to the recording's start.
        std::optional<testsupport::RunDelay> load;
        QTimer act;
        connect(&act, &QTimer::timeout, this, [&] {
            if (!waitBoxSeen) {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *box = qobject_cast<QGMMessageBox *>(w); box && box->isVisible()
                        && box->wrappedText().startsWith(GameWaitStart))
                        waitBoxSeen = true;
                if (!waitBoxSeen)
                    return;
                // Timed from the restore itself: the recorder may see the window back before this timer does.
                if (restore) {
                    load.emplace(QVector<pid_t>{::getpid(), pid_t(g_displayServer), pid_t(g_windowManager),
                                                pid_t(game.processId()), pid_t(g_pulse->processId())});
                    QProcess::execute("xdotool", {"windowactivate", QString::number(game.id)});
                    sinceBack.start();
                } else {
                    game.close();
                }
            }
        });
        act.start(10);
        m_window->OnBtnRecord();
        act.stop();
        QVERIFY(waitBoxSeen);
        if (restore) {
            QVERIFY(m_window->isRecording());
            // The wait looks every 50 ms; the capture's start takes well under a second on an idle machine.
            QVERIFY(sinceBack.isValid() && load);
            const qint64 started = sinceBack.elapsed(), waited = load->waited() / 1000;
            QVERIFY2(started - waited < 3000,
                     qPrintable(QStringLiteral("%1 ms after the restore, %2 ms waited for a core").arg(started).arg(waited)));
            QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
            QTest::qWait(500);
            m_window->StopRecord(true);
        } else {
            QVERIFY(!m_window->isRecording());
            QTRY_COMPARE(closer.texts, QStringList{"The game window does not exist!"});
        }
        useTarget(true, 0);
    }

    // The sound server dies mid-recording in audio-only mode: the recording stops with the device message.
    void soundServerKilledStopsAudioOnly()
    {
        BoxCloser closer;
        selectMode(1);
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        QTest::qWait(800);
        g_pulse->kill();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
        QTRY_COMPARE(closer.texts,
                     QStringList{"There's a problem with your audio device. The recording cannot operate properly!"});
        QVERIFY(g_pulse->start());
    }

    // The sound server is stopped mid-recording and started again, with the system sound and a microphone recorded:
    // the user is told both times of both sources, the microphone by its name (without a box, which would stop
    // nothing), the picture goes on, the sound lasts as long as the picture, and the tone played after the server's
    // return is in the same file.
    void soundServerLostAndBack()
    {
        BoxCloser closer;
        selectMode(0);
        const QStringList plugIn{"load-module", "module-sine-source", "source_name=ci_back", "frequency=660",
                                 "source_properties='device.description=\"Back Mic\"'"};
        QString mic;
        QVERIFY(g_pulse->pactl(plugIn, &mic));
        QVERIFY(g_pulse->pactl({"set-default-source", "ci_back"}));
        QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
        area->setAudioSourceOn(QRecordAreaInfo::SystemSound, true);
        area->setAudioSourceOn(QRecordAreaInfo::Microphone, true);
        QTRY_VERIFY_WITH_TIMEOUT(area->isAudioSourceValid(QRecordAreaInfo::Microphone)
                                     && area->microphoneName() == "ci_back",
                                 10000);
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        const QString path = m_window->lastOutputPath();
        QVERIFY(recordFor(1000000));
        g_pulse->stop();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->lastBalloonText(),
                                  QString("The microphone 'Back Mic' and the system sound were lost. The recording "
                                          "goes on with silence until they are back."),
                                  10000);
        QVERIFY(recordFor(recordedTime() + 1500000));
        QVERIFY(g_pulse->start());
        QVERIFY(g_pulse->pactl(plugIn, &mic));
        // Loaded once: the check macros that retry evaluate their condition again after it holds, and several
        // sines at random phases sum to any level.
        QString tone;
        QElapsedTimer waited;
        waited.start();
        bool playing = false;
        while (!(playing = g_pulse->pactl({"load-module", "module-sine",
                                           QString("sink=") + samples::PulseServer::kSink, "frequency=1000"},
                                          &tone))
               && waited.elapsed() < 10000)
            QTest::qWait(50);
        QVERIFY(playing);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->lastBalloonText(),
                                  QString("The microphone 'Back Mic' and the system sound are back. The recording "
                                          "takes their sound again."),
                                  10000);
        // A sine newly played into an idle null sink is heard only after a second or two.
        QVERIFY(recordFor(recordedTime() + 3000000));
        QVERIFY(m_window->isRecording());
        m_window->StopRecord(false);
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
        g_pulse->pactl({"unload-module", tone});
        g_pulse->pactl({"unload-module", mic});
        area->setAudioSourceOn(QRecordAreaInfo::Microphone, false);

        const QString plain = plainCopy(path);
        const double video = streamEnd(plain, "v"), audio = streamEnd(plain, "a");
        QVERIFY2(video > 4.5 && std::abs(video - audio) < 0.5, qPrintable(QString("picture %1 s, sound %2 s").arg(video).arg(audio)));
        // The loudest 100 ms of the last two seconds: the 1 kHz tone at half scale.
        const std::vector<double> sound = soundOf(plain);
        double loudest = 0;
        for (size_t at = sound.size() > 88200 ? sound.size() - 88200 : 0; at + 4410 <= sound.size(); at += 4410) {
            double sum = 0;
            for (size_t i = at; i < at + 4410; ++i)
                sum += sound[i] * sound[i];
            loudest = std::max(loudest, std::sqrt(sum / 4410));
        }
        QVERIFY2(loudest > 0.2, qPrintable(QString::number(loudest)));
    }

    // The chosen microphone, mixed into the system sound, is unplugged (its source removed) mid-recording while
    // another input exists, and plugged in again: the user is told both times which source went and came back, the
    // recording goes on, the system sound stays as it was throughout, the other input (now the server's default) is
    // never recorded, and the chosen microphone is heard again in the same file.
    void microphoneLostAndBack()
    {
        BoxCloser closer;
        selectMode(0);
        // The system sound: a 1 kHz tone played on the output. The microphone: a 440 Hz tone on a source of its own;
        // the other input a 660 Hz sine source (which costs nothing while nobody records it).
        QString systemTone, feed, micTone, mic, other;
        QVERIFY(g_pulse->pactl({"load-module", "module-sine", QString("sink=") + samples::PulseServer::kSink,
                                "frequency=1000"},
                               &systemTone));
        QVERIFY(g_pulse->pactl({"load-module", "module-null-sink", "sink_name=mic_feed"}, &feed));
        QVERIFY(g_pulse->pactl({"set-default-sink", samples::PulseServer::kSink}));
        QVERIFY(g_pulse->pactl({"load-module", "module-sine", "sink=mic_feed", "frequency=440"}, &micTone));
        QVERIFY(g_pulse->pactl({"load-module", "module-sine-source", "source_name=ci_other", "frequency=660"}, &other));
        const QStringList plugIn{"load-module", "module-remap-source", "master=mic_feed.monitor", "source_name=ci_mic",
                                 "source_properties='device.description=\"USB Mic\"'"};
        QVERIFY(g_pulse->pactl(plugIn, &mic));
        QVERIFY(g_pulse->pactl({"set-default-source", "ci_mic"}));
        QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
        area->setAudioSourceOn(QRecordAreaInfo::SystemSound, true);
        area->setAudioSourceOn(QRecordAreaInfo::Microphone, true);
        // Tones newly played into idle null sinks are heard only after a while, on a busy machine after seconds.
        for (const QString &source : {QString("%1.monitor").arg(samples::PulseServer::kSink), QString("ci_mic")}) {
            QElapsedTimer waited;
            waited.start();
            while (g_pulse->loudestOn(source, 100) < 10000 && waited.elapsed() < 20000) {
            }
        }
        QTRY_VERIFY2_WITH_TIMEOUT(area->isAudioSourceValid(QRecordAreaInfo::Microphone)
                                      && area->microphoneName() == "ci_mic",
                                  qPrintable(QString("chosen '%1', %2 inputs listed")
                                                 .arg(QString(area->microphoneName()))
                                                 .arg(m_window->inputPanel()->device()
                                                          ? m_window->inputPanel()->device()->captureDeviceCount()
                                                          : -1)),
                                  10000);

        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        const testsupport::RunDelay serverWaits({pid_t(g_pulse->processId())});
        const testsupport::RunDelay captureWaits = testsupport::RunDelay::threadsNamed("sound capture");
        const QString path = m_window->lastOutputPath();
        QVERIFY(recordFor(4000000));
        const double lostAt = recordedTime() / 1e6;
        QVERIFY(g_pulse->pactl({"unload-module", mic}));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->lastBalloonText(),
                                  QString("The microphone 'USB Mic' was lost. The recording goes on with silence "
                                          "until it is back."),
                                  10000);
        QVERIFY(recordFor(recordedTime() + 3000000));
        QVERIFY(m_window->isRecording());
        QString newDefault;
        QVERIFY(g_pulse->pactl({"get-default-source"}, &newDefault));
        QCOMPARE(newDefault, QString("ci_other"));
        QVERIFY(g_pulse->pactl(plugIn, &mic));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->lastBalloonText(),
                                  QString("The microphone 'USB Mic' is back. The recording takes its sound again."),
                                  10000);
        const double backAt = recordedTime() / 1e6;
        QVERIFY(recordFor(recordedTime() + 3000000));
        QVERIFY(m_window->isRecording());
        m_window->StopRecord(false);
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
        for (const QString &module : {mic, micTone, feed, other, systemTone})
            g_pulse->pactl({"unload-module", module});
        area->setAudioSourceOn(QRecordAreaInfo::Microphone, false);

        const qint64 waitedUs = serverWaits.waited() + captureWaits.waited();
        const std::vector<double> sound = soundOf(plainCopy(path));
        const double lostEnd = backAt - 0.3;
        QVERIFY2(lostEnd - lostAt > 2.0, qPrintable(QString("lost from %1 s to %2 s").arg(lostAt).arg(backAt)));
        // Levels in each 100 ms: before the unplugging, while unplugged (from a second after it) and after the
        // return. The system sound stays at its level before throughout, and the microphone comes back to its own.
        // A sound server or capture kept waiting for a core past its slack loses that moment's sound (the server
        // stopped for 300 ms loses about 230 ms, then goes on with a jump): each 100 ms of their waits for a core
        // excuses two windows, the moment and the jump after it.
        const double systemBefore = median(toneLevels(sound, lostAt - 1.5, lostAt - 0.3, 1000));
        const double micBefore = median(toneLevels(sound, lostAt - 1.5, lostAt - 0.3, 440));
        std::vector<double> system = toneLevels(sound, lostAt + 1.0, lostEnd, 1000);
        const double systemLost = median(system);
        const std::vector<double> systemAfter = toneLevels(sound, backAt + 1.5, backAt + 2.8, 1000);
        system.insert(system.end(), systemAfter.begin(), systemAfter.end());
        const std::vector<double> micAfter = toneLevels(sound, backAt + 1.5, backAt + 2.8, 440);
        const double micLost = toneLevel(sound, lostAt + 1.0, lostEnd, 440);
        const double otherLevel = toneLevel(sound, 2.0, backAt + 2.8, 660);
        int off = 0;
        QStringList offLevels;
        for (double level : system)
            if (!(level > systemBefore * 0.7 && level < systemBefore * 1.4))
                ++off, offLevels << QString("system %1").arg(level);
        for (double level : micAfter)
            if (!(level > micBefore * 0.5))
                ++off, offLevels << QString("microphone %1").arg(level);
        const qint64 excused = 2 * ((waitedUs + 99999) / 100000);
        const QString levels = QString("system %1 %2 %3, microphone %4 %5 %6, other input %7; %8 of %9 windows off "
                                       "(%10), %11 excused by %12 ms waited for a core")
                                   .arg(systemBefore).arg(systemLost).arg(median(systemAfter))
                                   .arg(micBefore).arg(micLost).arg(median(micAfter)).arg(otherLevel).arg(off)
                                   .arg(system.size() + micAfter.size()).arg(offLevels.join(", ")).arg(excused)
                                   .arg(waitedUs / 1000);
        qInfo("%s", qPrintable(levels));
        QVERIFY2(system.size() >= 30 && micAfter.size() >= 12, qPrintable(levels));
        QVERIFY2(systemBefore > 0.05 && micBefore > 0.05, qPrintable(levels));
        // Most of each part as it should be, which no wait can change; and all of it but what the waits excuse.
        QVERIFY2(systemLost > systemBefore * 0.7 && systemLost < systemBefore * 1.4, qPrintable(levels));
        QVERIFY2(median(systemAfter) > systemBefore * 0.7 && median(systemAfter) < systemBefore * 1.4,
                 qPrintable(levels));
        QVERIFY2(median(micAfter) > micBefore * 0.5, qPrintable(levels));
        QVERIFY2(off <= excused, qPrintable(levels));
        QVERIFY2(micLost < micBefore * 0.1, qPrintable(levels));
        QVERIFY2(otherLevel < micBefore * 0.1, qPrintable(levels));
    }

    // The microphone box is ticked but no microphone is there: the start tells it.
    void microphoneMissingAtStart()
    {
        BoxCloser closer;
        selectMode(0);
        QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
        area->setAudioSourceOn(QRecordAreaInfo::SystemSound, true);
        area->setAudioSourceOn(QRecordAreaInfo::Microphone, true);
        QTRY_VERIFY_WITH_TIMEOUT(!area->isAudioSourceValid(QRecordAreaInfo::Microphone), 10000);
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        QTRY_COMPARE_WITH_TIMEOUT(m_window->lastBalloonText(),
                                  QString("The microphone is missing. The recording starts without its sound."), 10000);
        QVERIFY(recordFor(500000));
        m_window->StopRecord(false);
        area->setAudioSourceOn(QRecordAreaInfo::Microphone, false);
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
    }

private:
    // The amplitude of a tone (Goertzel) in the part of mono 44.1 kHz sound between two times (s); -1 when the
    // sound does not reach that far.
    static double toneLevel(const std::vector<double> &sound, double from, double to, double hz)
    {
        const size_t begin = size_t(std::max(0.0, from) * 44100);
        const size_t end = std::min(sound.size(), size_t(std::max(0.0, to) * 44100));
        if (end < begin + 4400)
            return -1;
        const double coefficient = 2 * std::cos(2 * M_PI * hz / 44100);
        double s1 = 0, s2 = 0;
        for (size_t i = begin; i < end; ++i) {
            const double s0 = sound[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / double(end - begin);
    }
    // The tone's amplitude in each 100 ms between two times.
    static std::vector<double> toneLevels(const std::vector<double> &sound, double from, double to, double hz)
    {
        std::vector<double> levels;
        for (double at = from; at + 0.1 <= to + 1e-9; at += 0.1)
            levels.push_back(toneLevel(sound, at, at + 0.1, hz));
        return levels;
    }
    static double median(std::vector<double> values)
    {
        if (values.empty())
            return -1;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }
    quint64 recordedTime() const { return vlRecorderRecordedTime(m_window->recordObject()->recorder()); }
    // Waits until the recording holds that much time (µs).
    bool recordFor(quint64 microseconds) const
    {
        QElapsedTimer waited;
        waited.start();
        while (recordedTime() < microseconds && waited.elapsed() < 30000)
            QTest::qWait(20);
        return recordedTime() >= microseconds;
    }
    // The recording without the program's packed header, as ffmpeg reads it.
    QString plainCopy(const QString &path)
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        QByteArray data = in.readAll();
        if (data.startsWith(VL_PACKED_MAGIC))
            data.remove(0, VL_PACKED_HEADER_SIZE);
        const QString plain = m_home.filePath("plain-" + QFileInfo(path).fileName());
        QFile out(plain);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            return QString();
        return plain;
    }
    // Where the last packet of the first stream of a type ("v" or "a") ends, in seconds.
    static double streamEnd(const QString &file, const QString &type)
    {
        QProcess p;
        p.start("ffprobe", {"-v", "error", "-select_streams", type + ":0", "-show_entries",
                            "packet=pts_time,duration_time", "-of", "csv=p=0", file});
        p.waitForFinished(60000);
        double end = 0;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(',');
            if (f.size() >= 2)
                end = std::max(end, f[0].toDouble() + f[1].toDouble());
        }
        return end;
    }
    // The file's sound, mono at 44.1 kHz.
    static std::vector<double> soundOf(const QString &file)
    {
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
        p.waitForFinished(60000);
        const QByteArray raw = p.readAllStandardOutput();
        std::vector<double> out(size_t(raw.size() / 2));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = qint16(quint8(raw[int(i * 2)]) | (quint8(raw[int(i * 2 + 1)]) << 8)) / 32768.0;
        return out;
    }
    void selectMode(int mode)
    {
        const int index = m_window->modeBox()->findData(mode);
        m_window->modeBox()->setCurrentIndex(index);
        QCOMPARE(m_window->recordMode(), mode);
    }
    static AutoStopSettings *setRule(int stopMode, int complete, quint64 length, bool repeat)
    {
        AutoStopSettings *rule = RecorderSettings::getInstance()->autoStop;
        rule->isAuto = true;
        rule->stopMode = stopMode;
        rule->complete = complete;
        rule->length = length;
        rule->isRepeat = repeat;
        return rule;
    }
    static void useTarget(bool game, qint64 id)
    {
        QWndInfo target;
        target.setWindowId(id);
        if (id)
            target.setWindowRect(windowRectOf(id));
        if (game)
            QRecordAreaInfo::getInstance()->setGameTarget(target);
        else
            QRecordAreaInfo::getInstance()->setWindowTarget(target);
    }

    QTemporaryDir m_home;
    MainWindow *m_window = nullptr;
};

int main(int argc, char **argv)
{
    RecorderDesktop desktop;
    if (!desktop.start(RecorderDesktop::Sound) || !desktop.soundUp())
        return 77;
    g_pulse = &desktop.pulse();
    g_displayServer = desktop.displayServerId();
    g_windowManager = desktop.windowManagerId();
    // A private bus stands in for the system bus; the fake login manager answers on it.
    QTemporaryDir busDir;
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1",
                                              "--address=unix:dir=" + busDir.path()});
    if (!bus.waitForStarted(10000))
        return 77;
    while (!bus.canReadLine() && bus.waitForReadyRead(20000)) {
    }
    const QByteArray address = bus.readLine().trimmed();
    if (address.isEmpty())
        return 77;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    int status = 0;
    {
        QApplication app(argc, argv);
        FakeLogin login;
        g_login = &login;
        QDBusConnection fake = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake-login"));
        if (!fake.registerService(QStringLiteral("org.freedesktop.login1"))
            || !fake.registerObject(QStringLiteral("/org/freedesktop/login1"), &login, QDBusConnection::ExportAllSlots))
            return 1;
        RecorderStopsTest test;
        status = QTest::qExec(&test, argc, argv);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-login"));
    }
    stopTestProcess(bus);
    return status;
}

// The X11 headers' macros would break the generated code.
#undef Bool
#include "tst_recorderstops.moc"
