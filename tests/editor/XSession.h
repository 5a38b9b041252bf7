#pragma once

// A display for tests that need a real desktop: Xvfb, the openbox window manager and the trayer tray host, started
// for the whole run and stopped by their own process ids. DISPLAY is set for the test and its children.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>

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
    QProcess xvfb, wm, tray;
    QString name;
    QString screen = QStringLiteral("1600x1000x24");

    bool start()
    {
        // Output nobody reads goes elsewhere: a full pipe would stop its writer.
        xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        if (!xvfb.waitForStarted(10000))
            return false;
        QByteArray number;
        QElapsedTimer timer;
        timer.start();
        while (!number.contains('\n') && timer.elapsed() < 20000) {
            xvfb.waitForReadyRead(1000);
            number += xvfb.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        name = ":" + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", name.toLatin1());
        wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm.setStandardOutputFile(QProcess::nullDevice());
        wm.start("openbox", QStringList());
        tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tray.setStandardOutputFile(QProcess::nullDevice());
        tray.start("trayer", {"--edge", "bottom"});
        return wm.waitForStarted(10000) && tray.waitForStarted(10000);
    }

    ~XSession()
    {
        for (QProcess *p : {&tray, &wm, &xvfb}) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
};
