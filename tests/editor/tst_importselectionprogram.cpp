// What File ▸ Import Media takes in the Cutbench program itself, under Xvfb with a window manager, driven from
// outside with xdotool: every file selected with Ctrl+A in its dialog reaches the library, however long the list
// of their names (more than the dialog's name field holds) and whatever the names hold (quotes, blanks at either
// end, a new line, a name that reads as a list); and media imported into a saved project are a change that New
// Project asks to save, after which the project holds them.

#include "tests/editor/ProgramDriver.h"

#include <QDomDocument>
#include <QtTest>

#include <unistd.h>

using namespace program;

namespace {

// File menu: New Project's row.
const int kNewProjectRow = 11;
// An import of thousands of small files on a busy machine; only a hang takes longer.
constexpr int kImportLimitMs = 900000;

// The media files a saved project's library holds, by name, sorted.
QStringList libraryNames(const QString &project)
{
    QFile file(project);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {};
    QStringList names;
    const QDomElement list = document.elementsByTagName("Library").at(0).firstChildElement("MediaInfos");
    for (QDomElement item = list.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        names << QFileInfo(item.attribute("resourcesPath")).fileName();
    names.sort();
    return names;
}

// The File menu's item once the main window takes clicks again (a modal import progress box takes them while
// it stands); false when the menu never opened.
bool fileMenuWhenFree(const Window &main, int row, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    do {
        click(main, 116, 14);
        const Window menu = waitWindowSized(kFileMenuSize, 3000);
        if (!menu.isNull()) {
            click(menu, 60, row);
            return waitGone(menu, 10000);
        }
    } while (waited.elapsed() < timeoutMs);
    return false;
}

// Whether the region shows one picture over several looks in a row, a second apart: the dialog lists a large
// folder in batches, and the last one has come once nothing changes any more.
bool settled(const Window &w, const QRect &inside, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    QImage last = grab(w, inside);
    int same = 0;
    while (timer.elapsed() < timeoutMs) {
        QTest::qWait(500);
        const QImage next = grab(w, inside);
        same = next == last ? same + 1 : 0;
        last = next;
        if (same == 4)
            return true;
    }
    return false;
}

// The dialog without its name field and buttons at the bottom, where the cursor blinks.
QRect listArea(const Window &dialog) { return QRect(0, 0, dialog.rect.width(), dialog.rect.height() - 100); }

} // namespace

class tst_ImportSelectionProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    Window m_main;

    static QString folder(const QString &name) { return programHome() + "/media/" + name; }

    static void keepScreen(const QString &name)
    {
        grab(QGuiApplication::primaryScreen()->geometry())
            .save(QStringLiteral(CB_BINARY_DIR "/importselection_%1.png").arg(name));
    }

    // The folder's files under these names: links to one small clip; a name ending in "/" is a folder.
    static bool fill(const QString &name, const QStringList &files)
    {
        const QString clip = programHome() + "/media/clip.mp4";
        if (!QDir().mkpath(folder(name)))
            return false;
        for (const QString &file : files) {
            if (file.endsWith('/')) {
                if (!QDir().mkpath(folder(name) + "/" + file))
                    return false;
                continue;
            }
            const QByteArray target = QFile::encodeName(folder(name) + "/" + file);
            if (::link(QFile::encodeName(clip).constData(), target.constData()) != 0
                && !QFile::copy(clip, folder(name) + "/" + file))
                return false;
        }
        return true;
    }

