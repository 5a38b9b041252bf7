#pragma once

#include <QProcess>

// Stops a helper process a test started: asked first, killed if it does not go.
inline void stopTestProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000))
        p.kill();
    p.waitForFinished(2000);
}
