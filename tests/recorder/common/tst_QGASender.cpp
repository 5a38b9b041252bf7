// Usage events reach a local collector with their number's action and their label; numbers missing from the
// event list are dropped.

#include "../../online/OnlineTestEnv.h"
#include "../../online/OnlineTestServer.h"

#include "online/QGMGAManager.h"
#include "recorder/app/common/QGASender.h"

// Sends usage events through the sender and the manager to a local HTTPS server and checks the
// requests that come out. The first slot loads the shipped event list; the second writes a shorter
// list, so that an event without an entry can be seen to vanish. Both use the manager singleton,
// which the first slot releases so that the second starts with a new one.
class TestQGASender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env = new OnlineTestEnv; }
    void cleanupTestCase()
    {
        // Both singletons are released while the test environment still exists.
        QGMGAManager::release();
        QGASender::releaseInstance();
        delete m_env;
    }
    void shippedListHoldsEveryEvent();
    void eventsCarryTheirActionAndLabel();

private:
    OnlineTestEnv *m_env = nullptr;
};

void TestQGASender::shippedListHoldsEveryEvent()
{
    QGMGAManager *manager = QGMGAManager::instance();
    manager->loadConfig(QStringLiteral(CB_SOURCE_DIR "/resources/recorder_res/GAConfigure.dat"));
    for (int id : {1, 2, 3, 4, 5, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}) {
        QVERIFY2(manager->events().value(id).enable, qPrintable(QString::number(id)));
        QVERIFY(!manager->events().value(id).name.isEmpty());
    }
    // The ids above are 1 to 5 and 15 to 25, 5 + 11 = 16, so an extra entry in the list would fail
    // here.
    QCOMPARE(manager->events().size(), 16);
    QGMGAManager::release();
}

void TestQGASender::eventsCarryTheirActionAndLabel()
{
    OnlineTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    // The collector address and the certificate file are set before init, so the manager finds the
    // local server from the start.
    m_env->set({{QStringLiteral("endpoints/collector"), server.baseUrl()},
                {QStringLiteral("network/caFile"), server.caFile()}});
    QGMGAManager *manager = QGMGAManager::instance();
    manager->init(QStringLiteral("id+97000"), QStringLiteral("Quorvel Recorder"), QString(), QString());
    const QString list = m_env->path() + QStringLiteral("/GAConfigure.dat");
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Event 2 is missing from this list.
    file.write("<r><e id=\"1\" enable=\"1\" name=\"Screen\"/><e id=\"16\" enable=\"1\" name=\"Select\"/>"
               "<e id=\"25\" enable=\"1\" name=\"Game\"/></r>");
    file.close();
    manager->loadConfig(list);

    QGASender *sender = QGASender::instance();
    sender->OnScreenRecord();
    // This is event 2, which the list lacks, so the six calls below and above make only five
    // requests.
    sender->OnSoundRecord();
    sender->OnScreenRecord(); // every choice counts
    sender->OnRecordAreaSelect();
    sender->OnGameInfo(QStringLiteral("Cave Runner (x64)"));
    // An empty label leaves out the whole "&el=" part instead of sending it empty.
    sender->OnGameInfo(QString());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 5, 20000);
    QStringList actions;
    for (const auto &request : server.requests())
        actions << request.path.mid(request.path.indexOf(QStringLiteral("&ea=")));
    QCOMPARE(actions, (QStringList{QStringLiteral("&ea=Screen"), QStringLiteral("&ea=Screen"),
                                   QStringLiteral("&ea=Select"), QStringLiteral("&ea=Game&el=Cave%20Runner%20%28x64%29"),
                                   QStringLiteral("&ea=Game")}));
    // Gives a late sixth request time to show up before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(server.requests().size(), 5);
    m_env->clearOverrides();
}

QTEST_GUILESS_MAIN(TestQGASender)
#include "tst_QGASender.moc"
