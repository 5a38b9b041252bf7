// The message centre on a private X server: its states against a local message service, the page view's
// certificate checks, windows the page opens, and closing while the service is slow.
#include "../OnlineTestEnv.h"
#include "../OnlineTestServer.h"

#include "online/messagecenter/QGMMessageCenterDlg.h"
#include "online/messagecenter/QGMWebWgt.h"
#include "tests/support/XvfbServer.h"
#include "widgets/QGMHelpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace {

constexpr int kPageTimeout = 60000; // the first page of a run starts the browser processes

// A mail link over the top 150 px, for a real click.
const char kPage[] = "<html><body style='margin:0;background:#2050a0;color:white'>"
                     "<a href='mailto:help@quorvel.invalid' style='display:block;height:150px;color:white'>Write to us</a>"
                     "<h1>Two messages</h1></body></html>";

// Xvfb and openbox for the whole run, ended by their own handles.
struct PrivateDisplay
{
    testsupport::BoundProcess server, windowManager;

    bool start()
    {
        const QByteArray display =
            testsupport::startXvfb(server, QStringLiteral("Xvfb"), {"-nolisten", "tcp", "-screen", "0", "1280x900x24"});
        if (display.isEmpty())
            return false;
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
        return windowManager.waitForStarted(10000);
    }
    ~PrivateDisplay()
    {
        for (QProcess *p : {&windowManager, &server}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(2000);
        }
    }
};

// Takes the addresses handed to the desktop, per scheme.
class DesktopCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class TestOnlineMessageCenter : public QObject
{
    Q_OBJECT

private:
    OnlineTestEnv *m_env = nullptr;
    OnlineTestServer *m_service = nullptr;
    OnlineTestServer *m_selfSigned = nullptr;
    OnlineTestServer *m_wrongHost = nullptr;
    DesktopCatcher m_web, m_mail, m_file;

