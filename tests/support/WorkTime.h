#pragma once

// Time on a core since construction, for a bound on how much work a piece of code does: a busy machine stretches
// the wall clock's time of the same work by its waits for a core, but hardly its time on one. A piece that sleeps or
// waits on a lock spends no such time: bound that by the wall clock, with its waits for a core excused
// (tests/support/RunDelay.h).

#include <QtGlobal>

#include <time.h>

namespace testsupport {

class WorkTime
{
public:
    enum Of { ThisThread, WholeProcess };

    // The calling thread's (asked on that thread), or that of all the process's threads, those ended too.
    explicit WorkTime(Of of = ThisThread) : m_clock(of == ThisThread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID)
    {
        restart();
    }

    void restart() { m_start = now(); }
    qint64 elapsedMs() const { return (now() - m_start) / 1000000; }

private:
    qint64 now() const
    {
        timespec t{};
        ::clock_gettime(m_clock, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    clockid_t m_clock;
    qint64 m_start = 0;
};

} // namespace testsupport
