// The HTTP helpers against a local HTTPS server: answers, limits, redirects, aborts, time-outs and certificates.
#include "OnlineTestEnv.h"
#include "OnlineTestServer.h"

#include "online/HttpRequest.h"
#include "online/QDownloadUnzipClass.h"
#include "online/QGetMsgStateThread.h"
#include "online/QPostFeedbackThread.h"

#include <QElapsedTimer>

// Runs the online services' HTTP clients against two local servers, one speaking HTTPS and one
// plain HTTP. initTestCase() starts both, points the clients at the test CA and gives the servers
// their routes; the tests then compare what a client returns with what the server logged. The
// refusal tests share everyClientFails(), which puts one address through four clients. Request
// logs are not cleared between tests, so a test reads the last entry or compares with a count
// taken beforehand.
class TestOnlineHttp : public QObject
{
    Q_OBJECT

private:
    OnlineTestEnv *m_env = nullptr;
    OnlineTestServer *m_server = nullptr;
    // Speaks plain HTTP and serves as the address that the clients must refuse, both directly and
    // as the target of a redirect.
    OnlineTestServer *m_plain = nullptr;

    // Every client of the online services gets nothing from the address: the GET helper, the install report's
    // request, the feedback upload and a download.
    void everyClientFails(const QString &url)
    {
        QVERIFY(httpGet(url).isEmpty());
        VLHttpRequest request;
        // get() reports 0 when no body arrived, so a refused connection looks the same as an empty
        // answer.
        QCOMPARE(request.get(url, QStringLiteral("UserAgent")), 0);
        FeedbackRequest feedback;
        feedback.url = url;
        feedback.pid = QStringLiteral("97000");
        QVERIFY(postFeedback(feedback).isEmpty());
        QBaseDownloadInfo info;
        info.url = url;
        info.savePath = m_env->path() + QStringLiteral("/refused/pack.zip");
        info.unzipPath = m_env->path() + QStringLiteral("/refused/unpacked");
        QDownloadUnzipClass download;
        // The start itself succeeds even for a refused address; the failure shows up later in the
        // state.
        QVERIFY(download.startDownload(&info, false));
        QTRY_COMPARE_WITH_TIMEOUT(int(download.state()), int(VLDownloadFailed), 20000);
        // Both info and the download are locals, so the thread must be over before this function
        // returns.
        QVERIFY(download.wait(20000));
        QVERIFY(QDir(info.unzipPath).isEmpty());
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        m_server = new OnlineTestServer;
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        m_plain = new OnlineTestServer(OnlineTestServer::Plain);
        QVERIFY2(m_plain->start(), qPrintable(m_plain->errorText()));
        // The time-out is shortened to 3 seconds so that the silent route ends soon.
        m_env->set({{QStringLiteral("network/caFile"), OnlineTestServer::caFile()},
                    {QStringLiteral("network/timeout"), QStringLiteral("3")}});
        // libcurl's global set-up belongs on the main thread, before any client starts a thread
        // that uses it.
        curlGlobalInit();
        // Seven characters but eight bytes, because the accented letter takes two in UTF-8.
        // httpGetAnswers() compares the text and requestAnswers() the byte count.
        m_server->setRoute(QStringLiteral("/ok"), {{QStringLiteral("body"), QStringLiteral("hello \u00e9")}});
        m_server->setRoute(QStringLiteral("/missing"), {{QStringLiteral("status"), 404}, {QStringLiteral("body"), QStringLiteral("not here")}});
        m_server->setRoute(QStringLiteral("/empty"), {{QStringLiteral("status"), 204}});
        // Larger than the 100000 bytes at which VLHttpRequest cuts, and expected in full from
        // httpGet().
        m_server->setRoute(QStringLiteral("/big"), {{QStringLiteral("bodySize"), 150000}});
        m_server->setRoute(QStringLiteral("/moved"), {{QStringLiteral("redirect"), m_server->url(QStringLiteral("/ok"))}});
        m_server->setRoute(QStringLiteral("/toplain"), {{QStringLiteral("redirect"), m_plain->url(QStringLiteral("/ok"))}});
        // Accepts the connection and sends nothing, so a client gets away only through its abort
        // flag or its time-out.
        m_server->setRoute(QStringLiteral("/silent"), {{QStringLiteral("silent"), true}, {QStringLiteral("delay"), 60}});
        m_plain->setRoute(QStringLiteral("/ok"), {{QStringLiteral("body"), QStringLiteral("plain")}});
    }
    void cleanupTestCase()
    {
        delete m_server;
        delete m_plain;
        delete m_env;
    }

