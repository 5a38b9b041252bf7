// The stock service as the library meets it, against an HTTPS server on 127.0.0.1 whose certificate comes from a
// test CA handed over through the online CA-file setting: the list and its pictures fetched, the merge into the
// user's list and the managers, refused and failed lists, a writer killed mid-write, and the stock item downloads
// with their queue, cancel, stop, install failure and hostile packs.

#include "tests/online/OnlineTestEnv.h"
#include "tests/online/OnlineTestServer.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMConfigClass.h"
#include "library/data/QGMTMDownloadManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "widgets/QGMHelpers.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDomDocument>
#include <QRandomGenerator>

#include <csignal>
#include <sys/types.h>

using namespace LibraryKeys;

namespace {

struct Stock
{
    QString id;
    QString type;
    bool downloaded = false;
    QString title;
    QString pack; // path on the server of the item's archive
    QString md5;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray listXml(const QList<Stock> &items, const QString &base)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><data>";
    for (const Stock &s : items) {
        xml += "<item><id>" + s.id.toUtf8() + "</id><sdkver>4</sdkver><apkver>1</apkver><type>" + s.type.toUtf8()
               + "</type><title>" + (s.title.isEmpty() ? s.id : s.title).toUtf8() + "</title><thumb>" + base.toUtf8()
               + "/thumb/" + s.id.toUtf8() + ".png</thumb><url>" + base.toUtf8()
               + (s.pack.isEmpty() ? "/pack/" + s.id + ".zip" : s.pack).toUtf8() + "</url>";
        if (!s.md5.isEmpty())
            xml += "<fileMd5>" + s.md5.toUtf8() + "</fileMd5>";
        xml += "<sortid>1/2</sortid><resource><bdownload>" + QByteArray(s.downloaded ? "1" : "0")
               + "</bdownload></resource></item>";
    }
    return xml + "</data><version>7</version><success>1</success><code>0</code></root>\n";
}

QStringList idsIn(const QGMTMConfigClassList &list)
{
    QStringList ids;
    for (const QGMTMConfigClass &item : list.items)
        ids << item.id + (item.bdownload ? "*" : "");
    return ids;
}

QStringList localIds()
{
    return idsIn(readConfigList(localConfigListPath(), "4", QString()));
}

QGMTMBaseManager *base(QGMTMIManager *manager)
{
    return dynamic_cast<QGMTMBaseManager *>(manager);
}

QStringList idsOf(QGMTMIManager *manager)
{
    QStringList ids;
    for (const QGMTMDataNode *node : manager->nodes())
        ids << (node->resourceInfo() ? node->resourceInfo()->id() : node->stringKey(Id));
    return ids;
}

QGMTMDataNode *nodeById(QGMTMIManager *manager, const QString &id)
{
    for (QGMTMDataNode *node : manager->nodes())
        if (node->stringKey(Id) == id || (node->resourceInfo() && node->resourceInfo()->id() == id))
            return node;
    return nullptr;
}

int stateOf(QGMTMDataNode *node)
{
    return node->getInt(DownloadState);
}

const char kCategories[] =
    "<Root>"
    "<Item><TemplateName>Sounds</TemplateName><TemplateType>Audio</TemplateType><CategoryId>Audio</CategoryId>"
    "<ResourceDir>Audio</ResourceDir><Visible>1</Visible></Item>"
    "<Item><TemplateName>More sounds</TemplateName><TemplateType>Audio</TemplateType><CategoryId>Audio</CategoryId>"
    "<ResourceDir>Audio2</ResourceDir><Visible>1</Visible></Item>"
    "<Item><TemplateName>Elements</TemplateName><TemplateType>Element</TemplateType><CategoryId>Element</CategoryId>"
    "<ResourceDir>Element</ResourceDir><Visible>1</Visible></Item>"
    "</Root>";

// Rewrites the local list for ever, alternating a short and a long list; prints a line after each write.
[[noreturn]] void replaceForever()
{
    QList<Stock> shortList, longList;
    for (int i = 0; i < 3; ++i)
        shortList << Stock{QStringLiteral("short%1").arg(i), "Audio/Fx"};
    for (int i = 0; i < 120; ++i)
        longList << Stock{QStringLiteral("long%1").arg(i), "Audio/Fx"};
    const QString folder = QDir::tempPath() + "/replace-forever-" + QString::number(QCoreApplication::applicationPid());
    writeAll(folder + "/short.xml", listXml(shortList, "https://h.invalid"));
    writeAll(folder + "/long.xml", listXml(longList, "https://h.invalid"));
    const QGMTMConfigClassList lists[] = {readConfigList(folder + "/short.xml", "4", QString()),
                                          readConfigList(folder + "/long.xml", "4", QString())};
    QDir(folder).removeRecursively();
    for (int round = 0;; ++round) {
        replaceConfigList(lists[round % 2]);
        fputs("written\n", stdout);
        fflush(stdout);
    }
}

} // namespace

