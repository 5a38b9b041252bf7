// A project from start to quit in the Cutbench program itself: started by the README's script under Xvfb with a
// window manager and a tray host, fresh XDG folders, media made with ffmpeg, driven from outside with xdotool on its
// real windows. Import, a clip to the timeline from the library, a split and a marker from the tool bar, project
// settings, Save Project As, Exit through the close prompt; restarted, the chooser opens the project again and a
// second Save As writes the same bytes. Then second starts: one naming a project while the first runs, and one while
// the first still loads.

#include "editor/common/SettingsStore.h"
#include "tests/editor/ProgramDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace program;

class tst_ProjectProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    QString m_media;
    QString m_projects;
    QString m_first;
    QString m_second;

    static QString readRecentList()
    {
        QFile list(programHome() + "/data/Quorvel Cutbench/Recent.xml");
        return list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
    }
    // The path of the list's newest entry: the program files a project there once it has opened it.
    static QString newestRecentProject()
    {
        QXmlStreamReader xml(readRecentList());
        QString newest;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Path_item"))
                newest = xml.attributes().value(QLatin1String("Converted_path_")).toString();
        }
        return newest;
    }
    static bool mainWindowShown()
    {
        for (const Window &w : windows())
            if (w.rect.size() == kMainSize)
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        m_projects = programHome() + "/projects";
        QVERIFY(QDir().mkpath(m_projects));
        QVERIFY(QDir().mkpath(programHome() + "/media"));
        m_media = programHome() + "/media/clip.mp4";
        QVERIFY(makeClip(m_media));
    }

    void projectFromStartToQuit()
    {
        m_editor.start();
        Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), "no main window");

        m_editor.importToTimeline(main, m_media);
        if (QTest::currentTestFailed())
            return;

        // Play head to 2 s on the ruler, then Split and a marker from the tool bar.
        click(main, 170, 536);
        const QImage oneClip = grabSettled(main, kTracks);
        click(main, 173, 492);
        QTRY_VERIFY_WITH_TIMEOUT(grab(main, kTracks) != oneClip, 10000);
        const QImage splitClips = grabSettled(main, kTracks);
        click(main, 477, 492);
        QTRY_VERIFY_WITH_TIMEOUT(grab(main, kTracks) != splitClips, 10000);

        // Project Settings: the next frame rate, OK.
        m_editor.nextFrameRate(main);
        if (QTest::currentTestFailed())
            return;

        // Save Project As: the file is written and the title loses its change mark.
        const QString first = m_projects + "/Trip.qvproj";
        m_editor.verifyTitle(main, "Untitled Project", " - 00:00:04.000", true);
        m_editor.fileMenu(main, SaveProjectAs);
        Editor::answerFileDialog("Save As", first);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(first).size() > 0, 20000);
        m_editor.verifyTitle(main, "Trip", " - 00:00:04.000", false);
        {
            QFile saved(first);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            const QByteArray text = saved.readAll();
            QVERIFY2(text.contains("VFrameRateFps=\"30000\""), "the frame rate chosen is not in the project");
            QCOMPARE(text.count("<Media "), 2);
            QVERIFY(text.contains("<MarkerItem "));
        }
        const QImage before = Editor::restingTimeline(main);
        before.save(QDir::tempPath() + "/cutbench_timeline_before.png");

        // File ▸ Exit through the close prompt: Exit (preselected), not to be asked again.
        m_editor.fileMenu(main, Exit);
        const Window closePrompt = waitWindowSized(kClosePromptSize, 10000);
        QVERIFY2(!closePrompt.isNull(), "no close prompt");
        click(closePrompt, 45, 127);
        click(closePrompt, 245, 127);
        QVERIFY(waitForProcessEnd(m_editor.process, 30000));
        QCOMPARE(m_editor.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_editor.process.exitCode(), 0);

        // Restarted: the chooser lists the project; a double click on it opens it as it was saved.
        m_editor.start();
        const Window chooser = waitWindowSized(kChooserSize, 60000);
        QVERIFY2(!chooser.isNull(), "no project chooser");
        click(chooser, 500, 144, 1, 2);
        main = m_editor.mainWindow();
        QVERIFY(!main.isNull());
        QImage after;
        QTest::qWaitFor([&] { return (after = Editor::restingTimeline(main)) == before; }, 20000);
        after.save(QDir::tempPath() + "/cutbench_timeline_after.png");
        QVERIFY2(after == before, "the reopened timeline differs from the saved one");
        m_editor.verifyTitle(main, "Trip", " - 00:00:04.000", false);

        // Save Project As to a second name writes the same bytes.
        const QString second = m_projects + "/Trip copy.qvproj";
        m_editor.fileMenu(main, SaveProjectAs);
        Editor::answerFileDialog("Save As", second);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(second).size() > 0, 20000);
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        m_first = first;
        m_second = second;
    }

    // A second start naming a project ends with 0 and hands it to the running editor, which asks about its own
    // changes first. Just opened, the project is unchanged: Exit then quits without a question.
    void secondStartOpensTheProject()
    {
        QVERIFY(!m_first.isEmpty());
        const Window main = m_editor.mainWindow(10000);
        QVERIFY(!main.isNull());
        // A change: the project's frame rate.
        m_editor.nextFrameRate(main);
        if (QTest::currentTestFailed())
            return;
        m_editor.verifyTitle(main, "Trip copy", " - 00:00:04.000", true);

        QProcess second;
        second.setProcessEnvironment(m_editor.env);
        second.start(m_editor.script, {m_first});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The save question for the changes: Don't Save (the first of Don't Save, Cancel, Save).
        const Window question =
            waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, 20000);
        QVERIFY2(!question.isNull(), "no question about the changes");
        grab(question.rect).save(QDir::tempPath() + "/cutbench_save_question.png");
        click(question, question.rect.width() - 259, question.rect.height() - 34);
        QVERIFY(waitGone(question));
        // The project loads behind a modal progress box, which takes every click meant for the main window: the
        // load has ended once the program files the project as the newest in its recent list.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(newestRecentProject()).fileName(), QFileInfo(m_first).fileName(), 60000);
        m_editor.verifyTitle(main, "Trip", " - 00:00:04.000", false);
        // The changes were not saved.
        QFile copy(m_second), original(m_first);
        QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), original.readAll());

        m_editor.fileMenu(main, Exit);
        QVERIFY(waitForProcessEnd(m_editor.process, 20000));
        QCOMPARE(m_editor.process.exitCode(), 0);
    }

    // A second start while the first still loads (a large export catalogue keeps it loading) is answered and
    // dropped: the first comes up with the start-up chooser as if nothing had been sent.
    void secondStartWhileLoadingIsDropped()
    {
        m_editor.kill();
        QTemporaryDir root(QStringLiteral(CB_BINARY_DIR "/tests/editor/loading-XXXXXX"));
        QVERIFY(makeInstallFolder(root.path(), {"profile"}));
        QVERIFY(QDir().mkpath(root.path() + "/bin/profile"));
        QProcessEnvironment env = m_editor.env;
        env.insert("CB_BUILD_DIR", root.path());
        const QString recentBefore = readRecentList();
        bool dropped = false;
        for (int formats = 150000; formats <= 1200000 && !dropped; formats *= 2) {
            QFile catalogue(root.path() + "/bin/profile/profiles_win.plist");
            QVERIFY(catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate));
            catalogue.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Video</key><array>");
            const QByteArray format = "<dict><key>Name</key><string>format</string><key>Width</key><integer>1920</integer>"
                                      "<key>Height</key><integer>1080</integer></dict>";
            for (int i = 0; i < formats; ++i)
                catalogue.write(format);
            catalogue.write("</array></dict></plist>");
            catalogue.close();

            QProcess first;
            first.setProcessEnvironment(env);
            first.setProcessChannelMode(QProcess::ForwardedChannels);
            first.start(m_editor.script, QStringList());
            QVERIFY(first.waitForStarted(10000));
            const Window splash = waitWindowSized(QSize(600, 380), 60000);
            QVERIFY2(!splash.isNull(), "no splash");
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(m_editor.script, {m_first});
            QVERIFY(second.waitForFinished(30000));
            QCOMPARE(second.exitCode(), 0);
            const bool stillLoading = waitWindowSized(QSize(600, 380), 100).id == splash.id;
            // Loaded: the chooser, not the project; Escape in it ends the program with 0.
            const Window chooser = waitWindowSized(kChooserSize, 120000);
            QVERIFY2(!chooser.isNull(), "the project of the second start was taken: no chooser");
            QVERIFY(!mainWindowShown());
            QVERIFY(activate(chooser));
            key("Escape");
            QVERIFY(waitForProcessEnd(first, 30000));
            QCOMPARE(first.exitCode(), 0);
            QCOMPARE(readRecentList(), recentBefore);
            qInfo("catalogue of %d formats: %s", formats, stillLoading ? "sent while loading" : "loading was over");
            dropped = stillLoading;
        }
        QVERIFY(dropped);
    }
};

PROGRAM_TEST_MAIN(tst_ProjectProgram)
#include "tst_projectprogram.moc"
