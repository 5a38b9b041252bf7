// The keys of the installed shortcut table pressed on a real main window (Xvfb, openbox, keys typed with
// xdotool): each of the 30 commands reaches its action and only it. Then the keyboard settings dialog moves
// Split to Ctrl+K: the keys, the tool tips, the user's file and the next start follow; a cancelled dialog
// changes nothing; a stored Ctrl+Shift+Greater is bound on the period key.

#include "editor/QGMAppShortcutManager.h"
#include "editor/QMenuBarManager.h"
#include "editor/QMenuController.h"
#include "editor/QShortcutManager.h"
#include "editor/QShortcutSetWgt.h"
#include "editor/QkeyboardSettingDlg.h"
#include "editor/app/MainWindow.h"
#include "tests/editor/InstalledFiles.h"
#include "tests/editor/ModalBoxAnswer.h"
#include "tests/workarea/WorkAreaTestMain.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/view/QTLCutBtnDrawWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTLOperateToolWgt.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QMetaMethod>
#include <QProcess>
#include <QShortcut>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every signal of the objects, counted; "signal name" -> emissions since the last reset.
class SignalLog : public QObject
{
public:
    void watch(QObject *object, const QStringList &ignored = {})
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal || ignored.contains(QString::fromLatin1(method.name())))
                continue;
            auto *spy = new QSignalSpy(object, QByteArray("2" + method.methodSignature()).constData());
            m_spies.push_back({QString::fromLatin1(method.name()), std::unique_ptr<QSignalSpy>(spy)});
        }
    }
    void reset()
    {
        for (auto &s : m_spies)
            s.second->clear();
    }
    QStringList fired() const
    {
        QStringList names;
        for (const auto &s : m_spies)
            for (int i = 0; i < s.second->count(); ++i)
                names << s.first;
        return names;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

bool typeKeys(const QString &keys)
{
    return QProcess::execute("xdotool", {"key", "--clearmodifiers", keys}) == 0;
}

// Acts on the keyboard dialog once the window has opened it modally.
void whenDialogOpens(const std::function<void(QkeyboardSettingDlg *)> &act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto *dialog = qobject_cast<QkeyboardSettingDlg *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start(20);
}

// The time since the keyboard focus last moved: an X focus event for one of our windows, or Qt's focus window
// changing (a destroyed dialog moves it without any X event).
class FocusMoves : public QObject, public QAbstractNativeEventFilter
{
public:
    FocusMoves()
    {
        m_last.start();
        qApp->installNativeEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { m_last.restart(); });
    }
    ~FocusMoves() override { qApp->removeNativeEventFilter(this); }
    qint64 sinceLast() const { return m_last.elapsed(); }
    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        // The first byte of every X event is its type; the top bit marks one sent by another client.
        constexpr quint8 kFocusIn = 9, kFocusOut = 10;
        if (type != "xcb_generic_event_t")
            return false;
        const quint8 kind = *static_cast<const quint8 *>(message) & 0x7f;
        if (kind == kFocusIn || kind == kFocusOut)
            m_last.restart();
        return false;
    }

private:
    QElapsedTimer m_last;
};

} // namespace