class tst_StockSync : public QObject
{
    Q_OBJECT

    OnlineTestEnv *m_env = nullptr;
    OnlineTestServer *m_server = nullptr;
    QString m_packs;
    QString m_config;

    QString listUrl(const OnlineTestServer &server) const
    {
        return server.url("/api/v1/stocks.xml?pid=97000&sdkver=4");
    }

    void serveList(const QList<Stock> &items)
    {
        const QString file = m_env->path() + "/served-" + QString::number(QRandomGenerator::global()->generate());
        writeAll(file, listXml(items, m_server->baseUrl()));
        m_server->setRoute("/api/v1/stocks.xml", {{"bodyFile", file}});
    }

    void writeLocal(const QList<Stock> &items)
    {
        QVERIFY(writeAll(localConfigListPath(), listXml(items, m_server->baseUrl())));
    }

    QGMTMTemplateManager *startLibrary()
    {
        auto *manager = new QGMTMTemplateManager;
        manager->readDataNode(m_config);
        manager->readRelativeData();
        return manager;
    }

    // The refresh, then the timer's merge as soon as the downloader is idle.
    bool refreshAndMerge(QGMTMTemplateManager &manager, const QString &url)
    {
        manager.readNetworkData(url);
        if (!manager.isConfigTimerActive())
            return false;
        if (!QTest::qWaitFor([&] { return !manager.configDownload()->isRunning(); }, 60000))
            return false;
        manager.onConfigTimer();
        return !manager.isConfigTimerActive();
    }

    QGMTMConfigClass localItem(const QString &id)
    {
        for (const QGMTMConfigClass &item : readLocalConfigList("4").items)
            if (item.id == id)
                return item;
        return QGMTMConfigClass();
    }

    // A manager of sounds with one stock node per id, made from the local list as at start-up.
    QGMTMAudioManager *soundsWith(const QList<Stock> &items)
    {
        writeLocal(items);
        auto *manager = new QGMTMAudioManager;
        manager->setCategoryId("Audio");
        for (const QGMTMConfigClass &item : readLocalConfigList("4").items)
            manager->addStockNode(item);
        return manager;
    }

