/*
 * Sets the identity the online services share and sends the install report on a detached thread.
 * startStatistics hands the settings to initStatistics, which starts installReportThread unless
 * the report is already marked as done or usage reports are off; that thread builds a signed URL,
 * sends it and remembers a positive answer. The identity has to be set first, because the summary,
 * the URL and the endpoint are all built from it. A counter, a mutex and a wait condition let
 * waitForInstallReport follow the thread.
 */
#include "online/StatisticsClient.h"

#include "online/DeviceIdentity.h"
#include "online/HttpRequest.h"
#include "online/OnlineText.h"
#include "widgets/QGMHelpers.h"

#include <QMap>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <thread>

namespace {

std::atomic_int g_reportsRunning{0};
QMutex g_reportMutex;
QWaitCondition g_reportEnded;

const QString kAutoUpdate = QStringLiteral("autoUpdate");

} // namespace

void startStatistics(OnlineProgram program)
{
    const OnlineSettings &settings = OnlineSettings::instance();
    initStatistics(settings.brand, settings.productName(program), settings.productId);
}

void initStatistics(const QString &brandWord, const QString &productName, const QString &productId)
{
    setOnlineIdentity(brandWord, productName, productId);
    if (!OnlineSettings::instance().usageEnabled || isInstallReported())
        return;
    curlGlobalInit();
    // Counted before the thread exists, so that a wait right after initStatistics already sees it.
    ++g_reportsRunning;
    std::thread([] {
        installReportThread();
        // The count drops under the mutex, so a waiter that has tested the count but not yet begun
        // to wait cannot miss the wake-up.
        QMutexLocker locker(&g_reportMutex);
        --g_reportsRunning;
        g_reportEnded.wakeAll();
    }).detach();
}

bool waitForInstallReport(int milliseconds)
{
    QMutexLocker locker(&g_reportMutex);
    if (g_reportsRunning.load() > 0)
        g_reportEnded.wait(&g_reportMutex, ulong(milliseconds));
    return g_reportsRunning.load() == 0;
}

QString exeVersionText()
{
    return QStringLiteral(CB_PRODUCT_VERSION);
}

QString osNameText()
{
    return windowsVersionText().left(127);
}

QString installSummary()
{
    return QStringLiteral("%1(%2), %3").arg(onlineProductName(), exeVersionText(), osNameText()).left(519);
}

void installReportThread()
{
    QString id;
    utf8ToWide(deviceIdString().constData(), id);
    // A failed report leaves the flag unset, so a later initStatistics can try again.
    if (reportInstall(id, installSummary()))
        setInstallReported();
}

QString endpointBase(const QString &productId)
{
    return OnlineSettings::instance().endpointBase(onlineBrandWord(), productId);
}

QString installReportUrl(const QString &deviceId, const QString &summary, const QString &timeStamp)
{
    QMap<QString, QString> parameters;
    parameters.insert(QStringLiteral("pid"), onlineProductId());
    parameters.insert(QStringLiteral("did"), deviceId);
    parameters.insert(QStringLiteral("summary"), summary);
    parameters.insert(QStringLiteral("install_at"), timeStamp);
    // Signed before "sign" is inserted, so the signature does not cover itself. The map sorts its
    // keys, so the query runs did, install_at, pid, sign, summary.
    const QString signature = signParameters(parameters);
    const QString base = endpointBase(onlineProductId());
    if (signature.isEmpty() || base.isEmpty())
        return QString();
    parameters.insert(QStringLiteral("sign"), signature);
    // Signed over the raw values; encoded on the wire so that blanks and the like keep the URL well-formed.
    QString query;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += it.key() + QLatin1Char('=') + percentEncoded(it.value());
    }
    return base + QStringLiteral("appuser?") + query;
}

bool reportInstall(const QString &deviceId, const QString &summary)
{
    const QString url = installReportUrl(deviceId, summary, localTimeStamp());
    if (url.isEmpty())
        return false;
    VLHttpRequest request;
    if (request.get(url, QStringLiteral("UserAgent")) != 1)
        return false;
    return QByteArray(request.body(), request.bodyLength()).contains("\"status\":true");
}

bool setAutomaticUpdateCheck(bool on)
{
    return regWriteText(statisticsKeyPath(), kAutoUpdate, on ? "1" : "0");
}

bool isAutomaticUpdateCheck()
{
    // Preset to on; only a stored value of exactly "0" gives off.
    QByteArray value = "1";
    regReadText(statisticsKeyPath(), kAutoUpdate, value);
    return value != "0";
}
