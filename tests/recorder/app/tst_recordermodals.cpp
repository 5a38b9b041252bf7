// The recorder's modal moments while its hot keys, tray entries and the editor's messages stay live, on a
// private display (Xvfb, openbox, a tray host, a private sound server), keys pressed through XTest by another X
// client: the tip about the hidden recording bar of a new user's first full-screen recording, the countdown, the
// "Recording failed!" box, the game tips and the tray's quit entry. Whatever comes in, the program stays alive
// and usable, and a recording either never starts or ends as a playable file with its history item.

#include "recorder/app/MainWindow.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/app/QRecordingToolbarWgt.h"
#include "recorder/app/common/KeyApplication.h"
#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/QRecorderMessage.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/panels/QGameTipsDlg.h"
#include "recorder/capture/panels/QWndSelectWgt.h"
#include "recorder/settings/SelectRecordAreaWgt.h"
#include "recorder/watermark/QRecordCropDlg.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"

#include "../settings/RecorderTestHome.h"
#include "tests/vidloom/PulseServer.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "AppTestSetup.h"
#include "tests/recorder/common/RecorderDesktop.h"

using namespace recorder;
using namespace apptest;

namespace {
OtherClient *g_other = nullptr;

template <typename T> T *shownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

QString shotsFolder() { return QStringLiteral(CB_BINARY_DIR "/recorder-shots"); }
void grab(const QString &name)
{
    QDir().mkpath(shotsFolder());
    QGuiApplication::primaryScreen()->grabWindow(0).save(shotsFolder() + "/" + name + ".png");
}
} // namespace

class RecorderModalsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        RecorderSettings *settings = RecorderSettings::getInstance();
        m_output = m_home.path() + "/out";
        settings->outputPaths->videoFolder = m_output;
        settings->outputPaths->audioFolder = m_output;
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_stopKey = QShortCutManager::getInstance()->findShortCut(2);
        QVERIFY(m_stopKey && m_stopKey->isRegistered());
        connect(m_stopKey, &QGlobalShortCut::activated, this, [this] { ++m_stopKeys; });
    }
    void cleanupTestCase() { delete m_window; }

    void init()
    {
        // A new user: the tip is still to be shown, the countdown on.
        GeneralSettings *general = RecorderSettings::getInstance()->general;
        general->toolMessage = true;
        general->showCountDown = true;
        general->hideToolbar = false;
        m_stopKeys = 0;
        m_window->showNormal();
        QTRY_VERIFY(m_window->isVisible() && !m_window->isMinimized());
    }

    // The first full-screen recording: the record button, the tip "The recording toolbar has been minimized to
    // tray." and the Start/Stop key pressed before OK. The key waits for the start; the recording then runs
    // and the same key stops it into a playable file with its history item.
    void stopKeyWhileTheTipIsUp()
    {
        BoxCloser closer;
        useFullScreenArea();
        QString tipText;
        bool startingAtKey = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QRecorderMessage *tip = shownWindow<QRecorderMessage>();
            if (!tip)
                return;
            if (m_stopKeys == 0 && tipText.isEmpty()) {
                tipText = tip->messageLabel()->text();
                grab("modal-tip");
                g_other->press(XK_F8);
                return;
            }
            if (m_stopKeys == 1) {
                startingAtKey = m_window->isStarting();
                tip->okButton()->click();
            }
        });
        driver.start(20);
        const int filesBefore = outputFiles();
        m_window->recordButton()->click();
        driver.stop();
        QCOMPARE(tipText, QString("The recording toolbar has been minimized to tray."));
        QCOMPARE(m_stopKeys, 1);
        QVERIFY(startingAtKey);
        QVERIFY(m_window->isRecording());
        QVERIFY(!m_window->isStarting());
        QVERIFY(m_window->recordingToolbar());
        // One recording: the file it writes.
        QCOMPARE(outputFiles(), filesBefore + 1);
        const QString path = m_window->lastOutputPath();

        // A second and a half of the recording's own time: a capture slowed by a busy machine records as long.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > 1500000, 30000);
        g_other->press(XK_F8);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
        QCOMPARE(m_stopKeys, 2);
        QVERIFY2(durationOf(path) > 1.0, qPrintable(path));
        QVERIFY(readAll(recorderDataDir() + "/History.xml").contains(QFileInfo(path).fileName().toUtf8()));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
        // Usable: the window comes back in its normal form.
        m_window->showNormal();
        QTRY_VERIFY(m_window->recordButton()->isVisible());
        QCOMPARE(m_window->size(), QSize(900, 251));
    }

    // The editor switches to sound only while a start waits in its tip or its countdown: the start gives up
    // before anything is recorded (no file, no history item), then the switch is made; hot keys in the same
    // moment change nothing.
    void editorSwitchWhileStarting_data()
    {
        QTest::addColumn<bool>("tip");
        QTest::newRow("tip") << true;
        QTest::newRow("countdown") << false;
    }
    void editorSwitchWhileStarting()
    {
        QFETCH(bool, tip);
        BoxCloser closer;
        RecorderSettings::getInstance()->general->toolMessage = tip;
        useFullScreenArea();
        const QByteArray historyBefore = readAll(recorderDataDir() + "/History.xml");
        const int filesBefore = outputFiles();
        bool sent = false;
        bool answered = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QRecorderMessage *shownTip = shownWindow<QRecorderMessage>();
            const bool inModal = tip ? shownTip != nullptr : m_window->inCountdown();
            if (!inModal)
                return;
            if (!sent) {
                sent = true;
                m_window->handleMessage(QStringLiteral("cutbench\n[:Only_Audio_Mode]\n"));
                g_other->press(XK_F7);
                g_other->press(XK_F8);
                return;
            }
            if (tip && m_stopKeys == 1 && !answered) {
                answered = true;
                shownTip->okButton()->click();
            }
        });
        driver.start(20);
        m_window->recordButton()->click();
        driver.stop();
        QVERIFY(sent);
        QVERIFY(!m_window->isRecording());
        QVERIFY(!m_window->isStarting());
        QVERIFY(!m_window->recordingToolbar());
        // The held switch follows from the event loop.
        QTRY_VERIFY(m_window->isAudioOnly());
        QTRY_COMPARE(m_stopKeys, 1);
        QTest::qWait(300);
        QVERIFY(!m_window->isRecording());
        QCOMPARE(m_window->recordMode(), 1);
        QCOMPARE(outputFiles(), filesBefore);
        QCOMPARE(readAll(recorderDataDir() + "/History.xml"), historyBefore);
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));

        // Back to the full program: the area mode as before.
        m_window->handleMessage(QStringLiteral("cutbench\n"));
        QVERIFY(!m_window->isAudioOnly());
        QCOMPARE(m_window->recordMode(), 0);
        QVERIFY(m_window->modeBox()->isVisible());
    }

    // A folder that cannot take the file: "Recording failed!" comes up with the reason, before anything starts; the
    // Start/Stop key pressed meanwhile starts nothing, and once the box is answered the recorder records.
    void failureBoxKeepsTheProgramUsable()
    {
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->general->showCountDown = false;
        settings->general->toolMessage = false;
        const QString blocker = m_home.path() + "/not-a-folder";
        QVERIFY(writeAll(blocker, "x"));
        settings->outputPaths->videoFolder = blocker + "/out";
        useFullScreenArea();

        BoxCloser closer;
        bool boxSeenUp = false, recordingDuringBox = true;
        closer.keep = [&](QGMMessageBox *box) {
            if (!box->wrappedText().contains("Recording failed!"))
                return false;
            if (m_stopKeys == 0) {
                if (!boxSeenUp) {
                    boxSeenUp = true;
                    grab("modal-recording-failed");
                    g_other->press(XK_F8);
                }
                return true;
            }
            recordingDuringBox = m_window->isRecording() || m_window->isStarting();
            return false;
        };
        m_window->recordButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 10000);
        QCOMPARE(closer.texts.first(), "Recording failed! The output path is invalid: a part of the path is a file, not a "
                                       "folder. " + settings->outputPaths->videoFolder);
        QCOMPARE(m_stopKeys, 1);
        QVERIFY(!recordingDuringBox);
        QVERIFY(!m_window->isRecording());

        // A folder that works: the key starts and stops a recording.
        settings->outputPaths->videoFolder = m_output;
        m_window->showNormal();
        QTRY_VERIFY(m_window->isVisible() && !m_window->isMinimized());
        g_other->press(XK_F8);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isRecording() && !m_window->isStarting(), 10000);
        const QString path = m_window->lastOutputPath();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > 1500000, 30000);
        g_other->press(XK_F8);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
        QVERIFY2(durationOf(path) > 1.0, qPrintable(path));
        QCOMPARE(closer.texts.size(), 1);
    }

    // The editor switches to sound only while the game tips are up: once they are answered the window is in
    // sound-only mode throughout, not half in game mode.
    void editorSwitchWhileTheGameTipsAreUp()
    {
        RecorderSettings::getInstance()->general->remindGameRecording = true;
        bool sent = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QGameTipsDlg *tips = shownWindow<QGameTipsDlg>();
            if (!tips)
                return;
            if (!sent) {
                sent = true;
                m_window->handleMessage(QStringLiteral("cutbench\n[:Only_Audio_Mode]\n"));
                return;
            }
            tips->okButton()->click();
        });
        driver.start(20);
        m_window->modeBox()->setCurrentIndex(m_window->modeBox()->findData(3));
        driver.stop();
        QVERIFY(sent);
        QVERIFY(m_window->isAudioOnly());
        QCOMPARE(m_window->recordMode(), 1);
        QCOMPARE(m_window->modeBox()->currentData().toInt(), 1);
        QVERIFY(!m_window->modeBox()->isVisible());
        QVERIFY(!m_window->windowButton()->isVisible());
        QVERIFY(!m_window->gameButton()->isVisible());
        QVERIFY(!m_window->areaPanel()->isVisible());
        QVERIFY(!m_window->areaFrame()->isVisible());

        m_window->handleMessage(QStringLiteral("cutbench\n"));
        QCOMPARE(m_window->recordMode(), 0);
    }

    // The tray's quit entry while the tip of a start is up: the start gives up (nothing recorded, no file) and
    // the program then quits. Last: a quit ends every later event loop of this process.
    void trayQuitWhileTheTipIsUp()
    {
        BoxCloser closer;
        useFullScreenArea();
        const int filesBefore = outputFiles();
        bool triggered = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QRecorderMessage *tip = shownWindow<QRecorderMessage>();
            if (!tip)
                return;
            if (!triggered) {
                triggered = true;
                m_window->quitAction()->trigger();
                return;
            }
            tip->okButton()->click();
        });
        driver.start(20);
        m_window->recordButton()->click();
        driver.stop();
        QVERIFY(triggered);
        QVERIFY(!m_window->isRecording());
        QVERIFY(!m_window->recordingToolbar());
        QCOMPARE(outputFiles(), filesBefore);
        // The held quit has been made: a new event loop ends at once.
        QTest::qWait(200);
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
        QCOMPARE(loop.exec(), -1);
    }

private:
    void useFullScreenArea()
    {
        const QSize screen = m_window->screenRect().size();
        QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
        area->setAreaPos(0, 0);
        area->setAreaSize(screen.width(), screen.height());
        m_window->AreaRectChange();
    }
    int outputFiles() const { return QDir(m_output).entryList(QDir::Files).size(); }

    QTemporaryDir m_home;
    QString m_output;
    MainWindow *m_window = nullptr;
    QGlobalShortCut *m_stopKey = nullptr;
    int m_stopKeys = 0;
};

int main(int argc, char **argv)
{
    RecorderDesktop desktop;
    if (!desktop.start(RecorderDesktop::Sound))
        return 77;
    QProcess tray;
    startTray(tray);
    OtherClient other;
    if (!other.isOpen())
        return 77;
    g_other = &other;
    int status = 0;
    {
        KeyApplication app(argc, argv);
        RecorderModalsTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    stopTestProcess(tray);
    return status;
}

#include "tst_recordermodals.moc"