    QString stateUrl() const
    {
        return m_service->url(QStringLiteral("/api/infomercial/readState?pid=97000&did=0A1B2C3D4E5F"));
    }
    static QString pageUrl(const OnlineTestServer *server)
    {
        return server->url(QStringLiteral("/happ/#/infomercials?pid=97000&did=0A1B2C3D4E5F&appver=1.0.0"));
    }
    void answerState(const QVariantMap &route)
    {
        m_service->setRoute(QStringLiteral("/api/infomercial/readState"), route);
    }
    int requestsTo(const QString &prefix) const
    {
        int count = 0;
        for (const OnlineTestServer::Request &request : m_service->requests())
            count += request.path.startsWith(prefix) ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        m_service = new OnlineTestServer;
        m_selfSigned = new OnlineTestServer(OnlineTestServer::SelfSigned);
        m_wrongHost = new OnlineTestServer(OnlineTestServer::WrongHost);
        for (OnlineTestServer *server : {m_service, m_selfSigned, m_wrongHost}) {
            QVERIFY2(server->start(), qPrintable(server->errorText()));
            server->setRoute(QStringLiteral("/happ/"), {{"body", QString::fromLatin1(kPage)},
                                                        {"headers", QVariantMap{{"Content-Type", "text/html"}}}});
        }
        m_env->set({{QStringLiteral("network/caFile"), OnlineTestServer::caFile()}});
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_web, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_mail, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_file, "open");
    }
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        delete m_wrongHost;
        delete m_selfSigned;
        delete m_service;
        delete m_env;
    }

    // The page is asked for only after the service has confirmed at least one message.
    void emptyState_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no messages") << R"({"status":true,"total":0,"read":0,"unread":0})";
        QTest::newRow("total as a string") << R"({"status":true,"total":"3","read":0,"unread":3})";
        QTest::newRow("status not true") << R"({"status":"true","total":3,"read":0,"unread":3})";
    }
    void emptyState()
    {
        QFETCH(QString, answer);
        answerState({{"body", answer}});
        const int pagesBefore = requestsTo(QStringLiteral("/happ/"));
        QGMMessageCenterDlg dialog;
        dialog.show();
        dialog.load(pageUrl(m_service), stateUrl());
        QCOMPARE(dialog.viewState(), QGMMessageCenterDlg::StateLoading);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.viewState(), QGMMessageCenterDlg::StateEmpty, 20000);
        QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("The Message Center is empty."));
        QVERIFY(dialog.statusLabel()->isVisible());
        QVERIFY(!dialog.webWidget()->isVisible());
        QCOMPARE(requestsTo(QStringLiteral("/happ/")), pagesBefore);
    }

    // A query that gets no answer shows the no-network state; F5 asks again, and once the page is shown F5 does
    // nothing.
    void noNetworkThenRetry_data()
    {
        QTest::addColumn<bool>("noServer");
        QTest::newRow("no server") << true;
        QTest::newRow("service error") << false;
    }
    void noNetworkThenRetry()
    {
        QFETCH(bool, noServer);
        answerState({{"status", 503}, {"body", "busy"}});
        const QString failing = noServer ? QStringLiteral("https://127.0.0.1:%1/api/infomercial/readState?pid=97000")
                                               .arg(closedPort())
                                         : stateUrl();
        QGMMessageCenterDlg dialog;
        dialog.show();
        dialog.load(pageUrl(m_service), failing);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.viewState(), QGMMessageCenterDlg::StateNoNetwork, 20000);
        QVERIFY(dialog.statusLabel()->text().contains(QStringLiteral(">F5</a>")));

        if (!noServer)
            answerState({{"body", R"({"status":true,"total":2,"read":1,"unread":1})"}});
        QTest::keyClick(&dialog, Qt::Key_F5);
        QCOMPARE(dialog.viewState(), QGMMessageCenterDlg::StateLoading);
        if (noServer) {
            QTRY_COMPARE_WITH_TIMEOUT(dialog.viewState(), QGMMessageCenterDlg::StateNoNetwork, 20000);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(dialog.viewState(), QGMMessageCenterDlg::StatePage, kPageTimeout);
        QVERIFY(dialog.webWidget()->isVisible());
        QVERIFY(!dialog.statusLabel()->isVisible());

        const int queries = requestsTo(QStringLiteral("/api/infomercial/readState"));
        QTest::keyClick(&dialog, Qt::Key_F5);
        QTest::qWait(300);
        QCOMPARE(dialog.viewState(), QGMMessageCenterDlg::StatePage);
        QCOMPARE(requestsTo(QStringLiteral("/api/infomercial/readState")), queries);
    }

    // A page that cannot be loaded, a certificate that does not verify included, gives the no-network state.
    void failedPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("self-signed certificate") << pageUrl(m_selfSigned);
        QTest::newRow("certificate of another host") << pageUrl(m_wrongHost);
        QTest::newRow("no server") << QStringLiteral("https://127.0.0.1:%1/happ/").arg(closedPort());
        QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:%1/happ/").arg(m_service->port());
    }
    void failedPage()
    {
        QFETCH(QString, page);
        answerState({{"body", R"({"status":true,"total":1})"}});
        QGMMessageCenterDlg dialog;
        dialog.show();
        dialog.load(page, stateUrl());
        QTRY_COMPARE_WITH_TIMEOUT(dialog.viewState(), QGMMessageCenterDlg::StateNoNetwork, kPageTimeout);
        QVERIFY(!dialog.webWidget()->isVisible());
        QVERIFY(dialog.statusLabel()->text().contains(QStringLiteral("F5")));
    }

    // Windows the page opens go to the desktop's browser when they are web or mail addresses, never file ones,
    // and never into the dialog; the page keeps no context menu.
    void newWindowsGoToTheDesktop()
    {
        answerState({{"body", R"({"status":true,"total":1})"}});
        m_web.urls.clear();
        m_mail.urls.clear();
        m_file.urls.clear();
        QGMMessageCenterDlg dialog;
        dialog.show();
        dialog.load(pageUrl(m_service), stateUrl());
        QTRY_COMPARE_WITH_TIMEOUT(dialog.viewState(), QGMMessageCenterDlg::StatePage, kPageTimeout);
        const QUrl pageBefore = dialog.webWidget()->view()->url();

        QWebEnginePage *page = dialog.webWidget()->view()->page();
        page->runJavaScript(QStringLiteral("window.open('file:///etc/hostname');"));
        page->runJavaScript(QStringLiteral("window.open('https://news.quorvel.invalid/item?id=7');"));
        QTRY_COMPARE_WITH_TIMEOUT(m_web.urls.size(), 1, 20000);
        QCOMPARE(m_web.urls.first(), QUrl(QStringLiteral("https://news.quorvel.invalid/item?id=7")));

        // A mail link clicked by the user goes to the desktop's mail program.
        QWebEngineView *view = dialog.webWidget()->view();
        QTRY_VERIFY(view->focusProxy());
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        QTRY_COMPARE_WITH_TIMEOUT(m_mail.urls.size(), 1, 20000);
        QCOMPARE(m_mail.urls.first(), QUrl(QStringLiteral("mailto:help@quorvel.invalid")));

        // The page has no context menu.
        QTest::mouseClick(view->focusProxy(), Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
        QTest::qWait(500);
        QVERIFY(!QApplication::activePopupWidget());

        QVERIFY(m_file.urls.isEmpty());
        QCOMPARE(m_web.urls.size(), 1);
        QCOMPARE(view->url(), pageBefore);
        QCOMPARE(dialog.viewState(), QGMMessageCenterDlg::StatePage);
    }

    // Closing while the service has not answered returns once the transfer has noticed the abort, long before
    // the service would answer.
    void closeDuringSlowQuery()
    {
        answerState({{"delay", 60}, {"body", R"({"status":true,"total":1})"}});
        const int queries = requestsTo(QStringLiteral("/api/infomercial/readState"));
        QGMMessageCenterDlg dialog;
        dialog.show();
        dialog.load(pageUrl(m_service), stateUrl());
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/api/infomercial/readState")), queries + 1, 20000);
        QVERIFY(dialog.stateThread()->isRunning());
        QElapsedTimer timer;
        timer.start();
        dialog.onClose();
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(dialog.stateThread()->isFinished());
        QVERIFY(!dialog.isVisible());
    }
};

int main(int argc, char **argv)
{
    // The browser's sandbox cannot start as root; everywhere else it stays on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    PrivateDisplay display;
    if (!display.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    // As the programs start: windows without the GL driver stack, the page drawn in software. A GL driver loaded
    // here is unloaded before the leak check, with blocks it still pointed to from its own memory.
    preferRasterWindows();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestOnlineMessageCenter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online_messagecenter.moc"
