// Media import and the frame steps of the preview in the Cutbench program itself, under Xvfb with a window manager,
// driven from outside with xdotool on its real windows: several names typed in quotes into one File ▸ Import Media
// dialog all reach the library, in a new project and in a project opened at a restart; Next Frame moves the play
// head one frame of the project's grid forward and shows that frame; Go to Project End shows the last picture.

#include "tests/editor/ProgramDriver.h"

#include <QRegularExpression>
#include <QtTest>

using namespace program;

namespace {

// Inside the main window: the library's media page items (a grid of four columns), the ruler's height, the middle
// of the preview's picture, the time box under it.
const QPoint kFirstLibraryCell(106, 150);
const QSize kLibraryCellStep(91, 81);
const QSize kLibraryCellSize(50, 36);
const int kRuler = 536;
const QRect kPreviewMiddle(560, 200, 120, 80);
const QRect kTimeBox(862, 396, 116, 22);
const QPoint kNextFrameButton(562, 449);
// File menu: New Project's row.
const int kNewProjectRow = 11;

QRect libraryCell(int index)
{
    const QPoint middle =
        kFirstLibraryCell + QPoint(kLibraryCellStep.width() * (index % 4), kLibraryCellStep.height() * (index / 4));
    return QRect(middle - QPoint(kLibraryCellSize.width() / 2, kLibraryCellSize.height() / 2), kLibraryCellSize);
}

// The media files a saved project's library holds.
QStringList libraryFiles(const QString &project)
{
    QFile file(project);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf(QLatin1String("<Library"));
    const int end = text.indexOf(QLatin1String("</Library>"));
    if (start < 0 || end < start)
        return {};
    QStringList files;
    const QRegularExpression path(QStringLiteral("\"([^\"]*/media[0-9]/[^\"/]+\\.(mp4|mp3))\""));
    auto it = path.globalMatch(text.mid(start, end - start));
    while (it.hasNext()) {
        const QString found = it.next().captured(1);
        if (!files.contains(found))
            files << found;
    }
    files.sort();
    return files;
}

} // namespace

class tst_ImportStepProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    Window m_main;
    QString m_project;

    static void keepScreen(const QString &name)
    {
        grab(QGuiApplication::primaryScreen()->geometry()).save(QStringLiteral(CB_BINARY_DIR "/importstep_%1.png").arg(name));
    }

    static QString mediaFolder(int n) { return programHome() + QStringLiteral("/media%1").arg(n); }

    // The second folder's sound has a name of 250 characters.
    static QStringList mediaFiles(int n)
    {
        const QString music = n == 1 ? QStringLiteral("music.mp3") : QStringLiteral("music%1.mp3").arg(QString(241, 'x'));
        return {mediaFolder(n) + "/clip.mp4", mediaFolder(n) + "/dark.mp4", mediaFolder(n) + "/" + music};
    }

    // File ▸ Import Media: the folder typed into the name field (the dialog goes there), then the three names in
    // quotes, as a user picks several files of one folder.
    void importThreeByQuotedNames(int folder)
    {
        m_editor.fileMenu(m_main, ImportMedia);
        if (QTest::currentTestFailed())
            return;
        const Window dialog = waitWindow([&](const Window &w) { return w.name == "Open"; }, 20000);
        QVERIFY2(!dialog.isNull(), "no Open dialog");
        QVERIFY(activate(dialog));
        key("ctrl+a");
        typeText(mediaFolder(folder) + "/");
        key("Return");
        key("ctrl+a");
        QStringList quoted;
        for (const QString &file : mediaFiles(folder))
            quoted << '"' + QFileInfo(file).fileName() + '"';
        typeText(quoted.join(' '));
        key("Return");
        QVERIFY2(waitGone(dialog, 20000), qPrintable("the Open dialog stayed; " + m_editor.report()));
    }

    // Whether the library shows an item in the cell of the last one, and none in the cell after it.
    bool libraryShows(int count, const QString &shot)
    {
        const QImage empty = grab(m_main, libraryCell(7));
        const bool shown = QTest::qWaitFor(
            [&] {
                return grab(m_main, libraryCell(count - 1)) != empty && grab(m_main, libraryCell(count)) == empty;
            },
            30000);
        keepScreen(shot);
        return shown;
    }
    QString notShown(int count) const
    {
        return QStringLiteral("the library does not show %1 items; ").arg(count) + m_editor.report();
    }

