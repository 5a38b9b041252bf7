#pragma once

#include "widgets/QtLockedFile.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// Decides whether another instance runs (by holding a lock file), listens on
// a named local socket while this one is the primary, and moves text
// messages between instances.
//
// Wire format: a 32-bit big-endian length, then that many bytes of UTF-8;
// the receiver answers "ack" after a complete message and closes.
//
// The lock file and the socket live in the user's runtime folder, and the
// name carries the login session, so two users or two sessions never meet.
// The socket is user-only and a peer of another user is refused.
class QtLocalPeer : public QObject
{
    Q_OBJECT

public:
    explicit QtLocalPeer(QObject *parent = nullptr, const QString &appId = QString());
    ~QtLocalPeer() override;

    // True when another instance holds the lock. The first call that wins
    // the lock makes this instance the primary and starts listening.
    bool isClient();
    bool sendMessage(const QString &message, int timeout);
    bool sendMessageToSocket(const QString &socketName, const QString &message, int timeout);

    // "qtsingleapp-", up to six letters of the program name, a checksum of
    // its path and the login session. An empty id stands for this program.
    static QString socketNameFor(QString id, bool normalize);
    // Where a socket of that name lives; a name with a '/' is already a path.
    static QString socketPath(const QString &socketName);

    QString applicationId() const { return m_id; }
    QString socketName() const { return m_socketName; }
    QString lockFileName() const { return m_lockFile.fileName(); }

    // Limits for a connection that stalls: for the length and between
    // further pieces of the text.
    void setReceiveTimeouts(int lengthTimeoutMs, int pieceTimeoutMs);

    static constexpr quint32 MaxMessageBytes = 1024 * 1024;

signals:
    void messageReceived(const QString &message);

public slots:
    void receiveConnection();

private:
    struct Pending;
    void readFrom(QLocalSocket *socket, Pending *pending);

    QString m_id;
    QString m_socketName;
    QLocalServer *m_server;
    QtLockedFile m_lockFile;
    int m_lengthTimeoutMs = 30000;
    int m_pieceTimeoutMs = 2000;
};
