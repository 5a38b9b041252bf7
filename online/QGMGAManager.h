#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>

#include "online/OnlineSettings.h"

#include <atomic>

class QDomDocument;

// Usage analytics: configured events (GAConfigure.dat next to the executable) are queued by QGMGAManager and sent
// one after another by QGMGAThread as Measurement Protocol GET requests to the collector. A failed send is lost.
// With usage reports off in the settings no thread runs and every event is dropped.

struct GAEventInfo
{
    int id = 0;
    bool enable = false;
    QString type;
    QString name;     // sent as "ea"
    QString describe;
    QString label;    // sent as "el" when not empty
};

class QGMGAThread : public QThread
{
    Q_OBJECT
public:
    explicit QGMGAThread(QObject *parent = nullptr); // starts at once
    ~QGMGAThread() override;                        // stops, aborting a transfer, and joins

    void setParams(const QString &clientId, const QString &category, const QString &third,
                   const QString &trackingId);
    void addEvent(const GAEventInfo &event);
    void stop();
    // The request URL of one event, or empty when there is no collector.
    QString eventUrl(const GAEventInfo &event) const;
    QString defaultTrackingId() const;

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    QQueue<GAEventInfo> m_queue;
    std::atomic_bool m_stop{false};
    QString m_clientId;
    QString m_category;
    QString m_third;
    QString m_trackingId;
};

class QGMGAManager : public QObject
{
    Q_OBJECT
public:
    static QGMGAManager *instance();
    // Deletes the manager: its thread is stopped (a running transfer aborted) and joined.
    static void release();

    void init(const QString &clientId, const QString &category, const QString &third, const QString &trackingId);
    void loadConfig(const QString &path);
    bool isValidFile(const QString &path, QDomDocument &document);
    void sendEvent(int id, const QString &label = QString());

    const QMap<int, GAEventInfo> &events() const { return m_events; }
    QGMGAThread *thread() const { return m_thread; }

private:
    QGMGAManager() = default;
    ~QGMGAManager() override;

    QGMGAThread *m_thread = nullptr;
    QMap<int, GAEventInfo> m_events;
};

// The analytics set-up of a program's main window: client id "<device id>+<product id>", the product name as
// category, the program's tracking id, then the event list of the installation folder.
void startAnalytics(OnlineProgram program, const QString &configPath);
