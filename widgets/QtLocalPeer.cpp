/*
 * Lets a later start of a program find the first one and hand it a message. The lock file decides
 * the roles: the process that gets the write lock listens on a local socket, and the others
 * connect to it. A message is a four-byte big-endian length followed by UTF-8 text, answered with
 * "ack". The listening side reads as data arrives, keeps the state of each connection in a
 * Pending, and emits messageReceived() once the text is complete.
 */
#include "widgets/QtLocalPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The login session this process belongs to, as a short lower-case word; the
// user id when there is no session (a cron job, a bare container).
QString loginSession()
{
    // A decimal session number is rewritten in hex, so "12" becomes "c"; from other values only
    // letters and digits remain, so "C2-a" becomes "c2a".
    const QByteArray session = qgetenv("XDG_SESSION_ID");
    bool numeric = false;
    const qulonglong number = session.toULongLong(&numeric);
    if (numeric)
        return QString::number(number, 16);
    QString word;
    for (const char c : session) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            word += QLatin1Char(c);
        else if (c >= 'A' && c <= 'Z')
            word += QLatin1Char(char(c - 'A' + 'a'));
    }
    return word.isEmpty() ? QString::number(geteuid(), 16) : word;
}

QString runtimeFolder()
{
    // Per user and 0700: nobody else can create, read or replace our socket
    // and lock file there, unlike in the shared temporary folder.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool peerIsSameUser(const QLocalSocket *socket)
{
    // The kernel supplies these credentials, so they do not depend on anything the sender writes.
    // A failed query counts as another user.
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == geteuid();
}

} // namespace

// Reading state of one incoming connection; a child of the socket, so it
// lives and dies with it.
struct QtLocalPeer::Pending : public QObject
{
    explicit Pending(QLocalSocket *socket) : QObject(socket) { timer.setSingleShot(true); }

    // -1 until the length has been read, because 0 is a valid length.
    qint64 expected = -1;
    QByteArray data;
    // Set once the connection is finished, whether well or badly, so that later signals do nothing
    // more.
    bool done = false;
    QTimer timer;
};

QtLocalPeer::QtLocalPeer(QObject *parent, const QString &appId)
    : QObject(parent), m_id(appId), m_socketName(socketNameFor(appId, false)), m_server(new QLocalServer(this))
{
    // Shares the socket's name, so the lock varies with the same id and login session.
    m_lockFile.setFileName(runtimeFolder() + QLatin1Char('/') + m_socketName + QStringLiteral("-lockfile"));
    m_lockFile.open(QIODevice::ReadWrite);
}

QtLocalPeer::~QtLocalPeer() = default;

// Builds the name from up to six letters, a checksum of the whole id and the session. With an
// empty id, a program at /opt/Foo/Bar-App2 is lower-cased and gives the letters "barapp"; the
// folder enters through the checksum alone.
QString QtLocalPeer::socketNameFor(QString id, bool normalize)
{
    QString prefix = id;
    if (id.isEmpty()) {
        id = QCoreApplication::applicationFilePath();
        normalize = true;
    }
    if (normalize) {
        id.replace(QLatin1Char('\\'), QLatin1Char('/'));
        id = id.toLower();
        prefix = id.section(QLatin1Char('/'), -1);
    }
    QString letters;
    for (const QChar c : qAsConst(prefix)) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            letters += c;
    }
    letters.truncate(6);
    const QByteArray bytes = id.toUtf8();
    const quint16 checksum = qChecksum(bytes.constData(), uint(bytes.size()));
    return QStringLiteral("qtsingleapp-") + letters + QLatin1Char('-') + QString::number(checksum, 16)
           + QLatin1Char('-') + loginSession();
}

QString QtLocalPeer::socketPath(const QString &socketName)
{
    if (socketName.contains(QLatin1Char('/')))
        return socketName;
    return runtimeFolder() + QLatin1Char('/') + socketName;
}

void QtLocalPeer::setReceiveTimeouts(int lengthTimeoutMs, int pieceTimeoutMs)
{
    m_lengthTimeoutMs = lengthTimeoutMs;
    m_pieceTimeoutMs = pieceTimeoutMs;
}

bool QtLocalPeer::isClient()
{
    // Already the primary, so the server is not set up a second time.
    if (m_lockFile.isLocked())
        return false;
    // The false means do not wait: a refused lock makes this process the client at once.
    if (!m_lockFile.lock(QtLockedFile::WriteLock, false))
        return true;

    // We hold the lock, so a socket file left here belongs to a dead primary.
    const QString path = socketPath(m_socketName);
    // A leftover socket file would make listen() fail. Removing it is right only while holding the
    // lock, or a live primary would lose its socket.
    QLocalServer::removeServer(path);
    // Takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        qWarning("QtSingleCoreApplication: listen on local socket failed, %s", qPrintable(m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &QtLocalPeer::receiveConnection, Qt::UniqueConnection);
    return false;
}

