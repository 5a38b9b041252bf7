#pragma once

#include "library/common/QBaseDownloadInfo.h"
#include "library/data/QGMTMConfigClass.h"
#include "online/QDownloadUnzipClass.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>

class QGMTMDataNode;

// The program's one queue of stock item downloads: the archives the user asked for are fetched, checked,
// unpacked and installed one at a time, and each item's node shows the state ("download_state": 0 idle, 1 queued,
// 2 downloading, 5 installed, -1 failed) and the progress. GUI thread only.
//
// A node may be removed (and deleted) by the stock list merge while its download is queued or runs: the queue
// names each node by its address and its serial and touches only nodes that still exist.
class QGMTMDownloadManager : public QObject
{
    Q_OBJECT
public:
    static QGMTMDownloadManager *instance();

    explicit QGMTMDownloadManager(QObject *parent = nullptr);
    ~QGMTMDownloadManager() override;

    void addDownload(QGMTMDataNode *node);
    void cancelDownload(QGMTMDataNode *node);
    void stopAllDownloads();
    // Requests not yet started.
    int pendingCount() const { return m_queue.size(); }
    int activeCount() const { return m_active.size(); }
    bool isQueueTimerActive() const { return m_queueTimer && m_queueTimer->isActive(); }

private slots:
    void onDownloadProgress(double progress, VLDownloadState state, const QBaseDownloadInfo *info);
    void onDownloadFinished(VLDownloadState state, const QBaseDownloadInfo *info);
    void onFinished();
    void onDownloadTimer();

private:
    using NodeRef = QPair<QGMTMDataNode *, quint64>;
    // The request's node while it exists, else null.
    QGMTMDataNode *liveNode(const QBaseDownloadInfo *info) const;
    void removeListedNode(QGMTMDataNode *node, quint64 serial);

    QList<QDownloadUnzipClass *> m_active;
    QList<QBaseDownloadInfo *> m_queue;
    QList<NodeRef> m_nodes;
    bool m_destroying = false;
    QTimer *m_queueTimer = nullptr;
    QHash<const QBaseDownloadInfo *, quint64> m_serials; // node serial of every owned request
};

// Fetches the service's stock list into a temporary file, keeps what it read for the template manager's merge and
// then fetches the pictures of the list that are not on disk yet, one at a time.
class QGMTMConfigDownload : public QObject
{
    Q_OBJECT
public:
    explicit QGMTMConfigDownload(QObject *parent = nullptr);
    ~QGMTMConfigDownload() override;

    // False only for an empty address. Not to be called while isRunning().
    bool startConfigDownload(const QString &url, const QString &sdkVersion);
    bool isRunning() const { return m_running; }
    // The result code of the last list transfer: 0 success, negative a failed, stopped or unreadable list.
    int lastError() const { return m_lastError; }
    QGMTMConfigClassList configList() const { return m_configList; }

private slots:
    void onFinished();
    void onDownlaodFinished(VLDownloadState state, const QBaseDownloadInfo *info);
    void onThumbnailTimer();
    void onThumbFinished();

private:
    bool m_running = false;
    QString m_listFile;
    QDownloadUnzipClass *m_listDownload = nullptr;
    QBaseDownloadInfo m_request;
    QString m_sdkVersion = QStringLiteral("1");
    int m_lastError = 0;
    QGMTMConfigClassList m_configList;
    QList<QPair<QString, QString>> m_pictureJobs;
    QTimer m_pictureTimer;
    QDownloadUnzipClass *m_pictureDownload = nullptr;
    bool m_pictureBusy = false;
    bool m_listUnreadable = false;
};
