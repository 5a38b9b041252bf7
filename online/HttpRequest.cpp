/*
 * Fetches https resources with libcurl in two ways, both taking their certificate checks and time
 * limits from applyTransferSafety. httpGet collects the whole answer in a byte array, follows
 * redirects, can be stopped through a flag and returns the text. VLHttpRequest::get splits the
 * URL, prepares a handle, sends the request and checks what came back; its callbacks fill the
 * object's bounded body buffer and header text while the transfer runs. curlGlobalInit belongs
 * before the first transfer and curlGlobalCleanup after the last.
 */
#include "online/HttpRequest.h"

#include "online/OnlineSettings.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>

#include <curl/curl.h>

namespace {

QMutex g_globalMutex;
// Read and written only under g_globalMutex. It makes repeated init calls count once, and cleanup
// resets it so that a later init works again.
bool g_globalDone = false;

const char kUserAgent[] = "User-Agent: Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:47.0) Gecko/20100101 Firefox/47.0";

size_t appendToByteArray(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, int(size * count));
    // libcurl takes a count other than the one it delivered as an error and ends the transfer, so
    // the full size is returned.
    return size * count;
}

// A non-zero result makes libcurl abort the transfer, and performForText then returns an empty
// text. A null flag means the transfer cannot be cancelled.
int abortWhenFlagged(void *flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *abort = static_cast<const std::atomic_bool *>(flag);
    return abort && abort->load() ? 1 : 0;
}

} // namespace

void curlGlobalInit()
{
    QMutexLocker locker(&g_globalMutex);
    if (!g_globalDone) {
        curl_global_init(CURL_GLOBAL_ALL);
        g_globalDone = true;
    }
}

void curlGlobalCleanup()
{
    QMutexLocker locker(&g_globalMutex);
    if (g_globalDone) {
        curl_global_cleanup();
        g_globalDone = false;
    }
}

void applyTransferSafety(CURL *handle, int totalTimeoutSeconds)
{
    const OnlineSettings &settings = OnlineSettings::instance();
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects have their own protocol list; without this line a redirect could lead from https
    // to plain http.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate was issued for the host asked for, on
    // top of the chain check above.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.isEmpty() && QFileInfo::exists(settings.caFile)) {
        // The extra file joins the system's certificate folder instead of replacing the bundle.
        curl_easy_setopt(handle, CURLOPT_CAINFO, QFile::encodeName(settings.caFile).constData());
        curl_easy_setopt(handle, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    // Keeps libcurl from using signals for its timeouts, which matters when transfers run on
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(settings.connectTimeoutSeconds));
    // This limit covers the whole transfer, the connecting included, so a slow but steady download
    // ends here too.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(totalTimeoutSeconds));
}

QStringList standardHeaderLines()
{
    return {QString::fromLatin1(kUserAgent), QStringLiteral("Accept: */*")};
}

CurlHeaderList::CurlHeaderList(const QStringList &lines)
{
    // libcurl copies every line.
    for (const QString &line : lines)
        m_list = curl_slist_append(m_list, line.toUtf8().constData());
}

CurlHeaderList::~CurlHeaderList()
{
    curl_slist_free_all(m_list);
}

// libcurl keeps the pointer and does not copy the list, so this object must live until the
// transfer has ended.
void CurlHeaderList::applyTo(CURL *handle) const
{
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, m_list);
}

// The body must be the same array the handle's write callback fills: it is still empty on entry
// and is decoded only after the transfer. An empty result can mean a failed transfer, a status of
// 400 or more, or an empty answer.
QString performForText(CURL *handle, const QByteArray &body)
{
    if (curl_easy_perform(handle) != CURLE_OK)
        return QString();
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 400)
        return QString();
    return QString::fromUtf8(body);
}

QString httpGet(const QString &url, const QStringList &extraHeaders, const std::atomic_bool *abort)
{
    CURL *handle = curl_easy_init();
    if (!handle)
        return QString();
    QByteArray body;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    applyTransferSafety(handle, OnlineSettings::instance().timeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendToByteArray);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    // libcurl calls the progress callback only while progress is switched on; without this line
    // the abort flag would never be looked at.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, abortWhenFlagged);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(abort));

    const CurlHeaderList headers(standardHeaderLines() + extraHeaders);
    headers.applyTo(handle);

    const QString text = performForText(handle, body);
    curl_easy_cleanup(handle);
    return text;
}

// The buffer has one byte more than the limit, so a zero byte remains even behind a full body.
VLHttpRequest::VLHttpRequest()
    : m_body(kBodyLimit + 1, '\0')
{
}

VLHttpRequest::~VLHttpRequest()
{
    closeHandles();
}

