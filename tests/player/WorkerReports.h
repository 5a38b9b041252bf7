// What a worker thread reported through emitProgress(int) and emitFinish(), recorded on the test's
// own thread (queued), so that reading it never races the worker.
#pragma once

#include <QList>
#include <QObject>

struct WorkerReports : QObject {
    template <class Worker>
    explicit WorkerReports(Worker *worker)
    {
        connect(worker, &Worker::emitProgress, this, [this](int p) { progress << p; });
        connect(worker, &Worker::emitFinish, this, [this] { ++finished; });
    }
    QList<int> progress;
    int finished = 0;
};
