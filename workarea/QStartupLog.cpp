/*
 * Holds one process-wide start-up clock and logs each step's duration against it when the step
 * ends.
 */
#include "workarea/QStartupLog.h"

Q_LOGGING_CATEGORY(lcStartup, "cutbench.startup", QtWarningMsg)

namespace {
QElapsedTimer &startupClock()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void startStartupClock()
{
    // Later calls keep the first start time, so elapsed values share one origin.
    if (!startupClock().isValid())
        startupClock().start();
}

qint64 startupElapsedMs() { return startupClock().isValid() ? startupClock().elapsed() : 0; }

QStartupStep::QStartupStep(const char *name) : m_name(name) { m_timer.start(); }

QStartupStep::~QStartupStep()
{
    qCDebug(lcStartup, "step %s %.2f at %lld", m_name, m_timer.nsecsElapsed() / 1e6, startupElapsedMs());
}
