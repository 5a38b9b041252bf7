/*
 * Serves HTTPS on the loopback address with certificates created anew for each instance. start()
 * has to succeed first: it runs openssl in a temporary folder, loads the results into the public
 * fields and begins to listen. Each connection then gets its own encrypted socket, which collects
 * the request up to the blank line, records its first line, answers and closes. Status and body
 * are read when the answer is written, so a test can change them between requests.
 */
#pragma once

// A local HTTPS server for update checks: a test CA and a server certificate for 127.0.0.1 made by openssl, one
// fixed answer to every request, and the request lines it saw.

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

class LocalTlsServer : public QTcpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;
    QByteArray body;
    int status = 200;
    QStringList requests;
    QList<QSslCertificate> ca;      // the CA that signed the server's certificate
    QList<QSslCertificate> otherCa; // a CA that did not

    // Makes the certificates and listens on a free port of 127.0.0.1.
    bool start()
    {
        const QString d = m_dir.path();
        // With -nodes the keys are stored without a passphrase, so openssl never stops to ask for
        // one. The third call makes only a signing request; the test CA turns it into a
        // certificate further down.
        if (!run(d, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
                     "2", "-subj", "/CN=Test CA"})
            || !run(d, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key", "-out", "other.pem",
                        "-days", "2", "-subj", "/CN=Other CA"})
            || !run(d, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                        "/CN=127.0.0.1"}))
            return false;
        QFile ext(d + "/ext.cnf");
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        // Clients that connect by IP address look for it among the alternative names, so the
        // common name alone is not enough.
        ext.write("subjectAltName=IP:127.0.0.1\n");
        // Closing flushes the text to disk before openssl, a separate process, reads it.
        ext.close();
        if (!run(d, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"}))
            return false;
        ca = QSslCertificate::fromPath(d + "/ca.pem");
        otherCa = QSslCertificate::fromPath(d + "/other.pem");
        certificate = QSslCertificate::fromPath(d + "/server.pem").value(0);
        QFile keyFile(d + "/server.key");
        if (!keyFile.open(QIODevice::ReadOnly))
            return false;
        key = QSslKey(keyFile.readAll(), QSsl::Rsa);
        return !key.isNull() && !ca.isEmpty() && listen(QHostAddress::LocalHost, 0);
    }

    // Names a file only after start() has made it, and the file disappears together with this
    // server.
    QString caFile() const { return m_dir.filePath("ca.pem"); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // Both handlers below share this buffer and outlive this call, so it lives on the heap
        // until the socket disconnects. It is needed because a request may arrive in several
        // pieces.
        auto *buffer = new QByteArray;
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            requests << QString::fromLatin1(buffer->left(buffer->indexOf("\r\n")));
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                          "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes only after the pending answer has been written out.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            // Deletion is deferred because the socket is still emitting the signal that led here.
            socket->deleteLater();
        });
        // Comes last, since the handshake needs the certificate and key set above.
        socket->startServerEncryption();
    }

private:
    static bool run(const QString &dir, const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("openssl"), args);
        // The wait also returns false when openssl cannot be started or takes longer than 60
        // seconds; the exit code means something only once the process has finished.
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
};
