// The editor's menu bar and menu controller on a real desktop: every item reaches its controller signal with its
// default key, the recent projects listed newest first, the quality items, re-keying from the shortcut table, the
// Edit menu following a real work area, Ripple Delete's analytics event ahead of the command (from the menu and from
// the keyboard, through the main window), and the title band as the user sees it.

#include "editor/QMenuBarManager.h"
#include "editor/QMenuController.h"
#include "editor/app/MainWindow.h"
#include "online/OnlineSettings.h"
#include "online/QGAInfoDelegate.h"
#include "online/QGMGAManager.h"
#include "project/RecentProjectList.h"
#include "tests/editor/InstalledFiles.h"
#include "tests/online/OnlineTestServer.h"
#include "tests/workarea/WorkAreaFixture.h"
#include "tests/workarea/WorkAreaTestMain.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// The action of a menu path such as {"View", "Go to", "Project End"}, found by its visible text.
QAction *findAction(QMenuBar *bar, const QStringList &path)
{
    QList<QAction *> actions = bar->actions();
    QAction *found = nullptr;
    for (const QString &text : path) {
        found = nullptr;
        for (QAction *a : actions)
            if (!a->isSeparator() && a->text() == text)
                found = a;
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

// Every leaf action of the menu bar, submenus included.
QList<QAction *> leafActions(const QList<QAction *> &actions)
{
    QList<QAction *> leaves;
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            leaves += leafActions(a->menu()->actions());
        else
            leaves << a;
    }
    return leaves;
}

// Records each signal of the controller by name, in the order they come.
class SignalLog : public QObject
{
public:
    explicit SignalLog(QMenuController *controller)
    {
        const QMetaObject &meta = QMenuController::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            auto *spy = new QSignalSpy(controller, ("2" + method.methodSignature()).constData());
            m_spies << qMakePair(QString::fromLatin1(method.name()), spy);
        }
    }
    ~SignalLog() override
    {
        for (auto &spy : m_spies)
            delete spy.second;
    }
    // Names of the signals sent since the last call.
    QStringList take()
    {
        QStringList names;
        for (auto &spy : m_spies)
            for (int n = spy.second->count(); n > 0; --n)
                names << spy.first;
        for (auto &spy : m_spies)
            spy.second->clear();
        names.sort();
        return names;
    }

private:
    QList<QPair<QString, QSignalSpy *>> m_spies;
};

QString keyText(const QAction *action) { return action->shortcut().toString(QKeySequence::PortableText); }

} // namespace