class tst_ShortcutKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;
    SignalLog m_log;
    std::unique_ptr<FocusMoves> m_focusMoves;
    // Split's flag follows the playhead (an empty timeline has nothing to split) and the player may report its
    // time at any moment: while the tests want every command on, it is put back at once.
    bool m_keepSplitOn = false;
    QMetaObject::Connection m_splitKeeper;

    void activate(QWidget *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // After a modal dialog Qt may still count the window active while the X focus went elsewhere.
        QCOMPARE(QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window->winId())}), 0);
        QTRY_VERIFY(window->isActiveWindow());
        // No field may take the keys for itself: they go to the window.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
    }

    void enableEditMenu()
    {
        QMenuController::EditState state;
        state.fill(true);
        // Deselect All carries the platform's Deselect key, Ctrl+Shift+A, which is Archive Project's too.
        state[QMenuController::EditDeselectAll] = false;
        state[QMenuController::KeyboardRipple] = false;
        QMenuController *controller = m_window->menuController();
        m_keepSplitOn = true;
        if (!m_splitKeeper)
            m_splitKeeper = connect(controller, &QMenuController::emitEidtEnableChange, this, [this, controller] {
                QMenuController::EditState now = controller->editState();
                if (m_keepSplitOn && !now[QMenuController::EditSplit]) {
                    now[QMenuController::EditSplit] = true;
                    controller->setEditState(now);
                }
            });
        controller->setEditState(state);
    }

    // Presses the keys and waits for the window to have handled them.
    QStringList press(const QString &keys)
    {
        // The X server's active window must be ours, and Qt must have seen it become so and kept it: after a
        // dialog closes, its focus may come back to the window late on a slow build, and Qt may still drop the
        // window's activation up to 400 ms after the dialog's focus went; keys sent before then go nowhere.
        // The limits below are a failure's, not a measure: a machine running the suite twice may take many seconds.
        const QString id = QString::number(m_window->winId());
        QElapsedTimer focusing;
        focusing.start();
        bool focused = false;
        while (focusing.elapsed() < 60000) {
            QProcess active;
            active.start("xdotool", {"getactivewindow"});
            active.waitForFinished(5000);
            const bool serverActive = active.readAllStandardOutput().trimmed() == id.toLatin1();
            if (serverActive && m_window->isActiveWindow() && m_focusMoves->sinceLast() >= 600) {
                focused = true;
                break;
            }
            if (!serverActive)
                QProcess::execute("xdotool", {"windowactivate", "--sync", id});
            else if (!m_window->isActiveWindow())
                m_window->activateWindow();
            QTest::qWait(50);
        }
        if (!focused)
            return {QStringLiteral("the window never became active")};
        m_log.reset();
        // Ctrl+F12, taken by no command, arrives after the keys: once it is seen, the keys have been handled.
        if (!typeKeys(keys) || !typeKeys(QStringLiteral("ctrl+F12")))
            return {QStringLiteral("xdotool failed")};
        QElapsedTimer waited;
        waited.start();
        while (!m_log.fired().contains("markerSeen") && waited.elapsed() < 60000)
            QTest::qWait(20);
        if (!m_log.fired().contains("markerSeen"))
            return {QStringLiteral("the keys never arrived")};
        QStringList fired = m_log.fired();
        fired.removeAll("markerSeen");
        return fired;
    }

