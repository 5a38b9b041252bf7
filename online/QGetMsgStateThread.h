#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

// How many messages the message service has for this product and device.
struct MessageState
{
    int total = 0;
    int read = 0;
    int unread = 0;
    bool status = true;
    bool networkOk = true;
};

// One query of the message state service; an empty answer gives network ok false.
MessageState getIsMessageState(const QString &url, const std::atomic_bool *abort);

class QGetMsgStateThread : public QThread
{
    Q_OBJECT
public:
    explicit QGetMsgStateThread(QObject *parent = nullptr);
    ~QGetMsgStateThread() override; // aborts a running query and waits

    // Ignored while a query runs.
    void query(const QString &url);
    // The last answer; read from any thread while a query runs.
    MessageState state() const;
    void abort() { m_abort = true; }

signals:
    void emitFinish();

protected:
    void run() override;

private:
    std::atomic_bool m_running{false};
    std::atomic_bool m_abort{false};
    QString m_url;
    mutable std::mutex m_stateLock;
    MessageState m_state;
};
