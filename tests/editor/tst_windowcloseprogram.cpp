// Closing the Cutbench program's main window from outside, as a desktop does it (the README's script, Xvfb with the
// openbox window manager and a tray host, fresh XDG folders): Alt+F4 through the window manager, and the close
// request a taskbar or pager sends (_NET_CLOSE_WINDOW). A changed project asks first, as File > Exit does: Cancel
// keeps the editor, Save writes the project, Don't Save quits; a quit leaves no backup behind. The window state is
// kept for the next start.

#include "editor/common/SettingsStore.h"
#include "tests/editor/ProgramDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>

using namespace program;

namespace {

const char kBackupGroup[] = "Recent_AutoSave_File_Key";
const char kBackupValue[] = "Recent_AutoSave_File_Value";

QString rememberedBackup() { return readSetting(kBackupGroup, kBackupValue, QString()); }

// What a taskbar's close does: asks the window manager to close the window.
bool requestClose(qulonglong window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = ::Window(window);
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    // Sent by a pager or taskbar.
    event.xclient.data.l[1] = 2;
    const bool sent = XSendEvent(display, DefaultRootWindow(display), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event)
                      != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}
#undef None
#undef Bool
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef Unsorted
#undef Success

// The save question: a small box of the product's title; its buttons Don't Save, Cancel and Save from the left.
program::Window waitSaveQuestion(int timeoutMs = 20000)
{
    return waitWindow([](const program::Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; },
                      timeoutMs);
}

int answerOffset(const QString &answer)
{
    if (answer == "Don't Save")
        return 259;
    if (answer == "Cancel")
        return 164;
    return 69;
}

} // namespace

class tst_WindowCloseProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;

    // A started editor with a changed project (its frame rate) and a backup of that change.
    program::Window changedEditor()
    {
        if (m_editor.process.state() == QProcess::NotRunning)
            m_editor.start();
        const program::Window main = m_editor.mainWindow();
        if (main.isNull() || !rememberedBackup().isEmpty())
            return main;
        m_editor.nextFrameRate(main);
        if (QTest::currentTestFailed())
            return program::Window();
        if (!QTest::qWaitFor([] { return QFileInfo(rememberedBackup()).size() > 0; }, 60000)) {
            qWarning("no backup of the change");
            return program::Window();
        }
        return main;
    }

    void closeFromOutside(const program::Window &main, const QString &how)
    {
        if (how == "Alt+F4") {
            QVERIFY(activate(main));
            key("alt+F4");
        } else {
            QVERIFY(requestClose(main.id));
        }
    }

private slots:
    void initTestCase()
    {
        // The save question alone decides here: the tray-or-exit prompt after it has tests of its own.
        QVERIFY(writeSetting("REMIND_ITEM", "isShowRemind", "N"));
        QVERIFY(writeSetting("CLOSE_ITEM", "bIsCloseDlg", "Y"));
        // Starts go straight to the main window once a project was saved.
        QVERIFY(writeSetting("REMIND_ITEM", "isSowProFileDlg", "N"));
        QVERIFY(writeSetting("AutoSave_Time_Key", "AutoSave_Time_Value", "1"));
        m_editor.env.insert("CB_AUTOSAVE_SECOND_MS", "100");
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_editor.kill();
    }

    // The rows go on with the editor the row before left running.
    void closedFromOutside_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::newRow("Alt+F4, Cancel") << "Alt+F4" << "Cancel";
        QTest::newRow("close request, Save") << "close request" << "Save";
        QTest::newRow("Alt+F4, Don't Save") << "Alt+F4" << "Don't Save";
    }
    void closedFromOutside()
    {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        const program::Window main = changedEditor();
        QVERIFY2(!main.isNull(), qPrintable("no changed editor; " + m_editor.report()));
        const QString backup = rememberedBackup();
        QVERIFY(QFileInfo::exists(backup));

        closeFromOutside(main, how);
        const program::Window question = waitSaveQuestion();
        QVERIFY2(!question.isNull(), qPrintable("no save question; " + m_editor.report()));
        grab(question.rect).save(QDir::tempPath() + "/cutbench_close_question.png");
        click(question, question.rect.width() - answerOffset(answer), question.rect.height() - 34);
        QVERIFY(waitGone(question));

        if (answer == "Cancel") {
            // Still there, still changed, its backup kept for this run.
            QVERIFY(!waitForProcessEnd(m_editor.process, 1000));
            QVERIFY(!waitWindowSized(kMainSize, 5000).isNull());
            m_editor.verifyTitle(main, "Untitled Project", " - 00:00:00.000", true);
            QCOMPARE(rememberedBackup(), backup);
            QVERIFY(QFileInfo::exists(backup));
            return;
        }
        QString saved;
        if (answer == "Save") {
            saved = programHome() + "/Closing.qvproj";
            Editor::answerFileDialog("Save As", saved);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(waitForProcessEnd(m_editor.process, 30000), qPrintable(m_editor.report()));
        QCOMPARE(m_editor.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_editor.process.exitCode(), 0);
        if (!saved.isEmpty())
            QVERIFY(QFileInfo(saved).size() > 0);
        // A quit leaves nothing to be offered at the next start.
        QVERIFY(rememberedBackup().isEmpty());
        QVERIFY(!QFileInfo::exists(backup));
    }

    // Quit maximised (by a double click on the title band), the next start opens maximised.
    void reopensMaximised()
    {
        m_editor.start();
        program::Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), qPrintable(m_editor.report()));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        click(main, kTitleBand.center().x(), kTitleBand.center().y(), 1, 2);
        const program::Window maximised = waitWindow([&](const program::Window &w) {
            return w.id == main.id && w.rect.width() == screen.width();
        });
        QVERIFY2(!maximised.isNull(), qPrintable(m_editor.report()));
        m_editor.fileMenu(maximised, Exit);
        QVERIFY(waitForProcessEnd(m_editor.process, 30000));
        QCOMPARE(m_editor.process.exitCode(), 0);

        m_editor.start();
        const program::Window again = waitWindow([&](const program::Window &w) {
            return w.rect.width() == screen.width() && w.rect.height() > kMainSize.height();
        }, 60000);
        QVERIFY2(!again.isNull(), qPrintable("not maximised; " + m_editor.report()));
        // Drawn at that size: the title band carries the project's title.
        QTRY_VERIFY_WITH_TIMEOUT(inkSpan(grab(again, kTitleBand)).second >= 0, 20000);
        grab(again.rect).save(QDir::tempPath() + "/cutbench_reopened_maximised.png");
        m_editor.kill();
    }
};

PROGRAM_TEST_MAIN(tst_WindowCloseProgram)
#include "tst_windowcloseprogram.moc"
