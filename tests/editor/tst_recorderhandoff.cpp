// The recorder hand-off in the Cutbench program itself: the program runs from an installation folder of the test's
// own whose Recorder is a stand-in that notes how it was started (started by the README's script, Xvfb with a window
// manager and a tray host, fresh XDG folders). Record Media and the voice-over button start it with their
// arguments; it runs on after the editor quit; without it the editor says "Open error!". Then the recorder's
// messages, sent to the editor's single-instance socket as the recorder sends them: a voice-over start with the mute
// mark silences the preview without bringing the editor to the front, and the finished file comes to the play head
// where the recording began, with the volume back.

#include "editor/common/SettingsStore.h"
#include "tests/editor/ProgramDriver.h"
#include "widgets/QtLocalPeer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <csignal>

using namespace program;

namespace {

// The voice-over button of the timeline tool bar and the preview's volume button, in the main window.
const QPoint kVoiceOverButton(435, 492);
const QRect kVolumeButton(883, 437, 24, 24);

bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z";
}

bool mainWindowVisible()
{
    for (const Window &w : windows())
        if (w.rect.size() == kMainSize)
            return true;
    return false;
}

} // namespace

class tst_RecorderHandoff : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install{QStringLiteral(CB_BINARY_DIR "/tests/editor/recorder-XXXXXX")};
    Editor m_editor;
    QString m_log;
    QString m_clip;
    QString m_recording;

    QString folder() const { return m_install.path() + "/bin"; }
    QString recorder() const { return folder() + "/Recorder"; }

    // The launches the stand-in noted: pid first, then the arguments.
    QList<QStringList> launches() const
    {
        QList<QStringList> lines;
        QFile file(m_log);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    lines << QString::fromUtf8(line).split('\t');
        return lines;
    }

    bool send(const QString &message)
    {
        QtLocalPeer peer(nullptr, QStringLiteral("recorder-stand-in"));
        return peer.sendMessageToSocket(QtLocalPeer::socketNameFor(folder() + "/Cutbench", true), message, 5000);
    }