private slots:
    void initTestCase()
    {
        // The installed tables, in the run's own installation folder.
        QDir().mkpath(appFilePath("/keyboard"));
        for (const char *name : {"/keyboard/shortcutDefault.xml", "/keyboard/shortcutOld.xml"})
            QVERIFY(QFile::exists(appFilePath(name)) || QFile::copy(QStringLiteral(CB_SOURCE_DIR "/resources") + name, appFilePath(name)));
        QFile::remove(MainWindow::userShortcutFilePath());
        MainWindow::prepareShortcutFile(false);
        QVERIFY(QFile::exists(MainWindow::userShortcutFilePath()));
        m_focusMoves = std::make_unique<FocusMoves>();
        m_window = std::make_unique<MainWindow>();
        m_window->afterLoad();
        QMenuController *controller = m_window->menuController();
        // Commands that would open dialogs, leave the window or the screen are seen by their signal only.
        for (const char *signal : {SIGNAL(emitNewProject()), SIGNAL(emitOpenProject()), SIGNAL(emitProjectSave()),
                                   SIGNAL(emitProjectSaveAs()), SIGNAL(emitPreferences()), SIGNAL(emitProjectExit()),
                                   SIGNAL(emitHelp()), SIGNAL(emitProjectArchive()), SIGNAL(emitFullSrceen()),
                                   SIGNAL(emitPlayPause())})
            QObject::disconnect(controller, signal, nullptr, nullptr);
        m_log.watch(controller, {"emitEidtEnableChange"});
        m_log.watch(m_window->shortcutManager());
        auto *marker = new QShortcut(QKeySequence("Ctrl+F12"), m_window.get());
        marker->setObjectName("markerSeen");
        connect(marker, &QShortcut::activated, m_window.get(), [this] { emit markerSeen(); });
        m_log.watch(this);
        activate(m_window.get());
    }

    void cleanupTestCase() { m_window.reset(); }

    void everyCommandReachesItsAction_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("signal");
        const struct
        {
            int id;
            const char *keys;
            const char *signal;
        } rows[] = {
            {1, "ctrl+n", "emitNewProject"},          {2, "ctrl+o", "emitOpenProject"},
            {3, "ctrl+s", "emitProjectSave"},         {4, "ctrl+shift+s", "emitProjectSaveAs"},
            {5, "ctrl+shift+comma", "emitPreferences"}, {6, "ctrl+w", "emitProjectExit"},
            {7, "ctrl+z", "emitUndo"},                {8, "ctrl+shift+z", "emitRedo"},
            {9, "ctrl+c", "emitCopy"},                {10, "ctrl+v", "emitPaste"},
            {11, "ctrl+x", "emitShear"},              {12, "Delete", "emitDelete"},
            {13, "shift+Delete", "emitDelPipple"},    {14, "ctrl+b", "emitSplit"},
            {15, "ctrl+a", "emitSelAll"},             {16, "shift+Left", "emitProBegin"},
            {17, "shift+Right", "emitProEnd"},        {18, "space", "emitPlayPause"},
            {19, "ctrl+slash", "emitStop"},           {20, "alt+Return", "emitFullSrceen"},
            {21, "Left", "emitPreviousFrame"},        {22, "Right", "emitNextFrame"},
            {23, "F1", "emitHelp"},                   {24, "shift+m", "emitAddMarker"},
            {25, "shift+z", "emitZoomFit"},           {26, "ctrl+equal", "emitZoomIn"},
            {27, "ctrl+minus", "emitZoomOut"},        {28, "ctrl+shift+a", "emitProjectArchive"},
            {29, "ctrl+g", "emitGroup"},              {30, "ctrl+alt+g", "emitUnGroup"},
        };
        for (const auto &row : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(row.id).arg(row.keys)))
                << row.id << QString::fromLatin1(row.keys) << QString::fromLatin1(row.signal);
    }

    void everyCommandReachesItsAction()
    {
        QFETCH(int, id);
        QFETCH(QString, keys);
        QFETCH(QString, signal);
        QVERIFY(m_window->isActiveWindow());
        enableEditMenu();
        // The changes of the keyboard flag of Ripple Delete: the window raises it for the key, the menu's Ripple
        // Delete reads it (the keyboard's analytics event) and lowers it; no other key touches it.
        QList<bool> rippleFlag;
        QMenuController *controller = m_window->menuController();
        const QMetaObject::Connection watch = connect(controller, &QMenuController::emitEidtEnableChange, this, [&] {
            const bool raised = controller->editState()[QMenuController::KeyboardRipple];
            if (raised != (rippleFlag.isEmpty() ? false : rippleFlag.last()))
                rippleFlag << raised;
        });
        QCOMPARE(press(keys), QStringList{signal});
        disconnect(watch);
        QCOMPARE(rippleFlag, id == 13 ? QList<bool>({true, false}) : QList<bool>());
        // The window's table knows the key as this command's.
        QVERIFY(!m_window->appShortcutManager()->shortcutText(id).isEmpty());
    }

    void disabledRippleDeleteLeavesTheKeyboardFlagDown()
    {
        // The action cannot run, so nothing would lower the flag; a later menu click would count as the keyboard's.
        QMenuController *controller = m_window->menuController();
        QMenuController::EditState state = controller->editState();
        state.fill(false);
        m_keepSplitOn = false;
        controller->setEditState(state);
        QCOMPARE(press("shift+Delete"), QStringList());
        QVERIFY(!controller->editState()[QMenuController::KeyboardRipple]);
        enableEditMenu();
    }

    void cancelledDialogChangesNothing()
    {
        const QByteArray before = readAll(MainWindow::userShortcutFilePath());
        whenDialogOpens([](QkeyboardSettingDlg *dialog) {
            QSTLineEdit *field = dialog->page()->rowForId(14)->lineEdit();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
            dialog->cancelButton()->click();
        });
        m_window->ActKeyboardSetting();
        QCOMPARE(readAll(MainWindow::userShortcutFilePath()), before);
        QCOMPARE(m_window->appShortcutManager()->shortcutText(14), QStringLiteral("Ctrl + B"));
        activate(m_window.get());
        enableEditMenu();
        QCOMPARE(press("ctrl+b"), QStringList{"emitSplit"});
    }

    // Keys typed into the open dialog are captured there, application-wide ones included: Ctrl+S in Split's
    // field asks about Save Project's key, and the menu's Save Project does not run.
    void keysTypedIntoTheDialogStayThere()
    {
        ModalBoxAnswer answer(QStringLiteral("Cancel"));
        QString shown;
        whenDialogOpens([&](QkeyboardSettingDlg *dialog) {
            QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(dialog->winId())});
            QSTLineEdit *field = dialog->page()->rowForId(14)->lineEdit();
            QTest::mouseClick(field, Qt::LeftButton);
            m_log.reset();
            typeKeys(QStringLiteral("ctrl+s"));
            auto *poll = new QTimer(dialog);
            connect(poll, &QTimer::timeout, dialog, [&, dialog, field, ticks = 0]() mutable {
                // One tick more once the box has gone: its exec has returned and the dialog has answered.
                if (answer.texts.isEmpty() || QApplication::activeModalWidget() != dialog || ++ticks < 2)
                    return;
                shown = field->text();
                dialog->cancelButton()->click();
            });
            poll->start(20);
        });
        m_window->ActKeyboardSetting();
        QCOMPARE(answer.texts, QStringList{QStringLiteral("The \"Ctrl + S\" shortcut is already assigned to the "
                                                          "\"Save Project\" command. Do you wish to replace it?")});
        QCOMPARE(m_log.fired(), QStringList());
        // Declined: the field is left empty until it loses focus.
        QCOMPARE(shown, QString());
        QCOMPARE(m_window->appShortcutManager()->shortcutText(14), QStringLiteral("Ctrl + B"));
    }

    void dialogMovesSplitToCtrlK()
    {
        // The keyboard command of the menu opens the dialog.
        whenDialogOpens([](QkeyboardSettingDlg *dialog) {
            QSTLineEdit *field = dialog->page()->rowForId(14)->lineEdit();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
            // The window-wide shortcuts: Add Marker moves to Ctrl+M, Group is cleared.
            QSTLineEdit *marker = dialog->page()->rowForId(24)->lineEdit();
            marker->setFocus();
            QTest::keyClick(marker, Qt::Key_M, Qt::ControlModifier);
            dialog->page()->rowForId(29)->lineEdit()->deleteButton()->click();
            dialog->grab().save(QStringLiteral(CB_BINARY_DIR "/tests/editor/keyboard_dialog.png"));
            dialog->okButton()->click();
        });
        emit m_window->menuController()->emitKeyboardSetting();
        QCOMPARE(m_window->appShortcutManager()->shortcutText(14), QStringLiteral("Ctrl + K"));
        QCOMPARE(m_window->menuBarManager()->actionForCommand(14)->shortcut(), QKeySequence("Ctrl+K"));
        activate(m_window.get());
        enableEditMenu();
        QCOMPARE(press("ctrl+k"), QStringList{"emitSplit"});
        enableEditMenu();
        QCOMPARE(press("ctrl+b"), QStringList());
        QCOMPARE(press("ctrl+m"), QStringList{"emitAddMarker"});
        QCOMPARE(press("shift+m"), QStringList());
        QCOMPARE(press("ctrl+g"), QStringList());
        QVERIFY(m_window->shortcutManager()->groupShortcut()->key().isEmpty());

        QMainWorkWgt *work = m_window->workArea();
        QVERIFY(work->operateToolBar()->splitButton()->toolTip().contains("Split (Ctrl + K)"));
        QTLCutEventFilter *cut = work->timeline()->trackView()->cutEventFilter();
        QVERIFY(cut && cut->cutButton());
        QCOMPARE(cut->cutButton()->toolTip(), QStringLiteral("Click to split(Ctrl + K)\nDrag to move playhead"));

        const QByteArray file = readAll(MainWindow::userShortcutFilePath());
        QVERIFY(file.contains("<st_item id=\"14\" shortcut=\"67108864*75\" describe=\"Split\" keyboard=\"Ctrl + K\"/>"));
        QCOMPARE(file.count("<st_item"), 30);
        QVERIFY(file.contains("<st_item id=\"29\" shortcut=\"0*33554431\" describe=\"Group\" keyboard=\"\"/>"));

        // The next start reads it back.
        m_window->hide();
        MainWindow next;
        next.afterLoad();
        QCOMPARE(next.menuBarManager()->actionForCommand(14)->shortcut(), QKeySequence("Ctrl+K"));
        QCOMPARE(next.appShortcutManager()->commandForShortcut(Qt::Key_B, Qt::ControlModifier), -1);
    }

    // Stored as captured (Ctrl+Shift+Greater), bound at the next start as Ctrl+Shift+Period, which the period key
    // pressed with Ctrl and Shift reaches.
    void greaterIsBoundOnThePeriodKey()
    {
        QByteArray file = readAll(MainWindow::userShortcutFilePath());
        file.replace("shortcut=\"67108864*75\"", "shortcut=\"100663296*62\"");
        QFile out(MainWindow::userShortcutFilePath());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        out.close();
        m_window->hide();
        MainWindow next;
        next.afterLoad();
        QCOMPARE(next.menuBarManager()->actionForCommand(14)->shortcut(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Period));
        QCOMPARE(next.appShortcutManager()->shortcutText(14), QStringLiteral("Shift + Ctrl + ."));
        QSignalSpy split(next.menuController(), &QMenuController::emitSplit);
        QMenuController::EditState state;
        state.fill(true);
        state[QMenuController::EditDeselectAll] = false;
        next.menuController()->setEditState(state);
        activate(&next);
        QVERIFY(typeKeys("ctrl+shift+period"));
        QTRY_COMPARE_WITH_TIMEOUT(split.count(), 1, 10000);
    }

    // The window-wide shortcuts' signals go to the work area; each connection is proven by disconnecting it (on a
    // window of its own, last: the shared shortcut texts follow the newest window).
    void windowShortcutsReachTheWorkArea()
    {
        MainWindow window;
        QMainWorkWgt *work = window.workArea();
        const struct
        {
            void (QShortcutManager::*key)();
            void (QMainWorkWgt::*command)();
        } wiring[] = {
            {&QShortcutManager::emitPlayPause, &QMainWorkWgt::OnPlayChange},
            {&QShortcutManager::emitZoomIn, &QMainWorkWgt::OnZoomIn},
            {&QShortcutManager::emitZoomOut, &QMainWorkWgt::OnZoomOut},
            {&QShortcutManager::emitBackspace, &QMainWorkWgt::OnDelete},
            {&QShortcutManager::emitShiftBkSpace, &QMainWorkWgt::OnPippleDelete},
            {&QShortcutManager::emitAddMarker, &QMainWorkWgt::OnAddMarker},
            {&QShortcutManager::emitGroup, &QMainWorkWgt::OnGroup},
            {&QShortcutManager::emitUnGroup, &QMainWorkWgt::OnUnGroup},
        };
        for (const auto &w : wiring)
            QVERIFY(QObject::disconnect(window.shortcutManager(), w.key, work, w.command));
    }

signals:
    void markerSeen();
};

WORKAREA_DISPLAY_TEST_MAIN(tst_ShortcutKeys)

#include "tst_shortcutkeys.moc"
