/*
 * Hands each run to the workers through a pair of events per worker: the owner fills the task
 * records, sets the start events, works its own share, then waits for the done events and resets
 * them. The events' mutexes also make the plain fields of a record visible to its worker.
 * Keep-running must be on before the first run if the workers are to outlast it.
 */
#include "recorder/watermark/CParallelTask.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

void CPTEvent::set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    // The count changes under the same mutex, so a waiter is either counted here or sees the flag
    // before it sleeps.
    if (m_sleepers > 0)
        m_condition.notify_all();
}

void CPTEvent::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool CPTEvent::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_sleepers;
    m_condition.wait(lock, [this] { return m_signalled; });
    --m_sleepers;
    return true;
}

// For example, 9 becomes 4 slices with 3 workers, and 0 becomes 1 slice with none. The worker
// count reads m_sliceCount, so that member must stay declared before it.
CParallelTask::CParallelTask(int sliceCount, int priority)
    : m_priority(priority), m_sliceCount(std::clamp(sliceCount, 1, 4)), m_workerCount(m_sliceCount - 1)
{
}

CParallelTask::~CParallelTask()
{
    // Workers hold pointers into these arrays, so they must be joined before the arrays are freed.
    stop();
    delete[] m_tasks;
    delete[] m_startEvents;
    delete[] m_doneEvents;
    delete m_started;
}

bool CParallelTask::run(ParallelCallback callback, void *data)
{
    if (!callback)
        return false;
    if (!m_tasks)
        startThreads(callback, data);
    else if (m_keepRunning)
        rebind(callback, data);
    else
        return false;
    m_stopping = false;
    for (int j = 0; j < m_workerCount; ++j) {
        if (m_tasks[j].running)
            m_startEvents[j].set();
    }
    for (int j = 0; j < m_workerCount; ++j) {
        if (!m_tasks[j].running)
            callback(data, j, m_sliceCount);
    }
    callback(data, m_workerCount, m_sliceCount);
    for (int j = 0; j < m_workerCount; ++j) {
        if (m_tasks[j].running) {
            m_doneEvents[j].wait();
            m_doneEvents[j].reset();
        }
    }
    return true;
}

void CParallelTask::startThreads(ParallelCallback callback, void *data)
{
    // At least one record even without workers: a non-null m_tasks is what marks the pool as
    // started.
    m_tasks = new CTaskInfo[std::max(m_workerCount, 1)];
    if (m_workerCount == 0)
        return;
    m_started = new CPTEvent;
    m_startEvents = new CPTEvent[m_workerCount];
    m_doneEvents = new CPTEvent[m_workerCount];
    for (int j = 0; j < m_workerCount; ++j) {
        CTaskInfo &task = m_tasks[j];
        task.sliceIndex = j;
        task.sliceCount = m_sliceCount;
        task.startEvent = &m_startEvents[j];
        task.doneEvent = &m_doneEvents[j];
        task.owner = this;
        task.callback = callback;
        task.data = data;
        // The thread may read the record at once, so it is filled first. A startWorker() override
        // that returns true must provide a thread that signals m_started, or the wait below never
        // ends.
        task.running = startWorker(task);
        // One thread at a time: each one reports before the next is made.
        if (task.running) {
            m_started->wait();
            m_started->reset();
        }
    }
}

bool CParallelTask::startWorker(CTaskInfo &task)
{
    try {
        task.thread = std::thread(taskThreadProc, &task);
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void CParallelTask::rebind(ParallelCallback callback, void *data)
{
    for (int j = 0; j < m_workerCount; ++j) {
        m_tasks[j].callback = callback;
        m_tasks[j].data = data;
    }
}

int CParallelTask::taskThreadProc(CTaskInfo *task)
{
    if (!task)
        return -1;
    CParallelTask *owner = task->owner;
    pthread_setname_np(pthread_self(), "cb-blend");
    // Linux applies this to the one thread whose id is given. Priority 5 gives nice -5; 30 is held
    // at -20.
    if (owner->m_priority != 0)
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), std::clamp(-owner->m_priority, -20, 19));
    owner->m_started->set();
    do {
        task->startEvent->wait();
        // Reset before the done event is set, so it cannot wipe out the start signal of the next
        // run.
        task->startEvent->reset();
        if (!owner->m_stopping)
            task->callback(task->data, task->sliceIndex, task->sliceCount);
        task->doneEvent->set();
    } while (owner->m_keepRunning);
    return 0;
}

void CParallelTask::stop()
{
    // Both flags change before the start events are set, so a woken worker skips the callback and
    // leaves its loop.
    m_stopping = true;
    m_keepRunning = false;
    if (!m_tasks)
        return;
    // A worker that already left its loop (keep-running off) is only joined: waiting for its done event
    // would never end.
    for (int j = 0; j < m_workerCount; ++j) {
        CTaskInfo &task = m_tasks[j];
        if (!task.running)
            continue;
        m_startEvents[j].set();
        if (task.thread.joinable())
            task.thread.join();
        m_doneEvents[j].reset();
        task.running = false;
    }
}
