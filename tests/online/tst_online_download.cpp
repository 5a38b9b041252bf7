// Resource downloads: resume, restart, checksum, stop and unpacking, hostile archives included.
#include "OnlineTestEnv.h"
#include "OnlineTestServer.h"

#include "online/QDownloadUnzipClass.h"

#include <QCryptographicHash>

namespace {

// An unopenable file and an empty one both give an empty array, so comparing with non-empty text
// also proves that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// toHex() yields lower-case digits, the form in which the download accepts a digest; the
// upper-case row of failures_data() shows the other case being refused.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

// Downloads archives from a local HTTPS server and checks the signals, the result code and what is
// left on disk. initTestCase() has a Python helper write the archives and gives them routes; a
// test then builds a request with its own folder, attaches watch() and starts the download. Data
// goes into the save path with "_tmp" appended, is checked against the digest if one is given, and
// is unpacked into the target folder. The server and its request log are shared by the tests, so a
// test looks at the last entry.
class TestOnlineDownload : public QObject
{
    Q_OBJECT

private:
    OnlineTestEnv *m_env = nullptr;
    OnlineTestServer *m_server = nullptr;
    // Folder into which the Python helper writes; the expected digests are computed from the same
    // files that the server sends.
    QString m_archives;

    // progress and states grow together, so an index found in one is valid in the other. finished
    // is filled by the separate final signal and must end up with one entry.
    struct Run
    {
        QList<double> progress;
        QList<int> states;
        QList<int> finished;
    };

    // With this object as the context, signals from another thread are queued to the test's
    // thread. The lists therefore need no lock, but fill up only while the event loop runs, as it
    // does inside the QTRY macros. run is captured by reference and must outlive the last
    // delivery.
    void watch(QDownloadUnzipClass &download, Run &run)
    {
        connect(&download, &QDownloadUnzipClass::signalProgress, this,
                [&run](double value, VLDownloadState state, const QBaseDownloadInfo *) {
                    run.progress << value;
                    run.states << int(state);
                });
        connect(&download, &QDownloadUnzipClass::signalFinished, this,
                [&run](VLDownloadState state, const QBaseDownloadInfo *) { run.finished << int(state); });
    }

    // Gives each name a folder of its own, so a part file or an unpacked tree of one test cannot
    // influence another. No digest is set; tests that want the check fill in fileMd5.
    QBaseDownloadInfo request(const QString &name, const QString &route)
    {
        const QString folder = m_env->path() + QStringLiteral("/library/") + name;
        QBaseDownloadInfo info;
        info.url = m_server->url(route);
        info.savePath = folder + QStringLiteral("/pack.zip");
        info.unzipPath = folder + QStringLiteral("/unpacked");
        return info;
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        m_server = new OnlineTestServer;
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        m_env->set({{QStringLiteral("network/caFile"), OnlineTestServer::caFile()}});
        m_archives = m_env->path() + QStringLiteral("/archives");
        QDir().mkpath(m_archives);
        // execute() returns the exit code, or a negative value if Python cannot be started or
        // crashes, so 0 means that the archives exist. The last argument is a path outside the
        // library, which failures() later expects to be absent.
        QCOMPARE(QProcess::execute(QStringLiteral("python3"),
                                   {QStringLiteral(CB_SOURCE_DIR "/tests/online/helpers/make_archives.py"), m_archives,
                                    m_env->path() + QStringLiteral("/outside.txt")}),
                 0);
        // This route answers a Range request with the remaining bytes; the next one, without
        // "ranges", sends the whole file regardless.
        m_server->setRoute(QStringLiteral("/ranged/good.zip"),
                           {{QStringLiteral("bodyFile"), m_archives + QStringLiteral("/good.zip")}, {QStringLiteral("ranges"), true}});
        m_server->setRoute(QStringLiteral("/whole/good.zip"), {{QStringLiteral("bodyFile"), m_archives + QStringLiteral("/good.zip")}});
        // The pause between chunks keeps the transfer going long enough to be stopped halfway.
        m_server->setRoute(QStringLiteral("/slow/good.zip"), {{QStringLiteral("bodyFile"), m_archives + QStringLiteral("/good.zip")},
                                                            {QStringLiteral("chunkDelay"), 0.5}});
        m_server->setRoute(QStringLiteral("/gone"), {{QStringLiteral("status"), 404}, {QStringLiteral("body"), QStringLiteral("no")}});
        // These names must match both the files made by the helper and the routes listed in
        // failures_data().
        for (const char *name : {"dotdot", "absolute", "link", "bomb", "many", "spread", "longname"})
            m_server->setRoute(QStringLiteral("/hostile/%1.zip").arg(QLatin1String(name)),
                               {{QStringLiteral("bodyFile"), m_archives + QStringLiteral("/%1.zip").arg(QLatin1String(name))}});
    }
    void cleanupTestCase()
    {
        delete m_server;
        delete m_env;
    }

