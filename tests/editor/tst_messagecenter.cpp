// The main window's message centre on a real desktop (Xvfb, openbox, trayer) against a local HTTPS message service
// trusted through its test CA: the unread badge after each kind of answer, the centre offered at start only while
// the user wants it, its box stored, the usage events of the button and the box, and a window closed while the
// service hangs.

#include "editor/common/SettingsStore.h"
#include "editor/app/MainWindow.h"
#include "online/OnlineSettings.h"
#include "online/QGetMsgStateThread.h"
#include "online/messagecenter/QGMMessageCenterDlg.h"
#include "online/messagecenter/QGMWebWgt.h"
#include "tests/editor/InstalledFiles.h"
#include "tests/editor/PrivateInstallFolder.h"
#include "tests/editor/WidgetHand.h"
#include "tests/editor/XSession.h"
#include "tests/online/OnlineTestServer.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMWidget.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Acts on the message centre once it runs modally (polled, so the call that opens it can block meanwhile); counts
// how many came up.
class CentreHand : public QObject
{
public:
    explicit CentreHand(std::function<void(QGMMessageCenterDlg *)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QGMMessageCenterDlg *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == m_last)
                return;
            m_last = dialog;
            ++opened;
            m_act(dialog);
            if (dialog->isVisible())
                dialog->closeButton()->click();
        });
        m_timer.start(10);
    }
    int opened = 0;

private:
    std::function<void(QGMMessageCenterDlg *)> m_act;
    QTimer m_timer;
    QPointer<QGMMessageCenterDlg> m_last;
};

void clickBox(QGMMessageCenterDlg *dialog)
{
    QGMCheckBox *box = dialog->checkBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
}

} // namespace

class tst_MessageCenter : public QObject
{
    Q_OBJECT

    OnlineTestServer m_service;

