// The media import worker over real folders: a generated tree of ten thousand files with links and rejected
// suffixes, progress and details, a stop in the middle of the walk, and desktop items with hostile names that must
// land in the temporary folder and nowhere else.

#include "../LibraryTestEnv.h"

#include "library/data/QGMTMBaseLoadingData.h"
#include "widgets/QGMHelpers.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <functional>
#include <unistd.h>

using namespace librarytest;

namespace {

const QString kPatterns = QStringLiteral(
    "*.m4v *.avi *.mts *.ts *.m2ts *.m2t *.tp *.trp *.mp4 *.mpg *.mpeg *.3gp *.3g2 *.wmv *.asf *.rm *.rmvb *.dat "
    "*.mov *.flv *.f4v *.mkv *.dv *.dvr-ms *.h.264 *.nsv *.vob *.webm *.ogv *.caf *.mp3 *.m4a *.aac *.ac3 *.ogg "
    "*.aiff *.ape *.flac *.wav *.wma *.m4b *.m4p *.m4r *.mka *.au *.png *.jpg *.jpeg *.bmp *.gif *.heic *.webp "
    "*.tiff");

// Takes every file whose name does not contain "skip"; hooks let a test act inside the worker.
class Importer : public QGMTMBaseLoadingData
{
public:
    using QGMTMBaseLoadingData::QGMTMBaseLoadingData;
    std::function<void(const QString &)> onAccept;
    std::function<void(const QString &)> onProcess;
    QStringList processed;
    bool badArguments = false;

protected:
    bool acceptFile(const QString &path) override
    {
        if (onAccept)
            onAccept(path);
        return QGMTMBaseLoadingData::acceptFile(path);
    }
    void *processFile(const QString &path, int a, int b) override
    {
        if (a != 0 || b != 0)
            badArguments = true;
        if (onProcess)
            onProcess(path);
        if (path.contains("skip"))
            return nullptr;
        processed << path;
        return new QString(path);
    }
};

struct Run
{
    QStringList results;
    QStringList rejected;
    QList<QGMTMLoadingData> states;
    int starts = 0;
    int traversalStops = 0;
    bool finished = false;
};

void attach(QGMTMBaseLoadingData &worker, Run &run)
{
    QObject::connect(&worker, &QGMTMBaseLoadingData::emitStartFileInfo, [&run] { ++run.starts; });
    QObject::connect(&worker, &QGMTMBaseLoadingData::emitFileInfo, [&run](void *info) {
        auto *text = static_cast<QString *>(info);
        run.results << *text;
        delete text;
    });
    QObject::connect(&worker, &QGMTMBaseLoadingData::emitLoadingState,
                     [&run](QGMTMLoadingData state) { run.states << state; });
    QObject::connect(&worker, &QGMTMBaseLoadingData::emitTraversalStop, [&run] { ++run.traversalStops; });
    QObject::connect(&worker, &QGMTMBaseLoadingData::emitThreadFinished, [&run](QStringList rejected) {
        run.rejected = rejected;
        run.finished = true;
    });
}

bool waitFor(const Run &run, QGMTMBaseLoadingData &worker)
{
    const bool ok = QTest::qWaitFor([&] { return run.finished; }, 120000);
    worker.wait();
    QCoreApplication::processEvents();
    return ok;
}

// A stream that, at its n-th read, lets the test act and waits for it.
class GatedBuffer : public QBuffer
{
public:
    GatedBuffer(const QByteArray &bytes, int gateAt)
        : m_gateAt(gateAt)
    {
        setData(bytes);
    }
    QSemaphore reached, released;

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (++m_reads == m_gateAt) {
            reached.release();
            released.acquire();
        }
        return QBuffer::readData(data, max);
    }

private:
    int m_reads = 0;
    int m_gateAt;
};

QGMShellFileItem streamItem(const QString &path, const QString &name, QIODevice *stream)
{
    QGMShellFileItem item;
    item.setPath(path);
    item.setName(name);
    item.setStream(QSharedPointer<QIODevice>(stream));
    return item;
}

