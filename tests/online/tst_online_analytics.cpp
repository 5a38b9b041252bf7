// Analytics: the event list of GAConfigure.dat, the delegate's event ids and the /collect requests that reach a
// local collector in order.
#include "OnlineTestEnv.h"
#include "OnlineTestServer.h"

#include "online/DeviceIdentity.h"
#include "online/QGAInfoDelegate.h"
#include "online/QGMGAManager.h"

#include <QElapsedTimer>
#include <QUrlQuery>

// Drives the analytics chain end to end: a list file says which event ids are enabled and under
// which name, delegate calls become event ids, and the manager's thread sends the enabled ones to
// the configured collector. The manager is one shared instance, so it is released between tests.
// Order matters in the network tests: the local server starts first, then the endpoint and CA
// overrides are set, then init() is called, and after it come loadConfig() and the delegate calls.
class TestOnlineAnalytics : public QObject
{
    Q_OBJECT

private:
    OnlineTestEnv *m_env = nullptr;

    // Reuses one file name, so a second call replaces the earlier list. QFile's destructor flushes
    // and closes the file as the function returns, which is why the caller can load the path at
    // once.
    QString writeConfig(const QByteArray &content)
    {
        const QString path = m_env->path() + QStringLiteral("/GAConfigure.dat");
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        setOnlineIdentity(QStringLiteral("Quorvel"), QStringLiteral("Quorvel Cutbench"), QStringLiteral("97000"));
    }
    void cleanupTestCase()
    {
        // The manager goes before the environment, whose folder and settings it was given.
        // cleanup() has already released it after the last test, so release() must accept being
        // called with no manager left.
        QGMGAManager::release();
        delete m_env;
    }
    // Qt Test calls this after a failed test function too, so a thread left behind by an early
    // return is ended before the next test starts.
    void cleanup() { QGMGAManager::release(); }

    void shippedListEnablesEveryDelegateEvent()
    {
        QGMGAManager *manager = QGMGAManager::instance();
        manager->loadConfig(QStringLiteral(CB_SOURCE_DIR "/resources/GAConfigure.dat"));
        // Kept by hand: a new delegate event needs its id here and an enabled, named record in the
        // shipped file.
        const QList<int> ids{1, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                             35, 36, 38, 39, 40, 44, 45, 52, 53};
        for (int id : ids) {
            // Asked first because value() on an absent id returns a default record, which would
            // look like a disabled event.
            QVERIFY2(manager->events().contains(id), qPrintable(QString::number(id)));
            QVERIFY(manager->events().value(id).enable);
            QVERIFY(!manager->events().value(id).name.isEmpty());
        }
    }

