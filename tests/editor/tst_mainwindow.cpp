// The editor's main window on a real desktop (Xvfb, openbox, trayer): what closing does, the tray bringing the
// window back, the interface language, the about link and the update button, the user's shortcut table.

#include "editor/common/LanguageTables.h"
#include "editor/QGMAboutDlg.h"
#include "editor/common/SettingsStore.h"
#include "editor/app/MainWindow.h"
#include "online/OnlineSettings.h"
#include "platform/system/DesktopUrlOpener.h"
#include "tests/editor/InstalledFiles.h"
#include "tests/editor/PrivateInstallFolder.h"
#include "tests/editor/WidgetHand.h"
#include "tests/editor/XSession.h"
#include "tests/platform_system/LocalTlsServer.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Counts the close events a window receives.
struct CloseCounter : QObject
{
    // Counted as the event arrives, before the window handles it, so a close that the window then
    // refuses counts as well.
    int closes = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false afterwards passes the event on to the window, so counting does not
        // change what closing does.
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

// Qt keeps the class of the icon's widget private, so it is found by class name. An icon that is
// not shown yet gives nullptr, which lets a caller poll until it appears.
QWidget *trayIconWidget()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QSystemTrayIconSys") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// All cases share one process, one HTTPS server and one URL handler that records into m_opened.
// Whatever a case depends on in them is therefore reset in init() or at the start of the case.
class tst_MainWindow : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;
    LocalTlsServer m_server;

