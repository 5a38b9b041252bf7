#pragma once

#include <QProcess>

// Waits for the end of a process the test started, whether it ends within the time or ended already: once an
// event loop or another wait has seen the end, QProcess::waitForFinished answers false, as for a process that
// never ran. False only when it still runs after the time, or it failed to start (the caller checks that it was
// started: a QProcess never started looks ended too).
inline bool waitForProcessEnd(QProcess &p, int ms = 30000)
{
    if (p.state() == QProcess::NotRunning)
        return p.error() != QProcess::FailedToStart;
    return p.waitForFinished(ms);
}

// Stops a helper process a test started: asked first, killed if it does not go.
inline void stopTestProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!waitForProcessEnd(p, 5000))
        p.kill();
    waitForProcessEnd(p, 2000);
}
