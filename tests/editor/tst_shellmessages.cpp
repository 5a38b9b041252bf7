// The editor's main window receiving the lines of later starts and of the recorder, running the start-up project
// chooser once, and deciding through the close prompt what closing means; on a real desktop (Xvfb, openbox, trayer)
// with the real work area, in a home of the run's own.

#include "editor/common/EditorSettings.h"
#include "editor/QProjectSelectDlg.h"
#include "editor/QProFileParserWgt.h"
#include "editor/QShowCloseDlg.h"
#include "editor/common/SettingsStore.h"
#include "editor/app/MainWindow.h"
#include "player/preview/QTLPlayWidget.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/RecentProjectList.h"
#include "tests/editor/PrivateInstallFolder.h"
#include "tests/editor/WidgetHand.h"
#include "tests/editor/XSession.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMTableView.h"
#include "widgets/QtSingleApplication.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/common/QManagerMode.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Null when the application object is of another type; initTestCase checks that once for all
// tests.
QtSingleApplication *singleApp() { return qobject_cast<QtSingleApplication *>(QCoreApplication::instance()); }

// Runs `action` on the first visible dialog of type T once it shows (inside its modal loop); the watch ends with
// the returned timer.
template <class T>
std::unique_ptr<QTimer> whenShown(const std::function<void(T *)> &action)
{
    // The callers' actions capture local variables by reference, so the returned timer has to be
    // destroyed before them: declare it after everything its action uses.
    auto poll = std::make_unique<QTimer>();
    QTimer *timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        T *dialog = visibleTopLevel<T>();
        // A dialog that is visible but not yet exposed is left for a later tick, since clicks sent
        // to it could be lost.
        if (!dialog || !QTest::qWaitForWindowExposed(dialog))
            return;
        // Stopped before the action, because the action may run an event loop of its own, where
        // another tick would start it a second time.
        timer->stop();
        action(dialog);
    });
    // The test's own code stands still inside a modal dialog, but timers go on firing in the
    // dialog's event loop, so the action can run there.
    timer->start(20);
    return poll;
}

// Presses OK on every message box while alive, keeping their texts (the manager-mode switch reports itself in
// one, opening a missing project in another).
struct MessageBoxCloser
{
    QTimer timer;
    int closed = 0;
    QStringList texts;
    // Polling starts at once, so the object has to exist before the call that opens a box;
    // otherwise that call waits for an answer that does not come.
    MessageBoxCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QGMMessageBox *box = visibleTopLevel<QGMMessageBox>()) {
                // The text is taken before done() ends the box. simplified() turns the line breaks
                // of the wrapping into single blanks, so it can be compared with a one-line
                // string.
                texts << box->wrappedText().simplified();
                box->done(QGMMessageBox::OkResult);
                ++closed;
            }
        });
        timer.start(20);
    }
};

// The error box of opening a project file that does not exist.
QString cannotOpen(const QString &path) { return QStringLiteral("Cannot open project.%1").arg(path); }

// Tells quitting from hiding: both leave the window invisible, but only quitting sends it a close
// event.
struct CloseCounter : QObject
{
    int closes = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        // False lets the event go on to the window, so that counting does not change what closing
        // does.
        return false;
    }
};

} // namespace

