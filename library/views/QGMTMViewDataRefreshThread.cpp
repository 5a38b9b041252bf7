#include "library/views/QGMTMViewDataRefreshThread.h"

#include "library/views/QGMTMThumbnailFile.h"
#include "library/data/QGMTMTreeNodes.h"


QGMTMViewDataRefreshThread::QGMTMViewDataRefreshThread(QObject *parent) : QGMBaseViewDataRefresh(parent)
{
    connect(this, &QGMTMViewDataRefreshThread::refreshedOnWorker, this, &QGMTMViewDataRefreshThread::reportRefreshed,
            Qt::QueuedConnection);
}

QGMTMViewDataRefreshThread::~QGMTMViewDataRefreshThread()
{
    // The worker calls into this class: it must end while the class still exists.
    stop();
}

QImage QGMTMViewDataRefreshThread::cachedImage(const QTreeNode *node) const
{
    std::lock_guard lock(m_cacheLock);
    return m_images.value(node);
}

int QGMTMViewDataRefreshThread::cachedImageCount() const
{
    std::lock_guard lock(m_cacheLock);
    int n = 0;
    for (const QImage &image : m_images)
        n += image.isNull() ? 0 : 1;
    return n;
}

void QGMTMViewDataRefreshThread::itemsRequested(const QList<void *> &items)
{
    std::lock_guard lock(m_cacheLock);
    for (void *item : items) {
        if (item)
            m_paths.insert(item, QString::fromUtf8(static_cast<QTreeNode *>(item)->getString(LibraryKeys::ImagePath)));
    }
    // Paths of nodes that were withdrawn before their turn would pile up: keep those still waiting.
    if (m_paths.size() > 1000) {
        const QList<void *> waiting = queuedItems();
        for (auto it = m_paths.begin(); it != m_paths.end();) {
            if (!items.contains(const_cast<void *>(it.key())) && !waiting.contains(const_cast<void *>(it.key())))
                it = m_paths.erase(it);
            else
                ++it;
        }
    }
}

bool QGMTMViewDataRefreshThread::loadItem(void *item)
{
    QString path;
    {
        std::lock_guard lock(m_cacheLock);
        path = m_paths.take(item);
    }
    // The text is always a file path, whatever it looks like; decoding runs without the cache lock, and only of a
    // regular file whose picture is of a sane size (the path may come from a project file).
    const QImage image = readThumbnailPicture(path);
    std::lock_guard lock(m_cacheLock);
    m_images.insert(item, image);
    return !path.isEmpty();
}

bool QGMTMViewDataRefreshThread::unloadItem(void *item)
{
    std::lock_guard lock(m_cacheLock);
    m_images.remove(item);
    m_paths.remove(item);
    return true;
}

bool QGMTMViewDataRefreshThread::itemRefreshed(void *item)
{
    // The row is read on the GUI thread, where the views write it; the node is only named here.
    emit refreshedOnWorker(item);
    return true;
}

void QGMTMViewDataRefreshThread::reportRefreshed(void *item)
{
    {
        // A node that left the loader since may be gone already: only a node still loaded is read.
        std::lock_guard lock(m_cacheLock);
        if (!m_images.contains(item))
            return;
    }
    emit emitFinishRefresh(static_cast<const QTreeNode *>(item)->getInt("index_row"));
}