    // The table lives in the user's data folder, not the install folder, which holds the two
    // tables it can be made from.
    QString userShortcutFile()
    {
        QString path = userAppDataPath("Quorvel Cutbench") + "/shortcut.xml";
        normalizeNativePath(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        // The tray is a separate program that may take a while to come up, and the tray cases
        // cannot run without it.
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
        // The product's web service is the local HTTPS server, trusted through its test CA.
        QVERIFY(m_server.start());
        // Written only after the server has started, because the port is known only then, and
        // before reload(), which picks the file up.
        writeInstalled("/online/online.ini",
                       QStringLiteral("[product]\nbrand=Quorvel\nid=97000\n[endpoints]\nbrand\\Quorvel=https://127.0.0.1:%1/api/\n"
                                      "pageHost=https://www.quorvel.invalid\n[analytics]\nusage=false\n"
                                      "[network]\ncaFile=%2\n")
                           .arg(m_server.serverPort())
                           .arg(m_server.caFile())
                           .toUtf8());
        OnlineSettings::reload();
        // The handler records the address and reports success, so a test can compare what would
        // have been opened.
        setDesktopUrlHandler([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }

    void init()
    {
        m_opened.clear();
        // Runs before each data row too. A language or close choice stored by one row would
        // otherwise decide the next, and the shortcut test needs to start without a settings file.
        QFile::remove(settingsFilePath());
    }

    // The stored value is case-sensitive: "Y" quits, while "y" hides to the tray just as "N" does.
    // Without a tray the same "N" minimizes, since a hidden window could not be brought back from
    // there.
    void closeDecision_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<int>("action");
        QTest::newRow("prompt off, stored Y") << "Y" << true << int(MainWindow::Quit);
        QTest::newRow("prompt off, stored N") << "N" << true << int(MainWindow::HideToTray);
        QTest::newRow("prompt off, stored y") << "y" << true << int(MainWindow::HideToTray);
        QTest::newRow("no tray") << "N" << false << int(MainWindow::Minimize);
    }

    void closeDecision()
    {
        QFETCH(QString, stored);
        QFETCH(bool, tray);
        QFETCH(int, action);
        // "N" is the "prompt off" of the row names; both values are in the file before the window
        // exists.
        QVERIFY(writeSetting("REMIND_ITEM", "isShowRemind", "N"));
        QVERIFY(writeSetting("CLOSE_ITEM", "bIsCloseDlg", stored));
        MainWindow window;
        window.setStartState(MainWindow::Ready);
        // The column says whether there is a tray and the setter takes the opposite: tray = false
        // becomes hidden = true.
        window.setTrayHidden(!tray);
        CloseCounter counter;
        // The counter is declared after the window and so is destroyed first; Qt drops a destroyed
        // event filter by itself.
        window.installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.closeButton()->click();
        switch (action) {
        case MainWindow::Quit:
            QTRY_COMPARE_WITH_TIMEOUT(counter.closes, 1, 10000);
            QVERIFY(!window.isVisible());
            break;
        case MainWindow::HideToTray:
            QTRY_VERIFY(!window.isVisible());
            // Quitting also leaves the window invisible; the missing close event is what tells
            // hiding apart from it.
            QCOMPARE(counter.closes, 0);
            break;
        case MainWindow::Minimize:
            QTRY_VERIFY(window.isMinimized());
            // Qt still reports a minimized window as visible, which separates this case from
            // hiding.
            QVERIFY(window.isVisible());
            QCOMPARE(counter.closes, 0);
            break;
        }
    }

    void trayBringsTheHiddenWindowBack()
    {
        MainWindow window;
        window.setStartState(MainWindow::Loading);
        window.setTrayHidden(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.hide();
        QWidget *icon = nullptr;
        // The assignment is part of the condition, so the widget is looked up again at each poll
        // and kept once found.
        QTRY_VERIFY_WITH_TIMEOUT((icon = trayIconWidget()) != nullptr, 20000);
        // While loading, a click on the icon does nothing.
        QTest::mouseClick(icon, Qt::LeftButton);
        // There is no event to wait for when nothing should happen, so a window shown by mistake
        // gets 200 ms to appear.
        QTest::qWait(200);
        QVERIFY(!window.isVisible());
        window.setStartState(MainWindow::Ready);
        // The icon's menu: "Show Window".
        QTest::mouseClick(icon, Qt::RightButton);
        QMenu *menu = window.trayIcon()->contextMenu();
        QTRY_VERIFY(menu->isVisible());
        // Clicks the item's own rectangle, so the choice passes through the menu's mouse handling
        // instead of a direct trigger().
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window.showAction()).center());
        QTRY_VERIFY(window.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A single click brings it back too.
        window.hide();
        QTest::mouseClick(icon, Qt::LeftButton);
        QTRY_VERIFY(window.isVisible());
    }

    // French is listed in Language.xml but its fr.qm is never made, and Klingon is not listed at
    // all. Both end in the English texts and type 0; German gives type 2.
    void language_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("closeTip");
        QTest::addColumn<QString>("showText");
        QTest::addColumn<int>("type");
        QTest::newRow("German") << "German" << QString::fromUtf8("Schließen") << "Fenster zeigen (&S)" << 2;
        QTest::newRow("translation missing") << "French" << "Close" << "Show Window (&S)" << 0;
        QTest::newRow("unknown name") << "Klingon" << "Close" << "Show Window (&S)" << 0;
        QTest::newRow("English") << "English" << "Close" << "Show Window (&S)" << 0;
    }

    void language()
    {
        QFETCH(QString, name);
        QFETCH(QString, closeTip);
        QFETCH(QString, showText);
        QFETCH(int, type);
        const QString folder = appFilePath("/Language");
        // The first row builds the files and the later rows reuse them.
        if (!QFileInfo::exists(folder + "/de.qm")) {
            writeInstalled("/Language/Language.xml",
                           "<Languages>"
                           "<L Language_Name=\"English\" Language_File=\"\" Language_Type=\"English\"/>"
                           "<L Language_Name=\"German\" Language_File=\"de.qm\" Language_Type=\"German\"/>"
                           "<L Language_Name=\"French\" Language_File=\"fr.qm\" Language_Type=\"French\"/>"
                           "</Languages>");
            // The context names must match those the program translates under: QObject for the
            // button tips, QGMInitMainWindow for the tray item. In the XML, &amp;S stands for the
            // &S of the menu text.
            writeInstalled("/Language/de.ts",
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\" language=\"de\">"
                           "<context><name>QObject</name>"
                           "<message><source>Close</source><translation>Schließen</translation></message>"
                           "<message><source>Minimize</source><translation>Minimieren</translation></message>"
                           "</context><context><name>QGMInitMainWindow</name>"
                           "<message><source>Show Window (&amp;S)</source>"
                           "<translation>Fenster zeigen (&amp;S)</translation></message>"
                           "</context></TS>");
            // Needs lrelease on the PATH; if it cannot be started, execute() returns a negative
            // code and the comparison fails.
            QCOMPARE(QProcess::execute("lrelease", {"-silent", folder + "/de.ts", "-qm", folder + "/de.qm"}), 0);
        }
        QVERIFY(writeSetting("Language_item", "Language_Name", name));
        {
            // The inner scope destroys this window before the German one below is built.
            MainWindow window;
            QCOMPARE(window.closeButton()->toolTip(), closeTip);
            QCOMPARE(window.showAction()->text(), showText);
            QCOMPARE(languageType(), type);
        }
        // A change of language at run time: from German to this one.
        QVERIFY(writeSetting("Language_item", "Language_Name", "German"));
        MainWindow window;
        // Proves that German is really loaded, so that the English rows below show the old
        // translation being dropped.
        QVERIFY(window.minimizeButton()->toolTip() == "Minimieren");
        QVERIFY(writeSetting("Language_item", "Language_Name", name));
        // Only the stored name has changed since the window was built, so this call has to read it
        // again.
        window.LangugeChangeSet(true);
        QCOMPARE(window.closeButton()->toolTip(), closeTip);
        QCOMPARE(languageType(), type);
    }

    void aboutLinkReachesTheBrowserOnlyForWebAddresses()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool checked = false;
        // ActOnAbout() returns only when the dialog is closed, so the checks are queued first and
        // run in the dialog's event loop.
        QTimer::singleShot(0, this, [&] {
            QGMAboutDlg *about = nullptr;
            QTRY_VERIFY((about = visibleTopLevel<QGMAboutDlg>()) != nullptr);
            QVERIFY2(about->noticeLabel()->text().contains("Glimmora"), qPrintable(about->noticeLabel()->text()));
            emit about->linkLabel()->linkActivated(about->linkLabel()->text());
            // The page host in online.ini has no final slash; the opened address has one.
            QCOMPARE(m_opened, QList<QUrl>{QUrl("https://www.quorvel.invalid/")});
            about->setLink("https://www.quorvel.invalid/about");
            about->linkLabel()->setText("<a href=\"https://elsewhere.invalid/\">elsewhere</a>");
            // The signal carries another address than the one set with setLink(), and the set one
            // is opened: the label's text does not decide.
            emit about->linkLabel()->linkActivated("https://elsewhere.invalid/");
            QCOMPARE(m_opened.last(), QUrl("https://www.quorvel.invalid/about"));
            const int before = m_opened.size();
            about->setLink("file:///bin/sh");
            emit about->linkLabel()->linkActivated("file:///bin/sh");
            // With a file address set as the link, nothing reaches the handler, so the count stays
            // as it was.
            QCOMPARE(m_opened.size(), before);
            checked = true;
            about->closeButton()->click();
        });
        window.ActOnAbout();
        // A failed check inside the lambda returns from the lambda alone; this flag shows that it
        // ran to its end.
        QVERIFY(checked);
    }

