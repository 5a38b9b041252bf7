/*
 * Runs a python3 script as a child process and talks to it through two files in a temporary
 * folder: a route table that is rewritten on each route change, and a request log that is parsed
 * anew on each query. The port is known only after the script has printed it, so addresses are
 * usable only after a successful start. Certificates live in static storage shared by the
 * instances of a process, while routes, log and child process belong to one instance.
 */
#pragma once

// A local HTTP(S) peer for the online service tests: python3's http.server on 127.0.0.1, port 0, with a test CA
// and server certificates made by openssl for the run. Nothing leaves the machine.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVariantMap>

class OnlineTestServer
{
public:
    enum Certificate { Trusted, SelfSigned, WrongHost, Plain };

    struct Request
    {
        QString method;
        QString path;
        QVariantMap headers;
        QByteArray body;
        // Header names are case-insensitive in HTTP while the map's keys are not, hence the scan
        // instead of a lookup. A missing header and an empty one both give an empty string.
        QString header(const QString &name) const
        {
            for (auto it = headers.cbegin(); it != headers.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    return it.value().toString();
            return QString();
        }
    };

    explicit OnlineTestServer(Certificate certificate = Trusted)
        : m_certificate(certificate)
    {
    }
    ~OnlineTestServer()
    {
        // Skipped when the script was never started or has already ended. Waiting after the kill
        // lets the process go before QProcess is destroyed, which would otherwise warn about a
        // running process.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start()
    {
        if (!certificates()) {
            m_error = QStringLiteral("openssl failed: ") + certificateError();
            return false;
        }
        QStringList arguments{QStringLiteral(CB_SOURCE_DIR "/tests/online/helpers/online_test_server.py"),
                              QStringLiteral("--routes"), routesFile(), QStringLiteral("--log"), logFile()};
        if (m_certificate != Plain) {
            const QString name = m_certificate == Trusted      ? QStringLiteral("server")
                                 : m_certificate == SelfSigned ? QStringLiteral("selfsigned")
                                                               : QStringLiteral("wronghost");
            arguments << QStringLiteral("--cert") << certDir() + QLatin1Char('/') + name + QStringLiteral(".pem")
                      << QStringLiteral("--key") << certDir() + QLatin1Char('/') + name + QStringLiteral(".key");
        }
        // Puts the route file in place before the script is given its path. It holds the routes
        // set so far, or an empty JSON object.
        writeRoutes();
        // Standard output must carry nothing but the port line, since it is parsed as a number;
        // standard error is kept apart for errorText().
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("python3"), arguments);
        if (!m_process.waitForStarted(10000)) {
            m_error = QStringLiteral("python3 did not start");
            return false;
        }
        // The script prints its port once it listens; a loaded machine may take its time to start Python.
        QDeadlineTimer deadline(120000);
        // Waits in slices of at most a second until a whole line is there, so a partly written
        // number is never parsed. The loop also ends when the script exits or the deadline passes.
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
            m_process.waitForReadyRead(1000);
        // A line "43117" gives port 43117. No line, or text that is no number, gives 0, which
        // counts as failure.
        m_port = m_process.readLine().trimmed().toInt();
        if (!m_port)
            m_error = QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_port != 0;
    }

    QString errorText() const { return m_error; }
    int port() const { return m_port; }
    QString baseUrl() const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(m_certificate == Plain ? "http" : "https").arg(m_port);
    }
    QString url(const QString &path) const { return baseUrl() + path; }
    // The path can be asked for at any time, but the file exists only after a start() has made the
    // certificates.
    static QString caFile() { return certDir() + QStringLiteral("/ca.pem"); }

    // Route options as the server script lists them.
    void setRoute(const QString &prefix, const QVariantMap &route)
    {
        // Replaces the whole entry of the same prefix; options of the earlier route are not merged
        // in.
        m_routes.insert(prefix, route);
        writeRoutes();
    }

