// Stock item downloads driven through a downloadable library page, against an HTTPS server on 127.0.0.1 whose
// certificate comes from a test CA handed over through the online CA-file setting: download, cancel and resume,
// a restart when the server ignores the range, damaged and hostile packs, Download All, forgetting a download,
// partial files outside the download folder, and items of a new configuration file.

#include "tests/online/OnlineTestEnv.h"
#include "tests/online/OnlineTestServer.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMConfigClass.h"
#include "library/data/QGMTMDownloadManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMCommonDataPreviewWidget.h"
#include "library/views/QGMTMCommonMenuManager.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMStyleButton.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>

using namespace LibraryKeys;

namespace {

// One entry of the stock list a test writes. pack is appended straight to the server's base URL,
// so it starts with a slash. An empty md5 leaves the digest element out of the list.
struct Stock
{
    QString id;
    QString pack; // path of the archive on the server
    QString md5;
};

// A file that cannot be opened reads as empty bytes, the same as an empty file. Comparing the
// result with known text therefore fails for a missing file too.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, then replaces the file's whole content. A short write counts
// as failure because the number of bytes written is compared with the size asked for.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Builds the list by joining strings, without XML escaping, so ids, paths and the base URL must
// hold no characters such as & or <.
QByteArray listXml(const QList<Stock> &items, const QString &base)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><data>";
    for (const Stock &s : items) {
        xml += "<item><id>" + s.id.toUtf8() + "</id><sdkver>4</sdkver><apkver>1</apkver><type>Audio/Fx</type><title>"
               + s.id.toUtf8() + "</title><url>" + base.toUtf8() + s.pack.toUtf8() + "</url>";
        if (!s.md5.isEmpty())
            xml += "<fileMd5>" + s.md5.toUtf8() + "</fileMd5>";
        // Each item starts as not downloaded. deleteDownloadedResources() reads this flag back
        // from the list to see whether a download or a deletion was recorded.
        xml += "<sortid>1/2</sortid><resource><bdownload>0</bdownload></resource></item>";
    }
    return xml + "</data><version>7</version><success>1</success><code>0</code></root>\n";
}

// The values the tests rely on: 0 idle or cancelled, 1 queued, 2 transferring, 5 installed, -1
// failed.
int stateOf(const QGMTMDataNode *node)
{
    return node->getInt(DownloadState);
}

} // namespace

class tst_LibraryDownloads : public QObject
{
    Q_OBJECT

    OnlineTestEnv *m_env = nullptr;
    OnlineTestServer *m_server = nullptr;
    QString m_packs;
    QString m_escape; // where a hostile pack would write
    // The page is given a raw pointer to the category, and the category one to this manager.
    // Members are destroyed in reverse order, so the page goes first and the manager last.
    std::unique_ptr<QGMTMAudioManager> m_sounds;
    std::unique_ptr<QGMTMBaseNode> m_category;
    std::unique_ptr<QGMTMCommonDataPreviewWidget> m_page;

