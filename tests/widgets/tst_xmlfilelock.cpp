// The lock of the programs' XML files across processes: a lock whose holder lives is never taken over, however old
// it is; one whose holder died is taken at once; one whose maker died while writing it (no holder named) is taken
// once it is old. The holders are real second processes.

#include "widgets/XmlFileLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utime.h>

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
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == "--hold") {
        XmlFileLock lock(app.arguments().value(2), 5000);
        std::printf("%s\n", lock.isLocked() ? "locked" : "refused");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    tst_XmlFileLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xmlfilelock.moc"