    void updateButtonOpensTheDownloadPage()
    {
        m_server.body = "{\"version\":\"9.0.0.1\",\"page\":\"https://www.quorvel.invalid/download\"}";
        // Windows of earlier cases have queried the same server, and the exact list compared below
        // must hold this case's requests alone.
        m_server.requests.clear();
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The answer comes later and shows its box modally: a timer clicks "Download" once the box is up.
        bool clicked = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QGMMessageBox *box = visibleTopLevel<QGMMessageBox>();
            if (!box || clicked)
                return;
            for (QGMBaseButton *button : box->buttons())
                if (button->resultCode() == QGMMessageBox::YesResult) {
                    // Set before the click, because the click may run events and let the timer
                    // fire again while the box is still up.
                    clicked = true;
                    button->click();
                }
        });
        poll.start(50);
        window.ActOnUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(clicked, 30000);
        QTRY_COMPARE(m_opened, QList<QUrl>{QUrl("https://www.quorvel.invalid/download")});
        // The window's message-state query goes to the same service.
        QCOMPARE(m_server.requests.filter("/api/product/"),
                 QStringList{"GET /api/product/version?pid=97000&ver=4.10.0.160 HTTP/1.1"});
    }

    // An empty userFile means that the user has no table yet. Then the old table is taken if
    // settings existed and the default one if not; an existing user table wins in both cases.
    void shortcutTableIsPreparedOnce_data()
    {
        QTest::addColumn<bool>("settingsExisted");
        QTest::addColumn<QByteArray>("userFile");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("first start") << false << QByteArray() << QByteArray("<ROOTITEM from=\"default\"/>");
        QTest::newRow("earlier version") << true << QByteArray() << QByteArray("<ROOTITEM from=\"old\"/>");
        QTest::newRow("user table kept") << true << QByteArray("<ROOTITEM from=\"mine\"/>") << QByteArray("<ROOTITEM from=\"mine\"/>");
        QTest::newRow("user table kept, first start") << false << QByteArray("<ROOTITEM from=\"mine\"/>") << QByteArray("<ROOTITEM from=\"mine\"/>");
    }

    void shortcutTableIsPreparedOnce()
    {
        QFETCH(bool, settingsExisted);
        QFETCH(QByteArray, userFile);
        QFETCH(QByteArray, expected);
        writeInstalled("/keyboard/shortcutDefault.xml", "<ROOTITEM from=\"default\"/>");
        writeInstalled("/keyboard/shortcutOld.xml", "<ROOTITEM from=\"old\"/>");
        const QString user = userShortcutFile();
        QFile::remove(user);
        if (!userFile.isEmpty()) {
            // The block ends the file's life, which flushes and closes it before
            // prepareShortcutFile() looks at it.
            QFile file(user);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userFile);
        }
        MainWindow::prepareShortcutFile(settingsExisted);
        QCOMPARE(readAll(user), expected);
        // Through the window: whether the settings file existed before this start decides.
        QFile::remove(user);
        // The key itself is meaningless: writing it creates the settings file that init() removed.
        if (settingsExisted)
            QVERIFY(writeSetting("Any_Key", "Any_Value", "1"));
        MainWindow window;
        // The user table was removed above for each row, so the "kept" rows also get a fresh table
        // here and the expected column does not apply.
        QCOMPARE(readAll(user), settingsExisted ? QByteArray("<ROOTITEM from=\"old\"/>") : QByteArray("<ROOTITEM from=\"default\"/>"));
    }
};

int main(int argc, char **argv)
{
    // A negative result means that this process goes on with the tests; otherwise the value is the
    // exit code to pass on.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    QTemporaryDir folders;
    usePrivateHome(folders);
    // Without a session bus Qt shows the tray icon as an X11 widget, the one trayIconWidget()
    // looks for, instead of announcing it over D-Bus.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Declared before the application, so the display outlives it on the way out.
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    // Qt chooses its platform plugin while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // The cases close and hide their last window on purpose; by default Qt would then ask the
    // application to quit in the middle of the run.
    app.setQuitOnLastWindowClosed(false);
    tst_MainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
