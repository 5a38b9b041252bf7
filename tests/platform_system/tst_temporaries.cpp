// The record of our temporaries against what a user's machine does to it: saves killed at any moment, a record
// whose lock another process holds (or holds while stopped), a huge damaged record, a folder reached through a
// link. Saves here are those of the whole-file writer, the maker shared with the engine's export work files.

#include "platform/system/TemporaryFile.h"
#include "platform/system/WholeFileWriter.h"
#include "tests/support/RecordHolder.h"
#include "tests/support/RunDelay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList ourNames(const QString &folder)
{
    QStringList ours;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (WholeFileWriter::isOurTemporaryName(name))
            ours << name;
    return ours;
}

qint64 statusKb(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// What a child process reports: its numbers, and what it said on stderr.
struct ChildReport
{
    bool ended = false;
    QList<qint64> numbers;
    QByteArray said;
};

// Runs work in a forked child (its stderr caught) and collects the numbers it returns.
ChildReport inChild(const std::function<QList<qint64>()> &work)
{
    ChildReport report;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return report;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::close(err[0]);
        ::dup2(err[1], STDERR_FILENO);
        QByteArray line;
        for (qint64 n : work())
            line += QByteArray::number(n) + ' ';
        line += '\n';
        const bool written = ::write(out[1], line.constData(), size_t(line.size())) == line.size();
        ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    ::close(err[1]);
    QByteArray got;
    char block[4096];
    for (ssize_t n; (n = ::read(out[0], block, sizeof block)) > 0;)
        got.append(block, int(n));
    for (ssize_t n; (n = ::read(err[0], block, sizeof block)) > 0;)
        report.said.append(block, int(n));
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    report.ended = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (const QByteArray &n : got.simplified().split(' '))
        if (!n.isEmpty())
            report.numbers << n.toLongLong();
    return report;
}

} // namespace

