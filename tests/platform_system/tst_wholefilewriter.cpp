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
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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

    // What lies beside saved files after ten saves of each: files of our temporary name go when they are shown to be
    // ours (empty, or marked as this very file) and nobody holds them; the user's files named like a dated copy, or
    // like ours but unmarked, copied, held, a link or a FIFO, stay as they are.
    void savesRemoveOnlyOurLeftovers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("dated copy of a project") << "a.qvproj.20261218" << "user" << false;
        QTest::newRow("dated copy of settings") << "ProjectDefaultSetting.xml.20261201" << "user" << false;
        QTest::newRow("hex-named copy") << "Recent.xml.deadbeef" << "user" << false;
        QTest::newRow("old temporary shape") << "a.qvproj.0badc0de" << "marked" << false;
        QTest::newRow("ours, not hidden") << "a.qvproj.cbtmp-0badc0de" << "marked" << false;
        QTest::newRow("ours, upper case") << ".a.qvproj.cbtmp-0BADC0DE" << "marked" << false;
        QTest::newRow("our name, no mark") << ".a.qvproj.cbtmp-0badc0de" << "user" << false;
        QTest::newRow("our name, copied mark") << ".a.qvproj.cbtmp-0badc0de" << "copy" << false;
        QTest::newRow("our name, held") << ".a.qvproj.cbtmp-0badc0de" << "held" << false;
        QTest::newRow("our name, a link to a marked file") << ".a.qvproj.cbtmp-0badc0de" << "link" << false;
        QTest::newRow("our name, a FIFO") << ".a.qvproj.cbtmp-0badc0de" << "fifo" << false;
        QTest::newRow("killed save") << ".a.qvproj.cbtmp-0badc0de" << "marked" << true;
        QTest::newRow("killed save of another file") << ".b.mp4.cbtmp-12345678" << "marked" << true;
        QTest::newRow("killed before the mark") << ".Recent.xml.cbtmp-00000000" << "empty" << true;
    }

    void savesRemoveOnlyOurLeftovers()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QString file = path(name);
        const QByteArray encoded = QFile::encodeName(file);
        const QByteArray content("the user's own bytes");
        const auto mark = [](const QByteArray &path, const QByteArray &of) {
            struct stat info;
            QCOMPARE(::stat(of.constData(), &info), 0);
            const QByteArray inode = QByteArray::number(qulonglong(info.st_ino));
            QCOMPARE(::setxattr(path.constData(), WholeFileWriter::kOwnMark, inode.constData(), size_t(inode.size()), 0),
                     0);
        };
        int held = -1;
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        } else if (kind == "link") {
            QVERIFY(QDir().mkpath(path("elsewhere")));
            QVERIFY(writeFileBytes(path("elsewhere/marked"), content));
            mark(QFile::encodeName(path("elsewhere/marked")), QFile::encodeName(path("elsewhere/marked")));
            QVERIFY(QFile::link(path("elsewhere/marked"), file));
        } else {
            QVERIFY(writeFileBytes(file, kind == "empty" ? QByteArray() : content));
            if (kind == "marked" || kind == "held")
                mark(encoded, encoded);
            if (kind == "copy") {
                QVERIFY(writeFileBytes(path("original"), content));
                mark(encoded, QFile::encodeName(path("original")));
            }
            if (kind == "held") {
                held = ::open(encoded.constData(), O_RDONLY);
                QVERIFY(held >= 0);
                QCOMPARE(::flock(held, LOCK_EX), 0);
            }
        }
        if (QTest::currentTestFailed())
            return;
        for (int save = 0; save < 10; ++save)
            for (const char *target : {"a.qvproj", "ProjectDefaultSetting.xml", "Recent.xml"})
                QVERIFY(WholeFileWriter::writeWhole(path(target), QByteArray::number(save)));
        if (held >= 0)
            ::close(held);
        struct stat info;
        QCOMPARE(::lstat(encoded.constData(), &info) != 0, removed);
        if (kind == "link")
            QCOMPARE(fileBytes(path("elsewhere/marked")), content);
        else if (!removed && kind != "fifo")
            QCOMPARE(fileBytes(file), content);
        QCOMPARE(fileBytes(path("a.qvproj")), QByteArray("9"));
        // Nothing of ours is left by the saves themselves.
        for (const QString &left : names())
            QVERIFY2(!WholeFileWriter::isOurTemporaryName(left) || left == name, qPrintable(left));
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
