#pragma once

// A compositing manager on the test's display (DISPLAY), so that translucent windows look as they do on a desktop.
// Its output is dropped: it prints a line for every window that goes while it works on it, and a pipe nobody
// reads (a process started before the application has no event loop to read it) fills up and stops it drawing.

#include <QProcess>

class TestCompositor
{
public:
    ~TestCompositor() { stop(); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool start()
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("xcompmgr"), QStringList());
        return m_process.waitForStarted(5000);
    }

private:
    QProcess m_process;
};
