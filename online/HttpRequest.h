#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

typedef void CURL;
struct curl_slist;

// HTTP helpers of the online services, over libcurl. Every request is https only (redirects too), with the peer
// and its host name verified against the system CAs and the CA-file setting; time-outs come from the settings.
// Failures are never raised: the helpers return 0, false or an empty text.

// Process-wide libcurl set-up, once each; cleanup only after every transfer has ended.
void curlGlobalInit();
void curlGlobalCleanup();

// The options every transfer of the online services shares: protocols, certificate checks, time-outs, the
// browser-like headers are the caller's. totalTimeoutSeconds 0 means no overall limit.
void applyTransferSafety(CURL *handle, int totalTimeoutSeconds);
// "User-Agent: ..." and "Accept: */*", the first header lines of every request.
QStringList standardHeaderLines();

// The request header lines of one transfer; set on the handle, freed with the object (after the transfer).
class CurlHeaderList
{
public:
    explicit CurlHeaderList(const QStringList &lines);
    ~CurlHeaderList();
    CurlHeaderList(const CurlHeaderList &) = delete;
    CurlHeaderList &operator=(const CurlHeaderList &) = delete;

    void applyTo(CURL *handle) const;

private:
    curl_slist *m_list = nullptr;
};

// Performs a transfer whose body is collected into body; the body as text (UTF-8) when the transfer succeeded
// with an HTTP status below 400 (or none could be read), else empty.
QString performForText(CURL *handle, const QByteArray &body);

// One GET; the body as text (UTF-8), or empty on any failure, an HTTP status of 400 or more, or an abort (the
// flag is polled by the transfer).
QString httpGet(const QString &url, const QStringList &extraHeaders = QStringList(),
                const std::atomic_bool *abort = nullptr);

// A GET that keeps at most 100 000 bytes of the body (followed by a zero byte) and the raw response headers;
// one request at a time, used off the GUI thread by the install report.
class VLHttpRequest
{
public:
    static constexpr int kBodyLimit = 100000;

    VLHttpRequest();
    virtual ~VLHttpRequest();

    // 1 when the request was sent and a body of at least one byte arrived (whatever the status), else 0.
    int get(const QString &url, const QString &agent);
    // host:8080/path -> http, port 8080; https://h/p?q -> 443 and "/p?q"; http://h -> 80 and "".
    static void splitUrl(const QString &url, QString &host, quint16 &port, QString &scheme, QString &path);

    // The steps of get(): prepare the transfer to host:port with the agent text; send the GET of the path
    // (https only: a plain request is refused) and collect the answer; report the body length, 1 when response
    // headers arrived. Each returns 1 or 0.
    int openConnection(const QString &agent, const QString &host, quint16 port);
    int sendGet(const QString &path, bool secure);
    int readResponse(int &bodyLength);

    const char *body() const { return m_body.constData(); }
    int bodyLength() const { return m_bodyLength; }
    const QString &rawHeaders() const { return m_rawHeaders; }
    int closeHandles();

private:
    static size_t writeBody(char *data, size_t size, size_t count, void *self);
    static size_t writeHeader(char *data, size_t size, size_t count, void *self);

    QByteArray m_body; // kBodyLimit + 1 bytes, zero-filled before each read
    int m_bodyLength = 0;
    QString m_rawHeaders;
    CURL *m_handle = nullptr;
    QString m_origin; // https://host:port of the open connection
};