class tst_Temporaries : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_data;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    static QString record() { return QString::fromStdString(temporaries::recordPath()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }

    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
        QDir(m_data.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_data.path()));
    }

    // A save loop killed 100 times, on this file system (ext4 in CI, with unnamed files): at random moments, and at
    // the moment its temporary takes its name as near as a watch on the folder sees it. After the next save into the
    // folder no temporary of ours is left, whatever instant the kill took.
    void killedSavesLeaveNoWholeTemporary()
    {
        const QString target = path("mine.qvproj");
        const QByteArray project(12424, 'p');
        // A record as a user's grows: files killed writers left on sticks never seen again, in folders elsewhere.
        {
            temporaries::Record record;
            for (int i = 0; i < 1000; ++i)
                record.entries().push_back(
                    {7, qulonglong(i), QStringLiteral("/media/stick %1/%2/.take.mp4.cbtmp-%3")
                                           .arg(i)
                                           .arg(QString(120, QLatin1Char('f')))
                                           .arg(i, 8, 16, QLatin1Char('0'))
                                           .toStdString()});
            QVERIFY(record.save());
        }
        QVERIFY(WholeFileWriter::writeWhole(target, project));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 10; ++i)
            QVERIFY(WholeFileWriter::writeWhole(target, project));
        const int saveUs = int(qMax<qint64>(1, clock.nsecsElapsed() / 10000));
        QRandomGenerator random(20261219);
        QStringList seen;
        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_dir.path()).constData(), IN_CREATE) >= 0);
        for (int round = 0; round < 100; ++round) {
            // What came before this round is not its.
            for (char drain[4096]; ::fcntl(watch, F_SETFL, O_NONBLOCK) == 0 && ::read(watch, drain, sizeof drain) > 0;)
                ;
            ::fcntl(watch, F_SETFL, 0);
            int said[2];
            QCOMPARE(::pipe(said), 0);
            const pid_t saver = ::fork();
            QVERIFY(saver >= 0);
            if (saver == 0) {
                ::close(said[0]);
                for (bool first = true;; first = false) {
                    WholeFileWriter::writeWhole(target, project);
                    if (first && ::write(said[1], "s", 1) != 1)
                        ::_exit(1);
                }
            }
            ::close(said[1]);
            char mark = 0;
            QCOMPARE(::read(said[0], &mark, 1), ssize_t(1));
            ::close(said[0]);
            if (round % 2) {
                QThread::usleep(unsigned(random.bounded(saveUs * 2)));
            } else {
                // At the moment a temporary takes its name, as near as this process sees it.
                for (bool named = false; !named;) {
                    char events[4096];
                    const ssize_t n = ::read(watch, events, sizeof events);
                    QVERIFY(n > 0);
                    for (ssize_t at = 0; at < n;) {
                        const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                        named = named || (event->len && WholeFileWriter::isOurTemporaryName(event->name));
                        at += ssize_t(sizeof(inotify_event) + event->len);
                    }
                }
            }
            ::kill(saver, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(saver, &status, 0), saver);
            QVERIFY(WholeFileWriter::writeWhole(path("next.xml"), "next"));
            const QStringList left = ourNames(m_dir.path());
            if (!left.isEmpty())
                seen << QStringLiteral("round %1: %2 (%3 bytes)")
                            .arg(round)
                            .arg(left.join(", "))
                            .arg(QFileInfo(path(left.first())).size());
            for (const QString &name : left)
                QFile::remove(path(name));
        }
        ::close(watch);
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join("; ")));
        QCOMPARE(QFile(target).size(), qint64(project.size()));
    }

    // The record's lock held by another process, awake or stopped: twenty saves (a start's) on the window's thread
    // and on another thread take at most a moment more than with the record free, and the lack is told once.
    void heldRecordStallsNoSave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("onWindowThread");
        for (const char *how : {"flock", "stopped"})
            for (bool window : {true, false})
                QTest::addRow("%s, %s", how, window ? "window's thread" : "another thread") << how << window;
    }

    void heldRecordStallsNoSave()
    {
        QFETCH(QString, how);
        QFETCH(bool, onWindowThread);
        const auto saves = [&] {
            return inChild([&] {
                QElapsedTimer clock;
                const testsupport::RunDelay delay;
                clock.start();
                int failed = 0;
                const auto work = [&] {
                    for (int i = 0; i < 20; ++i)
                        failed += WholeFileWriter::writeWhole(path(QStringLiteral("s%1.xml").arg(i)), "x") ? 0 : 1;
                };
                if (onWindowThread)
                    work();
                else
                    std::thread(work).join();
                return QList<qint64>{failed, clock.elapsed(), delay.waited() / 1000};
            });
        };
        const ChildReport free = saves();
        QVERIFY(free.ended);
        QCOMPARE(free.numbers.value(0, -1), qint64(0));
        const std::function<void()> release = testsupport::holdRecord(how);
        QVERIFY(release);
        const ChildReport held = saves();
        release();
        QVERIFY(held.ended);
        QCOMPARE(held.numbers.value(0, -1), qint64(0));
        const qint64 more = held.numbers.value(1) - held.numbers.value(2) - free.numbers.value(1);
        QVERIFY2(more < 2000, qPrintable(QString("%1 ms more than free").arg(more)));
        // Twenty saves without the record: told once.
        QCOMPARE(held.said.count("cannot be used"), 1);
        QCOMPARE(free.said.count("cannot be used"), 0);
    }

    // A 2 GB damaged record (sparse): the first save takes at most a moment and little memory more than with a
    // healthy record; the record is set aside whole and begun anew, and works again (a killed save's file is swept).
    void hugeDamagedRecordIsSetAside()
    {
        const auto save = [&] {
            return inChild([&] {
                const qint64 before = statusKb("VmRSS:");
                QElapsedTimer clock;
                const testsupport::RunDelay delay;
                clock.start();
                const bool saved = WholeFileWriter::writeWhole(path("a.qvproj"), "project");
                return QList<qint64>{saved, clock.elapsed(), delay.waited() / 1000, statusKb("VmHWM:") - before};
            });
        };
        // A healthy record of some hundred entries.
        {
            temporaries::Record healthy;
            for (int i = 0; i < 300; ++i)
                healthy.entries().push_back(
                    {1, qulonglong(i), QFile::encodeName(path(".x.cbtmp-0000000a")).toStdString()});
            QVERIFY(healthy.save());
        }
        const ChildReport good = save();
        QVERIFY(good.ended);
        QCOMPARE(good.numbers.value(0), qint64(1));
        QFile::remove(record());
        {
            QFile damaged(record());
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            QVERIFY(damaged.resize(2047ll * 1024 * 1024));
        }
        const ChildReport bad = save();
        QVERIFY(bad.ended);
        QCOMPARE(bad.numbers.value(0), qint64(1));
        const qint64 more = bad.numbers.value(1) - bad.numbers.value(2) - good.numbers.value(1);
        QVERIFY2(more < 1000, qPrintable(QString("%1 ms more than with a healthy record").arg(more)));
        const qint64 memory = bad.numbers.value(3) - good.numbers.value(3);
        QVERIFY2(memory < 100 * 1024, qPrintable(QString("%1 kB more than with a healthy record").arg(memory)));
        const QStringList aside = QDir(m_data.path() + "/Quorvel").entryList({"temporaries.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(m_data.path() + "/Quorvel/" + aside.first()).size(), 2047ll * 1024 * 1024);
        QVERIFY(QFileInfo(record()).size() < 4096);
        QVERIFY(bad.said.contains("set aside"));
        // The fresh record proves a killed writer's file ours again.
        const pid_t writer = ::fork();
        if (writer == 0) {
            temporaries::File left;
            const bool made =
                left.create(QFile::encodeName(path("b.xml")).toStdString(), temporaries::File::NamedAtOnce);
            ::_exit(made ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(writer, &status, 0), writer);
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(ourNames(m_dir.path()).size(), 1);
        QVERIFY(WholeFileWriter::writeWhole(path("c.xml"), "c"));
        QCOMPARE(ourNames(m_dir.path()), QStringList());
    }

    // A file left by a killed writer that worked through a linked folder is swept through the link and through the
    // folder's own path alike.
    void leftoverThroughALinkedFolderIsSwept_data()
    {
        QTest::addColumn<bool>("sweptThroughLink");
        QTest::newRow("swept through the folder") << false;
        QTest::newRow("swept through the link") << true;
    }

    void leftoverThroughALinkedFolderIsSwept()
    {
        QFETCH(bool, sweptThroughLink);
        QVERIFY(QDir().mkpath(path("real")));
        QVERIFY(QFile::link(path("real"), path("link")));
        const pid_t writer = ::fork();
        if (writer == 0) {
            temporaries::File left;
            ::_exit(left.create(QFile::encodeName(path("link/a.xml")).toStdString(), temporaries::File::NamedAtOnce)
                        ? 0
                        : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(writer, &status, 0), writer);
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(ourNames(path("real")).size(), 1);
        QVERIFY(WholeFileWriter::writeWhole(path(sweptThroughLink ? "link/b.xml" : "real/b.xml"), "b"));
        QCOMPARE(ourNames(path("real")), QStringList());
    }
    // Eight programs at once making export work files and saves into one folder, a third of the work files left by
    // their process's end as by a kill: each is entered, and the next save into the folder removes them all.
    void writersAtOnceEnterEveryFile()
    {
        const std::string folder = QFile::encodeName(path("shared")).toStdString();
        QVERIFY(QDir().mkpath(path("shared")));
        std::vector<pid_t> writers;
        for (int w = 0; w < 8; ++w) {
            const pid_t writer = ::fork();
            QVERIFY(writer >= 0);
            if (writer == 0) {
                for (int round = 0; round < 30; ++round) {
                    const std::string target = folder + "/w" + std::to_string(w) + "-" + std::to_string(round);
                    // Patient enough that no wait runs out on a busy machine: only the record's content is judged.
                    auto *file = new temporaries::File(600000);
                    if (!file->create(target + ".mp4", temporaries::File::NamedAtOnce))
                        ::_exit(1);
                    if (round % 3 == 0)
                        continue; // held until this process ends
                    if (!file->commit())
                        ::_exit(2);
                    delete file;
                }
                ::_exit(0);
            }
            writers.push_back(writer);
        }
        for (pid_t writer : writers) {
            int status = 0;
            QCOMPARE(::waitpid(writer, &status, 0), writer);
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        QCOMPARE(ourNames(path("shared")).size(), 8 * 10);
        QCOMPARE(temporaries::sweep(folder), 8 * 10);
        QCOMPARE(ourNames(path("shared")), QStringList());
    }

    // A record write that ends midway, killed at random moments or refused by a full disk (a file size limit here),
    // or a record whose new copy cannot be made beside it (a folder of that name): the entries of killed writers'
    // files stay, and the next save into their folder removes those files.
    void recordWriteEndedMidwayKeepsTheOtherEntries_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("writes refused midway") << "refused";
        QTest::newRow("saves killed") << "killed";
        QTest::newRow("no new record beside it") << "blocked";
    }

    void recordWriteEndedMidwayKeepsTheOtherEntries()
    {
        QFETCH(QString, how);
        QVERIFY(QDir().mkpath(path("left")) && QDir().mkpath(path("other")));
        {
            // A grown record, so that each write of it takes a while.
            temporaries::Record record;
            for (int i = 0; i < 1000; ++i)
                record.entries().push_back({7, qulonglong(i),
                                            QStringLiteral("/media/stick/%1/.take.mp4.cbtmp-%2")
                                                .arg(QString(120, QLatin1Char('f')))
                                                .arg(i, 8, 16, QLatin1Char('0'))
                                                .toStdString()});
            QVERIFY(record.save());
        }
        if (how == "blocked")
            QVERIFY(QDir().mkpath(record() + ".new/kept"));
        const QByteArray left = QFile::encodeName(path("left")).toStdString().c_str();
        const pid_t writers = ::fork();
        if (writers == 0) {
            for (int i = 0; i < 20; ++i)
                if (!(new temporaries::File)->create(left.toStdString() + "/take" + std::to_string(i) + ".mp4",
                                                     temporaries::File::NamedAtOnce))
                    ::_exit(1);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(writers, &status, 0), writers);
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(ourNames(path("left")).size(), 20);
        const QString other = path("other/p.xml");
        if (how == "refused") {
            const ChildReport refused = inChild([&] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{64 * 1024, 64 * 1024};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                return QList<qint64>{WholeFileWriter::writeWhole(other, "p")};
            });
            QVERIFY(refused.ended);
            QCOMPARE(refused.numbers.value(0), qint64(1));
        } else if (how == "killed") {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < 10; ++i)
                QVERIFY(WholeFileWriter::writeWhole(other, "p"));
            const int saveUs = int(qMax<qint64>(1, clock.nsecsElapsed() / 10000));
            QRandomGenerator random(20261219);
            for (int round = 0; round < 60; ++round) {
                int said[2];
                QCOMPARE(::pipe(said), 0);
                const pid_t saver = ::fork();
                QVERIFY(saver >= 0);
                if (saver == 0) {
                    ::close(said[0]);
                    for (bool first = true;; first = false)
                        if (WholeFileWriter::writeWhole(other, "p") && first && ::write(said[1], "s", 1) != 1)
                            ::_exit(1);
                }
                ::close(said[1]);
                char mark = 0;
                QCOMPARE(::read(said[0], &mark, 1), ssize_t(1));
                ::close(said[0]);
                QThread::usleep(unsigned(random.bounded(saveUs * 2)));
                ::kill(saver, SIGKILL);
                QCOMPARE(::waitpid(saver, &status, 0), saver);
            }
        }
        QVERIFY(WholeFileWriter::writeWhole(path("left/next.xml"), "next"));
        QCOMPARE(ourNames(path("left")), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_Temporaries)
#include "tst_temporaries.moc"