    void configRules()
    {
        QGMGAManager *manager = QGMGAManager::instance();
        // A comment yields a disabled record under id 0 that hides an enabled id 0 before it; a later id wins.
        manager->loadConfig(writeConfig("<list><e id=\"0\" enable=\"1\" name=\"zero\"/><!-- note -->"
                                        "<e id=\"5\" enable=\"1\" name=\"first\"/><e id=\"5\" enable=\"0\" name=\"second\"/></list>"));
        // Four nodes give two records: the first element and the comment share id 0, and the two
        // last elements share id 5.
        QCOMPARE(manager->events().size(), 2);
        QVERIFY(!manager->events().value(0).enable);
        QCOMPARE(manager->events().value(5).name, QStringLiteral("second"));
        QVERIFY(!manager->events().value(5).enable);

        // A missing file changes nothing.
        manager->loadConfig(m_env->path() + QStringLiteral("/missing.dat"));
        QCOMPARE(manager->events().size(), 2);

        // A broken file is reported and kept as it is; no event is configured.
        const QByteArray broken("<list><e id=\"1\" enable=\"1\"");
        const QString path = writeConfig(broken);
        // Must be registered before the load. The text has to match exactly, and the test fails if
        // the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Warning QGMGAManager::isValidFile: %1").arg(path)));
        manager->loadConfig(path);
        // Unlike the absent file above, a broken one also drops the two records loaded before it.
        QVERIFY(manager->events().isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), broken);
    }

    void eventUrlEncoding()
    {
        // The thread is not started: eventUrl() just builds text from the parameters and the
        // current settings.
        QGMGAThread thread;
        // The last parameter is the tid and is empty here, yet the expected URL carries one, so a
        // default takes its place.
        thread.setParams(QStringLiteral("00E04C680012+97000"), QStringLiteral("Quorvel Cutbench"), QStringLiteral("x"),
                         QString());
        m_env->set({{QStringLiteral("endpoints/collector"), QStringLiteral("https://127.0.0.1:9/")}});
        GAEventInfo event;
        event.name = QStringLiteral("Split (menu)");
        // The plus sign must become %2B, because query decoders commonly read a bare plus as a
        // blank. The base address ends in a slash and the result must not double it. An empty
        // label leaves out "&el=".
        QCOMPARE(thread.eventUrl(event),
                 QStringLiteral("https://127.0.0.1:9/collect?v=1&t=event&tid=UA-000000000-1&cid=00E04C680012%2B97000"
                                "&ec=Quorvel%20Cutbench&ea=Split%20%28menu%29"));
        // An empty name keeps its "&ea=" field, while the label is appended as soon as it has
        // text.
        event.name.clear();
        event.label = QStringLiteral("1");
        QVERIFY(thread.eventUrl(event).endsWith(QStringLiteral("&ea=&el=1")));
        m_env->clearOverrides();
    }

    void eventsReachTheCollectorInOrder()
    {
        OnlineTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        m_env->set({{QStringLiteral("endpoints/collector"), server.baseUrl()},
                    {QStringLiteral("network/caFile"), server.caFile()}});
        QGMGAManager *manager = QGMGAManager::instance();
        manager->init(QStringLiteral("00E04C680012+97000"), QStringLiteral("Quorvel Cutbench"), QString(),
                      QStringLiteral("UA-123456789-1"));
        manager->loadConfig(writeConfig("<r><e id=\"18\" enable=\"1\" name=\"Split\"/>"
                                        "<e id=\"19\" enable=\"1\" name=\"Speed up\"/>"
                                        "<e id=\"36\" enable=\"0\" name=\"Delete\"/>"
                                        "<e id=\"52\" enable=\"1\" name=\"\"/></r>"));
        QGAInfoDelegate *delegate = QGAInfoDelegate::instance();
        delegate->OnActSplit();
        delegate->OnActDelRipple(false); // disabled: queued, never sent
        delegate->OnAddMedia(0);         // -1: not configured
        delegate->OnToolBtnSpeed(1);
        delegate->OnSplitGroupSelect(false);
        // Five calls, three requests: ids 18, 19 and 52 are enabled and arrive, the last one with
        // an empty name.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 3, 20000);
        const QList<OnlineTestServer::Request> requests = server.requests();
        QStringList actions;
        for (const auto &request : requests) {
            QVERIFY(request.path.startsWith(QStringLiteral("/collect?v=1&t=event&tid=UA-123456789-1&cid=00E04C680012%2B97000&ec=Quorvel%20Cutbench&ea=")));
            actions << request.path.mid(request.path.indexOf(QStringLiteral("&ea=")));
        }
        QCOMPARE(actions, (QStringList{QStringLiteral("&ea=Split"), QStringLiteral("&ea=Speed%20up&el=1"),
                                       QStringLiteral("&ea=")}));
        // A surplus request cannot be waited for, so the test gives it 300 ms to show up before
        // counting again.
        QTest::qWait(300);
        QCOMPARE(server.requests().size(), 3);
        m_env->clearOverrides();
    }

    void usageOffSendsNothing()
    {
        OnlineTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // Has to be set before init(), since that is where the manager does without a thread when
        // usage is off.
        m_env->set({{QStringLiteral("endpoints/collector"), server.baseUrl()},
                    {QStringLiteral("network/caFile"), server.caFile()},
                    {QStringLiteral("analytics/usage"), QStringLiteral("false")}});
        QGMGAManager *manager = QGMGAManager::instance();
        manager->init(QStringLiteral("id+97000"), QStringLiteral("Quorvel Cutbench"), QString(), QString());
        QVERIFY(!manager->thread());
        // The event is enabled in the list, so the usage setting alone explains the empty request
        // log.
        manager->loadConfig(writeConfig("<r><e id=\"18\" enable=\"1\" name=\"Split\"/></r>"));
        QGAInfoDelegate::instance()->OnActSplit();
        QTest::qWait(300);
        QVERIFY(server.requests().isEmpty());
        m_env->clearOverrides();
    }

    void releaseDuringSlowRequestReturnsAtOnce()
    {
        OnlineTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // The delay outlasts the 5000 ms limit below, so a release() that waited for the answer
        // would fail the test.
        server.setRoute(QStringLiteral("/collect"), {{QStringLiteral("delay"), 30}});
        m_env->set({{QStringLiteral("endpoints/collector"), server.baseUrl()},
                    {QStringLiteral("network/caFile"), server.caFile()}});
        QGMGAManager *manager = QGMGAManager::instance();
        manager->init(QStringLiteral("id+97000"), QStringLiteral("Quorvel Cutbench"), QString(), QString());
        manager->loadConfig(writeConfig("<r><e id=\"18\" enable=\"1\" name=\"Split\"/></r>"));
        QGAInfoDelegate::instance()->OnActSplit();
        // Once the server has logged the request, the thread is known to be in the middle of a
        // transfer when the clock starts.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 20000);
        QElapsedTimer timer;
        timer.start();
        QGMGAManager::release();
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        m_env->clearOverrides();
    }
};

// Creates a main() with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestOnlineAnalytics)
#include "tst_online_analytics.moc"
