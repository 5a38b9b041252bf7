#pragma once

// A display for tests that need a real desktop: Xvfb, the openbox window manager and the trayer tray host, started
// for the whole run and stopped by their own process ids. DISPLAY is set for the test and its children.

#include <QElapsedTimer>
#include <QProcess>

struct XSession
{
    QProcess xvfb, wm, tray;
    QString name;
    QString screen = QStringLiteral("1600x1000x24");

    bool start()
    {
        xvfb.setProcessChannelMode(QProcess::SeparateChannels);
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
        wm.start("openbox", QStringList());
        tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
