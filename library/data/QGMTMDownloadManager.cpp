/*
 * Runs two kinds of download on worker threads. The queue takes stock items from tree nodes and,
 * driven by a timer, transfers and installs them one at a time; m_serials holds the node serial
 * for a request, because the node can be deleted while the request waits. The refresh fetches the
 * stock list, parses it on the worker's thread, then fetches the pictures that are not on disk,
 * again one by one. For items and list, the result is handled on signalFinished, and the worker is
 * freed afterwards, when its thread has ended.
 */
#include "library/data/QGMTMDownloadManager.h"

#include "platform/system/ParserXML.h"
#include "library/data/QGMTMTreeNodes.h"
#include "widgets/QGMHelpers.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace LibraryKeys;

namespace {

// Kept in the node under DownloadState. A request normally goes from queued to downloading, then
// to installed or failed; a stop leads back to idle.
enum NodeState { StateIdle = 0, StateQueued = 1, StateDownloading = 2, StateInstalled = 5, StateFailed = -1 };

const int kQueueTickMs = 150;
// Result of a list transfer that succeeded with a file that is no list.
const int kUnreadableList = -4;

void setState(QGMTMDataNode *node, int state)
{
    node->setInt(DownloadState, state);
    node->notifyViews();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Download queue

QGMTMDownloadManager *QGMTMDownloadManager::instance()
{
    // Created on the heap at the first call, so no static destructor ends it at program exit. Its
    // timer belongs to the thread of that first call, which needs an event loop for the queue to
    // move.
    static QGMTMDownloadManager *manager = new QGMTMDownloadManager;
    return manager;
}

QGMTMDownloadManager::QGMTMDownloadManager(QObject *parent)
    : QObject(parent)
{
    m_queueTimer = new QTimer;
    m_queueTimer->setInterval(kQueueTickMs);
    connect(m_queueTimer, &QTimer::timeout, this, &QGMTMDownloadManager::onDownloadTimer);
}

QGMTMDownloadManager::~QGMTMDownloadManager()
{
    m_destroying = true;
    m_queueTimer->disconnect();
    delete m_queueTimer;
    m_queueTimer = nullptr;
    // The workers are all told to stop before the first is deleted, so they can wind down at the
    // same time. Their requests belong to this manager, and downloadInfo must be read while the
    // worker still exists.
    for (QDownloadUnzipClass *worker : m_active) {
        worker->disconnect(this);
        worker->stopDownload();
    }
    for (QDownloadUnzipClass *worker : m_active) {
        const QBaseDownloadInfo *info = worker->downloadInfo();
        delete worker;
        m_serials.remove(info);
        delete info;
    }
    qDeleteAll(m_queue);
    m_active.clear();
    m_queue.clear();
    m_nodes.clear();
    m_serials.clear();
}

QGMTMDataNode *QGMTMDownloadManager::liveNode(const QBaseDownloadInfo *info) const
{
    // info->node may point to a deleted node, so it is not handed out until isLive has confirmed
    // it with the serial noted by addDownload. A request without an entry in m_serials counts as
    // having no node.
    if (!info || !info->node)
        return nullptr;
    const auto serial = m_serials.constFind(info);
    if (serial == m_serials.constEnd() || !QGMTMDataNode::isLive(info->node, *serial))
        return nullptr;
    return info->node;
}

void QGMTMDownloadManager::removeListedNode(QGMTMDataNode *node, quint64 serial)
{
    const int index = m_nodes.indexOf(NodeRef(node, serial));
    if (index >= 0)
        m_nodes.removeAt(index);
}

void QGMTMDownloadManager::addDownload(QGMTMDataNode *node)
{
    if (!node)
        return;
    m_nodes.append(NodeRef(node, node->serial()));
    setState(node, StateQueued);
    auto *request = new QBaseDownloadInfo;
    request->url = encodeUrlFileName(node->stringKey(DownloadPath));
    request->savePath = node->stringKey(SavePath);
    request->unzipPath = node->stringKey(UnzipPath);
    request->node = node;
    request->fileMd5 = node->stringKey(DownloadMd5);
    // Without this entry liveNode finds no node for the request, and the timer would drop it
    // unstarted.
    m_serials.insert(request, node->serial());
    m_queue.append(request);
    // Restarting a running timer would begin its interval again, so quick repeated calls could
    // keep putting off the next tick.
    if (!m_queueTimer->isActive())
        m_queueTimer->start(kQueueTickMs);
}

void QGMTMDownloadManager::onDownloadTimer()
{
    if (m_queue.isEmpty()) {
        m_queueTimer->stop();
        return;
    }
    if (!m_active.isEmpty())
        return;
    // The index moves on only past a request that stays in the queue; after a removal the next
    // request already stands at i.
    for (int i = 0; i < m_queue.size();) {
        QBaseDownloadInfo *request = m_queue[i];
        QGMTMDataNode *node = liveNode(request);
        if (!node) {
            // Its node is gone: nothing can show or install this download any more.
            m_serials.remove(request);
            delete request;
            m_queue.removeAt(i);
            continue;
        }
        const int state = node->getInt(DownloadState);
        if (state == StateDownloading) {
            // The same node asked twice: its second request waits for the first to end.
            ++i;
            continue;
        }
        if (state != StateQueued) {
            // Stopped, installed or failed since it was queued: left waiting it would keep pendingCount above 0
            // for good and hold back the stock list merge.
            m_serials.remove(request);
            delete request;
            m_queue.removeAt(i);
            continue;
        }
        setState(node, StateDownloading);
        auto *worker = new QDownloadUnzipClass;
        connect(worker, &QDownloadUnzipClass::signalProgress, this, &QGMTMDownloadManager::onDownloadProgress);
        connect(worker, &QDownloadUnzipClass::signalFinished, this, &QGMTMDownloadManager::onDownloadFinished);
        connect(worker, &QThread::finished, this, &QGMTMDownloadManager::onFinished);
        // Listed before the start, because onFinished ignores a worker that is not in m_active.
        // The request leaves the queue here, and after a started transfer onFinished deletes it.
        m_active.append(worker);
        m_queue.removeAt(i);
        if (worker->startDownload(request, true))
            return;
        // The start failed, so worker and request are freed here instead of in onFinished, and the
        // loop tries the next request in the same tick. The serial is read before its entry is
        // removed.
        setState(node, StateFailed);
        removeListedNode(node, m_serials.value(request));
        m_active.removeOne(worker);
        delete worker;
        m_serials.remove(request);
        delete request;
    }
}

void QGMTMDownloadManager::onDownloadProgress(double progress, VLDownloadState state, const QBaseDownloadInfo *info)
{
    QGMTMDataNode *node = liveNode(info);
    if (!node || state != VLDownloading)
        return;
    node->setInt(DownloadState, StateDownloading);
    node->setDouble(DownloadProgress, progress);
    node->notifyViews();
}

void QGMTMDownloadManager::onDownloadFinished(VLDownloadState state, const QBaseDownloadInfo *info)
{
    QGMTMDataNode *node = liveNode(info);
    if (!node)
        return;
    node->setDouble(DownloadProgress, 0.0);
    switch (state) {
    case VLDownloadFailed:
        node->setInt(DownloadState, StateFailed);
        break;
    case VLDownloadStopped:
        node->setInt(DownloadState, StateIdle);
        break;
    case VLDownloadFinished:
        // The transfer alone does not make an item installed: the node must also install it, and
        // the flag in the local list is set only after that.
        if (node->installDownloaded()) {
            node->setInt(DownloadState, StateInstalled);
            setStockItemDownloaded(node->stringKey(Id), true);
        } else {
            node->setInt(DownloadState, StateFailed);
        }
        break;
    default:
        break;
    }
    node->notifyViews();
}

void QGMTMDownloadManager::onFinished()
{
    if (m_destroying)
        return;
    auto *worker = qobject_cast<QDownloadUnzipClass *>(sender());
    if (!worker || !m_active.contains(worker))
        return;
    // The request is fetched before the worker is deleted. Its node may be gone by now, which does
    // not matter here: removeListedNode compares address and serial and does not follow the
    // pointer.
    const QBaseDownloadInfo *info = worker->downloadInfo();
    if (info) {
        removeListedNode(info->node, m_serials.value(info));
        m_serials.remove(info);
    }
    m_active.removeOne(worker);
    delete worker;
    delete info;
}

void QGMTMDownloadManager::cancelDownload(QGMTMDataNode *node)
{
    if (!node)
        return;
    const int state = node->getInt(DownloadState);
    // A queued item has no worker yet, so it is taken out and set idle at once. The first matching
    // request goes; a further one is dropped by the timer when it finds the node no longer queued.
    if (state == StateQueued) {
        removeListedNode(node, node->serial());
        setState(node, StateIdle);
        for (int i = 0; i < m_queue.size(); ++i) {
            if (liveNode(m_queue[i]) == node) {
                m_serials.remove(m_queue[i]);
                delete m_queue.takeAt(i);
                break;
            }
        }
    } else if (state == StateDownloading) {
        for (QDownloadUnzipClass *worker : m_active) {
            if (liveNode(worker->downloadInfo()) == node) {
                // Its stop report (state 3) resets the node; the part file stays for a later resume.
                worker->stopDownload();
                break;
            }
        }
    }
}

void QGMTMDownloadManager::stopAllDownloads()
{
    for (int i = m_nodes.size() - 1; i >= 0; --i) {
        const NodeRef ref = m_nodes.takeAt(i);
        if (QGMTMDataNode::isLive(ref.first, ref.second))
            setState(ref.first, StateIdle);
    }
    // The queued requests go too: none of them may start after a stop of everything.
    for (QBaseDownloadInfo *request : m_queue)
        m_serials.remove(request);
    qDeleteAll(m_queue);
    m_queue.clear();
    // The loop walks a copy, so a change to m_active during the stops cannot upset it. Workers
    // stay listed until onFinished frees them, so a download added now waits for them to end.
    const QList<QDownloadUnzipClass *> workers = m_active;
    for (QDownloadUnzipClass *worker : workers)
        worker->stopDownload();
}

// ---------------------------------------------------------------------------------------------------------------
// Stock list and its pictures

QGMTMConfigDownload::QGMTMConfigDownload(QObject *parent)
    : QObject(parent)
{
    m_pictureTimer.setInterval(1);
    connect(&m_pictureTimer, &QTimer::timeout, this, &QGMTMConfigDownload::onThumbnailTimer);
}

namespace {

// The downloaded list and its part file are this program's own, named by a new uuid in its temporary folder: read
// or not, whole or cut short (a full disk), they go once the transfer ended.
void removeListFiles(const QString &listFile)
{
    if (listFile.isEmpty())
        return;
    removePartialDownload(listFile);
    QFile::remove(listFile);
}

} // namespace

QGMTMConfigDownload::~QGMTMConfigDownload()
{
    // Both threads must have ended before the members go: the workers were given m_request, and
    // the list worker's direct slot writes m_configList and m_pictureJobs. A disconnect does not
    // end a slot that is already running, so wait() is needed as well.
    m_running = false;
    if (m_listDownload) {
        m_listDownload->disconnect(this);
        m_listDownload->stopDownload();
        m_listDownload->wait();
    }
    m_pictureTimer.stop();
    if (m_pictureDownload) {
        m_pictureDownload->disconnect(this);
        m_pictureDownload->stopDownload();
        m_pictureDownload->wait();
    }
    if (m_listDownload)
        removeListFiles(m_listFile);
    delete m_listDownload;
    delete m_pictureDownload;
}

bool QGMTMConfigDownload::startConfigDownload(const QString &url, const QString &sdkVersion)
{
    // False means an empty address and nothing else. A failed start still returns true and shows
    // in m_lastError and m_running. The call expects no refresh to be under way, since m_request
    // and m_listDownload are set anew.
    if (url.isEmpty())
        return false;
    m_running = true;
    m_sdkVersion = sdkVersion;
    const QString folder = userTempPath(QString(), QString()) + QStringLiteral("/Library");
    QDir().mkpath(folder);
    m_listFile = folder + QLatin1Char('/') + QUuid::createUuid().toString();
    m_request.clear();
    m_request.url = url;
    m_request.savePath = m_listFile;
    m_listUnreadable = false;
    m_listDownload = new QDownloadUnzipClass;
    // Direct, so the list is parsed on the worker's thread and does not hold up the GUI.
    // onFinished is reached through the event loop, after this slot has returned.
    connect(m_listDownload, &QDownloadUnzipClass::signalFinished, this, &QGMTMConfigDownload::onDownlaodFinished,
            Qt::DirectConnection);
    connect(m_listDownload, &QThread::finished, this, &QGMTMConfigDownload::onFinished);
    m_listDownload->setUnzipEnabled(false);
    if (!m_listDownload->startDownload(&m_request, true)) {
        // Nothing will report the end: close the refresh here, as a failed transfer.
        m_lastError = -1;
        delete m_listDownload;
        m_listDownload = nullptr;
        removeListFiles(m_listFile);
        m_running = false;
    }
    return true;
}

void QGMTMConfigDownload::onDownlaodFinished(VLDownloadState state, const QBaseDownloadInfo *)
{
    // On the list worker's thread, before it ends; the GUI thread reads these only after it ended.
    if (!m_listDownload || m_listDownload->resultCode() != 0 || state != VLDownloadFinished)
        return;
    // A list that does not parse is a failed transfer, not an empty list: merged, it would drop every item.
    QDomDocument document;
    QString error;
    if (!ParserXML::readXmlFile(m_listFile, document, &error)) {
        qWarning("The stock list: %s", qPrintable(error));
        m_listUnreadable = true;
        return;
    }
    // Items known locally bring their local picture paths, so onThumbnailTimer can skip pictures
    // already on disk. An item with both addresses gives two jobs.
    m_configList = readDownloadedConfigList(m_listFile, m_sdkVersion);
    m_pictureJobs.clear();
    for (const QGMTMConfigClass &item : m_configList.items) {
        if (!item.thumb.isEmpty())
            m_pictureJobs.append({item.thumb, item.thumbpath});
        if (!item.animation.isEmpty())
            m_pictureJobs.append({item.animation, item.anipath});
    }
}

void QGMTMConfigDownload::onFinished()
{
    if (!m_listDownload)
        return;
    m_lastError = m_listDownload->resultCode();
    if (m_lastError == 0 && m_listUnreadable)
        m_lastError = kUnreadableList;
    // A transfer that ended without success (a digest or TLS failure leaves the code at 0) is a failure too.
    if (m_lastError == 0 && m_listDownload->state() != VLDownloadFinished)
        m_lastError = -1;
    delete m_listDownload; // its destructor waits for the thread's last instructions
    m_listDownload = nullptr;
    removeListFiles(m_listFile);
    if (m_lastError != 0 || !m_running || m_pictureJobs.isEmpty()) {
        m_running = false;
        return;
    }
    if (!m_pictureDownload) {
        m_pictureDownload = new QDownloadUnzipClass;
        m_pictureDownload->setUnzipEnabled(false);
        connect(m_pictureDownload, &QThread::finished, this, &QGMTMConfigDownload::onThumbFinished);
    }
    m_pictureTimer.start(1);
}

void QGMTMConfigDownload::onThumbnailTimer()
{
    if (!m_running || m_pictureBusy)
        return;
    // Pictures already on disk are passed over without costing a tick, and the loop ends after one
    // start attempt. m_request can be filled again because the picture before has ended when
    // m_pictureBusy is false.
    while (!m_pictureJobs.isEmpty()) {
        const QPair<QString, QString> job = m_pictureJobs.takeFirst();
        if (QFileInfo::exists(job.second))
            continue;
        m_request.clear();
        m_request.url = encodeUrlFileName(job.first);
        m_request.savePath = job.second;
        QDir().mkpath(QFileInfo(job.second).absolutePath());
        if (m_pictureDownload->startDownload(&m_request, false))
            m_pictureBusy = true;
        break;
    }
    if (m_pictureJobs.isEmpty()) {
        m_pictureTimer.stop();
        m_running = false;
        qDebug("Thumbnail refresh finish");
    }
}

void QGMTMConfigDownload::onThumbFinished()
{
    // The outcome is not looked at: a failed picture is not put back, and the next tick goes on
    // with the following job.
    m_pictureBusy = false;
}
