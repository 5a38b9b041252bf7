#include "project/QUIFileDelegate.h"

#include "project/QProjectFileThread.h"

#include <QThread>

QUIFileDelegate::QUIFileDelegate(QObject *parent) : QObject(parent)
{
    connect(this, qOverload<QString, void *>(&QUIFileDelegate::emitReadRefreshUi), this,
            qOverload<QString, void *>(&QUIFileDelegate::slotRefreshUi), Qt::BlockingQueuedConnection);
    connect(this, qOverload<QString>(&QUIFileDelegate::emitReadRefreshUi), this,
            qOverload<QString>(&QUIFileDelegate::slotRefreshUi), Qt::BlockingQueuedConnection);
}

void QUIFileDelegate::setSourceData(void *data) { m_sourceData = data; }

void *QUIFileDelegate::sourceData() const { return m_sourceData; }

void QUIFileDelegate::refreshUi(const QString &name, void *param)
{
    // A read that is being stopped asks the GUI for nothing more: the GUI thread may be waiting for it.
    if (QProjectFileThread::stopRequested())
        return;
    // A blocking queued call into our own thread would wait for itself forever.
    if (QThread::currentThread() == thread()) {
        slotRefreshUi(name, param);
        return;
    }
    emit emitReadRefreshUi(name, param);
}

void QUIFileDelegate::registerRefresh(const QString &name, Callback callback) { m_callbacks.insert(name, callback); }

void QUIFileDelegate::slotRefreshUi(QString name, void *param)
{
    const Callback callback = m_callbacks.value(name, nullptr);
    if (callback)
        callback(m_sourceData, param);
}

void QUIFileDelegate::slotRefreshUi(QString name) { slotRefreshUi(name, nullptr); }
