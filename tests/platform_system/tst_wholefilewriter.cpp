// The whole-or-nothing file writer beneath every writer of the user's files: what it keeps of the file it
// replaces, and that a failed write or a cancelled one leaves the old file and nothing else.

#include "platform/system/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_WholeFileWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList names() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); }

private slots:
    void init()
    {
        for (const QString &name : names())
            QFileInfo(path(name)).isDir() ? QDir(path(name)).removeRecursively() : QFile::remove(path(name));
    }

    void replacesAndKeepsTheMode()
    {
        QVERIFY(WholeFileWriter::writeWhole(path("a.xml"), "old"));
        QVERIFY(QFile::setPermissions(path("a.xml"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(WholeFileWriter::writeWhole(path("a.xml"), "new"));
        QCOMPARE(fileBytes(path("a.xml")), QByteArray("new"));
        QCOMPARE(QFile::permissions(path("a.xml")) & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QCOMPARE(names(), QStringList{"a.xml"});
    }

    void writesThroughALink()
    {
        QVERIFY(WholeFileWriter::writeWhole(path("real.xml"), "old"));
        QVERIFY(QFile::link(path("real.xml"), path("link.xml")));
        QVERIFY(WholeFileWriter::writeWhole(path("link.xml"), "new"));
        QVERIFY(QFileInfo(path("link.xml")).isSymLink());
        QCOMPARE(fileBytes(path("real.xml")), QByteArray("new"));
    }

    void failuresLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("size limit hit while writing") << "limit";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("dropped before commit") << "dropped";
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("folder missing") << "missing";
    }

    void failuresLeaveTheOldFile()
    {
        QFETCH(QString, how);
        const QString target = how == "missing" ? path("gone/a.xml") : path("a.xml");
        if (how == "folder")
            QVERIFY(QDir().mkpath(target));
        else if (how != "missing")
            QVERIFY(WholeFileWriter::writeWhole(target, "old contents"));
        const QStringList before = names();
        const QByteArray old = fileBytes(target);
        const QByteArray next(256 * 1024, 'n');
        bool written = true;
        QString error;
        if (how == "limit") {
            // As a full disk does, the limit stops a write half-way through.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit previous;
            getrlimit(RLIMIT_FSIZE, &previous);
            struct rlimit limited = previous;
            limited.rlim_cur = 100 * 1024;
            setrlimit(RLIMIT_FSIZE, &limited);
            written = WholeFileWriter::writeWhole(target, next, &error);
            setrlimit(RLIMIT_FSIZE, &previous);
            QVERIFY2(error.contains("a.xml"), qPrintable(error));
        } else if (how == "cancel" || how == "dropped") {
            WholeFileWriter writer(target);
            QVERIFY(writer.open());
            QVERIFY(writer.write(next));
            if (how == "cancel") {
                writer.cancel();
                QVERIFY(!writer.commit());
            }
            written = false;
        } else {
            written = WholeFileWriter::writeWhole(target, next, &error);
            QVERIFY(!error.isEmpty());
        }
        QVERIFY(!written);
        QCOMPARE(fileBytes(target), old);
        QCOMPARE(names(), before);
    }

    // A second process killed in the middle of a large save leaves the old file and nothing beside it.
    void killedMidWriteLeavesNothing()
    {
        QVERIFY(WholeFileWriter::writeWhole(path("a.xml"), "old contents"));
        int said[2];
        QCOMPARE(::pipe(said), 0);
        const pid_t writer = ::fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            ::close(said[0]);
            WholeFileWriter out(path("a.xml"));
            const QByteArray block(1024 * 1024, 'x');
            bool ok = out.open();
            for (int i = 0; ok && i < 6; ++i)
                ok = out.write(block);
            // Told only once 6 MiB are in the new file; then it waits for its end.
            const char mark = ok ? 'w' : 'f';
            if (::write(said[1], &mark, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(said[1]);
        char mark = 0;
        const ssize_t got = ::read(said[0], &mark, 1);
        ::kill(writer, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(writer, &status, 0), writer);
        ::close(said[0]);
        QCOMPARE(got, ssize_t(1));
        QCOMPARE(mark, 'w');
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(names(), QStringList{"a.xml"});
        QCOMPARE(fileBytes(path("a.xml")), QByteArray("old contents"));
    }

    // Files of the temporary name pattern that nobody holds (left by a killed save or an older program) go with the
    // next save of the same file; one a living writer holds, other names and other files' ones stay.
    void nextSaveRemovesLeftovers()
    {
        for (const char *name : {"a.xml.0badc0de", "a.xml.12345678", "a.xml.backup", "a.xml.0BADC0DE", "b.xml.0badc0de"})
            QVERIFY(WholeFileWriter::writeWhole(path(name), "left"));
        const int held = ::open(QFile::encodeName(path("a.xml.12345678")).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        QVERIFY(WholeFileWriter::writeWhole(path("a.xml"), "new"));
        ::close(held);
        QCOMPARE(names(), (QStringList{"a.xml", "a.xml.0BADC0DE", "a.xml.12345678", "a.xml.backup", "b.xml.0badc0de"}));
        QCOMPARE(fileBytes(path("a.xml")), QByteArray("new"));
    }

    // Skipped bytes are a hole: the file reads them as zeros and takes no room for them, at the end too.
    void skippedBytesTakeNoRoom_data()
    {
        QTest::addColumn<bool>("endsInHole");
        QTest::newRow("hole inside") << false;
        QTest::newRow("hole at the end") << true;
    }

    void skippedBytesTakeNoRoom()
    {
        QFETCH(bool, endsInHole);
        const qint64 hole = 64ll * 1024 * 1024;
        WholeFileWriter out(path("sparse.bin"));
        QVERIFY(out.open());
        QVERIFY(out.write("head"));
        QVERIFY(out.skip(hole));
        if (!endsInHole)
            QVERIFY(out.write("tail"));
        QVERIFY(out.commit());
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path("sparse.bin")).constData(), &info), 0);
        QCOMPARE(qint64(info.st_size), 4 + hole + (endsInHole ? 0 : 4));
        QVERIFY2(qint64(info.st_blocks) * 512 < 1024 * 1024, qPrintable(QString::number(info.st_blocks)));
        QFile file(path("sparse.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4), QByteArray("head"));
        QVERIFY(file.seek(4 + hole - 4));
        QCOMPARE(file.readAll(), endsInHole ? QByteArray(4, '\0') : QByteArray(4, '\0') + "tail");
    }
};

QTEST_GUILESS_MAIN(tst_WholeFileWriter)
#include "tst_wholefilewriter.moc"