bool QtLocalPeer::sendMessage(const QString &message, int timeout)
{
    // The call can itself make this process the primary, and then there is nobody to send to.
    if (!isClient())
        return false;
    return sendMessageToSocket(m_socketName, message, timeout);
}

bool QtLocalPeer::sendMessageToSocket(const QString &socketName, const QString &message, int timeout)
{
    if (socketName.isEmpty())
        return false;
    const QString path = socketPath(socketName);
    QLocalSocket socket;
    bool connected = false;
    // The primary may hold the lock without listening yet, so a second try follows after a pause.
    // With a timeout of 5000 each try waits up to 2500 ms, and the pause adds 250.
    for (int attempt = 0; attempt < 2 && !connected; ++attempt) {
        if (attempt > 0)
            QThread::msleep(250);
        socket.connectToServer(path, QIODevice::ReadWrite);
        connected = socket.waitForConnected(timeout / 2);
    }
    if (!connected)
        return false;

    // The length counts UTF-8 bytes, not characters: a lone "é" is sent as length 2.
    const QByteArray text = message.toUtf8();
    uchar length[4];
    qToBigEndian<quint32>(quint32(text.size()), length);
    socket.write(reinterpret_cast<const char *>(length), 4);
    socket.write(text);
    if (!socket.waitForBytesWritten(timeout))
        return false;
    QByteArray reply;
    // The reply may arrive in pieces. A time-out or a closed connection leaves it short, and the
    // comparison then fails.
    while (reply.size() < 3) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeout))
            break;
        reply += socket.read(3 - reply.size());
    }
    return reply == "ack";
}

void QtLocalPeer::receiveConnection()
{
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (!peerIsSameUser(socket)) {
        qWarning("QtLocalPeer: refused a connection of another user");
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Read as the data comes instead of blocking the GUI thread; a sender that
    // closes early or stalls is dropped without a message.
    auto *pending = new Pending(socket);
    connect(&pending->timer, &QTimer::timeout, this, [socket, pending] {
        pending->done = true;
        qWarning("QtLocalPeer: Message reception failed %s", "timed out");
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, pending] { readFrom(socket, pending); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, pending] {
        // Bytes can still be buffered when the sender closes, so they are read before the message
        // is given up as incomplete.
        readFrom(socket, pending);
        if (!pending->done) {
            pending->done = true;
            qWarning("QtLocalPeer: Message reception failed %s", "connection closed early");
            socket->deleteLater();
        }
    });
    pending->timer.start(m_lengthTimeoutMs);
    // Data that came before readyRead was connected may raise no further signal, so it is read
    // here. The timer is started first because a complete message stops it.
    readFrom(socket, pending);
}

void QtLocalPeer::readFrom(QLocalSocket *socket, Pending *p)
{
    if (p->done)
        return;
    if (p->expected < 0) {
        // Fewer than four bytes stay in the socket's buffer until the rest of the length arrives.
        if (socket->bytesAvailable() < 4)
            return;
        uchar length[4];
        socket->read(reinterpret_cast<char *>(length), 4);
        const quint32 n = qFromBigEndian<quint32>(length);
        // Checked before any text is read, as this length bounds how far data can grow.
        if (n > MaxMessageBytes) {
            p->done = true;
            qWarning("QtLocalPeer: Message reception failed %s", "message too long");
            socket->abort();
            socket->deleteLater();
            return;
        }
        p->expected = n;
        p->timer.start(m_pieceTimeoutMs);
    }
    // Reads no more than is still due: with 10 expected and 4 held, at most 6. Each piece restarts
    // the timer, so the time-out limits the gap between pieces and not the whole transfer.
    if (socket->bytesAvailable() > 0 && p->data.size() < p->expected) {
        p->data += socket->read(p->expected - p->data.size());
        p->timer.start(m_pieceTimeoutMs);
    }
    // A length of 0 passes straight through and is delivered as an empty message.
    if (p->data.size() < p->expected)
        return;

    // Must be set before disconnectFromServer(), which can emit disconnected and so enter this
    // method again.
    p->done = true;
    p->timer.stop();
    const QString message = QString::fromUtf8(p->data);
    socket->write("ack", 3);
    socket->flush();
    socket->disconnectFromServer();
    socket->deleteLater();
    // Comes last, so that a slot that takes long does not hold up the answer to the sender.
    emit messageReceived(message);
}
