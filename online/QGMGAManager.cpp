/*
 * Looks up usage events by id in an XML list and sends them as GET requests from a worker thread.
 * startAnalytics() calls init(), which creates the thread, and then loadConfig(), which fills the
 * event map; until both have run, sendEvent() drops what it gets. The map has no lock, so loading
 * and sending belong on one thread. Only copies of events cross to the worker, through a queue
 * guarded by its mutex.
 */
#include "online/QGMGAManager.h"

#include "platform/system/ParserXML.h"
#include "online/DeviceIdentity.h"
#include "online/HttpRequest.h"
#include "online/OnlineSettings.h"
#include "online/OnlineText.h"

#include <QDomDocument>
#include <QFile>

namespace {
QGMGAManager *g_manager = nullptr;
}

QGMGAThread::QGMGAThread(QObject *parent)
    : QThread(parent)
    , m_trackingId(defaultTrackingId())
{
    curlGlobalInit();
    start();
}

QGMGAThread::~QGMGAThread()
{
    stop();
    // run() uses the queue, mutex and wait condition, so it must have ended before these members
    // are destroyed.
    wait();
}

QString QGMGAThread::defaultTrackingId() const
{
    return OnlineSettings::instance().defaultTrackingId;
}

void QGMGAThread::setParams(const QString &clientId, const QString &category, const QString &third,
                            const QString &trackingId)
{
    QMutexLocker locker(&m_mutex);
    m_clientId = clientId;
    m_category = category;
    m_third = third;
    m_trackingId = trackingId.isEmpty() ? defaultTrackingId() : trackingId;
}

void QGMGAThread::addEvent(const GAEventInfo &event)
{
    QMutexLocker locker(&m_mutex);
    m_queue.enqueue(event);
    m_wake.wakeOne();
}

void QGMGAThread::stop()
{
    QMutexLocker locker(&m_mutex);
    // Set under the mutex because run() tests the flag under the same lock before it sleeps.
    // Without the lock the wake could fall between that test and the wait and be lost.
    m_stop = true;
    m_wake.wakeAll();
}

// Reads the parameters without locking. run() calls it with m_mutex held, and as that mutex is not
// recursive, locking here again would deadlock.
QString QGMGAThread::eventUrl(const GAEventInfo &event) const
{
    const QString collector = OnlineSettings::instance().collector;
    if (collector.isEmpty())
        return QString();
    // arg() works on the literal alone, so percent signs in the collector or in parts already
    // encoded are not taken for placeholders. An event named "export" with label "0" ends in
    // "&ea=export&el=0".
    QString url = collector + QStringLiteral("/collect?v=1&t=event&tid=%1").arg(m_trackingId);
    if (!m_clientId.isEmpty())
        url += QStringLiteral("&cid=%1").arg(percentEncoded(m_clientId));
    if (!m_category.isEmpty())
        url += QStringLiteral("&ec=%1").arg(percentEncoded(m_category));
    url += QStringLiteral("&ea=%1").arg(percentEncoded(event.name));
    if (!event.label.isEmpty())
        url += QStringLiteral("&el=%1").arg(percentEncoded(event.label));
    return url;
}

void QGMGAThread::run()
{
    // Events still queued when the thread is stopped are discarded.
    while (!m_stop) {
        GAEventInfo event;
        QString url;
        {
            QMutexLocker locker(&m_mutex);
            if (m_queue.isEmpty()) {
                // Asleep until an event is queued or the thread is stopped (both wake it under this lock).
                if (!m_stop)
                    m_wake.wait(&m_mutex);
                // Goes round again after a wake-up, since it may have come from stop() or without
                // any event.
                continue;
            }
            event = m_queue.dequeue();
            // Disabled events are dropped here, after they have been taken off the queue.
            if (!event.enable)
                continue;
            url = eventUrl(event);
        }
        // Sent after the lock is released, so addEvent() never waits for the network.
        if (!url.isEmpty())
            httpGet(url, QStringList(), &m_stop);
    }
}

QGMGAManager *QGMGAManager::instance()
{
    if (!g_manager)
        g_manager = new QGMGAManager;
    return g_manager;
}

void QGMGAManager::release()
{
    delete g_manager;
    g_manager = nullptr;
}

QGMGAManager::~QGMGAManager()
{
    delete m_thread;
}

void QGMGAManager::init(const QString &clientId, const QString &category, const QString &third,
                        const QString &trackingId)
{
    if (!OnlineSettings::instance().usageEnabled)
        return;
    if (!m_thread)
        m_thread = new QGMGAThread;
    // A repeated init() keeps the thread and changes its parameters, which then also apply to
    // events still queued.
    m_thread->setParams(clientId, category, third, trackingId);
}

bool QGMGAManager::isValidFile(const QString &path, QDomDocument &document)
{
    // A broken list is shipped data: it is reported and left as it is, and no event is configured.
    QByteArray bytes;
    QString error;
    if (ParserXML::readFileBytes(path, bytes, &error) == ParserXML::NotOpened)
        return false;
    // Only a file that can't be opened gives false, and loadConfig() then keeps its earlier
    // events. Other errors end in an empty root and true, so the earlier events are cleared.
    if (!error.isEmpty() || !ParserXML::parseXml(bytes, document, &error)) {
        qWarning("Warning QGMGAManager::isValidFile: %s", qPrintable(path));
        qWarning("The event list %s", qPrintable(error));
        document = QDomDocument();
        document.appendChild(document.createElement(QStringLiteral("ROOTITEM")));
    }
    return true;
}

void QGMGAManager::loadConfig(const QString &path)
{
    if (!QFile::exists(path))
        return;
    QDomDocument document;
    if (!isValidFile(path, document))
        return;
    m_events.clear();
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        GAEventInfo event;
        event.id = element.attribute(QStringLiteral("id")).toInt();
        event.enable = element.attribute(QStringLiteral("enable")).toInt() != 0;
        event.type = element.attribute(QStringLiteral("type"));
        event.name = element.attribute(QStringLiteral("name"));
        event.describe = element.attribute(QStringLiteral("describe"));
        // When an id occurs twice, the later entry replaces the earlier one.
        m_events.insert(event.id, event);
    }
}

void QGMGAManager::sendEvent(int id, const QString &label)
{
    if (!OnlineSettings::instance().usageEnabled || !m_thread)
        return;
    const auto found = m_events.constFind(id);
    if (found == m_events.constEnd())
        return;
    // A copy, so the label does not stick to the configured entry.
    GAEventInfo event = found.value();
    event.label = label;
    m_thread->addEvent(event);
}

void startAnalytics(OnlineProgram program, const QString &configPath)
{
    const OnlineSettings &settings = OnlineSettings::instance();
    QGMGAManager *manager = QGMGAManager::instance();
    const QString clientId =
        QStringLiteral("%1+%2").arg(QString::fromUtf8(deviceIdString()), onlineProductId());
    manager->init(clientId, settings.productName(program), QString(), settings.trackingId(program));
    manager->loadConfig(configPath);
}
