// The update check against a local HTTPS server with a test CA made by openssl.

#include "platform/system/DesktopUrlOpener.h"
#include "platform/system/UpdateChecker.h"
#include "tests/platform_system/LocalTlsServer.h"

#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>


class tst_UpdateChecker : public QObject
{
    Q_OBJECT

    LocalTlsServer m_server;

    // Passing the CA list in lets one helper cover both accepted and refused certificates. A check
    // that does not finish within 30 seconds yields a default-constructed Result.
    UpdateChecker::Result check(const QList<QSslCertificate> &cas)
    {
        UpdateChecker checker;
        checker.setCheckUrl(QUrl(QStringLiteral("https://127.0.0.1:%1/api/product/version?pid=97000&ver=4.10.0.160")
                                     .arg(m_server.serverPort())));
        // The rows of outcomes_data() are newer, same or older relative to this version, so change
        // them together with it.
        checker.setCurrentVersion(QStringLiteral("4.10.0.160"));
        checker.setExtraCaCertificates(cas);
        QSignalSpy spy(&checker, &UpdateChecker::checkFinished);
        checker.checkNow();
        checker.checkNow(); // ignored while the first runs
        if (!spy.wait(30000))
            return UpdateChecker::Result();
        // The signal's first argument arrives as a QVariant, so Result has to stay a type known to
        // Qt's meta-object system.
        return spy.first().first().value<UpdateChecker::Result>();
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("page");
        QTest::newRow("newer") << QByteArray("{\"version\":\"4.11.0.1\",\"page\":\"https://www.quorvel.invalid/dl\"}") << 200
                               << int(UpdateChecker::NewVersion) << "https://www.quorvel.invalid/dl";
        // A page is sent here, yet none is expected back: it is reported only with a newer
        // version.
        QTest::newRow("same") << QByteArray("{\"version\":\"4.10.0.160\",\"page\":\"https://x.invalid/\"}") << 200
                              << int(UpdateChecker::UpToDate) << "";
        // Parts compare as numbers: 9 is below 10, so 4.9.99 is older, although as text it would
        // sort after 4.10.
        QTest::newRow("older") << QByteArray("{\"version\":\"4.9.99\"}") << 200 << int(UpdateChecker::UpToDate) << "";
        QTest::newRow("malformed") << QByteArray("<rss>") << 200 << int(UpdateChecker::Failed) << "";
        // The whole version must be well formed; reading just the leading 5 would make this a
        // newer version.
        QTest::newRow("bad version") << QByteArray("{\"version\":\"5; rm -rf\",\"page\":\"https://x.invalid/\"}") << 200
                                     << int(UpdateChecker::Failed) << "";
        // 5.0 is newer, but a page that is not a web address fails the whole result.
        QTest::newRow("newer, file page") << QByteArray("{\"version\":\"5.0\",\"page\":\"file:///bin/sh\"}") << 200
                                          << int(UpdateChecker::Failed) << "";
        QTest::newRow("server error") << QByteArray("{}") << 500 << int(UpdateChecker::Failed) << "";
    }

    void outcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, state);
        QFETCH(QString, page);
        m_server.body = body;
        m_server.status = status;
        // The server outlives each row, so earlier requests must go before the exact one-entry
        // comparison below. That comparison also catches a second request from the repeated
        // checkNow().
        m_server.requests.clear();
        const UpdateChecker::Result result = check(m_server.ca);
        QCOMPARE(int(result.state), state);
        QCOMPARE(result.page.toString(), page);
        // The description request and nothing else: no download follows.
        QCOMPARE(m_server.requests, QStringList{"GET /api/product/version?pid=97000&ver=4.10.0.160 HTTP/1.1"});
    }

    void wrongCertificateFails()
    {
        // With an accepted certificate, 9.0 would be a new version, so Failed can't come from the
        // answer's content.
        m_server.body = "{\"version\":\"9.0\",\"page\":\"https://x.invalid/\"}";
        m_server.status = 200;
        m_server.requests.clear();
        QCOMPARE(int(check(m_server.otherCa).state), int(UpdateChecker::Failed));
        QCOMPARE(int(check({}).state), int(UpdateChecker::Failed));
        // The TLS handshake fails before any HTTP request is sent.
        QVERIFY(m_server.requests.isEmpty());
    }

    void plainHttpIsRefused()
    {
        UpdateChecker checker;
        checker.setCheckUrl(QUrl("http://127.0.0.1:1/version"));
        QSignalSpy spy(&checker, &UpdateChecker::checkFinished);
        checker.checkNow();
        // wait() counts only signals emitted while it runs, so even a refusal must be reported
        // after checkNow() has returned.
        QVERIFY(spy.wait(5000));
        QCOMPARE(int(checker.result().state), int(UpdateChecker::Failed));
    }

    void automaticCheckAtMostDaily()
    {
        UpdateChecker checker;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Automatic checks are off until switched on, even when no check was ever made.
        QVERIFY(!checker.isAutomaticCheckDue(now));
        checker.setAutomaticCheck(true);
        QVERIFY(checker.isAutomaticCheckDue(now));
        // The time is passed in, so no waiting is needed: one hour after a check is too soon, 25
        // hours is due.
        checker.setLastCheck(now.addSecs(-3600));
        QVERIFY(!checker.isAutomaticCheckDue(now));
        checker.setLastCheck(now.addSecs(-25 * 3600));
        QVERIFY(checker.isAutomaticCheckDue(now));
        checker.setLastCheck(now.addDays(3)); // a clock set back does not stop checks for good
        QVERIFY(checker.isAutomaticCheckDue(now));
    }

    void versionOrder()
    {
        QCOMPARE(UpdateChecker::compareVersions("4.10.0", "4.9.9"), 1);
        // Missing trailing parts count as zero.
        QCOMPARE(UpdateChecker::compareVersions("4.10", "4.10.0.0"), 0);
        QCOMPARE(UpdateChecker::compareVersions("4.10.0.160", "4.10.0.161"), -1);
    }

    void onlyWebAddressesReachTheDesktop()
    {
        QList<QUrl> opened;
        setDesktopUrlHandler([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        QVERIFY(openDesktopUrl(QUrl("https://www.quorvel.invalid/a")));
        // QUrl lower-cases the scheme, so this counts as http.
        QVERIFY(openDesktopUrl(QUrl("HTTP://www.quorvel.invalid/b")));
        QVERIFY(!openDesktopUrl(QUrl("file:///etc/passwd")));
        QVERIFY(!openDesktopUrl(QUrl("javascript:alert(1)")));
        QVERIFY(!openDesktopUrl(QUrl("/usr/bin/xterm")));
        QVERIFY(!openDesktopUrl(QUrl("smb://host/share")));
        // The handler accepts whatever it gets, so two entries mean the four refused addresses
        // never reached it.
        QCOMPARE(opened.size(), 2);
        // The handler refers to the local list and must not outlive it.
        setDesktopUrlHandler({});
    }
};

// spy.wait() runs an event loop, which needs the application object created here.
QTEST_MAIN(tst_UpdateChecker)
#include "tst_updatechecker.moc"