    void urlSplit_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        // The query stays attached to the path, and the port follows from the scheme: 443 for
        // https, 80 for http.
        QTest::newRow("https with query") << "https://api.example.invalid/api/appuser?pid=1&did=2" << "https"
                                          << "api.example.invalid" << 443 << "/api/appuser?pid=1&did=2";
        // Without a scheme http is assumed, and the port written in the address replaces the
        // default.
        QTest::newRow("no scheme, port") << "host.invalid:8080/path" << "http" << "host.invalid" << 8080 << "/path";
        // A URL without a path gives an empty one, not "/".
        QTest::newRow("http, no path") << "http://host.invalid" << "http" << "host.invalid" << 80 << "";
        // The scheme comes back as it was written, but it is recognised without regard to case:
        // "HTTPS" still gives port 443.
        QTest::newRow("upper-case https") << "HTTPS://h.invalid/x" << "HTTPS" << "h.invalid" << 443 << "/x";
        QTest::newRow("explicit port") << "https://127.0.0.1:4443/a/b" << "https" << "127.0.0.1" << 4443 << "/a/b";
    }
    void urlSplit()
    {
        QFETCH(QString, url);
        QString host, scheme, path;
        quint16 port = 0;
        VLHttpRequest::splitUrl(url, host, port, scheme, path);
        QTEST(scheme, "scheme");
        QTEST(host, "host");
        // The column was declared as int and Qt Test insists on the exact type, so the quint16 has
        // to be converted.
        QTEST(int(port), "port");
        QTEST(path, "path");
    }

    void httpGetAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("length"); // -1: the text below
        QTest::addColumn<QString>("text");
        QTest::newRow("200") << "/ok" << -1 << QString::fromUtf8("hello \xc3\xa9");
        // httpGet() drops the body of an error answer; requestAnswers_data() shows that
        // VLHttpRequest keeps it.
        QTest::newRow("404 with body") << "/missing" << -1 << QString();
        QTest::newRow("204") << "/empty" << -1 << QString();
        QTest::newRow("over 100 000 bytes") << "/big" << 150000 << QString();
        QTest::newRow("302 followed") << "/moved" << -1 << QString::fromUtf8("hello \xc3\xa9");
        // A redirect is followed to another https address but not down to http, although the
        // target route exists.
        QTest::newRow("302 to http refused") << "/toplain" << -1 << QString();
    }
    void httpGetAnswers()
    {
        QFETCH(QString, path);
        QFETCH(int, length);
        QFETCH(QString, text);
        const QString body = httpGet(m_server->url(path));
        // Only the large generated body is checked by length; -1 selects the comparison with the
        // text.
        if (length >= 0)
            QCOMPARE(body.size(), length);
        else
            QCOMPARE(body, text);
    }

    void httpGetAbortAndTimeOut()
    {
        // Set before the call. The route does not answer, so a quick return can come only from the
        // flag.
        std::atomic_bool abort{true};
        QElapsedTimer timer;
        timer.start();
        QVERIFY(httpGet(m_server->url(QStringLiteral("/silent")), {}, &abort).isEmpty());
        // Lies below the 3 second time-out, so running into the time-out cannot pass for an abort.
        QVERIFY(timer.elapsed() < 2500);
        // A server that accepts and never answers ends at the configured time-out (3 s here).
        timer.restart();
        QVERIFY(httpGet(m_server->url(QStringLiteral("/silent"))).isEmpty());
        // The lower bound allows for timer inaccuracy around 3 seconds, the upper one for a busy
        // machine.
        QVERIFY2(timer.elapsed() >= 2500 && timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    }

    // The message state is read by the window while the thread asks: each read is the empty state or the whole
    // answer, never a mix (the sanitizer run checks the reads against the thread's write).
    void messageStateWhileQuerying()
    {
        // The delay keeps the query open long enough for the loop below to read the state before
        // the answer is in.
        m_server->setRoute(QStringLiteral("/state"),
                           {{QStringLiteral("delay"), 1}, {QStringLiteral("body"), QStringLiteral(R"({"status":true,"total":5,"unread":3})")}});
        QGetMsgStateThread thread;
        // As the window hears it: queued to this thread, to a receiver that goes with this function.
        QObject receiver;
        bool finished = false;
        connect(&thread, &QGetMsgStateThread::emitFinish, &receiver, [&finished] { finished = true; });
        thread.query(m_server->url(QStringLiteral("/state")));
        int readsWhileRunning = 0;
        while (thread.isRunning()) {
            // One copy per round: calling state() separately for each field could straddle the
            // thread's write and mix two states.
            const MessageState state = thread.state();
            const bool empty = state.total == 0 && state.unread == 0;
            const bool answer = state.status && state.total == 5 && state.unread == 3;
            QVERIFY2(empty || answer, qPrintable(QStringLiteral("%1 %2").arg(state.total).arg(state.unread)));
            // A bool adds 1 or 0, so this counts the reads that happened before the answer.
            readsWhileRunning += empty;
            QTest::qWait(5);
        }
        // Without at least one early read, the loop would have shown nothing about reading during
        // the query.
        QVERIFY(readsWhileRunning > 0);
        // The thread can have ended while its queued signal still waits for this thread's event
        // loop.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
        QCOMPARE(thread.state().total, 5);
        QCOMPARE(thread.state().unread, 3);
        QVERIFY(thread.state().status);
    }

    void extraHeadersAreSent()
    {
        // The query "?h" marks this request in the log; the route "/ok" still answers it.
        QVERIFY(!httpGet(m_server->url(QStringLiteral("/ok?h")), {QStringLiteral("X-Test: 1")}).isEmpty());
        const auto requests = m_server->requests();
        QCOMPARE(requests.last().path, QStringLiteral("/ok?h"));
        QCOMPARE(requests.last().header(QStringLiteral("X-Test")), QStringLiteral("1"));
        QVERIFY(requests.last().header(QStringLiteral("User-Agent")).startsWith(QStringLiteral("Mozilla/5.0")));
    }

    void requestAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("length");
        QTest::newRow("200") << "/ok" << 1 << 8;
        // Unlike httpGet(), an error status with a body counts as an answer: "not here" is 8 bytes
        // long and the result is 1.
        QTest::newRow("404 with body") << "/missing" << 1 << 8;
        QTest::newRow("204") << "/empty" << 0 << 0;
        // Of 150000 bytes the first 100000 are kept, and the cut still counts as success.
        QTest::newRow("cut at 100 000") << "/big" << 1 << 100000;
    }
    void requestAnswers()
    {
        QFETCH(QString, path);
        VLHttpRequest request;
        QTEST(request.get(m_server->url(path), QStringLiteral("UserAgent")), "result");
        QTEST(request.bodyLength(), "length");
        // The body must end in a zero byte right behind the counted length, so that it can be used
        // as a C string.
        QCOMPARE(int(strlen(request.body())), request.bodyLength());
        const OnlineTestServer::Request sent = m_server->requests().last();
        QCOMPARE(sent.path, path);
        QCOMPARE(sent.header(QStringLiteral("User-Agent")), QStringLiteral("UserAgent"));
        QCOMPARE(sent.header(QStringLiteral("Accept")), QStringLiteral("*/*"));
        // Headers are checked only for answers with a body; the 204 row skips this.
        if (request.bodyLength())
            QVERIFY(request.rawHeaders().startsWith(QStringLiteral("HTTP/1.1 ")));
    }

    void plainHttpIsRefused()
    {
        // An unchanged count proves that no request went out, which an empty result alone would
        // not show.
        const int before = m_plain->requests().size();
        everyClientFails(m_plain->url(QStringLiteral("/ok")));
        QCOMPARE(m_plain->requests().size(), before);
    }

    void untrustedCertificatesFail_data()
    {
        QTest::addColumn<int>("certificate");
        // Passed as int, which Qt Test can store without registering the enum as a metatype.
        QTest::newRow("self-signed") << int(OnlineTestServer::SelfSigned);
        QTest::newRow("wrong host") << int(OnlineTestServer::WrongHost);
    }
    void untrustedCertificatesFail()
    {
        QFETCH(int, certificate);
        OnlineTestServer server{OnlineTestServer::Certificate(certificate)};
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // With a body on the route, a client that accepted the certificate would return text and
        // be noticed.
        server.setRoute(QStringLiteral("/ok"), {{QStringLiteral("body"), QStringLiteral("secret")}});
        everyClientFails(server.url(QStringLiteral("/ok")));
        // A failed check inside everyClientFails() leaves only that helper, so this function has
        // to stop by itself.
        if (QTest::currentTestFailed())
            return;
        // The connection must break off during the handshake, before the client has sent its
        // request.
        QVERIFY(server.requests().isEmpty());
        // Without the extra CA even the trusted test server is unknown.
        m_env->set({{QStringLiteral("network/caFile"), QString()}});
        QVERIFY(httpGet(m_server->url(QStringLiteral("/ok"))).isEmpty());
        // Puts the CA back for later tests. The success that follows shows that the CA was the
        // reason for the failure above, not a server that had stopped.
        m_env->set({{QStringLiteral("network/caFile"), OnlineTestServer::caFile()}});
        QVERIFY(!httpGet(m_server->url(QStringLiteral("/ok"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOnlineHttp)
#include "tst_online_http.moc"
