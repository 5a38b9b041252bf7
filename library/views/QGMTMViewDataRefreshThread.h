#pragma once

#include "widgets/QGMBaseViewDataRefresh.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <mutex>

class QTreeNode;

// Loads the thumbnails of library items on its worker thread for one list or table view. The view asks
// for the nodes of the rows it shows (requestItems); each node's "res_image_path" is read then, on the
// caller's thread, and its picture is loaded on the worker into this loader's own cache, keyed by node.
// The view reads a thumbnail with cachedImage and repaints the row that emitFinishRefresh names. A node
// leaves the loader (removeItem) before its owner deletes it; removeItem waits for a load in progress.
class QGMTMViewDataRefreshThread : public QGMBaseViewDataRefresh
{
    Q_OBJECT
public:
    explicit QGMTMViewDataRefreshThread(QObject *parent = nullptr);
    ~QGMTMViewDataRefreshThread() override;

    // The node's loaded thumbnail; a null image when it is not loaded (or its file did not load).
    QImage cachedImage(const QTreeNode *node) const;
    // How many thumbnails this loader holds.
    int cachedImageCount() const;

signals:
    // The node of that "index_row" was handled: its thumbnail (if any) can be drawn now.
    void emitFinishRefresh(int row);
    // Worker to GUI thread: the node was handled.
    void refreshedOnWorker(void *item);

protected:
    bool loadItem(void *item) override;
    bool unloadItem(void *item) override;
    bool itemRefreshed(void *item) override;
    void itemsRequested(const QList<void *> &items) override;

private slots:
    void reportRefreshed(void *item);

private:

    mutable std::mutex m_cacheLock;
    // Image paths of the requested nodes, taken on the caller's thread.
    QHash<const void *, QString> m_paths;
    // One entry per loaded node; a null image when it has no picture.
    QHash<const void *, QImage> m_images;
};