private slots:
    void initTestCase()
    {
        for (int n : {1, 2}) {
            QVERIFY(QDir().mkpath(mediaFolder(n)));
            const QStringList files = mediaFiles(n);
            // A picture of its own in each frame (the pattern moves), no sound: the clip's end is its last picture.
            QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p", files[0]}));
            QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=0x202020:s=320x240:r=25:d=3", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p", files[1]}));
            QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "libmp3lame", files[2]}));
        }
        m_project = programHome() + "/projects/three.qvproj";
        QVERIFY(QDir().mkpath(QFileInfo(m_project).path()));
    }

    // A new project, then three names in one dialog: all three in the library, and in the project saved.
    void threeQuotedNamesAfterNewProject()
    {
        m_editor.start();
        m_main = m_editor.mainWindow();
        QVERIFY2(!m_main.isNull(), "no main window");
        keepScreen("started");
        click(m_main, 116, 14);
        const Window menu = waitWindowSized(kFileMenuSize, 10000);
        QVERIFY2(!menu.isNull(), "the File menu did not open");
        click(menu, 60, kNewProjectRow);
        QVERIFY(waitGone(menu, 10000));

        importThreeByQuotedNames(1);
        if (QTest::currentTestFailed())
            return;
        const bool shown = libraryShows(3, "new_project");
        // Saved whatever arrived: the restart opens it.
        m_editor.fileMenu(m_main, SaveProjectAs);
        Editor::answerFileDialog("Save As", m_project);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_project).size() > 0, 20000);
        QVERIFY2(shown, qPrintable(notShown(3)));
        QTRY_COMPARE_WITH_TIMEOUT(libraryFiles(m_project), mediaFiles(1), 10000);
    }

    // Restarted with the project open: three names of another folder in one dialog, one of them 250 characters
    // long, all three beside what the project's library held.
    void threeQuotedNamesAfterRestartWithOpenProject()
    {
        const QStringList held = libraryFiles(m_project);
        QVERIFY(!held.isEmpty());
        m_editor.kill();
        m_editor.start({m_project});
        m_main = m_editor.mainWindow();
        QVERIFY2(!m_main.isNull(), "no main window");
        QVERIFY2(libraryShows(held.size(), "reopened"), qPrintable(notShown(held.size())));

        importThreeByQuotedNames(2);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(libraryShows(held.size() + 3, "restarted"), qPrintable(notShown(held.size() + 3)));

        const QDateTime saved = QFileInfo(m_project).lastModified();
        m_editor.fileMenu(m_main, SaveProject);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_project).lastModified() != saved, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(libraryFiles(m_project), (held + mediaFiles(2)), 10000);
    }

    // The moving clip on the timeline, the play head put on the ruler between two frames: each Next Frame moves the
    // time box and the picture on, and Previous Frame after two of them comes back to what the first one showed.
    void nextFrameFromARulerPosition()
    {
        QVERIFY(!m_main.isNull());
        QVERIFY(activate(m_main));
        const QImage emptyTracks = grabSettled(m_main, kTrackRows);
        click(m_main, libraryCell(0).center().x(), libraryCell(0).center().y(), 3);
        const Window itemMenu = waitWindowSized(kItemMenuSize, 20000);
        QVERIFY2(!itemMenu.isNull(), qPrintable("no menu on the library item; " + m_editor.report()));
        click(itemMenu, 72, 96);
        // The project may take the clip's size: a question then, kept as it is.
        const Window prompt = waitWindow(
            [](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, 5000);
        if (!prompt.isNull()) {
            click(prompt, prompt.rect.width() - 90, prompt.rect.height() - 25);
            QVERIFY(waitGone(prompt));
        }
        QTRY_VERIFY_WITH_TIMEOUT(grab(m_main, kTrackRows) != emptyTracks, 20000);

        // About 1.6 s: a pixel of the ruler is some 50 ms, which no frame boundary needs to match.
        click(m_main, 162, kRuler);
        QVERIFY(activate(m_main));
        const QImage atRuler = grabSettled(m_main, kTimeBox);
        key("Left");
        QTRY_VERIFY_WITH_TIMEOUT(grab(m_main, kTimeBox) != atRuler, 10000);
        const QImage time0 = grabSettled(m_main, kTimeBox);
        const QImage picture0 = grabSettled(m_main, kPreviewMiddle);
        keepScreen("step0");

        key("Right");
        QVERIFY2(QTest::qWaitFor([&] { return grab(m_main, kTimeBox) != time0; }, 10000),
                 "the time box stays where it was at Next Frame");
        const QImage time1 = grabSettled(m_main, kTimeBox);
        QVERIFY2(QTest::qWaitFor([&] { return grab(m_main, kPreviewMiddle) != picture0; }, 10000),
                 "the picture stays at Next Frame");
        const QImage picture1 = grabSettled(m_main, kPreviewMiddle);
        keepScreen("step1");

        key("Right");
        QVERIFY2(QTest::qWaitFor([&] { return grab(m_main, kTimeBox) != time1; }, 10000),
                 "the time box stays where it was at the second Next Frame");
        QVERIFY2(QTest::qWaitFor([&] { return grab(m_main, kPreviewMiddle) != picture1; }, 10000),
                 "the picture stays at the second Next Frame");
        const QImage time2 = grabSettled(m_main, kTimeBox);
        QVERIFY(time2 != time0);

        // One frame back: the frame of the first step, its time and its picture.
        key("Left");
        QVERIFY2(QTest::qWaitFor([&] { return grab(m_main, kTimeBox) == time1; }, 10000),
                 "Previous Frame after two Next Frames does not come back to the first one's time");
        QVERIFY2(QTest::qWaitFor([&] { return grab(m_main, kPreviewMiddle) == picture1; }, 10000),
                 "Previous Frame after two Next Frames does not show the first one's picture");

        // The preview's Next Frame button: the second step's frame again.
        click(m_main, kNextFrameButton.x(), kNextFrameButton.y());
        QVERIFY2(QTest::qWaitFor([&] { return grab(m_main, kTimeBox) == time2; }, 10000),
                 "the Next Frame button does not step to the next frame");
    }

    // Go to Project End shows the clip's last picture, not black; Next Frame there goes nowhere.
    void projectEndShowsTheLastPicture()
    {
        QVERIFY(!m_main.isNull());
        QVERIFY(activate(m_main));
        click(m_main, 140, kRuler);
        QVERIFY(activate(m_main));
        QTRY_VERIFY_WITH_TIMEOUT(colourShare(grab(m_main, kPreviewMiddle)) > 300, 10000);
        const QImage start = grabSettled(m_main, kPreviewMiddle);
        const QImage startTime = grabSettled(m_main, kTimeBox);
        key("shift+Right");
        QTRY_VERIFY_WITH_TIMEOUT(grab(m_main, kTimeBox) != startTime, 10000);
        const QImage endTime = grabSettled(m_main, kTimeBox);
        const bool pictureShown = QTest::qWaitFor(
            [&] { return grab(m_main, kPreviewMiddle) != start && colourShare(grab(m_main, kPreviewMiddle)) > 300; },
            10000);
        keepScreen("end");
        QVERIFY2(pictureShown, qPrintable(QStringLiteral("the preview at the end is not the last picture (%1 ‰ in colour)")
                                              .arg(colourShare(grab(m_main, kPreviewMiddle)))));
        const QImage last = grabSettled(m_main, kPreviewMiddle);
        key("Right");
        QTest::qWait(1000);
        QCOMPARE(grab(m_main, kTimeBox), endTime);
        QCOMPARE(grab(m_main, kPreviewMiddle), last);
    }
};

PROGRAM_TEST_MAIN(tst_ImportStepProgram)

#include "tst_importstepprogram.moc"
