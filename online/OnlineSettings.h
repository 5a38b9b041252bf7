#pragma once

#include <QString>
#include <QVector>

// Settings of the online services: which product this is, where its services live, how requests are signed
// and how long they may take. Read from the shipped online/online.ini of the installation folder; a file of the
// same name in $XDG_CONFIG_HOME/<brand word>/ overrides any key. Nothing here is built in: a missing key gives an
// empty text (or 0), which the services treat as "not configured".
//
// Read on first use and kept for the run; reload() rereads (tests point the files elsewhere first).

enum class OnlineProgram { Editor, Recorder };

class OnlineSettings
{
public:
    static const OnlineSettings &instance();
    // The shipped file; empty means appFilePath("online/online.ini").
    static void setShippedFile(const QString &path);
    static void reload();

    QString brand;          // the brand word: folder of the per-user files
    QString productId;      // decimal digits, the pid of every request
    QString editorName;     // product names: first part of the install summary, analytics category
    QString recorderName;
    QString pageHost;       // host of the message page, without the trailing "/"
    QString collector;      // analytics collector, without "/collect"
    QString stockEndpoint;  // the stock-media server, without the trailing "/"
    QString defaultTrackingId;
    QString editorTrackingId;
    QString recorderTrackingId;
    bool usageEnabled = false;
    QVector<int> signatureOrder; // empty when the setting is no permutation of 0..31
    int timeoutSeconds = 0;
    int connectTimeoutSeconds = 0;
    int uploadTimeoutSeconds = 0;
    QString caFile;
    QString ansiCodePage;

    QString productName(OnlineProgram program) const;
    QString trackingId(OnlineProgram program) const;
    // The product web API base (ends in "/api/") for a brand word, else for a product id, else the default.
    QString endpointBase(const QString &brandWord, const QString &productId) const;
    // $XDG_CONFIG_HOME/<brand word>: the folder of the per-user files of the online services.
    QString userFolder() const;

private:
    void load();

    QVector<QPair<QString, QString>> m_brandBases;
    struct Range { qlonglong low; qlonglong high; QString base; };
    QVector<Range> m_rangeBases;
    QString m_defaultBase;
};

// Parses "a,b,c,...": the 32 positions of a signature's digits; empty unless it is a permutation of 0..31.
QVector<int> parseSignatureOrder(const QString &text);
