// What a worker thread reported through emitProgress(int) and emitFinish(). Recorded on the worker
// under a std::mutex (ThreadSanitizer sees its ordering, which it cannot see in Qt's own event queue)
// and read back as deep copies.
#pragma once

#include <QObject>

#include <mutex>
#include <vector>

class WorkerReports : public QObject
{
public:
    template <class Worker>
    explicit WorkerReports(Worker *worker)
    {
        connect(worker, &Worker::emitProgress, this, [this](int p) {
            std::lock_guard<std::mutex> lk(m_lock);
            m_progress.push_back(p);
        }, Qt::DirectConnection);
        connect(worker, &Worker::emitFinish, this, [this] {
            std::lock_guard<std::mutex> lk(m_lock);
            ++m_finished;
        }, Qt::DirectConnection);
    }

    std::vector<int> progress() const
    {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_progress;
    }
    int finished() const
    {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_finished;
    }

private:
    mutable std::mutex m_lock;
    std::vector<int> m_progress;
    int m_finished = 0;
};