    // The installation's online settings: the message service and the collector on the local server, or the
    // service on a port where nothing listens.
    void useService(bool reachable)
    {
        const QString base = reachable ? m_service.baseUrl()
                                       : QStringLiteral("https://127.0.0.1:%1").arg(closedPort());
        writeInstalled("/online/online.ini",
                       QStringLiteral("[product]\nbrand=Quorvel\nid=97000\neditorName=Quorvel Cutbench\n"
                                      "[endpoints]\nbrand\\Quorvel=%1/api/\npageHost=%2\ncollector=%2\n"
                                      "[analytics]\nusage=true\n[network]\ntimeout=60\nconnectTimeout=30\ncaFile=%3\n")
                           .arg(base, m_service.baseUrl(), m_service.caFile())
                           .toUtf8());
        OnlineSettings::reload();
    }
    void answerState(const QVariantMap &route)
    {
        m_service.setRoute(QStringLiteral("/api/infomercial/readState"), route);
    }
    QList<OnlineTestServer::Request> stateRequests() const
    {
        QList<OnlineTestServer::Request> found;
        for (const OnlineTestServer::Request &request : m_service.requests())
            if (request.path.startsWith(QLatin1String("/api/infomercial/readState")))
                found << request;
        return found;
    }
    // The usage events that reached the collector since the given count of requests, as "name label".
    QStringList events(int since) const
    {
        QStringList names;
        const auto requests = m_service.requests();
        for (int i = since; i < requests.size(); ++i) {
            if (!requests[i].path.startsWith(QLatin1String("/collect")))
                continue;
            const QUrlQuery query(QUrl(requests[i].path).query());
            names << (query.queryItemValue("ea", QUrl::FullyDecoded) + " " + query.queryItemValue("el")).trimmed();
        }
        return names;
    }
    // Waits for the window's query to end and its answer to reach the badge.
    static void waitQueryEnd(MainWindow &window)
    {
        QTRY_VERIFY_WITH_TIMEOUT(window.messageStateThread() && window.messageStateThread()->isFinished(), 20000);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorText()));
        writeInstalled("/GAConfigure.dat", readAll(CB_SOURCE_DIR "/resources/GAConfigure.dat"));
        useService(true);
    }

    void init() { QFile::remove(settingsFilePath()); }

    // The badge shows only for a confirmed unread message, and only once the answer is in; every other answer
    // hides a badge that was shown before.
    void badge_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QVariantMap>("route");
        QTest::addColumn<bool>("shown");
        QTest::newRow("unread 3") << true
                                  << QVariantMap{{"body", R"({"status":true,"total":5,"read":2,"unread":3})"},
                                                 {"delay", 1}}
                                  << true;
        QTest::newRow("unread 0, total 5")
            << true << QVariantMap{{"body", R"({"status":true,"total":5,"read":5,"unread":0})"}} << false;
        QTest::newRow("status false")
            << true << QVariantMap{{"body", R"({"status":false,"total":5,"read":2,"unread":3})"}} << false;
        QTest::newRow("malformed JSON") << true << QVariantMap{{"body", R"({"status":true,"total":5,"unread":3)"}}
                                        << false;
        QTest::newRow("no server") << false << QVariantMap() << false;
    }
    void badge()
    {
        QFETCH(bool, reachable);
        QFETCH(QVariantMap, route);
        QFETCH(bool, shown);
        useService(reachable);
        answerState(route);
        const int asked = stateRequests().size();
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *badge = window.unreadBadge();
        QCOMPARE(badge->parentWidget(), window.messageButton());
        // Nothing is shown before the answer.
        QVERIFY(!badge->isVisible());
        waitQueryEnd(window);
        QCOMPARE(badge->isVisible(), shown);
        if (reachable) {
            const QList<OnlineTestServer::Request> requests = stateRequests();
            QCOMPARE(requests.size(), asked + 1);
            const QUrl url(requests.last().path);
            QCOMPARE(url.path(), QString("/api/infomercial/readState"));
            QCOMPARE(QUrlQuery(url).queryItemValue("pid"), QString("97000"));
            QCOMPARE(QUrlQuery(url).queryItemValue("did"), MainWindow::deviceId());
            QVERIFY(!MainWindow::deviceId().isEmpty());
        }
        if (shown) {
            // Wholly on its button, not cut off by it.
            QVERIFY(window.messageButton()->rect().contains(badge->geometry()));
            QVERIFY(window.grab(QRect(window.messageButton()->x() - 300, 0, 420, 32))
                        .save(QStringLiteral(CB_BINARY_DIR "/tests/editor/messagecenter_badge.png")));
            return;
        }
        // A badge shown by an earlier answer goes with this one.
        badge->show();
        window.refreshMsgStateInfo();
        waitQueryEnd(window);
        QVERIFY(!badge->isVisible());
    }

    // Offered at start while the setting is "Y": ticking the box stores "N" and the next offer does nothing; the
    // button still opens it, with the box ticked, and unticking stores "Y". Only the button counts as a use of the
    // button; both box changes are counted.
    void offeredWhileWanted()
    {
        useService(true);
        answerState({{"body", R"({"status":true,"total":0,"read":0,"unread":0})"}});
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        waitQueryEnd(window);
        const int since = m_service.requests().size();
        QString page;
        {
            CentreHand hand([&](QGMMessageCenterDlg *dialog) {
                page = dialog->webWidget()->url();
                QVERIFY(dialog->checkBox() && !dialog->checkBox()->isChecked());
                QTRY_COMPARE_WITH_TIMEOUT(dialog->viewState(), QGMMessageCenterDlg::StateEmpty, 20000);
                clickBox(dialog);
            });
            window.offerMessageCenter();
            QCOMPARE(hand.opened, 1);
        }
        const QUrl pageUrl(page);
        QCOMPARE(pageUrl.toString(QUrl::RemoveFragment), m_service.url("/happ/"));
        QVERIFY2(pageUrl.fragment().startsWith("/infomercials?"), qPrintable(page));
        const QUrlQuery pageQuery(pageUrl.fragment().section('?', 1));
        QCOMPARE(pageQuery.queryItemValue("pid"), QString("97000"));
        QCOMPARE(pageQuery.queryItemValue("did"), MainWindow::deviceId());
        QCOMPARE(pageQuery.queryItemValue("appver"), QString("4.10.0.160"));
        QCOMPARE(readSetting("REMIND_ITEM", "isShowMsgCenterDlg", "?"), QString("N"));

        {
            CentreHand hand([](QGMMessageCenterDlg *) {});
            window.offerMessageCenter();
            QTest::qWait(200);
            QCOMPARE(hand.opened, 0);
        }

        {
            CentreHand hand([](QGMMessageCenterDlg *dialog) {
                QVERIFY(dialog->checkBox()->isChecked());
                clickBox(dialog);
            });
            window.messageButton()->click();
            QCOMPARE(hand.opened, 1);
        }
        QCOMPARE(readSetting("REMIND_ITEM", "isShowMsgCenterDlg", "?"), QString("Y"));
        QTRY_COMPARE_WITH_TIMEOUT(events(since),
                                  QStringList({"Message center at start-up 1", "Message center",
                                               "Message center at start-up 0"}),
                                  20000);
    }

    // Closing the centre with the box as it was stores nothing; the badge is asked again after it.
    void closedUnchangedStoresNothing()
    {
        useService(true);
        answerState({{"body", R"({"status":true,"total":0,"read":0,"unread":0})"}});
        QVERIFY(writeSetting("REMIND_ITEM", "isShowMsgCenterDlg", "Y"));
        MainWindow window;
        waitQueryEnd(window);
        const QByteArray before = readAll(settingsFilePath());
        const int asked = stateRequests().size();
        CentreHand hand([](QGMMessageCenterDlg *dialog) {
            QTRY_COMPARE_WITH_TIMEOUT(dialog->viewState(), QGMMessageCenterDlg::StateEmpty, 20000);
        });
        window.offerMessageCenter();
        QCOMPARE(hand.opened, 1);
        QCOMPARE(readAll(settingsFilePath()), before);
        // The centre's own query and the window's refresh after it.
        QTRY_COMPARE_WITH_TIMEOUT(stateRequests().size(), asked + 2, 20000);
    }

    // As root the centre's browser ends the whole process unless its sandbox is switched off: then the centre stays
    // shut (the editor lives on), whether offered or asked for.
    void notOpenedWhereItsBrowserCannotStart_data()
    {
        QTest::addColumn<QByteArray>("disableSandbox");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("opens");
        QTest::newRow("sandbox on") << QByteArray() << QByteArray("--disable-gpu") << false;
        QTest::newRow("switched off") << QByteArray("1") << QByteArray("--disable-gpu") << true;
        QTest::newRow("no-sandbox flag") << QByteArray() << QByteArray("--disable-gpu --no-sandbox") << true;
    }
    void notOpenedWhereItsBrowserCannotStart()
    {
        if (geteuid() != 0)
            QSKIP("the browser refuses only root");
        QFETCH(QByteArray, disableSandbox);
        QFETCH(QByteArray, flags);
        QFETCH(bool, opens);
        useService(true);
        answerState({{"body", R"({"status":true,"total":0,"read":0,"unread":0})"}});
        const QByteArray savedDisable = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const QByteArray savedFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (disableSandbox.isEmpty())
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        else
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", disableSandbox);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        MainWindow window;
        CentreHand hand([](QGMMessageCenterDlg *) {});
        window.offerMessageCenter();
        window.messageButton()->click();
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", savedDisable);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", savedFlags);
        QCOMPARE(hand.opened, opens ? 2 : 0);
    }

    // A service that takes the request and never answers neither holds up the window nor its end.
    void closedWhileTheServiceHangs()
    {
        useService(true);
        answerState({{"silent", true}});
        const int asked = stateRequests().size();
        QElapsedTimer timer;
        auto window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(stateRequests().size(), asked + 1, 20000);
        QGetMsgStateThread *thread = window->messageStateThread();
        QVERIFY(thread->isRunning());
        QPointer<QGetMsgStateThread> watch(thread);
        timer.start();
        window.reset();
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(watch.isNull());
    }
};

int main(int argc, char **argv)
{
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    // The skin images of the built installation folder.
    QFile::link(QStringLiteral(CB_INSTALL_DIR "/image"), QString::fromLocal8Bit(qgetenv("CB_TEST_PRIVATE_FOLDER")) + "/image");
    QTemporaryDir folders;
    usePrivateHome(folders);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The centre's page view: its browser's sandbox cannot start as root, and Xvfb has no GPU.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    tst_MessageCenter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagecenter.moc"
