/*
 * Runs one update check at a time. checkNow() starts a request and returns; the reply's finished
 * signal leads to finish(), which turns the body into a Result through parseDescription() and
 * emits checkFinished. m_reply is set just while a request runs and doubles as the busy flag,
 * while m_result holds the latest outcome. The address must be set before checkNow(); the current
 * version is read when the answer arrives.
 */
#include "platform/system/UpdateChecker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

namespace {
constexpr qint64 maxDescriptionBytes = 64 * 1024;
constexpr int timeoutMs = 30000;
} // namespace

UpdateChecker::UpdateChecker(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // Lets a Result travel through a queued connection.
    qRegisterMetaType<UpdateChecker::Result>();
}

UpdateChecker::~UpdateChecker()
{
    // abort() emits finished, so finish() still runs here, while the members it uses are alive.
    if (m_reply)
        m_reply->abort();
}

void UpdateChecker::setCheckUrl(const QUrl &url) { m_url = url; }

bool UpdateChecker::isAutomaticCheckDue(const QDateTime &now) const
{
    if (!m_automatic)
        return false;
    // A last check in the future (the clock was set back) counts as due; otherwise its negative
    // secsTo() would hold checks off until a day after that time.
    return !m_lastCheck.isValid() || m_lastCheck.secsTo(now) >= 24 * 3600 || m_lastCheck > now;
}

int UpdateChecker::compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        // Parts compare as numbers, so 4.11 is newer than 4.9. value(i) past the end is an empty
        // string, which converts to 0: 4.11 equals 4.11.0.
        const qulonglong x = pa.value(i).toULongLong();
        const qulonglong y = pb.value(i).toULongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

UpdateChecker::Result UpdateChecker::parseDescription(const QByteArray &json, const QString &currentVersion)
{
    Result result;
    result.state = Failed;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const QJsonObject object = document.object();
    const QString version = object.value(QStringLiteral("version")).toString();
    static const QRegularExpression versionPattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    if (error.error != QJsonParseError::NoError || !document.isObject() || !versionPattern.match(version).hasMatch()) {
        result.error = QObject::tr("The update information could not be read.");
        return result;
    }
    result.version = version;
    // The page is looked at only for a newer version, so an "up to date" answer needs none.
    if (compareVersions(version, currentVersion) <= 0) {
        result.state = UpToDate;
        return result;
    }
    const QUrl page(object.value(QStringLiteral("page")).toString(), QUrl::StrictMode);
    const QString scheme = page.scheme().toLower();
    if (!page.isValid() || page.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        result.error = QObject::tr("The update information could not be read.");
        return result;
    }
    result.state = NewVersion;
    result.page = page;
    return result;
}

void UpdateChecker::checkNow()
{
    if (m_reply)
        return;
    // Set before the outcome is known: a failed attempt also uses up the day's automatic check.
    m_lastCheck = QDateTime::currentDateTimeUtc();
    m_result = Result();
    m_result.state = Checking;
    if (m_url.scheme() != QLatin1String("https") || m_url.host().isEmpty()) {
        m_result.state = Failed;
        m_result.error = tr("No secure address is set for the update check.");
        // Deferred to the event loop, so that the signal comes after checkNow() has returned, as
        // it does for a network answer.
        QTimer::singleShot(0, this, [this] { emit checkFinished(m_result); });
        return;
    }
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (!m_extraCas.isEmpty()) {
        // setCaCertificates() replaces the whole list, so the extra authorities are added to the
        // default ones first.
        QList<QSslCertificate> cas = ssl.caCertificates();
        cas += m_extraCas;
        ssl.setCaCertificates(cas);
    }
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
    m_reply = m_network->get(request);
    // An answer that grows past 65536 bytes is aborted, which ends in finish() as a network error.
    connect(m_reply, &QNetworkReply::downloadProgress, m_reply, [reply = m_reply](qint64 received, qint64) {
        if (received > maxDescriptionBytes)
            reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] { finish(m_reply); });
}

void UpdateChecker::finish(QNetworkReply *reply)
{
    // Cleared before the signal, so that a listener may call checkNow() at once. The reply is
    // still emitting, hence deleteLater().
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        m_result = Result();
        m_result.state = Failed;
        m_result.error = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                   : tr("The server answered %1.").arg(status);
    } else {
        m_result = parseDescription(reply->read(maxDescriptionBytes), m_currentVersion);
    }
    emit checkFinished(m_result);
}