    void resumeOverAPartEndsUnpacked()
    {
        const QByteArray archive = readAll(m_archives + QStringLiteral("/good.zip"));
        QBaseDownloadInfo info = request(QStringLiteral("resume"), QStringLiteral("/ranged/good.zip"));
        info.fileMd5 = md5Of(archive);
        QDir().mkpath(QFileInfo(info.savePath).absolutePath());
        QFile part(info.savePath + QStringLiteral("_tmp"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        // The first 1048576 bytes are genuine, so appending the rest gives a file with the right
        // digest.
        part.write(archive.left(1048576));
        part.close();

        QDownloadUnzipClass download;
        Run run;
        watch(download, run);
        QVERIFY(download.startDownload(&info, true));
        // A second start is refused while the first is still running.
        QVERIFY(!download.startDownload(&info, true));
        QTRY_COMPARE_WITH_TIMEOUT(run.finished.size(), 1, 30000);
        QCOMPARE(run.finished.first(), int(VLDownloadFinished));
        // The final signal can arrive before the thread has ended; the result code is read after
        // the wait, when it no longer changes.
        QVERIFY(download.wait(10000));
        QCOMPARE(download.resultCode(), 0);

        const auto requests = m_server->requests();
        // Offsets count from zero, so a part of 1048576 bytes continues at exactly that offset.
        QCOMPARE(requests.last().header(QStringLiteral("Range")), QStringLiteral("bytes=1048576-"));
        QVERIFY(run.states.contains(int(VLDownloadVerified)));
        QVERIFY(run.states.contains(int(VLDownloadUnpacked)));
        const int verified = run.states.indexOf(int(VLDownloadVerified));
        QCOMPARE(run.progress.at(verified), 95.0);
        QCOMPARE(run.progress.last(), 100.0);
        // Loading fills the range from 0 to 95. With an archive of 2097152 bytes, for example, the
        // resumed part would already stand for 47.5, and a lower value other than the initial 0
        // would mean that the part was not counted.
        for (double value : run.progress)
            QVERIFY(value == 0 || value >= 95.0 * 1048576 / archive.size() - 0.01);

        QVERIFY(!QFile::exists(info.savePath));
        QVERIFY(!QFile::exists(info.savePath + QStringLiteral("_tmp")));
        QCOMPARE(readAll(info.unzipPath + QStringLiteral("/pack/readme.txt")), QByteArray("hello pack\n"));
        QCOMPARE(QFileInfo(info.unzipPath + QStringLiteral("/pack/deep/er/blob.bin")).size(), qint64(1536 * 1024));
        // The entry's own time must be restored. Zip stores local time in steps of two seconds,
        // and the even number of seconds survives that.
        QCOMPARE(QFileInfo(info.unzipPath + QStringLiteral("/top.txt")).lastModified(),
                 QDateTime(QDate(2020, 5, 17), QTime(10, 20, 30)));
    }

    void wholeAnswerToARangeRestarts()
    {
        const QByteArray archive = readAll(m_archives + QStringLiteral("/good.zip"));
        QBaseDownloadInfo info = request(QStringLiteral("restart"), QStringLiteral("/whole/good.zip"));
        info.fileMd5 = md5Of(archive);
        QDir().mkpath(QFileInfo(info.savePath).absolutePath());
        QFile part(info.savePath + QStringLiteral("_tmp"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        // These bytes do not come from the archive. If the whole answer were appended to them the
        // digest would fail, so a finished state proves that the part was dropped.
        part.write(QByteArray(1048576, 'g'));
        part.close();
        QDownloadUnzipClass download;
        Run run;
        watch(download, run);
        QVERIFY(download.startDownload(&info, true));
        QTRY_COMPARE_WITH_TIMEOUT(run.finished.size(), 1, 30000);
        QCOMPARE(run.finished.first(), int(VLDownloadFinished));
        QVERIFY(QFile::exists(info.unzipPath + QStringLiteral("/top.txt")));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("md5");
        // A digest failure leaves the code at 0, so the code alone does not tell success from
        // failure; the state does. A failed transfer gives -1 and a refused archive -2.
        QTest::addColumn<int>("resultCode");
        // Only the failed transfer leaves its part file behind; after a wrong digest or a refused
        // archive it is removed.
        QTest::addColumn<bool>("partKept");
        QTest::newRow("digest mismatch") << "/whole/good.zip" << "0123456789abcdef0123456789abcdef" << 0 << false;
        // "UPPER" is a marker that failures() replaces with the correct digest in capitals. The
        // row expects a failure because the comparison respects case.
        QTest::newRow("upper-case digest") << "/whole/good.zip" << "UPPER" << 0 << false;
        // An empty digest switches the check off, which is how the archive rows below get as far
        // as unpacking.
        QTest::newRow("404") << "/gone" << "" << -1 << true;
        QTest::newRow("../x") << "/hostile/dotdot.zip" << "" << -2 << false;
        QTest::newRow("absolute") << "/hostile/absolute.zip" << "" << -2 << false;
        QTest::newRow("link") << "/hostile/link.zip" << "" << -2 << false;
        QTest::newRow("bomb") << "/hostile/bomb.zip" << "" << -2 << false;
        QTest::newRow("100 000 entries") << "/hostile/many.zip" << "" << -2 << false;
        QTest::newRow("bomb spread over entries") << "/hostile/spread.zip" << "" << -2 << false;
        QTest::newRow("name over 255 bytes") << "/hostile/longname.zip" << "" << -2 << false;
    }
    void failures()
    {
        QFETCH(QString, route);
        QFETCH(QString, md5);
        QFETCH(int, resultCode);
        QFETCH(bool, partKept);
        // The prefix also keeps the tag "../x" harmless as a path: it becomes a folder "fail-.."
        // with "x" inside instead of a step upwards.
        QBaseDownloadInfo info = request(QStringLiteral("fail-%1").arg(QTest::currentDataTag()), route);
        info.fileMd5 = md5 == QLatin1String("UPPER") ? md5Of(readAll(m_archives + QStringLiteral("/good.zip"))).toUpper() : md5;
        QDownloadUnzipClass download;
        Run run;
        watch(download, run);
        QVERIFY(download.startDownload(&info, false));
        QTRY_COMPARE_WITH_TIMEOUT(run.finished.size(), 1, 60000);
        QCOMPARE(run.finished.first(), int(VLDownloadFailed));
        QVERIFY(download.wait(10000));
        QCOMPARE(download.resultCode(), resultCode);
        QCOMPARE(QFile::exists(info.savePath + QStringLiteral("_tmp")), partKept);
        QVERIFY(!QFile::exists(info.savePath));
        // Nothing of the pack, nothing outside the folder, no staging folder left behind.
        QCOMPARE(QDir(info.unzipPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
        const QString library = QFileInfo(info.unzipPath).absolutePath();
        // The Hidden filter is needed because names with a leading dot are otherwise left out of
        // the listing.
        QVERIFY(QDir(library).entryList({QStringLiteral(".unpack-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
        // An entry that climbs one level out of the target folder would land here, next to
        // "unpacked".
        QVERIFY(!QFile::exists(library + QStringLiteral("/escaped.txt")));
        QVERIFY(!QFile::exists(m_env->path() + QStringLiteral("/outside.txt")));
        // Leaves time for a second final signal, which would break the rule of one per download.
        QTest::qWait(150);
        QCOMPARE(run.finished.size(), 1);
    }

    void stopEndsOnceAndKeepsThePart()
    {
        QBaseDownloadInfo info = request(QStringLiteral("stop"), QStringLiteral("/slow/good.zip"));
        QDownloadUnzipClass download;
        Run run;
        watch(download, run);
        QVERIFY(download.startDownload(&info, false));
        // Waits for bytes on disk, so the stop falls into the transfer and there is a part to
        // keep.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(info.savePath + QStringLiteral("_tmp")).size() > 0, 20000);
        QVERIFY(download.stopDownload());
        // Checked without waiting: stopDownload() returns true only after the thread has ended.
        // The final signal may still be queued, hence the wait on the next line.
        QVERIFY(download.isFinished());
        QTRY_COMPARE_WITH_TIMEOUT(run.finished.size(), 1, 5000);
        QCOMPARE(run.finished.first(), int(VLDownloadStopped));
        QCOMPARE(download.resultCode(), -3);
        QTest::qWait(300);
        QCOMPARE(run.finished.size(), 1);
        QVERIFY(QFile::exists(info.savePath + QStringLiteral("_tmp")));
        // Takes the save path and finds the part file itself. Stopping does not delete the part,
        // so discarding it needs this separate call.
        removePartialDownload(info.savePath);
        QVERIFY(!QFile::exists(info.savePath + QStringLiteral("_tmp")));
    }

    void urlFileNameEncoding_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("encoded");
        // Only the part after the last slash is encoded; the blank in the folder "a b" stays.
        QTest::newRow("blank") << "https://h.invalid/a b/my pack.zip" << "https://h.invalid/a b/my%20pack.zip";
        // The percent sign of an existing escape must not be encoded again, or %20 would turn into
        // %2520.
        QTest::newRow("already encoded") << "https://h.invalid/x/my%20pack.zip" << "https://h.invalid/x/my%20pack.zip";
        // The accented letter is two bytes in UTF-8, C3 and A9, and so becomes two escapes.
        QTest::newRow("utf-8") << QString::fromUtf8("https://h.invalid/\xc3\xa9t\xc3\xa9.zip")
                               << QString::fromUtf8("https://h.invalid/%C3%A9t%C3%A9.zip");
    }
    void urlFileNameEncoding()
    {
        QFETCH(QString, url);
        QTEST(encodeUrlFileName(url), "encoded");
    }
};

QTEST_GUILESS_MAIN(TestOnlineDownload)
#include "tst_online_download.moc"
