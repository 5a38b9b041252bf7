#pragma once

// A compositing manager on the test's display (DISPLAY), so that translucent windows look as they do on a desktop.
// Its output is dropped: it prints a line for every window that goes while it works on it, and a pipe nobody
// reads (a process started before the application has no event loop to read it) fills up and stops it drawing.

#include "tests/support/TestProcess.h"

#include <QProcess>

class TestCompositor
{
public:
    ~TestCompositor() { stop(); }

    void stop() { stopTestProcess(m_process); }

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
