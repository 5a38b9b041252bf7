// The lock of the programs' XML files across processes: a lock whose holder lives is never taken over, however old
// it is; one whose holder died is taken at once; one whose maker died while writing it (no holder named) is taken
// once it is old. The holders are real second processes.

#include "widgets/XmlFileLock.h"
#include "tests/support/SmallFileSystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utime.h>

// A small tmpfs of the test's own, mounted by main() before anything else runs; empty when none could be mounted.
QString g_small;

class tst_XmlFileLock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString xml() const { return m_dir.filePath("settings.xml"); }

    // A second process that takes the lock, says so and then holds it until it is killed.
    void startHolder(QProcess &holder)
    {
        holder.start(QCoreApplication::applicationFilePath(), {"--hold", xml()});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    }

private slots:
    void livingHolderKeepsItsLockPastFiveSeconds()
    {
        QProcess holder;
        startHolder(holder);
        QElapsedTimer clock;
        clock.start();
        {
            XmlFileLock lock(xml(), 7000);
            QVERIFY(!lock.isLocked());
        }
        QVERIFY(clock.elapsed() >= 6500);
        holder.kill();
        QVERIFY(holder.waitForFinished());
    }

    void deadHolderIsTakenOver()
    {
        QProcess holder;
        startHolder(holder);
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished());
        QVERIFY(QFile::exists(xml() + ".lock"));
        XmlFileLock lock(xml(), 3000);
        QVERIFY(lock.isLocked());
    }

    void emptyLockFileIsTakenOnceOld()
    {
        {
            QFile empty(xml() + ".lock");
            QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        {
            XmlFileLock fresh(xml(), 500);
            QVERIFY(!fresh.isLocked());
        }
        const QByteArray name = QFile::encodeName(xml() + ".lock");
        struct utimbuf old = {time(nullptr) - 60, time(nullptr) - 60};
        QCOMPARE(utime(name.constData(), &old), 0);
        XmlFileLock lock(xml(), 3000);
        QVERIFY(lock.isLocked());
    }

    // A lock file that cannot be written for want of room is no lock held by someone else: the message says so.
    void fullDiskIsNamedAsTheCause()
    {
        if (g_small.isEmpty())
            QSKIP("no tmpfs of our own could be mounted (needs root or a user namespace)");
        smallfs::DiskFull full(g_small, true, 0);
        QCOMPARE(full.freeBytes(), qint64(0));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings\\.xml\\.lock cannot be created: the disk is full"));
        QElapsedTimer clock;
        clock.start();
        XmlFileLock lock(g_small + "/settings.xml", 5000);
        QVERIFY(!lock.isLocked());
        // Nobody to wait for.
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(!QFile::exists(g_small + "/settings.xml.lock"));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir small;
    const bool holder = argc > 1 && std::strcmp(argv[1], "--hold") == 0;
    if (!holder && smallfs::mountTmpfs(small.path(), "64k"))
        g_small = small.path();
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == "--hold") {
        XmlFileLock lock(app.arguments().value(2), 5000);
        std::printf("%s\n", lock.isLocked() ? "locked" : "refused");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    tst_XmlFileLock test;
    const int result = QTest::qExec(&test, argc, argv);
    if (!g_small.isEmpty())
        ::umount2(QFile::encodeName(g_small).constData(), MNT_DETACH);
    return result;
}

#include "tst_xmlfilelock.moc"