void VLHttpRequest::splitUrl(const QString &url, QString &host, quint16 &port, QString &scheme, QString &path)
{
    int hostStart = 0;
    const int colon = url.indexOf(QLatin1Char(':'));
    // A slash after the first colon marks a scheme; in "box:8080/x" a digit follows, so that colon
    // belongs to the port and the scheme becomes http. For "https" the colon is at 5 and the host
    // starts at 8, behind the two slashes.
    if (colon >= 0 && colon + 1 < url.size() && url.at(colon + 1) == QLatin1Char('/')) {
        scheme = url.left(colon);
        hostStart = colon + 3;
    } else {
        scheme = QStringLiteral("http");
    }
    int hostEnd = url.indexOf(QLatin1Char('/'), hostStart);
    if (hostEnd < 0)
        hostEnd = url.size();
    const QString hostPart = url.mid(hostStart, hostEnd - hostStart);
    const int portColon = hostPart.indexOf(QLatin1Char(':'));
    // A host part "box:8443" gives box and 8443; without a number the scheme decides between 443
    // and 80.
    if (portColon >= 0) {
        host = hostPart.left(portColon);
        port = quint16(hostPart.mid(portColon + 1).toUInt());
    } else {
        host = hostPart;
        port = scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    }
    path = url.mid(hostEnd);
}

size_t VLHttpRequest::writeBody(char *data, size_t size, size_t count, void *self)
{
    auto *request = static_cast<VLHttpRequest *>(self);
    const size_t bytes = size * count;
    const size_t room = size_t(kBodyLimit - request->m_bodyLength);
    // With room for 10 bytes and a block of 16, 10 are kept and 0 is returned. libcurl then
    // reports a write error, which sendGet accepts because the buffer is full.
    const size_t keep = bytes < room ? bytes : room;
    memcpy(request->m_body.data() + request->m_bodyLength, data, keep);
    request->m_bodyLength += int(keep);
    // The rest of an over-long body is not wanted: the transfer ends once the limit is reached.
    return keep == bytes ? bytes : 0;
}

size_t VLHttpRequest::writeHeader(char *data, size_t size, size_t count, void *self)
{
    auto *request = static_cast<VLHttpRequest *>(self);
    // The size is tested before appending, so the text can pass the limit by one block. Later
    // headers are dropped, but the full count is still returned and the transfer goes on.
    if (request->m_rawHeaders.size() < kBodyLimit)
        request->m_rawHeaders += QString::fromLatin1(data, int(size * count));
    return size * count;
}

int VLHttpRequest::get(const QString &url, const QString &agent)
{
    closeHandles();
    QString host, scheme, path;
    quint16 port = 0;
    splitUrl(url, host, port, scheme, path);
    // Plain http is never used, and a failed secure request is not repeated in the clear.
    const bool secure = scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    int length = 0;
    // The steps run in order and the first failure skips the rest; the handle is released either
    // way. An answer without a body also gives 0.
    const bool answered = openConnection(agent, host, port) && sendGet(path, secure) && readResponse(length);
    closeHandles();
    return answered && length > 0 ? 1 : 0;
}

int VLHttpRequest::openConnection(const QString &agent, const QString &host, quint16 port)
{
    closeHandles();
    if (host.isEmpty())
        return 0;
    m_handle = curl_easy_init();
    if (!m_handle)
        return 0;
    curl_easy_setopt(m_handle, CURLOPT_USERAGENT, agent.toUtf8().constData());
    QUrl origin;
    origin.setHost(host);
    // Nothing is sent yet; the connection is made in sendGet. The origin is https whatever scheme
    // the URL had, so sendGet relies on its secure argument to refuse other URLs. QUrl has put an
    // international host name into its ASCII form.
    m_origin = QStringLiteral("https://%1:%2").arg(origin.host(QUrl::FullyEncoded)).arg(port);
    return 1;
}

int VLHttpRequest::sendGet(const QString &path, bool secure)
{
    if (!m_handle || !secure)
        return 0;
    // Clears what an earlier request left, since the callbacks append to these members.
    m_body.fill('\0');
    m_bodyLength = 0;
    m_rawHeaders.clear();
    const QByteArray address = (m_origin + (path.isEmpty() ? QStringLiteral("/") : path)).toUtf8();
    curl_easy_setopt(m_handle, CURLOPT_URL, address.constData());
    applyTransferSafety(m_handle, OnlineSettings::instance().timeoutSeconds);
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_handle, CURLOPT_HEADERFUNCTION, writeHeader);
    curl_easy_setopt(m_handle, CURLOPT_HEADERDATA, this);
    const CurlHeaderList headers({QStringLiteral("Accept: */*")});
    headers.applyTo(m_handle);
    const CURLcode result = curl_easy_perform(m_handle);
    const bool cutAtLimit = result == CURLE_WRITE_ERROR && m_bodyLength == kBodyLimit;
    return result == CURLE_OK || cutAtLimit ? 1 : 0;
}

int VLHttpRequest::readResponse(int &bodyLength)
{
    // The transfer has collected the body and the headers already.
    bodyLength = m_bodyLength;
    // One received header is enough to count as an answer; the body may be empty, which get checks
    // through the length.
    return m_rawHeaders.isEmpty() ? 0 : 1;
}

int VLHttpRequest::closeHandles()
{
    if (m_handle) {
        // Clearing the pointer makes repeated calls harmless: get, openConnection and the
        // destructor all call this without asking whether a handle is open.
        curl_easy_cleanup(m_handle);
        m_handle = nullptr;
    }
    return 1;
}
