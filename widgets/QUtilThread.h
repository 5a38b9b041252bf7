#pragma once

// Worker-thread base: one thread running the virtual run() and one manual-reset
// stop event that run() may wait on. A derived class must call stopAndWait() in
// its own destructor, so that run() never runs on a half-destroyed object; the
// base destructor does it again as a last resort.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QUtilThread
{
public:
    QUtilThread();
    virtual ~QUtilThread();

    // Ends a running thread (stop event, join), resets the event and starts run() anew.
    bool start();
    // Sets the stop event and waits without time-out for the thread to end.
    void stopAndWait();
    bool isRunning() const;

    void setStopEvent();
    void resetStopEvent();
    bool isStopEventSet() const;
    // Waits up to timeoutMs (negative: no time-out) for the stop event; true when it is set.
    bool waitForStopEvent(int timeoutMs) const;

protected:
    virtual void run() = 0;
    // start() with an explicit body, for a base that starts its thread from its
    // own constructor (a virtual call would race with the subclass's construction).
    bool startWith(const std::function<void()> &body);

private:
    void joinThread();

    mutable std::mutex m_eventMutex;
    mutable std::condition_variable m_eventCond;
    bool m_stopSet = false;
    std::mutex m_threadMutex;
    std::thread m_thread;
    std::atomic<bool> m_running{false};

    QUtilThread(const QUtilThread &) = delete;
    QUtilThread &operator=(const QUtilThread &) = delete;
};