// Each test builds its own window, but the settings file, the recent list, the last backup and the
// application object are shared by the process. init() resets the first two; a test that sets one
// of the others clears it itself where later tests would meet it.
class tst_ShellMessages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

    // Returns the path and creates a small file there if none exists, with the same content
    // whatever the suffix. The default folder lasts for all tests, so a file removed in one row,
    // such as Two.qvproj, is made again by the next row that asks for it.
    QString file(const QString &name, const QString &folder = QString())
    {
        const QString path = folder.isEmpty() ? m_files.filePath(name) : QDir(folder).filePath(name);
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("<Project/>");
        return path;
    }

    void setRecent(const QStringList &paths)
    {
        // The file goes first, then the list in memory, so that the next instance() finds nothing
        // to load. Paths are added in order, which leaves the last one on top in the chooser.
        QFile::remove(RecentProjectList::instance()->filePath());
        RecentProjectList::release();
        for (const QString &path : paths)
            RecentProjectList::instance()->add(path);
    }

    // A window past its load tasks, as main leaves it before handing over its own command line.
    std::unique_ptr<MainWindow> readyWindow()
    {
        auto window = std::make_unique<MainWindow>();
        window->setStartState(MainWindow::Ready);
        window->setTrayHidden(false);
        return window;
    }

    // The work area's preview, so that muting has a volume to remember.
    static void buildPreview(MainWindow &window, uint volume)
    {
        QMainWorkWgt *work = window.workArea();
        work->buildTimeline();
        work->buildPlayArea();
        work->buildPlayManager();
        QVERIFY(work->playWidget());
        // The start volume is the number the tests look for again, as the saved volume while muted
        // and as the volume once it is restored.
        work->playWidget()->volumeValueChange(volume);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(singleApp());
        // The tray is a separate program that may still be starting, and closing to the tray needs
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
    }

    void init()
    {
        // Without the file the close prompt and the start-up chooser are due again, whatever the
        // test before has switched off.
        QFile::remove(settingsFilePath());
        setRecent({});
    }

    void projectEntries_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("chooserConsidered");
        const QString run = "[CutbenchRUN]";
        // The program's own path comes first and is passed over, as it has no project suffix. Of
        // the two projects the later line wins, so b.qvpkg stays and a.qvproj is dropped.
        QTest::newRow("two projects: the last") << run + "/p/Cutbench\n" + run + "/x/a.qvproj\n" + run + "/x/b.qvpkg\n"
                                                << int(MainWindow::Ready) << "/x/b.qvpkg" << false;
        // With the mark still on it the line would end in a bracket and not in .qvproj, so it
        // would not be taken for a project.
        QTest::newRow("audio mark cut first") << run + "/x/a.qvproj[:Only_Audio_Mode]" << int(MainWindow::Ready)
                                              << "/x/a.qvproj" << false;
        // The URI becomes a local path, with %20 decoded to a blank.
        QTest::newRow("file URI") << run + "file:///x/My%20Edit.qvproj" << int(MainWindow::Ready) << "/x/My Edit.qvproj"
                                  << false;
        // The suffix is compared with its case, so this line counts as naming no project and the
        // chooser's turn comes.
        QTest::newRow("suffix in capitals") << run + "/x/A.QVPROJ" << int(MainWindow::Ready) << "" << true;
        // Only the end of the path counts; .qvproj in the name of a folder does not make a
        // project.
        QTest::newRow("suffix only in the folder") << run + "/x.qvproj/a" << int(MainWindow::Ready) << "" << true;
        QTest::newRow("program path only") << run + "/p/Cutbench\n" << int(MainWindow::Ready) << "" << true;
        // Empty lines are skipped, which leaves a message without a project, treated like one with
        // the program path only.
        QTest::newRow("no lines") << "\n\n" << int(MainWindow::Ready) << "" << true;
        // Before the window is ready a message is dropped whole: the project is not remembered and
        // the chooser is not considered.
        QTest::newRow("while loading") << run + "/x/a.qvproj" << int(MainWindow::Loading) << "" << false;
        QTest::newRow("while choosing") << run + "/x/a.qvproj" << int(MainWindow::ChoosingProject) << "" << false;
        QTest::newRow("no lines while loading") << "" << int(MainWindow::Loading) << "" << false;
    }

    void projectEntries()
    {
        QFETCH(QString, message);
        QFETCH(int, state);
        QFETCH(QString, pending);
        QFETCH(bool, chooserConsidered);
        auto window = readyWindow();
        window->setStartState(state);
        // Opening a missing project shows a modal box, so the closer has to be at work before the
        // first message.
        MessageBoxCloser closer;
        window->handleMessage(message);
        QCOMPARE(window->pendingProject(), pending);
        QCOMPARE(window->isChooserShown(), chooserConsidered);
        // With no recent project the chooser is not run: the start goes on as if a choice was made.
        QCOMPARE(window->startState(), chooserConsidered ? int(MainWindow::ProjectChosen) : state);
        QVERIFY(closer.texts.isEmpty());
        // Shown: the remembered project is opened (these files do not exist: opening says so).
        window->openPendingProject();
        // Opening takes the path out of the window, so a second call would not open the same
        // project again.
        QVERIFY(window->pendingProject().isEmpty());
        QCOMPARE(closer.texts, pending.isEmpty() ? QStringList() : QStringList{cannotOpen(pending)});
        closer.texts.clear();
        // Once shown, a project is opened at once and never kept.
        window->setStartState(MainWindow::Ready);
        // The state had to be Ready again for this message, because the loading and choosing rows
        // would drop it.
        window->handleMessage("[CutbenchRUN]/x/c.qvproj");
        QVERIFY(window->pendingProject().isEmpty());
        QCOMPARE(closer.texts, QStringList{cannotOpen("/x/c.qvproj")});
    }

    void managerMode_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("-d Y") << "-d Y" << false << true;
        QTest::newRow("-d y") << "-d y" << false << true;
        QTest::newRow("-d n") << "-d n" << true << false;
        // Any number of blanks may stand between the option and its letter.
        QTest::newRow("-d N, blanks") << "-d   N" << true << false;
        // The value must be the single letter, in either case; a longer word leaves the mode as it
        // was.
        QTest::newRow("-d yes") << "-d yes" << false << false;
        // Starts from true to show that an option without a value does not switch the mode off.
        QTest::newRow("-d alone") << "-d" << true << true;
        // Without a blank behind -d the line is not read as this option.
        QTest::newRow("-dy") << "-dy" << false << false;
        QTest::newRow("other option") << "-x y" << false << false;
    }

    void managerMode()
    {
        QFETCH(QString, option);
        QFETCH(bool, before);
        QFETCH(bool, after);
        auto window = readyWindow();
        // The mode belongs to the process and not to the window, so it is set before each row and
        // put back to off at the end.
        setWorkAreaManagerMode(before);
        MessageBoxCloser closer;
        window->handleMessage("[CutbenchRUN]/p/Cutbench\n[CutbenchRUN]" + option + "\n");
        QCOMPARE(workAreaManagerMode(), after);
        // The box appears only on a real change: one for "-d Y" from off, none for "-d yes" or
        // "-d" alone.
        QCOMPARE(closer.closed, before != after ? 1 : 0);
        setWorkAreaManagerMode(false);
    }

    void recorderLines_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("muted");
        // Whether the next activation by the application may raise the window; false means that
        // the message has asked for it to be skipped.
        QTest::addColumn<bool>("activated");
        QTest::newRow("started, play, mute, audio")
            << "[Recoder Started][:Recoder Play][:Recoder Mute][:Only_Audio_Mode]" << true << true << true << false;
        QTest::newRow("started") << "[Recoder Started]" << true << false << false << false;
        // The audio mark counts only at the end of the line, while the mute mark is found anywhere
        // in it: here the volume is muted but audio only stays off.
        QTest::newRow("audio mark not at the end") << "[Recoder Started][:Only_Audio_Mode][:Recoder Mute]" << true
                                                   << false << true << false;
        QTest::newRow("stopped") << "[Recoder Stopped][:Only_Audio_Mode]" << false << true << false << false;
        // Unlike the started and stopped lines, this one leaves the activation alone, so the
        // window comes back.
        QTest::newRow("closed") << "[Recoder Closed]" << false << false << false << true;
        QTest::newRow("second start") << "[CutbenchRUN]/p/Cutbench\n" << false << false << false << true;
        // The marks are compared with their case, so this is an unknown line and changes nothing.
        QTest::newRow("lower case") << "[recoder started]" << false << false << false << true;
    }

    // What the handler leaves in the work area, and whether the activation after it (the single-instance
    // application's) brings the minimised window back.
    void recorderLines()
    {
        QFETCH(QString, message);
        QFETCH(bool, running);
        QFETCH(bool, audioOnly);
        QFETCH(bool, muted);
        QFETCH(bool, activated);
        auto window = readyWindow();
        buildPreview(*window, 60);
        // The flag lives in the application object and could still be set from the row before.
        singleApp()->setSkipNextActivation(false);
        singleApp()->setActivationWindow(window.get(), true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        window->handleMessage(message);
        QMainWorkWgt *work = window->workArea();
        QCOMPARE(work->isRecorderRunning(), running);
        QCOMPARE(work->isRecorderAudioOnly(), audioOnly);
        QCOMPARE(work->playWidget()->volume(), muted ? 0u : 60u);
        // Muting keeps the old volume: 60 goes to 0 with 60 saved. Without muting -1 says that
        // nothing is saved.
        QCOMPARE(work->savedVolume(), muted ? 60 : -1);
        // The handler itself never raises for these lines.
        QVERIFY(window->isMinimized());
        // The message was handed straight to the window, so the test makes the activation that the
        // application would make after delivering it.
        singleApp()->activateWindow();
        QCOMPARE(window->isMinimized(), !activated);
        // The skip is used up by that one activation.
        window->showMinimized();
        singleApp()->activateWindow();
        QVERIFY(!window->isMinimized());
        // The window ends with this function but the application does not, so its pointer to the
        // window is cleared here.
        singleApp()->setActivationWindow(nullptr, false);
    }

    void recordedFile_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("audioOnly");
        QTest::newRow("voice-over") << "[:Only_Audio_Mode]" << true << true;
        QTest::newRow("screen recording") << "" << true << false;
        // A path without a file behind it brings nothing: the window stays minimised, the volume
        // stays at 0 and no import is announced.
        QTest::newRow("missing file") << "[:Only_Audio_Mode]" << false << true;
    }

    // A finished recording after a muted start: the window comes to the front at once; a voice-over brings the
    // volume back and goes to the play head once imported.
    void recordedFile()
    {
        QFETCH(QString, line);
        QFETCH(bool, exists);
        QFETCH(bool, audioOnly);
        auto window = readyWindow();
        buildPreview(*window, 70);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->handleMessage("[Recoder Started][:Recoder Mute]" + line);
        QCOMPARE(window->workArea()->playWidget()->volume(), 0u);
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        // The missing path is built without file(), which would create it.
        const QString path = exists ? file("voice.wav") : m_files.filePath("none.wav");
        // Two lines, as the recorder sends them: the stop, then the path. For a voice-over both
        // end in the audio mark, which has to be cut from the path before the file is looked up.
        window->handleMessage("[Recoder Stopped]" + line + "\n" + path + line);
        QCOMPARE(window->isMinimized(), !exists);
        QCOMPARE(window->workArea()->isAddAfterLoad(), exists && audioOnly);
        // Only an existing voice-over brings back the 70. After a screen recording the volume
        // stays at 0.
        QCOMPARE(window->workArea()->playWidget()->volume(), exists && audioOnly ? 70u : 0u);
    }

    void hiddenWindowStaysHidden()
    {
        auto window = readyWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->hide();
        // The file exists, so for a window that is only minimised this line would bring it to the
        // front, as recordedFile shows; being hidden is what holds it back.
        window->handleMessage(file("snap.png"));
        QVERIFY(!window->isVisible());
    }

    void chooserAtStart_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<int>("state");
        QTest::newRow("Escape") << "escape" << false << int(MainWindow::ChooserClosed);
        QTest::newRow("Escape, unticked") << "escape" << true << int(MainWindow::ChooserClosed);
        QTest::newRow("close button, unticked") << "close" << true << int(MainWindow::ChooserClosed);
        QTest::newRow("double click") << "double" << false << int(MainWindow::ProjectChosen);
        QTest::newRow("Create, unticked") << "create" << true << int(MainWindow::ProjectChosen);
    }

    void chooserAtStart()
    {
        QFETCH(QString, action);
        QFETCH(bool, untick);
        QFETCH(int, state);
        const QString two = file("Two.qvproj");
        setRecent({file("One.qvproj"), two});
        auto window = readyWindow();
        MessageBoxCloser closer;
        // Stays at -1 if the chooser never shows, so the comparison below fails in that case too.
        int stateWhileOpen = -1;
        auto watch = whenShown<QProjectSelectDlg>([&](QProjectSelectDlg *chooser) {
            // This runs inside the handleMessage call further down, which is still waiting for the
            // chooser to close.
            stateWhileOpen = window->startState();
            // Messages while it is open are dropped.
            window->handleMessage("[Recoder Started]");
            if (untick)
                QTest::mouseClick(chooser->startupCheck(), Qt::LeftButton, {}, QPoint(8, 10));
            QGMTableView *table = chooser->recentList()->table();
            if (action == "escape")
                QTest::keyClick(chooser, Qt::Key_Escape);
            else if (action == "close")
                QTest::mouseClick(chooser->closeButton(), Qt::LeftButton);
            else if (action == "create")
                QTest::mouseClick(chooser->createButton(), Qt::LeftButton);
            else {
                // Gone since the chooser listed it: opening it reports so, which shows that it was opened.
                QFile::remove(two);
                // Two.qvproj was added last and so stands in the top row. The click goes to the
                // viewport, because item rectangles are given in its coordinates.
                doubleClick(table->viewport(), table->visualRect(table->model()->index(0, 1)).center());
            }
        });
        // Returns only when the chooser is closed, so the checks that follow see the finished
        // state.
        window->handleMessage("[CutbenchRUN]/p/Cutbench\n");
        QCOMPARE(stateWhileOpen, int(MainWindow::ChoosingProject));
        QCOMPARE(closer.texts, action == "double" ? QStringList{cannotOpen(two)} : QStringList());
        // Shows that the started line sent while the chooser was open was dropped and not kept for
        // later.
        QVERIFY(!window->workArea()->isRecorderRunning());
        QCOMPARE(window->startState(), state);
        QVERIFY(window->isChooserShown());
        // Only unticking writes this value. The default "unset" tells a value that was never
        // written from a stored one.
        QCOMPARE(readSetting("REMIND_ITEM", "isSowProFileDlg", "unset"), untick ? QString("N") : QString("unset"));
        QVERIFY(!visibleTopLevel<QProjectSelectDlg>());
        // Once per process: a later message without a project does not run it again.
        QVERIFY(!window->showProSelectDlg());
        window->handleMessage("[Recoder Closed]");
        QVERIFY(!visibleTopLevel<QProjectSelectDlg>());
        // Nor does a later start when it was unticked.
        auto next = readyWindow();
        // A second MainWindow stands for the later start. It has not shown a chooser yet, so only
        // the stored N can keep it from doing so.
        bool shown = false;
        auto nextWatch = whenShown<QProjectSelectDlg>([&](QProjectSelectDlg *chooser) {
            shown = true;
            chooser->reject();
        });
        next->handleMessage("[CutbenchRUN]/p/Cutbench\n");
        QCOMPARE(shown, !untick);
        // Unticked, the state stays Ready because no chooser is run; otherwise the reject above
        // leaves it at ChooserClosed.
        QCOMPARE(next->startState(), untick ? int(MainWindow::Ready) : int(MainWindow::ChooserClosed));
    }

    void chooserWaitsForAProjectlessMessage()
    {
        setRecent({file("One.qvproj")});
        auto window = readyWindow();
        // The start-up line named a project: no chooser, and it is still to come once.
        window->handleMessage("[CutbenchRUN]/p/Cutbench\n[CutbenchRUN]/x/a.qvproj\n");
        QVERIFY(!window->isChooserShown());
        bool shown = false;
        auto watch = whenShown<QProjectSelectDlg>([&](QProjectSelectDlg *chooser) {
            shown = true;
            chooser->reject();
        });
        // Any message without a project will do: the recorder's line brings up the chooser that
        // the start-up line held back.
        window->handleMessage("[Recoder Stopped]");
        QVERIFY(shown);
        QCOMPARE(window->startState(), int(MainWindow::ChooserClosed));
    }

    void closePrompt_data()
    {
        // Empty means that no choice is stored, which preselects exit.
        QTest::addColumn<QString>("stored");
        // The steps on the prompt, split at blanks and done from left to right.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("closeChoice");
        QTest::addColumn<QString>("remind");
        QTest::newRow("exit preselected, OK") << "" << "ok" << "quit" << "Y" << "unset";
        QTest::newRow("minimize preselected, OK") << "N" << "ok" << "hide" << "N" << "unset";
        // Ticking stores N for the reminder, and OK replaces the stored N of the choice by Y.
        QTest::newRow("exit chosen, ticked") << "N" << "exit tick ok" << "quit" << "Y" << "N";
        QTest::newRow("minimize chosen, ticked") << "Y" << "minimize tick ok" << "hide" << "N" << "N";
        // Leaving without OK throws the tick away too, so neither value is written.
        QTest::newRow("Escape") << "" << "tick escape" << "stay" << "unset" << "unset";
        QTest::newRow("close button") << "N" << "exit close" << "stay" << "N" << "unset";
    }

    void closePrompt()
    {
        QFETCH(QString, stored);
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        QFETCH(QString, closeChoice);
        QFETCH(QString, remind);
        if (!stored.isEmpty())
            QVERIFY(writeSetting("CLOSE_ITEM", "bIsCloseDlg", stored));
        auto window = readyWindow();
        CloseCounter counter;
        window->installEventFilter(&counter);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        bool prompted = false;
        auto watch = whenShown<QShowCloseDlg>([&](QShowCloseDlg *prompt) {
            prompted = true;
            for (const QString &step : answer.split(' ')) {
                if (step == "exit")
                    QTest::mouseClick(prompt->m_radioClose, Qt::LeftButton, {}, QPoint(8, prompt->m_radioClose->height() / 2));
                else if (step == "minimize")
                    QTest::mouseClick(prompt->m_radioMin, Qt::LeftButton, {}, QPoint(8, prompt->m_radioMin->height() / 2));
                else if (step == "tick")
                    QTest::mouseClick(prompt->m_chkNote, Qt::LeftButton, {}, QPoint(8, prompt->m_chkNote->height() / 2));
                else if (step == "ok")
                    QTest::mouseClick(prompt->m_btnOk, Qt::LeftButton);
                else if (step == "escape")
                    QTest::keyClick(prompt, Qt::Key_Escape);
                else if (step == "close")
                    QTest::mouseClick(prompt->closeButton(), Qt::LeftButton);
            }
        });
        // click() does not return while the prompt is open; the watch above answers it from
        // inside.
        window->closeButton()->click();
        QVERIFY(prompted);
        if (outcome == "quit") {
            // The close event may come after click() has returned, so it is waited for.
            QTRY_COMPARE_WITH_TIMEOUT(counter.closes, 1, 10000);
            QVERIFY(!window->isVisible());
        } else if (outcome == "hide") {
            QTRY_VERIFY(!window->isVisible());
            QCOMPARE(counter.closes, 0);
        } else {
            // Gives a close or hide that comes late the time to show before the window is found
            // still visible.
            QTest::qWait(100);
            QVERIFY(window->isVisible());
            QCOMPARE(counter.closes, 0);
        }
        QCOMPARE(readSetting("CLOSE_ITEM", "bIsCloseDlg", "unset"), closeChoice);
        QCOMPARE(readSetting("REMIND_ITEM", "isShowRemind", "unset"), remind);
    }
    // A backup chosen for recovery at start-up is opened instead: the chooser is not run, and still may be later.
    void recoveryPendingSkipsTheChooser()
    {
        // With a recent project there is something to choose from, so only the pending recovery
        // can keep the chooser away.
        setRecent({file("One.qvproj")});
        const QString backup = file("Untitled Project-20260101000000001.AutoSave.qvproj");
        QAutoSaveFileMgr::setLastAutoSaveFile(backup);
        auto window = readyWindow();
        auto watchBox = whenShown<QGMMessageBox>([](QGMMessageBox *box) {
            for (QGMBaseButton *button : box->buttons())
                if (button->resultCode() == 1)
                    button->click();
        });
        // Finds the backup set above and asks about it in a modal box. The watch has to be in
        // place by now; it presses the button with result 1, which takes the recovery.
        window->workArea()->initProjectFiles();
        QVERIFY(window->workArea()->isRecoveryPending());
        bool shown = false;
        auto watch = whenShown<QProjectSelectDlg>([&](QProjectSelectDlg *chooser) {
            shown = true;
            chooser->reject();
        });
        window->handleMessage("[CutbenchRUN]/p/Cutbench\n");
        QVERIFY(!shown);
        QVERIFY(!window->isChooserShown());
        QCOMPARE(window->startState(), int(MainWindow::Ready));
        // The value is kept outside the window; left set, it would make a later test's
        // initProjectFiles ask about this backup.
        QAutoSaveFileMgr::setLastAutoSaveFile(QString());
    }

    // A changed project asks first; cancelling that keeps the window and asks nothing more.
    void cancelledSaveQuestionKeepsTheWindow()
    {
        auto window = readyWindow();
        window->workArea()->buildUndo();
        // A pushed command leaves the undo stack in a state other than the saved one, which is
        // what makes the project count as changed.
        window->workArea()->undoStack()->push(new QUndoCommand("change"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QString asked;
        bool prompted = false;
        // This prompt must not come at all. It is watched and rejected so that a wrong one fails
        // the test instead of blocking it.
        auto watchPrompt = whenShown<QShowCloseDlg>([&](QShowCloseDlg *prompt) {
            prompted = true;
            prompt->reject();
        });
        auto watchBox = whenShown<QGMMessageBox>([&](QGMMessageBox *box) {
            asked = box->wrappedText().simplified();
            for (QGMBaseButton *button : box->buttons())
                if (button->resultCode() == 0)
                    button->click();
        });
        window->closeButton()->click();
        QCOMPARE(asked, QString("The project has been modified, do you want to save the changes?"));
        QVERIFY(!prompted);
        QVERIFY(window->isVisible());
        QCOMPARE(readSetting("CLOSE_ITEM", "bIsCloseDlg", "unset"), QString("unset"));
    }

    void closeFromOutside_data()
    {
        QTest::addColumn<QString>("how");
        // The result code of the button to press in the save question: 0 for Cancel, 2 for Don't
        // Save.
        QTest::addColumn<int>("answer");
        QTest::newRow("window manager, Cancel") << "close" << 0;
        QTest::newRow("window manager, Don't Save") << "close" << 2;
        QTest::newRow("tray Quit, Cancel") << "tray" << 0;
        QTest::newRow("tray Quit, Don't Save") << "tray" << 2;
    }

    // A close that does not come from the window's own buttons (the window manager's, the tray menu's Quit) asks
    // about a changed project as Exit does: Cancel keeps the window and its backup, Don't Save quits and leaves
    // no backup.
    void closeFromOutside()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        // With the reminder off and exit stored, the close prompt stays away and the save question
        // is the only box.
        QVERIFY(writeSetting("REMIND_ITEM", "isShowRemind", "N"));
        QVERIFY(writeSetting("CLOSE_ITEM", "bIsCloseDlg", "Y"));
        auto window = readyWindow();
        window->workArea()->initProjectFiles();
        // In the backup folder: only a backup there is the program's to delete.
        const QString backup = file("Untitled Project-20260101000000002.AutoSave.qvproj",
                                    window->workArea()->projectAutoSave()->folder());
        window->workArea()->projectAutoSave()->setCurrentFile(backup);
        // Set after initProjectFiles, which would otherwise offer this backup for recovery before
        // a watch is there to answer. It is the record of the last backup, while setCurrentFile
        // names the one this run works with.
        QAutoSaveFileMgr::setLastAutoSaveFile(backup);
        window->workArea()->buildUndo();
        window->workArea()->undoStack()->push(new QUndoCommand("change"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->openPendingProject();
        QString asked;
        auto watchBox = whenShown<QGMMessageBox>([&](QGMMessageBox *box) {
            asked = box->wrappedText().simplified();
            for (QGMBaseButton *button : box->buttons())
                if (button->resultCode() == answer)
                    button->click();
        });
        // close() returns false for both answers: even after Don't Save the close event itself is
        // refused, and the window goes away later.
        if (how == "tray")
            window->quitAction()->trigger();
        else
            QVERIFY(!window->close());
        QCOMPARE(asked, QString("The project has been modified, do you want to save the changes?"));
        if (answer == 0) {
            // Quitting is not immediate, so the window gets time to vanish before it is taken as
            // kept.
            QTest::qWait(500);
            QVERIFY(window->isVisible());
            QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), backup);
            QVERIFY(QFile::exists(backup));
        } else {
            // Waiting for the window comes first, since the backup and its record are checked as
            // quitting leaves them.
            QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
            QVERIFY(!QFile::exists(backup));
            QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
        }
        QAutoSaveFileMgr::setLastAutoSaveFile(QString());
    }

    void quitDeletesTheBackup_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("exit") << "Y" << true;
        QTest::newRow("to the tray") << "N" << false;
    }

    // Quitting leaves no backup to be offered at the next start; hiding keeps the run and its backup.
    void quitDeletesTheBackup()
    {
        QFETCH(QString, stored);
        QFETCH(bool, deleted);
        QVERIFY(writeSetting("REMIND_ITEM", "isShowRemind", "N"));
        QVERIFY(writeSetting("CLOSE_ITEM", "bIsCloseDlg", stored));
        auto window = readyWindow();
        window->workArea()->initProjectFiles();
        QAutoSaveFileMgr *autoSave = window->workArea()->projectAutoSave();
        QVERIFY(autoSave);
        const QString backup = file("Untitled Project-20260101000000000.AutoSave.qvproj", autoSave->folder());
        autoSave->setCurrentFile(backup);
        QAutoSaveFileMgr::setLastAutoSaveFile(backup);
        // Needed for the exit row, where the test goes on only once the close event has come.
        CloseCounter counter;
        window->installEventFilter(&counter);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->closeButton()->click();
        if (deleted)
            QTRY_COMPARE_WITH_TIMEOUT(counter.closes, 1, 10000);
        else
            QTRY_VERIFY(!window->isVisible());
        QCOMPARE(QFile::exists(backup), !deleted);
        // File and record go together: after quitting both are gone, after hiding both are still
        // there for the same run.
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), deleted ? QString() : backup);
    }
};

int main(int argc, char **argv)
{
    // A result of 0 or more is the exit code of a finished second run, which is passed on; a
    // negative one means that this process is to run the tests itself.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    // Locals are destroyed in reverse order, so the application goes before the X session, and the
    // session before the folders it may still use.
    QTemporaryDir folders;
    usePrivateHome(folders);
    // Keeps the tests off the session bus of the desktop they are started from.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    // Has to be set before the application is created, which is when Qt picks its platform plugin.
    // The X server must be running by then as well.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QtSingleApplication app(argc, argv, true);
    // The tests close one window after another; without this, closing the last visible one would
    // end the application in the middle of the run.
    app.setQuitOnLastWindowClosed(false);
    tst_ShellMessages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shellmessages.moc"
