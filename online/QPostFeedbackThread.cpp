/*
 * Uploads a feedback form with optional pictures as one multipart POST and returns the answer
 * text. post() stores the request and starts the thread, run() calls postFeedback(), keeps the
 * answer and emits emitFinish(). The request and answer have no lock, so the answer should be read
 * only after that signal.
 */
#include "online/QPostFeedbackThread.h"

#include "online/HttpRequest.h"
#include "online/OnlineSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <curl/curl.h>

namespace {

constexpr int kAnswerLimit = 1024 * 1024;

size_t appendAnswer(char *data, size_t size, size_t count, void *target)
{
    auto *answer = static_cast<QByteArray *>(target);
    const size_t bytes = size * count;
    if (answer->size() + qint64(bytes) > kAnswerLimit)
        return 0;
    answer->append(data, int(bytes));
    return bytes;
}

} // namespace

bool isAcceptableFeedbackImage(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && !info.isSymLink() && info.size() <= kFeedbackMaxImageBytes;
}

QString postFeedback(const FeedbackRequest &request)
{
    // Too many pictures, or a single unacceptable one, refuse the whole request before any
    // connection is made; nothing is left out silently.
    if (request.images.size() > kFeedbackMaxImages)
        return QString();
    QList<QByteArray> pictures;
    for (const QString &path : request.images) {
        if (!isAcceptableFeedbackImage(path))
            return QString();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // Reads one byte past the limit, so a file that has grown since the size check is noticed
        // without loading all of it.
        pictures << file.read(kFeedbackMaxImageBytes + 1);
        if (pictures.last().size() > kFeedbackMaxImageBytes)
            return QString();
    }

    CURL *handle = curl_easy_init();
    if (!handle)
        return QString();
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    applyTransferSafety(handle, OnlineSettings::instance().uploadTimeoutSeconds);
    QByteArray answer;
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);

    curl_mime *form = curl_mime_init(handle);
    const QList<QPair<const char *, QString>> fields{
        {"pid", request.pid},         {"did", request.did},   {"feedback_type", request.feedbackType},
        {"content", request.content}, {"email", request.email}, {"sign", request.sign},
        {"type_key", request.typeKey}, {"version", request.version}};
    for (const auto &field : fields) {
        curl_mimepart *part = curl_mime_addpart(form);
        curl_mime_name(part, field.first);
        const QByteArray value = field.second.toUtf8();
        // libcurl copies the data, so the value may go out of scope after each round.
        curl_mime_data(part, value.constData(), size_t(value.size()));
    }
    const QMimeDatabase mimeTypes;
    for (int i = 0; i < pictures.size(); ++i) {
        curl_mimepart *part = curl_mime_addpart(form);
        curl_mime_name(part, "images[]");
        curl_mime_data(part, pictures[i].constData(), size_t(pictures[i].size()));
        // Only the file name is sent, not the folder it lies in.
        curl_mime_filename(part, QFileInfo(request.images[i]).fileName().toUtf8().constData());
        // The type is found from the picture's bytes, so a wrong file extension does not matter.
        curl_mime_type(part, mimeTypes.mimeTypeForData(pictures[i]).name().toUtf8().constData());
    }
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);

    // A named local, because libcurl does not copy a header list and it must last until the
    // transfer is over.
    const CurlHeaderList headers(standardHeaderLines() + QStringList{QStringLiteral("Connection: keep-alive")});
    headers.applyTo(handle);

    const QString text = performForText(handle, answer);
    // The handle only refers to the form and does not own it, so it is freed here, once the
    // transfer has ended.
    curl_mime_free(form);
    curl_easy_cleanup(handle);
    return text;
}

QPostFeedbackThread::QPostFeedbackThread(QObject *parent)
    : QThread(parent)
{
    curlGlobalInit();
}

QPostFeedbackThread::~QPostFeedbackThread()
{
    // The flag only suppresses emitFinish(); wait() still lasts until the upload has ended.
    m_destroying = true;
    wait();
}

void QPostFeedbackThread::post(const FeedbackRequest &request)
{
    // A request made during an upload is ignored, which also keeps m_request unchanged while run()
    // reads it.
    if (isRunning())
        return;
    m_response.clear();
    m_request = request;
    start();
}

void QPostFeedbackThread::run()
{
    const QString answer = postFeedback(m_request);
    qDebug("-postFeedback--- %d bytes", int(answer.size()));
    m_response = answer;
    if (!m_destroying)
        emit emitFinish();
}
