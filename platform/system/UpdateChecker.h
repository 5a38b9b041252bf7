#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the product web service whether a newer version exists. It fetches a small JSON description over HTTPS
// (certificates checked) and compares version numbers; it never downloads or runs code: a newer version is offered
// as its download page, which the caller may open in the browser.
//
// Description: {"version": "4.11.0.170", "page": "https://host/download"}.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    enum State { Idle, Checking, UpToDate, NewVersion, Failed };
    struct Result
    {
        State state = Idle;
        QString version; // the offered version
        QUrl page;       // its download page (http or https only)
        QString error;
    };

    explicit UpdateChecker(QObject *parent = nullptr);
    ~UpdateChecker() override;

    void setCheckUrl(const QUrl &url);
    QUrl checkUrl() const { return m_url; }
    void setCurrentVersion(const QString &version) { m_currentVersion = version; }
    // Further trusted certificate authorities, beside the system's (a test CA, given by setting only).
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates) { m_extraCas = certificates; }

    // Automatic checks happen at most once a day; the time of the last check is kept by the caller.
    void setAutomaticCheck(bool on) { m_automatic = on; }
    bool automaticCheck() const { return m_automatic; }
    void setLastCheck(const QDateTime &time) { m_lastCheck = time; }
    QDateTime lastCheck() const { return m_lastCheck; }
    bool isAutomaticCheckDue(const QDateTime &now) const;

    // Starts a check; a check already running is not started twice.
    void checkNow();
    Result result() const { return m_result; }

    // -1, 0 or 1 as dotted version a is older than, equal to or newer than b; missing parts count as 0.
    static int compareVersions(const QString &a, const QString &b);
    static Result parseDescription(const QByteArray &json, const QString &currentVersion);

signals:
    void checkFinished(const UpdateChecker::Result &result);

private:
    void finish(QNetworkReply *reply);

    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    QUrl m_url;
    QString m_currentVersion;
    QList<QSslCertificate> m_extraCas;
    bool m_automatic = false;
    QDateTime m_lastCheck;
    Result m_result;
};

Q_DECLARE_METATYPE(UpdateChecker::Result)