private slots:
    void initTestCase()
    {
        // The installation folder: the program itself (a link, so that it knows this folder as its own), its data
        // beside it, and the stand-in as Recorder.
        QVERIFY(m_install.isValid());
        QVERIFY(makeInstallFolder(m_install.path(), {"Recorder"}));
        QVERIFY(QFile::copy(CB_BINARY_DIR "/tests/workarea/recorder_standin", recorder()));
        m_editor.env.insert("CB_BUILD_DIR", m_install.path());
        m_log = programHome() + "/recorder.log";
        m_editor.env.insert("CB_STANDIN_LOG", m_log);

        m_clip = programHome() + "/clip.mp4";
        QVERIFY(makeClip(m_clip, 12));
        m_recording = programHome() + "/Voice.m4a";
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=660:duration=3", "-c:a", "aac", m_recording}));
        // The recorder is asked once to reset its settings; closing quits without asking.
        QVERIFY(writeSetting("REMIND_ITEM", "isRecordReset", "Y"));
        QVERIFY(writeSetting("REMIND_ITEM", "isShowRemind", "N"));
        QVERIFY(writeSetting("CLOSE_ITEM", "bIsCloseDlg", "Y"));
    }

    // Record Media minimises the editor behind the recorder; the voice-over leaves it where it is. Only the first
    // launch asks for the reset. Both recorders run on after the editor quit.
    void launchesOutliveTheEditor()
    {
        m_editor.start();
        Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), "no main window");

        m_editor.fileMenu(main, RecordMedia);
        QTRY_COMPARE_WITH_TIMEOUT(launches().size(), 1, 10000);
        QCOMPARE(launches().at(0).mid(1), QStringList({"cutbench", "[:Record_Reset]"}));
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindowVisible(), 10000);
        QCOMPARE(readSetting("REMIND_ITEM", "isRecordReset", "?"), QString("N"));

        xdotool({"windowmap", QString::number(main.id)});
        xdotool({"windowactivate", QString::number(main.id)});
        main = m_editor.mainWindow(10000);
        QVERIFY(!main.isNull());
        click(main, kVoiceOverButton.x(), kVoiceOverButton.y());
        QTRY_COMPARE_WITH_TIMEOUT(launches().size(), 2, 10000);
        QCOMPARE(launches().at(1).mid(1), QStringList({"cutbench", "[:Only_Audio_Mode]"}));
        QTest::qWait(500);
        QVERIFY(mainWindowVisible());

        m_editor.fileMenu(main, Exit);
        QVERIFY(waitForProcessEnd(m_editor.process, 30000));
        QCOMPARE(m_editor.process.exitCode(), 0);
        for (const QStringList &launch : launches())
            QVERIFY2(running(launch.at(0).toLongLong()), "a recorder ended with the editor");
        QFile quit(m_log + ".quit");
        QVERIFY(quit.open(QIODevice::WriteOnly));
    }

    void withoutTheRecorderOpenError()
    {
        QVERIFY(QFile::rename(recorder(), recorder() + ".away"));
        m_editor.start();
        const Window main = m_editor.mainWindow();
        QVERIFY(!main.isNull());
        m_editor.fileMenu(main, RecordMedia);
        const Window box =
            waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, 10000);
        QVERIFY2(!box.isNull(), "no error box");
        grab(box.rect).save(QDir::tempPath() + "/cutbench_recorder_open_error.png");
        QVERIFY(activate(box));
        key("Return");
        QVERIFY(waitGone(box));
        QVERIFY(mainWindowVisible());
        QVERIFY(QFile::rename(recorder() + ".away", recorder()));
    }

    // The recorder's reports: muted without coming to the front, then the file at the play head where the recording
    // began, the volume back.
    void voiceOverReports()
    {
        const Window main = m_editor.mainWindow(10000);
        QVERIFY(!main.isNull());
        // A clip on the timeline gives the play head room to move.
        m_editor.importToTimeline(main, m_clip);
        if (QTest::currentTestFailed())
            return;
        const QImage volume = grabSettled(main, kVolumeButton);
        const QImage emptyTracks = Editor::restingTimeline(main);
        // Play head at 2 s: the recording begins there.
        click(main, 170, 536);

        // A window of the test's own in front: the editor must not take its place.
        QWidget front;
        front.setWindowTitle("front");
        front.setGeometry(0, 0, 300, 200);
        front.show();
        QVERIFY(QTest::qWaitForWindowExposed(&front));
        xdotool({"windowactivate", "--sync", QString::number(front.winId())});
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({"getactivewindow"}).toULongLong(), qulonglong(front.winId()), 5000);

        QVERIFY(send("[Recoder Started][:Recoder Play][:Recoder Mute][:Only_Audio_Mode]"));
        QTRY_VERIFY_WITH_TIMEOUT(grab(main, kVolumeButton) != volume, 10000);
        QTest::qWait(500);
        QCOMPARE(xdotool({"getactivewindow"}).toULongLong(), qulonglong(front.winId()));

        // The play head moves on while recording; the file comes back where it began.
        click(main, 330, 536);
        QVERIFY(send("[Recoder Stopped][:Only_Audio_Mode]"));
        QVERIFY(send(m_recording + "[:Only_Audio_Mode]"));
        QTRY_VERIFY_WITH_TIMEOUT(grab(main, kVolumeButton) == volume, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"getactivewindow"}).toULongLong() == main.id, 10000);
        QImage tracks;
        QVERIFY(QTest::qWaitFor([&] { return (tracks = Editor::restingTimeline(main)) != emptyTracks; }, 20000));
        tracks.save(QDir::tempPath() + "/cutbench_voice_over.png");
        // The recording is a clip of a new track at the top, starting at 2 s (x 170 on the ruler).
        int left = tracks.width();
        for (int y = 5; y < 60; ++y)
            for (int x = 131; x < left; ++x)
                if (tracks.pixel(x, y) != tracks.pixel(1200, y))
                    left = x;
        QVERIFY2(qAbs(left - 170) <= 3, qPrintable(QString("the recording starts at x %1").arg(left)));
        m_editor.kill();
    }

    void cleanupTestCase()
    {
        m_editor.kill();
        QFile quit(m_log + ".quit");
        quit.open(QIODevice::WriteOnly);
    }
};

PROGRAM_TEST_MAIN(tst_RecorderHandoff)
#include "tst_recorderhandoff.moc"