class tst_MenuBar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_numbered;
    std::unique_ptr<OnlineTestServer> m_collector;
    std::unique_ptr<QMenuController> m_controller;
    std::unique_ptr<QWidget> m_window;
    QMenuBarManager *m_bar = nullptr;

    // Opens a menu of the bar as the user does, so that its about-to-show work runs, then closes it.
    void openAndClose(QMenu *menu)
    {
        menu->popup(QPoint(50, 50));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
    }

    // Names of the analytics events the collector received after the first `from` requests.
    QStringList eventsSince(int from) const
    {
        QStringList names;
        const auto requests = m_collector->requests();
        for (int i = from; i < requests.size(); ++i) {
            const QUrlQuery query(QUrl(requests[i].path).query());
            names << query.queryItemValue(QStringLiteral("ea"), QUrl::FullyDecoded);
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        samples::PulseServer::useNone(m_dir.path());
        m_numbered = m_dir.filePath("numbered.mkv");
        QVERIFY(samples::make(m_numbered, samples::numberedVideo(2, "mjpeg")));

        // Analytics reach a collector on this machine; the event list is the shipped one.
        m_collector = std::make_unique<OnlineTestServer>();
        QVERIFY2(m_collector->start(), qPrintable(m_collector->errorText()));
        writeInstalled("/online/online.ini",
                       QStringLiteral("[product]\nbrand=Quorvel\nid=97000\neditorName=Quorvel Cutbench\n"
                                      "[endpoints]\ncollector=%1\n[analytics]\nusage=true\n[network]\ncaFile=%2\n")
                           .arg(m_collector->baseUrl(), m_collector->caFile())
                           .toUtf8());
        QFile config(QStringLiteral(CB_SOURCE_DIR "/resources/GAConfigure.dat"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        writeInstalled("/GAConfigure.dat", config.readAll());
        OnlineSettings::reload();
        QGMGAManager::instance()->init(QStringLiteral("id+97000"), QStringLiteral("Quorvel Cutbench"), QString(),
                                       QStringLiteral("UA-1-1"));
        QGMGAManager::instance()->loadConfig(appFilePath("/GAConfigure.dat"));
    }

    void cleanupTestCase()
    {
        QGAInfoDelegate::release();
        QGMGAManager::release();
        RecentProjectList::release();
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 80);
        m_bar = new QMenuBarManager(m_window.get());
        m_controller = std::make_unique<QMenuController>();
    }

    void cleanup()
    {
        m_window.reset();
        m_bar = nullptr;
        m_controller.reset();
    }

    void itemsEmitTheirSignal_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("application");
        QTest::addColumn<int>("command"); // shortcut-table id, 0 for none
        struct Row
        {
            const char *path;
            const char *signal;
            QKeySequence key;
            bool application;
            int command;
        };
        const QKeySequence none;
        // X11's Deselect is Archive Project's key: the standard key gives way.
        const QKeySequence deselect = QKeySequence(QKeySequence::Deselect) == QKeySequence("Ctrl+Shift+A")
                                          ? none
                                          : QKeySequence(QKeySequence::Deselect);
        const Row rows[] = {
            {"File/New Project", "emitNewProject", QKeySequence(QKeySequence::New), true, 1},
            {"File/Open Project", "emitOpenProject", QKeySequence(QKeySequence::Open), true, 2},
            {"File/Import Media", "emitOpenMediaFile", none, false, 0},
            {"File/Record Media", "emitRecord", none, false, 0},
            {"File/Preferences", "emitPreferences", QKeySequence("Ctrl+Shift+,"), true, 5},
            {"File/Project Settings", "emitProjectSettings", none, false, 0},
            {"File/Keyboard Shortcuts", "emitKeyboardSetting", none, false, 0},
            {"File/Save Project", "emitProjectSave", QKeySequence(QKeySequence::Save), true, 3},
            {"File/Save Project As...", "emitProjectSaveAs", QKeySequence("Ctrl+Shift+S"), true, 4},
            {"File/Archive Project", "emitProjectArchive", QKeySequence("Ctrl+Shift+A"), true, 28},
            {"File/Exit", "emitProjectExit", QKeySequence(QKeySequence::Close), true, 6},
            {"Edit/Undo", "emitUndo", QKeySequence(QKeySequence::Undo), true, 7},
            {"Edit/Redo", "emitRedo", QKeySequence(QKeySequence::Redo), true, 8},
            {"Edit/Cut", "emitShear", QKeySequence(QKeySequence::Cut), false, 11},
            {"Edit/Copy", "emitCopy", QKeySequence(QKeySequence::Copy), false, 9},
            {"Edit/Paste", "emitPaste", QKeySequence(QKeySequence::Paste), false, 10},
            {"Edit/Delete", "emitDelete", QKeySequence(QKeySequence::Delete), false, 12},
            // The action refreshes the Edit menu as it clears the keyboard flag.
            {"Edit/Ripple Delete", "emitDelPipple emitEidtEnableChange", QKeySequence("Shift+Del"), false, 13},
            {"Edit/Split", "emitSplit", QKeySequence("Ctrl+B"), false, 14},
            {"Edit/Select All", "emitSelAll", QKeySequence(QKeySequence::SelectAll), false, 15},
            {"Edit/Deselect All", "emitDeselAll", deselect, false, 0},
            {"View/Play/Pause", "emitPlayPause", QKeySequence("Space"), true, 18},
            {"View/Stop", "emitStop", QKeySequence("Ctrl+/"), false, 19},
            {"View/Full Screen/Restore", "emitFullSrceen", QKeySequence("Alt+Return"), true, 20},
            {"View/Previous Frame", "emitPreviousFrame", QKeySequence("Left"), false, 21},
            {"View/Next Frame", "emitNextFrame", QKeySequence("Right"), false, 22},
            {"View/Zoom Timeline/Zoom In", "emitZoomIn", QKeySequence("Ctrl+="), false, 26},
            {"View/Zoom Timeline/Zoom Out", "emitZoomOut", QKeySequence("Ctrl+-"), false, 27},
            {"View/Zoom Timeline/Zoom To Fit", "emitZoomFit", QKeySequence("Shift+Z"), false, 25},
            {"View/Go to/Project Beginning", "emitProBegin", QKeySequence("Shift+Left"), false, 16},
            {"View/Go to/Project End", "emitProEnd", QKeySequence("Shift+Right"), false, 17},
            {"View/Enable Canvas Snapping", "emitCanvasSnapCheck", none, false, 0},
            {"View/Playback Quality/1/8 Quality", "emitPlayQualityChange", none, false, 0},
            {"Export/Export Video", "emitExportVideo", none, false, 0},
            {"Export/Export Audio", "emitExportAudio", none, false, 0},
            {"Help/Help", "emitHelp", QKeySequence(QKeySequence::HelpContents), true, 23},
            {"Help/Quick Start", "emitQuickStart", none, false, 0},
            {"Help/Feedback", "emitFeedback", none, false, 0},
            {"Help/Home", "emitHome", none, false, 0},
            {"Help/Check for Updates", "emitUpdate", none, false, 0},
            {"Help/About", "emitAbout", none, false, 0},
        };
        for (const Row &row : rows) {
            QStringList path = QString::fromLatin1(row.path).split(QLatin1Char('/'));
            // Item texts with a "/" of their own.
            if (path.size() > 2 && (path[1] == "Play" || path[1] == "Full Screen"))
                path = QStringList{path[0], path[1] + "/" + path[2]};
            if (path.size() > 3 && path[1] == "Playback Quality")
                path = QStringList{path[0], path[1], path[2] + "/" + path[3]};
            QTest::newRow(row.path) << path << QString::fromLatin1(row.signal) << row.key << row.application
                                    << row.command;
        }
    }

    void itemsEmitTheirSignal()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, signal);
        QFETCH(QKeySequence, key);
        QFETCH(bool, application);
        QFETCH(int, command);

        m_bar->retranslate();
        m_bar->setController(m_controller.get());
        SignalLog log(m_controller.get());
        QAction *action = findAction(m_bar->menuBar(), path);
        QVERIFY2(action, qPrintable(path.join(" > ")));
        QCOMPARE(keyText(action), key.toString(QKeySequence::PortableText));
        QCOMPARE(action->shortcutContext(), application ? Qt::ApplicationShortcut : Qt::WindowShortcut);
        QCOMPARE(m_bar->actionForCommand(command), command ? action : nullptr);

        action->setEnabled(true);
        action->trigger();
        QCOMPARE(log.take().join(' '), signal);
    }

    // Before a controller is set the menus keep their built-in states and no command goes anywhere; with it, the
    // Edit menu shows the controller's flags (none yet) and the View menu its state.
    void nothingBeforeController()
    {
        SignalLog log(m_controller.get());
        QSignalSpy quality(m_bar, &QMenuBarManager::emitPlayQuality);
        const QList<QAction *> all = leafActions(m_bar->menuBar()->actions());
        QVERIFY(all.size() > 40);
        for (QMenu *menu : {static_cast<QMenu *>(m_bar->fileMenu()), static_cast<QMenu *>(m_bar->editMenu()),
                            static_cast<QMenu *>(m_bar->viewMenu()), static_cast<QMenu *>(m_bar->exportMenu())})
            openAndClose(menu);
        for (QAction *a : all)
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        for (QAction *a : all)
            a->trigger();
        QCOMPARE(log.take(), QStringList());

        m_controller->setViewState(false, 3);
        m_bar->setController(m_controller.get());
        for (QAction *a : m_bar->editMenu()->actions())
            QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->text()));
        QVERIFY(m_bar->fileMenu()->actions().first()->isEnabled());
        QVERIFY(!m_bar->canvasSnapAction()->isChecked());
        QVERIFY(m_bar->qualityMenu()->actions().at(3)->isChecked());
    }

    // Keys pressed in the window reach the items; the desktop's Deselect key, which is Archive Project's
    // Ctrl+Shift+A on X11, is left to Archive Project so that the key is not ambiguous and does something.
    void keysReachTheItems_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("signal");
        QTest::newRow("archive") << QKeySequence("Ctrl+Shift+A") << "emitProjectArchive";
        QTest::newRow("save as") << QKeySequence("Ctrl+Shift+S") << "emitProjectSaveAs";
        QTest::newRow("split") << QKeySequence("Ctrl+B") << "emitSplit";
        QTest::newRow("ripple delete") << QKeySequence("Shift+Del") << "emitDelPipple emitEidtEnableChange";
        QTest::newRow("zoom to fit") << QKeySequence("Shift+Z") << "emitZoomFit";
    }

    void keysReachTheItems()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, signal);
        m_bar->setController(m_controller.get());
        QMenuController::EditState all;
        all.fill(true);
        m_controller->setEditState(all);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        SignalLog log(m_controller.get());
        QTest::keySequence(m_window.get(), keys);
        QCOMPARE(log.take().join(' '), signal);
    }

    void openRecentNewestFirst()
    {
        RecentProjectList::release();
        QFile::remove(RecentProjectList::instance()->filePath());
        RecentProjectList::release();
        m_bar->setController(m_controller.get());
        QAction *recent = m_bar->recentMenu()->menuAction();

        openAndClose(m_bar->fileMenu());
        QVERIFY(!recent->isEnabled());

        const QString older = m_dir.filePath("older.qvproj");
        const QString ampersand = m_dir.filePath("Tom & Jerry.qvproj");
        const QString newest = m_dir.filePath("newest.qvproj");
        for (const QString &path : {older, ampersand, newest}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            RecentProjectList::instance()->add(path);
        }
        openAndClose(m_bar->fileMenu());
        QVERIFY(recent->isEnabled());
        const QList<QAction *> entries = m_bar->recentMenu()->actions();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0]->text(), newest);
        QCOMPARE(entries[2]->text(), older);

        // Opening the menu again lists the entries once; choosing one hands its path on, "&" and all.
        openAndClose(m_bar->fileMenu());
        QCOMPARE(m_bar->recentMenu()->actions().size(), 3);
        QSignalSpy chosen(m_controller.get(), &QMenuController::emitOpenRecentFile);
        m_bar->recentMenu()->actions().at(1)->trigger();
        m_bar->recentMenu()->actions().at(0)->trigger();
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(0).at(0).toString(), ampersand);
        QCOMPARE(chosen.at(1).at(0).toString(), newest);
    }

    void qualityItems()
    {
        m_bar->retranslate();
        QStringList order;
        // Listening before the controller does, to see the order the two signals come in.
        connect(m_bar, &QMenuBarManager::emitPlayQuality, this, [&](int i) { order << QStringLiteral("bar %1").arg(i); });
        m_bar->setController(m_controller.get());
        connect(m_controller.get(), &QMenuController::emitPlayQualityChange, this,
                [&](int i) { order << QStringLiteral("controller %1").arg(i); });
        const QList<QAction *> items = m_bar->qualityMenu()->actions();
        QStringList texts;
        for (QAction *a : items)
            texts << a->text();
        QCOMPARE(texts, QStringList({"Full Quality", "1/2 Quality", "1/4 Quality", "1/8 Quality", "1/16 Quality"}));

        items[2]->trigger();
        QCOMPARE(order, QStringList({"bar 2", "controller 2"}));
        QVERIFY(items[2]->isChecked());
        QVERIFY(!items[0]->isChecked());

        // The View menu shows what the work area wrote; an index outside the items leaves the check alone.
        m_controller->setViewState(false, 4);
        openAndClose(m_bar->viewMenu());
        QVERIFY(items[4]->isChecked());
        QVERIFY(!m_bar->canvasSnapAction()->isChecked());
        m_controller->setViewState(true, 9);
        openAndClose(m_bar->viewMenu());
        QVERIFY(items[4]->isChecked());
        QVERIFY(m_bar->canvasSnapAction()->isChecked());
    }

    void rekeying_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("item");     // empty: no item changes
        QTest::addColumn<QString>("expected");
        QTest::newRow("ripple delete to Ctrl+R") << 13 << int(Qt::Key_R) << int(Qt::ControlModifier) << "Ripple Delete"
                                                 << "Ctrl+R";
        QTest::newRow("undo keeps its application context") << 7 << int(Qt::Key_U) << int(Qt::AltModifier) << "Undo"
                                                             << "Alt+U";
        QTest::newRow("no shortcut") << 14 << int(Qt::Key_unknown) << 0 << "Split" << "";
        QTest::newRow("add marker has no item") << 24 << int(Qt::Key_M) << 0 << "" << "";
        QTest::newRow("group has no item") << 29 << int(Qt::Key_G) << int(Qt::ControlModifier) << "" << "";
        QTest::newRow("unknown id") << 99 << int(Qt::Key_Q) << 0 << "" << "";
    }

    void rekeying()
    {
        QFETCH(int, command);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, item);
        QFETCH(QString, expected);

        const QList<QAction *> all = leafActions(m_bar->menuBar()->actions());
        QHash<QAction *, QString> before;
        QHash<QAction *, Qt::ShortcutContext> contexts;
        for (QAction *a : all) {
            before[a] = keyText(a);
            contexts[a] = a->shortcutContext();
        }
        m_bar->setKeybordShortcut(command, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        for (QAction *a : all) {
            QCOMPARE(a->shortcutContext(), contexts[a]);
            if (a->text() == item)
                QCOMPARE(keyText(a), expected);
            else
                QCOMPARE(keyText(a), before[a]);
        }
        // Back to the default key of Ripple Delete, as the table's Shift + Delete gives it.
        if (command == 13) {
            m_bar->setKeybordShortcut(13, Qt::Key_Delete, Qt::ShiftModifier);
            QCOMPARE(keyText(m_bar->actionForCommand(13)), QStringLiteral("Shift+Del"));
        }
    }

    // A real work area writes the Edit flags as its selection and undo stack change; the commands go through the
    // menu's own actions.
    void editFlagsFollowTheWorkArea()
    {
        WorkAreaFixture fixture(true);
        QMainWorkWgt *work = fixture.work.get();
        work->setMenuController(m_controller.get());
        work->buildUndo();
        m_bar->setController(m_controller.get());
        QMenu *edit = m_bar->editMenu();
        auto item = [&](const QString &text) { return findAction(m_bar->menuBar(), {"Edit", text}); };
        auto enabled = [&] {
            QStringList on;
            for (QAction *a : edit->actions())
                if (!a->isSeparator() && a->isEnabled())
                    on << a->text();
            return on.join(", ");
        };
        QCOMPARE(enabled(), QString());

        QTrackItemChunk *track = fixture.addTrack();
        fixture.addClip(track, 1, TLMediaVideo, 0, kSecond, m_numbered);
        fixture.updateDuration();
        work->blockSelectChange();
        QCOMPARE(enabled(), QStringLiteral("Select All"));

        item("Select All")->trigger();
        QCOMPARE(enabled(), QStringLiteral("Cut, Copy, Delete, Ripple Delete, Select All, Deselect All"));
        item("Delete")->trigger();
        QCOMPARE(track->children().size(), 0);
        QVERIFY(item("Undo")->isEnabled());
        QVERIFY(!item("Cut")->isEnabled());
        QVERIFY(!item("Redo")->isEnabled());
        item("Undo")->trigger();
        QCOMPARE(track->children().size(), 1);
        QVERIFY(item("Redo")->isEnabled());
        QVERIFY(!item("Undo")->isEnabled());
    }

    // The analytics event of Ripple Delete is queued before the command runs: a command that sends an event of its
    // own finds the collector receiving the two in that order. From the menu it is event 35; pressed on the
    // keyboard in the main window it is event 36, and the flag is cleared for the next time.
    void rippleDeleteEventBeforeCommand()
    {
        writeInstalled("/keyboard/shortcutDefault.xml",
                       QStringLiteral("<Shortcuts><Item id=\"13\" shortcut=\"%1*%2\"/></Shortcuts>")
                           .arg(int(Qt::ShiftModifier))
                           .arg(int(Qt::Key_Delete))
                           .toUtf8());
        MainWindow window;
        QMenuController *controller = window.menuController();
        QVERIFY(controller);
        QCOMPARE(window.workArea()->menuController(), controller);
        // The command, after the window's own receivers, sends an event of its own.
        connect(controller, &QMenuController::emitDelPipple, QGAInfoDelegate::instance(), &QGAInfoDelegate::OnMainBtnMsg);
        QMenuController::EditState state = controller->editState();
        state[QMenuController::EditRippleDelete] = true;
        controller->setEditState(state);
        QAction *ripple = window.menuBarManager()->actionForCommand(13);
        QVERIFY(ripple->isEnabled());

        int sent = m_collector->requests().size();
        ripple->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(eventsSince(sent), QStringList({"Ripple delete", "Message center"}), 20000);

        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        sent = m_collector->requests().size();
        QTest::keyClick(&window, Qt::Key_Delete, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(eventsSince(sent), QStringList({"Delete", "Message center"}), 20000);
        QVERIFY(!controller->editState()[QMenuController::KeyboardRipple]);

        // The next choice from the menu counts as the menu's again.
        sent = m_collector->requests().size();
        ripple->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(eventsSince(sent), QStringList({"Ripple delete", "Message center"}), 20000);
    }

    // The main window hands each command of the controller to its receiver; each connection is proven by
    // disconnecting it (the tables name the slots by member, so a renamed one does not build).
    void windowWiring()
    {
        MainWindow window;
        QMenuController *c = window.menuController();
        QMainWorkWgt *work = window.workArea();
        QCOMPARE(work->menuController(), c);
        QCOMPARE(window.menuBarManager()->controller(), c);
        using Signal = void (QMenuController::*)();
        using WindowSlot = void (MainWindow::*)();
        using AreaSlot = void (QMainWorkWgt::*)();
        const struct
        {
            Signal signal;
            WindowSlot slot;
        } toWindow[] = {
            {&QMenuController::emitProjectExit, &MainWindow::OnClose},
            {&QMenuController::emitPreferences, &MainWindow::ActOnPreferDlg},
            {&QMenuController::emitKeyboardSetting, &MainWindow::ActKeyboardSetting},
            {&QMenuController::emitHelp, &MainWindow::ActOnHelp},
            {&QMenuController::emitHome, &MainWindow::ActOnHome},
            {&QMenuController::emitUpdate, &MainWindow::ActOnUpdates},
            {&QMenuController::emitAbout, &MainWindow::ActOnAbout},
            {&QMenuController::emitLogs, &MainWindow::ActShowLog},
        };
        for (const auto &w : toWindow)
            QVERIFY(QObject::disconnect(c, w.signal, &window, w.slot));
        const struct
        {
            Signal signal;
            AreaSlot slot;
        } toWorkArea[] = {
            {&QMenuController::emitNewProject, &QMainWorkWgt::creatNewProject},
            {&QMenuController::emitOpenProject, &QMainWorkWgt::openProject},
            {&QMenuController::emitOpenMediaFile, &QMainWorkWgt::openMediaFile},
            {&QMenuController::emitProjectSettings, &QMainWorkWgt::projectSettings},
            {&QMenuController::emitRecord, &QMainWorkWgt::OnRecorder},
            {&QMenuController::emitExportVideo, &QMainWorkWgt::OnExportVideo},
            {&QMenuController::emitExportAudio, &QMainWorkWgt::OnExportAudio},
            {&QMenuController::emitQuickStart, &QMainWorkWgt::OnQuickStart},
            {&QMenuController::emitFeedback, &QMainWorkWgt::OnFeedback},
        };
        for (const auto &w : toWorkArea)
            QVERIFY(QObject::disconnect(c, w.signal, work, w.slot));
        QVERIFY(QObject::disconnect(c, &QMenuController::emitProjectSave, work, &QMainWorkWgt::saveProject));
        QVERIFY(QObject::disconnect(c, &QMenuController::emitProjectSaveAs, work, &QMainWorkWgt::saveAsProject));
        QVERIFY(QObject::disconnect(c, &QMenuController::emitProjectArchive, work, &QMainWorkWgt::saveProjectArchive));
        QVERIFY(QObject::disconnect(c, &QMenuController::emitOpenRecentFile, work, &QMainWorkWgt::openRecentFile));
        // Each was made once: nothing is left to disconnect.
        QVERIFY(!QObject::disconnect(c, &QMenuController::emitProjectSettings, work, &QMainWorkWgt::projectSettings));
    }

    // The title band of the real window: the menus right of the product name, and an open menu under its title.
    void titleBandLook()
    {
        MainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QMenuBarManager *bar = window.menuBarManager();
        QLabel *name = window.productNameLabel();
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->x(), name->geometry().right() + 1 + 9);
        QCOMPARE(bar->y(), (31 - bar->height()) / 2 + 1);
        QCOMPARE(bar->width(), bar->menuBar()->sizeHint().width());
        QVERIFY(bar->height() > 10 && bar->height() <= 31);
        // Five titles side by side, left to right.
        QList<QAction *> titles = bar->menuBar()->actions();
        QCOMPARE(titles.size(), 5);
        int right = -1;
        for (QAction *t : titles) {
            const QRect r = bar->menuBar()->actionGeometry(t);
            QVERIFY2(r.left() >= right && r.width() > 0, qPrintable(t->text()));
            right = r.right();
        }

        const QPixmap band = window.grab(QRect(0, 0, window.width(), 32));
        QVERIFY(band.save(QDir(QStringLiteral(CB_BINARY_DIR)).filePath("tests/editor/menubar_title_band.png")));

        QMenuBar *menuBar = bar->menuBar();
        QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(titles[1]).center());
        QTRY_VERIFY(bar->editMenu()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(bar->editMenu()));
        // Nothing to edit in an empty project: the items show disabled.
        for (QAction *a : bar->editMenu()->actions())
            QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->text()));
        const QPoint below = menuBar->mapToGlobal(menuBar->actionGeometry(titles[1]).bottomLeft());
        QVERIFY(qAbs(bar->editMenu()->geometry().top() - below.y()) <= 2);
        QScreen *screen = window.screen();
        const QRect shot = bar->editMenu()->geometry().united(window.geometry().adjusted(0, 0, 0, -(window.height() - 32)));
        QVERIFY(screen->grabWindow(0, shot.x(), shot.y(), shot.width(), shot.height())
                    .save(QDir(QStringLiteral(CB_BINARY_DIR)).filePath("tests/editor/menubar_edit_open.png")));
        QTest::keyClick(bar->editMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!bar->editMenu()->isVisible());
    }
};

WORKAREA_DISPLAY_TEST_MAIN(tst_MenuBar)

#include "tst_menubar.moc"
