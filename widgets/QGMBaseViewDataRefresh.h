#pragma once

// Loads data for the items a view shows on a worker thread: the view asks for
// the visible items, the worker loads each once, keeps at most about 200 loaded
// (the oldest is unloaded) and reports every item it handled. Items are opaque
// pointers owned by the caller; loading, unloading and reporting belong to a
// subclass, which calls stop() first in its own destructor.

#include "widgets/QUtilThread.h"

#include <QList>
#include <QObject>

#include <atomic>

class QGMBaseViewDataRefresh : public QObject, public QUtilThread
{
    Q_OBJECT
public:
    explicit QGMBaseViewDataRefresh(QObject *parent = nullptr);
    ~QGMBaseViewDataRefresh() override;

    void requestItems(const QList<void *> &items);
    void removeItem(void *item);
    // Ends the worker and unloads every loaded item; false when the worker did not
    // finish within 500 checks 10 ms apart (then nothing is unloaded).
    bool stop();

    QList<void *> queuedItems() const;
    QList<void *> loadedItems() const;

protected:
    virtual bool loadItem(void *item) = 0;
    virtual bool unloadItem(void *item) = 0;
    virtual bool itemRefreshed(void *item) = 0;
    // Called by requestItems on the caller's thread before the items are queued: a subclass can take
    // what it needs of them there, so that the worker never reads an item the caller may be changing.
    virtual void itemsRequested(const QList<void *> &items) { Q_UNUSED(items); }

    void run() override;

private:
    void markLoaded(void *item);

    struct Private;
    Private *d;
};
