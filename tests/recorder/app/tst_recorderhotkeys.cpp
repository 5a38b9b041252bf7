// The recorder's global hot keys on a private display (Xvfb, openbox, a tray host, a private sound server), keys
// pressed through XTest by another X client: F8 starts after the countdown and stops, F7 pauses and resumes,
// neither acts during the countdown, the tray's pause entry follows, a key held by another client gives the tray
// balloon, and while a hot-key field of the Preferences has the focus a key only reports that it is in use.

#include "recorder/app/MainWindow.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/app/common/KeyApplication.h"
#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/QKeyListenerLineEdit.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/QHotkeySettingWgt.h"
#include "recorder/settings/QSettingsDlg.h"
#include "recorder/settings/store/RecorderSettings.h"

#include "../settings/RecorderTestHome.h"
#include "tests/vidloom/PulseServer.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include "AppTestSetup.h"
#include "tests/recorder/common/RecorderDesktop.h"

using namespace recorder;
using namespace apptest;

namespace {
bool g_trayUp = false;
OtherClient *g_other = nullptr;
} // namespace

class RecorderHotkeysTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->outputPaths->videoFolder = m_home.path() + "/out";
        settings->outputPaths->audioFolder = m_home.path() + "/out";
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase() { delete m_window; }

    // F10 is held by another client: its registration fails and the tray balloon says so, shown while its
    // icon stays up; the other keys still work (next test).
    void occupiedKeyGivesTheBalloon()
    {
        QCOMPARE(m_window->lastBalloonText(), QString("Hotkey has been occupied, please change the hotkey."));
        if (!g_trayUp)
            QSKIP("no tray host");
        QVERIFY(m_window->trayIcon()->isVisible());
        QTRY_VERIFY(balloonVisible());
        QVERIFY(!QShortCutManager::getInstance()->findShortCut(6)->isRegistered());
        QVERIFY(QShortCutManager::getInstance()->findShortCut(1)->isRegistered());
    }

    // F8 starts (through the countdown) and stops; F7 pauses and resumes; during the countdown both do nothing;
    // the tray's pause entry reads "Resume      F7" while paused.
    void keysDriveARecording()
    {
        BoxCloser closer;
        RecorderSettings::getInstance()->general->showCountDown = true;
        QVERIFY(m_window->areaFrame());
        QGlobalShortCut *stopKey = QShortCutManager::getInstance()->findShortCut(2);
        QGlobalShortCut *pauseKey = QShortCutManager::getInstance()->findShortCut(1);
        QStringList seen; // key, whether the countdown ran, state after the key
        // The recorders below write into this function's locals: their connections end with it.
        QObject recorders;
        connect(stopKey, &QGlobalShortCut::activated, &recorders, [&] {
            seen << QStringLiteral("F8 countdown=%1 paused=%2").arg(m_window->inCountdown()).arg(m_window->isPaused());
        });
        connect(pauseKey, &QGlobalShortCut::activated, &recorders, [&] {
            seen << QStringLiteral("F7 countdown=%1 paused=%2").arg(m_window->inCountdown()).arg(m_window->isPaused());
        });
        // Once the countdown is up, F7 and then F8 are pressed in it.
        bool pressedInCountdown = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            if (m_window->inCountdown() && !pressedInCountdown) {
                pressedInCountdown = true;
                g_other->press(XK_F7);
                g_other->press(XK_F8);
            }
        });
        probe.start(20);
        g_other->press(XK_F8);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isRecording() && !m_window->inCountdown() && m_window->isVisible(), 20000);
        probe.stop();
        // The first F8's own report comes last: its slot returns once the countdown is over.
        QCOMPARE(seen, (QStringList{"F7 countdown=1 paused=0", "F8 countdown=1 paused=0", "F8 countdown=0 paused=0"}));
        QVERIFY(m_window->isRecording());
        QVERIFY(!m_window->isPaused());
        const QString path = m_window->lastOutputPath();

        // 0.6 s of the recording's own time before the pause and after it: a capture slowed by a busy machine
        // records as long.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > 600000, 30000);
        g_other->press(XK_F7);
        QTRY_VERIFY(m_window->isPaused());
        QCOMPARE(m_window->recordingMenu()->actions().at(1)->text(), QString("Resume      F7"));
        QCOMPARE(m_window->recordingMenu()->actions().at(2)->text(), QString("Stop        F8"));
        g_other->press(XK_F7);
        QTRY_VERIFY(!m_window->isPaused());
        QCOMPARE(m_window->recordingMenu()->actions().at(1)->text(), QString("Pause       F7"));
        const quint64 resumedAt = m_window->recordObject()->recordedTime();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > resumedAt + 600000, 30000);
        g_other->press(XK_F8);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
        QCOMPARE(m_window->lastOutputPath(), path);
        QVERIFY2(durationOf(path) > 0.5, qPrintable(path));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
        m_window->showNormal();
        QTRY_VERIFY(m_window->isVisible() && !m_window->isMinimized());
    }

    // While a key field of the Hotkeys page has the focus, F8 starts nothing: the page hears that the key is
    // in use and says so.
    void keyFieldInPreferences()
    {
        BoxCloser closer;
        QSignalSpy used(m_window, &MainWindow::emitHotkeyHasBeenUsed);
        int step = 0;
        QSettingsDlg *dialog = nullptr;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (step == 0) {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QSettingsDlg *>(w); d && d->isVisible())
                        dialog = d;
                if (!dialog)
                    return;
                auto *page = dialog->findChild<QHotkeySettingWgt *>();
                QKeyListenerLineEdit *field = page ? page->findChild<QKeyListenerLineEdit *>() : nullptr;
                if (!field || !field->isVisible())
                    return;
                QApplication::setActiveWindow(dialog);
                field->setFocus(Qt::TabFocusReason);
                if (!field->hasFocus())
                    return;
                step = 1;
                g_other->press(XK_F8);
            } else if (step == 1 && !closer.texts.isEmpty()) {
                step = 2;
                dialog->reject();
            }
        });
        driver.start(50);
        m_window->OnBtnSetting(QStringLiteral("Hotkeys"));
        driver.stop();
        QCOMPARE(step, 2);
        QCOMPARE(used.count(), 1);
        QCOMPARE(closer.texts, QStringList{"The hotkey is already in use, please change it."});
        QVERIFY(!m_window->isRecording());
        QVERIFY(!m_window->inCountdown());
    }

private:
    static bool balloonVisible()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QBalloonTip") && w->isVisible())
                return true;
        return false;
    }

    QTemporaryDir m_home;
    MainWindow *m_window = nullptr;
};

int main(int argc, char **argv)
{
    RecorderDesktop desktop;
    if (!desktop.start(RecorderDesktop::Sound))
        return 77;
    QProcess tray;
    g_trayUp = startTray(tray);
    OtherClient other;
    if (!other.isOpen())
        return 77;
    g_other = &other;
    // Another program holds F10 (the recording bar's key) before the recorder starts.
    other.holdGrab(XK_F10);
    int status = 0;
    {
        KeyApplication app(argc, argv);
        RecorderHotkeysTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    stopTestProcess(tray);
    return status;
}

#include "tst_recorderhotkeys.moc"
