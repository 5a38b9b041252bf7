#pragma once

// A small pool that runs one callback over row slices: slices 0 .. count - 2 on long-lived worker threads,
// the last on the calling thread. run() returns only when every slice is done, so the callback's data needs
// no lock while the caller waits.
//
// At most 4 slices (3 workers). The workers start on the first run and then sleep on their start events;
// with keep-running off they end after that first run and later runs are refused. A worker that cannot be
// started leaves its slice to the caller. The destructor stops and joins every worker. run() and the setters
// are called from one thread, the owner's.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CParallelTask;

// A manual-reset event: stays signalled until reset.
class CPTEvent
{
public:
    CPTEvent() = default;
    virtual ~CPTEvent() = default;
    CPTEvent(const CPTEvent &) = delete;
    CPTEvent &operator=(const CPTEvent &) = delete;

    void set();
    void reset();
    // Blocks until signalled; true then.
    bool wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
    int m_sleepers = 0; // waiters asleep; set() wakes only when there are any
};

using ParallelCallback = void (*)(void *data, int slice, int count);

// What one worker needs: its slice, its events, the callback and the owner.
class CTaskInfo
{
public:
    virtual ~CTaskInfo() = default;

    int sliceIndex = -1;
    int sliceCount = 0;
    std::thread thread;
    bool running = false; // the thread was started
    ParallelCallback callback = nullptr;
    void *data = nullptr;
    CPTEvent *startEvent = nullptr;
    CPTEvent *doneEvent = nullptr;
    CParallelTask *owner = nullptr;
};

class CParallelTask
{
public:
    // sliceCount is kept within 1..4. priority 0 leaves the workers' scheduling alone; another value is
    // applied as a nice value of minus that (raising needs privileges and is silently refused otherwise).
    CParallelTask(int sliceCount, int priority);
    virtual ~CParallelTask();
    CParallelTask(const CParallelTask &) = delete;
    CParallelTask &operator=(const CParallelTask &) = delete;

    void setKeepRunning(bool keep) { m_keepRunning = keep; }
    // Runs callback(data, slice, count) for every slice; false (nothing called) when the workers were started
    // before and keep-running is off.
    bool run(ParallelCallback callback, void *data);

    int sliceCount() const { return m_sliceCount; }
    int workerCount() const { return m_workerCount; }

protected:
    // Starts the worker thread of one record; false when it cannot be started. Overridable for tests.
    virtual bool startWorker(CTaskInfo &task);

private:
    static int taskThreadProc(CTaskInfo *task);
    void startThreads(ParallelCallback callback, void *data);
    void rebind(ParallelCallback callback, void *data);
    void stop();

    int m_priority;
    int m_sliceCount;
    int m_workerCount;
    std::atomic<bool> m_keepRunning{false};
    CTaskInfo *m_tasks = nullptr;
    CPTEvent *m_startEvents = nullptr;
    CPTEvent *m_doneEvents = nullptr;
    CPTEvent *m_started = nullptr;
    std::atomic<bool> m_stopping{true};
};
