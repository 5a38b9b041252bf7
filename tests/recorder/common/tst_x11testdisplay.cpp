// The tests' private display: a client that connects just after another left is taken, a server that named a
// display no client reaches is replaced, and the server ends with a test that aborts.

#include "tests/support/TestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/recorder/common/X11TestDisplay.h"

class TestX11TestDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Each connection in turn is the display's only client: one refused is a test that cannot start.
    void clientsOneAfterAnother()
    {
        X11TestDisplay display;
        QVERIFY(display.start(false, "640x480x24"));
        int refused = 0;
        for (int i = 0; i < 1000; ++i) {
            Display *dpy = XOpenDisplay(display.display().constData());
            if (!dpy) {
                ++refused;
                continue;
            }
            XCloseDisplay(dpy);
        }
        QCOMPARE(refused, 0);
    }

    // The first "Xvfb" names a display nobody serves; the one after it is the real server.
    void unreachableDisplayIsReplaced()
    {
        const QString real = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        QVERIFY(!real.isEmpty());
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        int unused = 9000;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
            ++unused;
        QFile fake(bin.filePath(QStringLiteral("Xvfb")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write(QStringLiteral("#!/bin/sh\n"
                                  "if [ ! -e '%1/named' ]; then : > '%1/named'; echo %2; exec sleep 600; fi\n"
                                  "exec '%3' \"$@\"\n")
                       .arg(bin.path())
                       .arg(unused)
                       .arg(real)
                       .toUtf8());
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH"), shown = qgetenv("DISPLAY");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        {
            X11TestDisplay display;
            const bool started = display.start(false, "640x480x24");
            qputenv("PATH", path);
            QVERIFY(started);
            QVERIFY(QFile::exists(bin.filePath(QStringLiteral("named"))));
            QVERIFY2(display.display() != ':' + QByteArray::number(unused), display.display().constData());
            Display *dpy = XOpenDisplay(display.display().constData());
            QVERIFY(dpy);
            XCloseDisplay(dpy);
        }
        qputenv("DISPLAY", shown);
    }

    // A test that aborts takes its display server with it: left, the server would hold the test's output open
    // and the test runner would wait for it to its limit.
    void serverEndsWithAnAbortedTest()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--abort-with-a-display")});
        QVERIFY(child.waitForStarted(60000));
        QVERIFY(waitForProcessEnd(child, 120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const pid_t server = pid_t(child.readAllStandardOutput().trimmed().toLongLong());
        QVERIFY(server > 0);
        // Gone, or ended and waiting to be reaped by whoever took it over.
        const auto ended = [server] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(server));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray line = stat.readAll();
            return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
        };
        QElapsedTimer waited;
        waited.start();
        while (!ended() && waited.elapsed() < 30000)
            QTest::qWait(20);
        const bool gone = ended();
        if (!gone)
            ::kill(server, SIGKILL);
        QVERIFY2(gone, qPrintable(QStringLiteral("Xvfb %1 outlived the test").arg(server)));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--abort-with-a-display") == 0) {
        X11TestDisplay display;
        if (!display.start(false, "640x480x24"))
            return 1;
        std::printf("%lld\n", display.serverProcessId());
        std::fflush(stdout);
        std::abort();
    }
    QCoreApplication app(argc, argv);
    TestX11TestDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11testdisplay.moc"
