/*
 * Asks a message service for its counts on a worker thread and keeps the last answer. query()
 * resets the state and starts the thread, run() stores the parsed answer under m_stateLock and
 * then emits emitFinish(), after which state() returns the result.
 */
#include "online/QGetMsgStateThread.h"

#include "online/HttpRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

MessageState getIsMessageState(const QString &url, const std::atomic_bool *abort)
{
    const QString answer = httpGet(url, QStringList(), abort);
    qDebug("-getIsMessageState--- %d bytes", int(answer.size()));
    MessageState state;
    state.status = false;
    if (answer.isEmpty()) {
        state.networkOk = false;
        return state;
    }
    // Text that is not a JSON object gives an empty object: status false and counts 0, but
    // networkOk stays true.
    const QJsonObject object = QJsonDocument::fromJson(answer.toUtf8()).object();
    const QJsonValue status = object.value(QStringLiteral("status"));
    state.status = status.isBool() && status.toBool();
    const auto number = [&](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        // Only JSON numbers count: 3 gives 3, while "3" in quotes or a missing key gives 0.
        return value.isDouble() ? value.toInt() : 0;
    };
    state.total = number("total");
    state.read = number("read");
    state.unread = number("unread");
    return state;
}

QGetMsgStateThread::QGetMsgStateThread(QObject *parent)
    : QThread(parent)
{
    curlGlobalInit();
}

QGetMsgStateThread::~QGetMsgStateThread()
{
    m_abort = true;
    wait();
}

void QGetMsgStateThread::query(const QString &url)
{
    // isRunning() also covers the short time after run() has cleared m_running but has not yet
    // returned.
    if (m_running || isRunning())
        return;
    {
        const std::lock_guard<std::mutex> locker(m_stateLock);
        m_state = MessageState();
    }
    m_running = true;
    m_abort = false;
    m_url = url;
    start();
}

MessageState QGetMsgStateThread::state() const
{
    const std::lock_guard<std::mutex> locker(m_stateLock);
    return m_state;
}

void QGetMsgStateThread::run()
{
    const MessageState state = getIsMessageState(m_url, &m_abort);
    {
        const std::lock_guard<std::mutex> locker(m_stateLock);
        m_state = state;
    }
    m_running = false;
    emit emitFinish();
}
