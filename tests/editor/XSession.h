#pragma once

// A display for tests that need a real desktop: Xvfb, the openbox window manager, the trayer tray host and a session
// bus, started for the whole run and stopped by their own process ids. DISPLAY and DBUS_SESSION_BUS_ADDRESS are set
// for the test and its children. Without a bus of its own, the first D-Bus use (the tray icon's) would start one
// by forking the instrumented program, whose child can hang before it runs anything.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QTemporaryFile>

#include "tests/support/TestProcess.h"
#include "tests/support/XvfbServer.h"

// Points the home and the XDG folders into home, which the caller keeps for the run.
inline void usePrivateHome(const QTemporaryDir &home)
{
    for (const char *sub : {"data", "config", "cache", "runtime", "state"})
        QDir().mkpath(home.path() + "/" + sub);
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());
}

struct XSession
{
    testsupport::BoundProcess xvfb, wm, tray, bus;
    QTemporaryFile busConfig;
    QString name;
    QString screen = QStringLiteral("1600x1000x24");

    // The first line the started process prints (the bus's address); empty if none comes.
    static QByteArray firstLine(QProcess &process)
    {
        if (!started(process))
            return QByteArray();
        QByteArray line;
        QElapsedTimer timer;
        timer.start();
        while (!line.contains('\n') && timer.elapsed() < 20000) {
            process.waitForReadyRead(1000);
            line += process.readAllStandardOutput();
        }
        if (!line.contains('\n'))
            qWarning("%s printed no line: %s", qPrintable(process.program()), qPrintable(process.errorString()));
        return line.contains('\n') ? line.trimmed() : QByteArray();
    }

    // The limit is for a start that fails: a busy machine may take seconds to start a process.
    static bool started(QProcess &process)
    {
        if (process.waitForStarted(60000))
            return true;
        qWarning("%s did not start: %s", qPrintable(process.program()), qPrintable(process.errorString()));
        return false;
    }

    bool start()
    {
        const QByteArray display = testsupport::startXvfb(xvfb, "Xvfb", {"-screen", "0", screen, "-nolisten", "tcp"});
        if (display.isEmpty())
            return false;
        name = QString::fromLatin1(display);
        qputenv("DISPLAY", display);
        // Output nobody reads goes elsewhere: a full pipe would stop its writer.
        wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm.setStandardOutputFile(QProcess::nullDevice());
        wm.start("openbox", QStringList());
        tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tray.setStandardOutputFile(QProcess::nullDevice());
        tray.start("trayer", {"--edge", "bottom"});
        if (!startBus())
            return false;
        return started(wm) && started(tray);
    }

    bool startBus()
    {
        // A bare session bus: no services of the system are started on demand.
        if (!busConfig.open())
            return false;
        busConfig.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        busConfig.flush();
        // It says at start that it cannot raise its descriptor limit, which nobody here needs.
        bus.setStandardErrorFile(QProcess::nullDevice());
        bus.start("dbus-daemon", {"--config-file=" + busConfig.fileName(), "--nofork", "--nopidfile", "--print-address=1"});
        const QByteArray address = firstLine(bus);
        if (address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }

    ~XSession()
    {
        // Asked to end first: a display server killed leaves its socket file behind.
        for (QProcess *p : {&bus, &tray, &wm})
            stopTestProcess(*p);
        stopTestProcess(xvfb);
    }
};
