// The whole-or-nothing file writer beneath every writer of the user's files: what it keeps of the file it
// replaces, and that a failed write or a cancelled one leaves the old file and nothing else.

#include "platform/system/TemporaryRecord.h"
#include "platform/system/WholeFileWriter.h"
#include "tests/support/FatMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <sched.h>
#include <vector>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The extended attribute older versions marked their temporaries with.
constexpr const char *kOldMark = "user.cutbench.temporary";

bool g_privateMounts = false;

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

// In a child process only: an empty /proc in a mount namespace of its own. False where this user may not.
bool hideProc()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount("tmpfs", "/proc", "tmpfs", 0, "size=64k") == 0;
}

// In a child process only: linkat(fd, "", ..., AT_EMPTY_PATH) fails with ENOENT, as kernels answer a user who may
// not link a descriptor.
bool refuseLinkingDescriptors()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

class tst_WholeFileWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QTemporaryDir m_data;
    QTemporaryDir m_mounts;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList names() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); }

    static QStringList ourNames(const QString &folder)
    {
        QStringList ours;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (WholeFileWriter::isOurTemporaryName(name))
                ours << name;
        return ours;
    }

    // The user's files of our temporaries' shape: empty, and with bytes. Their names, sorted.
    static QStringList plantLookAlikes(const QString &folder)
    {
        const QStringList planted{".a.xml.cbtmp-0badc0de", ".notes.txt.cbtmp-12345678"};
        for (const QString &name : planted)
            writeFileBytes(folder + "/" + name, name.startsWith(".a") ? QByteArray() : QByteArray("notes"));
        return planted;
    }
    static void verifyLookAlikes(const QString &folder)
    {
        QCOMPARE(fileBytes(folder + "/.a.xml.cbtmp-0badc0de"), QByteArray());
        QCOMPARE(fileBytes(folder + "/.notes.txt.cbtmp-12345678"), QByteArray("notes"));
    }

    // A fresh FAT or exFAT file system; skips where this machine cannot mount one.
    void mountSmallFileSystem(const QString &kind, std::unique_ptr<fatfs::Mount> *mount, QString *folder)
    {
        if (!g_privateMounts)
            QSKIP("no mount namespace for this user");
        *folder = m_mounts.filePath(kind);
        mount->reset(new fatfs::Mount(kind, m_mounts.filePath(kind + ".img"), *folder));
        if (!(*mount)->isMounted())
            QSKIP(qPrintable((*mount)->error()));
    }

    // Forks a child that runs work, writes the mark work returns down a pipe and waits; kills it once the mark
    // is read. The mark and the child's end status.
    static void killAfterMark(const std::function<char()> &work, char &mark, int &status)
    {
        int said[2];
        QCOMPARE(::pipe(said), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(said[0]);
            const char told = work();
            if (::write(said[1], &told, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(said[1]);
        const ssize_t got = ::read(said[0], &mark, 1);
        ::kill(child, SIGKILL);
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::close(said[0]);
        QCOMPARE(got, ssize_t(1));
    }

private slots:
    void initTestCase()
    {
        // The record of our temporaries lies in the data folder: this test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }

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
        char mark = 0;
        int status = 0;
        // The save stays open in the child until it is killed.
        std::unique_ptr<WholeFileWriter> out;
        killAfterMark(
            [&] {
                out.reset(new WholeFileWriter(path("a.xml")));
                const QByteArray block(1024 * 1024, 'x');
                bool ok = out->open();
                for (int i = 0; ok && i < 6; ++i)
                    ok = out->write(block);
                // Told only once 6 MiB are in the new file.
                return ok ? 'w' : 'f';
            },
            mark, status);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(mark, 'w');
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(names(), QStringList{"a.xml"});
        QCOMPARE(fileBytes(path("a.xml")), QByteArray("old contents"));
    }

    // What lies beside saved files after ten saves of each: the user's files named like a dated copy, or like ours
    // but with nothing that proves them ours (no entry in our record: empty, a forged or copied mark of older
    // versions, held, a link, a FIFO) stay as they are.
    void savesKeepWhatNothingProvesOurs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("dated copy of a project") << "a.qvproj.20261218" << "user";
        QTest::newRow("dated copy of settings") << "ProjectDefaultSetting.xml.20261201" << "user";
        QTest::newRow("hex-named copy") << "Recent.xml.deadbeef" << "user";
        QTest::newRow("old temporary shape") << "a.qvproj.0badc0de" << "marked";
        QTest::newRow("ours, not hidden") << "a.qvproj.cbtmp-0badc0de" << "marked";
        QTest::newRow("ours, upper case") << ".a.qvproj.cbtmp-0BADC0DE" << "marked";
        QTest::newRow("our name, no mark") << ".a.qvproj.cbtmp-0badc0de" << "user";
        QTest::newRow("our name, a mark of its own inode") << ".a.qvproj.cbtmp-0badc0de" << "marked";
        QTest::newRow("our name, copied mark") << ".a.qvproj.cbtmp-0badc0de" << "copy";
        QTest::newRow("our name, held") << ".a.qvproj.cbtmp-0badc0de" << "held";
        QTest::newRow("our name, a link to a marked file") << ".a.qvproj.cbtmp-0badc0de" << "link";
        QTest::newRow("our name, a FIFO") << ".a.qvproj.cbtmp-0badc0de" << "fifo";
        QTest::newRow("our name, empty") << ".Recent.xml.cbtmp-00000000" << "empty";
    }

    void savesKeepWhatNothingProvesOurs()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        const QString file = path(name);
        const QByteArray encoded = QFile::encodeName(file);
        const QByteArray content("the user's own bytes");
        // The mark older versions set: the file's own inode number.
        const auto mark = [](const QByteArray &path, const QByteArray &of) {
            struct stat info;
            QCOMPARE(::stat(of.constData(), &info), 0);
            const QByteArray inode = QByteArray::number(qulonglong(info.st_ino));
            QCOMPARE(::setxattr(path.constData(), kOldMark, inode.constData(), size_t(inode.size()), 0), 0);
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
        QCOMPARE(::lstat(encoded.constData(), &info), 0);
        if (kind == "link")
            QCOMPARE(fileBytes(path("elsewhere/marked")), content);
        else if (kind != "fifo")
            QCOMPARE(fileBytes(file), kind == "empty" ? QByteArray() : content);
        QCOMPARE(fileBytes(path("a.qvproj")), QByteArray("9"));
        // Nothing of ours is left by the saves themselves.
        for (const QString &left : names())
            QVERIFY2(!WholeFileWriter::isOurTemporaryName(left) || left == name, qPrintable(left));
    }

    // A finished file is the user's, whatever its name: saved under a name of our temporaries' shape, or renamed
    // into one later, it stays through the saves that follow into its folder, and carries no mark.
    void finishedFilesAreNeverLeftovers_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("saved under our shape") << ".z.qvproj.cbtmp-44444444" << QString() << QByteArray("project");
        QTest::newRow("saved empty under our shape") << ".e.xml.cbtmp-00000000" << QString() << QByteArray();
        QTest::newRow("renamed into our shape") << "old.qvproj" << ".old.qvproj.cbtmp-88888888" << QByteArray("old");
    }

    void finishedFilesAreNeverLeftovers()
    {
        QFETCH(QString, saved);
        QFETCH(QString, renamed);
        QFETCH(QByteArray, bytes);
        QVERIFY(WholeFileWriter::writeWhole(path(saved), bytes));
        const QString finished = renamed.isEmpty() ? path(saved) : path(renamed);
        if (!renamed.isEmpty())
            QVERIFY(QFile::rename(path(saved), finished));
        QCOMPARE(fileBytes(finished), bytes);
        char value[64];
        QCOMPARE(::getxattr(QFile::encodeName(finished).constData(), kOldMark, value, sizeof value), ssize_t(-1));
        QCOMPARE(temporaries::Record().entries().size(), size_t(0));
        // The next saves into its folder, of another file and of its own name again.
        for (int save = 0; save < 3; ++save)
            QVERIFY(WholeFileWriter::writeWhole(path("other.qvproj"), QByteArray::number(save)));
        QCOMPARE(fileBytes(finished), bytes);
        if (renamed.isEmpty()) {
            QVERIFY(WholeFileWriter::writeWhole(finished, bytes + "2"));
            QVERIFY(WholeFileWriter::writeWhole(path("other.qvproj"), "last"));
            QCOMPARE(fileBytes(finished), bytes + "2");
        }
        QCOMPARE(temporaries::Record().entries().size(), size_t(0));
    }

    // Without /proc (an unnamed file cannot be named by it) on a kernel that refuses a user to link a descriptor
    // itself (a seccomp filter stands in for it), a save still commits: its file is named from the start.
    void savesWithoutProc()
    {
        QVERIFY(WholeFileWriter::writeWhole(path("a.xml"), "old"));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (!hideProc())
                ::_exit(77);
            if (!refuseLinkingDescriptors())
                ::_exit(78);
            const bool saved = WholeFileWriter::writeWhole(path("a.xml"), "new");
            ::_exit(saved ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            QSKIP("no mount namespace for this user: /proc cannot be hidden");
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(fileBytes(path("a.xml")), QByteArray("new"));
        QCOMPARE(names(), QStringList{"a.xml"});
    }

    // Saves killed while they write, where their new files have a name from the start (FAT and exFAT, which have
    // no unnamed files, and a system without /proc), leave those files; the next save into the folder removes
    // them, and keeps the user's files of the same shape: also 900 killed at once beside 2,000 look-alikes, and
    // for a name of 250 characters.
    void killedSavesFilesGoWithTheNext_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("writers");
        QTest::addColumn<QString>("name");
        QTest::newRow("no /proc") << "no /proc" << 1 << "a.xml";
        QTest::newRow("no /proc, 900 at once") << "no /proc" << 900 << "a.xml";
        QTest::newRow("FAT") << "FAT" << 1 << "a.xml";
        QTest::newRow("FAT, 250 characters") << "FAT" << 1 << QString(246, QLatin1Char('n')) + ".xml";
        QTest::newRow("exFAT") << "exFAT" << 1 << "a.xml";
    }

    void killedSavesFilesGoWithTheNext()
    {
        QFETCH(QString, where);
        QFETCH(int, writers);
        QFETCH(QString, name);
        std::unique_ptr<fatfs::Mount> mount;
        QString folder = m_dir.path();
        if (where != "no /proc")
            mountSmallFileSystem(where, &mount, &folder);
        if (where != "no /proc" && (!mount || !mount->isMounted()))
            return;
        const QString target = folder + "/" + name;
        QVERIFY(WholeFileWriter::writeWhole(target, "old contents"));
        QStringList lookAlikes = plantLookAlikes(folder);
        for (int i = 0; writers > 1 && i < 2000; ++i) {
            lookAlikes << QStringLiteral(".a.xml.cbtmp-%1").arg(0x10000000 + i, 8, 16);
            QVERIFY(writeFileBytes(folder + "/" + lookAlikes.last(), "mine"));
        }
        lookAlikes.sort();
        const qint64 size = writers > 1 ? 1024 : 1024 * 1024;
        char mark = 0;
        int status = 0;
        // The writers stay open in the child until it is killed.
        std::vector<std::unique_ptr<WholeFileWriter>> out;
        killAfterMark(
            [&] {
                char told = where == "no /proc" && !hideProc() ? 's' : 'w';
                for (int w = 0; told == 'w' && w < writers; ++w) {
                    out.emplace_back(new WholeFileWriter(target));
                    if (!out.back()->open() || !out.back()->write(QByteArray(int(size), 'x')))
                        told = 'f';
                }
                return told;
            },
            mark, status);
        if (QTest::currentTestFailed())
            return;
        if (mark == 's')
            QSKIP("no mount namespace for this user: /proc cannot be hidden");
        QCOMPARE(mark, 'w');
        QStringList left = ourNames(folder);
        for (const QString &lookAlike : lookAlikes)
            left.removeOne(lookAlike);
        QCOMPARE(left.size(), writers);
        for (const QString &leftover : left)
            QCOMPARE(QFileInfo(folder + "/" + leftover).size(), size);

        QVERIFY(WholeFileWriter::writeWhole(folder + "/b.xml", "next"));
        QCOMPARE(ourNames(folder), lookAlikes);
        QCOMPARE(fileBytes(target), QByteArray("old contents"));
        verifyLookAlikes(folder);
    }

    // Six programs saving into one folder of a FAT or exFAT file system, 400 times each: every save succeeds
    // (another program's sweep never takes a file still being made), each file is its last save, nothing of ours
    // is left, and the user's files of our shape stay.
    void sixWritersShareAFolder_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("FAT") << "FAT";
        QTest::newRow("exFAT") << "exFAT";
    }

    void sixWritersShareAFolder()
    {
        QFETCH(QString, where);
        std::unique_ptr<fatfs::Mount> mount;
        QString folder;
        mountSmallFileSystem(where, &mount, &folder);
        if (!mount || !mount->isMounted())
            return;
        const QStringList lookAlikes = plantLookAlikes(folder);
        const int writers = 6;
        const int saves = 400;
        QList<pid_t> children;
        for (int w = 0; w < writers; ++w) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                int failed = 0;
                const QString target = folder + QStringLiteral("/writer%1.xml").arg(w);
                for (int save = 0; save < saves; ++save)
                    if (!WholeFileWriter::writeWhole(target, QByteArray(2000 + save, char('a' + w))))
                        ++failed;
                ::_exit(std::min(failed, 100));
            }
            children << child;
        }
        int failures = 0;
        for (pid_t child : children) {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            failures += WEXITSTATUS(status);
        }
        QCOMPARE(failures, 0);
        for (int w = 0; w < writers; ++w)
            QCOMPARE(fileBytes(folder + QStringLiteral("/writer%1.xml").arg(w)),
                     QByteArray(2000 + saves - 1, char('a' + w)));
        QCOMPARE(ourNames(folder), lookAlikes);
        verifyLookAlikes(folder);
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

int main(int argc, char **argv)
{
    // Before any thread: the FAT and exFAT mounts are this test's alone.
    g_privateMounts = fatfs::usePrivateMounts();
    QCoreApplication app(argc, argv);
    tst_WholeFileWriter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wholefilewriter.moc"