    // What the list downloads left in the program's temporary folder: nothing once a refresh ended, whatever its end.
    static QStringList leftOfListDownloads()
    {
        const QDir folder(userTempPath(QString(), QString()) + "/Library");
        return folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QString md5Of(const QString &path)
    {
        return QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5).toHex());
    }

    int requestsFor(const QString &path)
    {
        int count = 0;
        for (const auto &request : m_server->requests())
            count += request.path.startsWith(path) ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        m_server = new OnlineTestServer;
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        m_env->set({{"network/caFile", OnlineTestServer::caFile()}, {"endpoints/stock", m_server->baseUrl() + "/"}});
        m_packs = m_env->path() + "/packs";
        QDir().mkpath(m_packs);
        QCOMPARE(QProcess::execute("python3", {CB_SOURCE_DIR "/tests/library/stocksync/make_packs.py", m_packs,
                                               "item.a", "item.b", "item.c"}),
                 0);
        for (const QString &name : QDir(m_packs).entryList({"*.zip"})) {
            m_server->setRoute("/pack/" + name, {{"bodyFile", m_packs + "/" + name}});
            m_server->setRoute("/slow/" + name, {{"bodyFile", m_packs + "/" + name}, {"chunkDelay", 0.25}});
        }
        m_server->setRoute("/thumb/", {{"body", "picture"}});
        m_config = m_env->path() + "/template_module_config.xml";
        QVERIFY(writeAll(m_config, kCategories));
    }

    void cleanupTestCase()
    {
        delete m_server;
        delete m_env;
    }

    void init()
    {
        QFile::remove(localConfigListPath());
    }

    void cleanup()
    {
        QGMTMDownloadManager *downloads = QGMTMDownloadManager::instance();
        downloads->stopAllDownloads();
        QTRY_COMPARE_WITH_TIMEOUT(downloads->activeCount(), 0, 30000);
    }

    void stockListAddress()
    {
        QCOMPARE(stockListUrl(), m_server->baseUrl() + "/api/v1/stocks.xml?pid=97000&sdkver=4");
        // The shipped endpoint lies under .invalid.
        m_env->clearOverrides();
        QCOMPARE(stockListUrl(), QString("https://stock.quorvel.invalid/api/v1/stocks.xml?pid=97000&sdkver=4"));
        m_env->set({{"network/caFile", OnlineTestServer::caFile()}, {"endpoints/stock", ""}});
        QCOMPARE(stockListUrl(), QString());
        // No address, no refresh.
        QScopedPointer<QGMTMTemplateManager> manager(startLibrary());
        manager->readNetworkData(stockListUrl());
        QVERIFY(!manager->isConfigTimerActive());
        QVERIFY(!manager->configDownload()->isRunning());
        QVERIFY(!manager->configDownload()->startConfigDownload(QString(), "4"));
        m_env->set({{"network/caFile", OnlineTestServer::caFile()}, {"endpoints/stock", m_server->baseUrl()}});
    }

    // Letter case, kept downloads, dropped never-downloaded items, unchanged twins, two categories with one id and
    // a type that would climb out of the library.
    void mergeIntoListAndManagers()
    {
        writeLocal({{"KEEP1", "Audio/Fx", true}, {"gone-dl", "Audio/Fx", true}, {"gone-nodl", "Audio/Fx"},
                    {"same", "Element/Shape", false, "Old title"}});
        QScopedPointer<QGMTMTemplateManager> manager(startLibrary());
        QCOMPARE(manager->managers().size(), 3);
        QGMTMIManager *sounds = manager->managers()[0];
        QGMTMIManager *more = manager->managers()[1];
        QGMTMIManager *elements = manager->managers()[2];
        // At start-up both categories of one id get the item.
        QCOMPARE(idsOf(sounds), QStringList({"KEEP1", "gone-dl", "gone-nodl"}));
        QCOMPARE(idsOf(more), QStringList({"KEEP1", "gone-dl", "gone-nodl"}));
        QCOMPARE(idsOf(elements), QStringList({"same"}));

        serveList({{"keep1", "Audio/Fx"}, {"same", "Element/Shape", false, "New title"}, {"new1", "Audio/Fx"},
                   {"evil", "../../x"}, {"new2", "Element/Shape"}});
        const int thumbsBefore = requestsFor("/thumb/");
        QVERIFY(refreshAndMerge(*manager, stockListUrl()));
        QCOMPARE(manager->configDownload()->lastError(), 0);

        // The file: kept downloads first, then the service's list with the local downloaded flags.
        QCOMPARE(localIds(), QStringList({"gone-dl*", "keep1*", "same", "new1", "new2"}));
        // New items reach the first category of their id only; a dropped one leaves only that first category.
        QCOMPARE(idsOf(sounds), QStringList({"KEEP1", "gone-dl", "new1"}));
        QCOMPARE(idsOf(more), QStringList({"KEEP1", "gone-dl", "gone-nodl"}));
        QCOMPARE(idsOf(elements), QStringList({"same", "new2"}));
        // The twin keeps the node made at start-up.
        QCOMPARE(QString::fromUtf8(nodeById(elements, "same")->name()), QString("Old title"));
        // The pictures of the list were fetched into their places (the last one may still be on its way).
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor("/thumb/") - thumbsBefore, 4, 20000);
        for (const QString &id : {"new1", "new2", "same", "keep1"}) {
            const QGMTMConfigClass item = localItem(id);
            QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo(item.thumbpath).isFile(), qPrintable(item.thumbpath), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(readAll(item.thumbpath), QByteArray("picture"), 20000);
        }
        QVERIFY(!QFileInfo::exists(QFileInfo(userLibraryPath()).absolutePath() + "/../x"));
        QVERIFY(!QFileInfo::exists(userLibraryPath() + "/../../x"));

        // A second refresh with every picture on disk fetches none.
        const int thumbsAfter = requestsFor("/thumb/");
        QTest::ignoreMessage(QtDebugMsg, "Thumbnail refresh finish");
        QVERIFY(refreshAndMerge(*manager, stockListUrl()));
        QCOMPARE(requestsFor("/thumb/"), thumbsAfter);
        QCOMPARE(localIds(), QStringList({"gone-dl*", "keep1*", "same", "new1", "new2"}));
    }

    void emptyListKeepsOnlyDownloads()
    {
        writeLocal({{"dl", "Audio/Fx", true}, {"nodl", "Audio/Fx"}, {"nodl2", "Element/Shape"}});
        QScopedPointer<QGMTMTemplateManager> manager(startLibrary());
        serveList({});
        QVERIFY(refreshAndMerge(*manager, stockListUrl()));
        QCOMPARE(leftOfListDownloads(), QStringList());
        QCOMPARE(localIds(), QStringList({"dl*"}));
        QCOMPARE(idsOf(manager->managers()[0]), QStringList({"dl"}));
        QCOMPARE(idsOf(manager->managers()[2]), QStringList());
    }

    void refusedOrFailedListsChangeNothing_data()
    {
        QTest::addColumn<int>("certificate");
        QTest::addColumn<QVariantMap>("route");
        QTest::newRow("server error") << int(OnlineTestServer::Trusted) << QVariantMap{{"status", 500}, {"body", "<root/>"}};
        QTest::newRow("not a list") << int(OnlineTestServer::Trusted) << QVariantMap{{"body", "<root><data><item>"}};
        QTest::newRow("plain http") << int(OnlineTestServer::Plain) << QVariantMap{{"body", "<root><data/></root>"}};
        QTest::newRow("self-signed") << int(OnlineTestServer::SelfSigned) << QVariantMap{{"body", "<root><data/></root>"}};
    }

    void refusedOrFailedListsChangeNothing()
    {
        QFETCH(int, certificate);
        QFETCH(QVariantMap, route);
        writeLocal({{"dl", "Audio/Fx", true}, {"nodl", "Audio/Fx"}});
        const QByteArray before = readAll(localConfigListPath());
        QScopedPointer<QGMTMTemplateManager> manager(startLibrary());
        OnlineTestServer other(certificate == OnlineTestServer::Trusted ? OnlineTestServer::Plain
                                                                   : OnlineTestServer::Certificate(certificate));
        OnlineTestServer *server = m_server;
        if (certificate != OnlineTestServer::Trusted) {
            QVERIFY2(other.start(), qPrintable(other.errorText()));
            server = &other;
        }
        server->setRoute("/api/v1/stocks.xml", route);
        QVERIFY(refreshAndMerge(*manager, listUrl(*server)));
        QVERIFY(manager->configDownload()->lastError() != 0);
        QCOMPARE(leftOfListDownloads(), QStringList());
        QCOMPARE(readAll(localConfigListPath()), before);
        QCOMPARE(idsOf(manager->managers()[0]), QStringList({"dl", "nodl"}));
        QCOMPARE(idsOf(manager->managers()[1]), QStringList({"dl", "nodl"}));
    }

    // The merge replaces the list in one step: a writer killed at any moment leaves the old list or the new one.
    void killedWriterLeavesOldOrNewList()
    {
        writeLocal({{"seed", "Audio/Fx"}});
        // Where a kill lands in the writer's round is up to the machine: on a busy one this thread may wake long
        // after the lines it read, and the long list's write, the longer, is then the likelier to be cut. Rounds
        // go on until a kill has left each list (at least 20; at most 400, far past what chance needs).
        QSet<int> sizes;
        for (int round = 0; round < 400 && (round < 20 || sizes.size() < 2); ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--replace-forever"});
            QVERIFY(child.waitForStarted(30000));
            // After one to four whole writes, a moment into the next one: old and new lists alternate by write.
            const int writes = 1 + QRandomGenerator::global()->bounded(4);
            for (int seen = 0; seen < writes;) {
                if (!child.canReadLine())
                    QVERIFY(child.waitForReadyRead(60000));
                while (child.canReadLine() && seen < writes) {
                    child.readLine();
                    ++seen;
                }
            }
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(30000));
            QDomDocument document;
            QVERIFY2(document.setContent(readAll(localConfigListPath())), qPrintable(QString::number(round)));
            const int size = readConfigList(localConfigListPath(), "4", QString()).items.size();
            QVERIFY2(size == 3 || size == 120, qPrintable(QString::number(size)));
            sizes.insert(size);
        }
        QCOMPARE(sizes.size(), 2);
    }

    // ---- stock item downloads

    void downloadInstallsAndMarksTheItem()
    {
        QScopedPointer<QGMTMAudioManager> sounds(soundsWith({{"item.a", "Audio/Fx", false, QString(), "/pack/item.a.zip",
                                                             md5Of(m_packs + "/item.a.zip")}}));
        QGMTMDataNode *node = nodeById(sounds.data(), "item.a");
        QVERIFY(node);
        QGMTMDownloadManager *downloads = QGMTMDownloadManager::instance();
        downloads->addDownload(node);
        QCOMPARE(stateOf(node), 1);
        QCOMPARE(downloads->pendingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(node), 5, 30000);
        QCOMPARE(node->getDouble(DownloadProgress), 0.0);
        QVERIFY(node->resourceInfo());
        QCOMPARE(node->resourceInfo()->id(), QString("item.a"));
        QVERIFY(localItem("item.a").bdownload);
        QVERIFY(QFileInfo(node->stringKey(UnzipPath) + "/item.a/config.xml").isFile());
        QTRY_COMPARE_WITH_TIMEOUT(downloads->activeCount(), 0, 10000);
        // Nothing queued: the next tick stops the queue timer.
        QTRY_VERIFY_WITH_TIMEOUT(!downloads->isQueueTimerActive(), 5000);
        // The next start finds the item installed from its folder.
        QGMTMAudioManager again;
        again.setCategoryId("Audio");
        again.addStockNode(localItem("item.a"));
        QCOMPARE(stateOf(nodeById(&again, "item.a")), 5);
    }

    void failuresLeaveTheItemNotDownloaded_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("md5");
        QTest::newRow("digest mismatch") << "/pack/item.b.zip" << "0123456789abcdef0123456789abcdef";
        QTest::newRow("install finds another id") << "/pack/wrongid.zip" << "";
        QTest::newRow("hostile pack") << "/pack/hostile.zip" << "";
        QTest::newRow("missing pack") << "/pack/none.zip" << "";
    }

    void failuresLeaveTheItemNotDownloaded()
    {
        QFETCH(QString, pack);
        QFETCH(QString, md5);
        QScopedPointer<QGMTMAudioManager> sounds(soundsWith({{"item.b", "Audio/Fx", false, QString(), pack, md5}}));
        QGMTMDataNode *node = nodeById(sounds.data(), "item.b");
        const QString unzip = node->stringKey(UnzipPath);
        QDir(unzip).removeRecursively();
        const QByteArray before = readAll(localConfigListPath());
        QGMTMDownloadManager::instance()->addDownload(node);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(node), -1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(QGMTMDownloadManager::instance()->activeCount(), 0, 10000);
        QCOMPARE(readAll(localConfigListPath()), before);
        QVERIFY(!localItem("item.b").bdownload);
        // Nothing outside the library folder, no partial pack in the unpack folder.
        const QString library = userLibraryPath();
        QVERIFY(!QFileInfo::exists(library + "/../escaped.txt"));
        QVERIFY(!QFileInfo::exists(library + "/../../escaped.txt"));
        QVERIFY(!QFileInfo::exists(QFileInfo(unzip).absolutePath() + "/escaped.txt"));
        if (pack.contains("hostile"))
            QVERIFY(QDir(unzip).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void queueRunsOneAtATimeAndCancels()
    {
        QScopedPointer<QGMTMAudioManager> sounds(
            soundsWith({{"item.a", "Audio/Fx", false, QString(), "/slow/item.a.zip"},
                        {"item.b", "Audio/Fx", false, QString(), "/pack/item.a.zip"},
                        {"item.c", "Audio/Fx", false, QString(), "/pack/item.c.zip"}}));
        QGMTMDataNode *a = nodeById(sounds.data(), "item.a");
        QGMTMDataNode *b = nodeById(sounds.data(), "item.b");
        QGMTMDataNode *c = nodeById(sounds.data(), "item.c");
        for (QGMTMDataNode *n : {a, b, c})
            removePartialDownload(n->stringKey(SavePath));
        QGMTMDownloadManager *downloads = QGMTMDownloadManager::instance();
        const int requestsBefore = requestsFor("/pack/item.c.zip");
        downloads->addDownload(a);
        downloads->addDownload(b);
        downloads->addDownload(c);
        QCOMPARE(downloads->pendingCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(a), 2, 10000);
        // One at a time: the others wait queued.
        QCOMPARE(stateOf(b), 1);
        QCOMPARE(downloads->pendingCount(), 2);
        // Cancelled while queued: idle at once, never requested.
        downloads->cancelDownload(c);
        QCOMPARE(stateOf(c), 0);
        QCOMPARE(downloads->pendingCount(), 1);
        // Cancelled while running: idle only once the worker reports its stop; the part stays for a resume.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(a->stringKey(SavePath) + "_tmp").size() > 0, 20000);
        downloads->cancelDownload(a);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(a), 0, 10000);
        QVERIFY(QFileInfo::exists(a->stringKey(SavePath) + "_tmp"));
        // The next one starts after the first worker has ended. Its pack holds another id: it fails to install.
        QTRY_VERIFY_WITH_TIMEOUT(stateOf(b) == -1, 30000);
        QTest::qWait(400);
        QCOMPARE(stateOf(c), 0);
        QCOMPARE(requestsFor("/pack/item.c.zip"), requestsBefore);
        removePartialDownload(a->stringKey(SavePath));
    }

    void stopAllResetsEveryNode()
    {
        QScopedPointer<QGMTMAudioManager> sounds(
            soundsWith({{"item.a", "Audio/Fx", false, QString(), "/slow/item.a.zip"},
                        {"item.c", "Audio/Fx", false, QString(), "/slow/item.c.zip"}}));
        QGMTMDataNode *a = nodeById(sounds.data(), "item.a");
        QGMTMDataNode *c = nodeById(sounds.data(), "item.c");
        QGMTMDownloadManager *downloads = QGMTMDownloadManager::instance();
        const int requestsBefore = requestsFor("/slow/item.c.zip");
        downloads->addDownload(a);
        downloads->addDownload(c);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(a), 2, 10000);
        downloads->stopAllDownloads();
        QCOMPARE(stateOf(a), 0);
        QCOMPARE(stateOf(c), 0);
        // Nothing is left waiting, so the stock list merge is not held back.
        QCOMPARE(downloads->pendingCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(downloads->activeCount(), 0, 10000);
        QTest::qWait(400);
        QCOMPARE(stateOf(a), 0);
        QCOMPARE(requestsFor("/slow/item.c.zip"), requestsBefore);
        removePartialDownload(a->stringKey(SavePath));
    }

    // The merge removes a never-downloaded item whose download runs: the download ends without touching it.
    void mergeRemovesANodeMidDownload()
    {
        writeLocal({{"victim", "Audio/Fx", false, QString(), "/slow/item.a.zip"}});
        QScopedPointer<QGMTMTemplateManager> manager(startLibrary());
        QGMTMDataNode *victim = nodeById(manager->managers()[0], "victim");
        QVERIFY(victim);
        removePartialDownload(victim->stringKey(SavePath));
        QGMTMDownloadManager *downloads = QGMTMDownloadManager::instance();
        downloads->addDownload(victim);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(victim), 2, 10000);
        QCOMPARE(downloads->pendingCount(), 0);
        serveList({{"other", "Audio/Fx"}});
        QVERIFY(refreshAndMerge(*manager, stockListUrl()));
        QCOMPARE(idsOf(manager->managers()[0]), QStringList({"other"}));
        QTRY_COMPARE_WITH_TIMEOUT(downloads->activeCount(), 0, 30000);
        QCOMPARE(localIds(), QStringList({"other"}));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--replace-forever") == 0) {
        QCoreApplication child(argc, argv);
        replaceForever();
    }
    QApplication app(argc, argv);
    tst_StockSync test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stock_sync.moc"
