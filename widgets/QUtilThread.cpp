/*
 * Runs one worker thread at a time and asks it to end through a flag guarded by a mutex and a
 * condition variable. Starting and stopping both set the event and join the old thread under
 * m_threadMutex; the body has to watch the event itself, or the join lasts until it returns.
 */
#include "widgets/QUtilThread.h"

#include <chrono>

QUtilThread::QUtilThread() = default;

QUtilThread::~QUtilThread()
{
    stopAndWait();
}

bool QUtilThread::start()
{
    return startWith([this]() { run(); });
}

bool QUtilThread::startWith(const std::function<void()> &body)
{
    std::lock_guard<std::mutex> guard(m_threadMutex);
    setStopEvent();
    joinThread();
    resetStopEvent();
    // Set before the thread exists, so a body that ends at once cannot have its closing false
    // overwritten.
    m_running = true;
    m_thread = std::thread([this, body]() {
        body();
        m_running = false;
    });
    return true;
}

void QUtilThread::stopAndWait()
{
    std::lock_guard<std::mutex> guard(m_threadMutex);
    setStopEvent();
    joinThread();
}

bool QUtilThread::isRunning() const
{
    return m_running;
}

void QUtilThread::joinThread()
{
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // run() ending its own object: nothing left to wait for
    else
        m_thread.join();
}

void QUtilThread::setStopEvent()
{
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_stopSet = true;
    }
    m_eventCond.notify_all();
}

void QUtilThread::resetStopEvent()
{
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_stopSet = false;
}

bool QUtilThread::isStopEventSet() const
{
    std::lock_guard<std::mutex> lock(m_eventMutex);
    return m_stopSet;
}

bool QUtilThread::waitForStopEvent(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_eventMutex);
    if (timeoutMs < 0) {
        // The predicate covers spurious wake-ups and an event set before the wait began.
        m_eventCond.wait(lock, [this]() { return m_stopSet; });
        return true;
    }
    return m_eventCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this]() { return m_stopSet; });
}
