#pragma once

#include <QProcess>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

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

namespace testsupport {

// A helper process that is killed when the test process ends, by a crash or an abort too: left running, a server
// that shares the test's output holds it open, and the test runner waits for it to its time limit.
class BoundProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != m_parent) // the test ended before the line above
            ::_exit(127);
    }

private:
    const pid_t m_parent = ::getpid();
};

} // namespace testsupport
