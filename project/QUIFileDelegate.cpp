#include "project/QUIFileDelegate.h"

#include "project/QProjectFileThread.h"

#include <QThread>

QUIFileDelegate::QUIFileDelegate(QObject *parent) : QObject(parent)
{
    connect(this, qOverload<QString, void *>(&QUIFileDelegate::emitReadRefreshUi), this,
            qOverload<QString, void *>(&QUIFileDelegate::slotRefreshUi), Qt::BlockingQueuedConnection);
    connect(this, qOverload<QString>(&QUIFileDelegate::emitReadRefreshUi), this,
            qOverload<QString>(&QUIFileDelegate::slotRefreshUi), Qt::BlockingQueuedConnection);
    connect(this, &QUIFileDelegate::emitLaterBatch, this, &QUIFileDelegate::runLaterBatch, Qt::QueuedConnection);
}

namespace {
// A group of calls on its way to the relay's thread, with the stop request of the read that sent it.
struct LaterBatch
{
    QVector<QUIFileDelegate::Callback> callbacks;
    QVector<void *> params;
    QVector<QUIFileDelegate::Release> releases;
    const std::atomic<int> *stop = nullptr;
};
// Enough to make the hand-over's cost small beside the calls, few enough that both threads keep busy.
constexpr int kLaterGroup = 48;
} // namespace

QUIFileDelegate::~QUIFileDelegate()
{
    // Gathered and never sent (a reader that ended without draining): their parameters are still ours to free.
    for (const LaterCall &call : qAsConst(m_later))
        if (call.release)
            call.release(call.param);
}

void QUIFileDelegate::setSourceData(void *data) { m_sourceData = data; }

void *QUIFileDelegate::sourceData() const { return m_sourceData; }

void QUIFileDelegate::refreshUi(const QString &name, void *param)
{
    // A blocking queued call into our own thread would wait for itself forever.
    if (QThread::currentThread() == thread()) {
        if (!QProjectFileThread::stopRequested())
            slotRefreshUi(name, param);
        return;
    }
    // Calls handed over earlier run first, as they were asked first (a stopping read's are let go).
    drain();
    // A read that is being stopped asks the GUI for nothing more: the GUI thread may be waiting for it.
    if (QProjectFileThread::stopRequested())
        return;
    emit emitReadRefreshUi(name, param);
}

void QUIFileDelegate::refreshUiLater(const QString &name, void *param, Release release)
{
    const Callback callback = m_callbacks.value(name, nullptr);
    if (QProjectFileThread::stopRequested()) {
        if (release)
            release(param);
        return;
    }
    if (QThread::currentThread() == thread()) {
        if (callback)
            callback(m_sourceData, param);
        if (release)
            release(param);
        return;
    }
    m_later.append({callback, param, release});
    if (m_later.size() >= kLaterGroup)
        sendLater();
}

void QUIFileDelegate::drain()
{
    sendLater();
    waitForLater();
}

void QUIFileDelegate::sendLater()
{
    // One group on its way at a time: the reader prepares the next while this thread builds the last.
    waitForLater();
    if (m_later.isEmpty())
        return;
    auto *batch = new LaterBatch;
    batch->stop = QProjectFileThread::stopFlag();
    for (const LaterCall &call : qAsConst(m_later)) {
        batch->callbacks.append(call.callback);
        batch->params.append(call.param);
        batch->releases.append(call.release);
    }
    m_later.clear();
    m_laterOnItsWay = true;
    emit emitLaterBatch(batch);
}

void QUIFileDelegate::waitForLater()
{
    // The GUI thread runs queued calls even while it waits for a stopping read, so this wait always ends.
    if (m_laterOnItsWay) {
        m_laterDone.acquire();
        m_laterOnItsWay = false;
    }
}

void QUIFileDelegate::runLaterBatch(void *data)
{
    auto *batch = static_cast<LaterBatch *>(data);
    for (int i = 0; i < batch->params.size(); ++i) {
        if (batch->callbacks.at(i) && !(batch->stop && batch->stop->load() != 0))
            batch->callbacks.at(i)(m_sourceData, batch->params.at(i));
        if (batch->releases.at(i))
            batch->releases.at(i)(batch->params.at(i));
    }
    delete batch;
    m_laterDone.release();
}

void QUIFileDelegate::registerRefresh(const QString &name, Callback callback) { m_callbacks.insert(name, callback); }

void QUIFileDelegate::slotRefreshUi(QString name, void *param)
{
    const Callback callback = m_callbacks.value(name, nullptr);
    if (callback)
        callback(m_sourceData, param);
}

void QUIFileDelegate::slotRefreshUi(QString name) { slotRefreshUi(name, nullptr); }