    // File ▸ Import Media: the folder typed into the name field (the dialog goes there), then, once its list is
    // whole, the list view, Ctrl+A and Return.
    void importAllOf(const QString &name)
    {
        // A New Project after thousands of items may keep the window busy a while.
        QVERIFY2(fileMenuWhenFree(m_main, ImportMedia, 300000), qPrintable(m_editor.report()));
        // The dialog opens in the folder last used, which may hold thousands of names: on a slow machine it comes
        // only once they are listed.
        const Window dialog = waitWindow([&](const Window &w) { return w.name == "Open"; }, kImportLimitMs);
        if (dialog.isNull())
            keepScreen(name + "_no_dialog");
        QVERIFY2(!dialog.isNull(), qPrintable("no Open dialog; " + m_editor.report()));
        QVERIFY(activate(dialog));
        QVERIFY(settled(dialog, listArea(dialog)));
        // The folder it starts in goes when the typed one comes: typed again when it stays (a dialog active on a
        // busy machine may take keys only a moment later).
        const QImage start = grab(dialog, listArea(dialog));
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            QVERIFY(activate(dialog));
            key("ctrl+a");
            typeText(folder(name) + "/");
            key("Return");
            moved = QTest::qWaitFor([&] { return grab(dialog, listArea(dialog)) != start; }, 15000);
        }
        QVERIFY2(moved, "the dialog did not go to the folder");
        const bool listed = settled(dialog, listArea(dialog));
        keepScreen(name + "_listed");
        QVERIFY2(listed, "the dialog's list never settled");
        // The view's first row clicked gives the view the focus and a current row, which Return opens (with no
        // current row the view passes Return on and nothing opens); the name field's completion list, shown for a
        // folder of few files, takes a first click to close. Ctrl+click leaves the row current but unselected.
        // Ctrl+A then selects every file, given again while the view shows no selection (a busy machine may pass
        // the keys on a moment later).
        const QPoint firstRow(dialog.rect.width() / 3, 50);
        for (const char *modifier : {"", "", "ctrl"}) {
            if (*modifier)
                xdotool({"keydown", modifier});
            click(dialog, firstRow.x(), firstRow.y());
            if (*modifier)
                xdotool({"keyup", modifier});
            QVERIFY(settled(dialog, listArea(dialog)));
        }
        const QImage focused = grab(dialog, listArea(dialog));
        bool selected = false;
        for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
            key("ctrl+a");
            selected = QTest::qWaitFor([&] { return grab(dialog, listArea(dialog)) != focused; }, 10000);
        }
        QVERIFY2(selected, "Ctrl+A selected nothing");
        QVERIFY(settled(dialog, listArea(dialog)));
        keepScreen(name + "_selected");
        key("Return");
        const bool gone = waitGone(dialog, 30000);
        keepScreen(name + "_chosen");
        QVERIFY2(gone, qPrintable("the Open dialog stayed; " + m_editor.report()));
    }

    // Saved as the project, then again while the import goes on, until it holds what is expected or the import
    // has long ended; what it held last.
    QStringList saveUntilItHolds(const QString &project, const QStringList &expected)
    {
        QElapsedTimer waited;
        waited.start();
        if (!fileMenuWhenFree(m_main, SaveProjectAs, kImportLimitMs))
            return {QStringLiteral("the File menu did not open; ") + m_editor.report()};
        Editor::answerFileDialog("Save As", project);
        QStringList held;
        while (waited.elapsed() < kImportLimitMs) {
            const QDateTime written = QFileInfo(project).lastModified();
            if (QFileInfo(project).size() > 0) {
                held = libraryNames(project);
                if (held == expected)
                    return held;
            }
            keepScreen("saving");
            if (!fileMenuWhenFree(m_main, SaveProject, kImportLimitMs - int(waited.elapsed())))
                break;
            QTest::qWaitFor([&] { return QFileInfo(project).lastModified() != written; }, 30000);
        }
        return held;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(programHome() + "/media"));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=0.5", "-c:v", "libx264",
                           "-pix_fmt", "yuv420p", programHome() + "/media/clip.mp4"}));
        QVERIFY(QDir().mkpath(programHome() + "/projects"));
        m_editor.start();
        m_main = m_editor.mainWindow();
        QVERIFY2(!m_main.isNull(), "no main window");
    }

    // A failed row leaves the dialog or a box up: closed, so that the next row starts at the main window.
    void cleanup()
    {
        if (!QTest::currentTestFailed() || m_main.isNull())
            return;
        for (int round = 0; round < 5; ++round) {
            const QList<Window> open = windows();
            const auto left = std::find_if(open.begin(), open.end(), [](const Window &w) {
                return w.name == "Open" || w.name == "Save As"
                       || (w.name == "Quorvel Cutbench" && w.rect.height() < 300);
            });
            if (left == open.end())
                return;
            if (activate(*left))
                key("Escape");
            waitGone(*left, 5000);
        }
    }

    // A new project each time, the folder's files all selected: every one is in the library the project saves.
    void ctrlAImportsEveryFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");
        QStringList longNames, shortNames;
        for (int i = 0; i < 200; ++i)
            longNames << QStringLiteral("take_%1_").arg(i, 3, 10, QLatin1Char('0')) + QString(182, 'x') + ".mp4";
        for (int i = 0; i < 2500; ++i)
            shortNames << QStringLiteral("clip%1.mp4").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(longNames.first().size(), 195);
        QCOMPARE(shortNames.first().size(), 12);
        // Their lists in quotes are longer than the 32,767 characters of the dialog's name field.
        QTest::newRow("200 names of 195 characters") << "long" << longNames;
        QTest::newRow("2,500 names of 12 characters") << "short" << shortNames;
        QTest::newRow("a name with quotes alone") << "alone" << QStringList{"it's \"quoted\".mp4"};
        QTest::newRow("a name with quotes among others")
            << "odd"
            << QStringList{"it's \"quoted\".mp4", " lead and trail .mp4 ", "a\nnew line.mp4", "\"x.mp4\" \"y.mp4\"",
                           "plain.mp4", "a folder/"};
    }
    void ctrlAImportsEveryFile()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, files);
        QVERIFY(!m_main.isNull());
        QVERIFY(fill(name, files));
        // A project of its own: the last one was saved, so New Project asks nothing.
        QVERIFY(activate(m_main));
        QVERIFY2(fileMenuWhenFree(m_main, kNewProjectRow, 30000), qPrintable(m_editor.report()));
        importAllOf(name);
        if (QTest::currentTestFailed())
            return;
        // Folders are listed first, so the row clicked is one; they are not imported.
        files = files.filter(QRegularExpression("[^/]$"));
        files.sort();
        const QString project = programHome() + "/projects/" + name + ".qvproj";
        const QStringList held = saveUntilItHolds(project, files);
        keepScreen(name + "_saved");
        QCOMPARE(held.size(), files.size());
        QCOMPARE(held, files);
    }

    // A saved project, two files imported into it: the title marks it changed, New Project asks to save it, Save
    // writes them into the project, and the project opened again holds all three.
    void importIntoSavedProjectIsAChangeToSave()
    {
        QVERIFY(!m_main.isNull());
        QVERIFY(fill("saved", {"first.mp4", "second.mp4", "third.mp4"}));
        QVERIFY(activate(m_main));
        QVERIFY(fileMenuWhenFree(m_main, kNewProjectRow, 30000));
        const QString project = programHome() + "/projects/Saved.qvproj";
        QVERIFY(fileMenuWhenFree(m_main, ImportMedia, 300000));
        Editor::answerFileDialog("Open", folder("saved") + "/first.mp4");
        QCOMPARE(saveUntilItHolds(project, {"first.mp4"}), QStringList{"first.mp4"});
        m_editor.verifyTitle(m_main, "Saved", " - 00:00:00.000", false);
        if (QTest::currentTestFailed())
            return;
        const QDateTime saved = QFileInfo(project).lastModified();

        // The dialog opens in the folder of the project saved last: the names with their folder.
        m_editor.fileMenu(m_main, ImportMedia);
        Editor::answerFileDialog("Open", QStringLiteral("\"%1/second.mp4\" \"%1/third.mp4\"").arg(folder("saved")));
        m_editor.verifyTitle(m_main, "Saved", " - 00:00:00.000", true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(fileMenuWhenFree(m_main, kNewProjectRow, 30000));
        const Window question =
            waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, 20000);
        keepScreen("save_question");
        QVERIFY2(!question.isNull(), qPrintable("New Project asked nothing; " + m_editor.report()));
        // Save: the last of Don't Save, Cancel and Save.
        click(question, question.rect.width() - 69, question.rect.height() - 34);
        QVERIFY(waitGone(question));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(project).lastModified() != saved, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(libraryNames(project), (QStringList{"first.mp4", "second.mp4", "third.mp4"}), 10000);

        // Opened again in a program started anew: the library shows three items, the title no change.
        m_editor.kill();
        m_editor.start({project});
        m_main = m_editor.mainWindow();
        QVERIFY2(!m_main.isNull(), "no main window");
        m_editor.verifyTitle(m_main, "Saved", " - 00:00:00.000", false);
        const auto cell = [&](int index) {
            return grab(m_main, QRect(QPoint(106 + index * 91, 150) - QPoint(25, 18), QSize(50, 36)));
        };
        // The library's grid: an item in the third cell, none in the fourth.
        const QImage empty = cell(3);
        const bool shown = QTest::qWaitFor([&] { return cell(2) != empty && cell(3) == empty; }, 30000);
        keepScreen("reopened");
        QVERIFY2(shown, qPrintable("the reopened library does not show three items; " + m_editor.report()));
    }
};

PROGRAM_TEST_MAIN(tst_ImportSelectionProgram)

#include "tst_importselectionprogram.moc"
