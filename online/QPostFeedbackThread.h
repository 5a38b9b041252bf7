#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// One feedback submission as the upload thread sends it.
struct FeedbackRequest
{
    QString url;
    QString pid;
    QString did;
    QString version;
    QString feedbackType;
    QString typeKey;
    QString content;
    QString email;
    QString sign;
    QStringList images;
};

// Pictures of a submission: at most this many, each a regular file of at most this size.
constexpr int kFeedbackMaxImages = 5;
constexpr qint64 kFeedbackMaxImageBytes = 3 * 1024 * 1024;
// True when the path names a regular file (not a link) of at most 3 MiB.
bool isAcceptableFeedbackImage(const QString &path);

// The multipart POST of a submission; the answer (at most 1 MiB) when the transfer succeeded with a status below
// 400, else empty. Pictures are checked again here: a picture that no longer qualifies fails the upload.
QString postFeedback(const FeedbackRequest &request);

class QPostFeedbackThread : public QThread
{
    Q_OBJECT
public:
    explicit QPostFeedbackThread(QObject *parent = nullptr);
    ~QPostFeedbackThread() override; // waits for a running upload

    // Ignored while an upload runs.
    void post(const FeedbackRequest &request);
    QString response() const { return m_response; }

signals:
    void emitFinish();

protected:
    void run() override;

private:
    FeedbackRequest m_request;
    QString m_response;
    std::atomic_bool m_destroying{false};
};