QString digestOf(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

class tst_MediaImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QGMTMBaseLoadingData::setAcceptedPatterns(kPatterns);
    }

    // Ten thousand files in nested folders: accepted by suffix, rejected without one or with an unknown one,
    // links to files and folders not followed.
    void walkOfAGeneratedTree()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("media");
        const char *accepted[] = {"mp4", "MOV", "wav", "png", "jpeg", "mkv", "h.264"};
        const char *refused[] = {"txt", "exe", "docx"};
        QSet<QString> expectAccepted, expectRejected, expectSkipped;
        for (int folder = 0; folder < 100; ++folder) {
            const QString sub = QStringLiteral("%1/d%2/e%3").arg(root).arg(folder % 10).arg(folder);
            QVERIFY(QDir().mkpath(sub));
            for (int i = 0; i < 100; ++i) {
                const int n = folder * 100 + i;
                QString name;
                if (n % 10 == 7)
                    name = QStringLiteral("f%1.%2").arg(n).arg(refused[n % 3]);
                else if (n % 50 == 1)
                    name = QStringLiteral("nosuffix%1").arg(n);
                else if (n % 97 == 0)
                    name = QStringLiteral("skip%1.mp4").arg(n);
                else
                    name = QStringLiteral("f%1.%2").arg(n).arg(accepted[n % 7]);
                const QString path = sub + "/" + name;
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.close();
                if (n % 10 == 7 || n % 50 == 1)
                    expectRejected << path;
                else if (n % 97 == 0)
                    expectSkipped << path;
                else
                    expectAccepted << path;
            }
        }
        // Links: to a file inside, to a folder outside with files, and a dangling one.
        QVERIFY(QDir().mkpath(dir.filePath("outside")));
        writeFile(dir.filePath("outside/linked.mp4"), "x");
        QVERIFY(QFile::link(root + "/d0/e0/f0.mp4", root + "/d1/link.mp4"));
        QVERIFY(QFile::link(dir.filePath("outside"), root + "/d2/folderlink"));
        QVERIFY(QFile::link(dir.filePath("gone.mp4"), root + "/d3/dangling.mp4"));
        // A file given directly is taken whatever its suffix.
        const QString direct = dir.filePath("notes.txt");
        writeFile(direct, "x");

        Importer worker;
        Run run;
        attach(worker, run);
        worker.StartTraversalThread({root, direct, dir.filePath("missing")});
        QVERIFY(waitFor(run, worker));

        QCOMPARE(run.starts, 1);
        QCOMPARE(run.traversalStops, 1);
        QVERIFY(!worker.badArguments);
        const QSet<QString> results(run.results.cbegin(), run.results.cend());
        QCOMPARE(results.size(), run.results.size());
        QSet<QString> wanted = expectAccepted;
        wanted << dir.filePath("missing") << direct; // paths given directly are taken as they are
        QCOMPARE(results, wanted);
        const QSet<QString> rejected(run.rejected.cbegin(), run.rejected.cend());
        QCOMPARE(rejected, expectRejected + expectSkipped);

        // First the "Searching..." report of the start, then one after the walk, then one per file.
        QVERIFY(run.states.size() >= 2 + results.size() + expectSkipped.size());
        QCOMPARE(run.states.first().text, QString("Searching..."));
        const int total = int(expectAccepted.size() + expectSkipped.size()) + 2;
        const QList<QGMTMLoadingData> fileStates = run.states.mid(run.states.size() - total);
        for (int i = 0; i < total; ++i) {
            QCOMPARE(fileStates[i].detailText, QStringLiteral("%1/%2").arg(i + 1).arg(total));
            QVERIFY(fileStates[i].progress >= 0 && fileStates[i].progress < 100);
            if (i)
                QVERIFY(fileStates[i].progress > fileStates[i - 1].progress);
        }
        QCOMPARE(run.states[run.states.size() - total - 1].text, QString("Searching..."));
    }

    void progressOfThreeFiles()
    {
        QTemporaryDir dir;
        QStringList files;
        for (const char *name : {"a.mp4", "b.mp4", "c.mp4"}) {
            files << dir.filePath(name);
            writeFile(files.last(), "x");
        }
        Importer worker;
        Run run;
        attach(worker, run);
        worker.StartTraversalThread(files);
        QVERIFY(waitFor(run, worker));
        const QList<QGMTMLoadingData> last = run.states.mid(run.states.size() - 3);
        QCOMPARE(last[0].text, files[0]);
        QCOMPARE(last[0].progress, 0.0);
        QVERIFY(qAbs(last[1].progress - 33.333) < 0.01);
        QVERIFY(qAbs(last[2].progress - 66.667) < 0.01);
        QCOMPARE(last[2].detailText, QString("3/3"));
        QVERIFY(run.rejected.isEmpty());
    }

    // A second import started while the first reads its files (a recording handed over, a snapshot): the first's
    // unread files are not lost, and each file is read once. The same when the second comes during the walk.
    void startDuringAnImportKeepsItsUnreadFiles_data()
    {
        QTest::addColumn<bool>("duringWalk");
        QTest::newRow("while reading") << false;
        QTest::newRow("while walking") << true;
    }

    void startDuringAnImportKeepsItsUnreadFiles()
    {
        QFETCH(bool, duringWalk);
        QTemporaryDir dir;
        QStringList first, second;
        for (int i = 0; i < 6; ++i) {
            first << dir.filePath(QStringLiteral("first/f%1.mp4").arg(i));
            writeFile(first.last(), "x");
        }
        second << dir.filePath("second/recorded.mp4");
        writeFile(second.last(), "x");
        Importer worker;
        QSemaphore reached;
        std::atomic_bool held{false};
        // The worker holds once, at the first's second file (or in its walk), until a stop is asked for.
        auto holdUntilStop = [&](const QString &path) {
            if (!path.endsWith("f1.mp4") || held.exchange(true))
                return;
            reached.release();
            QElapsedTimer clock;
            clock.start();
            while (!worker.isStopRequested() && clock.elapsed() < 60000)
                QThread::msleep(1);
        };
        if (duringWalk)
            worker.onAccept = holdUntilStop;
        else
            worker.onProcess = holdUntilStop;
        QStringList results;
        int finished = 0;
        connect(&worker, &QGMTMBaseLoadingData::emitFileInfo, this, [&](void *info) {
            auto *text = static_cast<QString *>(info);
            results << *text;
            delete text;
        });
        connect(&worker, &QGMTMBaseLoadingData::emitThreadFinished, this, [&] { ++finished; });
        worker.StartTraversalThread(duringWalk ? QStringList{dir.filePath("first")} : first);
        QVERIFY(reached.tryAcquire(1, 60000));
        worker.StartTraversalThread(second);
        QVERIFY(QTest::qWaitFor([&] { return finished == 2; }, 60000));
        worker.wait();
        QCoreApplication::processEvents();
        results.sort();
        QStringList all = first + second;
        all.sort();
        QCOMPARE(results, all);
    }

    void suffixTestIsASubstringTest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("rejected");
        QTest::newRow("part of a pattern") << "x.mp" << 1 << 0;
        QTest::newRow("one letter") << "x.a" << 1 << 0;
        QTest::newRow("upper case") << "x.WEBM" << 1 << 0;
        QTest::newRow("unknown") << "x.zip" << 0 << 1;
        QTest::newRow("no suffix") << "x" << 0 << 1;
        // The walk lists no hidden files at all.
        QTest::newRow("hidden file") << ".clip.mp4" << 0 << 0;
    }

    void suffixTestIsASubstringTest()
    {
        QFETCH(QString, name);
        QFETCH(int, taken);
        QFETCH(int, rejected);
        QTemporaryDir dir;
        writeFile(dir.filePath("in/" + name), "x");
        Importer worker;
        Run run;
        attach(worker, run);
        worker.StartTraversalThread({dir.filePath("in")});
        QVERIFY(waitFor(run, worker));
        QCOMPARE(run.results.size(), taken);
        QCOMPARE(run.rejected.size(), rejected);
    }

    // The stop lands while the walk is in its middle: the walk ends at its next check, the walk's end is still
    // reported, no file is processed and the list of the rejected holds what was rejected so far.
    void stopInTheMiddleOfTheWalk()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 400; ++i)
            writeFile(dir.filePath(QStringLiteral("tree/f%1.%2").arg(i).arg(i % 2 ? "mp4" : "txt")), "");
        Importer worker;
        QSemaphore reached, released;
        int seen = 0;
        worker.onAccept = [&](const QString &) {
            if (++seen == 200) {
                reached.release();
                released.acquire();
            }
        };
        Run run;
        attach(worker, run);
        worker.StartTraversalThread({dir.filePath("tree")});
        QVERIFY(reached.tryAcquire(1, 60000));
        worker.StopTraversalThread();
        QVERIFY(worker.isStopRequested());
        released.release();
        QVERIFY(waitFor(run, worker));
        QCOMPARE(run.traversalStops, 1);
        QCOMPARE(seen, 200);
        QVERIFY(worker.processed.isEmpty());
        QVERIFY(run.results.isEmpty());
        // The walk saw 200 entries; about half of them were rejected (the 200th itself is filed too).
        QVERIFY(run.rejected.size() > 50 && run.rejected.size() < 150);
        QCOMPARE(run.states.last().text, QString("Searching..."));
    }

    void searchingTimerCountsAndStops()
    {
        Importer worker;
        Run run;
        attach(worker, run);
        for (int i = 0; i < 25; ++i)
            worker.traversalTimer();
        QCOMPARE(worker.searchCount(), 25);
        QCOMPARE(run.states.size(), 25);
        QCOMPARE(run.states[20].progress, 21.0);
        QCOMPARE(run.states[20].text, QString("Searching..."));
    }

    void hostileShellNamesStayInTheTemporaryFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::newRow("parent folders") << "../../evil.mp4" << "_" << ".._evil.mp4";
        QTest::newRow("absolute") << "/etc/passwd" << "_etc_passwd" << "";
        QTest::newRow("backslashes") << "..\\..\\win.mp4" << "_" << ".._win.mp4";
        QTest::newRow("control and NUL") << QString("a\x01" "b") + QChar(0) + "c.mp4" << "a_b_c" << ".mp4";
        QTest::newRow("only dots") << ".." << "" << "";
        QTest::newRow("two dots") << "clip.part.mp4" << "clip" << ".part.mp4";
        QTest::newRow("leading dots") << "...hidden.mov" << "hidden" << ".mov";
        QTest::newRow("no dot") << "noname" << "noname" << "";
    }

    void hostileShellNamesStayInTheTemporaryFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        const QString temp = userTempPath(QString(), QString());
        QString path = "virtual:/device/" + name;
        normalizeNativePath(path); // as the worker does with every item's path
        Importer worker;
        Run run;
        attach(worker, run);
        worker.StartTraversalShellThread({streamItem(path, name, new QBuffer)});
        QVERIFY(waitFor(run, worker));
        const QString target = QGMTMBaseLoadingData::shellItemTarget(temp, path, name);
        QVERIFY(!target.isEmpty());
        QCOMPARE(QFileInfo(target).absolutePath(), QDir(temp).absolutePath());
        QCOMPARE(QFileInfo(target).fileName(), head + "_" + digestOf(path) + tail);
        QCOMPARE(run.results, QStringList({target}));
        QVERIFY(QFileInfo(target).isFile());
        QVERIFY(!QFileInfo::exists(QDir(temp).absoluteFilePath("../evil.mp4")));
        QVERIFY(!QFileInfo::exists(QDir(temp).absoluteFilePath("../../evil.mp4")));
        QFile::remove(target);
    }

    void longNamesAreCapped()
    {
        const QString temp = userTempPath(QString(), QString());
        const QString name = QString(400, QChar(0x00e9)) + ".mp4";
        const QString target = QGMTMBaseLoadingData::shellItemTarget(temp, "p", name);
        QVERIFY(QFileInfo(target).fileName().toUtf8().size() < 255);
        QCOMPARE(QFileInfo(target).absolutePath(), QDir(temp).absolutePath());
    }

    // The copy goes to a temporary name: a stop in the middle leaves nothing under the final one; a complete
    // copy is reused by the next import.
    void stoppedCopyLeavesNoFile()
    {
        const QString temp = userTempPath(QString(), QString());
        QByteArray bytes(64 * 1024, 'v');
        auto *stream = new GatedBuffer(bytes, 10);
        const QString path = "virtual:/camera/clip.mts";
        const QString target = QGMTMBaseLoadingData::shellItemTarget(temp, path, "clip.mts");
        QFile::remove(target);
        Importer worker;
        Run run;
        attach(worker, run);
        worker.StartTraversalShellThread({streamItem(path, "clip.mts", stream)});
        QVERIFY(stream->reached.tryAcquire(1, 60000));
        worker.StopTraversalThread();
        stream->released.release();
        QVERIFY(waitFor(run, worker));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(run.rejected, QStringList({path}));
        const QStringList leftovers = QDir(temp).entryList({"clip_*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(',')));

        // A whole copy, then a second import of the same item takes the file without reading the stream.
        Run second;
        Importer again;
        attach(again, second);
        auto *full = new QBuffer;
        full->setData(bytes);
        again.StartTraversalShellThread({streamItem(path, "clip.mts", full)});
        QVERIFY(waitFor(second, again));
        QCOMPARE(second.results, QStringList({target}));
        QCOMPARE(readFile(target), bytes);
        Run third;
        Importer once;
        attach(once, third);
        auto *unread = new QBuffer;
        unread->setData("other");
        once.StartTraversalShellThread({streamItem(path, "clip.mts", unread)});
        QVERIFY(waitFor(third, once));
        QCOMPARE(readFile(target), bytes);
        QFile::remove(target);
    }
};

LIBRARY_TEST_MAIN(tst_MediaImport)

#include "tst_media_import.moc"