    QString md5Of(const QString &path) const
    {
        return QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5).toHex());
    }

    // A page over a sounds category with one stock node per item, made from the user's stock list.
    void pageWith(const QList<Stock> &items)
    {
        // The list has to be on disk before readLocalConfigList() below reads it. A failing check
        // in this helper returns from the helper only, and the calling test runs on.
        QVERIFY(writeAll(localConfigListPath(), listXml(items, m_server->baseUrl())));
        m_sounds.reset(new QGMTMAudioManager);
        m_sounds->setCategoryId("Audio");
        for (const QGMTMConfigClass &item : readLocalConfigList("4").items)
            m_sounds->addStockNode(item);
        // Shows that no item was dropped on the way from the list to the manager, since node()
        // later indexes the nodes by row without a range check of its own.
        QCOMPARE(m_sounds->nodes().size(), items.size());
        for (QGMTMDataNode *node : m_sounds->nodes()) {
            // Several tests use the same item ids. Without this clearing, a part left by an
            // earlier test could be resumed, or files already unpacked could be taken for the
            // result of this test.
            removePartialDownload(node->stringKey(SavePath));
            QDir(node->stringKey(UnzipPath)).removeRecursively();
        }
        m_category.reset(new QGMTMBaseNode);
        m_category->setName("Sounds");
        m_category->setIsFile(true);
        m_category->setManager(m_sounds.get());
        m_page.reset(new QGMTMCommonDataPreviewWidget);
        m_page->resize(500, 400);
        m_page->setViewData(m_category.get());
        m_page->listWidget()->setAddToTimelineButton(true, false);
    }

    // The row is the item's place in the list given to pageWith(), and must lie within it.
    QGMTMDataNode *node(int row) const { return m_sounds->nodes().at(row); }
    QModelIndex indexOf(QGMTMDataNode *n) const { return m_page->listWidget()->proxyIndexOfNode(n); }
    bool shows(QGMTMDataNode *n, QObject *button) const { return QGMTMBaseViewWidget::isItemButtonShown(n, button); }

    // Matches by prefix: "/slow/item.a.zip" counts the requests for one pack, while "/slow/"
    // counts those for every pack on that route.
    int requestsFor(const QString &path) const
    {
        int count = 0;
        for (const auto &request : m_server->requests())
            count += request.path.startsWith(path) ? 1 : 0;
        return count;
    }

    // One entry per request, in the order the server recorded them. A request without the header
    // adds an empty string, so the positions still line up with the requests.
    QStringList rangesFor(const QString &path) const
    {
        QStringList ranges;
        for (const auto &request : m_server->requests())
            if (request.path.startsWith(path))
                ranges << request.header("Range");
        return ranges;
    }

    // A right click on the item's row opens the page's item menu; the entry is chosen.
    void chooseFromMenu(QGMTMDataNode *n, const QString &text)
    {
        // The signal is emitted directly in place of a real mouse click. The menu manager answers
        // it by preparing its context menu for this item.
        emit m_page->listWidget()->emitContextMenuRequested(indexOf(n), QPoint(5, 5));
        auto *menus = qobject_cast<QGMTMMBaseMenuManager *>(m_page->menuManager());
        QVERIFY(menus && menus->contextMenu());
        QAction *chosen = nullptr;
        QStringList texts;
        for (QAction *action : menus->contextMenu()->actions()) {
            texts << action->text();
            if (action->text() == text)
                chosen = action;
        }
        // The texts gathered in the loop serve only this message: when the entry is absent, the
        // failure lists what the menu did offer, for example "A|B".
        QVERIFY2(chosen, qPrintable(texts.join('|')));
        // Triggering an action from code does not close an open menu the way a click does, so it
        // is hidden by hand first.
        menus->contextMenu()->hide();
        chosen->trigger();
    }

    // Counts only pixels of exactly this colour, so blended edges are left out. The callers need
    // just zero or more than zero, never a particular size of bar.
    static int accentPixels(QGMTMBaseListWidget *list)
    {
        const QImage shot = list->view()->viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += shot.pixelColor(x, y) == QColor(255, 203, 45) ? 1 : 0;
        return count;
    }

    bool nothingEscaped() const
    {
        // Four places are looked at: the absolute path the pack script was given, one and two
        // levels above the library folder, and the library folder itself.
        const QString library = userLibraryPath();
        return !QFileInfo::exists(m_escape) && !QFileInfo::exists(library + "/../escaped.txt")
               && !QFileInfo::exists(library + "/../../escaped.txt") && !QFileInfo::exists(library + "/escaped.txt");
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        m_server = new OnlineTestServer;
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        // The server is already started here because its base URL goes into the settings. Both
        // settings are in place before any test makes a page.
        m_env->set({{"network/caFile", OnlineTestServer::caFile()}, {"endpoints/stock", m_server->baseUrl() + "/"}});
        m_packs = m_env->path() + "/packs";
        m_escape = m_env->path() + "/outside/escaped.txt";
        QDir().mkpath(m_packs);
        QDir().mkpath(QFileInfo(m_escape).absolutePath());
        // execute() returns the script's exit code, or a negative value when python3 cannot start
        // or crashes, so comparing with 0 catches all three cases. This script makes the
        // well-formed packs.
        QCOMPARE(QProcess::execute("python3", {CB_SOURCE_DIR "/tests/library/stocksync/make_packs.py", m_packs, "item.a",
                                               "item.b", "item.c", "item.d"}),
                 0);
        QCOMPARE(QProcess::execute("python3", {CB_SOURCE_DIR "/tests/library/views/make_hostile_packs.py", m_packs, m_escape}), 0);
        // Runs after both scripts, since only archives already in the folder get routes. Each pack
        // is offered three ways: at once, in delayed chunks, and in delayed chunks without range
        // support. The delay keeps a transfer running long enough to be observed or cancelled.
        for (const QString &name : QDir(m_packs).entryList({"*.zip"})) {
            const QString file = m_packs + "/" + name;
            m_server->setRoute("/pack/" + name, {{"bodyFile", file}, {"ranges", true}});
            m_server->setRoute("/slow/" + name, {{"bodyFile", file}, {"ranges", true}, {"chunkDelay", 0.3}});
            // Ignores any range and answers the whole file with 200.
            m_server->setRoute("/noranges/" + name, {{"bodyFile", file}, {"chunkDelay", 0.3}});
        }
    }

    void cleanupTestCase()
    {
        // The server goes before the environment, because the files its routes name lie in the
        // environment's folder.
        delete m_server;
        delete m_env;
    }

    // Runs after each test, also after a failed one, so it must cope with a download in any state.
    void cleanup()
    {
        QGMTMDownloadManager *downloads = QGMTMDownloadManager::instance();
        downloads->stopAllDownloads();
        // Stopping is not taken to be immediate. Nodes and page are deleted only when no download
        // is active, as a running one could still report to them.
        QTRY_COMPARE_WITH_TIMEOUT(downloads->activeCount(), 0, 30000);
        m_page.reset();
        // The page is already gone, so no view is left to draw these nodes. The manager is null
        // when a test ended before pageWith() created it.
        if (m_sounds)
            qDeleteAll(m_sounds->nodes());
        m_sounds.reset();
        m_category.reset();
    }

    void downloadShowsItsStatesAndEnds()
    {
        // The delayed route is used so that the queued, transferring and installed states can each
        // be seen, along with the progress bar in between.
        pageWith({{"item.a", "/slow/item.a.zip", md5Of(m_packs + "/item.a.zip")}});
        QGMTMDataNode *a = node(0);
        QGMTMBaseListWidget *list = m_page->listWidget();
        QVERIFY(shows(a, list->downloadButton()));
        QVERIFY(!shows(a, list->addToTimelineButton()));
        QList<int> seen;
        // The page reports a refresh for progress as well as for state, so a state is stored only
        // when it differs from the last one. Reports 1, 2, 2, 2, 5 are kept as 1, 2, 5.
        connect(m_page.get(), &QGMTMBaseDataPreviewWidget::nodeRefreshed, this, [&](QGMTMDataNode *n) {
            if (n == a && (seen.isEmpty() || seen.last() != stateOf(a)))
                seen << stateOf(a);
        });
        // The item's Download button.
        emit list->emitDownload(indexOf(a));
        // Checked without waiting: the item must be queued by the time the signal has been
        // handled. The later states need the event loop, hence the waiting checks.
        QCOMPARE(stateOf(a), 1);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(a), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(a->getDouble(DownloadProgress) > 0, 10000);
        // The item draws its download bar in the accent colour while the transfer runs.
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(accentPixels(list) > 0, 10000);
        QVERIFY(shows(a, list->cancelDownloadButton()));
        QVERIFY(!shows(a, list->downloadButton()));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(a), 5, 30000);
        QVERIFY(shows(a, list->addToTimelineButton()));
        QVERIFY(!shows(a, list->cancelDownloadButton()));
        QTRY_COMPARE_WITH_TIMEOUT(accentPixels(list), 0, 5000);
        // Whether a refresh arrives while the item is queued or only once it transfers depends on
        // timing, so either is accepted. The last report must be the installed state.
        QVERIFY(seen.contains(1) || seen.contains(2));
        QCOMPARE(seen.last(), 5);
        // A second Download on the installed item does nothing.
        const int requests = requestsFor("/slow/item.a.zip");
        m_page->download(indexOf(a));
        // Gives an unwanted request time to reach the server. Comparing the counts at once would
        // pass even if a download had just been started.
        QTest::qWait(300);
        QCOMPARE(requestsFor("/slow/item.a.zip"), requests);
        QCOMPARE(stateOf(a), 5);
    }

    void cancelThenResume_data()
    {
        // The value becomes the first part of the pack's URL, so both rows run the same steps and
        // differ only in how the server treats the second request.
        QTest::addColumn<QString>("route");
        QTest::newRow("server resumes with 206") << "/slow/";
        QTest::newRow("server restarts with 200") << "/noranges/";
    }

    void cancelThenResume()
    {
        QFETCH(QString, route);
        pageWith({{"item.b", route + "item.b.zip", md5Of(m_packs + "/item.b.zip")}});
        QGMTMDataNode *b = node(0);
        const QString part = b->stringKey(SavePath) + "_tmp";
        emit m_page->listWidget()->emitDownload(indexOf(b));
        // Waits for bytes on disk, not just for the transferring state, because cancelling before
        // anything was written would leave nothing to resume.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() > 0, 20000);
        QCOMPARE(stateOf(b), 2);
        // The item's Cancel Download button during the throttled transfer.
        emit m_page->listWidget()->emitDeleteDownload(indexOf(b));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(b), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QGMTMDownloadManager::instance()->activeCount(), 0, 10000);
        // Measured only after the state is back to 0 and no download is active, so the part no
        // longer grows. The size must be exact, as the expected range header is built from it.
        const qint64 kept = QFileInfo(part).size();
        QVERIFY(kept > 0);
        // A part as large as the pack would mean the cancel came too late and the resume below
        // proved nothing.
        QVERIFY(kept < QFileInfo(m_packs + "/item.b.zip").size());

        m_page->download(indexOf(b));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(b), 5, 30000);
        // The digest matched: the part was continued at its end, or started over when the server ignored the
        // range.
        const QStringList ranges = rangesFor(route + "item.b.zip");
        // Exactly two requests: the first asks for the whole file, the second from the end of the
        // part. With 4096 bytes kept, the second header is "bytes=4096-". It is sent on both
        // routes, since only the answer tells whether the server honours it.
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(ranges.at(0), QString());
        QCOMPARE(ranges.at(1), QString("bytes=%1-").arg(kept));
        QVERIFY(QFileInfo(b->stringKey(UnzipPath) + "/item.b/config.xml").isFile());
        // The part must not outlive a finished download, or a later download of this item could
        // try to continue it.
        QVERIFY(!QFileInfo::exists(part));
    }

    void damagedPackFailsThenRedownloads()
    {
        const QString good = m_packs + "/item.c.zip";
        // The server answers with 12 bytes of text while the list carries the digest of the real
        // pack, so the transfer itself succeeds and the content is what fails.
        m_server->setRoute("/flaky/item.c.zip", {{"body", "not the pack"}});
        pageWith({{"item.c", "/flaky/item.c.zip", md5Of(good)}});
        QGMTMDataNode *c = node(0);
        QGMTMBaseListWidget *list = m_page->listWidget();
        emit list->emitDownload(indexOf(c));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(c), -1, 30000);
        QVERIFY(shows(c, list->downloadFailedButton()));
        QVERIFY(!shows(c, list->downloadButton()));
        // Neither the part nor the finished file may remain. A kept part would be continued by the
        // next download, which would then put good bytes after bad ones.
        QVERIFY(!QFileInfo::exists(c->stringKey(SavePath) + "_tmp"));
        QVERIFY(!QFileInfo::exists(c->stringKey(SavePath)));
        // The failed download has to be fully over before the route is changed and the same item
        // is queued again.
        QTRY_COMPARE_WITH_TIMEOUT(QGMTMDownloadManager::instance()->activeCount(), 0, 10000);

        // Download again from the item's context menu once the server has the right pack.
        m_server->setRoute("/flaky/item.c.zip", {{"bodyFile", good}});
        chooseFromMenu(c, "Download Resource");
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(c), 5, 30000);
        QVERIFY(!shows(c, list->downloadFailedButton()));
        // Re-Download (the menu manager's action no menu shows) of an item that did not fail does nothing.
        const int requests = requestsFor("/flaky/item.c.zip");
        // The item is installed by now, so no request may follow. The wait and the equal counts
        // show that none was sent.
        m_page->redownload(indexOf(c));
        QTest::qWait(300);
        QCOMPARE(requestsFor("/flaky/item.c.zip"), requests);
    }

    // A link planted under the part file's name (downloads resume into it): the download fails rather than write
    // through it, and the file it leads to stays as it was.
    void partFileNeverFollowsALink()
    {
        pageWith({{"item.a", "/pack/item.a.zip", QString()}});
        QGMTMDataNode *a = node(0);
        const QString outside = m_env->path() + "/elsewhere/victim";
        QVERIFY(writeAll(outside, "keep me"));
        const QString part = a->stringKey(SavePath) + "_tmp";
        // The download folder may not exist yet, and creating a link fails when its name is
        // already taken, so the folder is made and any old part removed first.
        QDir().mkpath(QFileInfo(part).absolutePath());
        QFile::remove(part);
        // The first argument is the file pointed to, the second the link to create: the part's
        // name now leads to the file outside.
        QVERIFY(QFile::link(outside, part));
        emit m_page->listWidget()->emitDownload(indexOf(a));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(a), -1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(QGMTMDownloadManager::instance()->activeCount(), 0, 10000);
        QCOMPARE(readAll(outside), QByteArray("keep me"));
        QVERIFY(QFileInfo(part).isSymLink());
        // Removes the link, not its target, so that later tests using item.a do not meet it.
        QFile::remove(part);
    }

    void hostilePacksWriteNothingOutside_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::newRow("../ entries") << "dotdot.zip";
        QTest::newRow("absolute entry") << "absolute.zip";
        QTest::newRow("link entry") << "link.zip";
    }

    void hostilePacksWriteNothingOutside()
    {
        QFETCH(QString, pack);
        // No digest is listed, so the failure cannot come from a digest mismatch: the pack must be
        // refused for its entries.
        pageWith({{"hostile", "/pack/" + pack, QString()}});
        QGMTMDataNode *h = node(0);
        emit m_page->listWidget()->emitDownload(indexOf(h));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(h), -1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(QGMTMDownloadManager::instance()->activeCount(), 0, 10000);
        QVERIFY(nothingEscaped());
        // Hidden entries are included, so a partly unpacked dot file would show up. A folder that
        // was never created also gives an empty list, which is accepted.
        QVERIFY(QDir(h->stringKey(UnzipPath)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QVERIFY(shows(h, m_page->listWidget()->downloadFailedButton()));
    }

    void downloadAllQueuesIdleAndFailedRowsOnly()
    {
        // The delayed route keeps the first item transferring while the states of the other three
        // are compared.
        pageWith({{"item.a", "/slow/item.a.zip", QString()},
                  {"item.b", "/slow/item.b.zip", QString()},
                  {"item.c", "/slow/item.c.zip", QString()},
                  {"item.d", "/slow/item.d.zip", QString()}});
        QGMTMDataNode *running = node(0);
        QGMTMDataNode *idle = node(1);
        QGMTMDataNode *failed = node(2);
        QGMTMDataNode *installed = node(3);
        QGMTMDownloadManager *downloads = QGMTMDownloadManager::instance();
        m_page->download(indexOf(running));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(running), 2, 10000);
        // These two states are set by hand. The items were never downloaded, which is enough
        // because Download All chooses its rows by state.
        failed->setInt(DownloadState, -1);
        installed->setInt(DownloadState, 5);
        // A stale part of the failed item, inside the download folder.
        QVERIFY(writeAll(failed->stringKey(SavePath) + "_tmp", "stale"));
        // Counted after the first item's request has gone out, so any increase would come from
        // Download All.
        const int before = requestsFor("/slow/");

        m_page->downloadAll();
        // Two pending are the idle and the failed item. The running one is active, not pending,
        // and the installed one is skipped.
        QCOMPARE(downloads->pendingCount(), 2);
        QCOMPARE(stateOf(idle), 1);
        QCOMPARE(stateOf(failed), 1);
        QCOMPARE(stateOf(running), 2);
        QCOMPARE(stateOf(installed), 5);
        // The failed item's stale part is dropped when it is queued, so its next transfer starts
        // from the first byte.
        QVERIFY(!QFileInfo::exists(failed->stringKey(SavePath) + "_tmp"));
        QCOMPARE(requestsFor("/slow/"), before);

        // Cancel All empties the queue.
        m_page->deleteDownloadAll();
        QCOMPARE(downloads->pendingCount(), 0);
        // The running item is cancelled along with the two queued ones. The waits allow for a
        // transfer that needs a moment to stop, and the installed item keeps its state.
        for (QGMTMDataNode *n : {running, idle, failed})
            QTRY_COMPARE_WITH_TIMEOUT(stateOf(n), 0, 10000);
        QCOMPARE(stateOf(installed), 5);
    }

    void deleteDownloadedResources()
    {
        pageWith({{"item.d", "/pack/item.d.zip", QString()}});
        QGMTMDataNode *d = node(0);
        m_page->download(indexOf(d));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(d), 5, 30000);
        // Reads the list from disk on each call, so it checks what was saved and not the node's
        // own state. An item absent from the list counts as not downloaded.
        auto downloaded = [] {
            for (const QGMTMConfigClass &item : readLocalConfigList("4").items)
                if (item.id == "item.d")
                    return item.bdownload;
            return false;
        };
        QVERIFY(downloaded());
        const QString part = d->stringKey(SavePath) + "_tmp";
        // Plants a part beside the installed item, so the check after the deletion shows that this
        // file is removed as well.
        QVERIFY(writeAll(part, "left over"));
        // Created after the download ended, so refreshes caused by the transfer are not counted.
        QSignalSpy refreshed(m_page.get(), &QGMTMBaseDataPreviewWidget::nodeRefreshed);
        // The menu manager's Delete Downloaded Resources acts on the item its menu was opened for.
        emit m_page->listWidget()->emitContextMenuRequested(indexOf(d), QPoint(5, 5));
        auto *menus = qobject_cast<QGMTMMBaseMenuManager *>(m_page->menuManager());
        QVERIFY(menus);
        menus->contextMenu()->hide();
        menus->deleteDownloadedAction()->trigger();
        QCOMPARE(stateOf(d), 0);
        QVERIFY(!downloaded());
        QVERIFY(!QFileInfo::exists(part));
        QVERIFY(refreshed.count() >= 1);
        QVERIFY(shows(d, m_page->listWidget()->downloadButton()));
        // An invalid index does nothing.
        m_page->deleteDownloadedRes(QModelIndex());
        m_page->download(QModelIndex());
    }

    // The save path is a node property: a partial file outside the download folder, or reached through a link
    // out of it, stays.
    void partialFilesOutsideTheDownloadFolderStay()
    {
        pageWith({{"item.a", "/pack/item.a.zip", QString()}, {"item.b", "/pack/item.b.zip", QString()}});
        const QString outside = m_env->path() + "/elsewhere/precious";
        QVERIFY(writeAll(outside + "_tmp", "keep me"));
        QGMTMDataNode *a = node(0);
        // The part's name is the save path plus "_tmp", so this aims the deletion at the file just
        // written outside the folder.
        a->setStringKey(SavePath, outside);
        m_page->deleteDownloadedRes(indexOf(a));
        QCOMPARE(readAll(outside + "_tmp"), QByteArray("keep me"));

        // A link inside the folder to a file outside it.
        QGMTMDataNode *b = node(1);
        const QString inside = QGMTMCommonDataPreviewWidget::downloadFolder() + "/linked";
        QDir().mkpath(QGMTMCommonDataPreviewWidget::downloadFolder());
        QFile::remove(inside + "_tmp");
        // The link's own name lies inside the folder, so comparing the path's text alone would let
        // it through. Its target must be left unchanged.
        QVERIFY(QFile::link(outside + "_tmp", inside + "_tmp"));
        b->setStringKey(SavePath, inside);
        b->setInt(DownloadState, 5);
        m_page->deleteDownloadedRes(indexOf(b));
        QCOMPARE(readAll(outside + "_tmp"), QByteArray("keep me"));
        QFile::remove(inside + "_tmp");

        // A path that climbs out of the folder by "..".
        b->setStringKey(SavePath, QGMTMCommonDataPreviewWidget::downloadFolder() + "/../../../elsewhere/precious");
        QVERIFY(!QGMTMCommonDataPreviewWidget::removePartialFile(b->stringKey(SavePath)));
        QCOMPARE(readAll(outside + "_tmp"), QByteArray("keep me"));
        // Inside the folder it goes.
        const QString own = QGMTMCommonDataPreviewWidget::downloadFolder() + "/own";
        // The positive case: a refusal of every path would pass all the checks above, but not this
        // one. The function takes the save path and adds the suffix itself.
        QVERIFY(writeAll(own + "_tmp", "x"));
        QVERIFY(QGMTMCommonDataPreviewWidget::removePartialFile(own));
        QVERIFY(!QFileInfo::exists(own + "_tmp"));
    }

    void newConfigurationItems()
    {
        pageWith({{"item.a", "/pack/item.a.zip", QString()}});
        const QString folder = m_env->path() + "/newconfig";
        // Covers both ways an id can be missing: no id element at all, and one that is empty.
        // Neither item may be added.
        const QByteArray withoutIds =
            "<data><item><title>No id</title><type>Audio/Fx</type><property><audioinfo filename=\"a.wav\" "
            "duration=\"1000000\"/></property></item><item><id></id><title>Empty id</title><type>Audio/Fx</type>"
            "<property><audioinfo filename=\"b.wav\"/></property></item></data>";
        QVERIFY(writeAll(folder + "/none/config.xml", withoutIds));
        QSignalSpy changed(m_sounds.get(), &QGMTMBaseManager::emitDataListChanged);
        QVERIFY(!m_page->addNewMediaConfig(folder + "/none/config.xml"));
        QCOMPARE(m_sounds->nodes().size(), 1);
        QCOMPARE(m_page->listWidget()->sortModel()->rowCount(), 1);
        // A file that adds nothing must also announce nothing.
        QCOMPARE(changed.count(), 0);

        const QByteArray withIds =
            "<data><item><id>new.one</id><sdkver>4</sdkver><apkver>1</apkver><title>New one</title><type>Audio/Fx</type>"
            "<property><audioinfo filename=\"a.wav\" duration=\"2000000\"/></property></item>"
            "<item><id>item.a</id><sdkver>4</sdkver><apkver>1</apkver><title>Twin</title><type>Audio/Fx</type>"
            "<property><audioinfo filename=\"b.wav\"/></property></item></data>";
        QVERIFY(writeAll(folder + "/some/config.xml", withIds));
        // One accepted item is enough for a true result, although the other item in the file is
        // refused.
        QVERIFY(m_page->addNewMediaConfig(folder + "/some/config.xml"));
        // The twin of an existing id is refused; the new item reaches both views.
        QCOMPARE(m_sounds->nodes().size(), 2);
        QCOMPARE(m_page->listWidget()->sortModel()->rowCount(), 2);
        QCOMPARE(m_page->tableWidget()->sortModel()->rowCount(), 2);
        // The change is announced once for the file, and its first argument is the page that made
        // it. The cast gives both sides of the next comparison the same pointer type.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QObject *>(), static_cast<QObject *>(m_page.get()));
        // The new node is last in the list. Its duration of 2000000 is in microseconds, so it
        // reads as two seconds.
        QCOMPARE(m_sounds->nodes().last()->stringKey(Duration), QString("00:00:02"));

        // Without a manager: false.
        QGMTMCommonDataPreviewWidget bare;
        QVERIFY(!bare.addNewMediaConfig(folder + "/some/config.xml"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Declared after the application object and so destroyed before it, which matters if a failed
    // cleanup left a page behind: widgets must not outlive the application.
    tst_LibraryDownloads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library_downloads.moc"
