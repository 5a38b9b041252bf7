#pragma once

// How long a process's threads were ready to run but waited for a core (the kernel's run delay, from
// /proc/<pid>/task/*/schedstat). A real-time bound is excused by this much and no more: a busy machine makes
// threads wait for a core, while a stall of the program itself (a thread asleep, blocked on a lock or stopped)
// is not time spent waiting for a core, so an idle machine's bound still catches it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

// The run delay of every thread the process has now (but the one skipped; or of the only one given; or of those
// with that name, as the kernel shows it), summed, in microseconds; -1 when the kernel does not tell.
inline qint64 runDelayMicroseconds(pid_t pid = ::getpid(), pid_t skippedThread = 0, pid_t onlyThread = 0,
                                   const QByteArray &onlyNamed = QByteArray())
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = onlyThread ? QStringList{QString::number(onlyThread)}
                                           : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    qint64 total = 0;
    bool any = false;
    for (const QString &thread : threads) {
        if (thread.toInt() == skippedThread)
            continue;
        if (!onlyNamed.isEmpty()) {
            QFile comm(tasks + QLatin1Char('/') + thread + QStringLiteral("/comm"));
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != onlyNamed)
                continue;
        }
        QFile file(tasks + QLatin1Char('/') + thread + QStringLiteral("/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            continue; // the thread ended in between
        // "<time on a core> <time waiting for one> <time slices>", in nanoseconds.
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 waited = fields.value(1).toLongLong(&ok);
        if (ok) {
            total += waited / 1000;
            any = true;
        }
    }
    return any ? total : -1;
}

// The run delay of the threads of one or more processes (this one by default) from construction on; threads that
// end before waited() is asked lose theirs, which only makes the excuse smaller. Without schedstat it reports no
// wait: the bounds stay strict.
class RunDelay
{
public:
    explicit RunDelay(QVector<pid_t> pids = {::getpid()}) : m_pids(std::move(pids)) { restart(); }

    // This process's threads but the calling one: the waits of the work a test watches, not of its watching.
    static RunDelay otherThreads()
    {
        RunDelay delay({::getpid()});
        delay.m_skipped = pid_t(::gettid());
        delay.restart();
        return delay;
    }

    // The calling thread alone: its own waits for a core, for a bound on what it does itself (a sleep, a call
    // that must return at once). It is to be asked on the same thread.
    static RunDelay thisThread()
    {
        RunDelay delay(QVector<pid_t>{});
        delay.m_onlyThisThread = true;
        delay.restart();
        return delay;
    }

    // The threads of this process with that name (as the kernel shows it, at most 15 bytes): the waits of one kind
    // of worker, counted for the threads there are at each ask.
    static RunDelay threadsNamed(const QByteArray &name)
    {
        RunDelay delay(QVector<pid_t>{});
        delay.m_threadName = name;
        delay.restart();
        return delay;
    }
    void restart() { m_start = sum(); }

    // Microseconds waited for a core since the start.
    qint64 waited() const
    {
        const qint64 now = sum();
        return m_start < 0 || now < 0 ? 0 : qMax<qint64>(0, now - m_start);
    }

    // How many periods of the given length (microseconds) the waiting could have cost, rounded up.
    qint64 periods(qint64 period) const { return (waited() + period - 1) / period; }

private:
    qint64 sum() const
    {
        if (m_onlyThisThread)
            return runDelayMicroseconds(::getpid(), 0, pid_t(::gettid()));
        if (!m_threadName.isEmpty()) // none of that name yet (or any more): nothing waited
            return qMax<qint64>(0, runDelayMicroseconds(::getpid(), 0, 0, m_threadName));
        qint64 total = 0;
        for (pid_t pid : m_pids) {
            const qint64 one = runDelayMicroseconds(pid, m_skipped);
            if (one < 0)
                return -1;
            total += one;
        }
        return total;
    }

    QVector<pid_t> m_pids;
    pid_t m_skipped = 0;
    bool m_onlyThisThread = false;
    QByteArray m_threadName;
    qint64 m_start = -1;
};

} // namespace testsupport
