// The install report: one signed request until the service acknowledges it, then never again.
#include "OnlineTestEnv.h"
#include "OnlineTestServer.h"

#include "online/DeviceIdentity.h"
#include "online/StatisticsClient.h"

#include <QCryptographicHash>
#include <QUrlQuery>

// Runs the install report against a local test server and checks what arrives there and whether
// the report then counts as delivered. The slots share one environment, one server and the stored
// reported flag, and Qt Test runs them in the order they are declared. The first slot therefore
// expects a server with no requests yet, while later ones count from the number they find. Slots
// that need the flag unset again delete the file at statisticsKeyPath().
class TestOnlineInstall : public QObject
{
    Q_OBJECT

private:
    OnlineTestEnv *m_env = nullptr;
    OnlineTestServer *m_server = nullptr;

    void reportOnce()
    {
        // Stands for one program start. A false result of the wait fails the test, so the wait has
        // to succeed even in the slots where no request goes out.
        startStatistics(OnlineProgram::Editor);
        QVERIFY(waitForInstallReport(30000));
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        setOnlineIdentity(QStringLiteral("Quorvel"), QStringLiteral("Quorvel Cutbench"), QStringLiteral("97000"));
        // The server has to be started before the settings are written, because the endpoint
        // setting holds the URL it hands out.
        m_server = new OnlineTestServer;
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        m_env->set({{QStringLiteral("network/caFile"), OnlineTestServer::caFile()},
                    {QStringLiteral("endpoints/brand/Quorvel"), m_server->url(QStringLiteral("/api/"))},
                    {QStringLiteral("signature/order"), OnlineTestEnv::reversedSignatureOrder()}});
    }
    void cleanupTestCase()
    {
        delete m_server;
        delete m_env;
    }

    void signedEncodedReport()
    {
        // A fixed device id makes the start of the request path predictable, so it can be compared
        // literally below.
        QVERIFY(storeDeviceId("0A1B2C3D4E5F"));
        m_server->setRoute(QStringLiteral("/api/appuser"), {{QStringLiteral("body"), QStringLiteral("{\"status\": true}")}});
        reportOnce();
        QCOMPARE(m_server->requests().size(), 1);
        const QString path = m_server->requests().first().path;
        QVERIFY(path.startsWith(QStringLiteral("/api/appuser?did=0A1B2C3D4E5F&install_at=")));
        // The summary contains blanks, so a blank in the raw path would mean it was sent
        // unencoded.
        QVERIFY(!path.contains(QLatin1Char(' ')));

        const QUrlQuery query(path.mid(path.indexOf(QLatin1Char('?')) + 1));
        QStringList keys;
        for (const auto &item : query.queryItems())
            keys << item.first;
        // The keys are expected in alphabetical order, with sign between pid and summary. The
        // signature cannot cover itself, so the text rebuilt below has the same order without
        // sign.
        QCOMPARE(keys, (QStringList{"did", "install_at", "pid", "sign", "summary"}));
        // Full decoding gives back the values as they were before URL encoding, which is the form
        // the signature is made over.
        const auto value = [&](const char *key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
        QCOMPARE(value("pid"), QStringLiteral("97000"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{14}$")).match(value("install_at")).hasMatch());
        QVERIFY(value("summary").startsWith(QStringLiteral("Quorvel Cutbench(1.0.0), ")));

        // What the service checks: the signature over the raw values, digits in the agreed order.
        const QByteArray signedText = QStringLiteral("did=%1&install_at=%2&pid=%3&summary=%4")
                                          .arg(value("did"), value("install_at"), value("pid"), value("summary"))
                                          .toUtf8();
        QByteArray expected = QCryptographicHash::hash(signedText, QCryptographicHash::Md5).toHex();
        // Matches the reversed order set in initTestCase: the last of the 32 hex digits comes
        // first, so a digest ending in "a4" gives a sign starting with "4a".
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(value("sign"), QString::fromLatin1(expected));

        // A blank after the colon is no acknowledgement: the report repeats at the next start.
        QVERIFY(!isInstallReported());
        reportOnce();
        QCOMPARE(m_server->requests().size(), 2);
    }

    void acknowledgedReportIsNotRepeated()
    {
        // The same answer without the blank counts as acknowledged, even with another field after
        // it. The first report here goes out only because the slot before left the flag unset.
        m_server->setRoute(QStringLiteral("/api/appuser"), {{QStringLiteral("body"), QStringLiteral("{\"status\":true,\"id\":1}")}});
        const int before = m_server->requests().size();
        reportOnce();
        QCOMPARE(m_server->requests().size(), before + 1);
        QVERIFY(isInstallReported());
        reportOnce();
        // The second start adds nothing: with 2 requests before this slot, the count is 3 after
        // the first start and still 3 after the second.
        QCOMPARE(m_server->requests().size(), before + 1);
    }

    void failuresLeaveTheFlagUnset_data()
    {
        QTest::addColumn<QVariantMap>("route");
        QTest::newRow("false") << QVariantMap{{"body", "{\"status\":false}"}};
        // A success status without a body is no acknowledgement either.
        QTest::newRow("empty body") << QVariantMap{{"status", 204}};
    }
    void failuresLeaveTheFlagUnset()
    {
        QFETCH(QVariantMap, route);
        // Clears the flag set by an acknowledged report, so that the final check shows the effect
        // of this answer alone.
        QFile::remove(statisticsKeyPath());
        m_server->setRoute(QStringLiteral("/api/appuser"), route);
        reportOnce();
        QVERIFY(!isInstallReported());
    }

    void usageOffSendsNothing()
    {
        QFile::remove(statisticsKeyPath());
        m_env->set({{QStringLiteral("analytics/usage"), QStringLiteral("false")}});
        const int before = m_server->requests().size();
        reportOnce();
        QCOMPARE(m_server->requests().size(), before);
        QVERIFY(!isInstallReported());
        // The environment is shared, so usage is switched on again for the slots that follow.
        m_env->set({{QStringLiteral("analytics/usage"), QStringLiteral("true")}});
    }

    void unsignableReportIsNotSent()
    {
        QFile::remove(statisticsKeyPath());
        // This order lists 3 positions, while an MD5 in hex has 32 digits. The report is then
        // dropped instead of going out with a bad signature.
        m_env->set({{QStringLiteral("signature/order"), QStringLiteral("1,2,3")}});
        const int before = m_server->requests().size();
        reportOnce();
        QCOMPARE(m_server->requests().size(), before);
        m_env->set({{QStringLiteral("signature/order"), OnlineTestEnv::reversedSignatureOrder()}});
    }
};

QTEST_GUILESS_MAIN(TestOnlineInstall)
#include "tst_online_install.moc"