    // Reads the log from its beginning, so the list grows over the run. Tests that share a server
    // compare with a count taken before. A log that cannot be opened gives an empty list.
    QList<Request> requests() const
    {
        QList<Request> list;
        QFile file(logFile());
        if (!file.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The newline after the last entry leaves an empty piece at the end of the split.
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            Request request;
            request.method = entry.value(QStringLiteral("method")).toString();
            request.path = entry.value(QStringLiteral("path")).toString();
            request.headers = entry.value(QStringLiteral("headers")).toObject().toVariantMap();
            // The body is logged as base64 because a JSON string cannot hold arbitrary bytes, such
            // as those of a picture.
            request.body = QByteArray::fromBase64(entry.value(QStringLiteral("body")).toString().toLatin1());
            list << request;
        }
        return list;
    }

private:
    static QString certDir()
    {
        // One folder per process, removed at exit. Servers therefore share one CA, and a single
        // caFile() setting covers them.
        static QTemporaryDir dir;
        return dir.path();
    }
    static QString &certificateError()
    {
        static QString text;
        return text;
    }
    // Runs in certDir(), so the bare file names in the arguments resolve there. A failure leaves
    // the tool's standard error in certificateError(), which is empty if the program could not be
    // started.
    static bool openssl(const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(certDir());
        process.start(QStringLiteral("openssl"), arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            certificateError() = QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        return true;
    }
    // Made once per test process: a CA, a server certificate for 127.0.0.1 signed by it, one for another host
    // signed by it, and a self-signed one for 127.0.0.1.
    static bool certificates()
    {
        // -1 means not tried, 0 failed, 1 made. A failure is remembered too, so later servers fail
        // at once with the same text.
        static int made = -1;
        if (made >= 0)
            return made == 1;
        // Shared by the key-making calls: a P-256 key, stored without a passphrase so that openssl
        // never prompts for one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // Makes a key and a signing request, then lets the CA sign it. The host goes in through
        // the extension file at the signing step, because that is where the certificate's
        // extensions are set. It needs ca.pem and ca.key to exist.
        auto leaf = [&](const QString &name, const QString &san) {
            QFile ext(certDir() + QLatin1Char('/') + name + QStringLiteral(".ext"));
            ext.open(QIODevice::WriteOnly);
            ext.write(QStringLiteral("subjectAltName=%1\nbasicConstraints=CA:FALSE\n").arg(san).toLatin1());
            ext.close();
            return openssl(QStringList{QStringLiteral("req")} + ec
                           + QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                                         name + QStringLiteral(".csr"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name})
                   && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                               QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                               QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-extfile"),
                               name + QStringLiteral(".ext")});
        };
        // The order matters: the CA comes first because leaf() signs with its files. The first
        // failing step stops the chain, so its error text is the one kept.
        const bool ok =
            openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                    + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
                                  QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Online Test CA"),
                                  QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                  QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
            && leaf(QStringLiteral("server"), QStringLiteral("IP:127.0.0.1,DNS:localhost"))
            && leaf(QStringLiteral("wronghost"), QStringLiteral("DNS:other.invalid"))
            && openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                       + QStringList{QStringLiteral("-keyout"), QStringLiteral("selfsigned.key"), QStringLiteral("-out"),
                                     QStringLiteral("selfsigned.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                     QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                                     QStringLiteral("subjectAltName=IP:127.0.0.1")});
        made = ok ? 1 : 0;
        return ok;
    }

    QString routesFile() const { return m_dir.path() + QStringLiteral("/routes.json"); }
    QString logFile() const { return m_dir.path() + QStringLiteral("/requests.jsonl"); }
    void writeRoutes()
    {
        // Written whole and renamed, so the server never reads half a file.
        const QString temporary = routesFile() + QStringLiteral(".new");
        QFile file(temporary);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(QJsonObject::fromVariantMap(m_routes)).toJson());
        file.close();
        // QFile::rename() does not overwrite, so it would fail while the old file is still there.
        QFile::remove(routesFile());
        QFile::rename(temporary, routesFile());
    }

    Certificate m_certificate;
    QTemporaryDir m_dir;
    QProcess m_process;
    // The full route table, from which the file is written anew each time.
    QVariantMap m_routes;
    QString m_error;
    int m_port = 0;
};

// A port on 127.0.0.1 on which nothing listens.
inline int closedPort()
{
    // Port 0 lets the system pick a free port. The number is read before close(), after which
    // serverPort() returns 0. Nothing reserves the port afterwards, so it is meant for immediate
    // use.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
