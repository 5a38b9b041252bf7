#include "widgets/QGMBaseViewDataRefresh.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct QGMBaseViewDataRefresh::Private
{
    // Standard mutexes rather than QMutex: the thread checker sees them.
    mutable std::recursive_mutex queueLock;
    mutable std::recursive_mutex loadedLock;
    // An idle worker sleeps on it (with the queue lock) until an item is queued or a stop is asked for.
    std::condition_variable_any wake;
    QList<void *> queue;
    QList<void *> loaded;
    int queueLimit = 50;
    int loadedLimit = 200;
    // Written by one thread and polled by the other.
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finished{false};

    void requestStop()
    {
        stopRequested = true;
        // A worker between its look at the flag and its sleep holds the lock: it sees the flag or the wake-up.
        { std::lock_guard lock(queueLock); }
        wake.notify_all();
    }
};

QGMBaseViewDataRefresh::QGMBaseViewDataRefresh(QObject *parent)
    : QObject(parent), d(new Private)
{
    startWith([this]() { QGMBaseViewDataRefresh::run(); });
}

QGMBaseViewDataRefresh::~QGMBaseViewDataRefresh()
{
    // The worker uses the private record: end it before the record goes.
    d->requestStop();
    stopAndWait();
    delete d;
}

void QGMBaseViewDataRefresh::requestItems(const QList<void *> &items)
{
    if (items.isEmpty())
        return;
    itemsRequested(items);
    std::lock_guard lock(d->queueLock);
    for (int i = items.size() - 1; i >= 0; --i) {
        void *item = items.at(i);
        d->queue.removeAll(item);
        if (d->queue.size() >= d->queueLimit)
            d->queue.removeLast();
        d->queue.prepend(item);
    }
    d->wake.notify_all();
}

void QGMBaseViewDataRefresh::removeItem(void *item)
{
    {
        std::lock_guard lock(d->queueLock);
        d->queue.removeAll(item);
    }
    std::lock_guard lock(d->loadedLock);
    if (d->loaded.removeAll(item) > 0)
        unloadItem(item);
}

bool QGMBaseViewDataRefresh::stop()
{
    d->requestStop();
    for (int i = 0; i < 500; ++i) {
        if (d->finished) {
            stopAndWait();
            std::lock_guard lock(d->loadedLock);
            for (void *item : qAsConst(d->loaded))
                unloadItem(item);
            d->loaded.clear();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

QList<void *> QGMBaseViewDataRefresh::queuedItems() const
{
    std::lock_guard lock(d->queueLock);
    return d->queue;
}

QList<void *> QGMBaseViewDataRefresh::loadedItems() const
{
    std::lock_guard lock(d->loadedLock);
    return d->loaded;
}

void QGMBaseViewDataRefresh::run()
{
    d->finished = false;
    while (!d->stopRequested) {
        // The loaded lock is taken before the item leaves the queue: removeItem either finds the item
        // still queued or waits until it is handled, so an item being removed (and then deleted by its
        // owner) is never picked up in between.
        std::unique_lock lock(d->loadedLock);
        void *item = nullptr;
        {
            std::lock_guard queueLock(d->queueLock);
            if (!d->queue.isEmpty())
                item = d->queue.takeFirst();
        }
        if (!item) {
            lock.unlock();
            // Asleep until there is work: an idle view costs nothing.
            std::unique_lock queueLock(d->queueLock);
            d->wake.wait(queueLock, [this] { return !d->queue.isEmpty() || d->stopRequested; });
            continue;
        }
        if (!d->loaded.contains(item)) {
            markLoaded(item);
            loadItem(item);
        }
        itemRefreshed(item);
    }
    d->finished = true;
}

void QGMBaseViewDataRefresh::markLoaded(void *item)
{
    std::lock_guard lock(d->loadedLock);
    if (d->loaded.size() > d->loadedLimit)
        unloadItem(d->loaded.takeFirst());
    d->loaded.append(item);
}
