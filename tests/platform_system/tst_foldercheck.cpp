// Whether and why a folder cannot be written: the errno for each way it fails, a probe that leaves nothing behind and
// touches no file there, and a full or read-only settings folder told to the user with its reason.

#include "platform/system/DamagedFile.h"
#include "platform/system/FolderCheck.h"
#include "tests/support/SmallFileSystem.h"
#include "widgets/FileNoticeBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <sys/mount.h>

namespace {

QTemporaryDir *room = nullptr;
bool mounted = false;

QString fullFolder() { return room->path() + "/full"; }
QString readOnlyFolder() { return room->path() + "/readonly"; }

} // namespace

class FolderCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void errors_data()
    {
        QTest::addColumn<QString>("folder"); // below a fresh folder, "@full" and "@readonly" for the mounts
        QTest::addColumn<int>("flags");
        QTest::addColumn<qint64>("room"); // bytes that must be free
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");

        QTest::newRow("writable") << "here" << 0 << qint64(0) << 0 << "";
        QTest::newRow("missing") << "gone" << 0 << qint64(0) << ENOENT << "does not exist";
        QTest::newRow("missing, made") << "new/deeper" << int(MakeMissingFolder) << qint64(0) << 0 << "";
        QTest::newRow("a file in the path") << "plain/sub" << 0 << qint64(0) << ENOTDIR << "a file, not a folder";
        QTest::newRow("a file in the path, to be made") << "plain/sub" << int(MakeMissingFolder) << qint64(0) << ENOTDIR
                                                        << "a file, not a folder";
        QTest::newRow("path too long") << QString(5000, 'x') << int(MakeMissingFolder) << qint64(0) << ENAMETOOLONG
                                       << "longer than the system allows";
        QTest::newRow("read-only") << "@readonly" << 0 << qint64(0) << EROFS << "read-only file system";
        // An empty probe still fits on a full disk: only the free room tells.
        QTest::newRow("full, probe only") << "@full" << 0 << qint64(0) << 0 << "";
        QTest::newRow("full") << "@full" << 0 << qint64(1) << ENOSPC << "the disk is full";
        // Room for the file the caller means to write (a recording's first seconds), not just any free block.
        QTest::newRow("less room than needed") << "here" << 0 << (qint64(1) << 60) << ENOSPC << "the disk is full";
    }

    void errors()
    {
        QFETCH(QString, folder);
        QFETCH(int, flags);
        QFETCH(qint64, room);
        QFETCH(int, error);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QString path = dir.path() + "/" + folder;
        if (folder.startsWith('@')) {
            if (!mounted)
                QSKIP("no small file system here");
            path = folder == "@full" ? fullFolder() : readOnlyFolder();
        } else {
            QVERIFY(QDir().mkpath(dir.path() + "/here"));
            QFile plain(dir.path() + "/plain");
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        const QStringList before = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        QCOMPARE(folderWriteError(path, "Probe.txt", flags, room), error);
        QVERIFY2(folderErrorText(error).contains(text), qPrintable(folderErrorText(error)));
        if (error == 0)
            QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // Names of the probe already in use (a file, a link to a file elsewhere) are passed by, never opened or removed.
    void takenProbeNamesAreLeftAlone()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.path() + "/victim";
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        QVERIFY(QFile::link(victim, dir.path() + "/Probe.txt"));
        {
            QFile file(dir.path() + "/Probe1.txt");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("also mine");
        }
        QCOMPARE(folderWriteError(dir.path(), "Probe.txt"), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"Probe.txt", "Probe1.txt"}));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("mine"));
    }

    // What the programs tell after their window shows: a settings folder that cannot be written, with its reason,
    // and a file set aside; each once.
    void noticesAreToldOnce()
    {
        if (!mounted)
            QSKIP("no small file system here");
        takeFileNotices();
        addFileNotice({"/data/Settings.xml", "nests its elements more than 400 levels deep", "/data/Settings.xml.corrupt-1"});
        const QString text = fileNoticeText({fullFolder(), readOnlyFolder()});
        QVERIFY2(text.contains(fullFolder() + " cannot be written: the disk is full"), qPrintable(text));
        QVERIFY2(text.contains(readOnlyFolder() + " cannot be written: the folder is on a read-only file system"),
                 qPrintable(text));
        QVERIFY2(text.contains("/data/Settings.xml nests its elements more than 400 levels deep")
                     && text.contains("/data/Settings.xml.corrupt-1"),
                 qPrintable(text));
        QCOMPARE(fileNoticeText({fullFolder(), readOnlyFolder()}), QString());
        QCOMPARE(fileNoticeText({room->path()}), QString());
    }
};

int main(int argc, char **argv)
{
    // Before any thread: the mounts belong to this process alone.
    room = new QTemporaryDir;
    QDir().mkpath(fullFolder());
    QDir().mkpath(readOnlyFolder());
    mounted = smallfs::mountTmpfs(fullFolder(), "64k")
              && ::mount("tmpfs", QFile::encodeName(readOnlyFolder()).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    int status = 0;
    {
        // Fills the small file system to the last byte.
        std::unique_ptr<smallfs::DiskFull> full;
        if (mounted)
            full = std::make_unique<smallfs::DiskFull>(fullFolder(), true, 0);
        QCoreApplication app(argc, argv);
        FolderCheckTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    if (mounted) {
        ::umount(QFile::encodeName(fullFolder()).constData());
        ::umount(QFile::encodeName(readOnlyFolder()).constData());
    }
    delete room;
    return status;
}

#include "tst_foldercheck.moc"
