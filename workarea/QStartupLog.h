#pragma once

// Start-up timing: every step of the editor's start-up (program, main window, load tasks, the build steps of
// the work area) reports its duration and the time since start under the logging category "cutbench.startup",
// off unless switched on (QT_LOGGING_RULES="cutbench.startup.debug=true").

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

// The clock of the whole start-up; main starts it first thing.
void startStartupClock();
qint64 startupElapsedMs();

// Logs "step <name> <duration ms> at <since start ms>" when it goes out of scope.
class QStartupStep
{
public:
    explicit QStartupStep(const char *name);
    ~QStartupStep();
    QStartupStep(const QStartupStep &) = delete;
    QStartupStep &operator=(const QStartupStep &) = delete;

private:
    const char *m_name;
    QElapsedTimer m_timer;
};
